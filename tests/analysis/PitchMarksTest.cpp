/*
 * Exercises the pitch-mark store through its create and destroy pair: what an empty store reports,
 * how appended arguments land in record fields, growth past the reserved room, the count rules of
 * setMarks, trimming, and the two forward searches over positions. Every test takes its store from
 * makeStore, held in a unique_ptr whose deleter calls destroy, so the store is released even when
 * an ASSERT leaves the test early. storeAt builds a store whose marks carry only positions.
 * Missing data comes back as -1 or -1.0f rather than as an error code.
 */
#include "dsp/analysis/CPitchMarksIf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// destroy takes the address of a pointer, so the deleter passes its own parameter's address and
// only that local copy is nulled.
struct StoreDeleter
{
    void operator() (CPitchMarksIf* p) const { CPitchMarksIf::destroy (&p); }
};
using StorePtr = std::unique_ptr<CPitchMarksIf, StoreDeleter>;

StorePtr makeStore()
{
    CPitchMarksIf* store = nullptr;
    // A failed create is only recorded, and the returned pointer is wrapped as it stands.
    EXPECT_EQ (CPitchMarksIf::create (&store), tvrfOk);
    return StorePtr (store);
}

StorePtr storeAt (const std::vector<int>& positions)
{
    auto store = makeStore();
    // Each mark gets period 0 and zero for every other field; return codes are not checked, and
    // positions keep the order given.
    for (int p : positions)
        store->appendMarkWithoutPeriod (p, 0.0f, 0.0f, 0.0f, 0.0f);
    return store;
}
} // namespace

TEST (PitchMarks, EmptyStoreGettersReportMissing)
{
    auto store = makeStore();
    EXPECT_EQ (store->getNumMarks(), 0);
    EXPECT_EQ (store->getLastPosition(), -1);
    for (int i : { -1, 0, 1 })
    {
        // On an empty store even index 0 is missing, so every getter gives -1 for -1, 0 and 1
        // alike.
        EXPECT_EQ (store->getPosition (i), -1);
        EXPECT_EQ (store->getPeriod (i), -1);
        EXPECT_EQ (store->getDistanceToNext (i), -1);
        EXPECT_EQ (store->getOnsetStrength (i), -1.0f);
        EXPECT_EQ (store->getLevel (i), -1.0f);
        EXPECT_EQ (store->getVoicing (i), -1.0f);
        EXPECT_EQ (store->getPeakSpread (i), -1.0f);
    }
    EXPECT_EQ (store->findNearest (0, 10), -1);
    int index = 0;
    EXPECT_EQ (store->findNextBeyond (index, 0), -1);
}

TEST (PitchMarks, AppendStoresArgumentsInTheirFields)
{
    auto store = makeStore();
    // position, voicing, level, onset, spread, period
    ASSERT_EQ (store->appendMark (100, 12.5f, 0.25f, 0.75f, 3.0f, 99.9f), tvrfOk);
    PitchMark* marks = nullptr;
    ASSERT_EQ (store->getMarks (&marks), 1);
    EXPECT_EQ (marks[0].position, 100);
    EXPECT_EQ (marks[0].voicing, 12.5f);
    EXPECT_EQ (marks[0].level, 0.25f);
    EXPECT_EQ (marks[0].onsetStrength, 0.75f);
    EXPECT_EQ (marks[0].peakSpread, 3.0f);
    // The record keeps the period as a float; only getPeriod turns it into an integer.
    EXPECT_EQ (marks[0].period, 99.9f);
    EXPECT_EQ (store->getPeriod (0), 99);  // truncated
    EXPECT_EQ (store->getVoicing (0), 12.5f);
    EXPECT_EQ (store->getLevel (0), 0.25f);

    ASSERT_EQ (store->appendMarkWithoutPeriod (200, 1.0f, 2.0f, 0.5f, 4.0f), tvrfOk);
    // Appending without a period reads back as period 0.
    EXPECT_EQ (store->getPeriod (1), 0);
    EXPECT_EQ (store->getLevel (1), 2.0f);
    // The distance is the next position minus this one, 200 - 100; the last record has no next and
    // gives -1.
    EXPECT_EQ (store->getDistanceToNext (0), 100);
    EXPECT_EQ (store->getDistanceToNext (1), -1);
}

TEST (PitchMarks, AppendingPastTheReservedRoomKeepsEveryRecord)
{
    auto store = makeStore();
    ASSERT_EQ (store->allocate (4), tvrfOk);
    EXPECT_EQ (store->allocate (8), 5000002);  // reserved once
    // A thousand appends into room reserved for 4 force the store to grow, and the loop below
    // checks that every position and voicing survived the growth.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (store->appendMark (i * 10, static_cast<float> (i), 0.0f, 0.0f, 0.0f, static_cast<float> (i)), tvrfOk);
    ASSERT_EQ (store->getNumMarks(), 1000);
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_EQ (store->getPosition (i), i * 10);
        ASSERT_EQ (store->getVoicing (i), static_cast<float> (i));
    }
}

TEST (PitchMarks, SetMarksCountRules)
{
    const std::vector<PitchMark> three = { { 1, 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0, 0 }, { 3, 0, 0, 0, 0, 0 } };

    // A fresh store takes any count.
    auto fresh = makeStore();
    EXPECT_EQ (fresh->setMarks (three.data(), 3), tvrfOk);
    EXPECT_EQ (fresh->getNumMarks(), 3);
    // ... and once set, it owns its array and takes another count.
    EXPECT_EQ (fresh->setMarks (three.data(), 2), tvrfOk);
    EXPECT_EQ (fresh->getNumMarks(), 2);

    // Capacity from one append, without the reserved flag: only that capacity is accepted.
    auto grown = storeAt ({ 77 });
    EXPECT_EQ (grown->setMarks (three.data(), 3), tvrfErrBadArgument);
    // A refused setMarks leaves both count and contents as they were: still one mark at 77.
    EXPECT_EQ (grown->getNumMarks(), 1);
    EXPECT_EQ (grown->getPosition (0), 77);
    // Exactly the grown capacity of one is accepted, and it overwrites position 77 with 1.
    EXPECT_EQ (grown->setMarks (three.data(), 1), tvrfOk);
    EXPECT_EQ (grown->getPosition (0), 1);

    // The cache restore path: reserve 1, then any count.
    auto restored = makeStore();
    ASSERT_EQ (restored->allocate (1), tvrfOk);
    EXPECT_EQ (restored->setMarks (three.data(), 3), tvrfOk);
    EXPECT_EQ (restored->getLastPosition(), 3);
}

TEST (PitchMarks, KeepLastAndRemoveLast)
{
    auto store = storeAt ({ 10, 20, 30, 40, 50 });
    EXPECT_EQ (store->keepLast (6), tvrfErrBadArgument);  // more than there are
    EXPECT_EQ (store->keepLast (-1), tvrfErrBadArgument);
    EXPECT_EQ (store->getNumMarks(), 5);
    // keepLast(2) keeps the final two records and shifts 40 and 50 down to indices 0 and 1.
    EXPECT_EQ (store->keepLast (2), tvrfOk);
    ASSERT_EQ (store->getNumMarks(), 2);
    EXPECT_EQ (store->getPosition (0), 40);
    EXPECT_EQ (store->getPosition (1), 50);
    store->removeLast();
    store->removeLast();
    store->removeLast();  // harmless when empty
    EXPECT_EQ (store->getNumMarks(), 0);
    // clear on a store already emptied still returns tvrfOk.
    EXPECT_EQ (store->clear(), tvrfOk);
}

TEST (PitchMarks, FindNearestWalksWhileTheDistanceShrinks)
{
    auto store = storeAt ({ 0, 100, 200, 300, 400 });
    struct Case
    {
        int start, position, expected;
    };
    // The walk starts at start and steps forward only while the next record is strictly closer;
    // toward 160 the distances from index 0 are 160, 60, 40, then 140, so it stops at index 2. A
    // negative start, or a start on the last record, including a store of one record, gives -1.
    const Case cases[] = {
        { 0, 0, 0 },      { 0, 140, 1 },  { 0, 160, 2 },  { 0, 1000, 4 },  // ran to the last record
        { 2, 0, 2 },      // never walks backwards
        { 1, 250, 2 },    // equal distance (200 and 300) stops at the first
        { 4, 400, -1 },   // from the last record
        { -1, 0, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (store->findNearest (c.start, c.position), c.expected) << c.start << " " << c.position;
    EXPECT_EQ (storeAt ({ 5 })->findNearest (0, 5), -1);
}

TEST (PitchMarks, FindNextBeyond)
{
    auto store = storeAt ({ 0, 100, 200, 300 });
    int index = 0;
    // Starting at index itself, the search finds the first record whose position exceeds the start
    // record's position plus p, moves index there and returns the distance between the two; from
    // index 2 with p 99 it finds 300 at index 3 and returns 100. With no match it returns -1 and
    // leaves index unchanged.
    EXPECT_EQ (store->findNextBeyond (index, 150), 200);
    EXPECT_EQ (index, 2);
    EXPECT_EQ (store->findNextBeyond (index, 100), -1);  // 300 is not beyond 200 + 100
    EXPECT_EQ (index, 2);
    EXPECT_EQ (store->findNextBeyond (index, 99), 100);
    EXPECT_EQ (index, 3);
    index = 1;
    EXPECT_EQ (store->findNextBeyond (index, -1), 0);  // the record itself lies beyond p - 1
    EXPECT_EQ (index, 1);
    index = 9;
    EXPECT_EQ (store->findNextBeyond (index, 0), -1);
}

TEST (PitchMarks, DestroyNullsAndRefusesNull)
{
    CPitchMarksIf* store = nullptr;
    EXPECT_EQ (CPitchMarksIf::destroy (&store), tvrfErrBadArgument);
    ASSERT_EQ (CPitchMarksIf::create (&store), tvrfOk);
    EXPECT_EQ (CPitchMarksIf::destroy (&store), tvrfOk);
    EXPECT_EQ (store, nullptr);
}
