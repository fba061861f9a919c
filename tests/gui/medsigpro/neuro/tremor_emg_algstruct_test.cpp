// Parameter object of the tremor chain's EMG pre-processing: its section of
// "neuro_tremor_analysis.ini" against texts derived by hand from the file's
// layout for every combination of the stage switches, read back by the real
// init into a fresh module (every switch equal) and written again identical;
// the plot registration of its two frames.
#include <gtest/gtest.h>

#include <string>

#include "core/medsigpro/neuro/tremor_analysis_emgpreprocessing.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/runtime/sal.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/tremor_analysis_emgpreprocessing_algstruct.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

typedef tTovixAlgCoreNeuroTremorAnalysisEmgpreprocessing tEmgGui;

const int kEmgF = 32;
const float kEmgFs = 44100.0f / 32.0f;
const int kEmgChannels = 2;

std::string emgRule()
{
    return "%" + std::string(113, '-') + "\r\n";
}

// Four blanks, the key padded to `width`, "= " and the value.
std::string emgLine(const std::string& key, size_t width, bool b)
{
    return "    " + key + std::string(width - key.size(), ' ') + "= " + (b ? "true" : "false") + "\r\n";
}

const char* emgBool(bool b)
{
    return b ? "true" : "false";
}

class TremorEmgAlgstructTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        CoreRootTest::TearDown();
    }
    TovixPlotterCategory* plotRoot()
    {
        if (m_pPlotRoot == nullptr)
            m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("EMG tests"), nullptr, true, nullptr);
        return m_pPlotRoot;
    }
    // A fresh head for each object of a loop (names in a tree are unique).
    TovixPlotterCategory* freshPlotRoot()
    {
        delete m_pPlotRoot;
        m_pPlotRoot = nullptr;
        return plotRoot();
    }
    TovixPlotterCategory* m_pPlotRoot = nullptr;
};

}  // namespace

// Every combination of the three stage switches (and bActive, which the
// tremor analysis sets after init): the section as the file lays it out,
// the fresh module's switches equal after reading it, the second text equal
// to the first.  The filter settings are not written.
TEST_F(TremorEmgAlgstructTest, SectionRoundTripsEverySwitchCombination)
{
    for (int iCase = 0; iCase < 8; ++iCase)
    {
        const bool bRect = (iCase & 1) != 0, bHp = (iCase & 2) != 0, bLp = (iCase & 4) != 0;
        const bool bActive = (iCase % 3) == 0;
        SCOPED_TRACE(iCase);
        writeConfigFile(kTovixTremorAnalysisIniFile, std::string("bRectificationEnabled = ") + emgBool(bRect) +
                                                         "\r\nbHighpassBiquadsEnabled = " + emgBool(bHp) +
                                                         "\r\nbLowpassBiquadsEnabled = " + emgBool(bLp) + "\r\n");
        tEmgGui* ps = TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(psRoot, psRootProfiler, kEmgF, kEmgFs,
                                                                          kEmgChannels);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->psHighpassBiquad != nullptr, bHp);
        EXPECT_EQ(ps->psLowpassBiquad != nullptr, bLp);
        ps->bActive = bActive;
        ps->fLowpassCutoff = 25.0f;  // not part of the section
        std::string first;
        {
            TovixAlgstructTremorAnalysisEmgpreprocessing object(ps, freshPlotRoot());
            first = object.generateIniText().toStdString();
        }
        const std::string expected = emgRule() + "% Module activation\r\n" + emgRule() +
                                     emgLine("EMGpre bActive", 30, bActive) +
                                     emgLine("bRectificationEnabled", 36, bRect) +
                                     emgLine("bHighpassBiquadsEnabled", 36, bHp) +
                                     emgLine("bLowpassBiquadsEnabled", 36, bLp) +
                                     "% --- EMG preprocessing parameters\r\n\r\n\r\n";
        EXPECT_EQ(first, expected);
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);

        writeConfigFile(kTovixTremorAnalysisIniFile, first);
        tEmgGui* psBack = TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(psRoot, psRootProfiler, kEmgF,
                                                                              kEmgFs, kEmgChannels);
        ASSERT_NE(psBack, nullptr);
        EXPECT_EQ(psBack->bRectificationEnabled != 0, bRect);
        EXPECT_EQ(psBack->bHighpassBiquadsEnabled != 0, bHp);
        EXPECT_EQ(psBack->bLowpassBiquadsEnabled != 0, bLp);
        EXPECT_EQ(psBack->fLowpassCutoff, 30.0f) << "the cutoff is not written";
        psBack->bActive = bActive;
        {
            TovixAlgstructTremorAnalysisEmgpreprocessing again(psBack, freshPlotRoot());
            EXPECT_EQ(again.generateIniText().toStdString(), first);
        }
        EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(psBack), 0);
    }
}

// The category "Emg preprocessing" holds the scenario "Signals" with the
// input and the output frame, registered as channels x frameshift time
// signals under their names.
TEST_F(TremorEmgAlgstructTest, RegistersInputAndOutputFrames)
{
    writeConfigFile(kTovixTremorAnalysisIniFile, "");
    tEmgGui* ps =
        TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingInit(psRoot, psRootProfiler, kEmgF, kEmgFs, kEmgChannels);
    ASSERT_NE(ps, nullptr);
    {
        TovixAlgstructTremorAnalysisEmgpreprocessing object(ps, plotRoot());
        ASSERT_NE(object.category(), nullptr);
        EXPECT_EQ(object.category()->getName(), QStringLiteral("Emg preprocessing"));
        ASSERT_NE(object.scenario(), nullptr);
        EXPECT_EQ(object.scenario()->getName(), QStringLiteral("Signals"));
        EXPECT_EQ(object.scenario()->getNumSignals(), 2);
        struct Frame
        {
            T_FLOAT** ppf;
            const char* pcName;
        };
        for (const Frame& f : {Frame{ps->ppfEmgInput, "ppfEmgInput"}, Frame{ps->ppfEmgOutput, "ppfEmgOutput"}})
        {
            const tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindSignalByData(ps->psMemManagement, f.ppf);
            ASSERT_NE(psEntry, nullptr) << f.pcName;
            EXPECT_STREQ(TovixAlgCoreSalGetName(psEntry), f.pcName);
            EXPECT_EQ(TovixAlgCoreSalGetNumDimensions(psEntry), 2);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 0), kEmgChannels);
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, 1), kEmgF);
            EXPECT_EQ(TovixAlgCoreSalGetSampleRate(psEntry), kEmgFs);
            EXPECT_EQ(TovixAlgCoreSalGetFrameShift(psEntry), kEmgF);
        }
    }
    EXPECT_EQ(TovixAlgCoreNeuroTremorAnalysisEmgpreprocessingFree(ps), 0);
}
