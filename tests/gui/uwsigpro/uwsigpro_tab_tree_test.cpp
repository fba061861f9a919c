// The underwater tab over a real family built from its INI files: the tab
// tree's titles and order at every level, the diagrams' blocks and what
// their "On" boxes write, the refresh routing, the processing hooks, the
// sonar tab's pTabSonar and the operator window's connection, and the
// conversion and selection sub-tabs.
#include "uwsigpro_ini_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>

#include <string>
#include <vector>

#include "app/widgets/overview_page.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"
#include "gui/uwsigpro/pelmaron_tab.h"
#include "gui/uwsigpro/sonar_detection_tab.h"
#include "gui/uwsigpro/sonar_mctrl_tabs.h"
#include "gui/uwsigpro/sonar_siggen_tabs.h"
#include "gui/uwsigpro/sonar_tab.h"
#include "gui/uwsigpro/sonar_tracking_tabs.h"
#include "gui/uwsigpro/sonar_tracksim_tab.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"
#include "gui/uwsigpro/uwsigpro_chain_tabs.h"
#include "gui/uwsigpro/uwsigpro_tab.h"
#include "sonar_operator_fixture.h"
#include "sonar_tab_fixture.h"

namespace gui_uwsigpro_tab_tree_test {

namespace
{

// The tests below take these switches for granted: the expected sonar titles include "Tracking",
// "Main control unit" and "Output normalization", and the track simulation is looked up under the
// tracking tab. Switching one off here changes the title lists and block tables of several tests.
const char kSonar[] = "SoundVelocity = 1500\nFseCenterFrequency = 10000\nFseBandwidth = 4000\n"
                      "MaximumNumberProcessedSignals = 2\nNumberProcessedSignals = 2\n"
                      "EnableOutputNormalization = true\nEnableTracking = true\nEnableTrackSimulation = true\n"
                      "EnableMainControlUnit = true\nEnableWavreader = false\n";

using Titles = std::vector<std::string>;

// GoogleTest makes a new fixture object for each test, and every test builds its own family
// through makeFamily, so flags and bytes changed by one test do not carry over to the next.
class UwsigproTabTreeTest : public UwsigproIniTest
{
protected:
    // GPS aside: its map view is the GPS tab's own test.
    tTovixAlgCoreUwsigpro* makeFamily() { return makeEveryModuleOn(kSonar); }
};

}  // namespace

// Goes down the tree one level at a time, from the family to the sonar, its main control unit and
// the extraction. At the upper levels the whole title list is compared, so a missing, an extra and
// a swapped tab all fail.
TEST_F(UwsigproTabTreeTest, TitlesAndOrderAtEveryLevel)
{
    tTovixAlgCoreUwsigpro* ps = makeFamily();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSonar, nullptr);
    ASSERT_NE(ps->psUnderwaterCommunication, nullptr);
    // The factory is static and outlives a single tab, so it is set explicitly before the tab is
    // built. With none set there is no "Underwater communication" page, and the expected list ends
    // at "SONAR" although the communication struct itself exists.
    TabAlgStructTovixUwsigpro::setCommunicationFactory(nullptr);
    TabAlgStructTovixUwsigpro tab(ps, nullptr);
    EXPECT_EQ(tabTitles(tab.tabs()),
              Titles({"Main", "Pelmaron", "Signal selection", "Signal selection-hydrophon", "Signal selection-microphon",
                      "Sample rate conversion", "Sample rate conversion-hydrophon", "Sample rate conversion-microphon",
                      "SONAR"}));
    EXPECT_EQ(tab.tabs()->currentIndex(), 0);
    TabAlgStructTovixSonar* s = tab.sonarTab();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tabTitles(s->tabs()),
              Titles({"Main", "Preproc. and analy.fb.", "Receive beamformer", "Multichannel correlation",
                      "Signal generation", "Detection", "Tracking", "Main control unit", "Output normalization"}));
    EXPECT_EQ(s->tabs()->currentIndex(), 0);
    // A fatal assertion, because the next lines go through this pointer to reach the two deeper
    // levels; a missing tab ends the test here instead of crashing it.
    ASSERT_NE(s->mainCtrlTab(), nullptr);
    EXPECT_EQ(tabTitles(s->mainCtrlTab()->tabs()), Titles({"Main", "Extraction", "Decision", "Parameter adjustment"}));
    EXPECT_EQ(tabTitles(s->mainCtrlTab()->extractionTab()->tabs()),
              Titles({"Main", "Prediction", "Mode offset", "Reduction"}));
    ASSERT_NE(s->trackingTab(), nullptr);
    // Only the second position is compared here: the track simulation has to follow directly after
    // the first page of the tracking tab.
    EXPECT_EQ(tabTitles(s->trackingTab()->tabs())[1], "Track simulation");
    // The chains' pages (the telephony ones with the communication made).
    const struct
    {
        const char* pcTitle;
        Titles pages;
    } chains[] = {
        {"Signal selection", {"Hydrophone input for target detection", "Projector outputs of target detection"}},
        {"Signal selection-hydrophon",
         {"Hydrophone input for underwater telephony", "Loudspeaker outputs of underwater telephony"}},
        {"Signal selection-microphon",
         {"Microphone input for underwater telephony", "Projector outputs of underwater telephony"}},
        {"Sample rate conversion", {"Sample rate conversion for target detection"}},
        {"Sample rate conversion-hydrophon", {"Sample rate conversion for underwater telephony hyd."}},
        {"Sample rate conversion-microphon", {"Sample rate conversion for underwater telephony mic."}},
    };
    // Looks each chain page up by its title rather than by its index, then compares the titles of
    // the tab widget nested inside it. The titles are known to be distinct from the list checked
    // above, so the search has one match at most.
    for (const auto& c : chains)
    {
        SCOPED_TRACE(c.pcTitle);
        // Stays null when no tab carries the title; the assertion after the search then fails with
        // the title from the trace.
        QWidget* pPage = nullptr;
        for (int i = 0; i < tab.tabs()->count(); ++i)
            if (tab.tabs()->tabText(i) == QLatin1String(c.pcTitle))
                pPage = tab.tabs()->widget(i);
        ASSERT_NE(pPage, nullptr);
        // findChild searches the descendants of the page too, so the inner tab widget need not be
        // a direct child of it.
        QTabWidget* pInner = pPage->findChild<QTabWidget*>();
        ASSERT_NE(pInner, nullptr);
        EXPECT_EQ(tabTitles(pInner), c.pages);
    }
}

// Checks each box twice: first that it is bound to the expected address, then that clicks really
// change the byte there. The address check matters because many bytes hold the same value, and a
// box bound to the wrong module could otherwise go unnoticed.
TEST_F(UwsigproTabTreeTest, EveryOnBoxFlipsItsByte)
{
    tTovixAlgCoreUwsigpro* ps = makeFamily();
    ASSERT_NE(ps, nullptr);
    // A stand-in communication tab, so that its block is live.
    TabAlgStructTovixUwsigpro::setCommunicationFactory(
        [](tTovixAlgCoreUwsigpro*, TovixWidget* pOwner) -> QWidget* { return new TovixWidget(nullptr, pOwner, QString()); });
    // The tab has to be built between the two factory calls, since the factory is taken away again
    // on the next line and the page must already exist by then.
    TabAlgStructTovixUwsigpro tab(ps, nullptr);
    // Cleared at once because the setting is shared by all tabs: the test of the disabled modules
    // builds family tabs without setting a factory and expects no communication title among them.
    TabAlgStructTovixUwsigpro::setCommunicationFactory(nullptr);
    EXPECT_EQ(tab.tabs()->tabText(tab.tabs()->count() - 1), QStringLiteral("Underwater communication"));
    tTovixAlgCoreSonar* S = ps->psSonar;
    tTovixAlgCoreSonarMctrlUnit* U = S->psMctrlUnit;
    tTovixAlgCoreSonarMainCtrlExtraction* E = U->psExtraction;
    // The blocks of the signal chains have no byte of their own and share the one of the family. A
    // click on any of them therefore switches the family as a whole.
    T_BOOL* pbTop = &ps->bActive;
    struct Level
    {
        const char* pcName;
        TabAlgoStructureCommonOverviewGui* pPage;
        // The position in this vector is the block number in the diagram, so a block added or
        // moved in a page needs the same change here.
        std::vector<T_BOOL*> bytes;  // per block, in the order of the blocks; null: unbound (disabled)
    };
    // The family row has 16 entries: block 0 is unbound, block 1 is the Pelmaron, block 4 the
    // sonar, and the other 13 all point to the family's byte. The rows below it name a separate
    // byte for each block.
    const Level levels[] = {
        {"family", tab.mainPage(),
         {nullptr, &ps->psPelmaron->bActive, pbTop, pbTop, &S->bActive, pbTop, pbTop, pbTop, pbTop, pbTop, pbTop,
          pbTop, pbTop, pbTop, pbTop, pbTop}},
        {"sonar", tab.sonarTab()->mainPage(),
         {&S->psPreprocFilterbank->bActive, &S->psReceiveBeamformer->bActive, &S->psMchCorr->bActive,
          &S->psDetection->bActive, &S->psTracking->bActive, &U->bActive, &S->psSignalGeneration->bActive,
          &S->psSynthesisFilterbank->bActive, &S->psOutputNormalization->bActive}},
        {"main control unit", tab.sonarTab()->mainCtrlTab()->mainPage(),
         {&U->psExtraction->bActive, &U->psDecision->bActive, &U->psParameterAdjustment->bActive}},
        {"extraction", tab.sonarTab()->mainCtrlTab()->extractionTab()->mainPage(),
         {&E->psPrediction->bActive, &E->psModeOffset->bActive, &E->psReduction->bActive}},
    };
    for (const Level& l : levels)
    {
        SCOPED_TRACE(l.pcName);
        const std::vector<DiagramBlock> blocks = diagramBlocks(l.pPage);
        // Must be fatal, as the loop below indexes both vectors with the same i.
        ASSERT_EQ(blocks.size(), l.bytes.size());
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            SCOPED_TRACE(blocks[i].pButton->qWideText.toStdString());
            // Compares addresses, not values. For an unbound block both sides are null, and the
            // next line then expects the box to be disabled.
            EXPECT_EQ(blocks[i].pBox->flag(), l.bytes[i]);
            EXPECT_EQ(blocks[i].pBox->isEnabled(), l.bytes[i] != nullptr);
            if (l.bytes[i] == nullptr)
                continue;
            *l.bytes[i] = 1;
            // The byte was written behind the box's back, so the box has to re-read it before the
            // clicks. From there the sequence is fixed: byte 1 and box ticked, first click gives
            // 0, second click gives 1. With a stale display the first click could write 1 instead.
            blocks[i].pBox->updateValue();
            blocks[i].pBox->click();
            EXPECT_EQ(*l.bytes[i], 0);
            blocks[i].pBox->click();
            EXPECT_EQ(*l.bytes[i], 1);
        }
    }
    // The synthesis block opens no page; the GPS block (GPS off) is dead.
    const std::vector<DiagramBlock> sonarBlocks = diagramBlocks(tab.sonarTab()->mainPage());
    // Block 7 is the synthesis filterbank, which has an "On" box but no tab of its own; its button
    // stays enabled and merely has no target.
    EXPECT_TRUE(sonarBlocks[7].pButton->isEnabled());
    EXPECT_EQ(sonarBlocks[7].pButton->pTargetPage, nullptr);
    const std::vector<DiagramBlock> familyBlocks = diagramBlocks(tab.mainPage());
    EXPECT_FALSE(familyBlocks[0].pButton->isEnabled());
    // Clearing one chain box shows every chain box unticked after a refresh.
    familyBlocks[2].pBox->click();
    // The loop above left every bound byte at 1, so this single click on block 2 takes the
    // family's byte from 1 to 0.
    EXPECT_EQ(ps->bActive, 0);
    // A sample of the blocks bound to the family's byte, including the last one, 15. Blocks 1 and
    // 4 have bytes of their own and do not belong here.
    for (size_t i : {3u, 5u, 6u, 7u, 9u, 15u})
    {
        // A box does not follow a byte changed through another box until it is told to re-read it,
        // hence the call before the look at its tick.
        familyBlocks[i].pBox->updateValue();
        EXPECT_FALSE(familyBlocks[i].pBox->isChecked()) << i;
    }
    EXPECT_TRUE(familyBlocks[4].pBox->isChecked());  // the sonar's own byte
}

// The parts share one tab and run in a fixed order: pointer, routing, locking, operator connection
// and, last, the deletion of the sonar tab that the earlier parts work through.
TEST_F(UwsigproTabTreeTest, RoutingHooksAndTheSonarTabPointer)
{
    tTovixAlgCoreUwsigpro* ps = makeFamily();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar* S = ps->psSonar;
    TabAlgStructTovixUwsigpro::setCommunicationFactory(nullptr);
    TabAlgStructTovixUwsigpro tab(ps, nullptr);
    TabAlgStructTovixSonar* s = tab.sonarTab();
    ASSERT_NE(s, nullptr);
    // pTabSonar is an untyped pointer that is cast back to TabAlgStructTovixSonar further down.
    // Such a cast is valid only if exactly this type was stored, so the address is compared with
    // that of s itself.
    EXPECT_EQ(S->pTabSonar, static_cast<void*>(s));
    TabAlgStructTovixTracksimulation* sim = s->trackingTab()->simulationTab();
    ASSERT_NE(sim, nullptr);
    TabAlgStructPelmaron* pel = tab.pelmaronTab();
    ASSERT_NE(pel, nullptr);
    // The rows depend on their order, because the simulation keeps its last request: "X" from the
    // first row must survive the three sonar paths that do not lead to it. "Y.Z" arrives as "Y",
    // so only the next part of the path is handed on, and "Y" then stays to the end.
    const struct
    {
        const char* pcPath;
        const char* pcSimulationRequest;  // the track simulation's last request afterwards
        bool bPelmaronRefreshed;
    } routes[] = {
        {"Sonar.Tracking.Track simulation.X", "X", false},
        {"Sonar.Det", "X", false},
        {"Sonar.Tracking.Track updating", "X", false},
        {"Sonar.MctrlUnit.Decision", "X", false},
        {"Sonar.Tracking.Track simulation.Y.Z", "Y", false},
        {"Pelmaron", "Y", true},
        {"Gps", "Y", false},
        {"", "Y", false},
    };
    for (const auto& r : routes)
    {
        SCOPED_TRACE(r.pcPath);
        // Makes the label out of date before every request. Without a new count a refresh would
        // write the same text again and could not be told from no refresh. At the "Pelmaron" row,
        // the sixth, the count is 6 * 7 = 42 above its start.
        ps->psPelmaron->iPingCount += 7;
        const QString qBefore = pel->infoLabels()[0]->text();
        tab.handleUpdateRequest(QString::fromUtf8(r.pcPath));
        EXPECT_EQ(sim->lastRequest().toStdString(), r.pcSimulationRequest);
        // Works in both directions: the text must change for the "Pelmaron" path and must stay for
        // all the others, the empty path included.
        EXPECT_EQ(pel->infoLabels()[0]->text() != qBefore, r.bPelmaronRefreshed);
        if (r.bPelmaronRefreshed)
        {
            EXPECT_EQ(pel->infoLabels()[0]->text(), QString::number(ps->psPelmaron->iPingCount));
        }
    }

    // Start locks the CFAR controls and the transmit fan width and
    // resolution; stop gives them back.
    TabAlgStructTovixSonarCfar* cfar = s->detectionTab()->cfarTab();
    TabAlgStructTovixSonarTransmitBf* txbf = s->siggenTab()->transmitBfTab();
    ASSERT_TRUE(cfar != nullptr && txbf != nullptr);
    QWidget* const apLocked[] = {cfar->typeBox(),    cfar->trainingCellsBox(), cfar->guardCellsRangeBox(),
                                 cfar->osOrderBox(), txbf->fanwidthBox(),      txbf->angleResDial()};
    // Remembers the state of each control, since stopping has to bring back what was there before
    // and not simply enable everything.
    std::vector<bool> before;
    for (QWidget* p : apLocked)
        before.push_back(p->isEnabled());
    // Two of the controls must be enabled at this point; if all were disabled from the outset, the
    // check after the start would pass without any locking.
    EXPECT_TRUE(txbf->fanwidthBox()->isEnabled());
    EXPECT_TRUE(cfar->typeBox()->isEnabled());
    tab.startProcessing();
    for (QWidget* p : apLocked)
        EXPECT_FALSE(p->isEnabled());
    tab.stopProcessing();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(apLocked[i]->isEnabled(), before[i]) << i;

    // The operator window reaches the transmit beamformer through the tab.
    SonarOperatorStandIn window(S);
    // The baseline of zero makes the later counts meaningful: above zero after connecting can then
    // only come from this window, and zero after disconnecting means that nothing of it is left.
    ASSERT_EQ(txbf->operatorConnections(), 0);
    // Takes the way a caller has to take that holds only the sonar struct: through the untyped
    // pointer, cast to the type that was stored in it.
    static_cast<TabAlgStructTovixSonar*>(S->pTabSonar)->connectExoSonarOperator(&window);
    EXPECT_GT(txbf->operatorConnections(), 0);
    static_cast<TabAlgStructTovixSonar*>(S->pTabSonar)->disconnectExoSonarOperator();
    EXPECT_EQ(txbf->operatorConnections(), 0);

    // Destroying the sonar tab clears the pointer.
    delete s;
    // The struct S lives longer than the tab, so a pointer left behind would lead the cast used
    // above into freed memory.
    EXPECT_EQ(S->pTabSonar, nullptr);
}

// The first half builds the sonar tab alone and clears one stage flag per case, the second builds
// the family tab with groups of flags cleared. Both reuse one family, so each case has to put its
// flags back before the next.
TEST_F(UwsigproTabTreeTest, DisabledModulesHaveNoTabADisabledBlockAndAnUnboundBox)
{
    // Sonar stages switched off in the struct before the tab is built.
    struct Case
    {
        const char* pcName;
        // A pointer to member, so that one loop can clear and restore a different flag of the same
        // struct in each case.
        T_BOOL tTovixAlgCoreSonar::*pbFlag;
        // The numbers hold for every case because a disabled stage keeps its place in the diagram:
        // there are 9 blocks whichever flag is off.
        int iBlock;  // in the sonar diagram
        // Null for the synthesis, which has no tab that could disappear.
        const char* pcTitle;
    };
    const Case cases[] = {
        {"detection", &tTovixAlgCoreSonar::bEnableDetection, 3, "Detection"},
        {"receive beamformer", &tTovixAlgCoreSonar::bEnableReceiveBeamformer, 1, "Receive beamformer"},
        {"tracking", &tTovixAlgCoreSonar::bEnableTracking, 4, "Tracking"},
        {"main control unit", &tTovixAlgCoreSonar::bEnableMainControlUnit, 5, "Main control unit"},
        {"output normalisation", &tTovixAlgCoreSonar::bEnableOutputNormalization, 8, "Output normalization"},
        {"pre-processing", &tTovixAlgCoreSonar::bActivatePreprocAndAnalysisFilterbank, 0, "Preproc. and analy.fb."},
        {"synthesis", &tTovixAlgCoreSonar::bActivatePostprocAndAnalysisFilterbank, 7, nullptr},
    };
    tTovixAlgCoreUwsigpro* ps = makeFamily();
    ASSERT_NE(ps, nullptr);
    tTovixAlgCoreSonar* S = ps->psSonar;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        const T_BOOL bKeep = S->*c.pbFlag;
        S->*c.pbFlag = 0;
        {
            // Lives in a block of its own so that it is destroyed while the flag is still off; the
            // flag is restored only afterwards.
            TabAlgStructTovixSonar s(ps, nullptr);
            const Titles titles = tabTitles(s.tabs());
            // With everything on there are 9 titles, "Main" included. A stage with a tab leaves 8,
            // while the synthesis leaves all 9.
            EXPECT_EQ(titles.size(), c.pcTitle != nullptr ? 8u : 9u);
            // The "-" stands in for a null title, as a std::string must not be compared with a
            // null pointer; no tab has that name, so the check then passes for each title.
            for (const std::string& t : titles)
                EXPECT_NE(t, c.pcTitle != nullptr ? c.pcTitle : "-");
            const std::vector<DiagramBlock> blocks = diagramBlocks(s.mainPage());
            ASSERT_EQ(blocks.size(), 9u);
            for (size_t i = 0; i < blocks.size(); ++i)
            {
                // Just one block may differ per case, and in three ways together: dead button,
                // disabled box, no byte bound. The other eight must stay as they were.
                const bool bOff = int(i) == c.iBlock;
                EXPECT_EQ(blocks[i].pButton->isEnabled(), !bOff) << i;
                EXPECT_EQ(blocks[i].pBox->isEnabled(), !bOff) << i;
                EXPECT_EQ(blocks[i].pBox->flag() == nullptr, bOff) << i;
            }
            // Hooks before and after: nothing reaches a missing stage.
            s.startProcessing();
            s.stopProcessing();
        }
        S->*c.pbFlag = bKeep;
    }

    // The family's flags: each module off in turn, then every one.
    struct FamilyCase
    {
        const char* pcName;
        std::vector<T_BOOL tTovixAlgCoreUwsigpro::*> off;
        Titles titles;
    };
    // The six telephony flags together remove four tabs, the hydrophone and microphone variants of
    // selection and conversion, so 9 titles become 5. With every flag cleared only "Main" is left,
    // and the size of 1 is what the loop below uses to recognise that row.
    const FamilyCase families[] = {
        {"no sonar",
         {&tTovixAlgCoreUwsigpro::bSonarEnabled},
         {"Main", "Pelmaron", "Signal selection", "Signal selection-hydrophon", "Signal selection-microphon",
          "Sample rate conversion", "Sample rate conversion-hydrophon", "Sample rate conversion-microphon"}},
        {"no telephony",
         {&tTovixAlgCoreUwsigpro::bSignalselInputHydroTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselOutputHydroTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSamplerateconInputOutputHydroTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselInputMicTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselOutputMicTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSamplerateconInputOutputMicTelephonyEnabled},
         {"Main", "Pelmaron", "Signal selection", "Sample rate conversion", "SONAR"}},
        {"every module off",
         {&tTovixAlgCoreUwsigpro::bSonarEnabled, &tTovixAlgCoreUwsigpro::bPelmaronEnabled,
          &tTovixAlgCoreUwsigpro::bGpsEnabled, &tTovixAlgCoreUwsigpro::bUnderwaterCommunicationEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselInputTargetDetectEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselOutputTargetDetectEnabled,
          &tTovixAlgCoreUwsigpro::bSamplerateconInputOutputTargetDetectEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselInputHydroTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselOutputHydroTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSamplerateconInputOutputHydroTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselInputMicTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSignalselOutputMicTelephonyEnabled,
          &tTovixAlgCoreUwsigpro::bSamplerateconInputOutputMicTelephonyEnabled},
         {"Main"}},
    };
    for (const FamilyCase& f : families)
    {
        SCOPED_TRACE(f.pcName);
        // A plain member-by-member copy: it keeps the flags and the pointers to the modules, not
        // the modules themselves. That is enough here, as only flags of this struct are cleared.
        tTovixAlgCoreUwsigpro saved = *ps;
        for (auto pb : f.off)
            ps->*pb = 0;
        {
            TabAlgStructTovixUwsigpro tab(ps, nullptr);
            EXPECT_EQ(tabTitles(tab.tabs()), f.titles);
            if (f.titles.size() == 1)
                for (const DiagramBlock& b : diagramBlocks(tab.mainPage()))
                {
                    EXPECT_FALSE(b.pButton->isEnabled());
                    EXPECT_FALSE(b.pBox->isEnabled());
                    EXPECT_EQ(b.pBox->flag(), nullptr);
                }
            // No result is compared for these three calls. They must get through although tabs are
            // missing, in the last row even the Pelmaron tab to which the request is addressed.
            tab.startProcessing();
            tab.stopProcessing();
            tab.handleUpdateRequest(QStringLiteral("Pelmaron"));
        }
        *ps = saved;
    }
}

// Builds the chain sub-tabs directly, without the family tab around them, and changes one gate per
// block. Each block restores the struct before the next, so that the last part sees the full
// family again.
TEST_F(UwsigproTabTreeTest, ChainSubTabsFollowTheirGates)
{
    tTovixAlgCoreUwsigpro* ps = makeFamily();
    ASSERT_NE(ps, nullptr);
    {
        // Input selection off, output on: only the output page.
        tTovixAlgCoreUwsigpro saved = *ps;
        ps->bSignalselInputTargetDetectEnabled = 0;
        TabAlgStructTovixUwsigproSigSel sel(ps, nullptr);
        EXPECT_EQ(tabTitles(sel.tabs()), Titles({"Projector outputs of target detection"}));
        EXPECT_EQ(sel.inputPage(), nullptr);
        ASSERT_NE(sel.outputPage(), nullptr);
        // The input page does not exist here, so the request has to leave the current page alone.
        sel.switchToTabSonarsigproSigSelTarDetectInput();  // no page: stays
        EXPECT_EQ(sel.tabs()->currentWidget(), sel.outputPage());
        *ps = saved;
    }
    {
        // Without the communication (its struct absent) the telephony
        // sub-tabs are empty, and nothing reads the absent struct.
        tTovixAlgCoreUwsigpro saved = *ps;
        // Only the pointer is taken away; the communication struct itself stays allocated, and the
        // saved copy holds its address until the family gets it back.
        ps->psUnderwaterCommunication = nullptr;
        EXPECT_FALSE(uwsigproSpeechCommOn(ps));
        TabAlgStructTovixUwsigproSigSelHyd hyd(ps, nullptr);
        TabAlgStructTovixUwsigproSigSelMic mic(ps, nullptr);
        TabAlgStructTovixUwsigproSrcHyd srcHyd(ps, nullptr);
        TabAlgStructTovixUwsigproSrcMic srcMic(ps, nullptr);
        // A tab count is never negative, so a sum of 0 proves that each of the four is empty.
        EXPECT_EQ(hyd.tabs()->count() + mic.tabs()->count() + srcHyd.tabs()->count() + srcMic.tabs()->count(), 0);
        *ps = saved;
    }
    {
        // Without the sonar the target-detection sub-tabs are empty.
        tTovixAlgCoreUwsigpro saved = *ps;
        // Unlike the communication above, the sonar struct stays reachable here and the flag alone
        // must be enough to keep the pages out.
        ps->bSonarEnabled = 0;
        TabAlgStructTovixUwsigproSigSel sel(ps, nullptr);
        TabAlgStructTovixUwsigproSrc src(ps, nullptr);
        EXPECT_EQ(sel.tabs()->count() + src.tabs()->count(), 0);
        *ps = saved;
    }
    TabAlgStructTovixUwsigproSigSelMic mic(ps, nullptr);
    ASSERT_EQ(mic.tabs()->count(), 2);
    // Output first, then input: a new tab widget already shows its first page, so asking for the
    // input page at once would prove nothing.
    mic.switchToTabUwsigproSigSelUnderwaterTelephonyMicOutput();
    EXPECT_EQ(mic.tabs()->currentWidget(), mic.outputPage());
    mic.switchToTabUwsigproSigSelUnderwaterTelephonyMicInput();
    EXPECT_EQ(mic.tabs()->currentWidget(), mic.inputPage());
    TabAlgStructTovixUwsigproSrc src(ps, nullptr);
    ASSERT_NE(src.srcPage(), nullptr);
    src.switchToTabSonarsigproSrc();
    EXPECT_EQ(src.tabs()->currentWidget(), src.srcPage());
}

}  // namespace gui_uwsigpro_tab_tree_test
