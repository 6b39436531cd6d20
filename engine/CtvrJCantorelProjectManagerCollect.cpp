/*
 * Copies the recorded voices' files into one folder and points the voices at the copies.
 * collectAudioFiles walks every mixer's sources, skips MIDI voices and voices with no file, and
 * passes each distinct source path once to copyToDirectory. It then gives each voice that moved a
 * new reader provider on the copy. The old providers stay alive until every mixer has been walked,
 * and are released together. copyToDirectory accepts a same-name file already in the folder only
 * if its sample length matches; otherwise it copies through a temporary file and checks the copy's
 * length.
 */
#include "engine/CtvrJCantorelProjectManager.h"

#include "engine/CtvrJAudioFormatReaderProvider.h"
#include "engine/CtvrJMixerManager.h"
#include "engine/CtvrJPositionableMixerAudioSource.h"
#include "engine/CtvrJProjectVoiceFiles.h"
#include "engine/CtvrJUserPrompts.h"

#include <map>

// ---- collect -------------------------------------------------------------------------------

juce::StringArray CtvrJCantorelProjectManager::collectAudioFiles (const juce::String& directory)
{
    // An empty directory copies nothing and reports nothing as stayed.
    juce::StringArray stayed;
    if (directory.isEmpty())
        return stayed;

    // Several voices, even in different mixers, can share one path, and each path is copied once.
    // A failed copy maps to the file itself, so every later voice on that path is skipped.
    std::map<juce::String, juce::File> copied; // source path -> where its voices now read
    std::vector<std::unique_ptr<CtvrJAudioFormatReaderProviderBase>> oldProviders;

    for (int m = 0; m < mixerManager->getNumMixers(); ++m)
    {
        auto* mixer = mixerManager->getMixer (m);
        for (int s = 0; mixer != nullptr && s < mixer->getNumSources(); ++s)
        {
            auto* voice = dynamic_cast<CtvrJMovableStretchableAudioFormatReaderSource*> (mixer->getSource (s));
            const char* type = voiceTypeOf (voice);
            if (voice == nullptr || type == nullptr || type == midiVoiceType)
                continue;

            const auto file = voice->getSourceFile();
            if (file == juce::File())
                continue;

            const auto key = file.getFullPathName();
            if (copied.find (key) == copied.end())
            {
                juce::File target = file;
                if (copyToDirectory (directory, target, false) == 0)
                    stayed.addIfNotAlreadyThere (key);
                copied[key] = target;
            }

            const auto& target = copied[key];
            // The target equals the file when the copy failed or the file was already in the
            // folder; the voice keeps its provider.
            if (target == file)
                continue;

            auto* provider = new CtvrJAudioFormatReaderProvider (target);
            // If the copy cannot be read, the voice keeps its old provider and the path is
            // reported as stayed.
            if (provider->getReader() == nullptr)
            {
                delete provider;
                stayed.addIfNotAlreadyThere (key);
                continue;
            }
            // Every voice the product makes owns its provider: the old one goes at the end.
            oldProviders.emplace_back (voice->getProvider());
            voice->setProvider (provider);
        }
    }

    // Old providers are destroyed only after the walk has switched every voice.
    oldProviders.clear();
    return stayed;
}

int CtvrJCantorelProjectManager::copyToDirectory (const juce::String& directory, juce::File& file, bool ask)
{
    const juce::File target = juce::File (directory).getChildFile (file.getFileName());
    const juce::File sideCarSource (file.getFullPathName() + ".tva");
    const juce::File sideCarTarget (target.getFullPathName() + ".tva");

    if (target == file)
        return 1;

    auto lengthOf = [] (const juce::File& f) -> juce::int64 {
        std::unique_ptr<juce::AudioFormatReader> reader (openBasicReader (f));
        return reader != nullptr ? reader->lengthInSamples : -1;
    };

    if (target.existsAsFile())
    {
        // Only the same recording may stand in for the voice's file.
        const auto length = lengthOf (target);
        // A length of -1 means no basic reader opens the target. For example, a target of 44100
        // samples against a source of 48000 leaves the file as it was.
        if (length < 0 || length != lengthOf (file))
            return 0;
        file = target;
        return 1;
    }

    // Dialogs cannot block here: a caller that wants the question asks it before calling.
    juce::ignoreUnused (ask);

    // Written whole or not at all: a temporary file, then a rename.
    auto copyWhole = [] (const juce::File& from, const juce::File& to) {
        // If the copy or the rename fails, the ".part" file is deleted and no file is left at the
        // target.
        const juce::File temp (to.getFullPathName() + ".part");
        if (! from.copyFileTo (temp))
        {
            temp.deleteFile();
            return false;
        }
        if (! temp.moveFileTo (to))
        {
            temp.deleteFile();
            return false;
        }
        return true;
    };

    if (! juce::File (directory).isDirectory() || ! copyWhole (file, target))
        return 0;

    // The copy must read back with the source's length; otherwise it is deleted and the voice
    // keeps its file.
    if (lengthOf (target) != lengthOf (file))
    {
        target.deleteFile();
        return 0;
    }

    // A failed side-car copy does not change the result.
    if (isRegularFile (sideCarSource))
        copyWhole (sideCarSource, sideCarTarget);

    file = target;
    return 1;
}
