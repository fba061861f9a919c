#ifndef TOVIX_GUI_IO_IO_ECG_BT12_GUI_H
#define TOVIX_GUI_IO_IO_ECG_BT12_GUI_H

// Page of the 12-channel ECG recorder: the pulse rate on an LCD number (red
// outside 60 .. 80 BPM), thermometers for the battery level and the share
// of electrodes with contact, and a thorax outline with one dot per
// electrode (green with contact, red without), refreshed once a second by
// the page's timer from the values of the recorder's last frame header.
// The page reads the device and writes nothing on it.  GUI thread only; the
// device outlives the page.

#include <QList>
#include <QPalette>

#include "gui/io/io_abstract_gui.h"

class IOEcgBt12;
class QGraphicsEllipseItem;
class QGraphicsScene;
class QGraphicsView;
class QLCDNumber;
class QTimer;
class QwtScaleDraw;
class QwtThermo;

class IOEcgBt12Gui : public IOAbstractGui
{
    Q_OBJECT
public:
    IOEcgBt12Gui(IOEcgBt12* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum { NUM_ELECTRODES = 10 };

    QLCDNumber* pulseDisplay() const { return lcdPulse; }
    QwtThermo* batteryThermo() const { return pBatteryThermo; }
    QwtThermo* electrodeThermo() const { return pElectrodeThermo; }
    QGraphicsView* electrodeView() const { return pElectrodeView; }
    // Circle of electrode i (C1, C2, C3, C4, C5, C6, N, F, R, L), or null.
    QGraphicsEllipseItem* electrodeDot(int i) const;
    QTimer* timer() const { return m_pTimer; }

public slots:
    void handleNewPulse();
    void handleNewBatteryStatus();
    void handleNewElectrodesStatus();
    void handleNewElectrodesConntected();

private:
    IOEcgBt12* pDevice;  // not owned
    QLCDNumber* lcdPulse;
    QPalette qPulsePalette;
    QGraphicsView* pElectrodeView;
    QGraphicsScene* pElectrodeScene;
    QList<QGraphicsEllipseItem*> pElectrodeDots;
    QwtThermo* pBatteryThermo;
    QwtThermo* pElectrodeThermo;
    QwtScaleDraw* pBatteryScaleDraw;
    QTimer* m_pTimer;
};

#endif
