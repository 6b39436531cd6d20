/*
 * Checks PanValueConverter's text conversion in both directions, and that a float parameter
 * carrying a PanValueModifier stores values close to centre as exactly 0.
 */
#include "controllablelib/lib/ParameterTypes.h"
#include "engine/PanValueConverter.h"
#include "engine/PanValueModifier.h"

#include <gtest/gtest.h>

using tvrControllableLib::parameterTypeSingletons;

TEST (PanValues, TextsBothWays)
{
    PanValueConverter converter;
    const struct
    {
        double value;
        const char* text;
    } shown[] = { { 0.0, "C" }, { 0.004, "C" }, { -0.004, "C" }, { -0.66, "66L" }, { 0.66, "66R" }, { 1.0, "100R" },
                  { -1.0, "100L" }, { 0.125, "12R" } /* tie to even */ };
    for (const auto& c : shown)
    {
        juce::String text;
        EXPECT_EQ (converter.textFromDouble (c.value, text), 0);
        EXPECT_EQ (text, c.text) << c.value;
    }

    const struct
    {
        const char* text;
        double value;
    } typed[] = { { "30L", -0.3 }, { " 30L ", -0.3 }, { "30R", 0.3 }, { "30", 0.3 }, { "C", 0.0 }, { "30l", 0.3 }, { "100L", -1.0 } };
    for (const auto& c : typed)
    {
        double value = 99.0;
        EXPECT_EQ (converter.doubleFromText (c.text, value), 0);
        EXPECT_DOUBLE_EQ (value, c.value) << c.text;
    }
}

// With the range set to -1..1, a written 0.02 or -0.02 is stored as 0. A written 0.03 or -0.66 is
// stored unchanged.
TEST (PanValues, NearCentreIsStoredAsCentre)
{
    auto pan = parameterTypeSingletons().floatType->createParameter ("pan");
    pan->setModifier (new PanValueModifier());
    pan->getMinimum()->setDouble (-1.0);
    pan->getMaximum()->setDouble (1.0);

    const struct
    {
        double written, stored;
    } cases[] = { { 0.02, 0.0 }, { -0.02, 0.0 }, { 0.03, 0.03 }, { -0.66, -0.66 } };
    for (const auto& c : cases)
    {
        pan->getValue()->setDouble (c.written);
        EXPECT_DOUBLE_EQ (pan->getValue()->getDouble(), c.stored) << c.written;
    }
}
