// Plot category tree: insertion order, uniqueness warnings and the window
// copy.

#include <algorithm>
#include <memory>
#include <vector>

#include "plotter_fixture.h"
#include "test_support.h"

namespace
{
std::vector<QString> chainNames(const TovixPlotterCategory* head)
{
    std::vector<QString> names;
    for (const TovixPlotterCategory* n = head; n != nullptr; n = n->getNext())
        names.push_back(n->getFullName());
    return names;
}
}  // namespace

using PlotterCategoryTest = PlotterTest;

TEST_F(PlotterCategoryTest, InsertionOrderFollowsTheChainRules)
{
    TovixPlotterCategory* p = new TovixPlotterCategory("P", nullptr, true, nullptr);
    EXPECT_EQ(getPlotterCategoryRoot(), p);
    EXPECT_EQ(p->getRoot(), p);
    TovixPlotterCategory* c1 = new TovixPlotterCategory("C1", p, true, nullptr);
    new TovixPlotterCategory("C2", p, true, nullptr);
    new TovixPlotterCategory("C3", c1, true, nullptr);
    new TovixPlotterScenario("Top", nullptr, true, nullptr);
    EXPECT_EQ(chainNames(p), (std::vector<QString>{"P", "P.C2", "P.C1", "P.C1.C3", "Top"}));
    for (TovixPlotterCategory* n = p; n; n = n->getNext())
        EXPECT_EQ(n->getRoot(), p);

    // A private chain: free-standing head, then insert = false with a root.
    TovixPlotterCategory* own = new TovixPlotterCategory("Own", nullptr, false, nullptr);
    EXPECT_EQ(own->getRoot(), own);
    TovixPlotterCategory* a = new TovixPlotterCategory("A", own, false, own);
    new TovixPlotterCategory("B", nullptr, false, own);
    new TovixPlotterCategory("A1", a, false, own);
    EXPECT_EQ(chainNames(own), (std::vector<QString>{"Own", "Own.A", "Own.A.A1", "B"}));
    EXPECT_EQ(getPlotterCategoryRoot(), p);
    delete own;
}

// A tree made after another one sits behind it in the one chain; deleting
// it (a tab dropping its plots, a test ending) ends the chain there, so the
// earlier tree's last node does not point at freed memory and a later tree
// links in after it.
TEST_F(PlotterCategoryTest, DeletingALaterTreeEndsTheChainBeforeIt)
{
    TovixPlotterCategory* first = new TovixPlotterCategory("First", nullptr, true, nullptr);
    TovixPlotterCategory* firstChild = new TovixPlotterCategory("C", first, true, nullptr);
    TovixPlotterCategory* second = new TovixPlotterCategory("Second", nullptr, true, nullptr);
    new TovixPlotterCategory("D", second, true, nullptr);
    EXPECT_EQ(chainNames(first), (std::vector<QString>{"First", "First.C", "Second", "Second.D"}));
    delete second;
    EXPECT_EQ(firstChild->getNext(), nullptr);
    new TovixPlotterCategory("Third", nullptr, true, nullptr);
    EXPECT_EQ(chainNames(first), (std::vector<QString>{"First", "First.C", "Third"}));
    EXPECT_EQ(getPlotterCategoryRoot(), first);
}

// An owner that goes while the program goes on (the connections' module set)
// takes its subtree out of the chain, wherever it sits, and leaves the other
// trees linked; the head's place passes on when the subtree held it; a node
// no longer in the chain is left alone.
TEST_F(PlotterCategoryTest, ASubtreeTakenOutLeavesTheRestOfTheChain)
{
    TovixPlotterCategory* first = new TovixPlotterCategory("First", nullptr, true, nullptr);
    TovixPlotterCategory* c = new TovixPlotterCategory("C", first, true, nullptr);
    new TovixPlotterScenario("S", c, true, nullptr);
    TovixPlotterCategory* second = new TovixPlotterCategory("Second", nullptr, true, nullptr);
    new TovixPlotterCategory("D", second, true, nullptr);
    new TovixPlotterCategory("E", first, true, nullptr);
    EXPECT_EQ(chainNames(first),
              (std::vector<QString>{"First", "First.E", "First.C", "First.C.S", "Second", "Second.D"}));

    TovixPlotterCategory::deleteTemplateSubtree(c);
    EXPECT_EQ(chainNames(first), (std::vector<QString>{"First", "First.E", "Second", "Second.D"}));
    TovixPlotterCategory::deleteTemplateSubtree(first);
    EXPECT_EQ(getPlotterCategoryRoot(), second);
    EXPECT_EQ(chainNames(second), (std::vector<QString>{"Second", "Second.D"}));
    for (const TovixPlotterCategory* n = second; n != nullptr; n = n->getNext())
        EXPECT_EQ(n->getRoot(), second);
    new TovixPlotterCategory("Third", nullptr, true, nullptr);
    EXPECT_EQ(chainNames(second), (std::vector<QString>{"Second", "Second.D", "Third"}));

    // Not in the template chain: a window's own copy, and null.
    TovixPlotterCategory* own = new TovixPlotterCategory("Own", nullptr, false, nullptr);
    TovixPlotterCategory::deleteTemplateSubtree(own);
    TovixPlotterCategory::deleteTemplateSubtree(nullptr);
    EXPECT_EQ(chainNames(second), (std::vector<QString>{"Second", "Second.D", "Third"}));
    delete own;
}

TEST_F(PlotterCategoryTest, DuplicateFullNamesWarnOnceForTheSecond)
{
    MessageCapture messages;
    TovixPlotterCategory* x = new TovixPlotterCategory("X", nullptr, true, nullptr);
    TovixPlotterCategory* y = new TovixPlotterCategory("Y", nullptr, true, nullptr);
    new TovixPlotterScenario("General", x, true, nullptr);
    new TovixPlotterScenario("General", y, true, nullptr);
    EXPECT_FALSE(messages.contains("is not unique")) << messages.dump();
    new TovixPlotterScenario("General", x, true, nullptr);
    EXPECT_EQ(messages.count("Category/Scenario name X.General is not unique!", TOVIX_MESSAGE_WARNING), 1)
        << messages.dump();
    EXPECT_EQ(messages.count("is not unique"), 1);
    EXPECT_EQ(chainNames(x).size(), 5u);  // the duplicate stays in the tree
}

// Categories of one name under parents of one name elsewhere in the tree
// (the "Basic" noise estimation below two enhancers): the copy puts each
// below the copy of its own parent, and repeats no warning of the template.
TEST_F(PlotterCategoryTest, CloneKeepsEachNodeBelowItsOwnParentAndWarnsNothing)
{
    TovixPlotterCategory* main = new TovixPlotterCategory("Main", nullptr, true, nullptr);
    TovixPlotterCategory* a = new TovixPlotterCategory("A", main, true, nullptr);
    TovixPlotterCategory* b = new TovixPlotterCategory("B", main, true, nullptr);
    TovixPlotterCategory* aNoise = new TovixPlotterCategory("Noise", a, true, nullptr);
    TovixPlotterCategory* bNoise = new TovixPlotterCategory("Noise", b, true, nullptr);
    new TovixPlotterScenario("Basic", aNoise, true, nullptr);
    new TovixPlotterScenario("Basic", bNoise, true, nullptr);
    new TovixPlotterScenario("Twice", main, true, nullptr);
    MessageCapture messages;
    new TovixPlotterScenario("Twice", main, true, nullptr);
    EXPECT_EQ(messages.count("is not unique"), 1) << messages.dump();
    std::vector<QString> names = chainNames(main);
    std::sort(names.begin(), names.end());
    MessageCapture copyMessages;
    std::unique_ptr<TovixPlotterCategory> copy(cloneCategoryTree(getPlotterCategoryRoot()));
    ASSERT_NE(copy, nullptr);
    std::vector<QString> copied = chainNames(copy.get());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, names);
    EXPECT_EQ(copyMessages.count("is not unique"), 0) << copyMessages.dump();
}

TEST_F(PlotterCategoryTest, CloneCopiesShapeSignalsAndSettingsButNotChannels)
{
    float** a = addFloat2D("ppfA", 2, TOVIX_SAL_AXIS_CHANNEL, 64, TOVIX_SAL_AXIS_SAMPLE);
    tTovixAlgCoreComplex** spec = addSpectrum("ppcSpec", 2, 17);
    TovixPlotterCategory* main = new TovixPlotterCategory("Main", nullptr, true, nullptr);
    TovixPlotterScenario* in = new TovixPlotterScenario("In", main, true, nullptr);
    TovixPlotterCategory* sub = new TovixPlotterCategory("Sub", main, true, nullptr);
    TovixPlotterScenario* deep = new TovixPlotterScenario("Deep", sub, true, nullptr);
    in->addSignal(psMem, a);
    in->addSignal(psMem, spec);
    in->setSignalDisplayMode(1, 3);
    in->setPlotSetting(TOVIX_PLOT_KIND_TIME);
    in->setXLength(0.5f);
    in->setYAxisLinMax(2.0f);
    in->setYLabel("Amplitude in pT");
    in->setXLabel(QString());  // set without text: the domain's default
    in->setChannelGainDb(0, 12.0);
    in->setActive(false);
    deep->addSignal(psMem, spec);
    deep->setFrequencyRange(100.0f, 4100.0f);

    TovixPlotterCategory* copy = cloneCategoryTree(getPlotterCategoryRoot());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, getPlotterCategoryRoot());
    // Template chain Main, Sub, In, Deep; the copy inserts by the same rule,
    // so the siblings come in the other order.
    EXPECT_EQ(chainNames(main), (std::vector<QString>{"Main", "Main.Sub", "Main.In", "Main.Sub.Deep"}));
    EXPECT_EQ(chainNames(copy), (std::vector<QString>{"Main", "Main.In", "Main.Sub", "Main.Sub.Deep"}));
    auto* inCopy = static_cast<TovixPlotterScenario*>(copy->getNext());
    ASSERT_EQ(inCopy->getFullName(), "Main.In");
    ASSERT_TRUE(inCopy->isScenario());
    EXPECT_TRUE(inCopy->isActive());
    EXPECT_EQ(inCopy->getNumSignals(), 2);
    EXPECT_EQ(inCopy->getSignal(1)->displayMode, 3);
    EXPECT_EQ(inCopy->getSignal(1)->entry, in->getSignal(1)->entry);
    EXPECT_EQ(inCopy->getPlotSetting(), TOVIX_PLOT_KIND_TIME);
    EXPECT_FALSE(inCopy->isPlotSettingDerived());
    EXPECT_FLOAT_EQ(inCopy->getXLengthTime(), 0.5f);
    EXPECT_FLOAT_EQ(inCopy->getXLengthSubTime(), 0.5f);
    EXPECT_FLOAT_EQ(inCopy->getYAxisLinMax(), 2.0f);
    EXPECT_EQ(inCopy->getYLabel(), "Amplitude in pT");
    EXPECT_EQ(inCopy->getXLabel(0), "Time in seconds");
    EXPECT_DOUBLE_EQ(inCopy->getChannel(0)->getGainDb(), 0.0);  // fresh channels
    EXPECT_EQ(inCopy->getChannel(1)->getSignalIndex(), 1);      // automatic assignment
    auto* deepCopy = static_cast<TovixPlotterScenario*>(copy->getNext()->getNext()->getNext());
    ASSERT_EQ(deepCopy->getFullName(), "Main.Sub.Deep");
    EXPECT_TRUE(deepCopy->isPlotSettingDerived());
    EXPECT_FLOAT_EQ(deepCopy->getFrequencyStart(), 100.0f);
    EXPECT_FLOAT_EQ(deepCopy->getXLengthFrequency(), 4000.0f);
    EXPECT_EQ(sub, deep->getParent());
    delete copy;

    // A variant of a scenario: signals and kinds, but its own labels.
    TovixPlotterScenario* variant = new TovixPlotterScenario(*in, "Variant", main, true, nullptr);
    EXPECT_EQ(variant->getNumSignals(), 2);
    EXPECT_EQ(variant->getPlotSetting(), TOVIX_PLOT_KIND_TIME);
    EXPECT_FLOAT_EQ(variant->getXLengthSubTime(), 5.0f);
    EXPECT_FALSE(variant->hasYLabel());
    EXPECT_EQ(variant->getChannel(0)->getSignalIndex(), -1);  // appended without assignment
}
