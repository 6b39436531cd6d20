// The two slider looks, drawn directly and through real sliders.
#include "editor/CtvrJCantorelSliderLookAndFeel.h"
#include "editor/CtvrJCantorelStereoMixer.h"
#include "support/juce/GuiImages.h"

#include <gtest/gtest.h>

#include <memory>

using namespace testsupport;

namespace
{
// Expected colours are compared exactly, so any change in the looks' outline or mixer bar colour
// shows up here.
const juce::Colour thumbOutline (80, 81, 90);
const juce::Colour mixerBar (168, 171, 176);
// Edges at fractional unscaled coordinates fall on whole pixels after a 4× scale.
constexpr int scale = 4;

// Any alpha above zero counts as painted. The tests rely on untouched pixels of the drawn images
// keeping zero alpha.
bool painted (juce::Colour c) { return c.getAlpha() > 0; }

// Drawn four times larger, so that edges and lines cover whole pixels.
juce::Image drawScaled (int w, int h, const std::function<void (juce::Graphics&)>& draw)
{
    // The image is scale times larger and the transform scales all drawing, so the callers' draw
    // code uses unscaled coordinates.
    return drawToImage (w * scale, h * scale, [&] (juce::Graphics& g) {
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        draw (g);
    });
}

// Centre of the painted pixels along a row (x) or a column (y), in unscaled units.
float paintedCentreAlongRow (const juce::Image& image, int row)
{
    // Finds the first and last painted pixel along the row, or returns -1 if none is painted.
    int first = -1, last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        if (painted (pixelAt (image, x, row)))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    // The centre of the painted span in image pixels is (first + last + 1) / 2, which is then
    // divided by scale. Example: pixels 40..47 at scale 4 give 48 / 2 = 24, which is 6.0 unscaled.
    return first < 0 ? -1.0f : (float) (first + last + 1) / 2.0f / (float) scale;
}

// Does the same as paintedCentreAlongRow, down a column.
float paintedCentreAlongColumn (const juce::Image& image, int column)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (painted (pixelAt (image, column, y)))
        {
            if (first < 0)
                first = y;
            last = y;
        }
    return first < 0 ? -1.0f : (float) (first + last + 1) / 2.0f / (float) scale;
}
} // namespace

TEST (SliderLooks, VoiceControlTrackKeepsItsBandWhateverThePosition)
{
    CtvrJCantorelSliderLookAndFeel look;
    juce::Slider slider;
    const int x = 10, y = 10, w = 120, h = 20;
    // The thumb at the left end, the middle and the right end of the 10..130 track. The band must
    // not move with it.
    for (const float pos : { 10.0f, 70.0f, 130.0f })
    {
        const auto image = drawToImage (150, 40, [&] (juce::Graphics& g) {
            look.drawLinearSliderBackground (g, x, y, w, h, pos, (float) x, (float) (x + w),
                                             juce::Slider::LinearHorizontal, slider);
        });
        // With y 10 and h 20, the band fills rows 14 to 24. Rows 13 and 25 stay empty at every
        // position.
        EXPECT_FALSE (painted (pixelAt (image, 60, y + 3))) << pos;
        EXPECT_TRUE (painted (pixelAt (image, 60, y + 4))) << pos;
        EXPECT_TRUE (painted (pixelAt (image, 60, y + h - 6))) << pos;
        EXPECT_FALSE (painted (pixelAt (image, 60, y + h - 5))) << pos;
        // Darker at the top than at the bottom.
        EXPECT_LT (pixelAt (image, 60, y + 6).getBrightness(), pixelAt (image, 60, y + h - 8).getBrightness()) << pos;
    }
}

TEST (SliderLooks, VoiceControlThumbRunsFromXPlusOneToTheRightEdgeLessOne)
{
    CtvrJCantorelSliderLookAndFeel look;
    juce::Component parent;
    juce::Slider slider;
    parent.addAndMakeVisible (slider);
    // The thumb colour is set on the parent. The slider finds it by colour lookup through its
    // parent, and the disc centre must come out red.
    parent.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    // Radius 5 is what the layout uses, though the drawn disc is 11 across.
    EXPECT_EQ (look.getSliderThumbRadius (slider), 5);

    const int x = 10, y = 10, w = 120, h = 20;
    struct Case { float pos, centreX; };
    // A position of 10 gives a centre of 11 (x + 1) and 130 gives 129 (x + w - 1). The middle
    // position 70 is unchanged, so the thumb never reaches past the track's ends.
    for (const auto& c : { Case { 10.0f, 11.0f }, Case { 70.0f, 70.0f }, Case { 130.0f, 129.0f } })
    {
        const auto image = drawScaled (150, 40, [&] (juce::Graphics& g) {
            look.drawLinearSliderThumb (g, x, y, w, h, c.pos, (float) x, (float) (x + w), juce::Slider::LinearHorizontal,
                                        slider);
        });
        // Disc of 11 with its top at y + (h - 11) / 2 - 0.5: centre y = 19.5.
        const int centreRow = (int) (19.5f * scale);
        // The disc centre must be within 0.3 px of the expected point, both across the row and
        // down the column.
        EXPECT_NEAR (paintedCentreAlongRow (image, centreRow), c.centreX, 0.3f) << c.pos;
        const int centreColumn = (int) (c.centreX * scale);
        EXPECT_NEAR (paintedCentreAlongColumn (image, centreColumn), 19.5f, 0.3f) << c.pos;
        EXPECT_EQ (pixelAt (image, centreColumn, centreRow), juce::Colours::red) << c.pos;
        // The outline, 1.1 wide on the disc's edge; nothing beyond it.
        EXPECT_EQ (pixelAt (image, centreColumn, (int) (14.0f * scale)), thumbOutline) << c.pos;
        // With centre 19.5 and a disc 11 across, the edges fall at 14 and 25, and both are outline
        // colour.
        EXPECT_EQ (pixelAt (image, centreColumn, (int) (25.0f * scale)), thumbOutline) << c.pos;
        // 13.2 lies beyond the outline's 1.1 width above the disc, so nothing is drawn there.
        EXPECT_FALSE (painted (pixelAt (image, centreColumn, (int) (13.2f * scale)))) << c.pos;
        // 6.4 px right of the centre lies past the disc and its outline.
        EXPECT_FALSE (painted (pixelAt (image, (int) ((c.centreX + 6.4f) * scale), centreRow))) << c.pos;
    }
}

TEST (SliderLooks, MixerBarsAreEightPixelsAcrossAndInsetAtTheirEnds)
{
    CtvrJCantorelStereoMixer::SliderLookAndFeel look;
    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setSize (26, 151);
    const auto v = drawToImage (26, 151, [&] (juce::Graphics& g) {
        // The track runs from y 5 for 141 px inside a 26 × 151 image, as a vertical fader lays it
        // out.
        look.drawLinearSliderBackground (g, 0, 5, 26, 141, 40.0f, 5.0f, 146.0f, juce::Slider::LinearVertical, fader);
    });
    // At row 75, exactly x 9 to 16 are bar colour: 8 px centred in 26.
    for (int x = 0; x < 26; ++x)
        EXPECT_EQ (pixelAt (v, x, 75) == mixerBar, x >= 9 && x <= 16) << x;
    // The bar reaches from row 1 to row 149. Row 1 and row 149 are painted but not pure bar
    // colour, rows 2 and 148 are, and rows 0 and 150 stay empty.
    EXPECT_FALSE (painted (pixelAt (v, 13, 0)));
    EXPECT_TRUE (painted (pixelAt (v, 13, 1)));
    EXPECT_EQ (pixelAt (v, 13, 2), mixerBar);
    EXPECT_EQ (pixelAt (v, 13, 148), mixerBar);
    EXPECT_TRUE (painted (pixelAt (v, 13, 149)));
    EXPECT_FALSE (painted (pixelAt (v, 13, 150)));

    juce::Slider pan (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    pan.setSize (151, 26);
    const auto h = drawToImage (151, 26, [&] (juce::Graphics& g) {
        // The same bar turned sideways: 8 px across at y 9 to 16, with both ends of the 151 px
        // width left clear.
        look.drawLinearSliderBackground (g, 5, 0, 141, 26, 40.0f, 5.0f, 146.0f, juce::Slider::LinearHorizontal, pan);
    });
    for (int y = 0; y < 26; ++y)
        EXPECT_EQ (pixelAt (h, 75, y) == mixerBar, y >= 9 && y <= 16) << y;
    EXPECT_FALSE (painted (pixelAt (h, 0, 13)));
    EXPECT_EQ (pixelAt (h, 2, 13), mixerBar);
    EXPECT_FALSE (painted (pixelAt (h, 150, 13)));
}

TEST (SliderLooks, MixerThumbIsAPlainDiscCentredAcrossTheBar)
{
    CtvrJCantorelStereoMixer::SliderLookAndFeel look;
    juce::Slider slider;
    // Radius 5, the same as the voice control look.
    EXPECT_EQ (look.getSliderThumbRadius (slider), 5);

    // Vertical: centre x = x + width / 2; centre y = y + 1 + (h - 2) (pos - y) / h.
    const auto v = drawScaled (26, 151, [&] (juce::Graphics& g) {
        look.drawLinearSliderThumb (g, 0, 5, 26, 141, 75.5f, 5.0f, 146.0f, juce::Slider::LinearVertical, slider);
    });
    // 5 + 1 + 139 × 70.5 / 141 = 6 + 69.5 = 75.5. At this position the mapped centre equals the
    // position itself.
    const float vy = 5.0f + 1.0f + 139.0f * 70.5f / 141.0f;
    EXPECT_NEAR (paintedCentreAlongRow (v, (int) (vy * scale)), 13.0f, 0.3f);
    EXPECT_NEAR (paintedCentreAlongColumn (v, 13 * scale), vy, 0.3f);
    // The centre is outline colour, so the disc is filled with that one colour.
    EXPECT_EQ (pixelAt (v, 13 * scale, (int) (vy * scale)), thumbOutline);
    // 8.1 lies near the left edge, about 5 px from centre 13. It is still the same colour, showing
    // there is no ring of a different colour.
    EXPECT_EQ (pixelAt (v, (int) (8.1f * scale), (int) (vy * scale)), thumbOutline) << "no outline of another colour";
    EXPECT_FALSE (painted (pixelAt (v, (int) (7.3f * scale), (int) (vy * scale))));

    // Horizontal: centre y = y + height / 2.
    const auto hz = drawScaled (151, 26, [&] (juce::Graphics& g) {
        // At the track start (pos 5) the formula gives centre x 5 + 1 = 6, and the centre y is
        // half of 26, which is 13.
        look.drawLinearSliderThumb (g, 5, 0, 141, 26, 5.0f, 5.0f, 146.0f, juce::Slider::LinearHorizontal, slider);
    });
    EXPECT_NEAR (paintedCentreAlongColumn (hz, 6 * scale), 13.0f, 0.3f);
    EXPECT_NEAR (paintedCentreAlongRow (hz, 13 * scale), 6.0f, 0.3f);
}

TEST (SliderLooks, EverythingElseComesFromTheProductLook)
{
    // Both looks are held as their common JUCE base type. Each is then checked to derive from the
    // product look.
    std::unique_ptr<juce::LookAndFeel_V3> looks[] = { std::make_unique<CtvrJCantorelSliderLookAndFeel>(),
                                                      std::make_unique<CtvrJCantorelStereoMixer::SliderLookAndFeel>() };
    for (auto& look : looks)
    {
        EXPECT_NE (dynamic_cast<CtvrJCantorelLookandFeel*> (look.get()), nullptr);
        // Scrollbar width and the "+" and "-" slider buttons come unchanged from the product look.
        EXPECT_EQ (look->getDefaultScrollbarWidth(), 19);
        juce::Slider slider;
        // The created buttons are owned by the unique_ptrs and deleted at the end of each loop
        // pass.
        std::unique_ptr<juce::Button> plus (look->createSliderButton (slider, true));
        std::unique_ptr<juce::Button> minus (look->createSliderButton (slider, false));
        EXPECT_EQ (plus->getButtonText(), "+");
        EXPECT_EQ (minus->getButtonText(), "-");
    }
}

// Each owner sets its own instance on itself and clears it before the look goes.
TEST (SliderLooks, AnOwnersSlidersDrawWithItsLook)
{
    // The owner sets its look on itself, so the child fader draws with it. The destructor clears
    // the look before the look member is destroyed, because member destruction follows the
    // destructor body.
    struct Owner : juce::Component
    {
        Owner()
        {
            setLookAndFeel (&look);
            setSize (26, 151);
            fader.setBounds (getLocalBounds());
            fader.setRange (0.0, 1.0);
            fader.setValue (0.5);
            addAndMakeVisible (fader);
        }
        ~Owner() override { setLookAndFeel (nullptr); }
        CtvrJCantorelStereoMixer::SliderLookAndFeel look;
        // Declared after look, so the fader is destroyed before the look it draws with.
        juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    };
    Owner owner;
    const auto image = paintToImage (owner);
    // x 9 and x 16 are bar colour and x 17 is not: the same 8 px bar as when drawn directly.
    EXPECT_EQ (pixelAt (image, 9, 20), mixerBar);
    EXPECT_EQ (pixelAt (image, 16, 130), mixerBar);
    EXPECT_NE (pixelAt (image, 17, 20), mixerBar);
    // The thumb sits at the middle value.
    EXPECT_EQ (pixelAt (image, 13, 75), thumbOutline);
}
