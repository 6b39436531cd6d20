/*
 * Builds one stereo-mixer pad and one fader overlay for each voice and places the pads in the
 * column layout; the overlays start hidden. The tab listens to the pads' mouse events, so entering
 * an enabled pad shows that pad's overlay alone.
 */
#include "editor/CtvrJCantorelVolumeSettingsTab.h"

#include "editor/PanelDrawing.h"

CtvrJCantorelVolumeSettingsTab::CtvrJCantorelVolumeSettingsTab()
{
    setLookAndFeel (&sliderLook);
    juce::Array<juce::Component*> columns;
    for (int i = 0; i < numVoices; ++i)
    {
        auto* pad = pads.add (new CtvrJCantorelStereoMixer (i));
        addAndMakeVisible (pad);
        pad->addMouseListener (this, false);
        addChildComponent (faderPairs.add (new CtvrJCantorelStereoMixer::SliderOverlay (*pad)));
        columns.add (pad);
    }
    layout.setComponents (this, columns);
}

CtvrJCantorelVolumeSettingsTab::~CtvrJCantorelVolumeSettingsTab()
{
    for (auto* pad : pads)
        pad->removeMouseListener (this);
    faderPairs.clear();
    pads.clear();
    setLookAndFeel (nullptr);
}

void CtvrJCantorelVolumeSettingsTab::mouseEnter (const juce::MouseEvent& e)
{
    for (int i = 0; i < pads.size(); ++i)
    {
        auto* pad = pads.getUnchecked (i);
        // Entering a disabled pad, or any component other than a pad, hides every overlay.
        faderPairs.getUnchecked (i)->setVisible (e.eventComponent == pad && pad->isEnabled());
    }
}

void CtvrJCantorelVolumeSettingsTab::resized()
{
    layout.layout();
}

void CtvrJCantorelVolumeSettingsTab::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getLocalBounds());
}
