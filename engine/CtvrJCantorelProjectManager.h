// Writes and reads the "Project" document: the processor's switches, every mixer with its
// tracks, the transport position and the view bounds. Also keeps the project tempo and time
// signature and rescales the timeline when the host tempo changes.
#pragma once

#include "engine/CtvrJXMLProperties.h"

#include <juce_graphics/juce_graphics.h>

class CtvrJLoopableTransportSource;
class CtvrJMainDisplayBoundsSource;
class CtvrJMixerManager;
class CtvrJProjectSettings;

class CtvrJCantorelProjectManager : public CtvrJXMLProperties
{
public:
    // The views may be null (no editor content yet): their bounds then count as empty.
    CtvrJCantorelProjectManager (CtvrJMixerManager* mixerManager, CtvrJLoopableTransportSource* transport,
                                 CtvrJMainDisplayBoundsSource* pianoRollView, CtvrJMainDisplayBoundsSource* arrangerView,
                                 CtvrJProjectSettings* processor);
    virtual ~CtvrJCantorelProjectManager();

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    // 1 when read; 0 (and nothing changed) for a corrupt document.
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    // Message thread; the editor passes host tempos strictly between 10 and 400.
    void setTempo (double bpm);
    double getTempo() const noexcept { return tempo; }
    int getNumerator() const noexcept { return numerator; }
    int getDenominator() const noexcept { return denominator; }

    // The bounds last read from a project.
    juce::Rectangle<int> getPianoRollBounds() const noexcept { return pianoRollBounds; }
    juce::Rectangle<int> getArrangerBounds() const noexcept { return arrangerBounds; }

    // A new mixer as the processor and the reader make them: four tracks, track 0 active.
    static const juce::Colour defaultTrackColour;

    // The most mixers a document can make (the arrangement and its snapshots).
    static constexpr int maxMixers = 256;

private:
    // A negative "NumOfMixers" or "NumOfMixerTracks" marks a corrupt document, read not at all.
    static bool hasNegativeCount (const juce::XmlElement& root);
    static int numMixersToRead (const juce::XmlElement& root);
    void removeMixersFrom (int keep);
    void writeMixerElement (juce::XmlElement& element);
    void readMixerElement (const juce::XmlElement& element);
    static juce::Rectangle<int> boundsOf (const CtvrJMainDisplayBoundsSource* view);

    CtvrJMixerManager* const mixerManager;
    CtvrJLoopableTransportSource* const transport;
    CtvrJMainDisplayBoundsSource* const pianoRollView;
    CtvrJMainDisplayBoundsSource* const arrangerView;
    CtvrJProjectSettings* const processor;

    juce::Rectangle<int> pianoRollBounds, arrangerBounds;
    double tempo = 120.0;
    int numerator = 4;
    int denominator = 4;

    JUCE_DECLARE_NON_COPYABLE (CtvrJCantorelProjectManager)
};
