// The ME time-domain demodulation's type selector, tab and parameter object
// over modules made by the real init from a temporary
// "medsigpro_mesigpro.ini": the text by default and with every key off its
// default, a round trip through the init, building the tab writes no byte
// of the struct, the type boxes and controls write their fields, a post-
// filter redesign the module refuses is shown back, the pages with and
// without a rate conversion, the registered buffers, and the page without
// layout faults at 1100 and 1600 px (pictures for review).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QApplication>
#include <QLabel>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_demodulation.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/common/biquad.h"
#include "gui/common/sampleratecon.h"
#include "gui/medsigpro/mesigpro_demodulation_algstruct.h"
#include "gui/medsigpro/mesigpro_demodulation_tab.h"
#include "layout_checks.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_demodulation_test {

using tDemod = tTovixAlgCoreMedsigproMesigproPreproDemodulation;

const char kIniName[] = "medsigpro_mesigpro.ini";

// Every key off its default.
const char kChanged[] =
    "PreproTimeDemod bActive = false\n"
    "PreproTimeDemod fCutoffLow = 150.5\n"
    "PreproTimeDemod iNumBiquads = 4\n"
    "PreproTimeDemod peDemodulationType[0] = 0\n"
    "PreproTimeDemod peDemodulationType[1] = 3\n"
    "PreproTimeDemod peDemodulationType[2] = 4\n";

class MesigproDemodulationTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        for (tDemod* ps : m_modules)
            EXPECT_EQ(TovixAlgCoreMedsigproMesigproPreproDemodulationFree(ps), 0);
        m_modules.clear();
        CoreRootTest::TearDown();
    }

    // The file's text, then the module: 8 kHz in, down to 2 kHz when bDown.
    tDemod* make(const std::string& ini, bool bDown)
    {
        QFile::remove(QString::fromStdString(m_folder + kIniName));
        writeConfigFile(kIniName, ini);
        tDemod* ps = TovixAlgCoreMedsigproMesigproPreproDemodulationInit(
            psRoot, psRootProfiler, "PreproTimeDemod", "Prepro Time demodulation", kF, bDown ? kF / 4 : kF, kFs,
            bDown ? kFs / 4 : kFs, kChannels);
        if (ps != nullptr)
            m_modules.push_back(ps);
        return ps;
    }

    static std::string text(tDemod* ps)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproPreproDemodulation(ps, &root).generateIniText().toStdString();
    }

    static constexpr int kF = 64;
    static constexpr float kFs = 8000.0f;
    static constexpr int kChannels = 3;

private:
    std::vector<tDemod*> m_modules;
};

// Defaults, and every key off its default: four setting lines and one line
// per channel, nothing else.
TEST_F(MesigproDemodulationTest, TextHoldsTheSettingsAndEveryChannelsType)
{
    struct Case
    {
        const char* pcIni;
        const char* pcText;
    };
    const Case cases[] = {
        {"",
         "    PreproTimeDemod bActive       = true\r\n"
         "    PreproTimeDemod fCutoffLow    = 100\r\n"
         "    PreproTimeDemod iNumBiquads   = 6\r\n"
         "    % --- 0: None, 1: Sync, 2:IQ Ampl, 3: IO Phase,  4:ENVD\r\n"
         "    PreproTimeDemod peDemodulationType[0]    = 2\r\n"
         "    PreproTimeDemod peDemodulationType[1]    = 2\r\n"
         "    PreproTimeDemod peDemodulationType[2]    = 2\r\n"},
        {kChanged,
         "    PreproTimeDemod bActive       = false\r\n"
         "    PreproTimeDemod fCutoffLow    = 150.5\r\n"
         "    PreproTimeDemod iNumBiquads   = 4\r\n"
         "    % --- 0: None, 1: Sync, 2:IQ Ampl, 3: IO Phase,  4:ENVD\r\n"
         "    PreproTimeDemod peDemodulationType[0]    = 0\r\n"
         "    PreproTimeDemod peDemodulationType[1]    = 3\r\n"
         "    PreproTimeDemod peDemodulationType[2]    = 4\r\n"},
    };
    for (const Case& c : cases)
    {
        tDemod* ps = make(c.pcIni, false);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(text(ps), c.pcText);
    }
}

// Written, read by the init, written again: the same fields and text; the
// unwritten anti-alias switch and post-filter count start at their
// defaults again.
TEST_F(MesigproDemodulationTest, TextReadsBackThroughTheInit)
{
    tDemod* a = make(kChanged, true);
    ASSERT_NE(a, nullptr);
    a->bAntiAlias = 0;
    a->iNumCascadesRun = 1;
    const std::string first = text(a);
    tDemod* b = make(first, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bActive, a->bActive);
    EXPECT_EQ(b->fCutoffLow, a->fCutoffLow);
    EXPECT_EQ(b->iNumBiquads, a->iNumBiquads);
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(b->peDemodulationType[c], a->peDemodulationType[c]) << c;
    EXPECT_EQ(b->bAntiAlias, 1);
    EXPECT_EQ(b->iNumCascadesRun, TOVIX_DEMOD_NUM_CASCADES);
    EXPECT_EQ(text(b), first);
}

// Building the tab (types 0, 1 and a code outside the list, which the
// module passes on like 0; with and without a rate conversion) leaves
// every byte of the struct and the type array as it was.
TEST_F(MesigproDemodulationTest, BuildingTheTabWritesNothing)
{
    for (bool bDown : {false, true})
    {
        SCOPED_TRACE(bDown);
        tDemod* ps = make("PreproTimeDemod peDemodulationType[0] = 0\n"
                          "PreproTimeDemod peDemodulationType[1] = 1\n"
                          "PreproTimeDemod peDemodulationType[2] = 4\n",
                          bDown);
        ASSERT_NE(ps, nullptr);
        ps->peDemodulationType[2] = 7;
        std::vector<unsigned char> before(sizeof(tDemod));
        std::memcpy(before.data(), ps, sizeof(tDemod));
        const std::vector<int> typesBefore(ps->peDemodulationType, ps->peDemodulationType + kChannels);
        {
            TabAlgoStructureTovixMedsigproMesigproPreproDemodulation tab(ps, nullptr, nullptr);
            ASSERT_EQ(tab.typeBoxes().size(), kChannels);
            for (int c = 0; c < kChannels; ++c)
                EXPECT_EQ(tab.typeBoxes()[c]->currentIndex(), typesBefore[c] <= 4 ? typesBefore[c] : -1) << c;
            EXPECT_EQ(std::memcmp(before.data(), ps, sizeof(tDemod)), 0);
        }
        EXPECT_EQ(std::memcmp(before.data(), ps, sizeof(tDemod)), 0);
        EXPECT_EQ(std::vector<int>(ps->peDemodulationType, ps->peDemodulationType + kChannels), typesBefore);
    }
}

// The box lists the five types in code order and stores the chosen code.
TEST_F(MesigproDemodulationTest, TypeBoxStoresTheChosenCode)
{
    int iType = 3;
    DemodulationComboBox box(&iType);
    const QStringList expected = {"None", "Synchronous demodulator", "IQ demodulator (amplitude)",
                                  "IQ demodulator (phase)", "Envelope demodulator"};
    ASSERT_EQ(box.count(), expected.size());
    for (int i = 0; i < box.count(); ++i)
        EXPECT_EQ(box.itemText(i), expected[i]);
    EXPECT_EQ(box.currentIndex(), 3);
    EXPECT_EQ(iType, 3);
    for (int iCode : {0, 4, 1, 2})
    {
        box.setCurrentIndex(iCode);
        EXPECT_EQ(iType, iCode);
    }
    // A code outside the list shows no item and is kept.
    int iOdd = 7;
    DemodulationComboBox odd(&iOdd);
    EXPECT_EQ(odd.currentIndex(), -1);
    EXPECT_EQ(iOdd, 7);
}

// The general controls: bound fields, ranges, what they write; a section
// count and cutoff reach the module through its redesign, and a cutoff it
// refuses (at or above half the output rate) is shown back.
TEST_F(MesigproDemodulationTest, GeneralControlsWriteTheModule)
{
    tDemod* ps = make("", true);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation tab(ps, nullptr, nullptr);
    EXPECT_EQ(tab.preFilterBox()->flag(), &ps->bAntiAlias);
    EXPECT_TRUE(tab.preFilterBox()->isChecked());
    tab.preFilterBox()->click();
    EXPECT_EQ(ps->bAntiAlias, 0);

    struct Range
    {
        TovixGuiSpinBox* pBox;
        double dMin, dMax, dShown;
    };
    const Range ranges[] = {
        {tab.activePostFiltersBox(), 0, TOVIX_DEMOD_NUM_CASCADES, TOVIX_DEMOD_NUM_CASCADES},
        {tab.biquadsBox(), 1, 8, 6},
        {tab.cutoffBox(), 10, 10000, 100},
    };
    for (const Range& r : ranges)
    {
        EXPECT_EQ(r.pBox->minimum(), r.dMin);
        EXPECT_EQ(r.pBox->maximum(), r.dMax);
        EXPECT_EQ(r.pBox->value(), r.dShown);
    }
    tab.activePostFiltersBox()->setValue(0);
    EXPECT_EQ(ps->iNumCascadesRun, 0);

    tab.biquadsBox()->setValue(3);
    EXPECT_EQ(ps->iNumBiquads, 3);
    tab.cutoffBox()->setValue(250);
    EXPECT_EQ(ps->fCutoffLow, 250.0f);
    EXPECT_EQ(ps->iNumBiquads, 3);
    tab.cutoffBox()->setValue(1500);  // output rate 2 kHz
    EXPECT_EQ(ps->fCutoffLow, 250.0f);
    EXPECT_EQ(tab.cutoffBox()->value(), 250.0);

    tab.typeBoxes()[1]->setCurrentIndex(4);
    EXPECT_EQ(ps->peDemodulationType[1], 4);
    EXPECT_EQ(ps->peDemodulationType[0], 2);
}

// Without a rate conversion only "General Parameters" (in the first
// column); with one also the converter and its anti-alias filter.
TEST_F(MesigproDemodulationTest, ConversionPagesOnlyWithARateConversion)
{
    for (bool bDown : {false, true})
    {
        SCOPED_TRACE(bDown);
        tDemod* ps = make("", bDown);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproMesigproPreproDemodulation tab(ps, nullptr, nullptr);
        ASSERT_NE(tab.generalGroup(), nullptr);
        EXPECT_EQ(tab.generalGroup()->title(), QStringLiteral("General Parameters"));
        QStringList groups;
        for (const QGroupBox* g : tab.findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            groups << g->title();
        const QList<QLabel*> labels = tab.generalGroup()->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* l : labels)
            texts << l->text();
        EXPECT_EQ(texts, QStringList({"Pre filter active", "Active post filters", "Number of biquads a post filter",
                                      "Cutoff frequency", "Channel 0", "Channel 1", "Channel 2"}));
        EXPECT_EQ(tab.conversionGroup() != nullptr, bDown);
        EXPECT_EQ(tab.preFilterGroup() != nullptr, bDown);
        if (bDown)
        {
            EXPECT_EQ(tab.conversionGroup()->title(), QStringLiteral("Sample rate conversion"));
            EXPECT_EQ(tab.preFilterGroup()->title(), QStringLiteral("Pre filter (SRC)"));
            EXPECT_EQ(tab.preFilterGroup()->minimumHeight(), 400);
            ASSERT_NE(tab.conversionPage(), nullptr);
            ASSERT_NE(tab.preFilterPage(), nullptr);
            EXPECT_EQ(tab.preFilterPage()->getNumBiquads(), ps->psAntiAliasI->iNumBiquads);
        }
    }
}

// Five buffers registered with their rates and dimensions, then the
// category and the scenario; a failed registration ends the registrations
// and suppresses both.
TEST_F(MesigproDemodulationTest, BuffersAreRegisteredWithTheirRates)
{
    tDemod* ps = make("", true);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
    {
        void* pvSaved = ps->ppfMeIDown;
        ps->ppfMeIDown = nullptr;
        TovixAlgstructMedsigproMesigproPreproDemodulation failed(ps, &root);
        ps->ppfMeIDown = static_cast<T_FLOAT**>(pvSaved);
        EXPECT_FALSE(failed.signalsRegistered());
        EXPECT_EQ(failed.category(), nullptr);
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMeQ"), nullptr);
        EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMeQDown"), nullptr);
        EXPECT_FALSE(failed.generateIniText().isEmpty());
    }
    tDemod* q = make("", true);
    ASSERT_NE(q, nullptr);
    TovixAlgstructMedsigproMesigproPreproDemodulation object(q, &root);
    ASSERT_TRUE(object.signalsRegistered());
    EXPECT_TRUE(object.category()->getFullName().endsWith(QStringLiteral("Time domain demodulation")));
    EXPECT_EQ(object.scenario()->getNumSignals(), 5);
    struct Entry
    {
        const char* pcName;
        const void* pvData;
        float fRate;
        int iFrameshift;
        int iDims;
    };
    const Entry entries[] = {
        {"ppfMeI", q->ppfMeI, kFs, kF, 2},
        {"ppfMeQ", q->ppfMeQ, kFs, kF, 2},
        {"ppfMeIDown", q->ppfMeIDown, kFs / 4, kF / 4, 2},
        {"ppfMeQDown", q->ppfMeQDown, kFs / 4, kF / 4, 2},
        {"pfPhaseOffset", q->pfPhaseOffset, kFs / 4, kF / 4, 1},
    };
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.pcName);
        const tTovixAlgCoreSalEntry* s = TovixAlgCoreSalFindInContext(q->psMemManagement, e.pcName);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pvData, e.pvData);
        EXPECT_EQ(s->fSampleRate, e.fRate);
        EXPECT_EQ(s->iFrameShift, e.iFrameshift);
        ASSERT_EQ(s->iNumDims, e.iDims);
        EXPECT_EQ(s->piAxes[0], TOVIX_SAL_AXIS_CHANNEL);
        EXPECT_EQ(s->piDims[0], kChannels);
        if (e.iDims == 2)
        {
            EXPECT_EQ(s->piAxes[1], TOVIX_SAL_AXIS_SAMPLE);
            EXPECT_EQ(s->piDims[1], e.iFrameshift);
        }
    }
}

// One frame of three carriers at 1 kHz, amplitude-modulated at 10 Hz, with
// the in-phase and quadrature references; frame n starts at sample n * F.
struct FrameSignals
{
    std::vector<float> in, refI, refQ;
    std::vector<float*> pIn, pRefI, pRefQ;
    FrameSignals(int iChannels, int F) : in(iChannels * F), refI(iChannels * F), refQ(iChannels * F)
    {
        for (int c = 0; c < iChannels; ++c)
        {
            pIn.push_back(&in[c * F]);
            pRefI.push_back(&refI[c * F]);
            pRefQ.push_back(&refQ[c * F]);
        }
    }
    void fill(int n, int iChannels, int F, float fs)
    {
        const double kPi = 3.14159265358979323846;
        for (int c = 0; c < iChannels; ++c)
            for (int i = 0; i < F; ++i)
            {
                const double t = double(n * F + i) / fs;
                const double w = 2.0 * kPi * 1000.0 * t;
                in[c * F + i] = float((1.0 + 0.5 * std::sin(2.0 * kPi * 10.0 * t)) * std::cos(w + 0.3 * c));
                refI[c * F + i] = float(std::cos(w));
                refQ[c * F + i] = float(std::sin(w));
            }
    }
};

// The type boxes driven from the GUI thread while another thread runs
// frames (run under ThreadSanitizer too): every frame uses whole types, and
// the output equals a sequential run that sets the same types before the
// same frames.
TEST_F(MesigproDemodulationTest, TypeBoxesDrivenWhileFramesRunMatchASequentialRun)
{
    const int kMaxFrames = 20000;
    const int FO = kF / 4;
    tDemod* ps = make("", true);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation tab(ps, nullptr, nullptr);

    std::vector<int> typeLog(kMaxFrames * kChannels, -1);
    std::vector<float> outLog(size_t(kMaxFrames) * kChannels * FO, 0.0f);
    std::atomic<int> iFrames{0};
    std::atomic<bool> bStop{false};
    // The frame thread runs at most this many frames ahead of the last
    // change, so that the run stays short however the threads are
    // scheduled.
    const int kLead = 8;
    std::atomic<int> iAllowed{kLead};
    std::thread frames([&] {
        FrameSignals sig(kChannels, kF);
        std::vector<float> out(kChannels * FO);
        std::vector<float*> pOut;
        for (int c = 0; c < kChannels; ++c)
            pOut.push_back(&out[c * FO]);
        int n = 0;
        while (!bStop.load() && n < kMaxFrames)
        {
            if (n >= iAllowed.load())
            {
                std::this_thread::yield();
                continue;
            }
            sig.fill(n, kChannels, kF, kFs);
            TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps, sig.pIn.data(), sig.pRefI.data(),
                                                                   sig.pRefQ.data(), pOut.data());
            for (int c = 0; c < kChannels; ++c)
                typeLog[n * kChannels + c] = ps->piFrameType[c];
            std::copy(out.begin(), out.end(), outLog.begin() + size_t(n) * kChannels * FO);
            iFrames.store(++n);
        }
    });
    // Each change once the frame thread has moved on (nothing asserts when).
    // Capped at the frames allowed: the frame thread may have run all of
    // them and stopped before the count is read, and would wait for ever.
    const auto afterFrames = [&](int iCount) {
        const int iTarget = std::min({iFrames.load() + iCount, iAllowed.load(), kMaxFrames});
        while (iFrames.load() < iTarget)
            std::this_thread::yield();
    };
    for (int round = 0; round < 150; ++round)
    {
        tab.typeBoxes()[round % kChannels]->setCurrentIndex((round * 3 + 1) % 5);
        QApplication::processEvents();
        iAllowed.store(iFrames.load() + kLead);
        afterFrames(2);
    }
    iAllowed.store(kMaxFrames);
    afterFrames(2);
    bStop.store(true);
    frames.join();
    const int iRun = iFrames.load();
    ASSERT_GT(iRun, 0);

    // The same types before the same frames, on one thread.
    tDemod* r = make("", true);
    ASSERT_NE(r, nullptr);
    FrameSignals sig(kChannels, kF);
    std::vector<float> out(kChannels * FO);
    std::vector<float*> pOut;
    for (int c = 0; c < kChannels; ++c)
        pOut.push_back(&out[c * FO]);
    std::vector<bool> seen(5, false);
    int iMismatches = 0;
    for (int n = 0; n < iRun; ++n)
    {
        for (int c = 0; c < kChannels; ++c)
        {
            const int t = typeLog[n * kChannels + c];
            ASSERT_TRUE(t >= 0 && t <= 4) << n << " " << c << " " << t;
            seen[t] = true;
            r->peDemodulationType[c] = t;
        }
        sig.fill(n, kChannels, kF, kFs);
        TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(r, sig.pIn.data(), sig.pRefI.data(), sig.pRefQ.data(),
                                                               pOut.data());
        iMismatches += std::memcmp(out.data(), &outLog[size_t(n) * kChannels * FO], out.size() * sizeof(float)) != 0;
    }
    EXPECT_EQ(iMismatches, 0) << "of " << iRun << " frames";
    // The last choice of every box is in force.
    for (int c = 0; c < kChannels; ++c)
        EXPECT_EQ(typeLog[(iRun - 1) * kChannels + c], tab.typeBoxes()[c]->currentIndex()) << c;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 5);
}

// The anti-alias switch and the number of running post filters changed from
// the GUI thread while another thread runs frames: the frames read both
// once per frame through the shared-field loads (this is the case for
// ThreadSanitizer), and a count of 0 or the full cascade keeps every output
// finite.
TEST_F(MesigproDemodulationTest, PreFilterAndPostFilterCountChangeWhileFramesRun)
{
    const int FO = kF / 4;
    tDemod* ps = make("", true);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation tab(ps, nullptr, nullptr);
    std::atomic<int> iFrames{0};
    std::atomic<bool> bStop{false};
    std::atomic<bool> bFinite{true};
    std::thread frames([&] {
        FrameSignals sig(kChannels, kF);
        std::vector<float> out(kChannels * FO);
        std::vector<float*> pOut;
        for (int c = 0; c < kChannels; ++c)
            pOut.push_back(&out[c * FO]);
        for (int n = 0; !bStop.load(); ++n)
        {
            sig.fill(n, kChannels, kF, kFs);
            TovixAlgCoreMedsigproMesigproPreproDemodulationProcess(ps, sig.pIn.data(), sig.pRefI.data(),
                                                                   sig.pRefQ.data(), pOut.data());
            for (float v : out)
                if (!std::isfinite(v))
                    bFinite.store(false);
            iFrames.store(n + 1);
        }
    });
    for (int round = 0; round < 100; ++round)
    {
        tab.preFilterBox()->click();
        tab.activePostFiltersBox()->setValue(round % (TOVIX_DEMOD_NUM_CASCADES + 1));
        QApplication::processEvents();
        const int iTarget = iFrames.load() + 1;
        while (iFrames.load() < iTarget)
            std::this_thread::yield();
    }
    bStop.store(true);
    frames.join();
    EXPECT_GE(iFrames.load(), 100);
    EXPECT_TRUE(bFinite.load());
}

// Both widths without clipped, overlapping or squeezed controls; pictures
// for review.
TEST_F(MesigproDemodulationTest, PageShowsNoLayoutFaultAtEitherWidth)
{
    OverviewFontScope font;
    tDemod* ps = make("", true);
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation tab(ps, nullptr, nullptr);
    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_demodulation_%1.png").arg(iWidth));
        if (!file.isEmpty())
            tab.grab().save(file);
    }
}

}  // namespace gui_medsigpro_mesigpro_demodulation_test
