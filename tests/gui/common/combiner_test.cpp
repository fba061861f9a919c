// The combiner's matrix page (layout, what each control stores) and its
// parameter object (plot registration, INI text and its round trip through
// the reader and the combiner's init).

#include "gui/common/combiner.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/common/combiner.h"
#include "core/runtime/sal.h"
#include "ini/ini_text.h"
#include "layout_checks.h"
#include "noiseest_gui_fixture.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace gui_common_combiner_test {

// Tests build a combiner with make, hand it to the matrix page or to the parameter object, and
// compare the struct, the widgets or the text with known values. Each test frees its combiner
// itself, after the widgets that point to it are gone.
class CombinerGuiTest : public NoiseestGuiTest
{
protected:
    // Runs the INI text through the reader and the combiner's own init, so keys absent from the
    // text leave the defaults in place. The result may be null and belongs to the caller. The last
    // argument, 33, returns as the third dimension of pppfScaleFactorFreq.
    tTovixAlgCoreCommonCombiner* make(const QString& text, int iIn, int iOut)
    {
        tTovixAlgCoreConfig* psConfig = configFromText(text);
        tTovixAlgCoreCommonCombiner* ps = TovixAlgCoreCommonCombinerInit(psRoot, nullptr, psConfig, "MeFdCombiner",
                                                                         "Combiner", 64, 1000.0f, iIn, iOut, 33);
        // Freed before the combiner is used, so the tests also rely on init having taken over what
        // it needs from the configuration.
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

namespace
{
// Gives an empty string both for an empty cell and for a widget that is not a label, so a missing
// label shows up as a failed comparison and not as a null access.
QString textAt(QGridLayout* pGrid, int r, int c)
{
    QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
    const QLabel* pLabel = pItem != nullptr ? qobject_cast<QLabel*>(pItem->widget()) : nullptr;
    return pLabel != nullptr ? pLabel->text() : QString();
}
}  // namespace

// Two inputs and two outputs: the header and row labels, four cells and two
// type choices in row 3; the controls start from the struct and store into
// it.
TEST_F(CombinerGuiTest, MatrixPageShowsAndStoresThePairs)
{
    // The key names the output first, the struct is indexed by input first: ChOut1ChIn0 lands in
    // ppfScaleFactorInitial[0][1], which the page shows in grid row 1, column 2.
    tTovixAlgCoreCommonCombiner* ps = make(QStringLiteral("MeFdCombinerpeCombinationTypeChOut0 = 3\n"
                                                          "MeFdCombinerppfScaleFactorInitialChOut1ChIn0 = 0.5\n"),
                                           2, 2);
    ASSERT_NE(ps, nullptr);
    {
        // The tab keeps working on ps, so the inner scope ends its life before the combiner is
        // freed.
        TabAlgoStructureTovixCommonCombiner tab(ps, nullptr, nullptr);
        tab.show();
        QGroupBox* pGroup = tab.matrixGroup();
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->title(), QStringLiteral("Mixing matrix"));
        auto* pGrid = qobject_cast<QGridLayout*>(pGroup->layout());
        ASSERT_NE(pGrid, nullptr);
        EXPECT_EQ(textAt(pGrid, 0, 1), QStringLiteral("Out 0"));
        EXPECT_EQ(textAt(pGrid, 0, 2), QStringLiteral("Out 1"));
        EXPECT_EQ(textAt(pGrid, 1, 0), QStringLiteral("In 0"));
        EXPECT_EQ(textAt(pGrid, 2, 0), QStringLiteral("In 1"));
        for (int m = 0; m < 2; ++m)
            for (int n = 0; n < 2; ++n)
            {
                // Row 0 and column 0 hold the labels, hence the offset of one: input 1, output 0
                // sits at grid position (2, 1).
                auto* pElement = qobject_cast<TabAlgoStructureTovixCommonCombinerElement*>(
                    pGrid->itemAtPosition(m + 1, n + 1)->widget());
                ASSERT_NE(pElement, nullptr);
                EXPECT_EQ(pElement->input(), m);
                EXPECT_EQ(pElement->output(), n);
                EXPECT_TRUE(pElement->checkBox()->isChecked());
                // Only the pair set in the INI text differs from the default weight of 1.0. Both
                // numbers are exact in float, so widening to double adds no error.
                EXPECT_DOUBLE_EQ(pElement->spinBox()->value(), (m == 0 && n == 1) ? 0.5 : 1.0);
                EXPECT_DOUBLE_EQ(pElement->spinBox()->minimum(), -300.0);
                EXPECT_DOUBLE_EQ(pElement->spinBox()->maximum(), 300.0);
                // 0.01 has no exact binary form; comparing as float accepts a step that was
                // rounded to float on its way to the spin box.
                EXPECT_FLOAT_EQ(float(pElement->spinBox()->singleStep()), 0.01f);
            }
        // The type choices follow the last input row: with two inputs that is row 2 + 1 = 3, and
        // output n is again in column n + 1.
        auto* pType0 = qobject_cast<TabAlgoStructureTovixCommonCombinerCombinerComboBox*>(
            pGrid->itemAtPosition(3, 1)->widget());
        auto* pType1 = qobject_cast<TabAlgoStructureTovixCommonCombinerCombinerComboBox*>(
            pGrid->itemAtPosition(3, 2)->widget());
        ASSERT_TRUE(pType0 != nullptr && pType1 != nullptr);
        QStringList items;
        for (int i = 0; i < pType1->count(); ++i)
            items << pType1->itemText(i);
        // The order matters because the index is the stored value: type 3 from the INI text must
        // select "MRC", and the untouched output 1 stays at 0, "Non".
        EXPECT_EQ(items, QStringList({"Non", "IV", "EGC", "MRC", "MVDC", "mMVDC", "FMRC"}));
        EXPECT_EQ(pType0->currentIndex(), 3);
        EXPECT_EQ(pType1->currentIndex(), 0);
        EXPECT_EQ(pType1->maximumWidth(), 100);
        // Building wrote nothing.
        EXPECT_EQ(ps->peCombinationType[0], 3);

        // Changing the index from code must store it just as a user's choice would; 6 is the last
        // entry, "FMRC".
        pType1->setCurrentIndex(6);
        EXPECT_EQ(ps->peCombinationType[1], 6);
        // Called directly, the handler stores its argument although the index shown was 6 until
        // now.
        pType1->handleType(4);
        EXPECT_EQ(ps->peCombinationType[1], 4);

        // Grid position (2, 1) is input 1, output 0, so both edits below must land in element
        // [1][0] of their arrays.
        auto* pCell = qobject_cast<TabAlgoStructureTovixCommonCombinerElement*>(pGrid->itemAtPosition(2, 1)->widget());
        // The box starts checked, so one click clears it. The check on [0][0] shows that the
        // neighbour in the same column is left alone.
        QTest::mouseClick(pCell->checkBox(), Qt::LeftButton);
        EXPECT_EQ(ps->ppbActive[1][0], 0);
        EXPECT_EQ(ps->ppbActive[0][0], 1);
        // -2.25 lies within the limits of ±300 and is exact in float, which allows the plain
        // equality test. The 0.5 loaded for [0][1] must survive the edit.
        typeValue(pCell->spinBox(), QStringLiteral("-2.25"));
        EXPECT_EQ(ps->ppfScaleFactorInitial[1][0], -2.25f);
        EXPECT_EQ(ps->ppfScaleFactorInitial[0][1], 0.5f);
    }
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// The page is built before it joins its window; a style sheet there (the main
// window's framed, bold group boxes) makes the matrix and its elements larger
// once they are polished.  The matrix group must then still give every
// element its minimum size: its width follows the polished size hint instead
// of one taken while the page was built.
TEST_F(CombinerGuiTest, MatrixKeepsItsElementsWhole)
{
    tTovixAlgCoreCommonCombiner* ps = make(QString(), 2, 2);
    ASSERT_NE(ps, nullptr);
    {
        QWidget host;
        // The sheet belongs to the host and not to the application, so the tab is built without it
        // and meets it only when addWidget makes the tab a child of the host.
        host.setStyleSheet(QStringLiteral("QGroupBox { border: 2px solid gray; margin-top: 2ex; font-weight: bold; }"
                                          "QGroupBox::title { subcontrol-origin: margin; margin-left: 2ex; "
                                          "padding: 0 3px; }"
                                          "QLabel, QCheckBox { font-weight: bold; }"
                                          "QAbstractSpinBox { padding: 0 6px; }"));
        auto* pLayout = new QVBoxLayout(&host);
        auto* pTab = new TabAlgoStructureTovixCommonCombiner(ps, nullptr, nullptr);
        pLayout->addWidget(pTab);
        // The second width gives the page far more room than the first; the group must keep its
        // size hint at both.
        for (const int iWidth : {700, 1200})
        {
            const QStringList faults = layoutFaultsAt(&host, iWidth, 500);
            EXPECT_TRUE(faults.isEmpty()) << iWidth << ": " << faults.join(QStringLiteral("\n")).toStdString();
            for (auto* pElement : pTab->findChildren<TabAlgoStructureTovixCommonCombinerElement*>())
            {
                EXPECT_GE(pElement->width(), pElement->minimumSizeHint().width()) << iWidth;
                // The geometry of an element is relative to its parent, the group, so it can be
                // compared with the group's rect without mapping coordinates.
                EXPECT_TRUE(pTab->matrixGroup()->rect().contains(pElement->geometry())) << iWidth;
            }
            // Fixed horizontally: the matrix takes no more than it needs.
            EXPECT_EQ(pTab->matrixGroup()->width(), pTab->matrixGroup()->sizeHint().width()) << iWidth;
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// The parameter object registers the weights and the loading and builds the
// node "Combiner" with its two scenarios.
TEST_F(CombinerGuiTest, RegistersItsSignalsAndScenarios)
{
    // Unequal counts of inputs and outputs make a swapped pair of dimensions visible: {3, 2}
    // cannot pass as {2, 3}.
    tTovixAlgCoreCommonCombiner* ps = make(QString(), 3, 2);
    ASSERT_NE(ps, nullptr);
    TovixPlotterCategory* pFamily = new TovixPlotterCategory(QStringLiteral("Medical"), nullptr, true, nullptr);
    TovixAlgstructCommonCombiner object(ps, pFamily);
    ASSERT_NE(object.category(), nullptr);
    EXPECT_EQ(object.category()->getFullName(), QStringLiteral("Medical.Combiner"));
    // Sizes are listed outermost first: {3, 2, 33} means inputs, outputs and the last argument
    // that make passes to init.
    struct Entry
    {
        const char* name;
        const char* description;
        int domain;
        std::vector<int> sizes;
    };
    const Entry entries[] = {{"ppfScaleFactor", "Scaling factors", TOVIX_SAL_DOMAIN_TIME, {3, 2}},
                             {"pppfScaleFactorFreq", "Scaling factors", TOVIX_SAL_DOMAIN_FREQUENCY, {3, 2, 33}},
                             {"pfAddedToCorr", "Added to diagonal", TOVIX_SAL_DOMAIN_TIME, {2}}};
    for (const Entry& e : entries)
    {
        SCOPED_TRACE(e.name);
        tTovixAlgCoreSalEntry* psEntry = TovixAlgCoreSalFindInContext(ps->psMemManagement, e.name);
        ASSERT_NE(psEntry, nullptr);
        // Asserted, not just expected, so that the loop below does not ask for a dimension the
        // entry lacks.
        ASSERT_EQ(TovixAlgCoreSalGetNumDimensions(psEntry), int(e.sizes.size()));
        for (int d = 0; d < int(e.sizes.size()); ++d)
            EXPECT_EQ(TovixAlgCoreSalGetDimensionSize(psEntry, d), e.sizes[d]);
        EXPECT_EQ(TovixAlgCoreSalGetScale(psEntry), TOVIX_SAL_SCALE_LINEAR);
    }
    QStringList scenarios;
    const TovixPlotterScenario* pFreq = nullptr;
    // The list runs on past the children of this node, so the parent check keeps out scenarios
    // that belong elsewhere. isScenario is what makes the static_cast below valid.
    for (TovixPlotterCategory* p = object.category()->getNext(); p != nullptr; p = p->getNext())
        if (p->isScenario() && p->getParent() == object.category())
        {
            scenarios << p->getName();
            if (p->getName() == QStringLiteral("Frequency selective combiner"))
                pFreq = static_cast<const TovixPlotterScenario*>(p);
        }
    // Sorting makes the check independent of the order of registration.
    scenarios.sort();
    EXPECT_EQ(scenarios, QStringList({"Frequency selective combiner", "General"}));
    ASSERT_NE(pFreq, nullptr);
    EXPECT_EQ(pFreq->getNumSignals(), 1);
    EXPECT_EQ(pFreq->getPlotSetting(), TOVIX_PLOT_KIND_SPECTROGRAM);
    EXPECT_EQ(pFreq->getZLabel(), QStringLiteral("Scaling factor"));
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(ps), 0);
}

// The INI text with a prefix of four blanks: every line starts with it, the
// comment lists the types 0 to 5, weights in general format; read back by the
// combiner's init every field comes back.
TEST_F(CombinerGuiTest, IniTextRoundTrip)
{
    tTovixAlgCoreCommonCombiner* psW = make(QString(), 3, 2);
    ASSERT_NE(psW, nullptr);
    psW->bActive = 0;
    psW->peCombinationType[0] = 4;
    // Type 6 is not in the comment that the writer puts above the key, yet it must be written and
    // read back like the others.
    psW->peCombinationType[1] = 6;
    // The weights exercise the general number format: a short fraction, six significant digits
    // with a sign, and a value small enough for an exponent (1e-07). The shortened text must still
    // give back the same float.
    psW->ppfScaleFactorInitial[0][0] = 0.1f;
    psW->ppfScaleFactorInitial[2][1] = -123.456f;
    psW->ppfScaleFactorInitial[1][0] = 1e-7f;
    psW->ppbActive[2][0] = 0;
    psW->ppbActive[0][1] = 0;
    TovixAlgstructCommonCombiner object(psW, nullptr);
    object.setIniPrefix(QStringLiteral("    "));
    const QString text = object.generateIniText();
    // Outputs form the outer loop and inputs the inner one, with weight and switch in turn for
    // each pair. The expected text stops after the weight of input 1, which is psW's [1][0].
    EXPECT_TRUE(text.startsWith(QStringLiteral("    MeFdCombiner bActive     = false\r\n\r\n"
                                               "    % 0: Non, 1: Individual values, 2: EGC, 3: MRC, 4: MVDC, "
                                               "5: mMVDC\r\n"
                                               "    MeFdCombiner peCombinationType     ChOut0            = 4\r\n"
                                               "    MeFdCombiner ppfScaleFactorInitial ChOut 0ChIn 0     = 0.1\r\n"
                                               "    MeFdCombiner ppbActive             ChOut 0ChIn 0     = true\r\n"
                                               "    MeFdCombiner ppfScaleFactorInitial ChOut 0ChIn 1     = 1e-07\r\n")))
        << text.toStdString();
    // An untouched weight of 1 is written without decimals.
    EXPECT_TRUE(text.contains(QStringLiteral("ChOut 1ChIn 1     = 1\r\n")));
    // The comment is repeated for each of the two outputs.
    EXPECT_EQ(text.count(QStringLiteral("% 0: Non")), 2);
    // Blank separator lines carry no prefix and are skipped; splitting at the final line end also
    // yields an empty piece.
    for (const QString& line : text.split(QStringLiteral("\r\n")))
    {
        if (!line.isEmpty())
        {
            EXPECT_TRUE(line.startsWith(QStringLiteral("    "))) << line.toStdString();
        }
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n")));

    // The written keys contain blanks, as in "MeFdCombiner ppbActive", while init asks for the
    // joined name, so this also covers the reader's dropping of blanks. The dimensions must match
    // those of psW for each key to find its element.
    tTovixAlgCoreCommonCombiner* psR = make(iniFileHeader(QStringLiteral("t")) + text, 3, 2);
    ASSERT_NE(psR, nullptr);
    EXPECT_EQ(psR->bActive, 0);
    for (int o = 0; o < 2; ++o)
    {
        EXPECT_EQ(psR->peCombinationType[o], psW->peCombinationType[o]);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(psR->ppfScaleFactorInitial[i][o], psW->ppfScaleFactorInitial[i][o]) << i << " " << o;
            EXPECT_EQ(psR->ppbActive[i][o], psW->ppbActive[i][o]) << i << " " << o;
        }
    }
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(psR), 0);
    EXPECT_EQ(TovixAlgCoreCommonCombinerFree(psW), 0);
}

}  // namespace gui_common_combiner_test
