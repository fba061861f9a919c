#ifndef TOVIX_IO_IO_GTEC_H
#define TOVIX_IO_IO_GTEC_H

// Device module of a 32-channel biosignal (EEG) amplifier.  It carries the
// device type, a place for the per-electrode impedances and nothing else:
// no driver is opened, no samples are read or written, no thread runs, and
// its io.ini text is empty.  The I/O manager never creates it (its enable
// key is cleared after reading); it exists so that the device and its page
// are complete.
//
// The impedance fields are where a device with a driver would report; in
// this program nothing writes them, and the page only reads them (GUI
// thread).

#include <QObject>
#include <QString>

#include "io/io_abstract.h"

class IOGtec : public QObject, public IOAbstract
{
    Q_OBJECT

public:
    enum
    {
        NUM_ELECTRODES = 32
    };

    // Slave form: the master's rate and frameshift.
    IOGtec(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, float fMasterSampleRate,
           float fMasterFrameshift);
    ~IOGtec() override;

    void configureRole() override;
    int initDevice() override { return 0; }
    void readIni() override {}
    int start() override { return 0; }
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    QString writeIni() override { return QString(); }
    void callFrameCallback() override {}
    bool callReadyCallback() override { return false; }
    void activate() override { setProcessingActive(true); }
    void deactivate() override { setProcessingActive(false); }

    // Ohms per electrode channel (0 = FP1 ... 31 = OZ); entries below
    // iImpedanceCount are valid.  The count never exceeds NUM_ELECTRODES.
    double pdImpedances[NUM_ELECTRODES] = {};
    T_BOOL bImpedanceMeasurementActive = 0;
    int iImpedanceCount = 0;

public slots:
    void process() {}
    int prepareDataStreaming() { return 0; }

signals:
    void finished();
};

#endif
