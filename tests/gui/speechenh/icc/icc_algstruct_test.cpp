// ICC parameter object over a real ICC top, the real signal registry and a
// real plot tree: registration order of the ICC's buffers, the categories
// and scenarios with their channel assignments, part objects made only under
// their flags (stand-ins for the parts whose objects come from a factory),
// and the family factory the application installs.

#include "gui/speechenh/icc/icc_algstruct.h"

#include <vector>

#include "core/speechenh/speechenh.h"
#include "gui/speechenh/icc/fctest_algstruct.h"
#include "gui/speechenh/icc/postproc_algstruct.h"
#include "gui/speechenh/speechenh_algstruct.h"
#include "ini/ini_registry.h"
#include "plotter/plot_channel.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_scenario.h"
#include "icc_gui_fixture.h"

namespace gui_speechenh_icc_icc_algstruct_test {

namespace
{

using Part = TovixAlgstructSpeechenhIcc::Part;

// Stands in for a part object that another library builds: records how it
// was made and gives a one-line section.
class PartStub final : public TovixAlgstructConfigIni
{
public:
    PartStub(QString qName, TovixPlotterCategory* pCategory) : name(std::move(qName)), category(pCategory) {}
    QString generateIniText() const override { return QStringLiteral("% stub ") + name + QStringLiteral("\r\n"); }
    QString name;
    TovixPlotterCategory* category;
};

void installStubs()
{
    const std::pair<Part, const char*> aParts[] = {
        {Part::SplitterEq, "splitter"}, {Part::AdditionalOutputs, "addout"}, {Part::PhoneSigEnh, "phone"}};
    for (const auto& p : aParts)
    {
        const QString name = QString::fromLatin1(p.second);
        TovixAlgstructSpeechenhIcc::setPartFactory(
            p.first, [name](tTovixAlgCoreSpeechenhIcc*, TovixPlotterCategory* pCategory) {
                return std::make_shared<PartStub>(name, pCategory);
            });
    }
}

void removeStubs()
{
    for (Part p : {Part::SplitterEq, Part::AdditionalOutputs, Part::PhoneSigEnh})
        TovixAlgstructSpeechenhIcc::setPartFactory(p, nullptr);
}

class IccAlgstruct : public IccGuiTest
{
protected:
    void TearDown() override
    {
        removeStubs();
        IccGuiTest::TearDown();
    }
};

QStringList signalDescriptions(const TovixPlotterScenario* p)
{
    QStringList list;
    for (int s = 0; s < p->getNumSignals(); ++s)
        list << p->getSignalDescription(s);
    return list;
}

TovixPlotterScenario* scenario(const TovixPlotterCategory* pNode, const char* pcName)
{
    TovixPlotterCategory* n = plotChild(pNode, QString::fromLatin1(pcName));
    return n != nullptr && n->isScenario() ? static_cast<TovixPlotterScenario*>(n) : nullptr;
}

}  // namespace

// Every count above 0 and two rows of two talkers: the ICC's own buffers in
// the order of the table, the rows' entries formatted with their row index,
// and "bActive" as the one parameter.
TEST_F(IccAlgstruct, RegistersTheIccBuffersInOrder)
{
    ASSERT_NE(make("NumRows = 2\r\nRow0NumTalkers = 2\r\nRow1NumTalkers = 2\r\n"), nullptr);
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    EXPECT_TRUE(object.signalsRegistered());
    const std::vector<std::string> kExpected = {
        "ppcMicInSpec", "ppcReferenceSpec", "ppcMicFeedbackCancSpec", "pppcTalkerSigEnhSpec_row0",
        "pppcTalkerSigEnhSpec_row1", "ppcLspEqSpec", "ppcLspOutSpec", "ppcLspOutUncorrSpec",
        "ppfResidualFeedbackEstSpec", "ppfResiudalEchoEstSpec", "ppbVoiceActive_row0", "ppbVoiceActive_row1",
        "bActive"};
    EXPECT_EQ(salOrder(ps->psMemManagement), kExpected);
    const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppcTalkerSigEnhSpec_row1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pvData, ps->pppcTalkerSigEnhSpec[1]);
    EXPECT_STREQ(e->pcDescription, "Talker signals row 1");
    ASSERT_EQ(e->iNumDims, 2);
    EXPECT_EQ(e->piAxes[0], TOVIX_SAL_AXIS_SEAT);
    EXPECT_EQ(e->piDims[0], 2);
    EXPECT_EQ(e->piDims[1], ps->iNumSubbands);
    e = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcReferenceSpec");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->piDims[1], ps->iNumBins);
    e = TovixAlgCoreSalFindInContext(ps->psMemManagement, "bActive");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pvData, &ps->bActive);
    EXPECT_EQ(e->iKind, TOVIX_SAL_KIND_PARAMETER);
    EXPECT_EQ(e->iNumDims, 0);
    e = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppbVoiceActive_row0");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->iDataType, TOVIX_SAL_TYPE_BOOL);
    EXPECT_EQ(e->iDomain, TOVIX_SAL_DOMAIN_TIME);
}

// Without references nothing is registered for them, and every scenario
// still exists; "Spectra" lists the other buffers in the table's order.
TEST_F(IccAlgstruct, WithoutReferencesTheScenariosStillExist)
{
    IccCounts counts;
    counts.iRefs = 0;
    ASSERT_NE(make("NumRows = 1\r\nRow0NumTalkers = 2\r\n", counts), nullptr);
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    ASSERT_TRUE(object.signalsRegistered());
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppcReferenceSpec"), nullptr);
    EXPECT_EQ(plotNames(plotChildren(object.category())),
              (QStringList{"Signal enhancement", "Postprocessing", "Internal signals"}));
    ASSERT_NE(object.internalCategory(), nullptr);
    EXPECT_EQ(plotNames(plotChildren(object.internalCategory())),
              (QStringList{"Spectrogram", "Spectra", "Magnitude spectra"}));
    TovixPlotterScenario* pSpectra = scenario(object.internalCategory(), "Spectra");
    ASSERT_NE(pSpectra, nullptr);
    EXPECT_EQ(signalDescriptions(pSpectra),
              (QStringList{"Input microphone spectra", "Echo- and feedback cancelled microphone spectra",
                           "Talker signals row 0", "Output loudspeaker spectra (before time-domain postprocessing)",
                           "Output loudspeaker spectra (after time-domain postprocessing)",
                           "Uncorrelated loudspeaker component spectra"}));
    EXPECT_EQ(pSpectra->getYAxisLogMin(), -100.0f);
    TovixPlotterScenario* pGram = scenario(object.internalCategory(), "Spectrogram");
    ASSERT_NE(pGram, nullptr);
    EXPECT_EQ(signalDescriptions(pGram), (QStringList{"Input microphone spectra", "Input microphone spectra"}));
    EXPECT_EQ(pGram->getPlotSetting(), int(TOVIX_PLOT_KIND_SPECTROGRAM));
    EXPECT_EQ(pGram->getXLengthFrequency(), 8000.0f);
    EXPECT_EQ(pGram->getYAxisLogMin(), -60.0f);
    EXPECT_EQ(pGram->getZLabel(), QStringLiteral("Magnitude in dB"));
    TovixPlotterScenario* pMag = scenario(object.internalCategory(), "Magnitude spectra");
    ASSERT_NE(pMag, nullptr);
    EXPECT_EQ(signalDescriptions(pMag), (QStringList{"Residual feedback estimate", "Residual echo estimate"}));
    // Post-processing off: its category exists, empty, and no object.
    EXPECT_TRUE(plotChildren(object.postprocCategory()).empty());
    EXPECT_EQ(object.postproc(), nullptr);
}

// Post-processing with two loudspeakers over the default three plot
// channels: channels 0 and 1 show loudspeaker 0 (equalised, uncorrelated);
// channel 2 keeps what a new scenario has.
TEST_F(IccAlgstruct, PostprocessingSpectraFillOneLoudspeakerPair)
{
    ASSERT_NE(make("EnabledPostproc = true\r\n"), nullptr);
    ASSERT_TRUE(ps->bEnabledPostproc);
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    ASSERT_NE(object.postproc(), nullptr);
    TovixPlotterScenario* p = scenario(object.postprocCategory(), "Spectra");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->getNumChannels(), 3);
    EXPECT_EQ(p->getYAxisLogMax(), -10.0f);
    const QStringList kShows = {"Output loudspeaker spectra (before time-domain postprocessing)",
                                "Uncorrelated loudspeaker component spectra"};
    for (int c = 0; c < 2; ++c)
    {
        TovixPlotterChannel* pc = p->getChannel(c);
        ASSERT_GE(pc->getSignalIndex(), 0);
        EXPECT_EQ(p->getSignalDescription(pc->getSignalIndex()), kShows[c]);
        EXPECT_TRUE(pc->isActive());
        ASSERT_EQ(pc->getAxisKind(0), TOVIX_SAL_AXIS_LOUDSPEAKER);
        EXPECT_EQ(*pc->getDimSelection(0), 0);
    }
    // A fresh scenario of the same signals shows what channel 2 had before.
    TovixPlotterScenario fresh(QStringLiteral("fresh"), nullptr, false, nullptr);
    fresh.addSignal(ps->psMemManagement, ps->ppcLspEqSpec);
    fresh.addSignal(ps->psMemManagement, ps->ppcLspOutUncorrSpec);
    EXPECT_EQ(p->getChannel(2)->getSignalIndex(), fresh.getChannel(2)->getSignalIndex());
    EXPECT_EQ(p->getChannel(2)->isActive(), fresh.getChannel(2)->isActive());
}

// Rows with 2, 0 and 1 talkers and the signal enhancement on: the empty row
// has no entries, and the seat scenarios' channels show each row's own
// signal with the seat element; the voice activity channels are offset by
// 0.01 each, and the axis covers them.
TEST_F(IccAlgstruct, SeatScenariosSkipRowsWithoutTalkers)
{
    ASSERT_NE(make("EnabledSigenh = true\r\nNumRows = 3\r\nRow0NumTalkers = 2\r\nRow1NumTalkers = 0\r\n"
                   "Row2NumTalkers = 1\r\n"),
              nullptr);
    ASSERT_TRUE(ps->bEnabledSigenh);
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    ASSERT_TRUE(object.signalsRegistered());
    ASSERT_NE(object.sigenh(), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "pppcTalkerSigEnhSpec_row1"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppbVoiceActive_row1"), nullptr);
    struct Case
    {
        const char* pcScenario;
        const char* pcRow0;
        const char* pcRow2;
    };
    const Case aCases[] = {{"Enhanced talker spectrum", "Talker signals row 0", "Talker signals row 2"},
                           {"Voice activity detection", "Voice activity detection row 0",
                            "Voice activity detection row 2"}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcScenario);
        TovixPlotterScenario* p = scenario(object.sigenhCategory(), c.pcScenario);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->getNumChannels(), 3);
        const char* apcShows[3] = {c.pcRow0, c.pcRow0, c.pcRow2};
        const int aiSeat[3] = {0, 1, 0};
        for (int ch = 0; ch < 3; ++ch)
        {
            TovixPlotterChannel* pc = p->getChannel(ch);
            ASSERT_GE(pc->getSignalIndex(), 0);
            EXPECT_EQ(p->getSignalDescription(pc->getSignalIndex()), QString::fromLatin1(apcShows[ch]));
            ASSERT_EQ(pc->getAxisKind(0), TOVIX_SAL_AXIS_SEAT);
            EXPECT_EQ(*pc->getDimSelection(0), aiSeat[ch]);
            EXPECT_TRUE(pc->isActive());
        }
    }
    TovixPlotterScenario* pVad = scenario(object.sigenhCategory(), "Voice activity detection");
    ASSERT_NE(pVad, nullptr);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_NEAR(pVad->getChannel(ch)->getOffset(), 0.01 * ch, 1e-12);
    EXPECT_FLOAT_EQ(pVad->getYAxisLinMax(), 1.03f);
    EXPECT_EQ(pVad->getYAxisLinMin(), 0.0f);
    TovixPlotterScenario* pNoise = scenario(object.sigenhCategory(), "Noise and residual feedback est.");
    ASSERT_NE(pNoise, nullptr);
    EXPECT_EQ(signalDescriptions(pNoise).last(), QStringLiteral("Residual feedback estimate"));
}

// A registration that fails (a name the SAL cannot take in a context that
// refuses it is not reachable here; a rows table without data is): the
// later buffers stay unregistered and no ICC scenario is made, while the
// categories and the part objects remain.
TEST_F(IccAlgstruct, AFailedRegistrationSkipsTheScenarios)
{
    ASSERT_NE(make("EnabledPostproc = true\r\n"), nullptr);
    tTovixAlgCoreComplex** ppcSaved = ps->ppcMicFeedbackCancSpec;
    ps->ppcMicFeedbackCancSpec = nullptr;  // the SAL refuses null data
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    ps->ppcMicFeedbackCancSpec = ppcSaved;
    EXPECT_FALSE(object.signalsRegistered());
    EXPECT_EQ(salOrder(ps->psMemManagement), (std::vector<std::string>{"ppcMicInSpec", "ppcReferenceSpec"}));
    EXPECT_EQ(object.internalCategory(), nullptr);
    EXPECT_EQ(plotNames(plotChildren(object.category())), (QStringList{"Signal enhancement", "Postprocessing"}));
    EXPECT_TRUE(plotChildren(object.postprocCategory()).empty());
    EXPECT_NE(object.postproc(), nullptr);
}

// Part objects follow the flags: the factory parts get the ICC struct and
// "In-car communication"; a disabled part's factory is never asked.  The
// feedback-cancellation test's object is made with its core, under the
// ICC's category.
TEST_F(IccAlgstruct, PartObjectsAreMadeUnderTheirFlags)
{
    installStubs();
    int iAsked = 0;
    TovixAlgstructSpeechenhIcc::setPartFactory(Part::SplitterEq,
                                               [&](tTovixAlgCoreSpeechenhIcc*, TovixPlotterCategory*) {
                                                   ++iAsked;
                                                   return std::shared_ptr<TovixAlgstructConfigIni>();
                                               });
    ASSERT_NE(make("EnabledAdditionalOutputs = true\r\n"), nullptr);
    {
        TovixAlgstructSpeechenhIcc object(ps, plotParent());
        EXPECT_EQ(iAsked, 0);
        EXPECT_EQ(object.part(Part::SplitterEq), nullptr);
        EXPECT_EQ(object.part(Part::PhoneSigEnh), nullptr);
        EXPECT_EQ(object.fctest(), nullptr);
        auto* pStub = static_cast<PartStub*>(object.part(Part::AdditionalOutputs));
        ASSERT_NE(pStub, nullptr);
        EXPECT_EQ(pStub->category, object.category());
        // Registered under its display name and file.
        bool bFound = false;
        for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
            if (e->object == &object)
            {
                bFound = true;
                EXPECT_EQ(e->displayName, QStringLiteral("   In-car communication system"));
                EXPECT_EQ(e->iniFileName, QStringLiteral("speechenh_icc.ini"));
            }
        EXPECT_TRUE(bFound);
    }
    dropPlotTree();
    // Every part at its default and what the test needs: its object exists.
    writeIni("EnabledFeedbackCancellationTest = true\r\nEnabledPhonesigenh = false\r\n"
             "EnabledPostProcPhone = false\r\nEnabledDecorrelation = true\r\n"
             "EnabledDecorrelationNoiseGenerator = true\r\n");
    ASSERT_NE(makeFromFile(), nullptr);
    ASSERT_NE(ps->psFctest, nullptr);
    TovixAlgstructSpeechenhIcc object(ps, plotParent());
    ASSERT_NE(object.fctest(), nullptr);
    EXPECT_EQ(object.fctest()->module(), ps->psFctest);
    EXPECT_EQ(object.fctest()->category()->getParent(), object.category());
    EXPECT_EQ(object.fctest()->category()->getName(), QStringLiteral("Feedback cancellation test"));
}

// The factory the application installs builds this object for the
// speech-enhancement top under its category.
TEST_F(IccAlgstruct, FamilyFactoryBuildsTheObject)
{
    installIccFamilyParameterObject();
    writeFileBytes(m_folder + "speechenh.ini", "bIccEnabled = true\r\n");
    writeIni(iccAllPartsOff());
    tTovixAlgCoreSpeechenh* psTop =
        TovixAlgCoreSpeechenhInit(psRoot, psProfiler, nullptr, 64, 16000.0f, 2, 1, 1, 1, 2, 1, 1);
    ASSERT_NE(psTop, nullptr);
    {
        TovixAlgstructSpeechenh top(psTop);
        auto* pIcc = static_cast<TovixAlgstructSpeechenhIcc*>(top.familyObject(TovixAlgstructSpeechenh::Family::Icc));
        ASSERT_NE(pIcc, nullptr);
        EXPECT_EQ(pIcc->icc(), psTop->psIcc);
        EXPECT_EQ(pIcc->category()->getParent(), top.category());
        EXPECT_TRUE(pIcc->signalsRegistered());
    }
    dropPlotTree();
    TovixAlgstructSpeechenh::setFamilyFactory(TovixAlgstructSpeechenh::Family::Icc, nullptr);
    EXPECT_EQ(TovixAlgCoreSpeechenhFree(psTop), 0);
}

}  // namespace gui_speechenh_icc_icc_algstruct_test
