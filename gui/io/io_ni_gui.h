#ifndef TOVIX_GUI_IO_IO_NI_GUI_H
#define TOVIX_GUI_IO_IO_NI_GUI_H

// Page of the data-acquisition card device: the card's sample-rate limits,
// the input and output buffer delays and one row of choices per channel
// (terminal configuration, measurement type, voltage range, current range,
// coupling).  Filled once when it is built; a choice is stored in the
// channel's index at once and reaches io.ini when the I/O configuration is
// saved.  GUI thread only.

#include <QWidget>

#include "gui/io/io_abstract_gui.h"

class IONi;
struct IONiChannel;
class QComboBox;
class QGridLayout;
class QLabel;

class IONiGuiElement : public QWidget
{
    Q_OBJECT
public:
    explicit IONiGuiElement(IONiChannel* pChannel, QWidget* pParent = nullptr);

    QLabel* titleLabel() const { return m_pLabel; }
    QComboBox* currentRangeBox() const { return m_pCRange; }
    QComboBox* voltageRangeBox() const { return m_pVRange; }
    QComboBox* typeBox() const { return m_pType; }
    QComboBox* termCfgBox() const { return m_pCfg; }
    QComboBox* couplingBox() const { return m_pCoupling; }

public slots:
    void termCfgChanged(int iIdx);
    void termVRangeChanged(int iIdx);
    void termCRangeChanged(int iIdx);
    void termTypeChanged(int iIdx);
    void termCouplingChanged(int iIdx);

private:
    IONiChannel* m_pChannel;  // not owned
    QComboBox* m_pCRange;
    QComboBox* m_pVRange;
    QComboBox* m_pType;
    QComboBox* m_pCfg;
    QComboBox* m_pCoupling;
    QLabel* m_pLabel;
};

class IONiGui : public IOAbstractGui
{
    Q_OBJECT
public:
    IONiGui(IONi* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    QGridLayout* channelGrid() const { return m_pInnerGrid; }
    // The text shown at a cell of the inner grid ("" when empty or no label).
    QString cellText(int iRow, int iColumn) const;

private:
    QGridLayout* m_pInnerGrid = nullptr;
};

#endif
