/*
 * Re-finds the audio files a restore could not open, one dialog at a time. runRelocation walks the
 * kept entries still waiting for a file. It settles a group at once when its path was given up or
 * when an already located file matches it by name and length; otherwise it opens a file chooser
 * and stops. The chooser, the mismatch prompts and the load all end in relocationStepDone, which
 * clears relocating and resumes the walk. locatedFiles records each outcome: the chosen path with
 * flag true, the old path with flag false once it is cancelled or ignored.
 */
#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJEditorServices.h"
#include "engine/CtvrJHarmonizationManager.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJProjectVoiceFiles.h"
#include "engine/CtvrJUserPrompts.h"

// Matches on the file name alone, so the folder does not count: "/a/take.wav" and "/b/take.wav"
// both match a "take.wav" entry with the same flag.
bool CtvrJCantorelProjectManager::holds (const juce::Array<RememberedFile>& list, const juce::String& path, bool flag)
{
    const auto name = fileNameOf (path);
    for (const auto& entry : list)
        if (entry.flag == flag && fileNameOf (entry.path) == name)
            return true;
    return false;
}

// ---- relocation ----------------------------------------------------------------------------

void CtvrJCantorelProjectManager::runRelocation()
{
    // relocating stays set while a dialog is open, so a second call cannot open another dialog
    // over it. Dialogs also need the editor content on screen.
    if (relocating || editor == nullptr || ! editor->isContentShowing())
        return;

    juce::String path, length;
    // Each group that is settled below is taken out of waiting by takeWaiting, so the next pass
    // moves on to the following path and length.
    while (keptEntries.nextWaitingFile (path, length))
    {
        // Answers given meanwhile (another restore, another group) settle a group without a dialog.
        if (isGivenUp (path))
        {
            giveUpKeptGroup (path, length);
            continue;
        }
        juce::File found;
        if (openLocated (path, length, found) != nullptr)
        {
            loadKeptGroup (path, length, found.getFullPathName());
            continue;
        }

        // Set before asking, because every dialog path ends in relocationStepDone, which clears
        // the flag and resumes this loop.
        relocating = true;
        askForFile (path, length);
        return;
    }
}

// A retry does not come through here, so relocating stays set while the chooser opens again.
void CtvrJCantorelProjectManager::relocationStepDone()
{
    relocating = false;
    runRelocation();
}

void CtvrJCantorelProjectManager::askForFile (const juce::String& path, const juce::String& expectedLength)
{
    juce::WeakReference<CtvrJCantorelProjectManager> self (this);
    // The chooser starts in the old file's folder. A relative path gives a default File instead.
    const juce::File folder = juce::File::isAbsolutePath (path) ? juce::File (path).getParentDirectory() : juce::File();
    userPrompts->chooseFile ("Please locate: " + fileNameOf (path), folder, "*.wav; *.aif; *.aiff",
                             [self, path, expectedLength] (const juce::File& chosen) {
                                 if (self != nullptr)
                                     self->onFileChosen (path, expectedLength, chosen);
                             });
}

void CtvrJCantorelProjectManager::onFileChosen (const juce::String& oldPath, const juce::String& expectedLength, const juce::File& chosen)
{
    // A cancelled chooser returns no file. The old path is recorded with flag false and its whole
    // group is released.
    if (chosen == juce::File() || chosen.getFullPathName().isEmpty())
    {
        locatedFiles.add ({ oldPath, false });
        giveUpKeptGroup (oldPath, expectedLength);
        relocationStepDone();
        return;
    }

    // Only the name has to match, so a file in another folder is accepted.
    if (chosen.getFileName() != fileNameOf (oldPath))
    {
        askRetry (oldPath, expectedLength,
                  "The selected audio file has a different name than the previously used file. Do you want to retry locating the file?");
        return;
    }

    // A same-name file no format opens cannot show its length: it counts as another length.
    std::unique_ptr<juce::AudioFormatReader> reader (openBasicReader (chosen));
    // The length is compared as the text of the sample count, as stored, for example "441000".
    if (reader == nullptr || juce::String (reader->lengthInSamples) != expectedLength)
    {
        askRetry (oldPath, expectedLength,
                  "The selected audio file has a different length than the previously used file. Do you want to retry locating the file?");
        return;
    }
    reader.reset();

    // With flag true, openLocated finds this file for the other waiting groups of the same name
    // and length, so they load without a dialog.
    locatedFiles.add ({ chosen.getFullPathName(), true });
    loadKeptGroup (oldPath, expectedLength, chosen.getFullPathName());
    relocationStepDone();
}

void CtvrJCantorelProjectManager::askRetry (const juce::String& oldPath, const juce::String& expectedLength, const juce::String& text)
{
    juce::WeakReference<CtvrJCantorelProjectManager> self (this);
    userPrompts->ask (juce::MessageBoxIconType::QuestionIcon, "File mismatch", text, { "Retry", "Ignore this file" },
                      [self, oldPath, expectedLength] (int answer) {
                          if (self == nullptr)
                              return;
                          // Answer 0 is "Retry". Any other answer ignores the file, just as a
                          // cancelled chooser does.
                          if (answer == 0)
                          {
                              self->askForFile (oldPath, expectedLength);
                              return;
                          }
                          self->locatedFiles.add ({ oldPath, false });
                          self->giveUpKeptGroup (oldPath, expectedLength);
                          self->relocationStepDone();
                      });
}

void CtvrJCantorelProjectManager::loadKeptGroup (const juce::String& oldPath, const juce::String& expectedLength, const juce::String& newPath)
{
    auto group = keptEntries.takeWaiting (oldPath, expectedLength);

    for (auto& k : group)
    {
        // The entry's mixer is gone. It is skipped, and its controller is still released below.
        if (mixerManager->indexOfMixer (k->mixer) < 0)
            continue;

        const auto& entry = *k->element;
        Miss miss = Miss::none;
        // Kept so that the count after the load shows whether a source was really added.
        const int before = k->mixer->getNumSources();
        // A missing TrackNum gives -1, which loadSourceInto puts on track 0. Position -1 only
        // matters without an "AudioObject" child; the voice then starts at the transport position.
        if (loadSourceInto (*k->mixer, newPath, entry.getIntAttribute ("TrackNum", -1), true, entry.getChildByName ("AudioObject"), -1,
                            nullptr, nullptr, expectedLength, miss) == 0)
        {
            // The located file would not analyse: the entry stays kept, no longer waiting.
            if (miss == Miss::analysisFailed)
            {
                // Moving the entry out leaves k null in the group, so the release loop below skips
                // it.
                k->waitingForFile = false;
                keptEntries.putBack (std::move (k));
            }
            continue;
        }

        // The controllers harmonize the arrangement; a snapshot's voices stay unbound as read.
        if (k->mixer->getNumSources() > before && harmonizationManager != nullptr && k->mixer == harmonizationManager->getMixer())
            if (auto* voice = dynamic_cast<CtvrJHarmonizerBaseObj*> (k->mixer->getSource (k->mixer->getNumSources() - 1)))
                harmonizationManager->bindVoice (voice);
    }

    // Every entry still in the group is released, whether it failed or loaded.
    for (auto& k : group)
        if (k != nullptr)
            keptEntries.release (k->controllerUuid);
}

void CtvrJCantorelProjectManager::giveUpKeptGroup (const juce::String& oldPath, const juce::String& expectedLength)
{
    for (auto& k : keptEntries.takeWaiting (oldPath, expectedLength))
        keptEntries.release (k->controllerUuid);
}
