// The ME noise reduction's control: its parameter object (registrations,
// scenarios, its part of "medsigpro_mesigpro.ini"), the widgets of its page
// and the "Control" page itself, over controls made by the real init from
// a temporary file.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/mesigpro_noisered_control_algstruct.h"
#include "gui/medsigpro/mesigpro_noisered_control_tab.h"
#include "gui/medsigpro/mesigpro_noisered_control_widgets.h"
#include "layout_checks.h"
#include "mesigpro_noisered_control_fixture.h"
#include "overview_test_helpers.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_mesigpro_noisered_control_test {

class MesigproNoiseredControlTest : public NoiseredControlTest
{
protected:
    static std::string text(tNr* psNoisered)
    {
        TovixPlotterCategory root(QStringLiteral("Root"), nullptr, false, nullptr);
        return TovixAlgstructMedsigproMesigproSigproNoiseredControl(psNoisered, psNoisered->psControl, &root)
            .generateIniText()
            .toStdString();
    }
};

// Lines of the file as the control's writer lays them out.
std::string line(const std::string& keyText, const std::string& value)
{
    return "           SigproNoiseredControl" + keyText + value + "\r\n";
}
std::string meLine(const std::string& keyText, int i, const std::string& value)
{
    return line(keyText + std::to_string(i) + " = ", value);
}
std::string refLine(const std::string& keyText, int i, int j, const std::string& value)
{
    return line(keyText + " ME " + std::to_string(i) + " Noise " + std::to_string(j) + "             = ", value);
}
const std::string kNoiseEst =
    "   % BNEST_APRIORI_CONST=0, BNEST_APRIORI_1OVERF=1, BNEST_MIN_STAT=2, BNEST_MIN_STAT_OTHERFREQ=3, "
    "BNEST_AVE_OTHERFREQ=4, BNEST_APRIORI_RES=5, BNEST_APRIORI_1OVERF_CONST=6  ";

// One ME channel and one reference with the init's defaults (1000 Hz,
// frame shift 64: a smoothing constant a is -20 log10(1 - a) 15.625 dB/s,
// 0.5 is 94.0719 and 0.01 is 1.364 dB/s; numpy in double).  A zero gain
// writes "-inf % dB"; the rates are the float factors of 1.5, -30, 5 and -4
// dB/s with eight decimals (half a float step of a factor near 1 is 8e-6
// dB/s here).
TEST_F(MesigproNoiseredControlTest, TextOfOneChannelAndReference)
{
    tNr* ps = makeNoisered("", 1, 1);
    ASSERT_NE(ps, nullptr);
    std::string expected = "\r\n";
    expected += line(" fSmoothingTimeFast                 = ", "94.0719 % dB/s");
    expected += line(" fSmoothingTimeSlow                 = ", "1.364 % dB/s");
    expected += line(" fSmoothingThreshold                 = ", "20 % dB");
    expected += "\r\n";
    expected += line(" iNumStartupFrames                  = ", "32");
    expected += "\r\n";
    expected += line(" fBackgroundNoiseIncFactor                 = ", "1.00001");
    expected += line(" fBackgroundNoiseFreqSmoothFactor1         = ", "0.7");
    expected += line(" fBackgroundNoiseFreqSmoothFactor2         = ", "0.001");
    expected += line(" fBackgroundNoiseFreqSmoothFactor2Thres    = ", "0.1");
    expected += line(" fBackgroundNoiseThresholdMin              = ", "20 % dB");
    expected += line(" fBackgroundNoiseThresholdHigh             = ", "40 % dB");
    expected += line(" fBackgroundNoiseOverest                   = ", "6.0206 % dB");
    expected += "\r\n";
    expected += line(" fBackgroundMEIncFactor                    = ", "1.00001");
    expected += line(" fBackgroundMEFreqSmoothFactor1            = ", "0.7");
    expected += line(" fBackgroundMEFreqSmoothFactor2            = ", "0.001");
    expected += line(" fBackgroundMEFreqSmoothFactor2Thres       = ", "0.1");
    expected += line(" fBackgroundMEThresholdMin                 = ", "20 % dB");
    expected += line(" fBackgroundMEOverest                      = ", "6.0206 % dB");
    expected += "\r\n";
    expected += meLine(" peStepsizeEstType           ME ", 0,
                       "0   % STEP_NVPSS=0, STEP_POWER_EST=1, STEP_COUPLING_FACT=2, STEP_ONOFF=3, STEP_FIXED=4  ");
    expected += meLine(" peDoubleExDetType           ME ", 0, "0   % DEX_NONE=0, DEX_COUPLINGFACT=1, DEX_SIGREF=2  ");
    expected += meLine(" peMENoiseEstType            ME ", 0, "0" + kNoiseEst + " ");
    expected += meLine(" peSigRefNoiseEstType        ME ", 0, "0" + kNoiseEst);
    expected += meLine(" piMinFreqBinMe              ME ", 0, "10");
    expected += meLine(" piMaxFreqBinMe              ME ", 0, "30");
    expected += meLine(" piMinFreqBinSigRef          ME ", 0, "0");
    expected += meLine(" piMaxFreqBinSigRef          ME ", 0, "0");
    expected += meLine(" pfNoiseScalingFactorME      ME ", 0, "0 % dB");
    expected += meLine(" pfNoiseScalingFactorME2     ME ", 0, "0 % dB");
    expected += meLine(" pfNoiseQMe                  ME ", 0, "-inf % dB");
    expected += meLine(" pfNoisefrMe                 ME ", 0, "-inf % dB");
    expected += meLine(" pfNoiseScalingFactorSigRef  ME ", 0, "0 % dB");
    expected += meLine(" pfNoiseScalingFactorSigRef2 ME ", 0, "0 % dB");
    expected += meLine(" pfNoiseQSigRef              ME ", 0, "-inf % dB");
    expected += meLine(" pfNoisefrSigRef             ME ", 0, "-inf % dB");
    expected += meLine(" pfSigrefToMeScalingFactor   ME ", 0, "0 % dB");
    expected += meLine(" pbExcitationDetection       ME ", 0, "false");
    expected += "\r\n";
    expected += line(" ppbRefSelected                ME 0 Noise 0             = ", "true");
    expected += refLine(" ppeRefNoiseEstType      ", 0, 0, "0" + kNoiseEst);
    expected += refLine(" ppiMaxFreqBinRef        ", 0, 0, "30");
    expected += refLine(" ppiMinFreqBinRef        ", 0, 0, "10");
    expected += refLine(" ppfNoiseScalingFactorRef", 0, 0, "0 % dB");
    expected += refLine(" ppfNoiseScalingFactorRef2", 0, 0, "0 % dB");
    expected += refLine(" ppfNoiseQRef             ", 0, 0, "0 % dB");
    expected += refLine(" ppfNoisefrRef            ", 0, 0, "20 % dB");
    expected += refLine(" ppfIncErrorNoise        ", 0, 0, "1.50000679");
    expected += refLine(" ppfDecErrorNoise        ", 0, 0, "-30.00000381");
    expected += refLine(" ppfIncNoiseMe           ", 0, 0, "4.99999714");
    expected += refLine(" ppfDecNoiseMe           ", 0, 0, "-4.00000334");
    expected += refLine(" ppfThresholdMENoise     ", 0, 0, "20 % dB");
    expected += refLine(" ppfCoupFactNoiseErrorStartValue ", 0, 0, "26.0206 % dB");
    expected += refLine(" ppfCoupFactNoiseMEStartValue    ", 0, 0, "26.0206 % dB");
    expected += "\r\n";
    EXPECT_EQ(text(ps), expected);
}

// M x (18 + 1) + M x R x (15 + 1) lines after the 22 of the scalar groups,
// each channel's reference blocks before the next channel's lines.
TEST_F(MesigproNoiseredControlTest, LineCountFollowsChannelsAndReferences)
{
    struct Case
    {
        int M, R;
    };
    for (const Case& c : {Case{2, 3}, Case{3, 0}, Case{0, 2}, Case{1, 1}})
    {
        SCOPED_TRACE(std::to_string(c.M) + " x " + std::to_string(c.R));
        tNr* ps = makeNoisered("", c.M, c.R);
        ASSERT_NE(ps, nullptr);
        const QStringList lines = QString::fromStdString(text(ps)).split("\r\n");
        ASSERT_EQ(lines.last(), QString());
        EXPECT_EQ(lines.size() - 1, 22 + c.M * (18 + 1) + c.M * c.R * (15 + 1));
        if (c.M == 2 && c.R == 3)
        {
            // Channel 0's lines, its three reference blocks, then channel 1.
            EXPECT_TRUE(lines[22].contains("peStepsizeEstType           ME 0 = "));
            EXPECT_TRUE(lines[22 + 19].contains("ppbRefSelected                ME 0 Noise 0 "));
            EXPECT_TRUE(lines[22 + 19 + 2 * 16].contains("ppbRefSelected                ME 0 Noise 2 "));
            EXPECT_TRUE(lines[22 + 19 + 3 * 16].contains("peStepsizeEstType           ME 1 = "));
        }
    }
}

// Every field the file holds set off its default on a control of two
// channels and three references (a gain 0 among them, written "-inf"),
// written, read by the init, written again: every field equal (levels and
// rates within their six digits, the rates within the float factor's
// step) and the same text.  A negative gain is never written "nan".
TEST_F(MesigproNoiseredControlTest, TextReadsBackThroughTheInit)
{
    tNr* a = makeNoisered("", 2, 3);
    ASSERT_NE(a, nullptr);
    tCtl* c = a->psControl;
    c->fSmoothingTimeFast = 0.25f;
    c->fSmoothingTimeSlow = 0.02f;
    c->fSmoothingThreshold = 3.5f;
    c->iNumStartupFrames = 17;
    float* apfScalars[] = {&c->fBackgroundNoiseIncFactor, &c->fBackgroundNoiseFreqSmoothFactor1,
                           &c->fBackgroundNoiseFreqSmoothFactor2, &c->fBackgroundNoiseFreqSmoothFactor2Thres,
                           &c->fBackgroundNoiseThresholdMin, &c->fBackgroundNoiseThresholdHigh,
                           &c->fBackgroundNoiseOverest, &c->fBackgroundMEIncFactor,
                           &c->fBackgroundMEFreqSmoothFactor1, &c->fBackgroundMEFreqSmoothFactor2,
                           &c->fBackgroundMEFreqSmoothFactor2Thres, &c->fBackgroundMEThresholdMin,
                           &c->fBackgroundMEOverest};
    for (size_t n = 0; n < sizeof apfScalars / sizeof apfScalars[0]; ++n)
        *apfScalars[n] = 0.125f * float(n + 3);
    for (int i = 0; i < 2; ++i)
    {
        c->peStepsizeEstType[i] = 3 + i;
        c->peDoubleExDetType[i] = 1 + i;
        c->peMENoiseEstType[i] = 5 + i;
        c->peSigRefNoiseEstType[i] = 2 + i;
        c->piMinFreqBinMe[i] = 4 + i;
        c->piMaxFreqBinMe[i] = 50 + i;
        c->piMinFreqBinSigRef[i] = 7 + i;
        c->piMaxFreqBinSigRef[i] = 60 + i;
        float* apf[] = {&c->pfNoiseScalingFactorME[i], &c->pfNoiseScalingFactorME2[i], &c->pfNoiseQMe[i],
                        &c->pfNoisefrMe[i], &c->pfNoiseScalingFactorSigRef[i], &c->pfNoiseScalingFactorSigRef2[i],
                        &c->pfNoiseQSigRef[i], &c->pfNoisefrSigRef[i], &c->pfSigrefToMeScalingFactor[i]};
        for (size_t n = 0; n < sizeof apf / sizeof apf[0]; ++n)
            *apf[n] = 0.37f * float(n + 1) + float(i);
        c->pbExcitationDetection[i] = 1;
        for (int j = 0; j < 3; ++j)
        {
            c->ppbRefSelected[i][j] = i == j ? 0 : 1;
            c->ppeRefNoiseEstType[i][j] = (i + 2 * j + 1) % 7;
            c->ppiMaxFreqBin[i][j] = 90 + j;
            c->ppiMinFreqBin[i][j] = 20 + i;
            float* apfPath[] = {&c->ppfNoiseScalingFactorRef[i][j], &c->ppfNoiseScalingFactorRef2[i][j],
                                &c->ppfNoiseQRef[i][j], &c->ppfNoisefrRef[i][j], &c->ppfThresholdMENoise[i][j],
                                &c->ppfCoupFactNoiseErrorStartValue[i][j], &c->ppfCoupFactNoiseMEStartValue[i][j]};
            for (size_t n = 0; n < sizeof apfPath / sizeof apfPath[0]; ++n)
                *apfPath[n] = 1.5f + 0.25f * float(n) + float(j);
            c->ppfIncErrorNoise[i][j] = 1.001f + 0.001f * float(j);
            c->ppfDecErrorNoise[i][j] = 0.99f;
            c->ppfIncNoiseMe[i][j] = 1.0f;  // rate 0
            c->ppfDecNoiseMe[i][j] = 0.5f;
        }
    }
    c->pfNoiseQMe[1] = 0.0f;
    const std::string first = text(a);
    EXPECT_NE(first.find("pfNoiseQMe                  ME 1 = -inf % dB\r\n"), std::string::npos);
    EXPECT_NE(first.find("ppfIncNoiseMe            ME 0 Noise 0             = 0.00000000\r\n"), std::string::npos);

    tNr* b = makeNoisered(first, 2, 3);
    ASSERT_NE(b, nullptr);
    const std::vector<ControlField> fa = controlFields(c), fb = controlFields(b->psControl);
    ASSERT_EQ(fa.size(), fb.size());
    for (size_t n = 0; n < fa.size(); ++n)
    {
        const std::string& name = fa[n].name;
        // Not in the file: the maximum step size and the adapt switches.
        if (name.rfind("pfStepsizeMax", 0) == 0 || name.rfind("ppbEstimateCoupFactNoiseMe", 0) == 0)
            continue;
        // Six digits of a level or rate: a few parts in a million of a gain,
        // of 1 - a of a smoothing constant, of the logarithm of a factor.
        const bool bRate = name.rfind("ppfInc", 0) == 0 || name.rfind("ppfDec", 0) == 0;
        const double dTolerance =
            bRate ? 1.2e-7 : (name.rfind("fSmoothingTime", 0) == 0 ? 2e-6 : 1e-5 * std::fabs(fa[n].dValue));
        EXPECT_NEAR(fb[n].dValue, fa[n].dValue, dTolerance) << name;
    }
    EXPECT_EQ(b->psControl->pfNoiseQMe[1], 0.0f);
    EXPECT_EQ(text(b), first);

    c->pfNoiseScalingFactorME[0] = -1.0f;
    EXPECT_EQ(QString::fromStdString(text(a)).indexOf("nan", 0, Qt::CaseInsensitive), -1);
}

// 23 buffers in the control's context, in order and with their axes; the
// scenario "Control" under the parent and "Background estimation" and
// "Stepsize classic" under it, the last with the noise reduction's filter
// weights.  A failed registration ends the registrations.
TEST_F(MesigproNoiseredControlTest, RegistersTwentyThreeBuffersAndThreeScenarios)
{
    tNr* ps = makeNoisered("SigproNoisered bCanEnabled = true\n", 2, 3);
    ASSERT_NE(ps, nullptr);
    tCtl* c = ps->psControl;
    // The noise reduction's own object registers its filter weights.
    const tTovixAlgCoreSalDim asPath[] = {
        {TOVIX_SAL_AXIS_ME_SENSOR, 2}, {TOVIX_SAL_AXIS_REFERENCE, 3}, {TOVIX_SAL_AXIS_SUBBAND, kK}};
    for (void* pv : {static_cast<void*>(ps->pppfWeightFilterOutput), static_cast<void*>(ps->pppfFilterWeight)})
        ASSERT_EQ(TovixAlgCoreSalAddSignal(pv, ps->psMemManagement, pv == ps->pppfFilterWeight ? "pppfFilterWeight"
                                                                                               : "pppfWeightFilterOutput",
                                           "", kFs, kF, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                           TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, asPath),
                  0);
    // A root in the one template chain, so that the scenarios the object
    // inserts hang below it whatever other trees exist.
    std::unique_ptr<TovixPlotterCategory> pRoot(new TovixPlotterCategory(QStringLiteral("Root"), nullptr, true, nullptr));
    TovixPlotterCategory& root = *pRoot;
    TovixAlgstructMedsigproMesigproSigproNoiseredControl object(ps, c, &root);
    EXPECT_EQ(object.registeredSignals(), 23);
    struct Entry
    {
        const char* pcName;
        const void* pvData;
        int iType;
        std::vector<int> axes;
    };
    const int ME = TOVIX_SAL_AXIS_ME_SENSOR, REF = TOVIX_SAL_AXIS_REFERENCE, SUB = TOVIX_SAL_AXIS_SUBBAND;
    const int C = TOVIX_SAL_TYPE_COMPLEX, F = TOVIX_SAL_TYPE_FLOAT, I = TOVIX_SAL_TYPE_INT;
    const Entry entries[] = {
        {"ppcError", c->ppcError, C, {ME, SUB}},
        {"ppcNoise", c->ppcNoise, C, {REF, SUB}},
        {"pppfBackgroundRef", c->pppfBackgroundNoise, F, {ME, REF, SUB}},
        {"pppiBackgroundActive", c->pppiBackgroundActive, I, {ME, REF, SUB}},
        {"pppfCoupFactNoiseME", c->pppfCouplingFactorNoiseRef, F, {ME, REF, SUB}},
        {"ppfSmoothedME", c->ppfSmoothedRef, F, {ME, SUB}},
        {"ppiDoubleExcitationActive", c->pppiDoubleExcitationActive, I, {ME, REF, SUB}},
        {"pppfSensorNoiseRef", c->pppfReferenceSensorNoise, F, {ME, REF, SUB}},
        {"ppfSmoothedScaledSigref", c->ppfSigRefSensorNoiseScaled, F, {ME, SUB}},
        {"ppiNumActive", c->ppiNumActive, I, {ME, SUB}},
    };
    const int aiSizes[] = {2, 3, kK};
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.pcName);
        const tTovixAlgCoreSalEntry* s = TovixAlgCoreSalFindInContext(c->psMemManagement, e.pcName);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->pvData, e.pvData);
        EXPECT_EQ(s->iDataType, e.iType);
        EXPECT_EQ(s->iDomain, TOVIX_SAL_DOMAIN_FREQUENCY);
        ASSERT_EQ(s->iNumDims, int(e.axes.size()));
        for (int d = 0; d < s->iNumDims; ++d)
        {
            EXPECT_EQ(s->piAxes[d], e.axes[d]);
            EXPECT_EQ(s->piDims[d], e.axes[d] == ME ? aiSizes[0] : (e.axes[d] == REF ? aiSizes[1] : aiSizes[2]));
        }
    }
    ASSERT_NE(object.scenario(0), nullptr);
    EXPECT_EQ(object.scenario(0)->getParent(), &root);
    EXPECT_EQ(object.scenario(1)->getParent(), object.scenario(0));
    EXPECT_EQ(object.scenario(2)->getParent(), object.scenario(0));
    EXPECT_TRUE(object.scenario(1)->getFullName().endsWith("Background estimation"));
    EXPECT_TRUE(object.scenario(2)->getFullName().endsWith("Stepsize classic"));
    EXPECT_EQ(object.scenario(0)->getNumSignals(), 5);
    EXPECT_EQ(object.scenario(1)->getNumSignals(), 11);
    ASSERT_EQ(object.scenario(2)->getNumSignals(), 16);
    EXPECT_EQ(object.scenario(2)->getSignal(14)->getData(), ps->pppfWeightFilterOutput);
    EXPECT_EQ(object.scenario(2)->getSignal(14)->displayMode, 0);
    EXPECT_EQ(object.scenario(2)->getSignal(15)->getData(), ps->pppfFilterWeight);
    EXPECT_EQ(object.scenario(2)->getSignal(15)->displayMode, 2);
    EXPECT_EQ(object.scenario(1)->getSignal(3)->getData(), c->pppiBackgroundActive);
    EXPECT_EQ(object.scenario(1)->getSignal(3)->displayMode, 0);

    // A buffer missing: the ones before it are registered, none after.
    tNr* q = makeNoisered("", 1, 1);
    ASSERT_NE(q, nullptr);
    T_FLOAT** ppfSaved = q->psControl->ppfSmoothedError;
    q->psControl->ppfSmoothedError = nullptr;
    TovixAlgstructMedsigproMesigproSigproNoiseredControl failed(q, q->psControl, &root);
    q->psControl->ppfSmoothedError = ppfSaved;
    EXPECT_EQ(failed.registeredSignals(), 13);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(q->psControl->psMemManagement, "ppiNumActive"), nullptr);
    ASSERT_NE(failed.scenario(0), nullptr);
}

// The enabling of the editor's controls for the seven estimation types and
// an unknown one, the factor labels renamed or kept (type 4 and 5 keep the
// label A a type before gave it; 6 names label B "Constant", which 5
// keeps), and the type written by the box.
TEST_F(MesigproNoiseredControlTest, EstimationTypeEnablesWhatItUses)
{
    int iType = 0;
    float afValues[4] = {1.0f, 1.0f, 1.0f, 10.0f};
    int iMin = 10, iMax = 30;
    ControlParametersNoiseEst editor(&iType, &afValues[0], &afValues[1], &afValues[2], &afValues[3], &iMin, &iMax, kK,
                                     0, -1, QString());
    struct Row
    {
        int iType;
        const char* pcLabelA;
        bool bFirst, bBins, bResonance, bSecond;
        const char* pcLabelB;
    };
    const Row rows[] = {
        {0, "Value", true, false, false, false, "Scaling factor"},
        {4, "Value", false, true, false, false, "Scaling factor"},
        {5, "Value", true, false, true, true, "Scaling factor"},
        {1, "Value at 10Hz", true, false, false, false, "Scaling factor"},
        {2, "Overestimation", true, false, false, false, "Scaling factor"},
        {3, "Overestimation", true, true, false, false, "Scaling factor"},
        {6, "Value at 10Hz", true, false, false, true, "Constant"},
        {5, "Value at 10Hz", true, false, true, true, "Constant"},
        {9, "Value at 10Hz", false, false, false, false, "Constant"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.iType);
        if (r.iType < 7)
        {
            editor.typeBox()->setCurrentIndex(r.iType);
            EXPECT_EQ(iType, r.iType);
        }
        else
            editor.onNewMethod(r.iType);
        EXPECT_EQ(editor.label(0)->text(), QString::fromLatin1(r.pcLabelA));
        EXPECT_EQ(editor.label(1)->text(), QString::fromLatin1(r.pcLabelB));
        const bool abExpected[6] = {r.bFirst, r.bSecond, r.bResonance, r.bResonance, r.bBins, r.bBins};
        for (int n = 0; n < 6; ++n)
        {
            EXPECT_EQ(editor.spinBox(n)->isEnabled(), abExpected[n]) << n;
            EXPECT_EQ(editor.label(n)->isEnabled(), abExpected[n]) << n;
        }
    }
    // A type outside the list shows no item and writes nothing.
    int iOdd = 12;
    ControlParametersNoiseEst odd(&iOdd, &afValues[0], &afValues[1], &afValues[2], &afValues[3], &iMin, &iMax, kK, 0,
                                  -1, QString());
    EXPECT_EQ(odd.typeBox()->currentIndex(), -1);
    EXPECT_EQ(iOdd, 12);
    EXPECT_FALSE(odd.spinBox(0)->isEnabled());
    // With one bin both bin boxes take only 0.
    ControlParametersNoiseEst one(&iType, &afValues[0], &afValues[1], &afValues[2], &afValues[3], &iMin, &iMax, 1, 0,
                                  -1, QString());
    EXPECT_EQ(one.spinBox(4)->maximum(), 0.0);
    EXPECT_EQ(one.spinBox(5)->maximum(), 0.0);
}

// With three channels: an editor taking another's settings changes only its
// own fields, exactly (type, both factors, bins, Q, resonance); the page's
// copy from channel 1's reference 0 gives channels 0 and 2 its settings and
// leaves everything else; the "Copy" button sends the editor's indices.
TEST_F(MesigproNoiseredControlTest, CopyChangesOnlyTheTargetEditors)
{
    tCtl* c = makeControl("", 3, 2);
    ASSERT_NE(c, nullptr);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl page(c, nullptr, nullptr);
    ASSERT_EQ(page.ownEditors().size(), 3);
    c->peMENoiseEstType[0] = 5;
    c->pfNoiseScalingFactorME[0] = 0.123456f;
    c->pfNoiseScalingFactorME2[0] = 7.5f;
    c->pfNoiseQMe[0] = 3.25f;
    c->pfNoisefrMe[0] = 12345.6f;
    c->piMinFreqBinMe[0] = 3;
    c->piMaxFreqBinMe[0] = 77;
    const std::vector<ControlField> before = controlFields(c);
    page.ownEditors()[2]->copySettingsFrom(page.ownEditors()[0]);
    const std::vector<std::string> changed = changedFields(before, controlFields(c));
    EXPECT_EQ(changed, std::vector<std::string>({"peMENoiseEstType[2]", "piMinFreqBinMe[2]", "piMaxFreqBinMe[2]",
                                                 "pfNoiseScalingFactorME[2]", "pfNoiseScalingFactorME2[2]",
                                                 "pfNoiseQMe[2]", "pfNoisefrMe[2]"}));
    EXPECT_EQ(c->pfNoiseScalingFactorME[2], 0.123456f);
    EXPECT_EQ(c->pfNoisefrMe[2], 12345.6f);
    EXPECT_EQ(page.ownEditors()[2]->typeBox()->currentIndex(), 5);
    EXPECT_TRUE(page.ownEditors()[2]->spinBox(2)->isEnabled());
    EXPECT_DOUBLE_EQ(page.ownEditors()[2]->spinBox(5)->value(), 77.0);

    c->ppeRefNoiseEstType[1][0] = 3;
    c->ppfNoiseScalingFactorRef[1][0] = 2.0f;
    c->ppiMinFreqBin[1][0] = 44;
    const std::vector<ControlField> beforeRef = controlFields(c);
    QSignalSpy spy(page.refEditors()[1][0], &ControlParametersNoiseEst::copy);
    page.refEditors()[1][0]->copyButton()->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 0);
    const std::vector<std::string> changedRef = changedFields(beforeRef, controlFields(c));
    for (const std::string& name : changedRef)
        EXPECT_TRUE(name.find("[0][0]") != std::string::npos || name.find("[2][0]") != std::string::npos) << name;
    for (int k : {0, 2})
    {
        EXPECT_EQ(c->ppeRefNoiseEstType[k][0], 3) << k;
        EXPECT_EQ(c->ppfNoiseScalingFactorRef[k][0], 2.0f) << k;
        EXPECT_EQ(c->ppiMinFreqBin[k][0], 44) << k;
    }
    QSignalSpy ownSpy(page.ownEditors()[1], &ControlParametersNoiseEst::copy);
    page.ownEditors()[1]->copyButton()->click();
    ASSERT_EQ(ownSpy.count(), 1);
    EXPECT_EQ(ownSpy.at(0).at(1).toInt(), -1);
}

// The page at the edges of its sizes: with no ME channel the grid holds no
// channel, no reference and the three areas stay empty; with no reference
// there is no "Ref. #" label and no reference box, and the copy of a
// channel's own editor still reaches the other channel; with one channel
// the copy slot changes nothing.
TEST_F(MesigproNoiseredControlTest, NoChannelNoReferenceAndOneChannel)
{
    struct Case
    {
        int iMe, iRef;
    };
    for (const Case& k : {Case{0, 2}, Case{2, 0}, Case{1, 1}})
    {
        SCOPED_TRACE("M = " + std::to_string(k.iMe) + ", R = " + std::to_string(k.iRef));
        tCtl* c = makeControl("", k.iMe, k.iRef);
        ASSERT_NE(c, nullptr);
        TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl page(c, nullptr, nullptr);
        int iChannelLabels = 0, iRefLabels = 0;
        for (const QLabel* l : page.findChildren<QLabel*>())
        {
            iChannelLabels += l->text().startsWith("ME Channel ") ? 1 : 0;
            iRefLabels += l->text().startsWith("Ref. #") ? 1 : 0;
        }
        EXPECT_EQ(iChannelLabels, k.iMe);
        EXPECT_EQ(iRefLabels, k.iMe > 0 ? k.iRef : 0);
        EXPECT_EQ(page.channelBoxes().size(), k.iMe);
        EXPECT_EQ(page.refBoxes().size(), k.iMe * k.iRef);
        EXPECT_EQ(page.ownEditors().size(), k.iMe);
        EXPECT_EQ(page.area(0)->count(), k.iMe);
        EXPECT_EQ(page.area(1)->count(), k.iMe * k.iRef);
        EXPECT_EQ(page.area(2)->count(), k.iMe * (2 + k.iRef));
        if (k.iMe == 0)
            continue;
        c->peMENoiseEstType[0] = 5;
        c->pfNoiseScalingFactorME[0] = 0.25f;
        c->piMaxFreqBinMe[0] = 77;
        const std::vector<ControlField> before = controlFields(c);
        page.copy(0, -1);
        if (k.iRef > 0)
            page.copy(0, 0);
        const std::vector<std::string> changed = changedFields(before, controlFields(c));
        if (k.iMe == 1)
        {
            EXPECT_TRUE(changed.empty()) << changed.size() << " fields changed, the first " << changed[0];
        }
        else
        {
            EXPECT_EQ(c->peMENoiseEstType[1], 5);
            EXPECT_EQ(c->pfNoiseScalingFactorME[1], 0.25f);
            EXPECT_EQ(c->piMaxFreqBinMe[1], 77);
            for (const std::string& name : changed)
                EXPECT_NE(name.find("[1]"), std::string::npos) << name;
        }
    }
}

// The page: building it writes nothing; the smoothing boxes; one column per
// channel and one row per reference; the detail boxes in their areas in
// order, hidden until their toggle buttons show them; the "Active" switch
// enabling the coupling groups; no layout fault with details shown
// (pictures for review).
TEST_F(MesigproNoiseredControlTest, PageShowsChannelsReferencesAndDetails)
{
    OverviewFontScope font;
    tCtl* c = makeControl("", 2, 2);
    ASSERT_NE(c, nullptr);
    const std::vector<ControlField> before = controlFields(c);
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl page(c, nullptr, nullptr);
    EXPECT_TRUE(changedFields(before, controlFields(c)).empty());
    EXPECT_EQ(page.smoothingBox(0)->suffix(), QStringLiteral(" dB / s"));
    EXPECT_EQ(page.smoothingBox(2)->suffix(), QStringLiteral(" dB"));
    EXPECT_NEAR(page.smoothingBox(1)->value(), 94.07, 0.005);
    ASSERT_EQ(page.channelBoxes().size(), 2);
    ASSERT_EQ(page.refBoxes().size(), 4);
    // Noise-estimation area: per channel its own, its signal reference's,
    // then its references' editors.
    QStringList titles;
    for (int n = 0; n < page.area(2)->count(); ++n)
        if (QGroupBox* g = qobject_cast<QGroupBox*>(page.area(2)->itemAt(n)->widget()))
            titles << g->title();
    EXPECT_EQ(titles, QStringList({"Ch. #0", "Ch. #0 (sigref)", "Ch. #0 - Ref. #0", "Ch. #0 - Ref. #1", "Ch. #1",
                                   "Ch. #1 (sigref)", "Ch. #1 - Ref. #0", "Ch. #1 - Ref. #1"}));
    EXPECT_EQ(page.area(0)->count(), 2);
    EXPECT_EQ(page.area(1)->count(), 4);

    ControlParametersRef* pRef = page.refBoxes()[1];  // channel 0, reference 1: not selected
    EXPECT_EQ(c->ppbRefSelected[0][1], 0);
    EXPECT_FALSE(pRef->errorCoupling()->isEnabled());
    EXPECT_FALSE(pRef->meCoupling()->adaptBox()->isEnabled() && pRef->meCoupling()->isEnabled());
    EXPECT_FALSE(pRef->errorCoupling()->adaptBox()->isEnabled());
    pRef->activeBox()->click();
    EXPECT_EQ(c->ppbRefSelected[0][1], 1);
    EXPECT_TRUE(pRef->errorCoupling()->isEnabled());
    EXPECT_TRUE(pRef->meCoupling()->isEnabled());
    EXPECT_TRUE(pRef->detailBox()->isHidden());
    EXPECT_EQ(pRef->toggleButton()->styleSheet(), controlToggleStyle(false));
    pRef->toggleButton()->click();
    EXPECT_FALSE(pRef->detailBox()->isHidden());
    EXPECT_EQ(pRef->toggleButton()->styleSheet(), controlToggleStyle(true));
    page.channelBoxes()[1]->toggleButton()->click();
    page.ownEditors()[0]->toggleButton()->click();
    page.refEditors()[1][0]->toggleButton()->click();
    EXPECT_FALSE(page.ownEditors()[0]->detailBox()->isHidden());
    pRef->meCoupling()->startBox()->setValue(6.0);
    EXPECT_NEAR(c->ppfCoupFactNoiseMEStartValue[0][1], 1.99526, 1e-5);

    for (int iWidth : {1600, 2400})
    {
        SCOPED_TRACE(iWidth);
        layoutFaultsAt(&page, iWidth, 900);
        const QStringList faults = layoutFaultsAt(&page, iWidth, 900);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        const QString file = reviewPicture(QStringLiteral("medsigpro_mesigpro_noisered_control_%1.png").arg(iWidth));
        if (!file.isEmpty())
            page.grab().save(file);
    }
}

}  // namespace gui_medsigpro_mesigpro_noisered_control_test
