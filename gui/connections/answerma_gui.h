#ifndef TOVIX_GUI_CONNECTIONS_ANSWERMA_GUI_H
#define TOVIX_GUI_CONNECTIONS_ANSWERMA_GUI_H

// The answering machine's page: five command buttons (enabled only while
// the serial port is open) beside the serial module's port and protocol
// panels.  It also receives the evaluation's dotted requests (the rest of
// the path after "ANSWERMA"): "Activate", "PickUp", "HangUp", "Deactivate",
// "Reset", and "Serial" from the serial module after it opened or closed
// its port.

#include "app/widgets/tovix_widget.h"

#include <QString>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QScrollArea;
class TovixConnectionsAnswerma;
class TovixSerialModuleGui;
class TovixSerialPortEnumerator;

class TovixConnectionsAnswermaGui : public TovixWidget
{
    Q_OBJECT
public:
    TovixConnectionsAnswermaGui(TovixWidget* pParentTovixWidget, TovixConnectionsAnswerma* pModule,
                                QWidget* pParent = nullptr, const TovixSerialPortEnumerator* pPorts = nullptr);

    Q_INVOKABLE void handleUpdateRequest(QString qPath);

    QGroupBox* controlBox() const { return m_pControl; }
    QPushButton* activateButton() const { return m_pActivate; }
    QPushButton* deactivateButton() const { return m_pDeactivate; }
    QPushButton* pickUpButton() const { return m_pPickUp; }
    QPushButton* hangUpButton() const { return m_pHangUp; }
    QPushButton* resetButton() const { return m_pReset; }
    TovixSerialModuleGui* serialPage() const { return m_pSerialGui; }

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void pushButtonActivateAnswerMaClicked();
    void pushButtonDeactivateAnswerMaClicked();
    void pushButtonPickUpAnswerMaClicked();
    void pushButtonHangUpAnswerMaClicked();
    void pushButtonResetAnswerMaClicked();
    void connectionStatusChanged(bool bConnected);

private:
    void setActivatedButtons(bool bActivated);

    TovixConnectionsAnswerma* m_pModule;
    TovixSerialModuleGui* m_pSerialGui = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pInner = nullptr;
    QGridLayout* m_pGrid = nullptr;
    QGroupBox* m_pControl = nullptr;
    QPushButton* m_pActivate = nullptr;
    QPushButton* m_pDeactivate = nullptr;
    QPushButton* m_pPickUp = nullptr;
    QPushButton* m_pHangUp = nullptr;
    QPushButton* m_pReset = nullptr;
};

#endif
