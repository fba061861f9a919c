// The pages' "On" boxes and the equaliser's spin boxes driven from the GUI
// thread while another thread runs the ambience simulation's frames (this
// is the case for ThreadSanitizer too).  Once with the changes landing at
// frame boundaries, where the output must equal, bit for bit, one thread
// running the same changes before the same frames; once with the frames
// running freely beside the changes, where every output stays finite.
#include <QDoubleSpinBox>

#include <atomic>
#include <iostream>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "app/widgets/overview_page.h"
#include "app/widgets/bound_controls.h"
#include "core/ambsim/ambsim.h"
#include "core/pal/random.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/ambsig_tab.h"
#include "gui/ambsim/calib_tab.h"
#include "gui/ambsim/siggen_tab.h"
#include "gui/ambsim/small_pages.h"
#include "ambsim_gui_fixture.h"

namespace gui_ambsim_concurrency_test {

namespace
{

typedef tTovixAlgCoreAmbsim tAmbsim;

const int kF = 64;
const float kFs = 16000.0f;
const int kMic = 1, kLsp = 2;

const char* const kIni =
    "AmbsimFftOrder = 128\n"
    "AmbsimbAmbsigEnabled = 1\nAmbsimbPreprocEnabled = 1\nAmbsimbPostprocEnabled = 1\n"
    "AmbsimbSignalGenerationEnabled = 1\nAmbsimbVsourcesEnabled = 1\nAmbsimiNumVsources = 1\n"
    "AmbsimbCalibrationEnabled = 1\nAmbsimCalibbRoomestEnabled = 1\n"
    "AmbsimCalibbDelayEnabled = 1\nAmbsimCalibbEqualEnabled = 1\n"
    "AmbsimCalibRoomestfNlmsTime[s] = 0.05\nAmbsimCalibRoomestfNlmsFilterLength[ms] = 12\n"
    "AmbsimCalibRoomesteMappingSwitch = 2\n"
    "AmbsimCalibEqualeAdaptSwitch = 1\n";

// Every generator of the simulation seeded alike, and the shared ones
// (a silent filterbank input draws its spectrum from them) set alike, so
// that two simulations give the same frames.
void seedAll(tAmbsim* ps)
{
    TovixPalSetRandomUniformState(12345u);
    TovixPalSetRandomGaussianState(777u);
    uint64_t u = 1;
    TovixPalRngSeed(&ps->sRng, u++);
    if (ps->psAmbsig != nullptr)
        TovixPalRngSeed(&ps->psAmbsig->sRng, u++);
    if (ps->psCalib != nullptr && ps->psCalib->psDelay != nullptr)
        TovixPalRngSeed(&ps->psCalib->psDelay->sRng, u++);
    if (ps->psCalib != nullptr && ps->psCalib->psRoomest != nullptr)
        TovixPalRngSeed(&ps->psCalib->psRoomest->sRng, u++);
    if (ps->psSiggen != nullptr && ps->psSiggen->psNoisegen != nullptr)
        TovixPalRngSeed(&ps->psSiggen->psNoisegen->sRng, u++);
    if (ps->psVsources != nullptr)
        TovixPalRngSeed(&ps->psVsources->sRng, u++);
}

// The pages of one simulation and the controls the test drives.
struct Pages
{
    explicit Pages(tAmbsim* ps)
        : ambsig(ps->psAmbsig, nullptr, nullptr),
          calib(ps->psCalib, nullptr, nullptr),
          siggen(ps->psSiggen, nullptr, nullptr),
          vsources(ps->psVsources, nullptr, nullptr)
    {
        for (TabAlgoStructureCommonOverviewGui* o : {ambsig.overview(), calib.overview(), siggen.overview()})
            for (TovixGuiCommonOverviewCheckBox* p : o->checkBoxes())
                if (p->isEnabled())
                    boxes.push_back(p);
        for (int i = 0; i < 2; ++i)
            if (vsources.overview()->onBox(i)->isEnabled())
                boxes.push_back(vsources.overview()->onBox(i));
    }
    // Round k: every box clicked, the equaliser's factor and largest gain
    // set to one of two values each.
    void change(int k)
    {
        for (QCheckBox* p : boxes)
            p->click();
        QDoubleSpinBox* pA = calib.equalPage()->adaptationFactorBox();
        QDoubleSpinBox* pM = calib.equalPage()->maxAmplificationBox();
        pA->setValue(k % 2 ? -1000.0 : -500.0);
        emit pA->editingFinished();
        pM->setValue(k % 3 ? 20.0 : 6.0);
        emit pM->editingFinished();
    }
    TabAlgstructAmbsimAmbsig ambsig;
    TabAlgstructAmbsimCalib calib;
    TabAlgstructAmbsimSiggen siggen;
    TabAlgstructAmbsimVsources vsources;
    std::vector<QCheckBox*> boxes;
};

class ConcurrencyGui : public AmbsimGui
{
protected:
    void SetUp() override
    {
        AmbsimGui::SetUp();
        writeFileBytes((dir.path() + "/ambsim.ini").toStdString(), kIni);
        config.reset(new ScopedConfigPath((dir.path() + "/").toStdString()));
    }
    void freeModules() override
    {
        for (tAmbsim* ps : tops)
            EXPECT_EQ(TovixAlgCoreAmbsimFree(ps), 0);
        tops.clear();
        config.reset();
    }
    tAmbsim* make()
    {
        tAmbsim* ps = TovixAlgCoreAmbsimInit(psRoot, nullptr, kF, kFs, kMic, kLsp);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return nullptr;
        tops.push_back(ps);
        seedAll(ps);
        EXPECT_EQ(TovixAlgCoreAmbsimReset(ps), 0);
        TovixAlgCoreAmbsimPrepare(ps);
        return ps;
    }
    std::unique_ptr<ScopedConfigPath> config;
    std::vector<tAmbsim*> tops;
};

// One frame of the simulation: the microphone hears half the loudspeakers'
// last frame; the output rows are appended to the log.
struct FrameRunner
{
    explicit FrameRunner(tAmbsim* ps) : ps(ps), mic(kMic, kF), out(kLsp, kF) {}
    void run(std::vector<float>& log)
    {
        for (int n = 0; n < kF; ++n)
            mic.data[0][n] = 0.25f * (out.data[0][n] + out.data[1][n]);
        TovixAlgCoreAmbsimProcess(ps, mic.ptr(), out.ptr());
        for (int r = 0; r < kLsp; ++r)
            log.insert(log.end(), out.data[size_t(r)].begin(), out.data[size_t(r)].end());
    }
    tAmbsim* ps;
    TestRows<float> mic, out;
};

const int kRounds = 10000;

}  // namespace

TEST_F(ConcurrencyGui, ChangesAtFrameBoundariesGiveTheFramesOfASequentialRun)
{
    tAmbsim* ps = make();
    ASSERT_NE(ps, nullptr);
    Pages pages(ps);
    ASSERT_GE(pages.boxes.size(), 10u);
    std::vector<bool> before;
    for (QCheckBox* p : pages.boxes)
        before.push_back(p->isChecked());
    std::vector<float> concurrent;
    concurrent.reserve(size_t(kRounds + 1) * kLsp * kF);
    seedAll(ps);
    // Frame n runs once round n's changes are made: the processing thread
    // waits for them, the GUI thread for the frame.
    std::atomic<int> iAllowed{0}, iDone{0};
    std::thread frames([&] {
        FrameRunner runner(ps);
        for (int n = 0; n <= kRounds; ++n)
        {
            while (iAllowed.load() <= n)
                std::this_thread::yield();
            runner.run(concurrent);
            iDone.store(n + 1);
        }
    });
    for (int k = 0; k < kRounds; ++k)
    {
        pages.change(k);
        iAllowed.store(k + 1);
        while (iDone.load() < k + 1)
            std::this_thread::yield();
    }
    iAllowed.store(kRounds + 1);
    frames.join();

    tAmbsim* psSeq = make();
    ASSERT_NE(psSeq, nullptr);
    Pages seqPages(psSeq);
    ASSERT_EQ(seqPages.boxes.size(), pages.boxes.size());
    std::vector<float> sequential;
    sequential.reserve(concurrent.size());
    seedAll(psSeq);
    FrameRunner runner(psSeq);
    for (int k = 0; k <= kRounds; ++k)
    {
        if (k < kRounds)
            seqPages.change(k);
        runner.run(sequential);
    }
    ASSERT_EQ(sequential.size(), concurrent.size());
    size_t iFirst = sequential.size();
    for (size_t i = 0; i < sequential.size() && iFirst == sequential.size(); ++i)
        if (std::memcmp(&sequential[i], &concurrent[i], sizeof(float)) != 0)
            iFirst = i;
    EXPECT_EQ(iFirst, sequential.size()) << "first difference in frame " << iFirst / (kLsp * kF);
    // The changes reached the frames: the output is not silent throughout.
    double dPower = 0.0;
    for (float v : concurrent)
        dPower += double(v) * v;
    EXPECT_GT(dPower, 0.0);
    // Each box was clicked an even number of times.
    for (size_t i = 0; i < pages.boxes.size(); ++i)
        EXPECT_EQ(pages.boxes[i]->isChecked(), before[i]) << i;
}

TEST_F(ConcurrencyGui, ChangesWhileFramesRunFreelyKeepTheOutputFinite)
{
    tAmbsim* ps = make();
    ASSERT_NE(ps, nullptr);
    Pages pages(ps);
    std::atomic<bool> bStop{false}, bFinite{true};
    std::atomic<int> iFrames{0};
    // At most a few frames ahead of the changes, so that the run stays
    // short however the threads are scheduled.
    const int kLead = 4;
    std::atomic<int> iAllowed{kLead};
    std::thread frames([&] {
        FrameRunner runner(ps);
        std::vector<float> log;
        for (int n = 0; !bStop.load(); ++n)
        {
            while (n >= iAllowed.load() && !bStop.load())
                std::this_thread::yield();
            log.clear();
            runner.run(log);
            for (float v : log)
                if (!std::isfinite(v))
                    bFinite.store(false);
            iFrames.store(n + 1);
        }
    });
    // The changes start once frames run: on a busy machine the thread may
    // get its core only after the GUI thread's rounds would have ended.
    while (iFrames.load() == 0)
        std::this_thread::yield();
    for (int k = 0; k < kRounds; ++k)
    {
        pages.change(k);
        iAllowed.store(iFrames.load() + kLead);
    }
    bStop.store(true);
    frames.join();
    EXPECT_TRUE(bFinite.load());
    EXPECT_GT(iFrames.load(), 0);
    std::cout << iFrames.load() << " frames ran beside " << kRounds << " rounds of changes\n";
}

}  // namespace gui_ambsim_concurrency_test
