// Track entries a restore read but could not load (the file is missing, or its analysis failed),
// kept as read so that saved work does not vanish. Each keeps its controller identifier in the
// harmonization manager's pending set while it is here, so that the controller or region it
// names stays. Saves write the entries back in their place among the mixer's voices and under
// their own names; once the mixer lost voices, entries whose place is gone are written last.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

class CtvrJHarmonizationManager;
class CtvrJPositionableMixerAudioSource;

class CtvrJKeptTrackEntries
{
public:
    struct Entry
    {
        CtvrJPositionableMixerAudioSource* mixer = nullptr; // compared, never used once it is gone
        std::unique_ptr<juce::XmlElement> element;
        int liveBefore = 0; // the mixer's voices before it when read
        bool waitingForFile = false;
        juce::String path, expectedLength, controllerUuid;
    };

    explicit CtvrJKeptTrackEntries (CtvrJHarmonizationManager* harmonizationManager);
    ~CtvrJKeptTrackEntries();

    void keep (CtvrJPositionableMixerAudioSource* mixer, const juce::XmlElement& entry, int liveBefore, bool waitingForFile,
               const juce::String& path, const juce::String& expectedLength, const juce::String& controllerUuid);
    void clear();
    void dropMixer (const CtvrJPositionableMixerAudioSource* mixer);

    int size() const noexcept { return (int) entries.size(); }
    int numWaitingForFiles() const;
    int numOf (const CtvrJPositionableMixerAudioSource* mixer) const;

    // The next file the relocation asks for: the first waiting entry's path and expected length.
    bool nextWaitingFile (juce::String& path, juce::String& expectedLength) const;
    // Takes out every waiting entry of that file name and expected length; their identifiers stay
    // pending until released.
    std::vector<std::unique_ptr<Entry>> takeWaiting (const juce::String& path, const juce::String& expectedLength);
    void putBack (std::unique_ptr<Entry> entry) { entries.push_back (std::move (entry)); }
    // Takes an identifier out of the pending set when no kept entry names it any more.
    void release (const juce::String& uuid);

    // Writes the mixer's entries into "Tracks", calling writeVoice (index, name) for each of its
    // numVoices voices in turn: the names count the kept entries as the voices they stand for.
    void writeMerged (juce::XmlElement& tracks, const CtvrJPositionableMixerAudioSource* mixer, int numVoices,
                      const std::function<void (int, const juce::String&)>& writeVoice) const;

    static juce::String fileNameOf (const juce::String& path);

private:
    CtvrJHarmonizationManager* const manager;
    std::vector<std::unique_ptr<Entry>> entries;

    JUCE_DECLARE_NON_COPYABLE (CtvrJKeptTrackEntries)
};
