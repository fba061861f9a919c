// The sonar's plot tree over a real sonar: the signals it registers in the
// signal abstraction layer, the categories and scenarios in their order,
// each scenario showing its buffer, and the angle span of "Beam power".
#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/sal.h"
#include "core/uwsigpro/sonar.h"
#include "gui/uwsigpro/sonar_algstruct.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_uwsigpro_sonar_plot_tree_test {

namespace
{

// The position matters: the test below takes index 1 as the detector buffer, both when it erases
// that name from the expected list and when it looks the entry up. Reordering the table means
// changing both places.
const char* const kSignalNames[] = {"ppcHydInSpec",        "pppfDetectorInputDataToPlot", "ppcBeamSpect",
                                    "pfPowerSpecDir",      "pppfCorrOutputFrame",         "ppfGenSignTimeFrame",
                                    "ppcGenSignSpecFrame"};

// The children in the order they were made (the chain holds the newest
// node first).
std::vector<TovixPlotterCategory*> childrenOf(const TovixPlotterCategory* pParent)
{
    // There is one chain for the whole tree, so nodes are picked by their direct parent, and a
    // null parent gives the top level. Inserting at the front turns the chain round: nodes met as
    // C, B, A come back as A, B, C.
    std::vector<TovixPlotterCategory*> list;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pParent)
            list.insert(list.begin(), p);
    return list;
}

struct TreeCase
{
    const char* pcName;
    const char* pcSonarIni;
    int iHydrophones;
    // Full width in degrees; the plot is expected to run from minus half of it.
    float fFanWidth;
    // Scenario, the buffer it shows (its SAL name).
    std::vector<std::pair<std::string, std::string>> scenarios;
    std::vector<std::string> registered;  // registered by the object, in the table's order
};

class SonarPlotTreeTest : public CoreRootTest
{
protected:
    void TearDown() override
    {
        // Needed when a failed ASSERT skips the delete at the end of a case, since the next test
        // would otherwise find the old nodes in the global chain.
        delete getPlotterCategoryRoot();
        CoreRootTest::TearDown();
    }
};

}  // namespace

TEST_F(SonarPlotTreeTest, ScenariosFollowTheBuiltStages)
{
    const std::pair<std::string, std::string> kHyd = {"Hydrophone spectra", "ppcHydInSpec"},
                                              kTime = {"Signal prototype (time domain)", "ppfGenSignTimeFrame"},
                                              kFreq = {"Signal prototype (freq. domain)", "ppcGenSignSpecFrame"},
                                              kBeam = {"Beam power", "pfPowerSpecDir"},
                                              kDet = {"Detector In", "pppfDetectorInputDataToPlot"},
                                              kCorr = {"Correlation out", "pppfCorrOutputFrame"};
    const std::vector<std::string> kAll(std::begin(kSignalNames), std::end(kSignalNames));
    std::vector<std::string> withoutDetector = kAll;
    // Removes pppfDetectorInputDataToPlot, the second name in the table.
    withoutDetector.erase(withoutDetector.begin() + 1);
    // Scenarios and registered signals do not shrink together. Switching off the receive
    // beamformer drops "Beam power" and "Correlation out", and switching off signal generation
    // drops both prototypes, yet all the names stay registered. Only switching off detection
    // removes a name. ppcBeamSpect is registered in every case but shown by no scenario.
    const TreeCase cases[] = {
        {"every stage, 120 degrees", "", 2, 120.0f, {kHyd, kTime, kFreq, kBeam, kDet, kCorr}, kAll},
        {"without detection", "EnableDetection = false\n", 2, 120.0f, {kHyd, kTime, kFreq, kBeam, kCorr},
         withoutDetector},
        {"without receive beamformer", "EnableReceiveBeamformer = false\n", 2, 120.0f, {kHyd, kTime, kFreq, kDet},
         kAll},
        {"without signal generation", "EnableSignalGeneration = false\n", 2, 120.0f, {kHyd, kBeam, kDet, kCorr},
         kAll},
        {"fan of 90 degrees", "RxBfFanWidth = 90\n", 1, 90.0f, {kHyd, kTime, kFreq, kBeam, kDet, kCorr}, kAll},
    };
    for (const TreeCase& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        writeConfigFile("sonar.ini", c.pcSonarIni);
        tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, 44100.0f, c.iHydrophones, 2, 0.0f);
        ASSERT_NE(ps, nullptr);
        {
            // Constructing the object is what registers the signals and builds the tree examined
            // below. The block ends its life before the tree and the sonar go.
            TovixAlgstructSonar object(ps);
            std::vector<std::string> registered;
            // The names are collected by walking the table, so the comparison tells which signals
            // are registered and says nothing about the order in which that happened.
            for (const char* pcName : kSignalNames)
                if (TovixAlgCoreSalFindInContext(ps->psMemManagement, pcName) != nullptr)
                    registered.push_back(pcName);
            EXPECT_EQ(registered, c.registered);

            const std::vector<TovixPlotterCategory*> tops = childrenOf(nullptr);
            // The sizes are asserted, here and at each level below, because the following lines
            // index into the lists; a wrong count ends the test instead of reading past the end.
            ASSERT_EQ(tops.size(), 1u);
            EXPECT_EQ(tops[0], object.category());
            EXPECT_EQ(tops[0]->getName(), QStringLiteral("SONAR signal processing"));
            const std::vector<TovixPlotterCategory*> below = childrenOf(tops[0]);
            ASSERT_EQ(below.size(), 1u);
            EXPECT_EQ(below[0]->getName(), QStringLiteral("Sonar"));
            const std::vector<TovixPlotterCategory*> leaves = childrenOf(below[0]);
            ASSERT_EQ(leaves.size(), c.scenarios.size());
            for (size_t i = 0; i < leaves.size(); ++i)
            {
                // This has to hold before the static_cast, which does no check of its own at run
                // time.
                ASSERT_TRUE(leaves[i]->isScenario());
                const TovixPlotterScenario* s = static_cast<const TovixPlotterScenario*>(leaves[i]);
                EXPECT_EQ(s->getName().toStdString(), c.scenarios[i].first);
                ASSERT_EQ(s->getNumSignals(), 1) << c.scenarios[i].first;
                // The entry is followed for its name on the next line, so a scenario not bound to
                // a buffer stops the test here.
                ASSERT_NE(s->getSignal(0)->entry, nullptr);
                EXPECT_EQ(std::string(s->getSignal(0)->entry->pcName), c.scenarios[i].second);
                if (c.scenarios[i].first == "Beam power")
                {
                    // A fan of 120 degrees starts at -60 and is 120 long, one of 90 starts at -45.
                    // These values are exact in float, so plain equality is good enough.
                    EXPECT_EQ(s->getAngleStart(), -0.5f * c.fFanWidth);
                    EXPECT_EQ(s->getXLengthAngular(), c.fFanWidth);
                }
            }
            // The detector buffer is the first spread's map: range cells by beams.
            if (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalFindInContext(ps->psMemManagement, kSignalNames[1]))
            {
                // The addresses are compared, so the entry must refer to the core's own memory and
                // not to a copy. Without detection the lookup yields null and this block is
                // skipped; the list of registered names has covered that case.
                EXPECT_EQ(e->pvData, static_cast<void*>(ps->pppfDetectorInputDataToPlot[0]));
                ASSERT_EQ(e->iNumDims, 2);
                // Range cells are the outer dimension and beams the inner one, which is why the
                // angle axis is expected at index 1.
                EXPECT_EQ(e->piDims[0], ps->iNumRangeCells);
                EXPECT_EQ(e->piDims[1], ps->iNumBeams);
                EXPECT_EQ(e->piAxes[1], TOVIX_SAL_AXIS_ANGLE);
            }
        }
        // The scenarios refer to entries of this sonar, so the tree goes while the sonar still
        // exists. It also leaves an empty chain for the next case, which expects exactly one top
        // node.
        delete getPlotterCategoryRoot();
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    }
}

}  // namespace gui_uwsigpro_sonar_plot_tree_test
