/*
 * Holds track entries that a restore could not load, each as its own copy of the read XML. While
 * an entry is held, its controller identifier is marked pending in the harmonization manager.
 * clear, dropMixer and release drop an identifier only once no remaining entry names it, so
 * entries must leave the list before release is called. takeWaiting and putBack move entries out
 * for relocation and back in. writeMerged places the entries among a mixer's live voices by the
 * count of voices that stood before them.
 */
#include "engine/CtvrJKeptTrackEntries.h"

#include "engine/CtvrJHarmonizationManager.h"

#include <limits>

namespace
{
// The framework's one-line writer fails on text that precedes an element with children; our
// elements hold no text beside elements, so such text is dropped wherever elements are.
void dropTextBesideElements (juce::XmlElement& element)
{
    // First pass: text is removed only when this element also has a non-text child; an element
    // holding only text keeps it.
    bool hasElements = false;
    for (auto* child : element.getChildIterator())
        hasElements = hasElements || ! child->isTextElement();

    // Walks backwards so that removing a child does not shift the indices still to be visited.
    for (int i = element.getNumChildElements(); --i >= 0;)
    {
        auto* child = element.getChildElement (i);
        if (child->isTextElement())
        {
            if (hasElements)
                element.removeChildElement (child, true);
        }
        else
        {
            dropTextBesideElements (*child);
        }
    }
}
} // namespace

CtvrJKeptTrackEntries::CtvrJKeptTrackEntries (CtvrJHarmonizationManager* harmonizationManager) : manager (harmonizationManager) {}

CtvrJKeptTrackEntries::~CtvrJKeptTrackEntries() = default;

juce::String CtvrJKeptTrackEntries::fileNameOf (const juce::String& path)
{
    // Stored paths may come from another system: either separator counts.
    const int slash = juce::jmax (path.lastIndexOfChar ('/'), path.lastIndexOfChar ('\\'));
    // Example: "dir\take.wav" has no '/' (-1) and '\' at 3, giving "take.wav"; a path with neither
    // separator gives slash -1 and comes back whole.
    return path.substring (slash + 1);
}

void CtvrJKeptTrackEntries::keep (CtvrJPositionableMixerAudioSource* mixer, const juce::XmlElement& entry, int liveBefore,
                                  bool waitingForFile, const juce::String& path, const juce::String& expectedLength,
                                  const juce::String& controllerUuid)
{
    auto k = std::make_unique<Entry>();
    k->mixer = mixer;
    k->element = std::make_unique<juce::XmlElement> (entry);
    dropTextBesideElements (*k->element);
    k->liveBefore = liveBefore;
    k->waitingForFile = waitingForFile;
    k->path = path;
    k->expectedLength = expectedLength;
    k->controllerUuid = controllerUuid;
    // Without a manager the entry is still kept, but no identifier is marked pending.
    if (manager != nullptr)
        manager->addPendingIdentifier (controllerUuid);
    entries.push_back (std::move (k));
}

void CtvrJKeptTrackEntries::release (const juce::String& uuid)
{
    if (manager == nullptr || uuid.isEmpty())
        return;
    // Another held entry with the same identifier keeps it pending; only the last one to leave
    // takes it out.
    for (auto& k : entries)
        if (k->controllerUuid == uuid)
            return;
    manager->removePendingIdentifier (uuid);
}

void CtvrJKeptTrackEntries::clear()
{
    // The list is emptied before any release, so no check finds a match and every identifier that
    // release accepts is taken out.
    auto gone = std::move (entries);
    entries.clear();
    for (auto& k : gone)
        release (k->controllerUuid);
}

void CtvrJKeptTrackEntries::dropMixer (const CtvrJPositionableMixerAudioSource* mixer)
{
    juce::StringArray released;
    for (auto it = entries.begin(); it != entries.end();)
    {
        if ((*it)->mixer == mixer)
        {
            released.add ((*it)->controllerUuid);
            it = entries.erase (it);
        }
        else
            ++it;
    }
    // Released after the erase loop, so each check sees only the entries that remain.
    for (const auto& uuid : released)
        release (uuid);
}

int CtvrJKeptTrackEntries::numWaitingForFiles() const
{
    int n = 0;
    for (auto& k : entries)
        n += k->waitingForFile ? 1 : 0;
    return n;
}

int CtvrJKeptTrackEntries::numOf (const CtvrJPositionableMixerAudioSource* mixer) const
{
    int n = 0;
    for (auto& k : entries)
        n += k->mixer == mixer ? 1 : 0;
    return n;
}

bool CtvrJKeptTrackEntries::nextWaitingFile (juce::String& path, juce::String& expectedLength) const
{
    for (auto& k : entries)
    {
        if (k->waitingForFile)
        {
            path = k->path;
            expectedLength = k->expectedLength;
            return true;
        }
    }
    return false;
}

std::vector<std::unique_ptr<CtvrJKeptTrackEntries::Entry>> CtvrJKeptTrackEntries::takeWaiting (const juce::String& path,
                                                                                             const juce::String& expectedLength)
{
    const auto name = fileNameOf (path);
    std::vector<std::unique_ptr<Entry>> group;
    for (auto it = entries.begin(); it != entries.end();)
    {
        // Only file names are compared, so an entry saved with one folder matches the same file
        // found in another.
        if ((*it)->waitingForFile && fileNameOf ((*it)->path) == name && (*it)->expectedLength == expectedLength)
        {
            group.push_back (std::move (*it));
            it = entries.erase (it);
        }
        else
            ++it;
    }
    return group;
}

void CtvrJKeptTrackEntries::writeMerged (juce::XmlElement& tracks, const CtvrJPositionableMixerAudioSource* mixer, int numVoices,
                                         const std::function<void (int, const juce::String&)>& writeVoice) const
{
    std::vector<const Entry*> here;
    for (auto& k : entries)
        if (k->mixer == mixer)
            here.push_back (k.get());

    // Example: kept tags "0" (liveBefore 0) and "2" (liveBefore 1), two voices: tag "0" is written
    // and name becomes 1, voice 0 is named "1", tag "2" raises name to 3, voice 1 is named "3".
    // Entries are taken in stored order, and the loop stops at the first one whose liveBefore is
    // larger.
    int name = 0;
    size_t next = 0;
    auto writeKeptUpTo = [&] (int liveIndex) {
        while (next < here.size() && here[next]->liveBefore <= liveIndex)
        {
            const auto& element = *here[next++]->element;
            tracks.addChildElement (new juce::XmlElement (element));
            name = juce::jmax (name + 1, element.getTagName().getIntValue() + 1);
        }
    };

    for (int j = 0; j < numVoices; ++j)
    {
        writeKeptUpTo (j);
        writeVoice (j, juce::String (name++));
    }
    // Entries whose liveBefore is at least numVoices had their place removed with the lost voices,
    // so they are written after the last voice.
    writeKeptUpTo (std::numeric_limits<int>::max());
}
