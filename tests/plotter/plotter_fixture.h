/*
 * Gives each plotter test a memory context and helpers that allocate a buffer in it and register
 * that buffer as a signal with its axes. The pointer a helper returns is also what a test hands to
 * a scenario's addSignal(), together with psMem. Template nodes made by a test join one global
 * chain, which has to be empty at the start and is deleted at the end. A derived fixture calls
 * SetUp() here first and TearDown() last.
 */
#ifndef TOVIX_TESTS_PLOTTER_PLOTTER_FIXTURE_H
#define TOVIX_TESTS_PLOTTER_PLOTTER_FIXTURE_H

// Registered buffers for plotter tests: a memory context of its own with
// 1-D and 2-D buffers registered in the signal abstraction layer, and a
// guard that removes every template node a test made.

#include <gtest/gtest.h>

#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_scenario.h"

class PlotterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psMem = TovixAlgCoreMemmanInit(nullptr, "PlotTest", "Plotter test");
        ASSERT_NE(psMem, nullptr);
        // Nodes left over from an earlier test would stand in front of the new ones and change
        // every order checked; a failure here skips the test body.
        ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
    }
    void TearDown() override
    {
        // Deleting the head takes the whole chain with it, and null is fine for a test that made
        // no nodes. It comes before the context goes, as scenarios refer to signals registered
        // there.
        delete getPlotterCategoryRoot();
        // The helpers' buffers are not freed one by one, so a leak report would list them all.
        TovixAlgCoreMemmanSetLeakReport(psMem, 0);
        TovixAlgCoreMemmanDeinit(psMem);
    }

    // [rows][columns] floats, registered with the given axes.
    float** addFloat2D(const char* name, int rows, TovixAlgCoreSalAxis rowAxis, int columns,
                       TovixAlgCoreSalAxis columnAxis, TovixAlgCoreSalDomain domain = TOVIX_SAL_DOMAIN_TIME,
                       float sampleRate = 44100.0f, int frameshift = 64,
                       TovixAlgCoreSalScale scale = TOVIX_SAL_SCALE_LINEAR)
    {
        void* pv = nullptr;
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one.
        EXPECT_EQ(TovixAlgCoreMemmanAlloc2D(&pv, rows, columns, sizeof(float), name, psMem), 0);
        EXPECT_EQ(TovixAlgCoreSalAddSignal(pv, psMem, name, name, sampleRate, frameshift, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, scale, domain,
                                           {{rowAxis, rows}, {columnAxis, columns}}),
                  0);
        return static_cast<float**>(pv);
    }
    // [rows][bins] complex spectra (domain frequency, subband axis last).
    tTovixAlgCoreComplex** addSpectrum(const char* name, int rows, int bins, float sampleRate = 44100.0f,
                                       int frameshift = 64)
    {
        void* pv = nullptr;
        EXPECT_EQ(TovixAlgCoreMemmanAlloc2D(&pv, rows, bins, sizeof(tTovixAlgCoreComplex), name, psMem), 0);
        EXPECT_EQ(TovixAlgCoreSalAddSignal(pv, psMem, name, name, sampleRate, frameshift, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                                           TOVIX_SAL_DOMAIN_FREQUENCY,
                                           {{TOVIX_SAL_AXIS_CHANNEL, rows}, {TOVIX_SAL_AXIS_SUBBAND, bins}}),
                  0);
        return static_cast<tTovixAlgCoreComplex**>(pv);
    }
    // 1-D buffer of any type, one axis.
    void* add1D(const char* name, TovixAlgCoreSalDataType type, int size, TovixAlgCoreSalAxis axis,
                TovixAlgCoreSalDomain domain, TovixAlgCoreSalScale scale, float sampleRate = 44100.0f,
                int frameshift = 64)
    {
        void* pv = nullptr;
        // The element size comes from the same type that is registered below, so the buffer and
        // its description agree.
        EXPECT_EQ(TovixAlgCoreMemmanAlloc1D(&pv, size, TovixAlgCoreSalGetElementSize(type), name, psMem), 0);
        EXPECT_EQ(TovixAlgCoreSalAddSignal(pv, psMem, name, name, sampleRate, frameshift, TOVIX_SAL_KIND_SIGNAL,
                                           type, scale, domain, {{axis, size}}),
                  0);
        return pv;
    }

    tTovixAlgCoreMemManagement* psMem = nullptr;
};

#endif
