// The base of every voice: an audio file placed on a mixer track's timeline, with its playback
// offset, head and tail cuts (in file samples) and a stretch factor that maps file samples to
// timeline samples when the voice follows the project tempo. Every time in seconds that the
// voice reports lies on that stretched timeline.
//
// The views' names: getRegionStart / setRegionStart = the head cut; getRegionEnd / setRegionEnd =
// the tail cut, the stored "End" (the views and the arranger's right-edge drag use the region's
// end as the length cut from the file's end, not as a time); setSelfBPM = setOwnTempo; the
// copy = createCopy.
#pragma once

#include "engine/CtvrJAudioFormatReaderProviderBase.h"
#include "engine/CtvrJRelaxedAtomic.h"
#include "engine/CtvrJXMLProperties.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

class CtvrJMovableStretchableAudioFormatReaderSource : public juce::PositionableAudioSource,
                                                       public CtvrJXMLProperties
{
public:
    CtvrJMovableStretchableAudioFormatReaderSource (CtvrJAudioFormatReaderProviderBase* provider,
                                                    bool ownsProvider);
    ~CtvrJMovableStretchableAudioFormatReaderSource() override;

    // The base reads the file directly; voices replace the three reading operations.
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;
    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;

    // End of the voice on the timeline, in samples.
    juce::int64 getTotalLength() const override;
    bool isLooping() const override;
    void setLooping (bool shouldLoop) override;

    virtual void setPlaybackOffset (double seconds);
    virtual double getPlaybackOffset() const;
    virtual void setHeadCut (double seconds);
    virtual double getHeadCut() const;
    virtual void setTailCut (double seconds);
    virtual double getTailCut() const;
    // With trimNotes a recorded voice also cuts its notes to the new region; the base has none.
    virtual void setHeadCut (double seconds, bool trimNotes);
    virtual void setTailCut (double seconds, bool trimNotes);
    virtual int getStretchedFileLength() const;
    virtual int getUsedLength() const;
    virtual void setExternalTempo (float bpm);
    virtual void setOwnTempo (float bpm, bool keepPosition);
    virtual void setProvider (CtvrJAudioFormatReaderProviderBase* newProvider);
    virtual bool getAllowResizing() const;
    virtual void setAllowResizing (bool allow);
    virtual bool overlapsRange (juce::int64 start, juce::int64 count) const;
    virtual void setStretchFactor (float factor);
    virtual float getLevelAtTime (double seconds);
    virtual CtvrJMovableStretchableAudioFormatReaderSource* createCopyOfNotes (const juce::Array<int>& indices) = 0;
    virtual CtvrJMovableStretchableAudioFormatReaderSource* createCopy() = 0;
    // One step of the analysis in percent; the base has none to run.
    virtual float runAnalysisStep (bool first);

    juce::XmlElement* createXml (const juce::String& tagName, int flag) override;
    int restoreFromXml (const juce::XmlElement* element, int flag) override;

    double getRegionStart() const { return getHeadCut(); }
    void setRegionStart (double seconds, int trimNotes) { setHeadCut (seconds, trimNotes != 0); }
    double getRegionEnd() const { return getTailCut(); }
    void setRegionEnd (double seconds, int trimNotes) { setTailCut (seconds, trimNotes != 0); }
    void setSelfBPM (float bpm, bool keepStart) { setOwnTempo (bpm, keepStart); }

    void setTempoAdaption (bool enabled);
    bool isTempoAdaptionEnabled() const noexcept { return enableTempoAdaption != 0; }
    float getOwnTempo() const noexcept { return selfBPM; }
    float getExternalTempo() const noexcept { return externalBPM; }
    float getStretchFactor() const noexcept { return stretchFactor; }

    const juce::String& getSourceName() const noexcept { return sourceName; }
    void setSourceName (const juce::String& name) { sourceName = name; }
    juce::Colour getColour() const noexcept { return sourceColour; }
    void setColour (juce::Colour colour) { sourceColour = colour; }
    bool hasOwnColour() const noexcept { return sourceColour != defaultColour(); }
    const juce::Uuid& getUuid() const noexcept { return uuid; }

    // Returns the flag and sets it again, so that a view learns once that the notes changed.
    int getAndSetFirstUseFlag();
    void clearFirstUseFlag() noexcept { firstUseFlag = 0; }

    double getEndTime() const;
    double getLengthInSeconds() const;
    double getStretchedFileLengthInSeconds() const;
    float getSampleRate() const noexcept { return sampleRate; }

    juce::AudioFormatReader* getReader() const noexcept { return reader; }
    CtvrJAudioFormatReaderProviderBase* getProvider() const noexcept { return provider; }

    // The file the reader reads, when it reads one.
    juce::File getSourceFile() const;

    void addChangeListener (juce::ChangeListener* listener) { changeBroadcaster.addChangeListener (listener); }
    void removeChangeListener (juce::ChangeListener* listener) { changeBroadcaster.removeChangeListener (listener); }
    juce::ChangeBroadcaster& getChangeBroadcaster() noexcept { return changeBroadcaster; }

    static juce::Colour defaultColour() noexcept { return juce::Colour (0xffffffffu); }

    // Tempos are usable only when finite and above zero.
    static bool isValidTempo (double bpm) noexcept;

protected:
    juce::AudioFormatReader* reader = nullptr;
    CtvrJAudioFormatReaderProviderBase* provider = nullptr;
    // On the timeline, which runs for hours: 64 bits. The views move a voice on the message
    // thread while the render reads where it starts; a block that sees the old place is harmless.
    CtvrJRelaxedAtomic<juce::int64> playbackOffset { 0 };
    int headCut = 0;
    int tailCut = 0;
    int originalFileLength = 0;
    float inverseStretchFactor = 1.0f;
    float stretchFactor = 1.0f;
    juce::ChangeBroadcaster changeBroadcaster;
    float selfBPM = 120.0f;
    float externalBPM = 120.0f;
    juce::CriticalSection lock;
    float sampleRate = 0.0f;
    juce::String sourceName;
    juce::Uuid uuid;
    int allowResizingOfObject = 1;
    int firstUseFlag = 1;
    int enableTempoAdaption = 0;
    bool ownsProvider = false;
    juce::int64 readPosition = 0;
    bool looping = false;
    juce::Colour sourceColour = defaultColour();

private:
    void takeReaderFromProvider();

    // The clipboard holds voices it does not own through weak references.
    JUCE_DECLARE_WEAK_REFERENCEABLE (CtvrJMovableStretchableAudioFormatReaderSource)
    JUCE_DECLARE_NON_COPYABLE (CtvrJMovableStretchableAudioFormatReaderSource)
};
