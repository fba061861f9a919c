// The ME noise reduction with its cancellation and suppression: parameter
// objects (registrations, scenarios, the text with the children's sections,
// the cancellation's smoothing time written) and tabs (pages present as the
// children are, the block diagram through its object tree, the
// cancellation's controls), over modules made by the real init.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_noisered_algstruct.h"
#include "gui/medsigpro/mesigpro_noisered_control_algstruct.h"
#include "gui/medsigpro/mesigpro_noisered_tab.h"
#include "layout_checks.h"
#include "mesigpro_noisered_control_fixture.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_noisered_test {

const char kAllOn[] =
    "SigproNoisered bActive = true\n"
    "SigproNoisered bCanEnabled = true\n"
    "SigproNoisered bSuppEnabled = true\n";

class MesigproNoiseredTest : public NoiseredControlTest
{
protected:
    static std::string text(tNr* ps)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproSigproNoisered(ps, &root).generateIniText().toStdString();
    }
};

// Every child off: the switch, the four enable lines and four empty lines.
// The cancellation alone: its section between the heading and the empty
// lines, with the smoothing time and, per channel, its options (two
// channels).
TEST_F(MesigproNoiseredTest, TextHoldsTheSwitchesAndTheEnabledSections)
{
    tNr* off = makeNoisered("", 2, 1, kK, false);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(text(off),
              "        SigproNoisered bActive            = false\r\n"
              "\r\n"
              "        SigproNoisered bCanEnabled         = false\r\n"
              "        SigproNoisered bControlEnabled     = false\r\n"
              "        SigproNoisered bSigselNoiseEnabled = false\r\n"
              "        SigproNoisered bSuppEnabled        = false\r\n"
              "\r\n"
              "\r\n"
              "\r\n");

    tNr* can = makeNoisered("SigproNoisered bCanEnabled = true\n"
                            "SigproNoiseredCan pbNoAdaption1 = true\n"
                            "SigproNoiseredCan fSmoothingTime = 0.25\n",
                            2, 1, kK, false);
    ASSERT_NE(can, nullptr);
    const std::string rule = "           %" + std::string(105, '-') + "\r\n";
    const std::string I = "           SigproNoiseredCan";
    EXPECT_EQ(text(can),
              "        SigproNoisered bActive            = false\r\n"
              "\r\n"
              "        SigproNoisered bCanEnabled         = true\r\n"
              "        SigproNoisered bControlEnabled     = false\r\n"
              "        SigproNoisered bSigselNoiseEnabled = false\r\n"
              "        SigproNoisered bSuppEnabled        = false\r\n"
              "\r\n" +
                  rule + "           % Noise cancellation\r\n" + rule + I +
                  " bActive                = false\r\n"
                  "\r\n" +
                  I + " iFilterOrder           = 16\r\n" + I + " iSubbandsCarrier       = 3\r\n" + I +
                  " fMaxStepsize           = 1\r\n" + I + " fSmoothingTime         = 0.25\r\n" + I +
                  " pbInstabilityCheck     0 = false\r\n" + I + " pfInstabilityTolerance 0 = 2\r\n" + I +
                  " pfForgottennessFactor  0 = 0.9\r\n" + I + " pbInstabilityCheck     1 = false\r\n" + I +
                  " pfInstabilityTolerance 1 = 2\r\n" + I + " pfForgottennessFactor  1 = 0.9\r\n" +
                  "\r\n" + I + " pbJustDifference   0 = false\r\n" + I + " pbJustDifference   1 = false\r\n" +
                  "\r\n" + I + " pbNoAdaption   0      = false\r\n" + I + " pbNoAdaption   1      = true\r\n" +
                  "\r\n" + I + " pbStepsizeEstActive 0 = true\r\n" + I + " pbStepsizeEstActive 1 = true\r\n" +
                  "\r\n" + I + " pbWeightFilterOutput 0 = false\r\n" + I + " pbWeightFilterOutput 1 = false\r\n" +
                  "\r\n"
                  "\r\n"
                  "\r\n");
}

// Every key of the noise reduction and its cancellation off its default
// (the control's are covered by its own test), written, read by the init
// and written again: the same fields, the smoothing time included (it used
// to be lost), and the same text.
TEST_F(MesigproNoiseredTest, TextReadsBackThroughTheInit)
{
    tNr* a = makeNoisered(std::string(kAllOn) + "SigproNoisered bSigselNoiseEnabled = true\n"
                                                "SigproNoiseredCan bActive = true\n"
                                                "SigproNoiseredCan iFilterOrder = 8\n"
                                                "SigproNoiseredCan iSubbandsCarrier = 5\n"
                                                "SigproNoiseredCan fMaxStepsize = 0.75\n"
                                                "SigproNoiseredCan fSmoothingTime = 0.375\n",
                          3, 2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->psNoisecan, nullptr);
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* c = a->psNoisecan;
    for (int i = 0; i < 3; ++i)
    {
        c->pbInstabilityCheck[i] = 1;
        c->pfInstabilityTolerance[i] = 1.25f + float(i);
        c->pfForgottennessFactor[i] = 0.5f + 0.125f * float(i);
        c->pbJustDifference[i] = i == 1;
        c->pbNoAdaption[i] = i != 1;
        c->pbStepsizeEstActive[i] = 0;
        c->pbWeightFilterOutput[i] = 1;
    }
    const std::string first = text(a);
    tNr* b = makeNoisered(first, 3, 2);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->psNoisecan, nullptr);
    ASSERT_NE(b->psNoisesupp, nullptr);
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* d = b->psNoisecan;
    for (const auto& f : {std::make_pair(b->bActive, a->bActive), std::make_pair(b->bCanEnabled, a->bCanEnabled),
                          std::make_pair(b->bControlEnabled, a->bControlEnabled),
                          std::make_pair(b->bSigselNoiseEnabled, a->bSigselNoiseEnabled),
                          std::make_pair(b->bSuppEnabled, a->bSuppEnabled), std::make_pair(d->bActive, c->bActive)})
        EXPECT_EQ(f.first, f.second);
    EXPECT_EQ(d->iFilterOrder, 8);
    EXPECT_EQ(d->iSubbandsCarrier, 5);
    EXPECT_EQ(d->fMaxStepsize, 0.75f);
    EXPECT_EQ(d->fSmoothingTime, 0.375f);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(d->pbInstabilityCheck[i], c->pbInstabilityCheck[i]) << i;
        EXPECT_EQ(d->pfInstabilityTolerance[i], c->pfInstabilityTolerance[i]) << i;
        EXPECT_EQ(d->pfForgottennessFactor[i], c->pfForgottennessFactor[i]) << i;
        EXPECT_EQ(d->pbJustDifference[i], c->pbJustDifference[i]) << i;
        EXPECT_EQ(d->pbNoAdaption[i], c->pbNoAdaption[i]) << i;
        EXPECT_EQ(d->pbStepsizeEstActive[i], c->pbStepsizeEstActive[i]) << i;
        EXPECT_EQ(d->pbWeightFilterOutput[i], c->pbWeightFilterOutput[i]) << i;
    }
    EXPECT_EQ(text(b), first);
    // The control's and the suppression's headings are there.
    EXPECT_NE(first.find("           % Control\r\n"), std::string::npos);
    EXPECT_NE(first.find("           % Noise suppression\r\n"), std::string::npos);
}

// The five buffers of the noise reduction (the filter weight in power
// scale), the cancellation's and the suppression's, and the scenarios under
// "Noise reduction": the suppression's shows the noise reduction's spectra
// in dB, the control's "Stepsize classic" the filter weights.
TEST_F(MesigproNoiseredTest, RegistersBuffersAndScenarios)
{
    tNr* ps = makeNoisered(kAllOn, 2, 3);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
    TovixAlgstructMedsigproMesigproSigproNoisered object(ps, &root);
    EXPECT_EQ(object.registeredSignals(), 5);
    EXPECT_TRUE(object.category()->getFullName().endsWith("Noise reduction"));
    ASSERT_NE(object.noisecan(), nullptr);
    ASSERT_NE(object.noisesupp(), nullptr);
    ASSERT_NE(object.control(), nullptr);
    const tTovixAlgCoreSalEntry* w = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppfFilterWeight");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->iScale, TOVIX_SAL_SCALE_POWER);
    EXPECT_EQ(w->iNumDims, 3);
    EXPECT_EQ(object.noisecan()->registeredSignals(), 5);
    const tTovixAlgCoreSalEntry* f =
        TovixAlgCoreSalFindInContext(ps->psNoisecan->psMemManagement, "ppppcFilterMatrix");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->pvData, ps->psNoisecan->ppppcW);
    EXPECT_EQ(f->iNumDims, 4);
    EXPECT_EQ(object.noisecan()->scenario()->getNumSignals(), 5);
    TovixPlotterScenario* pSupp = object.noisesupp()->scenario();
    ASSERT_EQ(pSupp->getNumSignals(), 4);
    EXPECT_EQ(pSupp->getSignal(1)->getData(), ps->ppfNoiseMag);
    EXPECT_EQ(pSupp->getSignal(3)->getData(), ps->ppfFilterOutMag);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(pSupp->getSignal(s)->displayMode, 2) << s;
    EXPECT_EQ(pSupp->getParent(), object.category());
    ASSERT_EQ(object.control()->scenario(2)->getNumSignals(), 16);
    EXPECT_EQ(object.control()->scenario(2)->getSignal(15)->getData(), ps->pppfFilterWeight);
    EXPECT_TRUE(object.noisesupp()->generateIniText().isEmpty());
}

// The pages that exist, in their order after "Main"; the blocks enabled and
// their "On" boxes bound as the children are; a click on an enabled block
// opens its page, its box writes the child's switch; 18 connectors.
TEST_F(MesigproNoiseredTest, TabHasAPagePerEnabledChildAndTheDiagram)
{
    struct Case
    {
        const char* pcIni;
        bool bControl;
        QStringList titles;
    };
    const Case cases[] = {
        {"", false, {"Main"}},
        {"", true, {"Main", "Control"}},
        {kAllOn, true, {"Main", "Noise suppression", "Control", "Noise cancellation"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.titles.join(",").toStdString());
        tNr* ps = makeNoisered(c.pcIni, 2, 2, kK, c.bControl);
        ASSERT_NE(ps, nullptr);
        TabAlgoStructureTovixMedsigproMesigproSigproNoisered tab(ps, nullptr, nullptr);
        EXPECT_EQ(overviewTitles(tab.tabs()), c.titles);
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        TabAlgoStructureCommonOverviewGui* o = tab.overview();
        // The 18 lines of the diagram (end points stored with the smaller
        // position first) are there once each, besides the junctions.
        const double aConnectors[18][6] = {
            {0, 6, -1, 0.5, 2, 0.5},    {1, 8, 1.75, 0.5, 1.75, 2.5}, {0, 6, 1.75, 2.5, 4, 2.5},
            {0, 6, -1, 2.5, 0, 2.5},    {0, 8, 1, 2.5, 1.5, 2.5},     {1, 8, 1.5, 2.5, 1.5, 2.7},
            {0, 6, 1.5, 2.7, 4, 2.7},   {0, 6, 3, 0.5, 6, 0.5},       {1, 8, 3.75, 0.5, 3.75, 2.3},
            {0, 6, 3.75, 2.3, 4, 2.3},  {0, 8, 5, 2.7, 6.5, 2.7},     {1, 0, 6.5, 1, 6.5, 2.7},
            {0, 8, 5, 2.5, 5.5, 2.5},   {1, 8, 5.5, 1.5, 5.5, 2.5},   {0, 8, 1.8, 1.5, 5.5, 1.5},
            {1, 8, 1.8, 0.7, 1.8, 1.5}, {0, 6, 1.8, 0.7, 2, 0.7},     {0, 6, 7, 0.5, 8, 0.5},
        };
        ASSERT_GE(o->connectors().size(), 18u);
        for (int n = 0; n < 18; ++n)
        {
            // The pieces on the line (a junction may cut a line in two)
            // reach from its start to its end.
            const double* e = aConnectors[n];
            const bool bVertical = e[0] == 1;
            double dLow = 1e9, dHigh = -1e9;
            for (const TovixGuiCommonOverviewConnector* k : o->connectors())
            {
                if (k->orientation() != int(e[0]) || k->kind() != int(e[1]) ||
                    (bVertical ? k->x1() != e[2] : k->y1() != e[3]))
                    continue;
                const double lo = bVertical ? k->y1() : k->x1(), hi = bVertical ? k->y2() : k->x2();
                if (lo < (bVertical ? e[3] : e[2]) || hi > (bVertical ? e[5] : e[4]))
                    continue;
                dLow = std::min(dLow, lo);
                dHigh = std::max(dHigh, hi);
            }
            EXPECT_EQ(dLow, bVertical ? e[3] : e[2]) << n;
            EXPECT_EQ(dHigh, bVertical ? e[5] : e[4]) << n;
        }
        struct Block
        {
            const char* pcWide;
            QWidget* pPage;
            T_BOOL* pbFlag;
        };
        const Block blocks[] = {
            {"Equalizer", nullptr, nullptr},
            {"Noise\ncancellation", tab.noisecanPage(), ps->psNoisecan ? &ps->psNoisecan->bActive : nullptr},
            {"Control", tab.controlPage(), ps->psControl ? &ps->psControl->bActive : nullptr},
            {"Noise\nsuppression", tab.noisesuppPage(), ps->psNoisesupp ? &ps->psNoisesupp->bActive : nullptr},
        };
        for (const Block& b : blocks)
        {
            SCOPED_TRACE(b.pcWide);
            TovixGuiCommonOverviewPushButton* p = overviewBlock(o, QString::fromLatin1(b.pcWide));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->isEnabled(), b.pPage != nullptr);
            TovixGuiCommonOverviewCheckBox* box = overviewBoxRightOf(o, p);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->flag(), b.pbFlag);
            if (b.pPage != nullptr)
            {
                p->click();
                EXPECT_EQ(tab.tabs()->currentWidget(), b.pPage);
                const T_BOOL bBefore = *b.pbFlag;
                box->click();
                EXPECT_NE(*b.pbFlag, bBefore);
                EXPECT_TRUE(p->isEnabled());
            }
        }
    }
}

// The cancellation's page: the filter order shown, the maximum step size,
// the per-channel options and values written to their fields; building it
// writes nothing; no layout fault (pictures for review, with the diagram).
TEST_F(MesigproNoiseredTest, CancellationPageWritesItsOptions)
{
    OverviewFontScope font;
    tNr* ps = makeNoisered(kAllOn, 3, 2);
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* c = ps->psNoisecan;
    const std::string before = text(ps);
    TabAlgoStructureTovixMedsigproMesigproSigproNoisered tab(ps, nullptr, nullptr);
    EXPECT_EQ(text(ps), before);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan* page = tab.noisecanPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->filterOrderLabel()->text(), QStringLiteral("16"));
    page->maxStepsizeBox()->setValue(0.12345);
    EXPECT_FLOAT_EQ(c->fMaxStepsize, 0.12345f);
    T_BOOL* apFlags[] = {c->pbStepsizeEstActive, c->pbInstabilityCheck, c->pbNoAdaption, c->pbJustDifference,
                         c->pbWeightFilterOutput};
    for (int n = 0; n < 5; ++n)
    {
        const T_BOOL bBefore = apFlags[n][2];
        page->optionBox(2, n)->click();
        EXPECT_NE(apFlags[n][2], bBefore) << n;
        EXPECT_EQ(apFlags[n][1], n == 0 ? 1 : 0) << n;
    }
    page->channelSpinBox(1, 0)->setValue(12.0);
    EXPECT_NEAR(c->pfInstabilityTolerance[1], 3.98107, 1e-5);
    page->channelSpinBox(1, 1)->setValue(-20.0);
    EXPECT_NEAR(c->pfForgottennessFactor[1], std::pow(10.0, -20.0 * 64 / 1000.0 / 20.0), 1e-6);

    for (int iWidth : {1100, 1600})
    {
        SCOPED_TRACE(iWidth);
        for (int iPage : {0, 3})
        {
            tab.tabs()->setCurrentIndex(iPage);
            const QStringList faults = layoutFaultsAt(&tab, iWidth, 800);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
            const QString file =
                reviewPicture(QStringLiteral("medsigpro_mesigpro_noisered_%1_%2.png").arg(iPage).arg(iWidth));
            if (!file.isEmpty())
                tab.grab().save(file);
        }
    }
}

}  // namespace gui_medsigpro_mesigpro_noisered_test
