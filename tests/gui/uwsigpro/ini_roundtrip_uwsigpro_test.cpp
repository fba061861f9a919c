// The underwater family's INI files through the whole cycle: the family is
// built from fixture files, its parameter objects' files are saved through
// the INI registry, the family is built again from the saved files, and
// every keyed field of the top, the ping reader, the sonar and the sonar's
// children must be equal; the second family's texts are the first's; every
// key the core reads is in the texts, and the reader model and the core's
// reader agree on every key and value.
#include "uwsigpro_ini_fixture.h"

#include <QDateTime>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "gui/uwsigpro/pelmaron_algstruct.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "gui/uwsigpro/uwsigpro_algstruct.h"
#include "ini/ini_line_break.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"

namespace gui_uwsigpro_ini_roundtrip_test {

namespace
{

// Sonar at 60 kHz and 16 samples behind the converter (its three biquads), both
// target-detection selections, the ping reader at the sonar's rate.  Values
// away from the defaults, two of them in the spellings older files carry.
const char kUwsigpro[] =
    "SonarSignalProcessingActive = true\n"
    "bSonarEnabled = true\nbSonarActive = false\nbPelmaronEnabled = true\n"
    "bSignalselInputTargetDetectEnabled = true\nbSignalselOutputTargetDetectEnabled = true\n"
    "bSamplerateconInputOutputTargetDetectEnabled = true\n"
    "eSoundHw = 2\niSoundcardFramebuffer = 512\nfCustomInputstreamDelayInSeconds = 0.0125\n"
    "iNumHydToTarDetect = 3\niNumTarDetectToProj = 2\niFrameshiftTargetDetect = 16\n"
    "fSampleRateTargetDetect = 60000\n"
    "bSamplerateconDownTarDetectActive = true\nbSamplerateconUpTarDetectActive = false\nbZeroPadding = true\n"
    "fSrcSonarBiquad1b0 = 0.25\nfSrcSonarBiquad1b1 = -1.5\nfSrcSonarBiquad2a2 = 0.125\n"
    "MicToSonarSelectSignal0_1 = 0\nMicToSonarSelectChannel0_1 = 2\n";
const char kPelmaron[] =
    "Pelmaron = false\nReceiverType = 1\nNumberofHydrophons = 3\nSamplesperHydrophonPing = 1200\n"
    "CurentSamplerate = 15000\nDesiredSamplerate = 60000\nStartFrequency = 7500\nStopFrequency = 12500\n"
    "CentreFrequency = 10000\nCompass = 12.5\nResetEnabled = true\n";
const char kSonar[] =
    "ActivatePostprocAndAnalysisFilterbank = false\nActivatePreciseTimeOffset = true\n"
    "MaximumNumberProcessedSignals = 3\nNumberProcessedSignals = 2\nSoundVelocity = 1200\n"
    "FseCenterFrequency = 10000\nFseBandwidth = 5000\nEnableReceiveWhileTransmit = true\n"
    "MctrlUnitEnableCognitiveMode = true\nMctrlUnitDecisionMapRangeStop[m] = 400\n"
    "MctrlUnitDecisionMapAzimuthStart = -90\nMctrlUnitHalfAngleOfPredictionCone[degree] = 30\n"
    "MctrlUnitExtractionMode = 4\nMctrlUnitErrorCovarianceValue = 12500\n"
    "MchCorrNumberSpreads = 2\nMchCorrMaxTargetSpeed = 3\nMchCorrMinTargetSpeed = -3\nMchCorrEnabledLimitedCorr = true\n"
    "MchCorrLimitedCorrAngularWidth = 20\n"
    "DetTrackRangeCellLength = 2\nDetTrackNumberofSimulatedTargets = 4\nDetTrackActivateDopplerDataUsage = true\n"
    "DetDetectionRange = 150\nDetMinimumTimeBetweenPings = 0.5\nDetNumTrainingsCells = 16\n"
    "DetNumGuardCellsRange = 40\nDetNumGuardCellsAzimuth = 3\nDetCfarType = 5\nDetCfarOsOrder = 12\n"
    "DetCfarForgettingFactor = -150.5\nDetCfarfalsealarmrate = 0.0001\nEnableCca = true\n"
    "EnableTrackSimulation = false\nActivateTrackExtraction = false\nEnablePDAF-AlgorithmTracking = true\n"
    "SigGenMaximumPulseLength = 0.02\nSigGenPulseLength = 0.005\nSigGenNormalizetoValue = 25000\n"
    "SigGenSignal0Type = 3\nSigGenSignal0Frequency = 10000\nSigGenSignal0Bandwidth = 4000\n"
    "SigGenSignal1Type = 1\nSigGenSignal1Frequency = 11000\nSigGenSignal1Bandwidth = 2000\n"
    "SigGenSignal1ActiveStave = 1\nEnableSignalPrototyping = true\nActivateSignalPrototyping = true\n"
    "EnableWavreader = false\n"
    "RxBfFanWidth = 100\nRxBfAngularResolution = 4\nRxBfWindowType = 2\nRxBfUlaInterStaveDistance = 0.02\n"
    "RxBfShadowingActive = true\nRxBfShadowingAngularExtend = 120\n"
    "TxBfInterStaveDistance = 0.025\nTxBfBeamformerType = 2\nTxBfNumberOfBeamAreas = 4\nTxBfFanWidth = 90\n"
    "TxBfAngularResolution = 3\nTxBfSteeringDirectionSignal0 = -20\nTxBfSteeringDirectionSignal1 = 15\n"
    "TxBfUlaInterStaveDistance = 0.025\n"
    "NormOutDesiredMaxAmplitude = 0.8\nNormOutOutputHysteresis = 0.05\n";

// One parameter table over one owner, with the prefix its keys are read with.
struct Owner
{
    const tTovixAlgCoreParamTable* psTable;
    const void* pvOwner;
    const char* pcPrefix;
    float fSampleRate;
    int iFrameshift;
};

std::vector<Owner> ownersOf(const tTovixAlgCoreUwsigpro* ps)
{
    std::vector<Owner> owners;
    const tTovixAlgCoreModuleType* psTop = TovixAlgCoreUwsigproGetType();
    for (int t = 0; t < psTop->iNumTables; ++t)
        owners.push_back({psTop->ppsTables[t], ps, "", ps->fSampleRate, ps->iFrameshift});
    const tTovixAlgCoreSonar* s = ps->psSonar;
    for (int t = 0; t < TovixAlgCoreSonarNumParamTables(); ++t)
        owners.push_back({TovixAlgCoreSonarParamTable(t), s, "", s->fSampleRate, s->iFrameshift});
    owners.push_back({TovixAlgCoreSonarTrackingParamTable(), s->psTracking, "", s->fSampleRate, s->iFrameshift});
    owners.push_back({TovixAlgCoreSonarSignalGenerationParamTable(), s->psSignalGeneration, "", s->fSampleRate,
                      s->iFrameshift});
    owners.push_back({TovixAlgCoreSonarSignalPrototypeParamTable(), s->psSignalGeneration->psPrototype, "",
                      s->fSampleRate, s->iFrameshift});
    owners.push_back({TovixAlgCoreSonarSignalFilereaderParamTable(), s->psSignalGeneration->psFilereader, "",
                      s->fSampleRate, s->iFrameshift});
    owners.push_back({TovixAlgCoreSonarOutputNormalizationParamTable(), s->psOutputNormalization, "",
                      s->fSampleRate, s->iFrameshift});
    owners.push_back({TovixAlgCoreUwsigproCommonArrayParamTable(), &s->psRxArray->Params, "RxBf", s->fSampleRate,
                      s->iFrameshift});
    owners.push_back({TovixAlgCoreUwsigproCommonArrayParamTable(), &s->psTxArray->Params, "TxBf", s->fSampleRate,
                      s->iFrameshift});
    const tTovixAlgCoreModuleType* psPm = TovixAlgCoreUwsigproPelmaronGetType();
    owners.push_back({psPm->ppsTables[0], ps->psPelmaron, "", ps->psPelmaron->fSampleRate,
                      ps->psPelmaron->iFrameshift});
    return owners;
}

// Every key of the owners' tables (with their prefixes).
std::vector<std::string> keysOf(const std::vector<Owner>& owners, size_t iFrom, size_t iTo)
{
    std::vector<std::string> keys;
    for (size_t o = iFrom; o < iTo; ++o)
    {
        const Owner& owner = owners[o];
        for (int e = 0; e < owner.psTable->iNumParams; ++e)
        {
            const tTovixAlgCoreParam* p = &owner.psTable->psParams[e];
            const int rows = TovixAlgCoreParamRows(p, owner.pvOwner);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < TovixAlgCoreParamColumns(p, owner.pvOwner, r); ++c)
                {
                    char acKey[256];
                    if (TovixAlgCoreParamFormatKey(p, owner.pcPrefix, p->iShape == 0 ? 0 : r, c, acKey,
                                                   sizeof(acKey), owner.pvOwner) == 0)
                        keys.push_back(acKey);
                }
        }
    }
    return keys;
}

}  // namespace

TEST_F(UwsigproIniTest, SavedFilesGiveTheSameFamilyAndTheSameTexts)
{
    writeConfigFile("uwsigpro.ini", kUwsigpro);
    writeConfigFile("pelmaron.ini", kPelmaron);
    writeConfigFile("sonar.ini", kSonar);
    tTovixAlgCoreUwsigpro* psA = make();
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psA->psSonar, nullptr);
    ASSERT_NE(psA->psPelmaron, nullptr);
    ASSERT_NE(psA->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT], nullptr);
    ASSERT_NE(psA->psSonar->psTracking, nullptr);
    // What a tab changes while the program runs is saved as well.
    psA->psSonar->fCfarFalseAlarmRate = 0.00025f;
    psA->psSonar->fDecisionMapElevationResolution = 2.5f;

    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6));
    QString textsA[3];
    {
        TovixAlgstructUwsigpro objectA(psA);
        ASSERT_NE(objectA.sonar(), nullptr);
        ASSERT_NE(objectA.pelmaron(), nullptr);
        textsA[0] = objectA.iniText(when);
        textsA[1] = objectA.sonar()->iniText(when);
        textsA[2] = objectA.pelmaron()->iniText(when);
        // The top's four signals, each with its path's channels and clock
        // (three hydrophones in, two projectors out; 64 and 16 samples).
        EXPECT_EQ(objectA.registeredSignals(), 4);
        struct Registered
        {
            const char* pcName;
            int iChannels, iSamples;
        };
        for (const Registered& r : {Registered{"ppfHydrophoneConvertedToTarDetect", 3, 16},
                                    Registered{"ppfHydrophoneSelectedToTarDetect", 3, 64},
                                    Registered{"ppfTarDetectToProjector", 2, 16},
                                    Registered{"ppfTarDetctConvertedToProjector", 2, 64}})
        {
            const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(psA->psMemManagement, r.pcName);
            ASSERT_NE(e, nullptr) << r.pcName;
            ASSERT_EQ(e->iNumDims, 2);
            EXPECT_EQ(e->piDims[0], r.iChannels) << r.pcName;
            EXPECT_EQ(e->piDims[1], r.iSamples) << r.pcName;
        }
        saveAllAndSwitch();
    }
    delete getPlotterCategoryRoot();  // the second objects build the same tree again
    tTovixAlgCoreUwsigpro* psB = make();
    ASSERT_NE(psB, nullptr);
    ASSERT_NE(psB->psSonar, nullptr);
    ASSERT_NE(psB->psPelmaron, nullptr);

    const std::vector<Owner> ownersA = ownersOf(psA), ownersB = ownersOf(psB);
    ASSERT_EQ(ownersA.size(), ownersB.size());
    int iElements = 0;
    for (size_t o = 0; o < ownersA.size(); ++o)
    {
        SCOPED_TRACE(ownersA[o].psTable->pcName);
        EXPECT_EQ(paramDifferences(ownersA[o].psTable, ownersA[o].pvOwner, ownersB[o].pvOwner,
                                   ownersA[o].fSampleRate, ownersA[o].iFrameshift)
                      .join(QStringLiteral("\n"))
                      .toStdString(),
                  "");
        iElements += paramElementCount(ownersA[o].psTable, ownersA[o].pvOwner);
    }
    EXPECT_GT(iElements, 150);
    // Keys the top reads by hand: the sonar's activity and the converter.
    EXPECT_EQ(psB->psSonar->bActive, 0);
    const tTovixAlgCoreCommonSampleratecon* a = psA->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT];
    const tTovixAlgCoreCommonSampleratecon* b = psB->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT];
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->iNumBiquads, 3);
    ASSERT_EQ(a->iNumBiquads, 3);
    EXPECT_EQ(b->bActiveDown, 1);
    EXPECT_EQ(b->bActiveUp, 0);
    EXPECT_EQ(b->bZeroInsertion, 1);
    for (int i = 0; i < 3; ++i)
    {
        // Ten decimals: exact for these binary fractions, within 5e-11 otherwise.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(b->ppfFilterNumerator[i][k], a->ppfFilterNumerator[i][k], 1e-7) << i << " b" << k;
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(b->ppfFilterDenominator[i][k], a->ppfFilterDenominator[i][k], 1e-7) << i << " a" << k;
    }
    EXPECT_EQ(b->ppfFilterNumerator[1][1], -1.5f);
    EXPECT_EQ(b->ppfFilterDenominator[2][1], 0.125f);
    // The selection's choice survives as well.
    EXPECT_EQ(psB->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN]->ppiChannelMapping[0][1],
              psA->apsSignalsel[TOVIX_UWSIGPRO_SEL_TARGET_DETECT_IN]->ppiChannelMapping[0][1]);

    TovixAlgstructUwsigpro objectB(psB);
    EXPECT_EQ(objectB.iniText(when), textsA[0]);
    EXPECT_EQ(objectB.sonar()->iniText(when), textsA[1]);
    // The reader's folder lies below the configuration folder, which the
    // saved files changed.
    auto withoutFolder = [](const QString& text) {
        QStringList kept;
        for (const QString& line : text.split(kCrLf))
            if (!line.contains(QStringLiteral("PelmaronDataPhat")))
                kept << line;
        return kept.join(kCrLf);
    };
    EXPECT_EQ(withoutFolder(objectB.pelmaron()->iniText(when)), withoutFolder(textsA[2]));
    EXPECT_NE(withoutFolder(textsA[2]), textsA[2]);

    // Every key the core reads from the tables is written (the tables of the
    // top, the sonar with its children, the reader: in that order above).
    const size_t iSonarFrom = 2, iPelmaron = ownersA.size() - 1;
    struct Text
    {
        int iText;
        size_t iFrom, iTo;
    };
    for (const Text& t : {Text{0, 0, iSonarFrom}, Text{1, iSonarFrom, iPelmaron}, Text{2, iPelmaron, iPelmaron + 1}})
    {
        const std::map<std::string, std::string> model = modelPairs(textsA[t.iText]);
        for (const std::string& key : keysOf(ownersA, t.iFrom, t.iTo))
            EXPECT_EQ(model.count(key), 1u) << "not written: " << key;
    }
}

TEST_F(UwsigproIniTest, ReaderModelAndReaderAgreeOnEveryKey)
{
    writeConfigFile("uwsigpro.ini", kUwsigpro);
    writeConfigFile("pelmaron.ini", kPelmaron);
    writeConfigFile("sonar.ini", kSonar);
    tTovixAlgCoreUwsigpro* ps = make();
    ASSERT_NE(ps, nullptr);
    TovixAlgstructUwsigpro object(ps);
    ASSERT_NE(object.sonar(), nullptr);
    ASSERT_NE(object.pelmaron(), nullptr);
    const QString texts[3] = {object.generateIniText(), object.sonar()->generateIniText(),
                              object.pelmaron()->generateIniText()};
    for (const QString& text : texts)
    {
        const std::map<std::string, std::string> model = modelPairs(text);
        EXPECT_GT(model.size(), 10u);
        EXPECT_EQ(model, readerPairs(text));
    }
    // Keys the files used to spell otherwise now read as the core's keys,
    // with the live values; the two CFAR values that were missing are there.
    const std::map<std::string, std::string> sonar = modelPairs(texts[1]);
    const std::map<std::string, std::string> kExpected = {
        {"MctrlUnitDecisionMapRangeStop", "400"},
        {"MctrlUnitHalfAngleOfPredictionCone", "30"},
        {"DetCfarFalseAlarmRate", "0.0001"},
        {"DetCfarOsOrder", "12"},
        {"DetCfarForgettingFactor", "-150.5"},
        {"ActivatePostprocAndAnalysisFilterbank", "false"},
        {"RxBfShadowingAngularExtend", "120"},
        {"TxBfSteeringDirectionSignal1", "15"},
        {"SigGenSignal1ActiveStave", "1"},
    };
    for (const auto& kv : kExpected)
    {
        ASSERT_EQ(sonar.count(kv.first), 1u) << kv.first;
        EXPECT_EQ(sonar.at(kv.first), kv.second) << kv.first;
    }
    const std::map<std::string, std::string> pelmaron = modelPairs(texts[2]);
    EXPECT_EQ(pelmaron.at("PelmaronActive"), "false");
    EXPECT_EQ(pelmaron.at("ReceiverType"), "1");
    EXPECT_EQ(pelmaron.at("Compass"), "12.5");
}

// The column layout of "sonar.ini": the key part of every key line (indent,
// module prefix, the key with its alignment blanks, "= ") of the text
// written for the fixture files, in order, equals sonar_ini_key_columns.txt,
// so that a key moved by one column or a line lost fails here although the
// reader would not mind (its round trip is checked above).
TEST_F(UwsigproIniTest, SonarKeysStandInTheirColumns)
{
    writeConfigFile("uwsigpro.ini", kUwsigpro);
    writeConfigFile("pelmaron.ini", kPelmaron);
    writeConfigFile("sonar.ini", kSonar);
    tTovixAlgCoreUwsigpro* ps = make();
    ASSERT_NE(ps, nullptr);
    TovixAlgstructUwsigpro object(ps);
    ASSERT_NE(object.sonar(), nullptr);
    QStringList written;
    for (const QString& line : object.sonar()->generateIniText().split("\r\n"))
    {
        const QString bare = line.trimmed();
        const int iEquals = line.indexOf('=');
        if (!bare.isEmpty() && !bare.startsWith('%') && iEquals >= 0)
            written << line.left(iEquals + 2);
    }
    QStringList expected =
        QString::fromStdString(readFileBytes(TOVIX_TEST_SOURCE_DIR "/sonar_ini_key_columns.txt")).split('\n');
    expected.removeAll(QString());
    ASSERT_EQ(written.size(), expected.size());
    for (int i = 0; i < written.size(); ++i)
        EXPECT_EQ(written[i].toStdString(), expected[i].toStdString()) << "key line " << i;
}

// The communication's switch in the top's file: saved under the key the
// core reads, so that a fresh family gets it back even when the
// communication's own file says otherwise (the top's line is read last).
TEST_F(UwsigproIniTest, CommunicationSwitchIsReadBackFromTheSavedTopFile)
{
    tTovixAlgCoreUwsigpro* psA = makeEveryModuleOn(kSonar);
    ASSERT_NE(psA, nullptr);
    ASSERT_NE(psA->psUnderwaterCommunication, nullptr);
    psA->psUnderwaterCommunication->bActive = 1;
    {
        TovixAlgstructUwsigpro objectA(psA);
        const std::map<std::string, std::string> read = readerPairs(objectA.generateIniText());
        ASSERT_EQ(read.count("bUnderwaterTelephonyActive"), 1u);
        EXPECT_EQ(read.at("bUnderwaterTelephonyActive"), "true");
        EXPECT_EQ(read.count("bUnderwaterCommunicationActive"), 0u);
        saveAllAndSwitch();
    }
    delete getPlotterCategoryRoot();
    ASSERT_TRUE(writeIniFile(m_saved.path() + QStringLiteral("/sonar_processing_underwatercommunication.ini"),
                             QStringLiteral("bCommunicationActive = false\n")));
    tTovixAlgCoreUwsigpro* psB =
        TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, kFrameshift, kSampleRate, 1, 1, 1, 2);
    ASSERT_NE(psB, nullptr);
    m_apsFamilies[m_iFamilies++] = psB;
    ASSERT_NE(psB->psUnderwaterCommunication, nullptr);
    EXPECT_EQ(psB->psUnderwaterCommunication->bActive, 1);
}

// Both spellings of the switch are read; the core's own wins where a file
// holds both.  The communication's own file says on in every case.
TEST_F(UwsigproIniTest, CommunicationSwitchReadsBothSpellings)
{
    struct Case
    {
        const char* pcLines;
        T_BOOL bExpected;
    };
    const Case kCases[] = {
        {"bUnderwaterTelephonyActive = false\n", 0},
        {"bUnderwaterCommunicationActive = false\n", 0},
        {"bUnderwaterCommunicationActive = false\nbUnderwaterTelephonyActive = true\n", 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pcLines);
        writeConfigFile("sonar_processing_underwatercommunication.ini", "bCommunicationActive = true\n");
        writeConfigFile("uwsigpro.ini", std::string("bUnderwaterCommunicationEnabled = true\n"
                                                    "bSamplerateconInputOutputHydroTelephonyEnabled = true\n"
                                                    "bSamplerateconInputOutputMicTelephonyEnabled = true\n") +
                                            c.pcLines);
        tTovixAlgCoreUwsigpro* ps =
            TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, kFrameshift, kSampleRate, 1, 1, 1, 2);
        ASSERT_NE(ps, nullptr);
        ASSERT_NE(ps->psUnderwaterCommunication, nullptr);
        EXPECT_EQ(ps->psUnderwaterCommunication->bActive, c.bExpected);
        EXPECT_EQ(TovixAlgCoreUwsigproFree(ps), 0);
    }
}

}  // namespace gui_uwsigpro_ini_roundtrip_test
