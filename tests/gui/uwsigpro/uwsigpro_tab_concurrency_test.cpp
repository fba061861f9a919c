// Every "On" box of every block diagram of the underwater tab tree toggled
// from the GUI thread while another thread runs frames of the real family
// (with its sonar's detection and tracking inline, there being no job pool),
// as the processing thread does (run under ThreadSanitizer too).  After the
// thread stopped, every box reads its module on again (but for the two
// signal sources, which exclude each other) and one more frame runs.
#include "uwsigpro_ini_fixture.h"

#include <QList>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "gui/uwsigpro/uwsigpro_tab.h"

namespace gui_uwsigpro_tab_concurrency_test {

namespace
{

// Short pings, so that the detection job, the tracking and the main
// control unit run many times while the boxes change.
const char kSonar[] = "SoundVelocity = 1500\nFseCenterFrequency = 10000\nFseBandwidth = 4000\n"
                      "DetDetectionRange = 20\nDetMinimumTimeBetweenPings = 0.01\n"
                      "EnableOutputNormalization = true\nEnableTracking = true\nEnableTrackSimulation = true\n"
                      "EnableMainControlUnit = true\nMctrlUnitEnableCognitiveMode = true\nEnableWavreader = false\n";

class UwsigproTabConcurrencyTest : public UwsigproIniTest
{
};

}  // namespace

TEST_F(UwsigproTabConcurrencyTest, EveryDiagramBoxToggledWhileFramesRun)
{
    tTovixAlgCoreUwsigpro* ps = makeEveryModuleOn(kSonar);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSonar, nullptr);
    TabAlgStructTovixUwsigpro::setCommunicationFactory(
        [](tTovixAlgCoreUwsigpro*, TovixWidget* pOwner) -> QWidget* { return new TovixWidget(nullptr, pOwner, QString()); });
    TabAlgStructTovixUwsigpro tab(ps, nullptr);
    TabAlgStructTovixUwsigpro::setCommunicationFactory(nullptr);

    // Every bound box of every diagram in the tree.
    std::vector<TovixGuiCommonOverviewCheckBox*> boxes;
    std::vector<std::string> owners;  // page and place of each box, for the messages
    for (TabAlgoStructureCommonOverviewGui* pPage : tab.findChildren<TabAlgoStructureCommonOverviewGui*>())
        for (TovixGuiCommonOverviewCheckBox* pBox : pPage->findChildren<TovixGuiCommonOverviewCheckBox*>())
            if (pBox->flag() != nullptr)
            {
                boxes.push_back(pBox);
                owners.push_back(std::string(pPage->parentTovixWidget()->metaObject()->className()) + " " +
                                 std::to_string(pPage->findChildren<TovixGuiCommonOverviewCheckBox*>().indexOf(pBox)));
            }
    ASSERT_GE(boxes.size(), 40u);
    RecordProperty("boxes", int(boxes.size()));
    tab.startProcessing();

    const int F = kFrameshift;
    std::vector<float> hyd(F, 0.0f), mic(F, 0.0f), proj(F, 0.0f), lsp(2 * size_t(F), 0.0f);
    for (int n = 0; n < F; ++n)
    {
        hyd[size_t(n)] = 0.25f * std::sin(0.3f * float(n));
        mic[size_t(n)] = 0.1f * std::cos(0.2f * float(n));
    }
    float* apHyd[] = {hyd.data()};
    float* apMic[] = {mic.data()};
    float* apProj[] = {proj.data()};
    float* apLsp[] = {lsp.data(), lsp.data() + F};

    std::atomic<bool> bStop{false};
    std::atomic<long> iFrames{0};
    std::thread frames([&] {
        while (!bStop.load())
        {
            TovixAlgCoreUwsigproProcess(ps, apHyd, apMic, apProj, apLsp);
            ++iFrames;
        }
    });
    const int kToggles = 10000;
    for (int k = 0; k < kToggles; ++k)
        boxes[size_t(k) % boxes.size()]->click();
    // Every module on again (several boxes share the family's byte: each
    // box re-reads it before it is looked at).
    for (TovixGuiCommonOverviewCheckBox* pBox : boxes)
    {
        pBox->updateValue();
        if (!pBox->isChecked())
            pBox->click();
    }
    bStop.store(true);
    frames.join();
    RecordProperty("frames", int(iFrames.load()));
    tab.stopProcessing();

    // The switches of this tree's own diagrams are on (the stages' own
    // modules may switch themselves off: the ping reader without files).
    for (size_t i = 0; i < boxes.size(); ++i)
        for (const char* pcOwner : {"TabAlgStructTovixUwsigpro ", "TabAlgStructTovixSonar ",
                                    "TabAlgStructTovixSonarMainCtrl ", "TabAlgStructTovixMainCtrlExtraction "})
            if (owners[i].rfind(pcOwner, 0) == 0 && boxes[i]->flag() != &ps->psPelmaron->bActive)
            {
                EXPECT_EQ(*boxes[i]->flag(), 1) << owners[i];
            }
    // So is every other box of the tree, save the two signal sources of the
    // signal generation, which exclude each other (ticking one clears the
    // other): exactly one of them is on.  The ping reader switches itself
    // off without files.
    const tTovixAlgCoreSonarSignalGeneration* G = ps->psSonar->psSignalGeneration;
    ASSERT_NE(G, nullptr);
    const T_BOOL* const apbSources[] = {G->psPrototype != nullptr ? &G->psPrototype->bActive : nullptr,
                                        G->psFilereader != nullptr ? &G->psFilereader->bActive : nullptr};
    int iSourcesOn = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        const T_BOOL* pb = boxes[i]->flag();
        if (pb == &ps->psPelmaron->bActive)
            continue;
        if (pb == apbSources[0] || pb == apbSources[1])
            iSourcesOn += *pb != 0;
        else
            EXPECT_EQ(*pb, 1) << owners[i];
    }
    EXPECT_EQ(iSourcesOn, 1);
    TovixAlgCoreUwsigproProcess(ps, apHyd, apMic, apProj, apLsp);
    for (int n = 0; n < F; ++n)
    {
        EXPECT_TRUE(std::isfinite(proj[size_t(n)])) << n;
        EXPECT_TRUE(std::isfinite(lsp[size_t(n)])) << n;
    }
}

}  // namespace gui_uwsigpro_tab_concurrency_test
