// Double attributes of the project document: what the framework's writer writes reads back as
// the same number, and text that is no plain number reads as it always did.
#include "engine/CtvrJExactDouble.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST (ExactDouble, WhatTheWriterWritesReadsBackToTheSameText)
{
    juce::Random random (61);
    juce::XmlElement e ("AudioObject");
    int framework = 0;
    for (int i = 0; i < 20000; ++i)
    {
        // Every magnitude from 1e-12 to 1e6, both signs; most of them written with all their digits.
        const double v = (random.nextBool() ? -1.0 : 1.0) * random.nextDouble() * std::pow (10.0, random.nextInt ({ -12, 7 }));
        e.setAttribute ("RandomOffset", v);
        const auto written = e.getStringAttribute ("RandomOffset");
        e.setAttribute ("RandomOffset", readExactDouble (e, "RandomOffset", -1.0));
        ASSERT_EQ (e.getStringAttribute ("RandomOffset"), written);
        juce::XmlElement theirs ("AudioObject");
        theirs.setAttribute ("RandomOffset", written.getDoubleValue());
        framework += theirs.getStringAttribute ("RandomOffset") != written ? 1 : 0;
    }
    // Why the reader exists: the framework's own misreads a good share of these.
    EXPECT_GT (framework, 1000);

    // The value a fuzzed document carried, which changed between its first and second save.
    e.setAttribute ("RandomOffset", "0.0001070830039680004");
    e.setAttribute ("RandomOffset", readExactDouble (e, "RandomOffset", -1.0));
    EXPECT_EQ (e.getStringAttribute ("RandomOffset"), "0.0001070830039680004");
}

TEST (ExactDouble, AnythingButAPlainNumberReadsAsBefore)
{
    juce::XmlElement e ("Mixer_0");
    EXPECT_EQ (readExactDouble (e, "TransportPos", 2.5), 2.5) << "a missing attribute keeps the fallback";

    const char* texts[] = { "", "abc", "+1.5", "  2.25", "1.5abc", "1e400", "-1e400", "1e-400", "0x10", ".5", "-0", "nan", "inf", "-inf" };
    for (const char* text : texts)
    {
        SCOPED_TRACE (text);
        e.setAttribute ("TransportPos", text);
        const double mine = readExactDouble (e, "TransportPos", 7.0);
        const double theirs = e.getDoubleAttribute ("TransportPos", 7.0);
        if (std::isnan (theirs))
            EXPECT_TRUE (std::isnan (mine));
        else
            EXPECT_EQ (mine, theirs);
    }
}
