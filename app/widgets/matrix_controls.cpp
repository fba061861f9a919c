/*
 * Builds grids of controls over rows of flags and values: check boxes with row, column and overall
 * masters, the same with a spin box beside each check box, a single column of check boxes, and
 * labelled spin boxes. The cells are bound to the caller's memory, while the masters hold no data
 * and are recounted from the flags after a user click. A master click sets its cells first and
 * recounts afterwards, so the order of the signal connections matters. The grids fill a layout
 * without installing it, and their destructors free it with its controls if no widget took it
 * over.
 */
#include "app/widgets/matrix_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QStringList>

#include "app/widgets/bound_controls.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"

namespace
{
// Row masters carry the left and the centre flag together.
const Qt::Alignment kRowMasterAlignment = Qt::Alignment(Qt::AlignLeft | Qt::AlignHCenter);

// The test for equality has to come first, otherwise 0 of 0 would give Unchecked. With three
// cells, 0 gives Unchecked, 2 gives PartiallyChecked and 3 gives Checked.
Qt::CheckState masterState(int iTrue, int iTotal)
{
    if (iTrue == iTotal)
        return Qt::Checked;  // an empty vector counts as full
    return iTrue == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
}

// Deletes the widgets of a layout that no widget ever took over (they have no
// parent then), and the layout itself.
void releaseUninstalledLayout(QObject* pLayout, std::vector<QWidget*>& widgets)
{
    // A layout gets a parent when it is installed on a widget, and that widget then owns the
    // controls too. Deleting them here as well would destroy them twice.
    if (!pLayout || pLayout->parent())
        return;
    // Deleting a QLayout does not delete the widgets placed in it, so they are deleted one by one.
    for (QWidget* w : widgets)
        delete w;
    widgets.clear();
    delete pLayout;
}
}  // namespace

// ---------------------------------------------------------------------------

TovixMasterCheckBox::TovixMasterCheckBox(const QString& qText, int iIndex) : QCheckBox(qText, nullptr), m_iIndex(iIndex)
{
    // Made in the constructor, hence before any connection to clicked from outside. Qt runs slots
    // in connection order, so activateVector sets the cells before the matrix recounts the flags;
    // the other way round the masters would show the state before the click.
    connect(this, &QCheckBox::clicked, this, &TovixMasterCheckBox::masterClicked);
}

// Qt makes a check box tristate once it has been set to PartiallyChecked, and clicks then step
// from unchecked to partial to checked. A click on a partial master gives bAct true and fills the
// vector. From unchecked the box itself turns partial, also reported as true, and the recount that
// follows replaces this with the state of the flags.
void TovixMasterCheckBox::masterClicked(bool bAct)
{
    emit activateVector(m_iIndex, bAct);
}

// ---------------------------------------------------------------------------

TovixCheckBoxMatrix::TovixCheckBoxMatrix(T_BOOL** ppbRows, int iRows, int iColumns, const QString& qRowLabel,
                                         const QString& qColumnLabel, const QStringList* pqRowNames)
    : QWidget(nullptr),
      m_iRows(iRows > 0 ? iRows : 0),
      m_iColumns(iColumns > 0 ? iColumns : 0),
      m_ppbRows(ppbRows),
      m_pLayout(new QGridLayout()), m_pLayoutAlive(m_pLayout),
      m_pMainMaster(nullptr),
      m_pVerticalLine(nullptr),
      m_pHorizontalLine(nullptr)
{
    auto makeColumnMaster = [this, &qColumnLabel](int j) {
        auto* pMaster = new TovixMasterCheckBox(QString("%1 %2").arg(qColumnLabel).arg(j), j);
        // Until the layout is installed these widgets have no parent, so each one is recorded here
        // for the destructor to free.
        m_ownedUntilInstalled.push_back(pMaster);
        connect(pMaster, &TovixMasterCheckBox::activateVector, this, &TovixCheckBoxMatrix::activateCol);
        connect(pMaster, &QCheckBox::clicked, this, &TovixCheckBoxMatrix::updateCheckBoxes);
        // Matrix column j owns the grid columns 2 + 2j and 3 + 2j, both spanned by its master:
        // column 1 uses 4 for the check box and 5 for a spin box, which stays empty in a plain
        // check box matrix. Grid column 0 holds the row masters, and grid column 1 and grid row 1
        // hold the separator lines.
        m_pLayout->addWidget(pMaster, 0, 2 + 2 * j, 1, 2, Qt::AlignCenter);
        m_columnMasters.push_back(pMaster);
    };

    for (int i = 0; i < m_iRows; ++i)
    {
        // A name list shorter than the matrix is allowed: with two names and three rows, row 2
        // gets the label and its number instead.
        const QString qName = (pqRowNames && pqRowNames->size() > i) ? pqRowNames->at(i)
                                                                     : QString("%1 %2").arg(qRowLabel).arg(i);
        auto* pRowMaster = new TovixMasterCheckBox(qName, i);
        m_ownedUntilInstalled.push_back(pRowMaster);
        connect(pRowMaster, &TovixMasterCheckBox::activateVector, this, &TovixCheckBoxMatrix::activateRow);
        connect(pRowMaster, &QCheckBox::clicked, this, &TovixCheckBoxMatrix::updateCheckBoxes);
        m_pLayout->addWidget(pRowMaster, i + 2, 0, 1, 1, kRowMasterAlignment);
        m_rowMasters.push_back(pRowMaster);

        T_BOOL* pbRow = m_ppbRows ? m_ppbRows[i] : nullptr;
        for (int j = 0; j < m_iColumns; ++j)
        {
            if (i == 0)
                makeColumnMaster(j);
            auto* pCell = new TovixGuiCheckBox(QString(), pbRow ? pbRow + j : nullptr, nullptr);
            m_ownedUntilInstalled.push_back(pCell);
            m_pLayout->addWidget(pCell, i + 2, 2 + 2 * j, 1, 1, Qt::AlignCenter);
            // clicked comes only from the user, so a master setting a whole row does not start a
            // recount for each cell. toggled also follows setChecked, so valueChanged reports
            // every cell whose state a master changes.
            connect(pCell, &QCheckBox::clicked, this, &TovixCheckBoxMatrix::updateCheckBoxes);
            connect(pCell, &QCheckBox::toggled, this, &TovixCheckBoxMatrix::valueChanged);
            m_cells.push_back(pCell);
        }
        int n = 0;
        for (int j = 0; j < m_iColumns; ++j)
            n += cellValue(i, j) ? 1 : 0;
        pRowMaster->setCheckState(masterState(n, m_iColumns));
    }
    // Without rows there is no row 0 to build them with; the masters are still
    // needed for updateCheckBoxes().
    if (m_iRows == 0)
        for (int j = 0; j < m_iColumns; ++j)
            makeColumnMaster(j);

    m_pHorizontalLine = new TovixLine(QFrame::HLine);
    m_pVerticalLine = new TovixLine(QFrame::VLine);
    m_ownedUntilInstalled.push_back(m_pHorizontalLine);
    m_ownedUntilInstalled.push_back(m_pVerticalLine);
    // The line spans the two leading grid columns and a pair for each matrix column: three matrix
    // columns give 8, grid columns 0 to 7.
    m_pLayout->addWidget(m_pHorizontalLine, 1, 0, 1, 2 * m_iColumns + 2);
    m_pLayout->addWidget(m_pVerticalLine, 0, 1, m_iRows + 2, 1);
    // The spacer row below the last cell row takes the spare height, which keeps the rows together
    // at the top.
    m_pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Ignored, QSizePolicy::Expanding), m_iRows + 2,
                       m_iColumns + 2, 1, 1);

    m_pMainMaster = new QCheckBox(QStringLiteral("All"), nullptr);
    m_ownedUntilInstalled.push_back(m_pMainMaster);
    m_pLayout->addWidget(m_pMainMaster, 0, 0, 1, 1, Qt::AlignCenter);
    connect(m_pMainMaster, &QCheckBox::clicked, this, &TovixCheckBoxMatrix::mainMasterClicked);
    connect(m_pMainMaster, &QCheckBox::clicked, this, &TovixCheckBoxMatrix::updateCheckBoxes);

    // Must stay last: the recount uses the row, column and main masters, which exist only from
    // here on.
    updateCheckBoxes();
}

TovixCheckBoxMatrix::~TovixCheckBoxMatrix()
{
    releaseUninstalledLayout(m_pLayoutAlive, m_ownedUntilInstalled);
}

// Reads the flag and not the check box, so the masters follow the bound memory. A null matrix or a
// null row reads as false, and any non-zero byte counts as true.
bool TovixCheckBoxMatrix::cellValue(int iRow, int iColumn) const
{
    const T_BOOL* pbRow = m_ppbRows ? m_ppbRows[iRow] : nullptr;
    return pbRow && TovixAlgCoreFieldLoad(&pbRow[iColumn]) != 0;
}

TovixGuiCheckBox* TovixCheckBoxMatrix::checkBoxAt(int iRow, int iColumn) const
{
    // Cells are stored row by row, in the order the constructor creates them: with 4 columns, row
    // 2 and column 1 give index 9. The indices are not checked, so the caller must keep them in
    // range.
    return m_cells[size_t(iRow * m_iColumns + iColumn)];
}

void TovixCheckBoxMatrix::updateValues()
{
    for (TovixGuiCheckBox* pCell : m_cells)
        pCell->updateValue();
    // Refreshing a cell from code emits no clicked, so the masters have to be recounted
    // explicitly.
    updateCheckBoxes();
}

// Counts the flags by row and by column and sums the row counts for the main master. With the rows
// 1 1 1 and 0 1 0, the row masters become checked and partial, the column masters partial, checked
// and partial, and the main master partial with 4 of 6. setCheckState emits no clicked, so this
// does not call itself again.
void TovixCheckBoxMatrix::updateCheckBoxes()
{
    int iTotal = 0;
    for (int i = 0; i < m_iRows; ++i)
    {
        int n = 0;
        for (int j = 0; j < m_iColumns; ++j)
            n += cellValue(i, j) ? 1 : 0;
        m_rowMasters[size_t(i)]->setCheckState(masterState(n, m_iColumns));
        iTotal += n;
    }
    for (int j = 0; j < m_iColumns; ++j)
    {
        int n = 0;
        for (int i = 0; i < m_iRows; ++i)
            n += cellValue(i, j) ? 1 : 0;
        m_columnMasters[size_t(j)]->setCheckState(masterState(n, m_iRows));
    }
    m_pMainMaster->setCheckState(masterState(iTotal, m_iRows * m_iColumns));
}

void TovixCheckBoxMatrix::activateRow(T_INT iRow, bool bAct)
{
    if (iRow < 0 || iRow >= m_iRows)
        return;
    // Each cell that changes writes its flag; the processing thread may see
    // the row half changed during one frame.
    for (int j = 0; j < m_iColumns; ++j)
        checkBoxAt(iRow, j)->setChecked(bAct);
}

void TovixCheckBoxMatrix::activateCol(T_INT iCol, bool bAct)
{
    if (iCol < 0 || iCol >= m_iColumns)
        return;
    for (int i = 0; i < m_iRows; ++i)
        checkBoxAt(i, iCol)->setChecked(bAct);
}

// Setting the other masters by setChecked emits no clicked, so they do not send activateVector and
// the cells are not set a second time. The recount connected after this slot then gives all
// masters their final state from the flags.
void TovixCheckBoxMatrix::mainMasterClicked(bool bAct)
{
    for (int i = 0; i < m_iRows; ++i)
    {
        activateRow(i, bAct);
        m_rowMasters[size_t(i)]->setChecked(bAct);
    }
    for (TovixMasterCheckBox* pMaster : m_columnMasters)
        pMaster->setChecked(bAct);
}

// ---------------------------------------------------------------------------

TovixCheckSpinBoxMatrix::TovixCheckSpinBoxMatrix(T_BOOL** ppbRows, float** ppfRows, int iRows, int iColumns,
                                                 const QString& qRowLabel, const QString& qColumnLabel, int iScale,
                                                 int iFrameshift, float fSampleRate, const QStringList* pqRowNames)
    : TovixCheckBoxMatrix(ppbRows, iRows, iColumns, qRowLabel, qColumnLabel, pqRowNames), m_ppfRows(ppfRows)
{
    // The base constructor has already built the check boxes and their layout; this only fills the
    // free odd grid column of each pair. The range of 0 to 100 and the step of 1 are in the shown
    // unit of the scale.
    for (int i = 0; i < m_iRows; ++i)
    {
        float* pfRow = m_ppfRows ? m_ppfRows[i] : nullptr;
        for (int j = 0; j < m_iColumns; ++j)
        {
            auto* pSpin = new TovixGuiSpinBox(pfRow ? pfRow + j : nullptr, iScale, iFrameshift, fSampleRate, 0.0f,
                                              100.0f, 1.0f);
            if (!pfRow)
                pSpin->setEnabled(false);
            // Recorded in the base class's list, so the base destructor also frees the spin boxes
            // and this class needs no cleanup of its own.
            m_ownedUntilInstalled.push_back(pSpin);
            m_spinBoxes.push_back(pSpin);
            connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &TovixCheckBoxMatrix::valueChanged);
            m_pLayout->addWidget(pSpin, i + 2, 3 + 2 * j, 1, 1, Qt::AlignCenter);
        }
    }
}

TovixCheckSpinBoxMatrix::~TovixCheckSpinBoxMatrix() = default;

TovixGuiSpinBox* TovixCheckSpinBoxMatrix::spinBoxAt(int iRow, int iColumn) const
{
    return m_spinBoxes[size_t(iRow * m_iColumns + iColumn)];
}

void TovixCheckSpinBoxMatrix::updateValues()
{
    for (TovixGuiSpinBox* pSpin : m_spinBoxes)
        pSpin->updateValue();
}

// ---------------------------------------------------------------------------

TovixCheckBoxVector::TovixCheckBoxVector(T_BOOL* pbValues, int iLength, const QString& qLabel,
                                         const QString& qMasterText)
    : QWidget(nullptr), m_iLength(iLength > 0 ? iLength : 0), m_pbValues(pbValues), m_pLayout(new QGridLayout()),
      m_pLayoutAlive(m_pLayout),
      m_pMaster(nullptr)
{
    for (int i = 0; i < m_iLength; ++i)
    {
        auto* pBox = new TovixGuiCheckBox(QString("%1 %2").arg(qLabel).arg(i), m_pbValues ? m_pbValues + i : nullptr,
                                          nullptr);
        // Grid row 0 is the master and row 1 an empty gap of at least 10 pixels, so box i sits in
        // row i + 2.
        m_pLayout->addWidget(pBox, i + 2, 0);
        connect(pBox, &QCheckBox::clicked, this, &TovixCheckBoxVector::updateCheckBoxes);
        m_boxes.push_back(pBox);
    }
    m_pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Ignored, QSizePolicy::Expanding), m_iLength + 2, 1, 1, 1);

    m_pMaster = new QCheckBox(qMasterText, nullptr);
    m_pLayout->addWidget(m_pMaster, 0, 0);
    m_pLayout->setRowMinimumHeight(1, 10);
    // This connection has to precede the next one: the boxes must be set before the flags are
    // recounted.
    connect(m_pMaster, &QCheckBox::clicked, this, &TovixCheckBoxVector::masterClicked);
    connect(m_pMaster, &QCheckBox::clicked, this, &TovixCheckBoxVector::updateCheckBoxes);

    updateCheckBoxes();
}

TovixCheckBoxVector::~TovixCheckBoxVector()
{
    // This class keeps no list of uninstalled widgets, so one is put together here from the boxes
    // and the master.
    std::vector<QWidget*> widgets(m_boxes.begin(), m_boxes.end());
    widgets.push_back(m_pMaster);
    releaseUninstalledLayout(m_pLayoutAlive, widgets);
}

void TovixCheckBoxVector::masterClicked(bool bAct)
{
    for (TovixGuiCheckBox* pBox : m_boxes)
        pBox->setChecked(bAct);
}

// With null values nothing counts as set, so a vector of non-zero length shows an unchecked
// master; a vector of length zero shows a checked one.
void TovixCheckBoxVector::updateCheckBoxes()
{
    int n = 0;
    for (int i = 0; i < m_iLength; ++i)
        n += (m_pbValues && m_pbValues[i] != 0) ? 1 : 0;
    m_pMaster->setCheckState(masterState(n, m_iLength));
}

// ---------------------------------------------------------------------------

namespace
{
// Decides whether the matrix takes its rows from ints() or floats(). Scales 7 and 8 land on the
// float side, where build() leaves the spin boxes disabled.
bool scaleBindsInts(int iScale)
{
    return iScale == TOVIX_SCALE_INT || iScale == TOVIX_SCALE_FRAMES_AS_S;
}
}  // namespace

// m_bInts selects both row pointers in the initialiser list. Members are initialised in the order
// of their declaration, so it must stay declared before them.
TovixSpinBoxMatrix::TovixSpinBoxMatrix(TovixSpinBoxMatrixRows rows, int iRows, int iColumns,
                                       const QString& qRowLabel, const QString& qColumnLabel, int iScale,
                                       int iFrameshift, float fSampleRate, int iIntStep, float fFloatStep)
    : QWidget(nullptr), m_iRows(iRows > 0 ? iRows : 0), m_iColumns(iColumns > 0 ? iColumns : 0),
      m_bInts(scaleBindsInts(iScale)), m_ppiRows(m_bInts ? rows.ints() : nullptr),
      m_ppfRows(m_bInts ? nullptr : rows.floats()), m_pLayout(new QGridLayout()), m_pLayoutAlive(m_pLayout)
{
    // Values of the other type than the scale's (and not a null matrix).
    const bool bOtherType = m_bInts ? rows.floats() != nullptr : rows.ints() != nullptr;
    build(qRowLabel, qColumnLabel, iScale, iFrameshift, fSampleRate, iIntStep, fFloatStep, bOtherType);
}

TovixSpinBoxMatrix::~TovixSpinBoxMatrix()
{
    releaseUninstalledLayout(m_pLayoutAlive, m_ownedUntilInstalled);
}

void TovixSpinBoxMatrix::build(const QString& qRowLabel, const QString& qColumnLabel, int iScale, int iFrameshift,
                               float fSampleRate, int iIntStep, float fFloatStep, bool bOtherType)
{
    // Float spin boxes report scales 7 and 8 themselves.
    const bool bReportType = bOtherType && iScale != TOVIX_SCALE_POWER_OF_TWO && iScale != TOVIX_SCALE_FRAMES_AS_MS;
    for (int i = 0; i < m_iRows; ++i)
    {
        auto* pRowLabel = new QLabel(QString("%1%2").arg(qRowLabel).arg(i));
        m_ownedUntilInstalled.push_back(pRowLabel);
        m_pLayout->addWidget(pRowLabel, i + 2, 0, 1, 1);
        m_rowLabels.push_back(pRowLabel);
        for (int j = 0; j < m_iColumns; ++j)
        {
            // Column labels are made during the first row, so a matrix without rows has none.
            if (i == 0)
            {
                auto* pColumnLabel = new QLabel(QString("%1%2").arg(qColumnLabel).arg(j));
                m_ownedUntilInstalled.push_back(pColumnLabel);
                m_pLayout->addWidget(pColumnLabel, 0, 2 + 2 * j, 1, 2, Qt::AlignCenter);
                m_columnLabels.push_back(pColumnLabel);
            }
            TovixGuiSpinBox* pSpin = nullptr;
            bool bBound = false;
            if (m_bInts)
            {
                int* piRow = m_ppiRows ? m_ppiRows[i] : nullptr;
                pSpin = new TovixGuiSpinBox(piRow ? piRow + j : nullptr, iScale, iFrameshift, fSampleRate, 0, 100,
                                            1.0f);
                pSpin->setSingleStep(iIntStep);
                bBound = piRow != nullptr;
            }
            else
            {
                float* pfRow = m_ppfRows ? m_ppfRows[i] : nullptr;
                pSpin = new TovixGuiSpinBox(pfRow ? pfRow + j : nullptr, iScale, iFrameshift, fSampleRate, 0.0f,
                                            100.0f, 1.0f);
                pSpin->setSingleStep(fFloatStep);
                // Scales 7 and 8 are int scales: a float spin box shows and
                // writes nothing with them.
                bBound = pfRow != nullptr && iScale != TOVIX_SCALE_POWER_OF_TWO && iScale != TOVIX_SCALE_FRAMES_AS_MS;
            }
            // Runs once per cell: a 2 by 3 matrix with the wrong value type reports the error six
            // times.
            if (bReportType)
                TovixAlgCoreMessage("TovixGuiSpinBox: selected scale and parameter type does not match.",
                                    TOVIX_MESSAGE_ERROR);
            if (!bBound)
                pSpin->setEnabled(false);
            m_ownedUntilInstalled.push_back(pSpin);
            m_pLayout->addWidget(pSpin, i + 2, 2 + 2 * j, 1, 1, Qt::AlignCenter);
            m_spinBoxes.push_back(pSpin);

            // Starts empty in the odd grid column to the right of its spin box; setLabelText()
            // fills it, for instance with a unit.
            auto* pCellLabel = new QLabel();
            m_ownedUntilInstalled.push_back(pCellLabel);
            m_pLayout->addWidget(pCellLabel, i + 2, 3 + 2 * j, 1, 1, Qt::AlignCenter);
            m_cellLabels.push_back(pCellLabel);

            connect(pSpin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &TovixSpinBoxMatrix::valueChanged);
        }
    }
    auto* pHorizontalLine = new TovixLine(QFrame::HLine);
    auto* pVerticalLine = new TovixLine(QFrame::VLine);
    m_ownedUntilInstalled.push_back(pHorizontalLine);
    m_ownedUntilInstalled.push_back(pVerticalLine);
    m_pLayout->addWidget(pHorizontalLine, 1, 0, 1, 2 * m_iColumns + 2);
    m_pLayout->addWidget(pVerticalLine, 0, 1, m_iRows + 2, 1);
}

TovixGuiSpinBox* TovixSpinBoxMatrix::spinBoxAt(int iRow, int iColumn) const
{
    return m_spinBoxes[size_t(iRow * m_iColumns + iColumn)];
}

QLabel* TovixSpinBoxMatrix::cellLabelAt(int iRow, int iColumn) const
{
    // Labels and spin boxes are appended together in the same loop, so the same row-by-row index
    // finds both parts of a cell. Changing the creation order of one alone would break this.
    return m_cellLabels[size_t(iRow * m_iColumns + iColumn)];
}

void TovixSpinBoxMatrix::setLabelText(const QString& qText, int iRow, int iColumn)
{
    cellLabelAt(iRow, iColumn)->setText(qText);
}

// Refreshes a single cell from its bound value. The row must be below m_iRows and the column below
// m_iColumns, neither negative, since spinBoxAt() does not check them.
void TovixSpinBoxMatrix::updateValue(int iRow, int iColumn)
{
    spinBoxAt(iRow, iColumn)->updateValue();
}
