// Breathing mask on the application side: the parameter objects write the
// whole "speechenh_breathmask.ini" (a full configuration written, read back
// into a fresh mask in another configuration folder, written again: every
// parameter and the text identical), and the tabs built offscreen on real
// masks (pages of the existing stages, overview blocks and "On" boxes, the
// gain page, the information pages).
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/agc.h"
#include "core/common/fd_equalizer.h"
#include "core/common/limiter.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/runtime/sal.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/eqmixer.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"
#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/breathmask/sigenh.h"
#include "core/speechenh/breathmask/specshift.h"
#include "gui/speechenh/breathmask/breathmask.h"
#include "gui/speechenh/breathmask/breathmask_tab.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"
#include "test_support.h"

namespace gui_speechenh_breathmask_breathmask_test {

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmask tBm;

// Every stage on: 3 microphones, 1 radio downlink, 1 TTS, 2 loudspeakers,
// 1 radio uplink, 1 recognizer output; the mixer routes microphone 0 to
// radio uplink 0 at -6 dB and microphone 2 to the ear loudspeaker at -6 dB.
const char* const kFull =
    "Active = true\r\nPreprocEnabled = true\r\nSigenhEnabled = true\r\nPostprocEnabled = true\r\n"
    "BasestationEnabled = true\r\nNumLspIn = 1\r\n"
    "PreprocActive = true\r\nPreprocHighpassLspEnabled = true\r\nPreprocHighpassMicEnabled = true\r\n"
    "PreprocHighpassRadioEnabled = true\r\nPreprocHighpassTtsEnabled = true\r\nPreprocAnaFBEnabled = true\r\n"
    "PreprocAnafbActive = true\r\n"
    "SigenhActive = true\r\nSigenhMicsigenhEnabled = true\r\nSigenhEqEnabled = true\r\n"
    "SigenhRadiosigenhEnabled = true\r\nSigenhTtssigenhEnabled = true\r\nSigenhTtssigenhActive = true\r\n"
    "SigenhMicsisgenhActive = true\r\nSigenhMicsigenhNoiseestEnabled = true\r\n"
    "EnabledSigenhMicsigenhNoiseestBasic = true\r\nSigenhMicsigenhFeedbackestEnabled = true\r\n"
    "SigenhMicsigenhBreathdetEnabled = true\r\nSigenhMicsigenhNoisefeedbsuppEnabled = true\r\n"
    "SigenhMicsigenhSpecshiftEnabled = true\r\nSigenhMicsigenhSpeccompEnabled = true\r\n"
    "SigenhMicsigenhNoisefeedbsuppActive = true\r\nSigenhMicsigenhNoiseFeedbSuppOverestNoisedB = 4.5\r\n"
    "SigenhMicsigenhSpectshiftActive = true\r\nSigenhMicsigenhSpectshiftShiftedSubbands = 3\r\n"
    "SigenhRadiosigenhActive = true\r\nSigenhRadiosigenhNoiseestEnabled = true\r\n"
    "EnabledSigenhRadiosigenhNoiseestBasic = true\r\nSigenhRadiosigenhNoisesuppEnabled = true\r\n"
    "SigenhRadiosigenhNoisesuppActive = false\r\nSigenhRadiosigenhBandwidthextEnabled = true\r\n"
    "SigenhRadiosigenhBandwidthextActive = true\r\n"
    "SigenhEqualizerCombinerActive = true\r\nSigenhEqLspEnabled = true\r\nSigenhEqRadioinEnabled = true\r\n"
    "SigenhEqRadiooutEnabled = true\r\nSigenhEqTtsEnabled = true\r\nSigenhEqRecogEnabled = true\r\n"
    "SigenhEqTtsActive = false\r\nSigenhMixerEnabled = true\r\n"
    "ActiveRadioUp0MicIn0 = true\r\nGainRadioUp0MicIn0 = -6\r\n"
    "ActiveEarLspMicIn2 = true\r\nGainEarLspMicIn2 = -6\r\nGainMaskLspRadioDown0 = 2.5\r\nActiveEarLsp1 = false\r\n"
    "PostprocActive = true\r\nPostprocSynfbEnabled = true\r\nPostprocSynfbActive = true\r\n"
    "PostprocAgcEnabled = true\r\nPostprocNdgcEnabled = true\r\nPostprocGainEnabled = true\r\n"
    "PostprocGainActive = true\r\nPostprocGainLsp0 = 6\r\nPostprocLimiterEnabled = true\r\n"
    "PostprocTdEqLoudspEnabled = true\r\nPostprocTdEqRadioEnabled = true\r\n";

// The text without the two lines that carry the time of writing.
QString timeless(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation")) ||
                                          l.startsWith(QStringLiteral("% Time of generation"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

class BreathmaskGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        psProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override
    {
        delete getPlotterCategoryRoot();
        for (tBm* ps : m_masks)
            EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFree(ps), 0);
        TovixAlgCoreProfilerDeinit(psProfiler, psRoot);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // A mask under a 44.1 kHz parent from this text, in configuration folder
    // number n of the test.
    tBm* make(const std::string& ini, int n = 0)
    {
        const std::string folder = m_dir.path().toStdString() + "/config" + std::to_string(n) + "/";
        QDir().mkpath(QString::fromStdString(folder));
        writeFileBytes(folder + "speechenh_breathmask.ini", ini);
        ScopedConfigPath config(folder);
        tBm* ps = TovixAlgCoreSpeechenhBreathmaskInit(psRoot, psProfiler, 64, 44100.0f, 3, 1, 1, 2, 1, 1);
        if (ps != nullptr)
            m_masks.push_back(ps);
        return ps;
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    QTemporaryDir m_dir;
    std::vector<tBm*> m_masks;
};

// Every parameter table of one module of the two masks.
void expectSameParameters(const char* pcWhat, const tTovixAlgCoreModuleType* psType, const void* pvA, const void* pvB,
                          float fs, int F)
{
    ASSERT_NE(pvA, nullptr) << pcWhat;
    ASSERT_NE(pvB, nullptr) << pcWhat;
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        const QStringList diff = paramDifferences(psType->ppsTables[t], pvA, pvB, fs, F);
        EXPECT_TRUE(diff.isEmpty()) << pcWhat << ": " << diff.join(QStringLiteral("; ")).toStdString();
    }
}

TEST_F(BreathmaskGuiTest, FullConfigurationRoundTripsThroughTheFile)
{
    tBm* a = make(kFull, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->psSigenh, nullptr);
    ASSERT_NE(a->psSigenh->psEq, nullptr);
    ASSERT_NE(a->psSigenh->psEq->psMixer, nullptr);
    const tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ma = a->psSigenh->psEq->psMixer;
    // The key forms: microphone 2 into the ear loudspeaker at -6 dB.
    EXPECT_NEAR(ma->ppfInToOutGain[2][1], 0.501, 5e-4);
    EXPECT_FLOAT_EQ(ma->ppfInToOutGain[0][2], 0.5011872f);
    // The switches of the noise suppression and the equalisers as the file
    // gives them (the test values below turn them over; the written file
    // must carry those).
    ASSERT_NE(a->psSigenh->psRadiosigenh, nullptr);
    ASSERT_NE(a->psSigenh->psRadiosigenh->psNoisesupp, nullptr);
    EXPECT_EQ(a->psSigenh->psRadiosigenh->psNoisesupp->bActive, 0);
    for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
    {
        tTovixAlgCoreCommonFdEqualizer* pea = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(a->psSigenh->psEq, e);
        ASSERT_NE(pea, nullptr) << e;
        EXPECT_EQ(pea->bActive, e == TOVIX_BREATHMASK_EQ_TTS ? 0 : 1) << e;
    }
    // The radio uplink's switch line and gains with two decimals, as the
    // file gives them (the test values below change them).
    {
        TovixAlgstructSpeechenhBreathmask params(a, nullptr);
        const QString fileText = params.generateIniText();
        EXPECT_TRUE(fileText.contains(QStringLiteral("\r\n      ActiveRadioUp0            = true\r\n")));
        EXPECT_TRUE(fileText.contains(QStringLiteral("\r\n      GainRadioUp0MicIn0     = -6.00\r\n")));
        EXPECT_TRUE(fileText.contains(QStringLiteral("\r\n      GainMaskLspMicIn1      = 0.00\r\n")));
    }
    // Every non-shape parameter of the mask's own stages away from what the
    // file gave (the writer must carry each of them).
    const float fsA = a->fSampleRate;
    const int FA = a->iFrameshift;
    struct Owner
    {
        const tTovixAlgCoreModuleType* psType;
        void* pv;
    };
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* pm = a->psSigenh->psMicsigenh;
    ASSERT_NE(pm, nullptr);
    const Owner owners[] = {
        {TovixAlgCoreSpeechenhBreathmaskGetType(), a},
        {TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), a->psPreproc},
        {TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), a->psSigenh},
        {TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(), pm},
        {TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppGetType(), pm->psNoisefeedbsupp},
        {TovixAlgCoreSpeechenhBreathmaskSpecshiftGetType(), pm->psSpecshift},
        {TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType(), pm->psFeedbackest},
        {TovixAlgCoreSpeechenhBreathmaskSpeccompGetType(), pm->psSpeccomp},
        {TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType(), a->psSigenh->psRadiosigenh},
        {TovixAlgCoreSpeechenhBreathmaskBandwidthextGetType(), a->psSigenh->psRadiosigenh->psBandwidthext},
        {TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), a->psSigenh->psEq},
        {TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerGetType(), a->psSigenh->psEq->psMixer},
        {TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), a->psPostproc},
        {TovixAlgCoreSpeechenhBreathmaskPostprocGainGetType(), a->psPostproc->psGain},
    };
    for (const Owner& o : owners)
    {
        ASSERT_NE(o.pv, nullptr) << o.psType->pcKey;
        for (int t = 0; t < o.psType->iNumTables; ++t)
            setParamTestValues(o.psType->ppsTables[t], o.pv, fsA, FA);
    }
    a->bBasestationEnabled = 1;
    QString text;
    {
        TovixAlgstructSpeechenhBreathmask params(a, nullptr);
        text = params.generateIniText();
    }
    // The base station is written although the signal enhancement exists.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\n   Basestation Enabled            = true\r\n")));

    tBm* b = make(text.toStdString(), 1);
    ASSERT_NE(b, nullptr);
    QString text2;
    {
        TovixAlgstructSpeechenhBreathmask params(b, nullptr);
        text2 = params.generateIniText();
    }
    EXPECT_EQ(timeless(text2).toStdString(), timeless(text).toStdString());

    const float fs = a->fSampleRate;
    const int F = a->iFrameshift;
    expectSameParameters("top", TovixAlgCoreSpeechenhBreathmaskGetType(), a, b, fs, F);
    expectSameParameters("pre-processing", TovixAlgCoreSpeechenhBreathmaskPreprocGetType(), a->psPreproc,
                         b->psPreproc, fs, F);
    expectSameParameters("signal enhancement", TovixAlgCoreSpeechenhBreathmaskSigenhGetType(), a->psSigenh,
                         b->psSigenh, fs, F);
    expectSameParameters("post-processing", TovixAlgCoreSpeechenhBreathmaskPostprocGetType(), a->psPostproc,
                         b->psPostproc, fs, F);
    expectSameParameters("gain", TovixAlgCoreSpeechenhBreathmaskPostprocGainGetType(), a->psPostproc->psGain,
                         b->psPostproc->psGain, fs, F);
    const tTovixAlgCoreSpeechenhBreathmaskSigenh* sa = a->psSigenh;
    const tTovixAlgCoreSpeechenhBreathmaskSigenh* sb = b->psSigenh;
    expectSameParameters("microphone enhancement", TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(),
                         sa->psMicsigenh, sb->psMicsigenh, fs, F);
    ASSERT_NE(sa->psMicsigenh, nullptr);
    expectSameParameters("suppression", TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppGetType(),
                         sa->psMicsigenh->psNoisefeedbsupp, sb->psMicsigenh->psNoisefeedbsupp, fs, F);
    expectSameParameters("shifting", TovixAlgCoreSpeechenhBreathmaskSpecshiftGetType(),
                         sa->psMicsigenh->psSpecshift, sb->psMicsigenh->psSpecshift, fs, F);
    expectSameParameters("feedback estimation", TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType(),
                         sa->psMicsigenh->psFeedbackest, sb->psMicsigenh->psFeedbackest, fs, F);
    expectSameParameters("breathing detection", TovixAlgCoreSpeechenhBreathmaskBreathdetGetType(),
                         sa->psMicsigenh->psBreathdet, sb->psMicsigenh->psBreathdet, fs, F);
    expectSameParameters("radio enhancement", TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType(), sa->psRadiosigenh,
                         sb->psRadiosigenh, fs, F);
    ASSERT_NE(sa->psRadiosigenh, nullptr);
    expectSameParameters("bandwidth extension", TovixAlgCoreSpeechenhBreathmaskBandwidthextGetType(),
                         sa->psRadiosigenh->psBandwidthext, sb->psRadiosigenh->psBandwidthext, fs, F);
    EXPECT_EQ(sb->psRadiosigenh->psNoisesupp->bActive, sa->psRadiosigenh->psNoisesupp->bActive);
    expectSameParameters("equaliser and combiner", TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(), sa->psEq,
                         sb->psEq, fs, F);
    for (int e = 0; e < TOVIX_BREATHMASK_EQ_COUNT; ++e)
    {
        tTovixAlgCoreCommonFdEqualizer* pea = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(sa->psEq, e);
        tTovixAlgCoreCommonFdEqualizer* peb = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(sb->psEq, e);
        ASSERT_NE(pea, nullptr) << e;
        ASSERT_NE(peb, nullptr) << e;
        EXPECT_EQ(pea->bActive, peb->bActive) << e;
        expectSameParameters(TovixAlgCoreSpeechenhBreathmaskSigenhEqName(e), TovixAlgCoreCommonFdEqualizerGetType(),
                             pea, peb, fs, F);
    }
    const tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* mb = sb->psEq->psMixer;
    ASSERT_NE(mb, nullptr);
    EXPECT_EQ(mb->bActive, ma->bActive);
    for (int i = 0; i < ma->iNumOut; ++i)
    {
        EXPECT_EQ(mb->pbOutActive[i], ma->pbOutActive[i]) << i;
        for (int j = 0; j < ma->iNumIn; ++j)
        {
            EXPECT_EQ(mb->ppbInToOutActive[j][i], ma->ppbInToOutActive[j][i]) << j << " " << i;
            EXPECT_EQ(mb->ppfInToOutGain[j][i], ma->ppfInToOutGain[j][i]) << j << " " << i;
        }
    }
    EXPECT_EQ(b->bBasestationEnabled, 1);
    EXPECT_FLOAT_EQ(b->psPostproc->psGain->pfGain[0], a->psPostproc->psGain->pfGain[0]);
}

// The top object registers the file, the category and the two spectra.
TEST_F(BreathmaskGuiTest, ParameterObjectRegistersItsSpectra)
{
    tBm* ps = make("SigenhEnabled = true\r\nPreprocEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pParent = new TovixPlotterCategory(QStringLiteral("Speech enhancement"), nullptr, true,
                                                             nullptr);
    TovixAlgstructSpeechenhBreathmask params(ps, pParent);
    EXPECT_TRUE(params.signalsRegistered());
    ASSERT_NE(params.category(), nullptr);
    EXPECT_EQ(params.category()->getFullName(), QStringLiteral("Speech enhancement.Breathing mask"));
    for (const char* pc : {"ppcLspOut", "ppcMicIn"})
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, pc), nullptr) << pc;
    EXPECT_NE(params.preproc(), nullptr);
    EXPECT_NE(params.sigenh(), nullptr);
    EXPECT_EQ(params.postproc(), nullptr);
}

// Only the post-processing: the other two blocks are disabled with unbound,
// disabled boxes; only the post-processing page exists.  With every stage,
// each block's box writes its stage's switch.
TEST_F(BreathmaskGuiTest, OverviewBlocksFollowTheStagesThatExist)
{
    tBm* ps = make("PostprocEnabled = true\r\nPostprocActive = true\r\n");
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixSpeechEnhBreathmask tab(ps, nullptr, nullptr);
        ASSERT_EQ(tab.tabs()->count(), 2);
        EXPECT_EQ(tab.tabs()->tabText(0), QStringLiteral("Main"));
        EXPECT_EQ(tab.tabs()->tabText(1), QStringLiteral("Synthesis filterbank and postprocessing"));
        const auto& blocks = tab.overview()->pushButtons();
        const auto& boxes = tab.overview()->checkBoxes();
        ASSERT_EQ(blocks.size(), 3u);
        ASSERT_EQ(boxes.size(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(blocks[size_t(i)]->isEnabled(), i == 2) << i;
            EXPECT_EQ(boxes[size_t(i)]->isEnabled(), i == 2) << i;
        }
    }
    tBm* full = make(kFull, 1);
    ASSERT_NE(full, nullptr);
    TabAlgoStructureTovixSpeechEnhBreathmask tab(full, nullptr, nullptr);
    tab.resize(1000, 600);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    ASSERT_EQ(tab.tabs()->count(), 4);
    T_BOOL* const flags[3] = {&full->psPreproc->bActive, &full->psSigenh->bActive, &full->psPostproc->bActive};
    const auto& boxes = tab.overview()->checkBoxes();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(*flags[i], 1) << i;
        QTest::mouseClick(boxes[size_t(i)], Qt::LeftButton, Qt::NoModifier,
                          QPoint(5, boxes[size_t(i)]->height() / 2));
        EXPECT_EQ(*flags[i], 0) << i;
    }
    // The signal-enhancement tab: its four pages and their blocks.
    auto* pSig = qobject_cast<TabAlgoStructureTovixSpeechEnhBreathmaskStage*>(tab.page("Signal enhancement"));
    ASSERT_NE(pSig, nullptr);
    for (const char* pc : {"Microphone signal enhancement", "Radio signal enhancement", "Tts signal enhancement",
                           "Equalizer and combiner"})
        EXPECT_NE(pSig->page(QString::fromLatin1(pc)), nullptr) << pc;
    for (auto* pBlock : pSig->overview()->pushButtons())
        EXPECT_TRUE(pBlock->isEnabled());
    // The post-processing tab: every page of the table.
    auto* pPost = qobject_cast<TabAlgoStructureTovixSpeechEnhBreathmaskStage*>(
        tab.page("Synthesis filterbank and postprocessing"));
    ASSERT_NE(pPost, nullptr);
    EXPECT_EQ(pPost->tabs()->count(), 8);
}

// The gains (level changes in dB, factors 10^(x/20)) and the cubic limiter's
// scales of a file
// reach the core, a gain it cannot use is refused with its warning and keeps
// 0 dB, and the writer gives them back in their lines, which a second mask
// reads to the same values and writes to the same text.
TEST_F(BreathmaskGuiTest, GainsAndCubicLimiterScalesRoundTripThroughTheFile)
{
    MessageCapture capture;
    tBm* a = make("PostprocEnabled = true\r\nPostprocActive = true\r\nPostprocGainEnabled = true\r\n"
                  "PostprocLimiterEnabled = true\r\nPostprocLimiterbCubicLimiterEnabled = true\r\n"
                  "PostprocGainLsp0 = 3\r\nPostprocGainLsp1 = 250\r\nPostprocGainRadio0 = -12.5\r\n"
                  "PostprocLimiterMaxInputScale = 0.75\r\nPostprocLimiterMaxOutputScale = 1.5\r\n",
                  0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->psPostproc, nullptr);
    const tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ga = a->psPostproc->psGain;
    ASSERT_NE(ga, nullptr);
    EXPECT_TRUE(capture.contains("speechenh_breathmask.ini: PostprocGainLsp1 = 250 cannot be used, keeping gain 0 dB.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
    EXPECT_NEAR(ga->pfGain[0], std::pow(10.0, 3.0 / 20.0), 2e-7);
    EXPECT_EQ(ga->pfGain[1], 1.0f);
    EXPECT_NEAR(ga->pfGainRadio[0], std::pow(10.0, -12.5 / 20.0), 5e-8);
    for (const tTovixAlgCoreCommonLimiter* psLim : {a->psPostproc->psLimiterLsp, a->psPostproc->psLimiterRadio})
    {
        ASSERT_NE(psLim, nullptr);
        ASSERT_NE(psLim->psCubicLimiter, nullptr);
        EXPECT_EQ(psLim->psCubicLimiter->fMaxInputScale, 0.75f);
        EXPECT_EQ(psLim->psCubicLimiter->fMaxOutputScale, 1.5f);
    }
    QString text;
    {
        TovixAlgstructSpeechenhBreathmask params(a, nullptr);
        text = params.generateIniText();
    }
    for (const char* pcLine : {"\r\n      Postproc Gain Lsp0   =   3\r\n", "\r\n      Postproc Gain Lsp1   =   0\r\n",
                               "\r\n      Postproc Gain Radio0 = -12.5\r\n",
                               "\r\n      Postproc Limiter MaxInputScale         = 0.75\r\n"
                               "      Postproc Limiter MaxOutputScale        = 1.5\r\n\r\n"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(pcLine))) << pcLine << "\n" << text.toStdString();

    tBm* b = make(text.toStdString(), 1);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->psPostproc->psGain, nullptr);
    EXPECT_EQ(b->psPostproc->psGain->pfGain[0], ga->pfGain[0]);
    EXPECT_EQ(b->psPostproc->psGain->pfGain[1], 1.0f);
    EXPECT_EQ(b->psPostproc->psGain->pfGainRadio[0], ga->pfGainRadio[0]);
    ASSERT_NE(b->psPostproc->psLimiterRadio->psCubicLimiter, nullptr);
    EXPECT_EQ(b->psPostproc->psLimiterRadio->psCubicLimiter->fMaxInputScale, 0.75f);
    EXPECT_EQ(b->psPostproc->psLimiterRadio->psCubicLimiter->fMaxOutputScale, 1.5f);
    QString text2;
    {
        TovixAlgstructSpeechenhBreathmask params(b, nullptr);
        text2 = params.generateIniText();
    }
    EXPECT_EQ(timeless(text2).toStdString(), timeless(text).toStdString());
}

// The breathing-mask example's gain lines (-3 and 0 dB) read into factors
// and written back are the same bytes, so a saved example stays unchanged.
TEST_F(BreathmaskGuiTest, TheExamplesGainLinesAreWrittenBackUnchanged)
{
    QFile file(QStringLiteral(TOVIX_SOURCE_DIR "/resources/examples/breathing_mask/speechenh_breathmask.ini"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString example = QString::fromLatin1(file.readAll());
    QStringList gainLines;
    // The repository keeps the file with either line end.
    for (QString line : example.split(QLatin1Char('\n')))
    {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().startsWith(QStringLiteral("Postproc Gain Lsp")))
            gainLines.append(line);
    }
    ASSERT_EQ(gainLines.size(), 2) << example.toStdString();
    tBm* ps = make(example.toStdString());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPostproc->psGain, nullptr);
    EXPECT_NEAR(ps->psPostproc->psGain->pfGain[0], std::pow(10.0, -3.0 / 20.0), 1e-7);
    QString text;
    {
        TovixAlgstructSpeechenhBreathmask params(ps, nullptr);
        text = params.generateIniText();
    }
    for (const QString& line : gainLines)
        EXPECT_TRUE(text.contains(QStringLiteral("\r\n") + line + QStringLiteral("\r\n"))) << line.toStdString();
}

// The gain page: rows for the loudspeakers and the radio uplink that exist;
// 6 dB (a level change, factor of the samples) writes 10^(6/20) and shows
// back as 6, the range ends at +-40 dB (factor 100).
TEST_F(BreathmaskGuiTest, GainPageWritesLevelDecibels)
{
    tBm* ps = make("PostprocEnabled = true\r\nPostprocGainEnabled = true\r\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPostproc->psGain, nullptr);
    TabAlgoStructureTovixSpeechEnhBreathmaskPostprocGain tab(ps->psPostproc->psGain, nullptr, nullptr);
    ASSERT_NE(tab.spinBox(2), nullptr);
    EXPECT_EQ(tab.label(0), QStringLiteral("Gain Lsp 0 [dB]"));
    EXPECT_EQ(tab.label(1), QStringLiteral("Gain Lsp 1 [dB]"));
    EXPECT_EQ(tab.label(2), QStringLiteral("Gain Radio 0 [dB]"));
    tab.spinBox(0)->setValue(6.0);
    EXPECT_NEAR(ps->psPostproc->psGain->pfGain[0], std::pow(10.0, 0.3), 1e-6);
    tab.spinBox(0)->updateValue();
    EXPECT_NEAR(tab.spinBox(0)->value(), 6.0, 1e-6);
    tab.spinBox(2)->setValue(55.0);
    EXPECT_EQ(tab.spinBox(2)->value(), 40.0);
    EXPECT_NEAR(ps->psPostproc->psGain->pfGainRadio[0], 100.0, 1e-3);
}

// Controls whose values no key of the file carries, left out: the switches
// of the filterbanks' pre- and de-emphasis and of the three suppression
// terms, the feedback delays (read from the feedback path files) and the
// breathing detection's switch (switched off again at load when code books
// are missing, as here).
bool carriedByNoKey(const QWidget* w, const tBm* ps)
{
    bool bInSuppression = false;
    for (const QObject* p = w->parent(); p != nullptr; p = p->parent())
        bInSuppression = bInSuppression || p->inherits("TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp");
    if (const auto* pSpin = qobject_cast<const TovixGuiSpinBox*>(w))
        return bInSuppression && pSpin->scale() == TOVIX_SCALE_INT;
    const auto* pBox = qobject_cast<const TovixGuiCheckBox*>(w);
    if (pBox == nullptr)
        return false;
    static const char* const kLabels[] = {"Pre-emphasis active", "De-emphasis active", "Noise suppression Active",
                                          "Feedback suppression Active", "Breathing suppression Active"};
    for (const char* pc : kLabels)
        if (pBox->text() == QLatin1String(pc))
            return true;
    const tTovixAlgCoreSpeechenhBreathmaskMicsigenh* pm = ps->psSigenh->psMicsigenh;
    return pm->psBreathdet != nullptr && pBox->flag() == &pm->psBreathdet->bActive;
}

// The settings a tab offers, in the order it built them: the controls bound
// to a module's fields, the section counts of biquad cascades and the
// values of the gain controls' pages.
std::vector<QWidget*> editableControls(QWidget* pTab, const tBm* ps)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : pTab->findChildren<QWidget*>())
    {
        const bool bBound = qobject_cast<TovixGuiSpinBox*>(w) != nullptr || qobject_cast<TovixGuiCheckBox*>(w) != nullptr ||
                            qobject_cast<TovixGuiCheckableGroupBox*>(w) != nullptr;
        bool bSections = false;
        for (const QObject* p = w->parent(); p != nullptr && qobject_cast<QSpinBox*>(w) != nullptr; p = p->parent())
            bSections = bSections || p->inherits("TabAlgoStructureTovixCommonBiquadPlot");
        // A gain control's values are the spin boxes named after their
        // fields (its plot's own boxes are no settings).
        bool bGainControl = false;
        for (const QObject* p = w->parent();
             p != nullptr && qobject_cast<QDoubleSpinBox*>(w) != nullptr && !w->objectName().isEmpty();
             p = p->parent())
            bGainControl = bGainControl || p->inherits("TabAlgoStructureTovixAgc");
        if (w->isEnabled() && !w->isHidden() && (bBound || bSections || bGainControl) && !carriedByNoKey(w, ps))
            controls.push_back(w);
    }
    return controls;
}

// What the control shows: the spin box's text, the box's state, the item.
QString shownValue(const QWidget* w)
{
    if (const auto* pSpin = qobject_cast<const QAbstractSpinBox*>(w))
        return pSpin->text();
    if (const auto* pBox = qobject_cast<const QCheckBox*>(w))
        return pBox->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (const auto* pGroup = qobject_cast<const QGroupBox*>(w))
        return pGroup->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    if (const auto* pCombo = qobject_cast<const QComboBox*>(w))
        return pCombo->currentText();
    return QString();
}

// The control, its label and the pages it sits on, for a failure message.
QString describe(const QWidget* w)
{
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QStringLiteral(" \"") + w->objectName() + QLatin1Char('"');
    if (const auto* pButton = qobject_cast<const QAbstractButton*>(w))
        text += QStringLiteral(" '") + pButton->text() + QLatin1Char('\'');
    for (const QObject* p = w->parent(); p != nullptr; p = p->parent())
        if (p->inherits("TovixWidget"))
            text += QStringLiteral(" in ") + QString::fromLatin1(p->metaObject()->className());
    return text;
}

// Moves the control away from what it shows, as a user would: one step up
// (down at the top of the range), the other state, the next item.
void changeControl(QWidget* w)
{
    if (auto* pDouble = qobject_cast<QDoubleSpinBox*>(w))
    {
        const double dStep = std::max(pDouble->singleStep(), std::pow(10.0, -pDouble->decimals()));
        pDouble->setValue(pDouble->value() + dStep <= pDouble->maximum() ? pDouble->value() + dStep
                                                                         : pDouble->value() - dStep);
    }
    else if (auto* pInt = qobject_cast<QSpinBox*>(w))
        pInt->setValue(pInt->value() < pInt->maximum() ? pInt->value() + 1 : pInt->value() - 1);
    else if (auto* pBox = qobject_cast<QCheckBox*>(w))
        pBox->click();
    else if (auto* pGroup = qobject_cast<QGroupBox*>(w))
        pGroup->setChecked(!pGroup->isChecked());
    else if (auto* pCombo = qobject_cast<QComboBox*>(w))
        pCombo->setCurrentIndex((pCombo->currentIndex() + 1) % pCombo->count());
}

// Everything the breathing mask's tabs let a user change survives saving
// and loading (the gain controls' smoothing constants too): each control of
// the full mask is moved away from its value,
// the file is written, a fresh mask is read from it in another folder, and
// its tabs show the same values in every control.
TEST_F(BreathmaskGuiTest, EveryTabSettingSurvivesSaveAndReload)
{
    tBm* a = make(kFull, 0);
    ASSERT_NE(a, nullptr);
    QStringList edited;
    QString text;
    {
        TabAlgoStructureTovixSpeechEnhBreathmask tab(a, nullptr, nullptr);
        // Listed again after each change: a change may rebuild controls
        // (the sections of a biquad cascade).
        for (size_t i = 0; i < editableControls(&tab, a).size(); ++i)
            changeControl(editableControls(&tab, a)[i]);
        for (QWidget* w : editableControls(&tab, a))
            edited << describe(w) + QStringLiteral(": ") + shownValue(w);
        TovixAlgstructSpeechenhBreathmask params(a, nullptr);
        text = params.generateIniText();
    }
    ASSERT_GT(edited.size(), 0);
    tBm* b = make(text.toStdString(), 1);
    ASSERT_NE(b, nullptr);
    TabAlgoStructureTovixSpeechEnhBreathmask tab(b, nullptr, nullptr);
    QStringList reloaded;
    for (QWidget* w : editableControls(&tab, b))
        reloaded << describe(w) + QStringLiteral(": ") + shownValue(w);
    ASSERT_EQ(reloaded.size(), edited.size()) << edited.join(QLatin1Char('\n')).toStdString() << "\n---\n"
                                              << reloaded.join(QLatin1Char('\n')).toStdString();
    for (int i = 0; i < edited.size(); ++i)
        EXPECT_EQ(reloaded[i].toStdString(), edited[i].toStdString()) << "control " << i;
}

// Every information page a breathing-mask tab names is compiled in.
TEST(BreathmaskInfoPages, NamedPagesExist)
{
    for (const char* pc : {":/res/gui_pc_algstruct_speechenh_breath_mask_overview.html",
                           ":/res/gui_pc_algstruct_speechenh_breath_mask_sigenh.html",
                           ":/res/gui_pc_algstruct_speechenh_breath_mask_sigenh_micsigenh.html",
                           ":/res/gui_pc_algstruct_speechenh_breath_mask_sigenh_micsigenh_breathdet.html",
                           ":/res/gui_pc_algstruct_speechenh_breath_mask_micsigenh_feedest.html",
                           ":/res/gui_pc_algstruct_speechenh_breath_mask_micsigenh_supp.html",
                           ":/res/gui_pc_common_biquad.html"})
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(pc))) << pc;
}

}  // namespace

}  // namespace gui_speechenh_breathmask_breathmask_test
