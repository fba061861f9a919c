// Plot registration of the echo canceller against the real signal registry
// and plot tree: per-pair name order, the registered set per switch
// configuration, the twelve scenario names, and a failed registration that
// stops everything after it.

#include "gui/speechenh/icc/feedbackest/echocanc_plots.h"

#include <string>
#include <vector>

#include "core/runtime/message.h"
#include "core/runtime/sal.h"
#include "echocanc_gui_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_speechenh_icc_feedbackest_echocanc_plots_test {

namespace
{

// Holds the plot category tree for one test. Declare it after the canceller is made and before the
// plots, so that scope exit destroys the plots first and the tree they hang in afterwards.
class TreeGuard
{
public:
    TreeGuard()
    {
        // A root left behind by an earlier test would mix its nodes into this one. The check is
        // not fatal, so the constructor still sets parent.
        EXPECT_EQ(getPlotterCategoryRoot(), nullptr);
        parent = new TovixPlotterCategory(QStringLiteral("Echo and feedback estimation"), nullptr, true, nullptr);
    }
    // Deletes from the root that is current at that moment, not through parent. Without a root
    // this is a delete of null, which does nothing.
    ~TreeGuard() { delete getPlotterCategoryRoot(); }
    TovixPlotterCategory* parent;
};

// Each name goes in at the front, so the result is the reverse of the psNext order. The expected
// lists below rely on that reversal. Names are copied into strings, so the result does not depend
// on the registry afterwards.
std::vector<std::string> salNames(const tTovixAlgCoreMemManagement* psMem)
{
    std::vector<std::string> names;
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(psMem); e != nullptr; e = e->psNext)
        names.insert(names.begin(), e->pcName);
    return names;
}

// Follows the getNext chain from the category to its end. The chain can also pass through nodes of
// other parents, so the parent check keeps direct children alone. As in salNames, inserting at the
// front reverses the walk. Without scenarios the text is empty.
std::string scenarioNames(const TovixPlotterCategory* pCategory)
{
    std::vector<std::string> list;
    for (TovixPlotterCategory* n = pCategory->getNext(); n != nullptr; n = n->getNext())
        if (n->getParent() == pCategory && n->isScenario())
            list.insert(list.begin(), n->getName().toStdString());
    std::string text;
    for (const std::string& s : list)
        text += (text.empty() ? "" : "|") + s;
    return text;
}

// Keeps the names that start with the prefix, in their order: "a_1", "b", "a_2" with prefix "a_"
// give "a_1|a_2". An empty prefix keeps every name. No bar follows the last name.
std::string join(const std::vector<std::string>& v, const std::string& prefix)
{
    std::string text;
    for (const std::string& s : v)
        if (s.compare(0, prefix.size(), prefix) == 0)
            text += (text.empty() ? "" : "|") + s;
    return text;
}

}  // namespace

class EchocancPlots : public EchocancGuiTest
{
};

TEST_F(EchocancPlots, PairNamesReferenceInsideMicrophoneOutside)
{
    make("");
    TreeGuard tree;
    TovixAlgstructSpeechenhIccEchocanc plots(ps, tree.parent);
    EXPECT_TRUE(plots.isComplete());
    const std::vector<std::string> names = salNames(ps->psMemManagement);
    // The reference index runs fastest. The underscore at the end of the prefix keeps the
    // ShadowFilters names out of this list; they are compared separately below.
    EXPECT_EQ(join(names, "ppppcEstimatedFrequencyResponse_"),
              "ppppcEstimatedFrequencyResponse_ref0_mic0|ppppcEstimatedFrequencyResponse_ref1_mic0|"
              "ppppcEstimatedFrequencyResponse_ref0_mic1|ppppcEstimatedFrequencyResponse_ref1_mic1");
    EXPECT_EQ(join(names, "psEchoCanc->Signals.pppfSignalNorm_"),
              "psEchoCanc->Signals.pppfSignalNorm_ref0_mic0|psEchoCanc->Signals.pppfSignalNorm_ref1_mic0|"
              "psEchoCanc->Signals.pppfSignalNorm_ref0_mic1|psEchoCanc->Signals.pppfSignalNorm_ref1_mic1");
    EXPECT_EQ(join(names, "ppppcEstimatedFrequencyResponseShadowFilters_"),
              "ppppcEstimatedFrequencyResponseShadowFilters_ref0_mic0|"
              "ppppcEstimatedFrequencyResponseShadowFilters_ref1_mic0|"
              "ppppcEstimatedFrequencyResponseShadowFilters_ref0_mic1|"
              "ppppcEstimatedFrequencyResponseShadowFilters_ref1_mic1");
    // Description of a pair: reference first.
    for (const tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(ps->psMemManagement); e != nullptr;
         e = e->psNext)
        if (std::string(e->pcName) == "ppppcEstimatedFrequencyResponse_ref1_mic0")
        {
            // The blank at the end belongs to the expected text. The name comparison above already
            // proves that this entry exists, so the loop cannot pass by finding nothing.
            EXPECT_STREQ(e->pcDescription, "Estimated frequency response reference 1 to microphone 0 ");
        }
}

TEST_F(EchocancPlots, ScenariosPerConfiguration)
{
    struct Case
    {
        const char* text;
        const char* scenarios;
        // One flag for all four signal names searched in the loop: they have to be present
        // together or absent together.
        bool hasStepSize;
    } cases[] = {
        {"",
         "Magnitude and noise estimates|Remote voice activity|Local speech detection|Stepsize control|"
         "Delay estimate|Divergence Counter|Shadow filter|Enclosure dislocation detection|Overestimation analysis|"
         "Estimated frequency responses|Norms|Estimated frequency responses (2D)",
         true},
        // Step-size control off: no step-size signals, coupling factors or
        // delay, no "Stepsize control" scenario; the delay and enclosure
        // scenarios stay.
        {"EnabledECStepsizeControl = false\n",
         "Magnitude and noise estimates|Remote voice activity|Local speech detection|"
         "Delay estimate|Divergence Counter|Shadow filter|Enclosure dislocation detection|Overestimation analysis|"
         "Estimated frequency responses|Norms|Estimated frequency responses (2D)",
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        make(c.text);
        TreeGuard tree;
        TovixAlgstructSpeechenhIccEchocanc plots(ps, tree.parent);
        EXPECT_TRUE(plots.isComplete());
        EXPECT_EQ(plots.category()->getName(), QStringLiteral("Echo cancelation"));
        EXPECT_EQ(scenarioNames(plots.category()), c.scenarios);
        const std::string names = join(salNames(ps->psMemManagement), "");
        // The bar after ppfStepSizeMatrix makes the search match the end of a name, which needs
        // another name behind it in the joined text. The other three match anywhere in a name.
        for (const char* n : {"ppfStepSizeMatrix|", "pppfCouplingFactorsLspMic", "ppfCouplingFactorsMic",
                              "ppfEstimatedDelayOfExcitationSignal"})
            EXPECT_EQ(names.find(n) != std::string::npos, c.hasStepSize) << n;
        EXPECT_NE(names.find("ppiDivergenceCounter"), std::string::npos);
        release();
    }
}

// A registration that fails (here: the partition count of the second entry
// is invalid) stops everything after it: only the first buffer stays
// registered and no scenario is built.
TEST_F(EchocancPlots, FailedRegistrationStopsTheRest)
{
    make("");
    // Kept so that the canceller gets its real count back before the fixture deals with it again.
    const T_INT P = ps->iImpRespLengthInFrames;
    ps->iImpRespLengthInFrames = -1;
    {
        // The inner block ends the plots, the tree and the message capture, in that order, while
        // the count is still invalid.
        MessageCapture messages;
        TreeGuard tree;
        TovixAlgstructSpeechenhIccEchocanc plots(ps, tree.parent);
        EXPECT_FALSE(plots.isComplete());
        EXPECT_EQ(scenarioNames(plots.category()), "");
        // The empty prefix joins the whole registry, so a single name without a bar proves that
        // exactly one entry is left.
        EXPECT_EQ(join(salNames(ps->psMemManagement), ""), "ppiDivergenceCounter");
        EXPECT_TRUE(messages.contains("could not be registered", TOVIX_MESSAGE_WARNING)) << messages.dump();
    }
    ps->iImpRespLengthInFrames = P;
}

}  // namespace gui_speechenh_icc_feedbackest_echocanc_plots_test
