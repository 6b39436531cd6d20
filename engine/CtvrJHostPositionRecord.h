// What the block routine last learned of the host's play head, for the editor window's timer:
// JUCE's play head may only be asked inside processBlock (hosts reuse or free the object), so
// the audio thread publishes the few values the window needs and the message thread reads them.
// One writer (the audio thread), any number of readers; neither side waits on the other.
//
// The record keeps the last published values while the host processes no blocks, and reads "no
// play head" until the first block has run.
#pragma once

#include <atomic>
#include <cstdint>

class CtvrJHostPositionRecord
{
public:
    struct Position
    {
        bool hasPlayHead = false;
        // JUCE's defaults for what the host leaves out.
        double bpm = 120.0;
        int numerator = 4;
        int denominator = 4;
    };

    // Audio thread only: one writer at a time.
    void publish (const Position& position) noexcept;

    // Any thread: a consistent copy of the last published position.
    Position read() const noexcept;

private:
    // A sequence lock: odd while the writer is between its two increments; a reader that saw an
    // odd or changed count reads again.
    std::atomic<std::uint32_t> sequence { 0 };
    std::atomic<bool> hasPlayHead { false };
    std::atomic<double> bpm { 120.0 };
    std::atomic<int> numerator { 4 };
    std::atomic<int> denominator { 4 };
};
