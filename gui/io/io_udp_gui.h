#ifndef TOVIX_GUI_IO_IO_UDP_GUI_H
#define TOVIX_GUI_IO_IO_UDP_GUI_H

// Page of the UDP audio stream device: the peer's address and the two ports
// with a button that applies them, the receive ring's error concealment and
// a connection protocol.  Edited address and port texts go to the device's
// pending values at once (written to io.ini); "Update Connection" makes the
// device thread rebuild its sockets with them.  The status label shows what
// was last applied, or that the device could not bind its receive port.
// GUI thread only; the device outlives the page.

#include "gui/io/io_abstract_gui.h"

class IOUdp;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class IOUdpGui : public IOAbstractGui
{
    Q_OBJECT
public:
    IOUdpGui(IOUdp* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    QPushButton* updateButton() const { return m_pUpdate; }
    QLabel* statusLabel() const { return m_pStatus; }
    QLineEdit* addressEdit() const { return m_pAddress; }
    QLineEdit* portOutEdit() const { return m_pPortOut; }
    QLineEdit* portInEdit() const { return m_pPortIn; }
    QCheckBox* errConcealBox() const { return m_pErrConceal; }
    QDoubleSpinBox* maxRepsSpin() const { return m_pMaxReps; }
    QCheckBox* experimentalBox() const { return m_pExperimental; }
    QTreeWidget* protocol() const { return m_pProtocol; }
    // New top-level protocol line (date, time, text); scrolls to it.
    void addProtocolLine(const QString& qText);

public slots:
    // Shows a failed bind of the receive port instead of "connected".
    void refreshStatus();

private slots:
    void newConnection();
    void updateAddressAndPorts();
    void slotErrConcealClicked(bool bChecked);
    void slotMaxFrameRepsChanged(double dValue);
    void slotExperimentalClicked(bool bChecked);

private:
    void logActivation();

    IOUdp* m_pUdp;  // not owned
    QPushButton* m_pUpdate;
    QLabel* m_pStatus;
    QLineEdit* m_pAddress;
    QLineEdit* m_pPortOut;
    QLineEdit* m_pPortIn;
    QCheckBox* m_pErrConceal;
    QDoubleSpinBox* m_pMaxReps;
    QCheckBox* m_pExperimental;
    QTreeWidget* m_pProtocol;
    int m_iShownConnections = -1;
};

#endif
