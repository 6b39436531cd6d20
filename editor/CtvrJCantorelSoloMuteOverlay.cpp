/*
 * Two image buttons, solo and mute, on an overlay that passes its own clicks through. All six
 * pictures come from JUCE's image cache, keyed by file name. updateImages runs on construction and
 * on every button state change, and picks each button's normal image from its toggle state.
 */
#include "editor/CtvrJCantorelSoloMuteOverlay.h"

#include "editor/EmbeddedPictures.h"
#include "resources/TooltipTexts.h"

namespace
{
// Rendered once and kept in JUCE's image cache, so the eight overlays share their pictures.
juce::Image cachedPicture (const juce::String& fileName)
{
    // The "solomute:" prefix gives these cache entries keys of their own.
    const auto hash = (juce::int64) ("solomute:" + fileName).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);
    // The picture is only rendered on a cache miss. Later overlays reuse the stored image.
    if (! image.isValid())
    {
        image = getEmbeddedPicture (fileName);
        juce::ImageCache::addImageToCache (image, hash);
    }
    return image;
}

void setButtonImages (juce::ImageButton& button, const juce::Image& on, const juce::Image& off, const juce::Image& over)
{
    // A toggled-on button shows its "on" picture even without hover. The down image is always
    // "on".
    const auto& normal = button.getToggleState() ? on : off;
    button.setImages (true, false, true, normal, 1.0f, {}, over, 1.0f, {}, on, 1.0f, {}, 0.0f);
}
} // namespace

CtvrJCantorelSoloMuteOverlay::CtvrJCantorelSoloMuteOverlay()
{
    soloOn = cachedPicture ("solo-on.svg");
    soloOff = cachedPicture ("solo-off.svg");
    soloOver = cachedPicture ("solo-over.svg");
    muteOn = cachedPicture ("mute-on.svg");
    muteOff = cachedPicture ("mute-off.svg");
    muteOver = cachedPicture ("mute-over.svg");

    hoverTexts.addHoverText (&solo, tipSolo);
    addAndMakeVisible (solo);
    solo.addListener (this);

    hoverTexts.addHoverText (&mute, tipMute);
    addAndMakeVisible (mute);
    mute.addListener (this);

    // Clicks on the overlay's own area fall through to whatever lies beneath, while its buttons
    // still take theirs.
    setInterceptsMouseClicks (false, true);
    updateImages();
}

CtvrJCantorelSoloMuteOverlay::~CtvrJCantorelSoloMuteOverlay()
{
    solo.removeListener (this);
    mute.removeListener (this);
}

void CtvrJCantorelSoloMuteOverlay::resized()
{
    // Both buttons sit 15 pixels above the bottom, solo 31 and mute 15 from the right edge. Their
    // sizes come from their images.
    solo.setTopLeftPosition (getWidth() - 31, getHeight() - 15);
    mute.setTopLeftPosition (getWidth() - 15, getHeight() - 15);
}

void CtvrJCantorelSoloMuteOverlay::buttonStateChanged (juce::Button*)
{
    updateImages();
}

void CtvrJCantorelSoloMuteOverlay::updateImages()
{
    setButtonImages (solo, soloOn, soloOff, soloOver);
    setButtonImages (mute, muteOn, muteOff, muteOver);
}
