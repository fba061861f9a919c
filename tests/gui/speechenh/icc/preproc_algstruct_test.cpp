// Parameter objects of the ICC pre-processing against a real pre-processing,
// the real signal registry and a real plot tree: the category with its
// scenarios and children, the channel assignments, buffers without storage,
// failed registrations; and the pre-processing section of the ICC file:
// literal lines, layout, and a round trip through the real reader into a
// fresh pre-processing whose text comes out identical but for the keys the
// reader does not take.

#include "gui/speechenh/icc/preproc_algstruct.h"

#include <QStringList>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/common/fixedbf.h"
#include "gui/common/biquad.h"
#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "gui/speechenh/icc/calibration_algstruct.h"
#include "gui/speechenh/icc/sigana_algstruct.h"
#include "plotter/plot_channel.h"
#include "plotter/plotter_scenario.h"
#include "preproc_gui_fixture.h"

namespace gui_speechenh_icc_preproc_algstruct_test {

namespace
{

// Child nodes of a node in the order they were made (the tree's chain
// holds the newest first).
std::vector<TovixPlotterCategory*> children(const TovixPlotterCategory* pNode)
{
    std::vector<TovixPlotterCategory*> list;
    for (TovixPlotterCategory* n = getPlotterCategoryRoot(); n != nullptr; n = n->getNext())
        if (n->getParent() == pNode)
            list.insert(list.begin(), n);
    return list;
}

std::string names(const std::vector<TovixPlotterCategory*>& nodes)
{
    std::string text;
    for (const TovixPlotterCategory* n : nodes)
        text += (text.empty() ? "" : "|") + n->getName().toStdString();
    return text;
}

std::set<std::string> salNames(const tTovixAlgCoreMemManagement* psMem)
{
    std::set<std::string> set;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
        set.insert(e->pcName);
    return set;
}

// The description of what plot channel c shows, "" when it shows nothing.
std::string channelShows(TovixPlotterScenario* p, int c)
{
    const int s = p->getChannel(c)->getSignalIndex();
    return s < 0 ? std::string() : p->getSignalDescription(s).toStdString();
}

QStringList lines(const QString& text)
{
    QStringList list = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(list.last(), QString()) << "the text ends with CR LF";
    list.removeLast();
    return list;
}

// The key a line gives after the reader removed its blanks ("" for none).
std::string keyOf(const QString& line)
{
    const int iEq = line.indexOf(QLatin1Char('='));
    if (iEq < 0 || line.trimmed().startsWith(QLatin1Char('%')))
        return std::string();
    QString key = line.left(iEq);
    key.remove(QLatin1Char(' '));
    return key.toStdString();
}

}  // namespace

class PreprocAlgstruct : public PreprocGuiTest
{
};

// Every sub-module on: the category holds both analyses (seven children
// each), the calibration and the spectra, in the order they are made.
TEST_F(PreprocAlgstruct, CategoryScenariosAndChildren)
{
    make("");
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    ASSERT_NE(object.category(), nullptr);
    EXPECT_EQ(object.category()->getName(), QStringLiteral("Preprocessing"));
    EXPECT_EQ(object.category()->getParent(), tree.parent);
    const std::vector<TovixPlotterCategory*> top = children(object.category());
    EXPECT_EQ(names(top), "Signal analysis microphone|Signal analysis reference|Calibration|Spectra");
    const std::string kChildren = "Mean value|Extrema|Magnitude estimation|Crest factor|VAD|Clipping|Diagnosis";
    ASSERT_GE(top.size(), 2u);
    EXPECT_EQ(names(children(top[0])), kChildren);
    EXPECT_EQ(names(children(top[1])), kChildren);
    for (const TovixPlotterCategory* n : top)
        EXPECT_TRUE(n->isScenario()) << n->getName().toStdString();
    ASSERT_NE(object.siganaMic(), nullptr);
    EXPECT_TRUE(object.siganaMic()->isComplete());
    EXPECT_TRUE(object.calibration()->isComplete());
    EXPECT_NE(object.highpassMic(), nullptr);
    EXPECT_NE(object.highpassRef(), nullptr);
    EXPECT_NE(object.highpassPhone(), nullptr);
    // The pre-emphasis object stands for the first enabled filterbank.
    ASSERT_NE(object.preEmphasis(), nullptr);
    EXPECT_EQ(object.preEmphasis()->biquad(), ps->psAnaFBMic->psPreEmphasis);

    // The analysis registers its fifteen buffers in its own context.
    EXPECT_EQ(salNames(ps->psSiganaMic->psMemManagement),
              (std::set<std::string>{"ppfSigOptForPlot", "pfNoiseEst", "pfMean", "pfMaxMag", "pfVad", "pfPeakMin",
                                     "pfPeakMax", "pfClippingDet", "pfCrestFac", "pfCrestfactorIfVad",
                                     "pfShortTermMag", "pfLongTermMag", "pbMean", "pbClipping",
                                     "pbChannelAvailable"}));
    EXPECT_EQ(salNames(ps->psCalibration->psMemManagement),
              (std::set<std::string>{"ppfCalibrationFactor", "ppfNoiseEstMag"}));
    // Display in dB for the magnitudes, the noise estimate and the crest factors.
    TovixPlotterScenario* pMic = object.siganaMic()->scenario();
    ASSERT_EQ(pMic->getNumSignals(), 15);
    std::string dB;
    for (int s = 0; s < pMic->getNumSignals(); ++s)
        if (pMic->getSignal(s) != nullptr && pMic->getChannel(0) != nullptr)
        {
            pMic->setChannelSignal(0, s);
            if (pMic->getChannel(0)->getDisplayMode() == 2)
                dB += (dB.empty() ? "" : "|") + pMic->getSignalDescription(s).toStdString();
        }
    EXPECT_EQ(dB, "Noise estimate|Crest factor|Crest factor during voice activity|Short-term magnitude|"
                  "Long-term magnitude");
}

// Spectra: with 4 microphones and 3 plot channels, channel i shows
// microphone i; the calibration scenario spreads factors and noise over the
// channels.
TEST_F(PreprocAlgstruct, SpectraShowTheFirstMicrophones)
{
    make("");
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    TovixPlotterScenario* p = object.spectra();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getNumChannels(), 3);
    EXPECT_EQ(p->getNumSignals(), 1);
    EXPECT_EQ(p->getYAxisLogMin(), -100.0f);
    EXPECT_EQ(p->getYAxisLogMax(), 0.0f);
    for (int c = 0; c < 3; ++c)
    {
        TovixPlotterChannel* pc = p->getChannel(c);
        EXPECT_EQ(channelShows(p, c), "Input microphone spectra (before fixed beamformer)");
        EXPECT_TRUE(pc->isActive());
        ASSERT_EQ(pc->getAxisKind(0), TOVIX_SAL_AXIS_MICROPHONE);
        EXPECT_EQ(*pc->getDimSelection(0), c);
        EXPECT_EQ(pc->getDimSize(0), 4);
    }
    TovixPlotterScenario* pCal = object.calibration()->scenario();
    ASSERT_NE(pCal, nullptr);
    EXPECT_EQ(pCal->getYAxisLogMin(), -80.0f);
    EXPECT_EQ(pCal->getYAxisLogMax(), 15.0f);
    EXPECT_EQ(channelShows(pCal, 0), "Calibration factor");
    EXPECT_EQ(channelShows(pCal, 1), "Noise estimate");
    EXPECT_EQ(channelShows(pCal, 2), "Calibration factor");
    EXPECT_EQ(*pCal->getChannel(2)->getDimSelection(0), 1);
}

// Children spread their signals over the plot channels: channel k shows
// signal k mod n of the list, element k / n; the y limits are the child's.
TEST_F(PreprocAlgstruct, ChildScenariosDistributeTheirSignals)
{
    make("");
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    struct Case
    {
        int iChild;
        float fLinMin, fLinMax, fLogMin, fLogMax;
        std::vector<std::string> shows;  // channels 0 .. 2
        std::vector<int> elements;
    };
    const Case cases[] = {
        {0, -0.2f, 1.1f, -50.0f, 20.0f, {"Input signal", "Mean value", "Result: mean ok"}, {0, 0, 0}},
        {1, -1.0f, 1.0f, -50.0f, 20.0f, {"Input signal", "Maximum peak value", "Minimum peak value"}, {0, 0, 0}},
        {2, -0.4f, 0.4f, -50.0f, 0.0f, {"Input signal", "Short-term magnitude", "Long-term magnitude"}, {0, 0, 0}},
        {3, -0.4f, 0.4f, -50.0f, 50.0f, {"Input signal", "Maximim magnitude", "Long-term magnitude"}, {0, 0, 0}},
        {4, -0.2f, 1.1f, -50.0f, 0.0f, {"Input signal", "Voice activity", "Short-term magnitude"}, {0, 0, 0}},
        {5, -0.4f, 15.0f, -50.0f, 20.0f, {"Input signal", "Clipping detection", "Result: clipping occured"},
         {0, 0, 0}},
        {6, -0.4f, 1.1f, -10.0f, 50.0f, {"Voice activity", "Result: mean ok", "Result: channel ok"}, {0, 0, 0}},
    };
    for (const TovixAlgstructSpeechenhIccSigana* pObject : {object.siganaMic(), object.siganaRef()})
        for (const Case& c : cases)
        {
            TovixPlotterScenario* p = pObject->childScenario(c.iChild);
            ASSERT_NE(p, nullptr);
            SCOPED_TRACE(p->getName().toStdString());
            EXPECT_EQ(p->getYAxisLinMin(), c.fLinMin);
            EXPECT_EQ(p->getYAxisLinMax(), c.fLinMax);
            EXPECT_EQ(p->getYAxisLogMin(), c.fLogMin);
            EXPECT_EQ(p->getYAxisLogMax(), c.fLogMax);
            ASSERT_EQ(p->getNumChannels(), 3);
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_EQ(channelShows(p, k), c.shows[size_t(k)]) << k;
                EXPECT_EQ(*p->getChannel(k)->getDimSelection(0), c.elements[size_t(k)]) << k;
            }
        }
    // With more plot channels the diagnosis list wraps: channel k shows
    // signal k mod 6 of channel k / 6.
    TovixPlotterScenario* pDiag = object.siganaMic()->childScenario(6);
    while (pDiag->getNumChannels() < 8)
        pDiag->addChannel();
    const std::vector<int> list = {4, 12, 14, 7, 8, 9};  // positions in the registration list
    std::vector<int> indices;
    for (int i : list)
        indices.push_back(object.siganaMic()->signalIndex(i));
    pDiag->distributeSignals(ps->psSiganaMic->iNumChannels, indices[0], indices[1], indices[2], indices[3],
                             indices[4], indices[5]);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_EQ(pDiag->getChannel(k)->getSignalIndex(), indices[size_t(k % 6)]) << k;
        EXPECT_EQ(*pDiag->getChannel(k)->getDimSelection(0), k / 6) << k;
    }
}

// Buffers without storage (no min./max. tracking, no noise estimation) are
// neither registered nor offered; nothing is reported missing.
TEST_F(PreprocAlgstruct, BuffersWithoutStorageAreSkipped)
{
    make("EnabledPreprocSignalAnaMicMinMax = false\r\nEnabledPreprocSignalAnaMicNoiseEst = false\r\n");
    ASSERT_EQ(ps->psSiganaMic->ppfSigOptForPlot, nullptr);
    ASSERT_EQ(ps->psSiganaMic->pfNoiseEst, nullptr);
    MessageCapture messages;
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    const std::set<std::string> sal = salNames(ps->psSiganaMic->psMemManagement);
    EXPECT_EQ(sal.count("ppfSigOptForPlot"), 0u);
    EXPECT_EQ(sal.count("pfNoiseEst"), 0u);
    EXPECT_EQ(sal.size(), 13u);
    EXPECT_TRUE(object.siganaMic()->isComplete());
    EXPECT_EQ(object.siganaMic()->scenario()->getNumSignals(), 13);
    EXPECT_EQ(object.siganaMic()->signalIndex(0), -1);
    EXPECT_EQ(object.siganaMic()->signalIndex(1), -1);
    EXPECT_FALSE(messages.contains("Could not find")) << messages.dump();
    // The "Mean value" child starts with the mean, the input being absent.
    EXPECT_EQ(channelShows(object.siganaMic()->childScenario(0), 0), "Mean value");
    // The reference analysis keeps both.
    EXPECT_EQ(salNames(ps->psSiganaRef->psMemManagement).size(), 15u);
}

// The first failed registration stops the rest of its list; the scenarios
// still exist and report every buffer they cannot find.  A failed spectra
// registration leaves no "Spectra" scenario.
TEST_F(PreprocAlgstruct, FailedRegistrationStopsTheRest)
{
    make("");
    const T_INT iFrameshift = ps->psSiganaMic->iFrameshift;
    const T_INT iBins = ps->iNumBins;
    ps->psSiganaMic->iFrameshift = -1;  // the input signal's sample dimension is invalid
    ps->iNumBins = -1;
    {
        MessageCapture messages;
        PreprocPlotTree tree;
        TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
        EXPECT_FALSE(object.siganaMic()->isComplete());
        EXPECT_TRUE(salNames(ps->psSiganaMic->psMemManagement).empty());
        EXPECT_EQ(object.siganaMic()->scenario()->getNumSignals(), 0);
        EXPECT_EQ(messages.count("Could not find signal", TOVIX_MESSAGE_ERROR), 15) << messages.dump();
        EXPECT_TRUE(object.siganaRef()->isComplete());
        EXPECT_EQ(object.spectra(), nullptr);
        EXPECT_EQ(names(children(object.category())),
                  "Signal analysis microphone|Signal analysis reference|Calibration");
    }
    ps->psSiganaMic->iFrameshift = iFrameshift;
    ps->iNumBins = iBins;
}

// Only the reference analysis and no filterbank but the reference one.
TEST_F(PreprocAlgstruct, OnlyTheReferenceAnalysis)
{
    make("EnabledSignalAnaMic = false\r\nEnabledCalibration = false\r\nEnabledAnaFBMic = false\r\n"
         "EnabledBeamform = false\r\n");
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    EXPECT_EQ(names(children(object.category())), "Signal analysis reference|Spectra");
    EXPECT_EQ(object.siganaMic(), nullptr);
    EXPECT_EQ(object.calibration(), nullptr);
    ASSERT_NE(object.preEmphasis(), nullptr);
    EXPECT_EQ(object.preEmphasis()->biquad(), ps->psAnaFBRef->psPreEmphasis);
}

// ------------------------------------------------------------- INI text

// With every sub-module off the section is the heading, the Active line
// and the switches.
TEST_F(PreprocAlgstruct, SectionWithEverySubModuleOff)
{
    make("EnabledSignalAnaMic = false\r\nEnabledSignalAnaRef = false\r\nEnabledHighpassMic = false\r\n"
         "EnabledHighpassRef = false\r\nEnabledHighpassPhone = false\r\nEnabledAnaFBMic = false\r\n"
         "EnabledAnaFBRef = false\r\nEnabledAnaFBPhone = false\r\nEnabledCalibration = false\r\n"
         "EnabledRefSigSel = false\r\nEnabledBeamform = false\r\nActivePreproc = false\r\n");
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    const std::string rule = "%" + std::string(113, '-');
    const std::string expected = rule + "\r\n% ICC module: preprocessing and analysis filterbank \r\n" + rule +
                                 "\r\nActive Preproc = false\r\n\r\n"
                                 "Enabled SignalAnaMic   = false\r\nEnabled SignalAnaRef   = false\r\n"
                                 "Enabled HighpassMic    = false\r\nEnabled HighpassRef    = false\r\n"
                                 "Enabled HighpassPhone  = false\r\nEnabled AnaFBMic       = false\r\n"
                                 "Enabled AnaFBRef       = false\r\nEnabled AnaFBPhone     = false\r\n"
                                 "Enabled Calibration    = false\r\nEnabled RefSigSel      = false\r\n"
                                 "Enabled Beamform       = false\r\n\r\n";
    EXPECT_EQ(object.writeIniSection().toStdString(), expected);
}

// Literal lines of the full section at the core defaults, and the rules:
// 114 characters each, the three-blank rule with a trailing blank 115, the
// short one 113.
TEST_F(PreprocAlgstruct, LiteralLinesAndRules)
{
    make("");
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    ps->psCalibration->fMaxCalibration = 123.45f;  // wider than its six characters
    const QStringList list = lines(object.writeIniSection());
    const char* const kExpected[] = {
        "      SignalAna Mic SmoothingTimeCostant Mean = 10.00",
        "      SignalAna Mic MinAndMaxTrackingResolutionTime =   0.10",
        "      SignalAna Mic Clipping AllowedMistakesInTime  =   10",
        "      SignalAna Mic NoiseEstDecrease = 10.00",
        "      SignalAna Mic NoiseEstIncrease =  1.50",
        "      SignalAna Ref ShortTermMag MinLim              = -100.00",
        "      SignalAna Ref Mean Limit                       =    0.01",
        "      SignalAna Ref ClippingLimit                   =    0.50",
        "      SignalAna Ref VadDistance = 2.00",
        "      SignalAna Ref LongTermMagTimeconst  = 10.00",
        "      SignalAna Ref ShortTermMagTimeconst = 25.00",
        "   Enabled PreprocSignalAna Mic ProbDensEst  = false",
        "      Active PreprocSignalAna Ref ProbDensEst = false",
        "   Active PreprocMicSignalAna = true",
        "   Active Preproc MicHighpass = true",
        "   Active Preproc PhoneHighpass = true",
        "   PreDeEmphaseNumBiquads =  1",
        "   Active Preproc Beamformer = true",
        "      Preproc Fixedbf Num Arrays =  2",
        "      Fixedbf Num Mic Per Array1 =  2",
        "      IccPreProcBeam Fixedbf Num Beams Per Array0 =  1",
        "      IccPreProcBeam Fixedbf Sen Pos Array0Sen0Coordinate0 =  0",
        "      IccPreProcBeam Fixedbf Sen Pos Array0Sen1Coordinate2 = 0.05",
        "      IccPreProcBeam Fixedbf Signal Source Pos Array 1Beam0Coordinate2 = 0.5",
        "      IccPreProcBeam Fixedbf Window =  0",
        "   Preproc Calibration MaxCalibration = 123.45",
        "   Preproc Calibration IncDec         =  10.00",
        "   PreProc Calibration NumReferenceGroups = 1",
        "   PreProc Calibration GroupMicrophone1   = 0",
        "   Active RefSigSel = true",
        "      PreProc RefSigSel Fb Ec Ref Out 1 InMap   = 1",
        "      PreProc RefSigSel Music Ref Out 0 InMap   = 0",
    };
    for (const char* pcLine : kExpected)
        EXPECT_TRUE(list.contains(QLatin1String(pcLine))) << pcLine;
    int iRules = 0;
    for (const QString& l : list)
        if (l.trimmed().startsWith(QLatin1String("%-")))
        {
            ++iRules;
            const int iLength = l.length();
            EXPECT_TRUE(iLength == 114 || (iLength == 115 && l.endsWith(QLatin1Char(' '))) ||
                        (iLength == 113 && l.startsWith(QLatin1String("   %"))))
                << l.toStdString();
        }
    EXPECT_GT(iRules, 40);
    // No line carries a lone CR or LF.
    for (const QString& l : list)
        EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n')));
}

// Written from edited structs, read back by the real reader into a fresh
// pre-processing and written again: identical but for the switches the
// reader does not take, which come back at their defaults.  The
// beamformer's switch survives.
TEST_F(PreprocAlgstruct, SectionRoundTripsThroughTheReader)
{
    make("SignalAnaMicSmoothingTimeCostantMean = 12\r\nSignalAnaRefClippingAllowedMistakesInTime = 7\r\n"
         "SignalAnaMicMinAndMaxTrackingTime = 3\r\nSignalAnaMicVadDistance = 4.5\r\n"
         "PreprocCalibrationMaxCalibration = 6\r\nPreProcCalibrationNumReferenceGroups = 2\r\n"
         "PreProcCalibrationGroupMicrophone1 = 1\r\nPreDeEmphaseNumBiquads = 2\r\nHighpassMicNumBiquads = 2\r\n"
         "IccPreProcBeamFixedbfWindow = 2\r\nPreProcRefSigSelFbEcRefOut0InMap = 1\r\n");
    QString qFirst;
    {
        PreprocPlotTree tree;
        TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
        // Edits as the tabs make them.
        ps->psSiganaMic->bActive = 0;
        ps->psSiganaRef->bActiveVAD = 0;
        ps->psSiganaMic->fNoiseEstDecFactor = 0.99f;
        ps->psCalibration->fIncDec = 20.0f;
        ps->psFixedbf->bActive = 0;
        ps->psAnaFBRef->bActive = 0;
        ps->psFixedbf->psBeamformer->ppfSenPos[1][5] = 0.125f;
        // Switches no reader takes.
        ps->psHighpassRef->bActive = 0;
        ps->psHighpassPhone->bActive = 0;
        ps->psSiganaMic->bEnabledProbDensEst = 1;
        ps->psSiganaRef->bActiveProbDensEst = 1;
        qFirst = object.writeIniSection();
    }
    release();
    make(qFirst.toStdString());
    QString qSecond;
    {
        PreprocPlotTree tree;
        TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
        qSecond = object.writeIniSection();
    }
    EXPECT_EQ(ps->psFixedbf->bActive, 0);
    EXPECT_EQ(ps->psCalibration->iNumReferenceGroups, 2);
    const QStringList a = lines(qFirst), b = lines(qSecond);
    ASSERT_EQ(a.size(), b.size());
    std::set<std::string> differing;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
        {
            differing.insert(keyOf(a[i]));
            EXPECT_EQ(keyOf(a[i]), keyOf(b[i]));
        }
    EXPECT_EQ(differing, (std::set<std::string>{"ActivePreprocRefHighpass", "ActivePreprocPhoneHighpass",
                                                "EnabledPreprocSignalAnaMicProbDensEst",
                                                "ActivePreprocSignalAnaRefProbDensEst"}));
    EXPECT_TRUE(b.contains(QStringLiteral("   Active Preproc Beamformer = false")));
    EXPECT_TRUE(b.contains(QStringLiteral("   Active PreprocMicSignalAna = false")));
    EXPECT_TRUE(b.contains(QStringLiteral("      IccPreProcBeam Fixedbf Sen Pos Array1Sen1Coordinate2 = 0.125")));
    // The file parts the reader does take, but the four, are the same text.
    int iKeys = 0;
    for (const QString& l : a)
        iKeys += keyOf(l).empty() ? 0 : 1;
    EXPECT_GT(iKeys, 150);
}

// Edge cases of the section: the pre-emphasis count of the only enabled
// filterbank, no music references, a calibration without microphones.
TEST_F(PreprocAlgstruct, SectionEdgeCases)
{
    PreprocSizes sizes;
    sizes.aiRefInternal[1] = 0;
    make("EnabledAnaFBMic = false\r\nEnabledAnaFBPhone = false\r\nEnabledBeamform = false\r\n"
         "PreDeEmphaseNumBiquads = 2\r\n",
         sizes);
    ASSERT_EQ(ps->psAnaFBRef->iNumBiquads, 2);
    {
        PreprocPlotTree tree;
        TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
        const int iMics = ps->psCalibration->iNumMics;
        ps->psCalibration->iNumMics = 0;
        const QStringList list = lines(object.writeIniSection());
        ps->psCalibration->iNumMics = iMics;
        // The pre-emphasis heading follows the reference filterbank block.
        const int iRef = list.indexOf(QStringLiteral("   Active Preproc RefAnaFB = true"));
        ASSERT_GE(iRef, 0);
        EXPECT_EQ(list[iRef + 1], QString());
        EXPECT_TRUE(list[iRef + 2].startsWith(QLatin1String("   %---")));
        EXPECT_EQ(list[iRef + 3],
                  QStringLiteral("   % Global parameters for all analysis filterbanks: pre-emphase filters "));
        EXPECT_EQ(list[iRef + 5], QStringLiteral("   PreDeEmphaseNumBiquads =  2"));
        // No microphone group lines: the group count and two blank lines.
        const int iGroups = list.indexOf(QStringLiteral("   PreProc Calibration NumReferenceGroups = 1"));
        ASSERT_GE(iGroups, 0);
        EXPECT_EQ(list[iGroups + 1], QString());
        EXPECT_EQ(list[iGroups + 2], QString());
        EXPECT_TRUE(list[iGroups + 3].startsWith(QLatin1String("   %---")));
        // Without music references the block ends after the blank line that
        // follows the echo-and-feedback mapping.
        EXPECT_EQ(list[list.size() - 2], QStringLiteral("      PreProc RefSigSel Fb Ec Ref Out 1 InMap   = 1"));
        EXPECT_EQ(list.last(), QString());
        EXPECT_FALSE(list.contains(QStringLiteral("      % --- Mapping for music reference channels ")));
    }
}

// Without microphones the "Spectra" scenario exists and holds no signal.
TEST_F(PreprocAlgstruct, NoMicrophonesGiveEmptySpectra)
{
    PreprocSizes sizes;
    sizes.iMics = 0;
    sizes.iMicsInternal = 0;
    make("", sizes);
    PreprocPlotTree tree;
    TovixAlgstructSpeechenhIccPreproc object(ps, tree.parent);
    ASSERT_NE(object.spectra(), nullptr);
    EXPECT_EQ(object.spectra()->getNumSignals(), 0);
    EXPECT_EQ(names(children(object.category())), "Signal analysis reference|Spectra");
}

}  // namespace gui_speechenh_icc_preproc_algstruct_test
