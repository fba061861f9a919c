#ifndef TOVIX_CONNECTIONS_MANAGER_CONNECTIONS_H
#define TOVIX_CONNECTIONS_MANAGER_CONNECTIONS_H

// The connections manager: exists only when the main switch
// bConnectionsEnabled is on.  It reads the module switches of
// "connections.ini", creates the enabled connection modules in a fixed
// order and owns them, writes the whole "connections.ini" on request (it is
// registered with the INI registry as "Connections module"), forwards the
// processing start and stop to the TCP/IP module, stops the serial threads
// when the user exits, and deletes every module at shut-down.
//
// Switches: bCanEnabled is read and always forced off (there is no CAN
// module); bEegEnabled and bTvCtrlEnabled create nothing and are only
// written back.  A serial device (GPS, GSM, answering machine, hands-free,
// QuSpin OPM) is switched off with a warning when no serial port is there;
// the file's switch is kept for writing, so a start without the adapter does
// not lose the configuration.  The ports come from a port enumerator (the
// platform's, or one a test hands in).
//
// Modules join through one creation table (creator per switch); a switch
// whose module is not part of the build creates nothing and says so (Info).
//
// Threads: built in the start-up job's thread and then moved to the GUI
// thread; switches and module pointers are written only during
// construction and read afterwards without a lock.  stopSerialModules runs
// in the GUI thread and only sets stop requests; destruction runs in the
// shut-down job's thread.

#include <QDateTime>
#include <QObject>
#include <QString>

#include "core/runtime/param_table.h"
#include "ini/config_ini.h"

struct tTovixAlgCore;
struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreProfiler;
class TovixPlotterCategory;
class TovixSerialPortEnumerator;

class TovixConnections : public QObject, public TovixAlgstructConfigIni
{
public:
    // The switches, in the order they are read.
    enum Switch
    {
        CAN,
        EEG,
        GPS,
        GSM,
        TCPIP,
        UDPIP,
        TVCTRL,
        OSC,
        ANSWERMA,
        HANDSFREE,
        QUSPINOPM,
        NUM_SWITCHES
    };

    // pPorts: the serial ports to decide on (null: the platform's).
    TovixConnections(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                     tTovixAlgCore* psCore, int iFrameshift, float fSampleRate,
                     const TovixSerialPortEnumerator* pPorts = nullptr);
    ~TovixConnections() override;

    QString generateIniText() const override;
    // The same text, generated at the given date and time.
    QString generateIniText(const QDateTime& when) const;

    // The switch as the run uses it: on in the file and, for a serial device,
    // a port was there.
    bool isEnabled(Switch e) const { return e >= 0 && e < NUM_SWITCHES && m_abActive[e]; }
    // The switch as the file has it (CAN always off); written back as it is.
    bool isEnabledInFile(Switch e) const;
    // The module object of the switch, null when it does not exist.
    QObject* module(Switch e) const { return e >= 0 && e < NUM_SWITCHES ? m_apModules[e] : nullptr; }

    bool bEegEnabled() const { return isEnabled(EEG); }
    bool bGsmEnabled() const { return isEnabled(GSM); }
    bool bCanEnabled() const { return isEnabled(CAN); }
    bool bGpsEnabled() const { return isEnabled(GPS); }
    bool bTcpipEnabled() const { return isEnabled(TCPIP); }
    bool bTvCtrlEnabled() const { return isEnabled(TVCTRL); }
    bool bUdpipEnabled() const { return isEnabled(UDPIP); }
    bool bOscEnabled() const { return isEnabled(OSC); }
    bool bAnswermaEnabled() const { return isEnabled(ANSWERMA); }
    bool bHandsfreeEnabled() const { return isEnabled(HANDSFREE); }
    bool bQuspinOpmEnabled() const { return isEnabled(QUSPINOPM); }

    tTovixAlgCoreMemManagement* memoryContext() const { return psMemManagement; }
    tTovixAlgCoreProfiler* profiler() const { return psProfiler; }
    // The root plot category "Connections", made with the manager; it is in
    // the plot tree, which owns it, and only the UDP/IP audio stream puts
    // its scenario there.
    TovixPlotterCategory* plotCategory() const { return m_pPlotCategory; }

    // Asks the serial thread of every serial device to stop (nothing is
    // waited for).
    void stopSerialModules();
    // Real-time processing has started or stopped: told to the TCP/IP
    // module, which tells its client.
    void notifyProcessingStarted();
    void notifyProcessingStopped();

    // The keys of "connections.ini" the manager reads itself.
    static const tTovixAlgCoreParamTable* paramTable();

    // One row per switch: how its module is made.  The serial devices need
    // a port; their prefix names their serial section.
    struct Creator
    {
        Switch eSwitch;
        const char* pcSerialPrefix;   // a serial device: its key prefix; null otherwise
        const char* pcNoPortMessage;  // a serial device without a port
        const char* pcName;           // for the message of a module not in the build
        // Makes the module (null: not part of this build).
        QObject* (*pfCreate)(TovixConnections* pManager);
        // Asks its serial threads to stop (null: none).
        void (*pfStopSerial)(QObject* pModule);
        // Tells it that processing started (true) or stopped (null: nothing).
        void (*pfProcessing)(QObject* pModule, bool bStarted);
    };
    // In the order of creation.
    static const Creator* creators(int* piCount);

    tTovixAlgCore* core() const { return m_psCore; }
    int frameshift() const { return iFrameshift; }
    float sampleRate() const { return fSampleRate; }

private:
    int iFrameshift;
    float fSampleRate;
    tTovixAlgCoreMemManagement* psMemManagement = nullptr;
    tTovixAlgCoreProfiler* psProfiler = nullptr;
    tTovixAlgCore* m_psCore;
    TovixPlotterCategory* m_pPlotCategory = nullptr;
    // As read from the file (the table's fields).
    bool bEegEnabledInFile = false;
    bool bGsmEnabledInFile = false;
    bool bCanEnabledInFile = false;
    bool bGpsEnabledInFile = false;
    bool bTcpipEnabledInFile = false;
    bool bTvCtrlEnabledInFile = false;
    bool bUdpipEnabledInFile = false;
    bool bOscEnabledInFile = false;
    bool bAnswermaEnabledInFile = false;
    bool bHandsfreeEnabledInFile = false;
    bool bQuspinOpmEnabledInFile = false;
    bool m_abActive[NUM_SWITCHES] = {};
    QObject* m_apModules[NUM_SWITCHES] = {};

    const bool* fileSwitch(Switch e) const;
    void notifyProcessing(bool bStarted);
};

#endif
