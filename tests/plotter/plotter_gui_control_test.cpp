// The control side of a plotter window: the scenario tree, the control
// panel with its common controls and the channel panels.

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegion>
#include <QTreeWidget>

#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"
#include "plotter_gui_fixture.h"

namespace
{
class PlotterGuiControl : public PlotterGuiTest
{
protected:
    void TearDown() override
    {
        window.reset();
        PlotterGuiTest::TearDown();
    }
    void makeWindow(bool compact = true)
    {
        window.reset(new TovixPlotterGui(kFrame, kRate, compact));
        window->show();
    }
    TovixPlotterScenario* copyOf(const QString& name) const
    {
        for (TovixPlotterCategory* n = window->tree(); n; n = n->getNext())
            if (n->isScenario() && n->getName() == name)
                return static_cast<TovixPlotterScenario*>(n);
        return nullptr;
    }
    TovixPlotterGuiControl* control() const { return window->control(); }
    TovixPlotterGuiControlPanel* panel() const { return window->control()->panel(); }
    TovixPlotterGuiControlPanelChannel* channel(int c) const { return panel()->channelPanel(c); }
    void chooseSignal(int c, int s)
    {
        channel(c)->signalBox()->setCurrentIndex(s);
        emit channel(c)->signalBox()->activated(s);
    }
    QTreeWidgetItem* itemNamed(const QString& name) const
    {
        const QList<QTreeWidgetItem*> found = control()->tree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    std::unique_ptr<TovixPlotterGui> window;
};
}  // namespace

// Items in tree order under their active parents, sorted, scenarios in
// dark blue; an inactive category leaves its children top-level.
TEST_F(PlotterGuiControl, TreeShowsActiveNodesSorted)
{
    TovixPlotterCategory* b = new TovixPlotterCategory("B module", nullptr, true, nullptr);
    new TovixPlotterScenario("Zeta", b, true, nullptr);
    new TovixPlotterScenario("Alpha", b, true, nullptr);
    TovixPlotterCategory* a = new TovixPlotterCategory("A module", nullptr, true, nullptr);
    TovixPlotterScenario* inA = new TovixPlotterScenario("In A", a, true, nullptr);
    inA->addSignal(psMem, sine);
    makeWindow();
    // Before the window's copy: deactivate "B module" in a second window's copy.
    QTreeWidget* tree = control()->tree();
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Plot scenario"));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("A module"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("B module"));
    QTreeWidgetItem* bItem = tree->topLevelItem(1);
    ASSERT_EQ(bItem->childCount(), 2);
    EXPECT_EQ(bItem->child(0)->text(0), QStringLiteral("Alpha"));
    EXPECT_EQ(bItem->child(1)->text(0), QStringLiteral("Zeta"));
    EXPECT_EQ(bItem->foreground(0).color(), QColor("#000000"));
    EXPECT_EQ(bItem->child(0)->foreground(0).color(), QColor("#00007F"));
    EXPECT_TRUE(bItem->isExpanded());
    EXPECT_EQ(tree->maximumWidth(), 302);

    // A copy whose category is off: its scenarios become top-level items.
    TovixPlotterCategory* copy = cloneCategoryTree(getPlotterCategoryRoot());
    std::unique_ptr<TovixPlotterCategory> owner(copy);
    for (TovixPlotterCategory* n = copy; n; n = n->getNext())
        if (n->getName() == "B module")
            n->setActive(false);
    TovixPlotterGui* saved = window.release();
    // The window builds its control from its own copy; swap the copy in
    // through a window whose template is the changed copy is not possible,
    // so check the rule on a control built for a window whose tree has the
    // inactive node.
    window.reset(saved);
    for (TovixPlotterCategory* n = window->tree(); n; n = n->getNext())
        if (n->getName() == "B module")
            n->setActive(false);
    TovixPlotterGuiControl other(window.get(), window->settings(), false);
    QTreeWidget* otherTree = other.tree();
    QStringList top;
    for (int i = 0; i < otherTree->topLevelItemCount(); i++)
        top << otherTree->topLevelItem(i)->text(0);
    EXPECT_EQ(top, QStringList({"A module", "Alpha", "Zeta"}));
    EXPECT_EQ(otherTree->maximumWidth(), 600);
}

// A click on a scenario switches to it; a click on a category does nothing.
TEST_F(PlotterGuiControl, ClicksSwitchOnlyToScenarios)
{
    TovixPlotterCategory* module = new TovixPlotterCategory("Module", nullptr, true, nullptr);
    TovixPlotterScenario* one = new TovixPlotterScenario("One", module, true, nullptr);
    one->addSignal(psMem, sine);
    TovixPlotterScenario* two = new TovixPlotterScenario("Two", module, true, nullptr);
    two->addSignal(psMem, spectrum);
    makeWindow();
    EXPECT_EQ(window->settings()->getCurrentScenario(), copyOf("One"));
    emit control()->tree()->itemClicked(itemNamed("Module"), 0);
    EXPECT_EQ(window->settings()->getCurrentScenario(), copyOf("One"));
    emit control()->tree()->itemClicked(itemNamed("Two"), 0);
    EXPECT_EQ(window->settings()->getCurrentScenario(), copyOf("Two"));
    EXPECT_TRUE(copyOf("Two")->isShown());
    EXPECT_FALSE(copyOf("One")->isShown());
    EXPECT_EQ(control()->nodeOf(itemNamed("Two")), copyOf("Two"));
}

// Each control writes its field of the channel; the views are asked to
// follow only where the drawing depends on it.
TEST_F(PlotterGuiControl, ChannelControlsWriteTheChannel)
{
    TovixPlotterScenario* t = new TovixPlotterScenario("Signals", nullptr, true, nullptr);
    t->addSignal(psMem, sine);
    t->addSignal(psMem, spectrum);
    makeWindow();
    TovixPlotterScenario* s = copyOf("Signals");
    ASSERT_EQ(panel()->numChannelPanels(), 3);
    TovixPlotterGuiControlPanelChannel* p = channel(1);
    // Fresh channels of the window have no signal: nothing selected.
    EXPECT_EQ(p->signalBox()->currentIndex(), -1);
    EXPECT_EQ(p->signalBox()->count(), 2);
    chooseSignal(1, 0);
    EXPECT_EQ(s->getChannel(1)->getSignalIndex(), 0);
    EXPECT_EQ(p->labelField()->text(), QStringLiteral("pfSine"));
    p->activeBox()->click();
    EXPECT_TRUE(s->getChannel(1)->isActive());
    p->gainBox()->setValue(6.0);
    EXPECT_DOUBLE_EQ(s->getChannel(1)->getGainDb(), 6.0);
    EXPECT_NEAR(s->getChannel(1)->getGainFactor(), std::pow(10.0, 6.0 / 20.0), 1e-12);
    p->offsetBox()->setValue(-3.0);
    EXPECT_DOUBLE_EQ(s->getChannel(1)->getOffset(), -3.0);
    p->lineWidthBox()->setValue(250.0);
    EXPECT_FLOAT_EQ(s->getChannel(1)->getLineFactor(), 2.5f);
    p->labelField()->setText("Microphone");
    EXPECT_EQ(s->getChannel(1)->getLabel(), QStringLiteral("Microphone"));
    p->freezeButton()->click();
    EXPECT_TRUE(s->getChannel(1)->isFrozen());
    EXPECT_EQ(p->freezeButton()->text(), QStringLiteral("Continue"));
    p->freezeButton()->click();
    EXPECT_FALSE(s->getChannel(1)->isFrozen());
    EXPECT_EQ(p->freezeButton()->text(), QStringLiteral("Freeze"));
    emit p->colorDialog()->colorSelected(QColor(12, 34, 56));
    EXPECT_EQ(s->getChannel(1)->getColor(), QColor(12, 34, 56));
    EXPECT_EQ(p->colorButton()->styleSheet(), QStringLiteral("background-color: #0c2238"));
    // The own label survives a later signal choice.
    chooseSignal(1, 1);
    EXPECT_EQ(p->labelField()->text(), QStringLiteral("Microphone"));
    EXPECT_EQ(s->getChannel(1)->getSignalIndex(), 1);
}

// A rebuild of the panel (and a re-selection of the scenario) fills every
// control from the scenario and writes nothing back.
TEST_F(PlotterGuiControl, RebuildWritesNothing)
{
    TovixPlotterScenario* t = new TovixPlotterScenario("Signals", nullptr, true, nullptr);
    t->addSignal(psMem, sine);
    t->addSignal(psMem, spectrum);
    for (bool compact : {true, false})
    {
        SCOPED_TRACE(compact);
        makeWindow(compact);
        TovixPlotterScenario* s = copyOf("Signals");
        chooseSignal(0, 1);
        chooseSignal(2, 0);
        channel(0)->activeBox()->click();
        channel(0)->gainBox()->setValue(-12.5);
        channel(2)->offsetBox()->setValue(0.25);
        channel(2)->lineWidthBox()->setValue(40.0);
        channel(2)->labelField()->setText("x");
        channel(0)->freezeButton()->click();
        panel()->frequencyBox()->setValue(2500.0);
        EXPECT_DOUBLE_EQ(s->getSelectedFrequency(), 2500.0);
        const QString before = s->generateIniText();
        control()->rebuildPanel();
        EXPECT_EQ(s->generateIniText(), before);
        control()->slotReselect();
        EXPECT_EQ(s->generateIniText(), before);
        EXPECT_EQ(channel(0)->gainBox()->value(), -12.5);
        EXPECT_EQ(channel(2)->labelField()->text(), QStringLiteral("x"));
        EXPECT_EQ(channel(0)->freezeButton()->text(), QStringLiteral("Continue"));
        EXPECT_EQ(panel()->frequencyBox()->value(), 2500.0);
        EXPECT_EQ(panel()->frequencyBox()->maximum(), s->getXLengthFrequency());
        window.reset();
    }
}

// "Add channel" appends a blue channel; "Remove" takes one out.
TEST_F(PlotterGuiControl, AddAndRemoveChannels)
{
    TovixPlotterScenario* t = new TovixPlotterScenario("Signals", nullptr, true, nullptr);
    t->addSignal(psMem, sine);
    makeWindow();
    TovixPlotterScenario* s = copyOf("Signals");
    ASSERT_EQ(panel()->numChannelPanels(), 3);
    panel()->addButton()->click();
    ASSERT_EQ(s->getNumChannels(), 4);
    ASSERT_EQ(panel()->numChannelPanels(), 4);
    EXPECT_EQ(s->getChannel(3)->getColor(), QColor(0, 25, 255));
    EXPECT_EQ(s->getChannel(3)->getSignalIndex(), -1);
    EXPECT_FALSE(s->getChannel(3)->isActive());
    chooseSignal(1, 0);
    channel(0)->removeButton()->click();
    ASSERT_EQ(s->getNumChannels(), 3);
    ASSERT_EQ(panel()->numChannelPanels(), 3);
    EXPECT_EQ(s->getChannel(0)->getSignalIndex(), 0);
    EXPECT_TRUE(s->isShown());
}

// Within the room the "Plotter" page has in the main window (about 1000 px
// across at the window's smallest size, 1,200 x 800) and with the main
// window's bold style sheet, the control panel shows its controls whole:
// the channel panels are not squeezed below their size when the panel is
// rebuilt or restyled, and the Frequency box and a channel's Remove button
// are in view.
TEST_F(PlotterGuiControl, ControlsFitThePlotterPage)
{
    float** four = addFloat2D("ppfFour", 4, TOVIX_SAL_AXIS_CHANNEL, kFrame, TOVIX_SAL_AXIS_SAMPLE);
    float** other = addFloat2D("ppfOther", 2, TOVIX_SAL_AXIS_CHANNEL, kFrame, TOVIX_SAL_AXIS_SAMPLE);
    TovixPlotterScenario* t = new TovixPlotterScenario("Signals", nullptr, true, nullptr);
    for (void* b : {static_cast<void*>(sine), static_cast<void*>(four), static_cast<void*>(other)})
        t->addSignal(psMem, b);
    makeWindow();
    // Bold texts and framed groups, as the main window's style sheet gives
    // the page.
    window->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 2px solid gray; border-radius: 5px; font-weight: bold; margin-top: 2ex; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; margin-left: 2ex;"
        " margin-right: 2ex; padding: 0 3px; }"
        "QPushButton { font-weight: bold; } QLabel { font-weight: bold; } QCheckBox { font-weight: bold; }"));
    // Channels with element selectors, and a common selector for them.
    chooseSignal(0, 1);
    chooseSignal(1, 2);
    control()->slotReselect();
    ASSERT_FALSE(channel(0)->dimSelector(0)->isHidden());
    for (const QSize size : {QSize(1000, 330), QSize(1400, 500)})
    {
        SCOPED_TRACE(size.width());
        window->resize(size);
        QApplication::processEvents();
        ASSERT_GE(panel()->numChannelPanels(), 1);
        for (QWidget* w : {static_cast<QWidget*>(panel()->frequencyBox()),
                           static_cast<QWidget*>(channel(0)->removeButton())})
        {
            EXPECT_TRUE(w->isVisible());
            // Nothing of it clipped away by the scroll area or the splitters.
            EXPECT_EQ(w->visibleRegion().boundingRect(), w->rect());
        }
    }
}

// Dimension selectors for the dimensions the plot does not draw along;
// common selectors for kinds two channels share.
TEST_F(PlotterGuiControl, DimensionAndCommonSelectors)
{
    float** two = addFloat2D("ppfTwo", 2, TOVIX_SAL_AXIS_CHANNEL, kFrame, TOVIX_SAL_AXIS_SAMPLE);
    float** four = addFloat2D("ppfFour", 4, TOVIX_SAL_AXIS_CHANNEL, kFrame, TOVIX_SAL_AXIS_SAMPLE);
    float** single = addFloat2D("ppfSingle", 1, TOVIX_SAL_AXIS_NONE, kFrame, TOVIX_SAL_AXIS_SAMPLE);
    float** pair = addFloat2D("ppfPair", 2, TOVIX_SAL_AXIS_NONE, kFrame, TOVIX_SAL_AXIS_SAMPLE);
    TovixPlotterScenario* t = new TovixPlotterScenario("Channels", nullptr, true, nullptr);
    for (void* b : {static_cast<void*>(two), static_cast<void*>(four), static_cast<void*>(single),
                    static_cast<void*>(pair)})
        t->addSignal(psMem, b);
    makeWindow();
    TovixPlotterScenario* s = copyOf("Channels");
    // Without a signal: no selector.
    for (int d = 0; d < 3; d++)
        EXPECT_TRUE(channel(0)->dimSelector(d)->isHidden());
    for (int k = 0; k < 4; k++)
        EXPECT_TRUE(panel()->commonSelector(k)->isHidden());

    struct Case
    {
        int signal;
        bool shown;
        const char* label;
        int entries;
    };
    const Case cases[] = {{0, true, "Ch", 2}, {1, true, "Ch", 4}, {2, false, "", 0}, {3, true, "?", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signal);
        chooseSignal(2, c.signal);
        TovixbQComboBoxSelector* selector = channel(2)->dimSelector(0);
        EXPECT_EQ(!selector->isHidden(), c.shown);
        EXPECT_TRUE(channel(2)->dimSelector(1)->isHidden());
        if (c.shown)
        {
            EXPECT_EQ(channel(2)->dimLabel(0)->text(), QString(c.label));
            EXPECT_EQ(selector->QComboBox::count(), c.entries);
        }
    }

    // Channels 0 and 1 on "Ch" dimensions of sizes 2 and 4: one common
    // selector "Ch" with 0 .. 3 after the rebuild.
    chooseSignal(0, 0);
    chooseSignal(1, 1);
    chooseSignal(2, 2);
    control()->slotReselect();
    TovixbQComboBoxSelector* common = panel()->commonSelector(0);
    ASSERT_FALSE(common->isHidden());
    EXPECT_EQ(panel()->commonLabel(0)->text(), QStringLiteral("Ch"));
    ASSERT_EQ(common->QComboBox::count(), 4);
    EXPECT_EQ(common->itemText(3), QStringLiteral("3"));
    EXPECT_TRUE(panel()->commonSelector(1)->isHidden());
    *s->getChannel(0)->getDimSelection(0) = 1;  // as a previous pick left it
    common->setCurrentIndex(3);
    emit common->activated(3);
    EXPECT_EQ(*s->getChannel(1)->getDimSelection(0), 3);
    EXPECT_EQ(*s->getChannel(0)->getDimSelection(0), 1);  // 3 is beyond its size
    EXPECT_EQ(channel(1)->dimSelector(0)->currentIndex(), 3);

    // A pick in a channel's own selector reaches the selection.
    TovixbQComboBoxSelector* own = channel(1)->dimSelector(0);
    own->setCurrentIndex(2);
    emit own->activated(2);
    EXPECT_EQ(*s->getChannel(1)->getDimSelection(0), 2);
}

TEST_F(PlotterGuiControl, SelectorWithoutEntriesIgnoresPicks)
{
    struct Case
    {
        int count;
        QStringList entries;
    };
    const Case cases[] = {{0, {"-"}}, {1, {"0"}}, {3, {"0", "1", "2"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        int target = c.count > 0 ? c.count - 1 : 0;
        TovixbQComboBoxSelector selector;
        int emitted = 0;
        QObject::connect(&selector, &TovixbQComboBoxSelector::signalValueChanged, [&](int data, int index) {
            emitted++;
            EXPECT_EQ(data, 7);
            EXPECT_EQ(index, 0);
        });
        selector.setup(&target, c.count, 7);
        QStringList texts;
        for (int i = 0; i < selector.QComboBox::count(); i++)
            texts << selector.itemText(i);
        EXPECT_EQ(texts, c.entries);
        EXPECT_EQ(emitted, 0);
        if (c.count > 0)
        {
            EXPECT_EQ(selector.currentIndex(), target);
        }
        selector.slotValueChanged(0);
        EXPECT_EQ(emitted, c.count > 0 ? 1 : 0);
        EXPECT_EQ(target, 0);
    }
}

// The gain label reads "Gain" for time plots and "Zoom" for spectra with
// subbands.
TEST_F(PlotterGuiControl, GainLabelFollowsThePlotKind)
{
    TovixPlotterScenario* a = new TovixPlotterScenario("A time", nullptr, true, nullptr);
    a->addSignal(psMem, sine);
    TovixPlotterScenario* b = new TovixPlotterScenario("B spectra", nullptr, true, nullptr);
    b->addSignal(psMem, spectrum);
    makeWindow();
    EXPECT_EQ(channel(0)->gainLabel()->text(), QStringLiteral("Gain"));
    window->switchScenario(copyOf("B spectra"));
    EXPECT_EQ(copyOf("B spectra")->getPlotSetting(), 6);
    EXPECT_EQ(channel(0)->gainLabel()->text(), QStringLiteral("Zoom"));
}
