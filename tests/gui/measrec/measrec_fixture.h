/*
 * Sets up a temporary folder, a chain of memory contexts and buffers registered as entries, then
 * tears them down in the opposite order. SetUp stops short of creating the top, because each test
 * chooses the measrec.ini text it starts from and passes it to makeTop. rec() and frameAndRefresh
 * go through core->psMeasrec and so need makeTop first, while entry() works right after SetUp. A
 * test may free the top and make another one on the same contexts and entries.
 */
#ifndef TOVIX_TESTS_GUI_MEASREC_MEASREC_FIXTURE_H
#define TOVIX_TESTS_GUI_MEASREC_MEASREC_FIXTURE_H

// A core record with a few registered entries and the measurements-and-
// recordings top on a real recordings module whose jobs run at once (no
// pool), for the tab, tree and INI writer tests.

#include "core/measrec/measrec.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "core/top/algcore.h"
#include "gui/measrec/measrec_algstruct.h"
#include "gui/measrec/measrec_rec_internal.h"
#include "gui/measrec/measrec_tab.h"
#include "app/widgets/bound_controls.h"
#include "scoped_globals.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace measrec_test
{

// Frame length in samples, shared by the rows of ppfTime, the registered entries and the core's
// frameshift, which have to agree.
const int F = 64;

// Googletest builds a new object for each test, so entries, selections and files do not carry over
// from one test to the next.
class MeasrecTabs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The slash is added here because file names are appended to folder directly.
        folder = dir.path().toStdString() + "/";
        globals.reset(new ScopedGlobals(folder));
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        rootProfiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "ToVIX", 1, 1.0f);
        coreMem = TovixAlgCoreMemmanInit(root, "Algcore", "Algorithmic core");
        sig = TovixAlgCoreMemmanInit(coreMem, "Sig", "Signals");
        unnamed = TovixAlgCoreMemmanInit(sig, "Deep", "");
        // TearDown does not free the buffers one by one, so the leak report is turned off for the
        // two contexts that hold them.
        for (tTovixAlgCoreMemManagement* m : {sig, unnamed})
            TovixAlgCoreMemmanSetLeakReport(m, 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc2D(&ppfTime, 2, F, sizeof(float), "ppfTime", sig), 0);
        // Two floats for each of the 129 subbands, real and imaginary part, to match the complex
        // type it is registered with.
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pcSpec, 2 * 129, sizeof(float), "pfSpec", sig), 0);
        ASSERT_EQ(TovixAlgCoreMemmanAlloc1D(&pfHidden, 4, sizeof(float), "pfHidden", unnamed), 0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(ppfTime, sig, "ppfTime", "Time rows", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                           {{TOVIX_SAL_AXIS_CHANNEL, 2}, {TOVIX_SAL_AXIS_SAMPLE, F}}),
                  0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pcSpec, sig, "pcSpec", "Spectrum", 16000.0f, F, TOVIX_SAL_KIND_SIGNAL,
                                           TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR,
                                           TOVIX_SAL_DOMAIN_FREQUENCY, {{TOVIX_SAL_AXIS_SUBBAND, 129}}),
                  0);
        // A single value has no axes, hence 0 and nullptr. The entry points at the member itself,
        // which lives until after TearDown.
        ASSERT_EQ(TovixAlgCoreSalAddSignal(&fGain, sig, "fGain", "Gain", 16000.0f, F, TOVIX_SAL_KIND_PARAMETER,
                                           TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 0,
                                           nullptr),
                  0);
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pfHidden, unnamed, "pfHidden", "Not recordable", 16000.0f, F,
                                           TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                           TOVIX_SAL_DOMAIN_TIME, {{TOVIX_SAL_AXIS_SAMPLE, 4}}),
                  0);
        // Only the record bit is cleared and the other access bits stay, which gives the tests an
        // entry that cannot be recorded.
        TovixAlgCoreSalFindInContext(unnamed, "pfHidden")->cAccess &= ~TOVIX_SAL_ACCESS_RECORD;
        core.reset(new tTovixAlgCore());
        core->psMemManagement = coreMem;
        core->sMainParams.iFrameshift = F;
        core->sMainParams.fSampleRate = 16000.0f;
    }

    void TearDown() override
    {
        tabs.reset();
        if (core->psMeasrec)
        {
            // Skipped when a test has freed the top and cleared the pointer. EXPECT instead of
            // ASSERT lets the rest of the cleanup run after a failure.
            EXPECT_EQ(TovixAlgCoreMeasrecFree(core->psMeasrec), 0);
        }
        TovixAlgCoreProfilerDeinit(rootProfiler, root);
        // Children go before their parents, and the profiler, which was created in root, has gone
        // already.
        for (tTovixAlgCoreMemManagement* m : {unnamed, sig, coreMem, root})
            TovixAlgCoreMemmanDeinit(m);
        globals.reset();
    }

    void makeTop(const char* ini = nullptr, float fSampleRate = 16000.0f)
    {
        // A second call without a text in the same test must not pick up the file of the first.
        QFile::remove(QString::fromStdString(folder + "measrec.ini"));
        if (ini)
            writeFileBytes(folder + "measrec.ini", ini);
        // One standard and one auxiliary microphone, two standard and one
        // auxiliary loudspeaker.
        const tTovixAlgCoreMeasrecChannels channels = {1, 1, 2, 1, nullptr};
        core->psMeasrec =
            TovixAlgCoreMeasrecCreate(coreMem, rootProfiler, core.get(), F, fSampleRate, coreMem, &channels);
        ASSERT_NE(core->psMeasrec, nullptr);
    }
    // Looked up at each call, so it follows a newly made top, unlike a pointer kept in a test.
    tTovixAlgCoreMeasrecRec* rec() const { return core->psMeasrec->psRec; }
    // Searches sig, where pfHidden is not registered; that one is found through unnamed.
    tTovixAlgCoreSalEntry* entry(const char* name) { return TovixAlgCoreSalFindInContext(sig, name); }

    // One frame of the processing side, then the refresh the main window
    // passes on after the module's update request.
    void frameAndRefresh(TabAlgoStructureTovixMeasrec* t)
    {
        // The frame is processed first, so that the refresh shows the state after it.
        TovixAlgCoreMeasrecRecProcess(rec());
        t->handleUpdateRequest("Rec");
    }

    // Declared first and so destroyed last, which keeps the folder on disk while the other members
    // go.
    QTemporaryDir dir;
    std::string folder;
    std::unique_ptr<ScopedGlobals> globals;
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreMemManagement* coreMem = nullptr;
    tTovixAlgCoreMemManagement* sig = nullptr;
    tTovixAlgCoreMemManagement* unnamed = nullptr;
    tTovixAlgCoreProfiler* rootProfiler = nullptr;
    // These buffers belong to their memory contexts, so the pointers are not to be freed here.
    float** ppfTime = nullptr;
    float* pcSpec = nullptr;
    float* pfHidden = nullptr;
    float fGain = 1.0f;
    std::unique_ptr<tTovixAlgCore> core;
    std::unique_ptr<TabAlgoStructureTovixMeasrec> tabs;
};

}  // namespace measrec_test

#endif
