/*
 * Checks the value converters and modifiers, on their own and through a parameter. It covers
 * DefaultValueConverter parsing and printing, UnitAppendingConverter scaling with a unit and sign,
 * and DecibelValueConverter showing its floor as "-inf dB". It also covers modifiers that map a
 * stored value to the shown decibel or logarithmic one and back. A return of 0 means the
 * conversion was accepted; non-zero means it was refused, with the output left as it was.
 */
#include "controllablelib/lib/DecibelValueConverter.h"
#include "controllablelib/lib/DecibelValueModifier.h"
#include "controllablelib/lib/ParameterTypes.h"
#include "controllablelib/lib/UnitAppendingConverter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tvrControllableLib;

TEST (DefaultConverter, BoolFromText)
{
    const DefaultValueConverter converter;
    // Words are matched regardless of case, and "1.0" counts while "1.00" and a trailing space do
    // not. Every case returns 0, recognised or not.
    const struct { const char* text; bool expected; } cases[] = {
        { "YES", true }, { "On", true }, { "true", true }, { "1", true }, { "1.0", true },
        { "1.00", false }, { "on ", false }, { "2", false }, { "0.99", false }, { "y", false }, { "", false },
    };
    for (const auto& c : cases)
    {
        // Starting from the opposite value proves that each case writes its result.
        bool result = ! c.expected;
        EXPECT_EQ (converter.boolFromText (c.text, result), 0);
        EXPECT_EQ (result, c.expected) << '"' << c.text << '"';
    }
}

TEST (DefaultConverter, NumberConversions)
{
    const DefaultValueConverter converter;
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
    const struct { double in; int expected; } rounding[] = { { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 }, { -0.5, 0 }, { 2.6, 3 } };
    for (const auto& c : rounding)
    {
        int result = 99;
        converter.intFromDouble (c.in, result);
        EXPECT_EQ (result, c.expected) << c.in;
    }

    bool b = true;
    // Exactly 0.5 gives false; only values above it give true.
    converter.boolFromDouble (0.5, b);
    EXPECT_FALSE (b);
    converter.boolFromDouble (0.5000001, b);
    EXPECT_TRUE (b);

    juce::String text;
    // Prints six significant digits with trailing zeros dropped, and switches to exponent form
    // when needed: 1234567 shows as 1.23457e+06.
    converter.textFromDouble (1.0 / 3.0, text);
    EXPECT_EQ (text, "0.333333");
    converter.textFromDouble (0.5, text);
    EXPECT_EQ (text, "0.5");
    converter.textFromDouble (1234567.0, text);
    EXPECT_EQ (text, "1.23457e+06");
}

TEST (DefaultConverter, NonFiniteTextIsRefused)
{
    const DefaultValueConverter converter;
    // "1e999" overflows to infinity and is refused like the spelled-out forms.
    for (const char* text : { "nan", "inf", "-inf", "NaN", "1e999" })
    {
        double d = 7.0;
        int i = 7;
        EXPECT_NE (converter.doubleFromText (text, d), 0) << text;
        EXPECT_NE (converter.intFromText (text, i), 0) << text;
        EXPECT_EQ (d, 7.0);
        EXPECT_EQ (i, 7);
    }
    double d = 0.0;
    // Text after the number is ignored.
    EXPECT_EQ (converter.doubleFromText ("2.5abc", d), 0);
    EXPECT_EQ (d, 2.5);
}

TEST (UnitAppendingConverter, TextBothWays)
{
    // Going by the results below, percent scales by 100 with no decimals and no plus sign, while
    // semitones keeps one decimal and marks positive values with a plus.
    const UnitAppendingConverter percent ("%", 0, false, 100.0);
    const UnitAppendingConverter semitones ("st", 1, true, 1.0);

    // Zero gets no sign.
    const struct { const UnitAppendingConverter* converter; double value; const char* text; } shown[] = {
        { &percent, 0.25, "25%" }, { &percent, 0.125, "12%" }, { &semitones, 2.0, "+2.0st" },
        { &semitones, -2.0, "-2.0st" }, { &semitones, 0.0, "0.0st" },
    };
    for (const auto& c : shown)
    {
        juce::String text;
        c.converter->textFromDouble (c.value, text);
        EXPECT_EQ (text, c.text);
    }

    // Reading divides by the scale, accepts a space before the unit or no unit at all, and matches
    // the unit regardless of case.
    const struct { const UnitAppendingConverter* converter; const char* text; double value; } read[] = {
        { &percent, "50 %", 0.5 }, { &percent, "50%", 0.5 }, { &percent, "13%", 0.13 }, { &percent, "13", 0.13 },
        { &semitones, "+2.0ST", 2.0 },
    };
    for (const auto& c : read)
    {
        double value = 0.0;
        EXPECT_EQ (c.converter->doubleFromText (c.text, value), 0);
        EXPECT_DOUBLE_EQ (value, c.value) << c.text;
    }

    juce::String text;
    // An int is printed without decimals.
    semitones.textFromInt (3, text);
    EXPECT_EQ (text, "+3st");
    int n = 0;
    percent.intFromText ("250%", n);
    EXPECT_EQ (n, 2); // 2.5 rounds to the even neighbour
}

TEST (DecibelConverter, FloorAndSign)
{
    const DecibelValueConverter db (-40.0, 1);
    // At or below the floor of -40 the text is "-inf dB". -39.95 is above the floor yet prints as
    // "-40.0 dB" at one decimal.
    const struct { double value; const char* text; } shown[] = {
        { -40.0, "-inf dB" }, { -50.0, "-inf dB" }, { -39.95, "-40.0 dB" }, { 3.0, "+3.0 dB" }, { 0.0, "0.0 dB" }, { -6.5, "-6.5 dB" },
    };
    for (const auto& c : shown)
    {
        juce::String text;
        db.textFromDouble (c.value, text);
        EXPECT_EQ (text, c.text) << c.value;
    }

    // "-inf" reads back as the floor, and the unit is optional.
    const struct { const char* text; double value; } read[] = { { "-inf dB", -40.0 }, { "-6 dB", -6.0 }, { "-6", -6.0 }, { "+3.0 dB", 3.0 } };
    for (const auto& c : read)
    {
        double value = 99.0;
        EXPECT_EQ (db.doubleFromText (c.text, value), 0);
        EXPECT_EQ (value, c.value) << c.text;
    }
    int n = 0;
    db.intFromText ("-inf", n);
    EXPECT_EQ (n, -40);
    juce::String text;
    db.textFromInt (-40, text);
    EXPECT_EQ (text, "-inf dB");
}

TEST (Converters, NonFiniteTextChangesNoValue)
{
    // Through a parameter: typed "nan" or "inf" leaves the value and announces nothing.
    auto parameter = parameterTypeSingletons().floatType->createParameter ("gain");
    // The int parameter below has no converter set; both parameters refuse the same texts.
    parameter->setConverter (new DecibelValueConverter (-40.0, 1));
    parameter->getValue()->setDouble (-6.0);
    auto intParameter = parameterTypeSingletons().intType->createParameter ("steps");
    intParameter->getValue()->setInt (4);

    for (const char* text : { "nan", "inf", "nan dB", "inf dB", "+inf dB" })
    {
        EXPECT_NE (parameter->getValue()->setText (text), 0) << text;
        EXPECT_EQ (parameter->getValue()->getDouble(), -6.0) << text;
        EXPECT_NE (intParameter->getValue()->setText (text), 0) << text;
        EXPECT_EQ (intParameter->getValue()->getInt(), 4) << text;
    }
}

TEST (DecibelModifier, StoredAndShown)
{
    const DecibelValueModifier modifier (-40.0, 20.0, 1.0);
    auto parameter = parameterTypeSingletons().floatType->createParameter ("gain");
    auto& value = *parameter->getValue();

    double shown = 0.0;
    modifier.doubleToShown (value, 0.5, shown);
    // 20·log10(0.5) ≈ -6.0206.
    EXPECT_NEAR (shown, -6.0206, 1e-4);
    modifier.doubleToShown (value, 1.0, shown);
    EXPECT_EQ (shown, 0.0);
    // Zero, negative and tiny stored values all show the floor of -40.
    for (double stored : { 0.0, -1.0, 1e-30 })
    {
        modifier.doubleToShown (value, stored, shown);
        EXPECT_EQ (shown, -40.0) << stored;
    }

    // Shown values at or below -40 store 0, and -6 stores 10^(-6/20) ≈ 0.50119. The expected
    // values carry single-precision rounding, so -20 stores 0.1 as 0.10000000149011612.
    const struct { double shown; double stored; } back[] = {
        { -40.0, 0.0 }, { -41.0, 0.0 }, { -1000.0, 0.0 }, { 0.0, 1.0 },
        { -6.0, 0.5011872053146362 }, { -20.0, 0.10000000149011612 },
    };
    for (const auto& c : back)
    {
        double stored = -1.0;
        modifier.doubleToStored (value, c.shown, stored);
        EXPECT_EQ (stored, c.stored) << c.shown;
    }

    // Ints follow the same rule: 10 shows 20·log10(10) = 20, while 0 or a negative value shows the
    // floor.
    const struct { int stored; int shown; } ints[] = { { 0, -40 }, { -3, -40 }, { 1, 0 }, { 10, 20 } };
    for (const auto& c : ints)
    {
        int result = 12345;
        modifier.intToShown (value, c.stored, result);
        EXPECT_EQ (result, c.shown) << c.stored;
    }
    int stored = -1;
    modifier.intToStored (value, -40, stored);
    EXPECT_EQ (stored, 0);
    modifier.intToStored (value, 20, stored);
    EXPECT_EQ (stored, 10);
}

TEST (LogarithmicModifier, LowerBound)
{
    const LogarithmicValueModifier modifier (10.0, 20.0, 1.0);
    auto parameter = parameterTypeSingletons().floatType->createParameter ("level");
    auto& value = *parameter->getValue();

    double atBound = 0.0, belowBound = 1.0;
    // 1e-16 gives 20·log10(1e-16) = -320, and -5 lands on the same value, so lower stored values
    // are held at that bound.
    modifier.doubleToShown (value, 1e-16, atBound);
    modifier.doubleToShown (value, -5.0, belowBound);
    EXPECT_EQ (atBound, belowBound);
    EXPECT_NEAR (atBound, -320.0, 1e-6);

    // Stored ints without a logarithm show the value at that same bound.
    for (int stored : { 0, -7 })
    {
        int shown = 0;
        modifier.intToShown (value, stored, shown);
        EXPECT_EQ (shown, -320) << stored;
    }

    double stored = 0.0;
    // A shown 0 stores 10^0 = 1, and -6 stores the same value as in the decibel modifier test.
    modifier.doubleToStored (value, 0.0, stored);
    EXPECT_EQ (stored, 1.0);
    modifier.doubleToStored (value, -6.0, stored);
    EXPECT_EQ (stored, 0.5011872053146362);
}
