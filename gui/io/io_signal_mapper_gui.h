#ifndef TOVIX_GUI_IO_IO_SIGNAL_MAPPER_GUI_H
#define TOVIX_GUI_IO_IO_SIGNAL_MAPPER_GUI_H

// Page of one signal mapper: the routing matrix as a grid of cells, one per
// crossing of a matrix input (column) and output (row), group headers above
// the columns and left of the rows, one label per channel.
//
// A left click on a cell opens a small pop-up with the cell's switch and its
// gain (in dB or linear); any other mouse button switches the cell on or
// off; a click on a group header switches the whole group.  Every change is
// written at once into the mapper's live fields (its setters store with
// relaxed atomics) and takes effect at its next frame.  Aliases and show
// flags come from io.ini and are not edited here.  The mapper outlives the
// page.  GUI thread only.

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

#include "app/widgets/tovix_widget.h"

class IOSignalMapper;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;

// The options pop-up of one cell: no parent; owned by the cell that opened
// it, which releases it when it is closed ("Close" or loss of focus).
class IOSignalMapperOptions : public QFrame
{
    Q_OBJECT
public:
    IOSignalMapperOptions(bool bActive, float fGain, int iRow, int iColumn, const QString& qTitle);

    QCheckBox* activeBox() const { return m_pActive; }
    QDoubleSpinBox* gainBox() const { return m_pGain; }
    QComboBox* scaleBox() const { return m_pScale; }
    QPushButton* closeButton() const { return m_pClose; }
    QLabel* titleLabel() const { return m_pTitle; }
    float gain() const { return m_fGain; }
    bool isDbMode() const { return m_bDbMode; }

signals:
    void signalNewCbState(bool bActive);
    void signalNewSbState(float fGain);
    void closeOptions();

public slots:
    void onCbStateChange();
    void onSbValueChange();
    void buttonClicked();
    void onScaleChange();

protected:
    void focusOutEvent(QFocusEvent* pEvent) override;

private:
    QCheckBox* m_pActive;
    QDoubleSpinBox* m_pGain;
    QComboBox* m_pScale;
    int m_iRow;
    int m_iColumn;
    QPushButton* m_pClose;
    bool m_bDbMode = true;
    float m_fGain;
    QLabel* m_pTitle;
};

// A cell or a group header of the matrix: restyled as the pointer enters
// and leaves it.
class IOSignalMapperHoverElement : public QWidget
{
public:
    explicit IOSignalMapperHoverElement(QWidget* pParent) : QWidget(pParent) {}

protected:
    void enterEvent(QEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
    // The style sheet of the element's state (m_bHover and its own).
    virtual void restyle() = 0;

    bool m_bHover = false;
};

class IOSignalMapperCellElement : public IOSignalMapperHoverElement
{
    Q_OBJECT
public:
    IOSignalMapperCellElement(bool bActive, float fGain, int iRow, int iColumn, const QString& qColumnGroup,
                              int iColumnInGroup, const QString& qRowGroup, int iRowInGroup, bool bStripe,
                              bool bVisible, QWidget* pParent = nullptr);
    ~IOSignalMapperCellElement() override;

    bool isCellActive() const { return m_bActive; }
    float gain() const { return m_fGain; }
    bool isStriped() const { return m_bStripe; }
    QLabel* gainLabel() const { return m_pGainLabel; }
    // The open pop-up, or null.
    IOSignalMapperOptions* options() const { return m_pOptions.data(); }
    int row() const { return m_iRow; }
    int column() const { return m_iColumn; }

    // "<column group> <n> - <row group> <m>".
    QString titleText() const;
    // The style sheet of a cell in each state.
    static QString styleFor(bool bHover, bool bActive, bool bStripe);
    static QString gainText(float fGain);

signals:
    void signalNewCbState(bool bActive, int iRow, int iColumn);
    void signalNewSbState(float fGain, int iRow, int iColumn);

public slots:
    void onCbStateChange(bool bActive);
    void onSbValueChange(float fGain);
    void closeOptions();
    void onNewGeneralActiveState(bool bActive, int iRow, int iColumn);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void restyle() override;

    QString m_qColumnGroup;
    QString m_qRowGroup;
    int m_iRowInGroup;
    int m_iColumnInGroup;
    QLabel* m_pGainLabel;
    bool m_bStripe;
    int m_iRow;
    int m_iColumn;
    QPointer<IOSignalMapperOptions> m_pOptions;
    bool m_bActive;
    float m_fGain;
};

class IOSignalMapperHeadElement : public IOSignalMapperHoverElement
{
    Q_OBJECT
public:
    IOSignalMapperHeadElement(const QString& qText, int iRowStart, int iRowEnd, int iColStart, int iColEnd,
                              int iGroup, bool bActive, bool bColumnHeader, QWidget* pParent = nullptr);

    bool isGroupActive() const { return m_bActive; }
    bool isColumnHeader() const { return m_bColumnHeader; }
    int group() const { return m_iGroup; }
    QLabel* nameLabel() const { return m_pName; }
    static QString styleFor(bool bHover, bool bActive);
    // Takes the switch without a click: restyles and emits setGeneralActive.
    void applyState(bool bActive);

signals:
    void setGeneralActive(bool bActive, int iRowStart, int iRowEnd, int iColStart, int iColEnd, int iGroup);

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void restyle() override;

    QLabel* m_pName;
    int m_iRowStart;
    int m_iRowEnd;
    int m_iColStart;
    int m_iColEnd;
    int m_iGroup;
    bool m_bActive;
    bool m_bColumnHeader;
    QString m_qText;
};

class IOSignalMapperGui : public TovixWidget
{
    Q_OBJECT
public:
    IOSignalMapperGui(IOSignalMapper* pMapper, TovixWidget* pParentTovixWidget, QWidget* pParent);

    IOSignalMapper* mapper() const { return m_pMapper; }
    // Cell of row r, column c (null outside the matrix).
    IOSignalMapperCellElement* cell(int iRow, int iColumn) const;
    const QList<IOSignalMapperHeadElement*>& headers() const { return m_headers; }
    // Channel labels of the columns and of the rows, in channel order.
    const std::vector<QLabel*>& columnLabels() const { return m_columnLabels; }
    const std::vector<QLabel*>& rowLabels() const { return m_rowLabels; }
    QScrollArea* scrollArea() const { return m_pScrollArea; }
    QGridLayout* matrixGrid() const { return m_pGrid; }

signals:
    void signalNewGeneralActiveState(bool bActive, int iRow, int iColumn);

public slots:
    void onCbStateChange(bool bActive, int iRow, int iColumn);
    void onSbStateChange(float fGain, int iRow, int iColumn);
    void setGeneralActiveIn(bool bActive, int iRowStart, int iRowEnd, int iColStart, int iColEnd, int iDevice);
    void setGeneralActiveOut(bool bActive, int iRowStart, int iRowEnd, int iColStart, int iColEnd, int iDevice);

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    bool isInputPage() const;
    void buildHeaders();
    void buildCells();

    IOSignalMapper* m_pMapper;  // not owned
    QGridLayout* m_pGrid;
    QScrollArea* m_pScrollArea;
    QWidget* m_pContent;
    QList<IOSignalMapperHeadElement*> m_headers;
    int m_iFirstCellRow = 2;
    int m_iFirstCellColumn = 2;
    std::vector<IOSignalMapperCellElement*> m_cells;  // [row * columns + column]
    std::vector<QLabel*> m_columnLabels;
    std::vector<QLabel*> m_rowLabels;
};

#endif
