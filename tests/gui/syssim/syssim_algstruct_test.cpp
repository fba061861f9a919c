// Parameter object of the system simulation: "syssim.ini" written from the
// live modules, read into a fresh family and written again gives the same
// text over sets of switches; the file's layout for the family without
// children; the registrations of the file and of the buffers.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

#include "core/common/conv_diag.h"
#include "core/common/conv_matrix.h"
#include "core/common/conv_params.h"
#include "core/runtime/sal.h"
#include "core/syssim/acoustic.h"
#include "core/syssim/syssim.h"
#include "core_root_fixture.h"
#include "gui/syssim/syssim_algstruct.h"
#include "ini/ini_registry.h"

namespace gui_syssim_syssim_algstruct_test {

namespace
{

// The value registered under a name in a memory context (null: none).
const void* registeredData(const tTovixAlgCoreMemManagement* psMem, const char* pcName)
{
    const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(psMem, pcName);
    return psEntry != nullptr ? TovixAlgCoreSalGetData(psEntry) : nullptr;
}

// The text without the two lines that carry the moment of generation.
QString withoutDate(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

class SyssimAlgstructTest : public CoreRootTest
{
protected:
    // The family from the text (null: no file): 2 standard and 1 auxiliary
    // loudspeakers, 1 external actuator input, 1 medical input, 2
    // hydrophones, 2 standard and 1 auxiliary microphones, 1 external sensor
    // output, 2 headphones, 1 medical output, 2 projectors.
    tTovixAlgCoreSyssim* make(const std::string& text)
    {
        writeConfigFile("syssim.ini", text);
        return TovixAlgCoreSyssimInit(psRoot, psRootProfiler, 64, 16000.0f, 2, 1, 1, 1, 2, 2, 1, 1, 2, 1, 2);
    }
};

struct FlagSet
{
    const char* pcName;
    const char* pcIni;
};

class SyssimIniRoundTripTest : public SyssimAlgstructTest, public ::testing::WithParamInterface<FlagSet>
{
};

TEST_P(SyssimIniRoundTripTest, WrittenReadAndWrittenAgainIsTheSameText)
{
    tTovixAlgCoreSyssim* ps = make(GetParam().pcIni);
    ASSERT_NE(ps, nullptr);
    QString first;
    {
        TovixAlgstructSyssim object(ps);
        EXPECT_TRUE(registered(QStringLiteral("syssim.ini")));
        first = object.generateIniText();
    }
    tTovixAlgCoreSyssim* psFresh = make(first.toStdString());
    ASSERT_NE(psFresh, nullptr);
    QString second;
    {
        TovixAlgstructSyssim object(psFresh);
        second = object.generateIniText();
    }
    EXPECT_EQ(withoutDate(second).toStdString(), withoutDate(first).toStdString());
    // The sonar simulation writes its own section behind its heading.
    if (ps->psSimSonar != nullptr)
    {
        EXPECT_TRUE(first.contains(QStringLiteral("% Simulation of sonar signals\r\n"))) << first.toStdString();
        EXPECT_TRUE(first.contains(QStringLiteral("\r\nSonarSim Active = true\r\n"))) << first.toStdString();
    }
    // The switches and sizes the text carries.
    EXPECT_EQ(psFresh->bActive, ps->bActive);
    EXPECT_EQ(psFresh->bSimMicEnabled, ps->bSimMicEnabled);
    EXPECT_EQ(psFresh->bSonarPassthroughEnabled, ps->bSonarPassthroughEnabled);
    EXPECT_EQ(psFresh->iFrameshiftSonar, ps->iFrameshiftSonar);
    EXPECT_EQ(psFresh->fSampleRateMedical, ps->fSampleRateMedical);
    EXPECT_EQ(psFresh->iNumSubframesSonarSimulation, ps->iNumSubframesSonarSimulation);
    EXPECT_EQ(psFresh->iNumLocalSource, ps->iNumLocalSource);
    EXPECT_EQ(TovixAlgCoreSyssimFree(psFresh), 0);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SyssimIniRoundTripTest,
    ::testing::Values(
        FlagSet{"NoChildren", "SysSimulationActive = 1\n"},
        FlagSet{"Acoustic",
                "SysSimulationActive = 1\nSigselStdAuxLspInEnabled = 1\nSigselExtLspInEnabled = 1\n"
                "LocalSourceEnabled = 1\nLocalSourceEqEnabled = 1\nNumLocalSource = 2\nSimMicEnabled = 1\n"
                "SimHpEnabled = 1\nSigselMicOutEnabled = 1\nSigselHpOutEnabled = 1\nTimerEnabled = 1\n"
                "SimMicActive = 1\nSimMicLimiterEnabled = 0\nSimMicGainDelayLspGain1 = -3\n"
                "SimHpLocalNoiseEnabled = 0\nSimHpEqualizerEnabled = 0\nSigselMicOutSelectSignal0_1 = -1\n"},
        FlagSet{"Medical", "SigselMedInEnabled = 1\nSigselMedOutEnabled = 1\nSrcMedicalEnabled = 1\n"
                           "SimMedicalEnabled = 1\nFrameshiftMedical = 32\nSampleRateMedical = 8000\n"},
        FlagSet{"Sonar", "SysSimulationActive = 1\nSigselHydInEnabled = 1\nSigselProjOutEnabled = 1\n"
                         "SrcSonarEnabled = 1\nSimSonarEnabled = 1\nFrameshiftSonar = 256\n"
                         "FrameshiftSonarSimulation = 64\nFFT-orderSonarSimulation = 128\nNumHydInternal = 4\n"},
        FlagSet{"Passthrough", "SigselProjOutEnabled = 1\nSonarPassthroughEnabled = 1\nNumProjInternal = 3\n"}),
    [](const ::testing::TestParamInfo<FlagSet>& info) { return std::string(info.param.pcName); });

// Without children: header, banners, every switch "false", the counts,
// no "NumLocalSource" and no child section; the buffers with rows are
// registered for plotting, the sonar-rate ones with the sonar rate.
TEST_F(SyssimAlgstructTest, FamilyWithoutChildrenWritesBannersSwitchesAndCounts)
{
    tTovixAlgCoreSyssim* ps = make("SysSimulationActive = 1\nNumHpInternal = 0\nSampleRateSonar = 8000\n"
                                   "FrameshiftSonar = 32\n");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructSyssim object(ps);
    EXPECT_TRUE(object.signalsRegistered());
    const QString text = object.generateIniText();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("% ToVIX configuration file --- Settings of the system simulation")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SysSimulation Active     = true")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SigselStdAuxLspInEnabled = false")));
    EXPECT_TRUE(lines.contains(QStringLiteral("SonarPassthroughEnabled  = false")));
    EXPECT_TRUE(lines.contains(QStringLiteral("NumMicInternal    =  3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("NumMedOutInternal =  1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("FrameshiftSonar   = 32")));
    EXPECT_FALSE(text.contains(QStringLiteral("NumLocalSource")));
    EXPECT_FALSE(text.contains(QStringLiteral("Frameshift Sonar Simulation")));
    EXPECT_FALSE(text.contains(QStringLiteral("% Signal selection")));
    EXPECT_FALSE(text.contains(QStringLiteral("% Simulation of")));
    EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMicInternal"), nullptr);
    EXPECT_EQ(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfHpInternal"), nullptr);
    const tTovixAlgCoreSalEntry* psSonar = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfHydInToSrc");
    ASSERT_NE(psSonar, nullptr);
    EXPECT_EQ(psSonar->fSampleRate, 8000.0f);
    const tTovixAlgCoreSalEntry* psCore = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfHydInToSel");
    ASSERT_NE(psCore, nullptr);
    EXPECT_EQ(psCore->fSampleRate, 16000.0f);
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

// The objects of both acoustic simulations register the settable values of
// their convolutions and equalisers (the active flag and the gain factors,
// each in the part's own context, pointing at the part's own fields); a part
// that is switched off registers nothing, and no work buffer of an instance
// is offered.  The file written afterwards still reads back to the same text.
TEST_F(SyssimAlgstructTest, AcousticObjectsRegisterTheirConvolutionsForPlotting)
{
    tTovixAlgCoreSyssim* ps = make("SysSimulationActive = 1\nLocalSourceEnabled = 1\nNumLocalSource = 2\n"
                                   "SimMicEnabled = 1\nSimHpEnabled = 1\nSimHpEqualizerEnabled = 0\n"
                                   "SimHpLocalNoiseEnabled = 0\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSimMic, nullptr);
    ASSERT_NE(ps->psSimHp, nullptr);
    tTovixAlgCoreSyssimAcoustic* psMic = ps->psSimMic;
    tTovixAlgCoreSyssimAcoustic* psHp = ps->psSimHp;
    ASSERT_NE(psMic->psConvLsp, nullptr);
    ASSERT_NE(psMic->psConvSource, nullptr);
    ASSERT_NE(psMic->psConvLocalNoise, nullptr);
    ASSERT_NE(psMic->psEqualizer, nullptr);
    ASSERT_NE(psHp->psConvLsp, nullptr);
    ASSERT_EQ(psHp->psEqualizer, nullptr);
    ASSERT_EQ(psHp->psConvLocalNoise, nullptr);  // no local noise: its convolution is cleared too
    {
        TovixAlgstructSyssim object(ps);
        const char* const apcMatrix[] = {"bActive", "pfGainFactorInput", "pfGainFactorOutput",
                                         "ppfGainFactorInternal"};
        for (tTovixAlgCoreCommonConvMatrix* psConv : {psMic->psConvLsp, psMic->psConvSource, psHp->psConvLsp,
                                                      psHp->psConvSource})
        {
            ASSERT_NE(psConv, nullptr);
            SCOPED_TRACE(TovixAlgCoreMemmanGetModuleKey(psConv->psMemManagement));
            const void* apvFields[] = {&psConv->bActive, psConv->psParams->pfGainFactorInput,
                                       psConv->psParams->pfGainFactorOutput,
                                       psConv->psParams->ppfGainFactorInternal};
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(registeredData(psConv->psMemManagement, apcMatrix[k]), apvFields[k]) << apcMatrix[k];
        }
        for (tTovixAlgCoreCommonConvDiag* psConv : {psMic->psConvLocalNoise, psMic->psEqualizer})
        {
            SCOPED_TRACE(TovixAlgCoreMemmanGetModuleKey(psConv->psMemManagement));
            EXPECT_EQ(registeredData(psConv->psMemManagement, "bActive"), &psConv->bActive);
            EXPECT_EQ(registeredData(psConv->psMemManagement, "pfGainFactor"), psConv->psParams->pfGainFactor);
        }
        for (tTovixAlgCoreSyssimAcoustic* psAc : {psMic, psHp})
            for (const char* pcBuffer : {"ppfLocalNoise", "ppfConvLoudspeaker", "ppfConvLocalSource",
                                         "ppfConvLocalNoise", "ppfSumInternal"})
                EXPECT_EQ(TovixAlgCoreSalFindInContext(psAc->psMemManagement, pcBuffer), nullptr) << pcBuffer;
        const QString first = object.generateIniText();
        EXPECT_TRUE(first.contains(QStringLiteral("% Simulation of headphone signals")));
        tTovixAlgCoreSyssim* psFresh = make(first.toStdString());
        ASSERT_NE(psFresh, nullptr);
        {
            TovixAlgstructSyssim again(psFresh);
            EXPECT_EQ(withoutDate(again.generateIniText()).toStdString(), withoutDate(first).toStdString());
        }
        EXPECT_EQ(TovixAlgCoreSyssimFree(psFresh), 0);
    }
    EXPECT_EQ(TovixAlgCoreSyssimFree(ps), 0);
}

}  // namespace

}  // namespace gui_syssim_syssim_algstruct_test
