#ifndef TOVIX_GUI_IO_IO_GTEC_GUI_H
#define TOVIX_GUI_IO_IO_GTEC_GUI_H

// Page of the EEG amplifier device: an impedance console that draws the 32
// electrodes and the ground electrode as a schematic head and colours each
// electrode by its impedance, refreshed once a second by the page's timer,
// with the state of the impedance measurement.  GUI thread only.

#include <QList>

#include "gui/io/io_abstract_gui.h"

class IOGtec;
class QGridLayout;
class QGroupBox;
class QLabel;
class QTimer;

class IOGtecGui : public IOAbstractGui
{
    Q_OBJECT
public:
    IOGtecGui(IOGtec* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent);

    QLabel* statusLabel() const { return m_pStatus; }
    // Label of channel i (0 .. 31), or null.
    QLabel* electrodeLabel(int iChannel) const;
    QLabel* groundLabel() const { return m_pGround; }
    QGroupBox* impedanceGroup() const { return m_pImpedances; }
    QTimer* timer() const { return m_pTimer; }
    // Style sheet of an impedance in ohms: green below 30 kOhm, yellow from
    // 30 kOhm, red from 35 kOhm, grey for 0 or less and from 501 kOhm.
    static QString impedanceStyle(double dOhms);

public slots:
    // Colours and texts of the electrodes, and the measurement state.
    void update();

private:
    void updateImpedanceLabels();

    IOGtec* m_pDevice;  // not owned
    QGridLayout* m_pImpedanceGrid;
    QLabel* m_pStatus;
    QGroupBox* m_pImpedances;
    QGroupBox* m_pConsole;
    QGridLayout* m_pConsoleGrid;
    QLabel* m_pGround = nullptr;
    QList<QLabel*> m_channelLabels;
    QTimer* m_pTimer = nullptr;
};

#endif
