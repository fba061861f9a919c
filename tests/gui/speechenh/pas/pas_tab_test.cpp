// Tabs of the public-address system, offscreen: the pages of the built parts
// with their overview blocks, the noise-reduction curves against the closed
// form, the two-field writes of the noise-reduction and VAD pages (the VAD
// page takes dB and dB/s, clamps, and its edit reaches the INI text), the
// info pages the tabs name, the factory of the speech-enhancement tab, and
// frames running on a second thread while the controls are turned.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/pas.h"
#include "core/speechenh/pas/sigenh.h"
#include "core/speechenh/pas/vad.h"
#include "gui/speechenh/pas/pas_algstruct.h"
#include "gui/speechenh/pas/pas_tab.h"
#include "gui/speechenh/speechenh_gui_fixture.h"
#include "gui/speechenh/speechenh_tab.h"
#include "plotter/static_plot_vector.h"

namespace gui_speechenh_pas_pas_tab_test {

namespace
{

int tabIndex(TovixTabWidget* pTabs, const QString& title)
{
    for (int i = 0; i < pTabs->count(); ++i)
        if (pTabs->tabText(i) == title)
            return i;
    return -1;
}

// Attenuation curves in dB over 300 SNR points from 0 to 20 dB, in double:
// forward from g = 0.5, backward from g = 1, y = max(1 - o/g/10^(s/10), f)
// and g = max(0.5, y) after each point.
void closedFormCurves(double o, double f, std::vector<double>* pUp, std::vector<double>* pDown)
{
    const int n = 300;
    pUp->assign(n, 0.0);
    pDown->assign(n, 0.0);
    auto att = [&](int i, double g) {
        const double s = 20.0 * i / (n - 1);
        return std::max(1.0 - o / g / std::pow(10.0, s / 10.0), f);
    };
    double g = 0.5;
    for (int i = 0; i < n; ++i)
    {
        (*pUp)[size_t(i)] = att(i, g);
        g = std::max(0.5, (*pUp)[size_t(i)]);
    }
    g = 1.0;
    for (int i = n - 1; i >= 0; --i)
    {
        (*pDown)[size_t(i)] = att(i, g);
        g = std::max(0.5, (*pDown)[size_t(i)]);
    }
}

// The plot against the closed form: within 1e-3 dB (float32 arithmetic of
// the tab, the 1e-15 guard of the dB conversion is far below the floor).
void expectCurves(TovixStaticPlotVector* pPlot, double o, double f)
{
    std::vector<double> up, down;
    closedFormCurves(o, f, &up, &down);
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_NEAR(pPlot->getYDataOfCurve(0, i), 20.0 * std::log10(up[size_t(i)]), 1e-3) << i;
        EXPECT_NEAR(pPlot->getYDataOfCurve(1, i), 20.0 * std::log10(down[size_t(i)]), 1e-3) << i;
    }
}

void typeInto(QDoubleSpinBox* pBox, const QString& text)
{
    QLineEdit* pEdit = pBox->findChild<QLineEdit*>();
    ASSERT_NE(pEdit, nullptr);
    pEdit->selectAll();
    QTest::keyClicks(pEdit, text);
    QTest::keyClick(pEdit, Qt::Key_Enter);
    pBox->interpretText();
}

}  // namespace

TEST_F(SpeechenhGuiTest, PasPagesFollowTheBuiltParts)
{
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixSpeechEnhPas tab(ps, nullptr, nullptr);
        tab.show();
        ASSERT_TRUE(tab.isBuilt());
        TovixTabWidget* t = tab.tabs();
        EXPECT_EQ(tabIndex(t, QStringLiteral("Main")), 0);
        EXPECT_GT(tabIndex(t, QStringLiteral("Preprocessing and analysis filterbank")), 0);
        EXPECT_GT(tabIndex(t, QStringLiteral("Signal Enhancement")), 0);
        EXPECT_GT(tabIndex(t, QStringLiteral("Postprocessing")), 0);
        EXPECT_EQ(tabIndex(t, QStringLiteral("Room effects")), -1);
        // Blocks and boxes in the order preproc, sigenh, room effects,
        // postproc: the room effects' pair is disabled.
        const auto& buttons = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        ASSERT_EQ(buttons.size(), 4u);
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_TRUE(buttons[0]->isEnabled());
        EXPECT_FALSE(buttons[2]->isEnabled());
        EXPECT_FALSE(boxes[2]->isEnabled());
        EXPECT_TRUE(boxes[3]->isEnabled());
        // The parts' own pages.
        ASSERT_NE(tab.sigenhPage(), nullptr);
        TovixTabWidget* s = tab.sigenhPage()->tabs();
        EXPECT_GT(tabIndex(s, QStringLiteral("Noise estimation")), 0);
        EXPECT_GT(tabIndex(s, QStringLiteral("Noise reduction")), 0);
        EXPECT_GT(tabIndex(s, QStringLiteral("VAD")), 0);
        ASSERT_NE(tab.postprocPage(), nullptr);
        TovixTabWidget* p = tab.postprocPage()->tabs();
        for (const char* pc : {"Freq.-domain equalizer", "Synthesis filterbank", "Time-domain equalizer", "Limiter"})
            EXPECT_GT(tabIndex(p, QString::fromLatin1(pc)), 0) << pc;
        ASSERT_NE(tab.preprocPage(), nullptr);
        EXPECT_GT(tabIndex(tab.preprocPage()->tabs(), QStringLiteral("Highpass (mic.)")), 0);
        EXPECT_GT(tabIndex(tab.preprocPage()->tabs(), QStringLiteral("Analysis filterbank (mic.)")), 0);
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

TEST_F(SpeechenhGuiTest, PasNoiseReductionCurvesMatchTheClosedForm)
{
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixSpeechEnhPas tab(ps, nullptr, nullptr);
        tab.show();
        TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered* nr = tab.sigenhPage()->noiseReductionPage();
        ASSERT_NE(nr, nullptr);
        tTovixAlgCoreSpeechenhPasNoiseRed* n = ps->psSigenh->psNoiseRed;
        expectCurves(nr->plot(), std::pow(10.0, 0.15), std::pow(10.0, -9.0 / 20.0));
        // 3 dB: the factor 10^0.3 = 1.99526, written after its dB field,
        // and both curves redrawn.
        nr->overestimationBox()->setValue(3.0);
        EXPECT_EQ(n->fOverestNoisedB, 3.0f);
        EXPECT_NEAR(n->fOverestNoise, 1.99526, 1e-5);
        expectCurves(nr->plot(), std::pow(10.0, 0.3), std::pow(10.0, -9.0 / 20.0));
        nr->floorBox()->setValue(12.0);
        EXPECT_EQ(n->fSpectralFloordB, 12.0f);
        EXPECT_NEAR(n->fSpectralFloor, std::pow(10.0, -12.0 / 20.0), 1e-7);
        expectCurves(nr->plot(), std::pow(10.0, 0.3), std::pow(10.0, -12.0 / 20.0));
        // The plot-control box hides and shows both curves.
        nr->plotControlBox()->setChecked(false);
        EXPECT_FALSE(nr->plot()->curveIsVisible(0));
        EXPECT_FALSE(nr->plot()->curveIsVisible(1));
        nr->plotControlBox()->setChecked(true);
        EXPECT_TRUE(nr->plot()->curveIsVisible(0));
        // Unticking "On" switches the reduction off: the spectra pass.
        nr->activeBox()->setChecked(false);
        EXPECT_EQ(n->bActive, 0);
        nr->comfortNoiseBox()->setChecked(false);
        EXPECT_EQ(n->bComfortNoise, 0);
    }
    TestRows<T_FLOAT> in(2, 64, 0.3f), out(2, 64);
    TovixAlgCoreSpeechenhPasProcess(ps, in.ptr(), out.ptr());
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < ps->iNumSubbands; ++k)
        {
            EXPECT_EQ(ps->psSigenh->ppcNoiseRedSignal[i][k].re, ps->ppcMicInSpec[i][k].re);
            EXPECT_EQ(ps->psSigenh->ppcNoiseRedSignal[i][k].im, ps->ppcMicInSpec[i][k].im);
        }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

struct VadEntry
{
    const char* pcText;
    double dbps;  // value in force after clamping
};

// The VAD page shows and takes dB/s: typed values are clamped to 1..10000,
// the smoothing factor stays in (0, 1] and equals the init's conversion, and
// the INI text keeps the edit.
TEST_F(SpeechenhGuiTest, PasVadPageKeepsTheSmoothingFactorInRange)
{
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhPasVad* v = ps->psSigenh->psVad;
    {
        TabAlgoStructureTovixSpeechEnhPas tab(ps, nullptr, nullptr);
        tab.show();
        TabAlgoStructureTovixSpeechEnhPasSigEnhVAD* page = tab.sigenhPage()->vadPage();
        ASSERT_NE(page, nullptr);
        // Each box starts at the field it writes.
        EXPECT_DOUBLE_EQ(page->overestimationBox()->value(), 1.5);
        EXPECT_DOUBLE_EQ(page->smoothingBox()->value(), 300.0);
        EXPECT_DOUBLE_EQ(page->thresholdBox()->value(), 0.5);
        // Typed: the box refuses what is outside its range (a minus sign,
        // digits beyond 10000), so the value in force is in range.
        for (const char* pc : {"-45", "0.5", "250", "99999", "1.5"})
        {
            typeInto(page->smoothingBox(), QString::fromLatin1(pc));
            EXPECT_NEAR(v->fSmoothingdBps, page->smoothingBox()->value(), 1e-3) << pc;
            EXPECT_GE(v->fSmoothingdBps, 1.0f) << pc;
            EXPECT_LE(v->fSmoothingdBps, 10000.0f) << pc;
            EXPECT_GT(v->fSmoothing, 0.0f) << pc;
            EXPECT_LE(v->fSmoothing, 1.0f) << pc;
            EXPECT_NEAR(v->fSmoothing, 1.0 - std::pow(10.0, -double(v->fSmoothingdBps) / 20.0 * 64.0 / 16000.0), 1e-6);
        }
        // Through the slot, out-of-range values are clamped.
        const VadEntry entries[] = {{"-45", 1.0}, {"0", 1.0}, {"1e6", 10000.0}, {"1.5", 1.5}};
        for (const VadEntry& e : entries)
        {
            page->readSpinBoxSmoothing(std::atof(e.pcText));
            EXPECT_NEAR(v->fSmoothingdBps, e.dbps, 1e-3) << e.pcText;
            EXPECT_GT(v->fSmoothing, 0.0f) << e.pcText;
            EXPECT_LE(v->fSmoothing, 1.0f) << e.pcText;
            EXPECT_NEAR(v->fSmoothing, 1.0 - std::pow(10.0, -e.dbps / 20.0 * 64.0 / 16000.0), 1e-6);
        }
        page->readSpinBoxOverrest(-12.0);
        EXPECT_EQ(v->fOverestdB, 0.0f);
        EXPECT_NEAR(v->fOverest, 1.0, 1e-7);
        typeInto(page->overestimationBox(), QStringLiteral("4.5"));
        EXPECT_NEAR(v->fOverest, std::pow(10.0, 0.45), 1e-5);
        typeInto(page->thresholdBox(), QStringLiteral("0.35"));
        EXPECT_NEAR(v->fActivityThreshold, 0.35, 1e-6);
    }
    {
        TovixAlgstructSpeechenhPas object(ps, nullptr);
        const QString text = object.generateIniText();
        EXPECT_TRUE(text.contains(QStringLiteral("   VadSmoothingdBps = 1.5\r\n"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("   VadOverestdB = 4.5\r\n")));
        EXPECT_TRUE(text.contains(QStringLiteral("   VadActivityThreshold = 0.35\r\n")));
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

TEST_F(SpeechenhGuiTest, PasInfoPagesResolve)
{
    for (const char* pc :
         {"gui_pc_speechenh_public_adress_sys_overview.html", "gui_pc_algstruct_speechenh_pas_overview.html",
          "gui_pc_algstruct_speechenh_pas_sigenh_noisered.html", "gui_pc_algstruct_speechenh_pas_sigenh_vad.html",
          "gui_pc_algstruct_speechenh_pas_preproanafb_highpass.html"})
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/") + QString::fromLatin1(pc))) << pc;
}

// With room effects the page exists; the speech-enhancement tab builds the
// PAS page and its companion through the factories.
TEST_F(SpeechenhGuiTest, PasTabComesFromItsFactory)
{
    writeConfigFile("speechenh.ini", "bPasEnabled = true\r\n");
    writeConfigFile("speechenh_pas.ini", "EnabledPostproc = false\r\n");
    tTovixAlgCoreSpeechenh* ps = make();
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Pas, makeSpeechenhPasTab);
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Workbenchcomm,
                                                     makeSpeechenhWorkbenchcommTab);
    {
        TabAlgoStructureTovixSpeechEnh tab(ps, nullptr, nullptr);
        auto* pPas = dynamic_cast<TabAlgoStructureTovixSpeechEnhPas*>(
            tab.familyTab(TabAlgoStructureTovixSpeechEnh::Family::Pas));
        ASSERT_NE(pPas, nullptr);
        EXPECT_EQ(pPas->postprocPage(), nullptr);
        EXPECT_NE(dynamic_cast<TabAlgoStructureTovixSpeechEnhWorkbenchcomm*>(
                      tab.familyTab(TabAlgoStructureTovixSpeechEnh::Family::Workbenchcomm)),
                  nullptr);
    }
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Pas, nullptr);
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Workbenchcomm, nullptr);
}

// A processing thread runs frames while this (the GUI) thread turns the VAD
// and noise-reduction controls. The worker starts after the first turn and
// both sides go on until each has done its counted share, so every frame of
// the worker overlaps the edits (no clocks, no assumption about scheduling).
// Under ThreadSanitizer this shows the fields are shared without a race; in
// any build the output stays finite and the last edit is what is in force.
TEST_F(SpeechenhGuiTest, PasFramesRunWhileTheGuiTurnsTheControls)
{
    tTovixAlgCoreSpeechenhPas* ps = TovixAlgCoreSpeechenhPasInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSpeechenhPasVad* v = ps->psSigenh->psVad;
    tTovixAlgCoreSpeechenhPasNoiseRed* n = ps->psSigenh->psNoiseRed;
    const int kTurns = 60, kFrames = 300;
    std::atomic<int> iTurns{0}, iFrames{0};
    std::atomic<bool> bBad{false};
    int iLast = -1;
    {
        TabAlgoStructureTovixSpeechEnhPas tab(ps, nullptr, nullptr);
        tab.show();
        TabAlgoStructureTovixSpeechEnhPasSigEnhVAD* vad = tab.sigenhPage()->vadPage();
        TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered* nr = tab.sigenhPage()->noiseReductionPage();
        ASSERT_NE(vad, nullptr);
        ASSERT_NE(nr, nullptr);
        std::thread worker([&] {
            // Speech-like input: a 440 Hz tone that comes and goes over
            // uniform noise from a fixed linear congruential generator.
            TestRows<T_FLOAT> in(2, 64), out(2, 64);
            uint32_t uSeed = 12345u;
            while (iTurns.load() == 0)
                std::this_thread::yield();
            for (int f = 0; f < kFrames || iTurns.load() < kTurns; ++f)
            {
                for (int c = 0; c < 2; ++c)
                    for (int t = 0; t < 64; ++t)
                    {
                        uSeed = uSeed * 1664525u + 1013904223u;
                        const double noise = (double(uSeed >> 8) / double(1u << 24) - 0.5) * 0.02;
                        const double w = 2.0 * M_PI * 440.0 / 16000.0;
                        const double tone = ((f / 25) % 2) ? 0.3 * std::sin(w * double(f * 64 + t)) : 0.0;
                        in.data[size_t(c)][size_t(t)] = T_FLOAT(noise + tone);
                    }
                TovixAlgCoreSpeechenhPasProcess(ps, in.ptr(), out.ptr());
                for (const auto& row : out.data)
                    for (T_FLOAT x : row)
                        if (!std::isfinite(x))
                            bBad = true;
                iFrames.fetch_add(1);
            }
        });
        for (int i = 0; i < kTurns || iFrames.load() < kFrames; ++i)
        {
            vad->overestimationBox()->setValue(double(i % 7));
            vad->smoothingBox()->setValue(10.0 + 100.0 * double(i % 5));
            vad->thresholdBox()->setValue(0.1 * double(i % 9));
            nr->overestimationBox()->setValue(-3.0 + double(i % 8));
            nr->floorBox()->setValue(3.0 + 2.0 * double(i % 6));
            nr->activeBox()->setChecked(i % 3 != 0);
            nr->comfortNoiseBox()->setChecked(i % 4 != 0);
            iLast = i;
            iTurns.fetch_add(1);
        }
        worker.join();
    }
    EXPECT_FALSE(bBad.load());
    EXPECT_GE(iFrames.load(), kFrames);
    // The last turn is in force, its factors as the init would compute them
    // (float against double closed forms, 1e-5 relative).
    const int i = iLast;
    EXPECT_EQ(v->fOverestdB, float(i % 7));
    EXPECT_NEAR(v->fOverest, std::pow(10.0, double(i % 7) / 10.0), 1e-5 * std::pow(10.0, double(i % 7) / 10.0));
    const double dbps = 10.0 + 100.0 * double(i % 5);
    EXPECT_NEAR(v->fSmoothing, 1.0 - std::pow(10.0, -dbps / 20.0 * 64.0 / 16000.0), 1e-6);
    EXPECT_NEAR(v->fActivityThreshold, 0.1 * double(i % 9), 1e-6);
    EXPECT_EQ(n->fOverestNoisedB, float(-3.0 + double(i % 8)));
    EXPECT_NEAR(n->fSpectralFloor, std::pow(10.0, -(3.0 + 2.0 * double(i % 6)) / 20.0), 1e-6);
    EXPECT_EQ(n->bActive, i % 3 != 0 ? 1 : 0);
    EXPECT_EQ(n->bComfortNoise, i % 4 != 0 ? 1 : 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhPasFree(ps), 0);
}

}  // namespace gui_speechenh_pas_pas_tab_test
