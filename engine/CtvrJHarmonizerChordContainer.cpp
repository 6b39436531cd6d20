/*
 * Keeps three parallel arrays indexed by melody note (chords, onsets and flags) and maps a time to
 * a chord index with a 5 % band around each onset. merge brings the stored chords in line with a
 * new engine chord list and its onsets, keeping stored chords whose onsets still match, and
 * copyToEngine writes them back into the engine.
 */
#include "engine/CtvrJHarmonizerChordContainer.h"

#include "dsp/harmony/CQuorvaneV2If.h"

#include <cmath>

ChordDescriptor CtvrJHarmonizerChordContainer::getChord (int index) const
{
    if (juce::isPositiveAndBelow (index, chords.size()))
        return chords.getReference (index);

    ChordDescriptor empty;
    empty.Root = empty.TriadType = empty.FourVoicedType = empty.Inversion = 0;
    return empty;
}

// An index out of range reads 0, as juce::Array's operator[] gives.
int CtvrJHarmonizerChordContainer::getChordFlag (int index) const { return flags[index]; }

double CtvrJHarmonizerChordContainer::getOnsetTime (int index) const
{
    return juce::isPositiveAndBelow (index, onsetTimes.size()) ? onsetTimes.getUnchecked (index) : -1.0;
}

void CtvrJHarmonizerChordContainer::setOnsetTime (int index, double seconds)
{
    if (juce::isPositiveAndBelow (index, onsetTimes.size()))
        onsetTimes.set (index, seconds);
}

void CtvrJHarmonizerChordContainer::setChordAt (int index, const ChordDescriptor& chord, double onset, int flag)
{
    if (index < 0)
        return;

    // Past the end the value is appended, not placed: index 5 on a list of 3 lands at position 3.
    auto place = [index] (auto& list, const auto& value)
    {
        if (index < list.size())
            list.set (index, value);
        else
            list.add (value);
    };

    place (chords, chord);
    // An onset of -1 or less leaves onsetTimes shorter than chords; merge pads it afterwards.
    if (onset > -1.0)
        place (onsetTimes, onset);
    place (flags, flag);
}

void CtvrJHarmonizerChordContainer::insertChordAt (int index, const ChordDescriptor& chord, double onset)
{
    chords.insert (index, chord);
    onsetTimes.insert (index, onset);
    flags.insert (index, 0);
}

void CtvrJHarmonizerChordContainer::removeChordAt (int index)
{
    chords.remove (index);
    onsetTimes.remove (index);
    flags.remove (index);
}

void CtvrJHarmonizerChordContainer::clear()
{
    chords.clear();
    onsetTimes.clear();
    flags.clear();
}

int CtvrJHarmonizerChordContainer::chordIndexAt (double t) const
{
    const int n = onsetTimes.size();
    if (n == 0)
        return -1;

    const double f = tolerance;
    auto o = [this] (int i) { return onsetTimes.getUnchecked (i); };

    const double second = n > 1 ? o (1) : 0.0;
    // Onsets 0, 1 and 2 give chord 0 from 0 to 0.95 and chord 1 from 0.95 to 1.95; the last chord
    // starts at its own onset and has no end.
    if (t >= o (0) && t <= o (0) + (1.0 - f) * (second - o (0)))
        return 0;

    for (int i = 1; i <= n - 2; ++i)
        if (t >= o (i) - f * (o (i) - o (i - 1)) && t <= o (i) + (1.0 - f) * (o (i + 1) - o (i)))
            return i;

    // A time before the first onset gives -1.
    return t >= o (n - 1) ? n - 1 : -1;
}

void CtvrJHarmonizerChordContainer::merge (const ChordList& engineChords, const std::vector<double>& onsets, bool reset)
{
    const int a = chords.size();
    const int b = (int) engineChords.size();
    auto onsetOf = [&onsets] (int i) { return i < (int) onsets.size() ? onsets[(size_t) i] : 0.0; };

    // A full rebuild: every flag starts at 0.
    if (onsetTimes.isEmpty() || reset)
    {
        clear();
        for (int i = 0; i < b; ++i)
            setChordAt (i, engineChords[(size_t) i], onsetOf (i), 0);
        // A chord with an onset of -1 or less keeps none; the lists stay parallel.
        while (onsetTimes.size() < chords.size())
            onsetTimes.add (onsetOf (onsetTimes.size()));
        return;
    }

    // Same count: the chords stay and only the onsets follow.
    if (a == b)
    {
        for (int i = 0; i < a; ++i)
            setOnsetTime (i, onsetOf (i));
        return;
    }

    // Stored onsets 0 and 2 against new ones 0, 1 and 2: at i = 1 the gap between 2 and 1 exceeds
    // 1 ms, so the engine chord is inserted, and at i = 2 the shifted 2 matches and is kept.
    if (a < b)
    {
        for (int i = 0; i < b; ++i)
        {
            if (i >= chords.size() || i >= onsetTimes.size() || std::abs (onsetTimes.getUnchecked (i) - onsetOf (i)) > sameOnset)
                insertChordAt (i, engineChords[(size_t) i], onsetOf (i));
            else
                setOnsetTime (i, onsetOf (i));
        }
        return;
    }

    // i does not advance after a removal: stored 0, 1, 2 against new 0, 2 removes 1, then keeps 2,
    // which has moved to index 1; stored chords past the new onsets are all removed.
    for (int i = 0; i < chords.size();)
    {
        if (i >= (int) onsets.size() || i >= onsetTimes.size() || std::abs (onsetTimes.getUnchecked (i) - onsets[(size_t) i]) > sameOnset)
        {
            removeChordAt (i);
        }
        else
        {
            setOnsetTime (i, onsets[(size_t) i]);
            ++i;
        }
    }
}

void CtvrJHarmonizerChordContainer::copyToEngine (CQuorvaneV2If& engine) const
{
    ChordList* list = nullptr;
    engine.getChords (&list);
    // The engine's list is resized only when it is missing or its length differs.
    if (list == nullptr || (int) list->size() != chords.size())
        engine.setNumChords (chords.size());
    for (int i = 0; i < chords.size(); ++i)
        engine.setChord (i, chords.getReference (i));
}
