#ifndef TOVIX_TESTS_CORE_SPEECHENH_ICC_SIGENH_SIGENH_FIXTURE_H
#define TOVIX_TESTS_CORE_SPEECHENH_ICC_SIGENH_SIGENH_FIXTURE_H
// Shared set-up of the signal-enhancement tests: a root memory context with
// its profiler record (the teardown checks that nothing leaked), a temporary
// configuration folder in which "speechenh_icc.ini" is written and read back
// through the core's reader, and rows of spectra with the pointer views the
// processing functions take.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"
#include "core_root_fixture.h"
#include "test_support.h"

class SigenhTest : public CoreRootTest
{
protected:
    // Writes the text as "speechenh_icc.ini" and loads it (free with
    // TovixAlgCoreConfigFree).
    tTovixAlgCoreConfig* load(const std::string& text);
};

// Frames that ran while another thread committed value sets 0 .. iSets - 1
// (value valueOf(i) in every element of set i), by the value each frame
// used: each must be the initial value or one of the sets, never an older
// set than the frame before, and the last frame must use the last set.
void expectCommittedSetsInOrder(const std::vector<float>& used, float fInitial, int iSets,
                                const std::function<float(int)>& valueOf);
// Runs frame(f), f = 0, 1, ..., on this thread while another thread runs
// commit(i) for i = 0 .. iSets - 1: at least iMinFrames frames, and at least
// one frame begun after the last commit.
void runFramesWhileCommitting(int iSets, int iMinFrames, const std::function<void(int)>& commit,
                              const std::function<void(int)>& frame);

// Complex rows [rows][cols].
using CxRows = TestRows<tTovixAlgCoreComplex>;

template <typename T>
using Rows = TestRows<T>;

// Seat outputs [row][seat][K] and voice flags [row][seat] of a seat layout.
struct SeatBuffers
{
    SeatBuffers(const std::vector<int>& seatsPerRow, int K);
    tTovixAlgCoreComplex*** out() { return rowPtrs.data(); }
    T_BOOL** flags() { return flagRows.data(); }
    std::vector<CxRows> seats;
    std::vector<tTovixAlgCoreComplex**> rowPtrs;
    std::vector<std::vector<T_BOOL>> flagData;
    std::vector<T_BOOL*> flagRows;
};

#endif
