// Every bound "On" box of the neurology tab tree (selections, analyses, the
// nerve and tremor stages, the signal tests), the power test's threshold and
// the combiner's type changed from the GUI thread while another thread runs
// frames of the whole neurology module, as the processing thread does (run
// under ThreadSanitizer too).  Afterwards every box reads its module on
// again, the threshold holds the last value typed, and one more frame gives
// finite outputs.
#include <gtest/gtest.h>

#include <QComboBox>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/medsigpro/neuro/neuro_ini.h"
#include "core/medsigpro/neuro/tremor_analysis_ini.h"
#include "core/runtime/shared_field.h"
#include "core_root_fixture.h"
#include "gui/medsigpro/neuro/neuro_tab.h"
#include "gui/medsigpro/neuro/tremor_analysis_signaltest_tab.h"

namespace
{

// Drives one neurology module tree from two threads at once. The test writes the three ini files,
// builds the tree with the real init, puts the tab on top of it and collects the boxes that are
// bound to a byte. A worker then loops over the process call while this thread clicks boxes and
// moves the power test's two controls. The tree is the shared state, so its fields are read
// directly only after the worker has been joined. The tab holds pointers into the tree and is
// destroyed before the tree is freed.
class NeuroTabConcurrencyTest : public CoreRootTest
{
};

}  // namespace

TEST_F(NeuroTabConcurrencyTest, EveryBoxAndControlChangedWhileFramesRun)
{
    // The input counts add up to the five med channels passed to the init below: 2 + 1 + 1 + 1 =
    // 5. The down-sampling factor 8 divides the frame evenly, 64 / 8 = 8.
    writeConfigFile(kTovixNeuroIniFile,
                    "iNumENGIn = 2\r\niNumMNGIn = 1\r\niNumEMGIn = 1\r\niNumAccIn = 1\r\n"
                    "bNeuroNerveAnalysis = true\r\nbNeuroTremorAnalysisEnabled = true\r\n"
                    "bSignalselAuxMicToNerveAnalysisEnabled = true\r\nbSignalselEnhMedToNerveAnalysisEnabled = true\r\n"
                    "bSignalselNerveAnalysisToAuxLspEnabled = true\r\nbSignalselNerveAnalysisToMedOutEnabled = true\r\n"
                    "bSamplerateconMedToTremorAnalysisEnabled = true\r\niDownSampleFactorMedTremor = 8\r\n");
    writeConfigFile(kTovixNerveAnalysisIniFile,
                    "bNeuroPrepro = true\r\nbNeuroAverage = true\r\nbNeuroNerveconsp = true\r\nbNeuroSiggen = true\r\n"
                    "bDetrendEnabled = true\r\nbLowpassEnabled = true\r\nbNotchEnabled = true\r\n");
    writeConfigFile(kTovixTremorAnalysisIniFile,
                    "bEmgpreprocessingEnabled = true\r\nbAccpreprocessingEnabled = true\r\nbSignaltestEnabled = true\r\n"
                    "bFeatureextractionEnabled = true\r\nbClassificationEnabled = true\r\nbRectificationEnabled = true\r\n"
                    "bHighpassBiquadsEnabled = true\r\nbLowpassBiquadsEnabled = true\r\nbZerotestEnabled = true\r\n"
                    "bKStestEnabled = true\r\nbPowertestEnabled = true\r\nbCombinerEnabled = true\r\n"
                    "iFftOrder = 64\r\nfInstructionTime = 0.1\r\nfRecordingTime = 0.1\r\nfCorrectionTime = 0.1\r\n");
    const int F = 64;
    tTovixAlgCoreNeuro* ps = TovixAlgCoreNeuroInit(psRoot, psRootProfiler, F, 8000.0f, 1, 5, 1, 1);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psTremorAnalysis, nullptr);
    {
        TabAlgoStructureTovixNeuro tab(ps, nullptr, nullptr);
        std::vector<TovixGuiCommonOverviewCheckBox*> boxes;
        // Boxes without a flag are left out because the final check dereferences flag().
        // findChildren searches recursively, so a box below nested pages would be listed more than
        // once; that only gives it extra clicks.
        for (TabAlgoStructureCommonOverviewGui* pPage : tab.findChildren<TabAlgoStructureCommonOverviewGui*>())
            for (TovixGuiCommonOverviewCheckBox* pBox : pPage->findChildren<TovixGuiCommonOverviewCheckBox*>())
                if (pBox->flag() != nullptr)
                    boxes.push_back(pBox);
        // Also keeps the modulo in the click loop away from a division by zero.
        ASSERT_GE(boxes.size(), 15u);
        RecordProperty("boxes", int(boxes.size()));
        auto* pPower = tab.findChild<TabAlgoStructureTovixTremorAnalysisSignaltestPowertest*>();
        auto* pCombiner = tab.findChild<TabAlgoStructureTovixTremorAnalysisSignaltestCombiner*>();
        ASSERT_NE(pPower, nullptr);
        ASSERT_NE(pCombiner, nullptr);

        // The med channels lie one after another in a single block: channel c starts at c * F, so
        // the last sample of channel 4 is at 4 * 64 + 63 = 319 of 320.
        std::vector<float> mic(F), med(5 * size_t(F)), lsp(F), out(F);
        for (int n = 0; n < F; ++n)
        {
            mic[size_t(n)] = 0.1f * std::sin(0.2f * float(n));
            for (int c = 0; c < 5; ++c)
                med[size_t(c * F + n)] = 0.2f * std::sin(0.01f * float((c + 1) * n));
        }
        float* apMic[] = {mic.data()};
        float* apMed[] = {med.data(), med.data() + F, med.data() + 2 * F, med.data() + 3 * F, med.data() + 4 * F};
        float* apLsp[] = {lsp.data()};
        float* apOut[] = {out.data()};
        std::atomic<bool> bStop{false};
        // The lambda holds references to locals, so the thread must be joined before they go out
        // of scope. No ASSERT may stand between here and the join: its early return would destroy
        // a joinable std::thread, which ends the program.
        std::thread frames([&] {
            while (!bStop.load())
                TovixAlgCoreNeuroProcess(ps, apMic, apMed, apLsp, apOut);
        });
        const int kRounds = 4000;
        for (int k = 0; k < kRounds; ++k)
        {
            boxes[size_t(k) % boxes.size()]->click();
            // k is a multiple of 7 here, so k % 21 is 0, 7 or 14 and the values typed are 0, 0.35
            // and 0.7.
            if (k % 7 == 0)
                pPower->thresholdBox()->setValue(0.05 * (k % 21));
            if (k % 11 == 0)
                pCombiner->typeBox()->handleType(0);
        }
        for (TovixGuiCommonOverviewCheckBox* pBox : boxes)
        {
            // The click depends on the state: a box that is already on must not get one, as it
            // would switch its module off.
            pBox->updateValue();
            if (!pBox->isChecked())
                pBox->click();
        }
        // 0.95 is not among the values typed in the loop, so the check below can pass only if this
        // last change arrived.
        pPower->thresholdBox()->setValue(0.95);
        bStop.store(true);
        // The worker finishes the frame it is in before it sees the stop flag. After the join,
        // this thread can read the fields and buffers without a race.
        frames.join();
        for (TovixGuiCommonOverviewCheckBox* pBox : boxes)
            EXPECT_EQ(*pBox->flag(), 1);
        EXPECT_EQ(ps->psTremorAnalysis->psSignaltest->psPowertest->fPowerThreshold, 0.95f);
        EXPECT_EQ(ps->psTremorAnalysis->psSignaltest->psCombiner->iCombinationType, 0);
        // Runs with every collected module on and overwrites the output buffers, so the finite
        // check does not depend on where the worker stopped.
        TovixAlgCoreNeuroProcess(ps, apMic, apMed, apLsp, apOut);
        for (int n = 0; n < F; ++n)
        {
            EXPECT_TRUE(std::isfinite(out[size_t(n)])) << n;
            EXPECT_TRUE(std::isfinite(lsp[size_t(n)])) << n;
        }
    }
    EXPECT_EQ(TovixAlgCoreNeuroFree(ps), 0);
}
