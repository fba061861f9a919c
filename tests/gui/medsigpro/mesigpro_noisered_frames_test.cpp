// The noise reduction's "Control" page driven from the GUI thread while
// another thread runs the frequency-domain noise reduction frame after
// frame (this is the case for ThreadSanitizer): editors, type boxes,
// switches and the copy buttons write the control's fields; single values
// reach the frames through the shared-field stores, the noise-estimation
// editors' fields as whole sets the page publishes.  Changes made at frame
// boundaries give the same output as one thread making the same changes
// before the same frames; editor and copy changes made at any moment give
// the output of a replay of the sets the frames took.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_noisered_control.h"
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

using tEst = tTovixAlgCoreMedsigproMesigproNoiseEstimation;

bool sameEstimation(const tEst& a, const tEst& b)
{
    return a.eType == b.eType && a.fScaling == b.fScaling && a.fScaling2 == b.fScaling2 && a.fQ == b.fQ &&
           a.fResonance == b.fResonance && a.iMinBin == b.iMinBin && a.iMaxBin == b.iMaxBin;
}

// The noise estimations of every path, ME channel and signal reference
// (in this order), with the serial of the set they came from.
struct EstimationSet
{
    unsigned int uSerial = 0;
    std::vector<tEst> est;

    // The set in force: the one the last frame took (or the init's).
    static EstimationSet inForce(const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps)
    {
        const tTovixAlgCoreMedsigproMesigproSigproNoiseredControlSet* psSet =
            TovixAlgCoreMedsigproMesigproSigproNoiseredControlSetInUse(ps);
        EstimationSet e;
        e.uSerial = psSet->uSerial;
        for (int i = 0; i < kMe; ++i)
            for (int j = 0; j < kRef; ++j)
                e.est.push_back(psSet->ppsRef[i][j]);
        for (int i = 0; i < kMe; ++i)
            e.est.push_back(psSet->psMe[i]);
        for (int i = 0; i < kMe; ++i)
            e.est.push_back(psSet->psSigRef[i]);
        return e;
    }
    // The builder-side fields, numbered as the set published last.
    static EstimationSet ofFields(const tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps)
    {
        EstimationSet e;
        e.uSerial = ps->uPublished;
        for (int i = 0; i < kMe; ++i)
            for (int j = 0; j < kRef; ++j)
                e.est.push_back({ps->ppeRefNoiseEstType[i][j], ps->ppfNoiseScalingFactorRef[i][j],
                                 ps->ppfNoiseScalingFactorRef2[i][j], ps->ppfNoiseQRef[i][j], ps->ppfNoisefrRef[i][j],
                                 ps->ppiMinFreqBin[i][j], ps->ppiMaxFreqBin[i][j]});
        for (int i = 0; i < kMe; ++i)
            e.est.push_back({ps->peMENoiseEstType[i], ps->pfNoiseScalingFactorME[i], ps->pfNoiseScalingFactorME2[i],
                             ps->pfNoiseQMe[i], ps->pfNoisefrMe[i], ps->piMinFreqBinMe[i], ps->piMaxFreqBinMe[i]});
        for (int i = 0; i < kMe; ++i)
            e.est.push_back({ps->peSigRefNoiseEstType[i], ps->pfNoiseScalingFactorSigRef[i],
                             ps->pfNoiseScalingFactorSigRef2[i], ps->pfNoiseQSigRef[i], ps->pfNoisefrSigRef[i],
                             ps->piMinFreqBinSigRef[i], ps->piMaxFreqBinSigRef[i]});
        return e;
    }
    // Writes the set into the builder-side fields.
    void write(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps) const
    {
        size_t n = 0;
        for (int i = 0; i < kMe; ++i)
            for (int j = 0; j < kRef; ++j, ++n)
            {
                ps->ppeRefNoiseEstType[i][j] = est[n].eType;
                ps->ppfNoiseScalingFactorRef[i][j] = est[n].fScaling;
                ps->ppfNoiseScalingFactorRef2[i][j] = est[n].fScaling2;
                ps->ppfNoiseQRef[i][j] = est[n].fQ;
                ps->ppfNoisefrRef[i][j] = est[n].fResonance;
                ps->ppiMinFreqBin[i][j] = est[n].iMinBin;
                ps->ppiMaxFreqBin[i][j] = est[n].iMaxBin;
            }
        for (int i = 0; i < kMe; ++i, ++n)
        {
            ps->peMENoiseEstType[i] = est[n].eType;
            ps->pfNoiseScalingFactorME[i] = est[n].fScaling;
            ps->pfNoiseScalingFactorME2[i] = est[n].fScaling2;
            ps->pfNoiseQMe[i] = est[n].fQ;
            ps->pfNoisefrMe[i] = est[n].fResonance;
            ps->piMinFreqBinMe[i] = est[n].iMinBin;
            ps->piMaxFreqBinMe[i] = est[n].iMaxBin;
        }
        for (int i = 0; i < kMe; ++i, ++n)
        {
            ps->peSigRefNoiseEstType[i] = est[n].eType;
            ps->pfNoiseScalingFactorSigRef[i] = est[n].fScaling;
            ps->pfNoiseScalingFactorSigRef2[i] = est[n].fScaling2;
            ps->pfNoiseQSigRef[i] = est[n].fQ;
            ps->pfNoisefrSigRef[i] = est[n].fResonance;
            ps->piMinFreqBinSigRef[i] = est[n].iMinBin;
            ps->piMaxFreqBinSigRef[i] = est[n].iMaxBin;
        }
    }
    bool sameSettings(const EstimationSet& o) const
    {
        return std::equal(est.begin(), est.end(), o.est.begin(), o.est.end(), sameEstimation);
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

    // Edit r: one control of a noise-estimation editor (type box, value,
    // bins) or one copy button; each publishes at most one set.
    static void edit(TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl& page, int r)
    {
        const int i = r % kMe, j = (r / kMe) % kRef, v = r / 10;
        ControlParametersNoiseEst* pOwn = page.ownEditors()[i];
        ControlParametersNoiseEst* pSig = page.sigRefEditors()[i];
        ControlParametersNoiseEst* pRefEditor = page.refEditors()[i][j];
        switch (r % 10)
        {
        case 0:
            pOwn->typeBox()->setCurrentIndex(v % 7);
            break;
        case 1:
            pRefEditor->typeBox()->setCurrentIndex((v + 3) % 7);
            break;
        case 2:
            pSig->typeBox()->setCurrentIndex((v + 5) % 7);
            break;
        case 3:
            pOwn->spinBox(0)->setValue(-20.0 + double(v % 40));
            break;
        case 4:
            pRefEditor->spinBox(4 + v % 2)->setValue(double(v % 2 == 0 ? v % 20 : 10 + v % 30));
            break;
        case 5:
            pSig->spinBox(v % 2)->setValue(-15.0 + double(v % 30));
            break;
        case 6:
            pRefEditor->spinBox(2 + v % 2)->setValue(v % 2 == 0 ? 0.5 + 0.1 * (v % 9) : double(v % 200));
            break;
        case 7:
            pOwn->copyButton()->click();
            break;
        case 8:
            pRefEditor->copyButton()->click();
            break;
        default:
            pOwn->spinBox(4 + v % 2)->setValue(double(v % 2 == 0 ? v % 15 : 12 + v % 25));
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

// The noise-estimation editors and the copy buttons driven at any moment
// while frames run freely (the frame thread may be inside a frame at each
// change).  Every frame uses one whole set as the page published it (a copy
// to the other channel is never seen half done), the sets follow each other
// in publishing order, every published set reaches a frame, and replaying
// the logged sets before the same frames on one thread gives bit-identical
// output.
TEST_F(MesigproNoiseredFramesTest, EditsAndCopiesAtAnyMomentMatchAReplayOfTheSetsTheFramesTook)
{
    const int kRounds = 1200;
    const int kMaxFrames = kRounds * 12 + 16;
    tNr* ps = makeNoisered(kIni, kMe, kRef, kBins);
    ASSERT_NE(ps, nullptr);
    tCtl* psCtl = ps->psControl;
    ASSERT_NE(psCtl, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl page(psCtl, nullptr, nullptr);
    std::map<unsigned int, EstimationSet> published;
    published[0] = EstimationSet::ofFields(psCtl);
    ASSERT_TRUE(EstimationSet::inForce(psCtl).sameSettings(published[0]));

    std::vector<EstimationSet> setLog(kMaxFrames);
    std::vector<tTovixAlgCoreComplex> outLog(size_t(kMaxFrames) * kMe * kBins);
    std::atomic<int> iFrames{0};
    std::atomic<bool> bStop{false};
    // The frame thread runs at most this many frames ahead of the last
    // change, so that the run stays short however the threads are scheduled.
    const int kLead = 8;
    std::atomic<int> iAllowed{kLead};
    std::thread frames([&] {
        Spectra s;
        int n = 0;
        while (!bStop.load() && n < kMaxFrames)
        {
            if (n >= iAllowed.load())
            {
                std::this_thread::yield();
                continue;
            }
            s.fill(n);
            TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(ps, s.pMe.data(), s.pRef.data(), s.pSigRef.data());
            setLog[n] = EstimationSet::inForce(psCtl);
            std::copy(s.me.begin(), s.me.end(), outLog.begin() + size_t(n) * kMe * kBins);
            iFrames.store(++n);
        }
    });
    // Waits until the frame running now (which may have begun before the
    // change) and the one after it have ended, or the frame thread has run
    // all the frames it may and stopped (it can get there before this reads
    // the count: waiting for more would never end).
    const auto afterFrames = [&](int iCount) {
        const int iTarget = std::min({iFrames.load() + iCount, iAllowed.load(), kMaxFrames});
        while (iFrames.load() < iTarget)
            std::this_thread::yield();
    };
    afterFrames(1);  // the init's set reaches a frame too
    int iEditsPublished = 0;
    for (int r = 0; r < kRounds; ++r)
    {
        const unsigned int uBefore = psCtl->uPublished;
        edit(page, r);
        QApplication::processEvents();
        const unsigned int uAfter = psCtl->uPublished;
        ASSERT_LE(uAfter - uBefore, 1u) << r;
        if (uAfter != uBefore)
        {
            published[uAfter] = EstimationSet::ofFields(psCtl);
            ++iEditsPublished;
        }
        iAllowed.store(iFrames.load() + kLead);
        afterFrames(2);
    }
    iAllowed.store(kMaxFrames);
    afterFrames(2);
    bStop.store(true);
    frames.join();
    const int iRun = iFrames.load();
    ASSERT_GT(iRun, 0);
    EXPECT_GT(iEditsPublished, kRounds / 2);

    // Whole published sets, in order, each reaching a frame.
    std::map<unsigned int, int> seen;
    unsigned int uPrevious = 0;
    int iHalfDone = 0, iBackwards = 0;
    for (int n = 0; n < iRun; ++n)
    {
        const EstimationSet& e = setLog[n];
        const auto it = published.find(e.uSerial);
        iHalfDone += it == published.end() || !it->second.sameSettings(e);
        iBackwards += e.uSerial < uPrevious;
        uPrevious = e.uSerial;
        ++seen[e.uSerial];
    }
    EXPECT_EQ(iHalfDone, 0) << "of " << iRun << " frames";
    EXPECT_EQ(iBackwards, 0);
    EXPECT_EQ(seen.size(), published.size());
    EXPECT_TRUE(setLog[iRun - 1].sameSettings(EstimationSet::ofFields(psCtl)));

    // The logged sets before the same frames, on this thread.
    tNr* q = makeNoisered(kIni, kMe, kRef, kBins);
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(EstimationSet::inForce(q->psControl).sameSettings(published[0]));
    Spectra s;
    int iMismatches = 0, iFirst = -1;
    unsigned int uInForce = 0;
    for (int n = 0; n < iRun; ++n)
    {
        if (setLog[n].uSerial != uInForce)
        {
            setLog[n].write(q->psControl);
            ASSERT_EQ(TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(q->psControl), 0);
            uInForce = setLog[n].uSerial;
        }
        s.fill(n);
        TovixAlgCoreMedsigproMesigproSigproNoiseredProcess(q, s.pMe.data(), s.pRef.data(), s.pSigRef.data());
        ASSERT_TRUE(EstimationSet::inForce(q->psControl).sameSettings(setLog[n])) << n;
        if (std::memcmp(s.me.data(), &outLog[size_t(n) * kMe * kBins], s.me.size() * sizeof(tTovixAlgCoreComplex)) !=
            0)
        {
            if (iFirst < 0)
                iFirst = n;
            ++iMismatches;
        }
    }
    EXPECT_EQ(iMismatches, 0) << "of " << iRun << " frames, first " << iFirst;
    EXPECT_TRUE(finite(s));
}

}  // namespace gui_medsigpro_mesigpro_noisered_frames_test
