/*
 * Checks grids of check boxes and spin boxes that are bound directly to plain arrays. Each test
 * builds its storage first and the composite on top of it; where user input or exposure matters, a
 * host widget then takes over the composite's layout. Clicks and typed text go in through the
 * widgets and are checked in the arrays, while direct writes to the arrays stand for changes by
 * the core and show up only after a refresh call. Further tests look at grid positions, missing
 * storage, empty dimensions and values whose type does not fit the display scale.
 */
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "test_support.h"

namespace app_widgets_matrix_controls_test {

namespace
{
// A matrix of a module struct: rows of consecutive elements (T_BOOL flags,
// floats).
template <typename T, int R, int C>
struct ModuleMatrix
{
    // Zeroed, so every flag starts false and every number at 0 unless a test sets it.
    T values[R][C] = {};
    // Points into this object's own values, so a plain copy would still refer to the source. Tests
    // therefore keep the struct in place and pass only this array on.
    T* rows[R];
    ModuleMatrix()
    {
        for (int i = 0; i < R; ++i)
            rows[i] = values[i];
    }
};

// The owning tab: installs the composite's layout in a widget and shows it.
struct Host
{
    // Built from the composite's layout, so it is declared after the composite and destroyed
    // before it, taking the installed layout with it.
    explicit Host(QGridLayout* pLayout)
    {
        widget.setLayout(pLayout);
        widget.show();
        // Simulated clicks and focus need a window that is really on screen. EXPECT is used
        // because ASSERT returns from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
    QWidget widget;
};

// Bundles the four numbers so that one comparison covers a whole cell and its span.
struct GridPosition
{
    int row, column, rowSpan, columnSpan;
    bool operator==(const GridPosition& o) const
    {
        return row == o.row && column == o.column && rowSpan == o.rowSpan && columnSpan == o.columnSpan;
    }
};

// Lets a failed comparison print readable text: {0, 4, 1, 2} appears as "(0, 4, 1x2)".
std::ostream& operator<<(std::ostream& os, const GridPosition& p)
{
    return os << "(" << p.row << ", " << p.column << ", " << p.rowSpan << "x" << p.columnSpan << ")";
}

// A widget that is not in the layout yields -1 in all four fields, which matches no real position,
// so the comparison fails with a clear message.
GridPosition positionOf(QGridLayout* pLayout, QWidget* pWidget)
{
    GridPosition p{-1, -1, -1, -1};
    const int index = pLayout->indexOf(pWidget);
    if (index >= 0)
        pLayout->getItemPosition(index, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
    return p;
}

// The widget must be in the layout: for an absent one the index is -1 and there is no item to ask.
Qt::Alignment alignmentOf(QGridLayout* pLayout, QWidget* pWidget)
{
    return pLayout->itemAt(pLayout->indexOf(pWidget))->alignment();
}

// A user click on a check box (hits the indicator in the middle of the box).
void userClick(QCheckBox* pBox)
{
    // Real press and release events make the button emit its click signal, which a plain
    // setChecked would not do.
    QTest::mouseClick(pBox, Qt::LeftButton, Qt::NoModifier, pBox->rect().center());
}

// Replaces the spin box's text as a user would and commits it.
void userEnter(QDoubleSpinBox* pSpin, const QString& qText)
{
    pSpin->setFocus();
    // Selecting first makes the typed keys replace the old text instead of being inserted into it;
    // the Return key then commits the entry.
    pSpin->selectAll();
    QTest::keyClicks(pSpin, qText);
    QTest::keyClick(pSpin, Qt::Key_Return);
}
}  // namespace

TEST(CheckBoxMatrix, CellsWriteTheirBoolAndMastersFollowInThreeStates)
{
    ModuleMatrix<T_BOOL, 2, 2> m;
    TovixCheckBoxMatrix matrix(m.rows, 2, 2, "Mic", "Lsp", nullptr);
    Host host(matrix.getLayout());
    // Attached after construction, so the count covers only what the clicks below cause.
    QSignalSpy changed(&matrix, &TovixCheckBoxMatrix::valueChanged);

    EXPECT_EQ(matrix.mainMaster()->checkState(), Qt::Unchecked);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(matrix.rowMaster(k)->checkState(), Qt::Unchecked);
        EXPECT_EQ(matrix.columnMaster(k)->checkState(), Qt::Unchecked);
    }

    userClick(matrix.checkBoxAt(0, 0));
    EXPECT_TRUE(m.values[0][0]);
    EXPECT_FALSE(m.values[0][1] || m.values[1][0] || m.values[1][1]);
    EXPECT_EQ(changed.count(), 1);
    // One of the two cells in row 0 is on, and likewise in column 0, so both masters are partial,
    // as is the main one with one of four. Row 1 and column 1 have no ticked cell.
    EXPECT_EQ(matrix.rowMaster(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(matrix.columnMaster(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(matrix.mainMaster()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(matrix.rowMaster(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(matrix.columnMaster(1)->checkState(), Qt::Unchecked);

    // Row master 1 ticks the whole row: two cells change, two signals.
    changed.clear();
    userClick(matrix.rowMaster(1));
    EXPECT_TRUE(m.values[1][0] && m.values[1][1]);
    EXPECT_FALSE(m.values[0][1]);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(matrix.rowMaster(1)->checkState(), Qt::Checked);
    // Cells (0,0), (1,0) and (1,1) are now on. That fills column 0, leaves column 1 at one of two
    // and the main master at three of four.
    EXPECT_EQ(matrix.columnMaster(0)->checkState(), Qt::Checked);
    EXPECT_EQ(matrix.columnMaster(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(matrix.mainMaster()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(matrix.checkBoxAt(1, 0)->isChecked() && matrix.checkBoxAt(1, 1)->isChecked());

    // Column master 1 ticks the only cell of the column that was off.
    changed.clear();
    userClick(matrix.columnMaster(1));
    EXPECT_TRUE(m.values[0][1]);
    // Cell (1,1) was already on and sends no signal, so only the change of (0,1) counts. With it
    // all four cells are on.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(matrix.mainMaster()->checkState(), Qt::Checked);

    // "All" until it ends up unticked: every flag false, every master unticked.
    for (int guard = 0; guard < 3 && matrix.mainMaster()->checkState() != Qt::Unchecked; ++guard)
        userClick(matrix.mainMaster());
    // The loop gives up after three clicks, so a master that never reaches the unticked state
    // fails here instead of hanging the test.
    ASSERT_EQ(matrix.mainMaster()->checkState(), Qt::Unchecked);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_FALSE(m.values[i][j]) << i << "," << j;
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(matrix.rowMaster(k)->checkState(), Qt::Unchecked);
        EXPECT_EQ(matrix.columnMaster(k)->checkState(), Qt::Unchecked);
    }

    // "All" ticked from unticked sets everything.
    userClick(matrix.mainMaster());
    EXPECT_EQ(matrix.mainMaster()->checkState(), Qt::Checked);
    EXPECT_TRUE(m.values[0][0] && m.values[0][1] && m.values[1][0] && m.values[1][1]);
    EXPECT_EQ(matrix.rowMaster(0)->checkState(), Qt::Checked);
    EXPECT_EQ(matrix.columnMaster(1)->checkState(), Qt::Checked);
}

TEST(CheckBoxMatrix, RefreshShowsChangedBoolsWithoutWritingAndSharesBoolsWithOtherBoxes)
{
    ModuleMatrix<T_BOOL, 2, 3> m;
    // Set before the matrix is built, to show that construction reads the stored flags.
    m.values[1][2] = true;
    TovixCheckBoxMatrix matrix(m.rows, 2, 3, "Mic", "Lsp", nullptr);
    Host host(matrix.getLayout());
    EXPECT_TRUE(matrix.checkBoxAt(1, 2)->isChecked());
    // One of the three cells in row 1 is on.
    EXPECT_EQ(matrix.rowMaster(1)->checkState(), Qt::PartiallyChecked);

    // Another control bound to the same flag (a tab's own check box) follows
    // the cell at once.
    TovixGuiCheckBox other("other", &m.values[0][1]);
    userClick(matrix.checkBoxAt(0, 1));
    EXPECT_TRUE(m.values[0][1]);
    EXPECT_TRUE(other.isChecked());

    // The core changes the matrix; the refresh shows it, signals once per
    // changed cell, and writes nothing.
    QSignalSpy changed(&matrix, &TovixCheckBoxMatrix::valueChanged);
    m.values[0][0] = true;
    m.values[1][2] = false;
    matrix.updateValues();
    // Only (0,0) and (1,2) differ from what is shown. The flag at (0,1) was set by the click above
    // and is already displayed, so it adds no signal.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(matrix.checkBoxAt(0, 0)->isChecked());
    EXPECT_FALSE(matrix.checkBoxAt(1, 2)->isChecked());
    EXPECT_TRUE(m.values[0][0]);
    EXPECT_FALSE(m.values[1][2]);
    // Row 0 now has two of three cells on; row 1 and column 2 have lost the only one they had.
    EXPECT_EQ(matrix.rowMaster(0)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(matrix.rowMaster(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(matrix.columnMaster(2)->checkState(), Qt::Unchecked);
}

TEST(CheckBoxMatrix, GridPositionsNamesAndAlignment)
{
    ModuleMatrix<T_BOOL, 3, 2> m;
    const QStringList names{"Driver", "Passenger"};  // fewer names than rows
    TovixCheckBoxMatrix matrix(m.rows, 3, 2, "Mic", "Lsp", &names);
    QGridLayout* pLayout = matrix.getLayout();

    EXPECT_EQ(matrix.rowMaster(0)->text(), "Driver");
    EXPECT_EQ(matrix.rowMaster(1)->text(), "Passenger");
    // Rows beyond the end of the name list fall back to the prefix, a blank and the index. The
    // columns get no names here and use that form throughout.
    EXPECT_EQ(matrix.rowMaster(2)->text(), "Mic 2");
    EXPECT_EQ(matrix.columnMaster(0)->text(), "Lsp 0");
    EXPECT_EQ(matrix.columnMaster(1)->text(), "Lsp 1");
    EXPECT_EQ(matrix.mainMaster()->text(), "All");
    EXPECT_EQ(matrix.checkBoxAt(2, 1)->text(), "");

    EXPECT_EQ(positionOf(pLayout, matrix.mainMaster()), (GridPosition{0, 0, 1, 1}));
    EXPECT_EQ(alignmentOf(pLayout, matrix.mainMaster()), Qt::AlignCenter);
    // Grid rows and columns 0 and 1 hold the masters and the separator lines, so cells start at 2.
    // Each matrix column takes two grid columns: column 1 starts at 2 + 2 * 1 = 4 and its master
    // spans both.
    EXPECT_EQ(positionOf(pLayout, matrix.columnMaster(1)), (GridPosition{0, 4, 1, 2}));
    EXPECT_EQ(positionOf(pLayout, matrix.rowMaster(2)), (GridPosition{4, 0, 1, 1}));
    EXPECT_EQ(int(alignmentOf(pLayout, matrix.rowMaster(2))), 5);
    // Row 2 lands in grid row 2 + 2 = 4. The box fills only the first grid column of its pair.
    EXPECT_EQ(positionOf(pLayout, matrix.checkBoxAt(2, 1)), (GridPosition{4, 4, 1, 1}));
    EXPECT_EQ(alignmentOf(pLayout, matrix.checkBoxAt(2, 1)), Qt::AlignCenter);

    // The two separator lines span the grid; the spacer sits below right.
    bool bHorizontal = false, bVertical = false, bSpacer = false;
    for (int k = 0; k < pLayout->count(); ++k)
    {
        GridPosition p;
        pLayout->getItemPosition(k, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
        // The lines and the spacer have no accessor used here, so they are found by walking the
        // layout items. A missing item leaves its flag false and fails the checks after the loop.
        if (auto* pLine = qobject_cast<TovixLine*>(pLayout->itemAt(k)->widget()))
        {
            // With 3 rows and 2 columns the horizontal line spans 2 + 2 * 2 = 6 grid columns and
            // the vertical one 2 + 3 = 5 grid rows.
            if (pLine->frameShape() == QFrame::HLine)
                bHorizontal = (p == GridPosition{1, 0, 1, 6});
            else
                bVertical = (p == GridPosition{0, 1, 5, 1});
        }
        else if (pLayout->itemAt(k)->spacerItem())
            bSpacer = (p == GridPosition{5, 4, 1, 1});
    }
    EXPECT_TRUE(bHorizontal);
    EXPECT_TRUE(bVertical);
    EXPECT_TRUE(bSpacer);
    // Never installed: the composite deletes its layout and widgets itself.
}

TEST(CheckBoxMatrix, NullRowsAndEmptyDimensions)
{
    // A row without storage gives disabled cells; its master writes nothing.
    T_BOOL row0[2] = {true, false};
    T_BOOL* rows[2] = {row0, nullptr};
    TovixCheckBoxMatrix matrix(rows, 2, 2, "Mic", "Lsp", nullptr);
    Host host(matrix.getLayout());
    EXPECT_FALSE(matrix.checkBoxAt(1, 0)->isEnabled());
    // Called directly, because the cells of this row are disabled. The refresh that follows must
    // also cope with the missing row pointer.
    matrix.activateRow(1, true);
    matrix.updateCheckBoxes();
    // The cells without storage stay off, so their master does too, and the flags of row 0 keep
    // their values.
    EXPECT_EQ(matrix.rowMaster(1)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(row0[0]);
    EXPECT_FALSE(row0[1]);
    // Out-of-range rows and columns given to the public slots are ignored.
    matrix.activateRow(5, true);
    matrix.activateCol(-1, true);

    // Empty dimensions count as full.
    TovixCheckBoxMatrix noColumns(rows, 2, 0, "Mic", "Lsp", nullptr);
    // With no cell that could be off, a master reads as ticked. Row masters still exist when there
    // are no columns, and column masters when there are no rows.
    EXPECT_EQ(noColumns.rowMaster(0)->checkState(), Qt::Checked);
    EXPECT_EQ(noColumns.mainMaster()->checkState(), Qt::Checked);
    // The row array itself may be null when the row count is zero.
    TovixCheckBoxMatrix noRows(nullptr, 0, 3, "Mic", "Lsp", nullptr);
    EXPECT_EQ(noRows.columnMaster(2)->checkState(), Qt::Checked);
    EXPECT_EQ(noRows.mainMaster()->checkState(), Qt::Checked);
    // These two calls have no check after them; they pass by returning normally on an empty grid.
    noRows.mainMasterClicked(false);
    noRows.updateCheckBoxes();
}

TEST(CheckSpinBoxMatrix, SpinBoxesWriteFloatsAndRefreshWithoutWritingBack)
{
    ModuleMatrix<T_BOOL, 2, 2> b;
    ModuleMatrix<float, 2, 2> f;
    f.values[0][1] = 0.5f;
    f.values[1][0] = 150.0f;  // above the initial range
    // The flags and the floats come from separate matrices of the same size; cell (i, j) pairs one
    // of each.
    TovixCheckSpinBoxMatrix matrix(b.rows, f.rows, 2, 2, "Mic", "Lsp", TOVIX_SCALE_FLOAT, 0, 0.0f, nullptr);
    Host host(matrix.getLayout());
    QGridLayout* pLayout = matrix.getLayout();
    QSignalSpy changed(&matrix, &TovixCheckBoxMatrix::valueChanged);

    // A cell's check box sits in the first grid column of its pair and the spin box in the second,
    // so cell (1,1) uses columns 4 and 5 of grid row 3.
    EXPECT_EQ(positionOf(pLayout, matrix.spinBoxAt(1, 1)), (GridPosition{3, 5, 1, 1}));
    EXPECT_EQ(positionOf(pLayout, matrix.checkBoxAt(1, 1)), (GridPosition{3, 4, 1, 1}));
    EXPECT_DOUBLE_EQ(matrix.spinBoxAt(0, 0)->maximum(), 100.0);
    EXPECT_DOUBLE_EQ(matrix.spinBoxAt(0, 0)->singleStep(), 1.0);
    EXPECT_DOUBLE_EQ(matrix.spinBoxAt(0, 1)->value(), 0.5);
    // The box can show no more than its maximum of 100, but the stored 150 must survive: showing a
    // clamped value is not an edit and must not be written back.
    EXPECT_DOUBLE_EQ(matrix.spinBoxAt(1, 0)->value(), 100.0);
    EXPECT_EQ(f.values[1][0], 150.0f);

    userEnter(matrix.spinBoxAt(1, 1), "42.25");
    EXPECT_FLOAT_EQ(f.values[1][1], 42.25f);
    // Typing may change the value at several keystrokes, so the exact number of signals is left
    // open.
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(f.values[0][0], 0.0f);

    // The core changes values; the spin-box refresh shows them, leaves the
    // clamped one alone and does not touch the check boxes.
    f.values[0][0] = 7.0f;
    b.values[0][0] = true;
    matrix.updateValues();
    EXPECT_DOUBLE_EQ(matrix.spinBoxAt(0, 0)->value(), 7.0);
    // On this type updateValues refreshes the spin boxes only. The check boxes need the base class
    // version, which is called by its qualified name below.
    EXPECT_FALSE(matrix.checkBoxAt(0, 0)->isChecked());
    EXPECT_EQ(f.values[1][0], 150.0f);
    matrix.TovixCheckBoxMatrix::updateValues();
    EXPECT_TRUE(matrix.checkBoxAt(0, 0)->isChecked());

    // The tab widens the range and refreshes: the stored value appears.
    matrix.spinBoxAt(1, 0)->setMaximum(1000.0);
    // Raising the maximum does not bring the value back by itself; the box goes on showing 100
    // until it reads the stored 150 again.
    matrix.spinBoxAt(1, 0)->updateValue();
    EXPECT_DOUBLE_EQ(matrix.spinBoxAt(1, 0)->value(), 150.0);
    EXPECT_EQ(f.values[1][0], 150.0f);

    // Check boxes keep their own behaviour.
    userClick(matrix.checkBoxAt(1, 1));
    EXPECT_TRUE(b.values[1][1]);
}

// The one-dimensional form has a single master over a column of boxes, with the same three states
// as in the matrix.
TEST(CheckBoxVector, MasterActsOnEveryElement)
{
    T_BOOL values[3] = {true, false, true};
    TovixCheckBoxVector vector(values, 3, "Seat", "All seats");
    Host host(vector.getLayout());
    QGridLayout* pLayout = vector.getLayout();

    EXPECT_EQ(vector.checkBoxAt(1)->text(), "Seat 1");
    EXPECT_EQ(vector.master()->text(), "All seats");
    EXPECT_EQ(positionOf(pLayout, vector.master()), (GridPosition{0, 0, 1, 1}));
    // The master is in grid row 0 and row 1 is an empty gap with a minimum height of 10, so
    // element 2 lands in row 2 + 2 = 4.
    EXPECT_EQ(positionOf(pLayout, vector.checkBoxAt(2)), (GridPosition{4, 0, 1, 1}));
    EXPECT_EQ(pLayout->rowMinimumHeight(1), 10);
    // Elements 0 and 2 of the three start ticked.
    EXPECT_EQ(vector.master()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(vector.checkBoxAt(0)->isChecked());
    EXPECT_FALSE(vector.checkBoxAt(1)->isChecked());

    // From partially ticked the click ticks everything.
    userClick(vector.master());
    EXPECT_EQ(vector.master()->checkState(), Qt::Checked);
    EXPECT_TRUE(values[0] && values[1] && values[2]);

    // From fully ticked, the next click clears every element.
    userClick(vector.master());
    EXPECT_EQ(vector.master()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(values[0] || values[1] || values[2]);

    userClick(vector.checkBoxAt(2));
    EXPECT_TRUE(values[2]);
    EXPECT_EQ(vector.master()->checkState(), Qt::PartiallyChecked);
}

TEST(SpinBoxMatrix, LabelsPositionsAndTypesFollowTheBoundMatrix)
{
    // Delays in frames shown as seconds (int), gains shown in dB (float).
    ModuleMatrix<int, 2, 2> delays;
    delays.values[0][1] = 250;
    ModuleMatrix<float, 2, 2> gains;
    gains.values[1][0] = 10.0f;
    // The last two arguments are the step for int values and the step for float values; the bound
    // type decides which one applies, giving 2 here and 0.5 for the gains.
    TovixSpinBoxMatrix delayMatrix(delays.rows, 2, 2, "Mic ", "Lsp ", TOVIX_SCALE_FRAMES_AS_S, 64, 16000.0f, 2, 0.5f);
    TovixSpinBoxMatrix gainMatrix(gains.rows, 2, 2, "Mic ", "Lsp ", TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, 2, 0.5f);
    Host delayHost(delayMatrix.getLayout());
    Host gainHost(gainMatrix.getLayout());

    EXPECT_TRUE(delayMatrix.bindsInts());
    EXPECT_FALSE(gainMatrix.bindsInts());
    // The label is the prefix followed directly by the index, so the blank has to be part of the
    // prefix, unlike in the check box matrix.
    EXPECT_EQ(delayMatrix.rowLabel(0)->text(), "Mic 0");
    EXPECT_EQ(delayMatrix.rowLabel(1)->text(), "Mic 1");
    EXPECT_EQ(delayMatrix.columnLabel(0)->text(), "Lsp 0");
    EXPECT_EQ(delayMatrix.columnLabel(1)->text(), "Lsp 1");
    EXPECT_EQ(delayMatrix.cellLabelAt(1, 1)->text(), "");
    EXPECT_DOUBLE_EQ(delayMatrix.spinBoxAt(0, 0)->singleStep(), 2.0);
    EXPECT_DOUBLE_EQ(gainMatrix.spinBoxAt(0, 0)->singleStep(), 0.5);

    QGridLayout* pLayout = delayMatrix.getLayout();
    // The same grid scheme as for the check boxes: the column label spans the pair of grid columns
    // 4 and 5, with the spin box in the first and the cell's own label in the second.
    EXPECT_EQ(positionOf(pLayout, delayMatrix.columnLabel(1)), (GridPosition{0, 4, 1, 2}));
    EXPECT_EQ(positionOf(pLayout, delayMatrix.rowLabel(1)), (GridPosition{3, 0, 1, 1}));
    EXPECT_EQ(positionOf(pLayout, delayMatrix.spinBoxAt(1, 1)), (GridPosition{3, 4, 1, 1}));
    EXPECT_EQ(positionOf(pLayout, delayMatrix.cellLabelAt(1, 1)), (GridPosition{3, 5, 1, 1}));

    // 250 frames of 64 samples at 16000 Hz last 250 * 64 / 16000 = 1 second.
    EXPECT_EQ(delayMatrix.spinBoxAt(0, 1)->text(), "1.00");
    // An amplitude of 10 is 20 * log10(10) = 20 dB.
    EXPECT_DOUBLE_EQ(gainMatrix.spinBoxAt(1, 0)->value(), 20.0);

    QSignalSpy changed(&delayMatrix, &TovixSpinBoxMatrix::valueChanged);
    userEnter(delayMatrix.spinBoxAt(1, 0), "0.5");
    // The way back: 0.5 s * 16000 / 64 = 125 frames.
    EXPECT_EQ(delays.values[1][0], 125);
    EXPECT_GE(changed.count(), 1);
    userEnter(gainMatrix.spinBoxAt(0, 0), "40");
    // 40 dB is 10^(40 / 20) = 100. The conversion runs in floating point, hence the tolerance.
    EXPECT_NEAR(gains.values[0][0], 100.0f, 1e-3f);

    // setLabelText and a refresh of one cell.
    delayMatrix.setLabelText("ms", 1, 1);
    EXPECT_EQ(delayMatrix.cellLabelAt(1, 1)->text(), "ms");
    delays.values[1][1] = 500;
    delayMatrix.updateValue(1, 1);
    // 500 * 64 / 16000 = 2 seconds. The refresh only displays the value and leaves the stored
    // frames as they are.
    EXPECT_EQ(delayMatrix.spinBoxAt(1, 1)->text(), "2.00");
    EXPECT_EQ(delays.values[1][1], 500);
    EXPECT_EQ(delayMatrix.spinBoxAt(0, 0)->text(), "0.00");
}

// The value type follows the display scale: scales 1 and 6 bind ints, every
// other scale binds floats.  A matrix of the scale's type is written by its
// cells; values of the other type are reported once per cell and never
// written (scales 7 and 8 make float spin boxes, which report the mismatch
// themselves and bind nothing).
TEST(SpinBoxMatrix, ValueTypeFollowsTheDisplayScale)
{
    const char* const kMismatch = "TovixGuiSpinBox: selected scale and parameter type does not match.";
    for (int iScale = 0; iScale <= 8; ++iScale)
    {
        SCOPED_TRACE(testing::Message() << "scale " << iScale);
        const bool bInts = iScale == 1 || iScale == 6;
        const bool bUsable = iScale != 7 && iScale != 8;
        for (bool bIntStorage : {true, false})
        {
            SCOPED_TRACE(bIntStorage ? "int values" : "float values");
            ModuleMatrix<int, 1, 2> ints;
            ModuleMatrix<float, 1, 2> floats;
            ints.values[0][0] = 3;
            floats.values[0][0] = 0.5f;
            // Must exist before the matrix is built, because the mismatch is reported during
            // construction.
            MessageCapture capture;
            // The storage type selects the constructor, so the matrix is created in one of two
            // branches and held by pointer to be usable after them.
            std::unique_ptr<TovixSpinBoxMatrix> matrix;
            if (bIntStorage)
                matrix = std::make_unique<TovixSpinBoxMatrix>(ints.rows, 1, 2, "Mic ", "Lsp ", iScale, 64, 16000.0f,
                                                              1, 1.0f);
            else
                matrix = std::make_unique<TovixSpinBoxMatrix>(floats.rows, 1, 2, "Mic ", "Lsp ", iScale, 64,
                                                              16000.0f, 1, 1.0f);
            // This follows the scale alone, even when the storage passed in has the other type.
            EXPECT_EQ(matrix->bindsInts(), bInts);

            // Scale 1 with int values is bound, while scale 1 with floats is not; scales 7 and 8
            // are bound with neither.
            const bool bBound = bUsable && bIntStorage == bInts;
            // The matrix is 1 by 2, so one report per cell makes two.
            EXPECT_EQ(capture.count(kMismatch, 3), bBound ? 0 : 2) << capture.dump();
            EXPECT_EQ(matrix->spinBoxAt(0, 1)->isEnabled(), bBound);
            // The second cell is stored as 0, so a nonzero value afterwards shows that the box
            // wrote through. The first cell holds a known value to reveal a write to the wrong
            // place.
            matrix->spinBoxAt(0, 1)->setValue(40.0);
            if (bIntStorage)
            {
                EXPECT_EQ(ints.values[0][1] != 0, bBound);
                EXPECT_EQ(ints.values[0][0], 3);
            }
            else
            {
                EXPECT_EQ(floats.values[0][1] != 0.0f, bBound);
                EXPECT_EQ(floats.values[0][0], 0.5f);
            }
        }
    }
}

// Repeats the mismatch on a 2 by 2 matrix, where one report per cell makes four.
TEST(SpinBoxMatrix, ScaleOfTheOtherTypeIsReportedByEveryCellAndWritesNothing)
{
    ModuleMatrix<int, 2, 2> values;
    values.values[0][0] = 3;
    MessageCapture capture;
    TovixSpinBoxMatrix matrix(values.rows, 2, 2, "Mic ", "Lsp ", TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, 1, 1.0f);
    EXPECT_EQ(capture.count("TovixGuiSpinBox: selected scale and parameter type does not match.", 3), 4)
        << capture.dump();
    // Setting a value from code works even on a disabled box, so the stored 3 stays only because
    // the cell is bound to nothing.
    matrix.spinBoxAt(0, 0)->setValue(50.0);
    EXPECT_EQ(values.values[0][0], 3);
}

}  // namespace app_widgets_matrix_controls_test
