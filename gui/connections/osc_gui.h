#ifndef TOVIX_GUI_CONNECTIONS_OSC_GUI_H
#define TOVIX_GUI_CONNECTIONS_OSC_GUI_H

// Page of the OSC mixer control in the connections tab: the mixer's address
// and port as read at start, and a channel, gain and volume that are sent by
// hand.  A gain or volume change sends its command for the channel shown;
// "Set" sends the gain pair and then the volume triple.  The module is
// shown connected for as long as it exists (emitModuleStatus, once, from
// the tab).  GUI thread only; the module outlives the page.

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TovixConnectionsOSC;

class TovixConnectionsOSCGui : public TovixWidget
{
    Q_OBJECT
public:
    TovixConnectionsOSCGui(TovixWidget* pParentTovixWidget, TovixConnectionsOSC* pModule, QWidget* pParent);

    QSpinBox* channelSpinBox() const { return m_pChannel; }
    QDoubleSpinBox* gainSpinBox() const { return m_pGain; }
    QDoubleSpinBox* volumeSpinBox() const { return m_pVolume; }
    QPushButton* setButton() const { return m_pSet; }
    QLabel* ipLabel() const { return m_pIp; }
    QLabel* portLabel() const { return m_pPort; }

    // The overview's box shows the module connected.
    Q_INVOKABLE void emitModuleStatus();

signals:
    void moduleStatusChanged(bool bConnected, QString qInfoText);

public slots:
    void sendCommandGain();
    void sendCommandVolume();
    void sendCommands();

private:
    TovixConnectionsOSC* m_pModule;  // not owned
    QSpinBox* m_pChannel;
    QDoubleSpinBox* m_pGain;
    QDoubleSpinBox* m_pVolume;
    QPushButton* m_pSet;
    QLabel* m_pIp;
    QLabel* m_pPort;
};

#endif
