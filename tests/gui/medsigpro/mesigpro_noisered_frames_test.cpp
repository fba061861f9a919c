// The noise reduction's "Control" page driven from the GUI thread while
// another thread runs the frequency-domain noise reduction frame after
// frame (this is the case for ThreadSanitizer): editors, type boxes,
// switches and the copy buttons write the control's fields through the
// shared-field stores, which the frames load once per frame.  Changes made
// at frame boundaries give the same output as one thread making the same
// changes before the same frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_noisered_control_tab.h"
#include "gui/medsigpro/mesigpro_noisered_control_widgets.h"
#include "mesigpro_noisered_control_fixture.h"

namespace gui_medsigpro_mesigpro_noisered_frames_test {

const int kMe = 2, kRef = 2, kBins = 48;
const char kIni[] =
    "SigproNoisered bActive = true\n"
    "SigproNoisered bCanEnabled = true\n"
    "SigproNoisered bSuppEnabled = true\n"
    "SigproNoiseredCan bActive = true\n";

// The input spectra of frame n: ME channels made of the references through
// fixed couplings plus a small own part, all from a seeded generator.
struct Spectra
{
    std::vector<tTovixAlgCoreComplex> me, ref, sigRef, out;
    std::vector<tTovixAlgCoreComplex*> pMe, pRef, pSigRef;
    Spectra() : me(kMe * kBins), ref(kRef * kBins), sigRef(kMe * kBins)
    {
        for (int c = 0; c < kMe; ++c)
        {
            pMe.push_back(&me[c * kBins]);
            pSigRef.push_back(&sigRef[c * kBins]);
        }
        for (int j = 0; j < kRef; ++j)
            pRef.push_back(&ref[j * kBins]);
    }
    void fill(int n)
    {
        uint32_t s = 2654435761u * uint32_t(n + 1);
        const auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            return float(int32_t(s >> 8) - (1 << 23)) / float(1 << 23);
        };
        for (auto& c : ref)
            c = {next(), next()};
        for (int i = 0; i < kMe; ++i)
            for (int k = 0; k < kBins; ++k)
            {
                tTovixAlgCoreComplex& m = me[i * kBins + k];
                m = {0.01f * next(), 0.01f * next()};
                for (int j = 0; j < kRef; ++j)
                {
                    const float g = 0.5f / float(1 + i + j);
                    m.re += g * ref[j * kBins + k].re;
                    m.im += g * ref[j * kBins + k].im;
                }
                sigRef[i * kBins + k] = {0.1f * m.re, 0.1f * m.im};
            }
    }
};

class MesigproNoiseredFramesTest : public NoiseredControlTest
{
protected:
    // Change r of the round-robin: type boxes, values, bins, switches,
    // smoothing and the copy buttons of the channels' and paths' editors.
    static void change(TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl& page, int r)
    {
        const int i = r % kMe, j = (r / kMe) % kRef;
        ControlParametersNoiseEst* pOwn = page.ownEditors()[i];
        ControlParametersNoiseEst* pRefEditor = page.refEditors()[i][j];
        switch (r % 8)
        {
        case 0:
            pOwn->typeBox()->setCurrentIndex((r / 8) % 7);
            break;
        case 1:
            pRefEditor->typeBox()->setCurrentIndex((r / 8 + 3) % 7);
            break;
        case 2:
            pOwn->spinBox(0)->setValue(-20.0 + double(r % 40));
            pOwn->spinBox(4)->setValue(r % 20);
            pOwn->spinBox(5)->setValue(10 + r % 30);
            break;
        case 3:
            pRefEditor->spinBox(0)->setValue(-10.0 + double(r % 25));
            pRefEditor->spinBox(2)->setValue(0.5 + 0.1 * (r % 9));
            pRefEditor->spinBox(3)->setValue(double(r % 200));
            break;
        case 4:
            pOwn->copyButton()->click();
            break;
        case 5:
            pRefEditor->copyButton()->click();
            break;
        case 6:
            page.refBoxes()[i * kRef + j]->activeBox()->click();
            break;
        default:
            page.smoothingBox(r % 3)->setValue(5.0 + double(r % 50));
            break;
        }
    }

    static bool finite(const Spectra& s)
    {
        for (const tTovixAlgCoreComplex& c : s.me)
            if (!std::isfinite(c.re) || !std::isfinite(c.im))
                return false;
        return true;
    }
};

// Changes at any moment while frames run: every output stays finite, and
// every change lands in the fields (the last type chosen is the field's).
TEST_F(MesigproNoiseredFramesTest, ChangesWhileFramesRunKeepTheOutputFinite)
{
    tNr* ps = makeNoisered(kIni, kMe, kRef, kBins);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psNoisecan, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl page(ps->psControl, nullptr, nullptr);
    std::atomic<bool> bStop{false}, bFinite{true};
    std::atomic<int> iFrames{0};
    std::thread frames([&] {
        Spectra s;
        for (int n = 0; n < 1 || !bStop.load(); ++n)
        {
            s.fill(n);
            TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, s.pMe.data(), s.pRef.data(), s.pSigRef.data());
            if (!finite(s))
                bFinite.store(false);
            iFrames.store(n + 1);
        }
    });
    for (int r = 0; r < 2000; ++r)
    {
        change(page, r);
        QApplication::processEvents();
    }
    bStop.store(true);
    frames.join();
    EXPECT_GE(iFrames.load(), 1);
    EXPECT_TRUE(bFinite.load());
    EXPECT_EQ(ps->psControl->peMENoiseEstType[1], page.ownEditors()[1]->typeBox()->currentIndex());
}

// Changes made while the frame thread waits at a frame boundary (it runs
// one to three frames between two changes): the output of every frame
// equals that of one thread making the same changes before the same frames.
TEST_F(MesigproNoiseredFramesTest, ChangesAtFrameBoundariesMatchASequentialRun)
{
    const int kRounds = 600;
    const int kMaxFrames = kRounds * 4 + 8;
    tNr* ps = makeNoisered(kIni, kMe, kRef, kBins);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl page(ps->psControl, nullptr, nullptr);
    std::vector<tTovixAlgCoreComplex> outLog(size_t(kMaxFrames) * kMe * kBins);
    std::vector<int> changeFrame(kRounds, -1);  // the frame each change came before
    // The frame thread runs frames up to iAllowed and waits there, at a
    // frame boundary, until the GUI thread has made its change and allows
    // more; so it never runs ahead of the changes however the threads are
    // scheduled.
    std::atomic<int> iAllowed{1}, iFrames{0};
    std::atomic<bool> bStop{false};
    std::thread frames([&] {
        Spectra s;
        for (int n = 0; n < kMaxFrames; ++n)
        {
            while (n >= iAllowed.load() && !bStop.load())
                std::this_thread::yield();
            if (n >= iAllowed.load())
                break;
            s.fill(n);
            TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, s.pMe.data(), s.pRef.data(), s.pSigRef.data());
            std::copy(s.me.begin(), s.me.end(), outLog.begin() + size_t(n) * kMe * kBins);
            iFrames.store(n + 1);
        }
    });
    for (int r = 0; r < kRounds; ++r)
    {
        while (iFrames.load() < iAllowed.load())
            std::this_thread::yield();
        changeFrame[r] = iFrames.load();
        change(page, r);
        // One to three frames before the next change.
        iAllowed.store(changeFrame[r] + 1 + r % 3);
    }
    while (iFrames.load() < iAllowed.load())
        std::this_thread::yield();
    bStop.store(true);
    frames.join();
    const int iRun = iFrames.load();
    ASSERT_GE(iRun, kRounds);

    // The same changes before the same frames, on this thread.
    tNr* q = makeNoisered(kIni, kMe, kRef, kBins);
    ASSERT_NE(q, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl replay(q->psControl, nullptr, nullptr);
    Spectra s;
    int r = 0, iMismatches = 0, iFirst = -1;
    for (int n = 0; n < iRun; ++n)
    {
        while (r < kRounds && changeFrame[r] == n)
            change(replay, r++);
        s.fill(n);
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(q, s.pMe.data(), s.pRef.data(), s.pSigRef.data());
        if (std::memcmp(s.me.data(), &outLog[size_t(n) * kMe * kBins], s.me.size() * sizeof(tTovixAlgCoreComplex)) !=
            0)
        {
            if (iFirst < 0)
                iFirst = n;
            ++iMismatches;
        }
    }
    EXPECT_EQ(r, kRounds);
    EXPECT_EQ(iMismatches, 0) << "of " << iRun << " frames, first " << iFirst;
    EXPECT_EQ(changedFields(controlFields(ps->psControl), controlFields(q->psControl)), std::vector<std::string>());
    EXPECT_TRUE(finite(s));
}

}  // namespace gui_medsigpro_mesigpro_noisered_frames_test
