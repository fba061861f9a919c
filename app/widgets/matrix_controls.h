#ifndef TOVIX_APP_WIDGETS_MATRIX_CONTROLS_H
#define TOVIX_APP_WIDGETS_MATRIX_CONTROLS_H

// Grids of bound controls for the matrices and vectors of a module struct
// (microphone x loudspeaker switches, per-channel gains and delays).
//
// Every cell is a bound control: it writes its element of the struct at once
// on a user change and shows it again on a refresh without writing back.
// Master boxes act on a whole row, a whole column or everything and show
// unticked, partially ticked or ticked from the flags they stand for (T_BOOL:
// any non-zero byte counts as set; the cells write exactly 1 or 0).
//
// Ownership: a composite builds its grid layout and its widgets without a
// parent.  The owning tab installs getLayout() in one of its own widgets (a
// group box, usually); the widgets then die with that widget.  The composite
// itself is never shown: it holds the lists and carries the signals.  A layout
// that was never installed is deleted with the composite, widgets included.
//
// The bound arrays must stay valid, and keep their sizes, for as long as the
// control exists; rows and columns are fixed at construction.  Row pointers
// that are null give disabled cells that write nothing.  GUI thread only.

#include <QCheckBox>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "core/runtime/types.h"

class QGridLayout;
class QLabel;
class QStringList;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixLine;

// Master box of one row or column; clicking it asks the matrix to set every
// cell of its vector to the box's new state.
class TovixMasterCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    TovixMasterCheckBox(const QString& qText, int iIndex);

    int index() const { return m_iIndex; }

signals:
    void activateVector(T_INT iIndex, bool bAct);

public slots:
    void masterClicked(bool bAct);

private:
    int m_iIndex;  // the row or column it stands for
};

// rows x columns check boxes bound to T_BOOL flags, with a master box per row, per
// column and "All" for the whole matrix.
class TovixCheckBoxMatrix : public QWidget
{
    Q_OBJECT
public:
    // ppbRows[i] points to iColumns consecutive flags.  Row masters are named
    // from the list where it has an entry for the row, otherwise
    // "<row label> <i>"; column masters "<column label> <j>".
    TovixCheckBoxMatrix(T_BOOL** ppbRows, int iRows, int iColumns, const QString& qRowLabel,
                        const QString& qColumnLabel, const QStringList* pqRowNames);
    ~TovixCheckBoxMatrix() override;

    QGridLayout* getLayout() const { return m_pLayout; }
    int rows() const { return m_iRows; }
    int columns() const { return m_iColumns; }

    // Indices must be in range.
    TovixGuiCheckBox* checkBoxAt(int iRow, int iColumn) const;
    TovixMasterCheckBox* rowMaster(int iRow) const { return m_rowMasters[size_t(iRow)]; }
    TovixMasterCheckBox* columnMaster(int iColumn) const { return m_columnMasters[size_t(iColumn)]; }
    QCheckBox* mainMaster() const { return m_pMainMaster; }

    // Shows every cell's flag again and recomputes the masters; writes nothing.
    void updateValues();

signals:
    // Once per toggled cell (user, master box or a refresh that changes it).
    void valueChanged();

public slots:
    void mainMasterClicked(bool bAct);
    void activateRow(T_INT iRow, bool bAct);
    void activateCol(T_INT iCol, bool bAct);
    // Master states from the flags: none true unticked, all true ticked
    // (also for an empty vector), otherwise partially ticked.
    void updateCheckBoxes();

protected:
    bool cellValue(int iRow, int iColumn) const;

    int m_iRows;
    int m_iColumns;
    T_BOOL** m_ppbRows;
    QGridLayout* m_pLayout;
    QPointer<QObject> m_pLayoutAlive;  // cleared when the owner deletes the layout
    std::vector<TovixGuiCheckBox*> m_cells;  // row-major
    std::vector<TovixMasterCheckBox*> m_rowMasters;
    std::vector<TovixMasterCheckBox*> m_columnMasters;
    QCheckBox* m_pMainMaster;
    TovixLine* m_pVerticalLine;
    TovixLine* m_pHorizontalLine;
    // Widgets to delete when the layout was never installed.
    std::vector<QWidget*> m_ownedUntilInstalled;
};

// A check-box matrix with a float spin box beside every cell (a switch and a
// value per microphone/loudspeaker pair).
class TovixCheckSpinBoxMatrix : public TovixCheckBoxMatrix
{
    Q_OBJECT
public:
    // ppfRows[i] points to iColumns consecutive floats, shown in the display
    // scale (TovixGuiSpinBoxScale) with the frame shift and sample rate.
    TovixCheckSpinBoxMatrix(T_BOOL** ppbRows, float** ppfRows, int iRows, int iColumns, const QString& qRowLabel,
                            const QString& qColumnLabel, int iScale, int iFrameshift, float fSampleRate,
                            const QStringList* pqRowNames);
    ~TovixCheckSpinBoxMatrix() override;

    // Range 0..100, step 1 at construction; a tab that needs another range sets
    // it here and calls updateValue() on the spin box.
    TovixGuiSpinBox* spinBoxAt(int iRow, int iColumn) const;
    // Refreshes the spin boxes only; TovixCheckBoxMatrix::updateValues()
    // refreshes the check boxes.
    void updateValues();

private:
    float** m_ppfRows;
    std::vector<TovixGuiSpinBox*> m_spinBoxes;  // row-major
};

// A column of check boxes bound to consecutive flags, under one master box.
class TovixCheckBoxVector : public QWidget
{
    Q_OBJECT
public:
    TovixCheckBoxVector(T_BOOL* pbValues, int iLength, const QString& qLabel, const QString& qMasterText);
    ~TovixCheckBoxVector() override;

    QGridLayout* getLayout() const { return m_pLayout; }
    int length() const { return m_iLength; }
    TovixGuiCheckBox* checkBoxAt(int iIndex) const { return m_boxes[size_t(iIndex)]; }
    QCheckBox* master() const { return m_pMaster; }

public slots:
    void masterClicked(bool bAct);
    void updateCheckBoxes();

private:
    int m_iLength;
    T_BOOL* m_pbValues;
    QGridLayout* m_pLayout;
    QPointer<QObject> m_pLayoutAlive;  // cleared when the owner deletes the layout
    std::vector<TovixGuiCheckBox*> m_boxes;
    QCheckBox* m_pMaster;
};

// Row pointers of the matrix a TovixSpinBoxMatrix is bound to: rows of ints
// or rows of floats (row i points to as many consecutive values as there are
// columns).
class TovixSpinBoxMatrixRows
{
public:
    TovixSpinBoxMatrixRows(int** ppiRows) : m_ppiRows(ppiRows) {}
    TovixSpinBoxMatrixRows(float** ppfRows) : m_ppfRows(ppfRows) {}
    int** ints() const { return m_ppiRows; }
    float** floats() const { return m_ppfRows; }

private:
    int** m_ppiRows = nullptr;
    float** m_ppfRows = nullptr;
};

// rows x columns spin boxes bound to an int or a float matrix, with a text
// label to the right of each.
//
// The value type follows the display scale: scales 1 and 6 bind int values,
// every other scale binds float values (a scale 7 or 8 therefore makes float
// spin boxes, which report the scale mismatch and bind nothing).  A matrix
// whose values are of the other type than its scale asks for is reported
// once per cell ("selected scale and parameter type does not match") and
// its cells are disabled: its memory is never read or written as the wrong
// type.
class TovixSpinBoxMatrix : public QWidget
{
    Q_OBJECT
public:
    // The spin boxes start with range 0..100 and take the step argument of
    // the scale's type.
    TovixSpinBoxMatrix(TovixSpinBoxMatrixRows rows, int iRows, int iColumns, const QString& qRowLabel,
                       const QString& qColumnLabel, int iScale, int iFrameshift, float fSampleRate, int iIntStep,
                       float fFloatStep);
    ~TovixSpinBoxMatrix() override;

    QGridLayout* getLayout() const { return m_pLayout; }
    int rows() const { return m_iRows; }
    int columns() const { return m_iColumns; }
    // True for the scales that bind int values (1 and 6).
    bool bindsInts() const { return m_bInts; }

    // Indices must be in range.
    TovixGuiSpinBox* spinBoxAt(int iRow, int iColumn) const;
    QLabel* cellLabelAt(int iRow, int iColumn) const;
    QLabel* rowLabel(int iRow) const { return m_rowLabels[size_t(iRow)]; }
    QLabel* columnLabel(int iColumn) const { return m_columnLabels[size_t(iColumn)]; }
    void setLabelText(const QString& qText, int iRow, int iColumn);
    void updateValue(int iRow, int iColumn);

signals:
    void valueChanged();

private:
    void build(const QString& qRowLabel, const QString& qColumnLabel, int iScale, int iFrameshift,
               float fSampleRate, int iIntStep, float fFloatStep, bool bOtherType);

    int m_iRows;
    int m_iColumns;
    bool m_bInts;  // by the scale
    // The rows of the scale's type; null when the matrix has the other type.
    int** m_ppiRows = nullptr;
    float** m_ppfRows = nullptr;
    QGridLayout* m_pLayout;
    QPointer<QObject> m_pLayoutAlive;  // cleared when the owner deletes the layout
    std::vector<TovixGuiSpinBox*> m_spinBoxes;  // row-major
    std::vector<QLabel*> m_cellLabels;          // row-major, right of each spin box
    std::vector<QLabel*> m_rowLabels;
    std::vector<QLabel*> m_columnLabels;
    std::vector<QWidget*> m_ownedUntilInstalled;
};

#endif
