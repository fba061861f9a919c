#ifndef TOVIX_IO_IO_FILE_H
#define TOVIX_IO_IO_FILE_H

// File device: plays one WAV file per input channel into the frames, as if a
// device delivered them.  Input channels only.
//
// As master its own thread drives the system: free run (the next frame as
// soon as the processing has finished an earlier one; how many frames may
// wait for the processing is the frame lead, see setFrameLead), time simulation
// (a sleep of one frame divided by the target factor after each frame) or
// stepwise (one frame per step request).  The files loop; with
// bSingleIteration the master plays them once, the last frame filled up with
// zeros, and after handing that frame on asks to stop processing
// ("Tovix.System.Stop"), with bAutomaticShutdown also to end the program
// ("Tovix.System.Exit").  A master with no file loaded ends a single
// iteration at its first frame instead of running on silence.
//
// Threads: the device loop runs on pDeviceThread; onFrameProcessed runs on
// the processing thread (direct connection) and releases the frame
// semaphore; the page writes the pacing fields (shared fields) and calls
// loadFile on the GUI thread.  fileLock guards the sample arrays and read
// positions; it is never held while waiting or sleeping.  Every wait of the
// loop ends within 100 ms once a stop is requested.

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "io/io_abstract.h"
#include "io/io_hand_off.h"

class QThread;

class IOFile : public QObject, public IOAbstract
{
    Q_OBJECT

public:
    IOFile(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    IOFile(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, float fMasterSampleRate,
           float fMasterFrameshift);
    ~IOFile() override;

    void configureRole() override;
    int initDevice() override;
    void readIni() override;
    int start() override;
    int reset() override;
    void sendAnalogGains() override {}
    QString writeIni() override;
    // The file device's own keys (prefix "FILE").
    static const tTovixAlgCoreParamTable* paramTable();
    // The directory and file name of every channel, read once the channel
    // lists have the channel count.
    static const tTovixAlgCoreParamTable* fileParamTable();
    void callFrameCallback() override;
    bool callReadyCallback() override;
    void activate() override;
    void deactivate() override;

    // (Re)loads one channel's file from pqFileDir + pqFileName.
    void loadFile(int iChannel);
    QString filePath(int iChannel) const;
    const float* channelSamples(int iChannel) const;
    int channelSampleCount(int iChannel) const;
    // One frame: files, input chain, ring.  Only the device loop calls it
    // (tests call it directly on a device that was not started).
    void processFrame();
    // The master hands the frame processFrame made on (frame callback); the
    // frame that ended a single iteration is handed on still active, and the
    // iteration ends right after it ("Tovix.System.Stop", ...), so that
    // every frame of the file reaches the processing before the stop.
    void deliverFrame();
    // The page's Step button.
    void requestStep();
    // Frames the master may hand over before the processing has finished
    // the first of them (1 after initDevice: one frame ahead).  The I/O
    // manager raises it in the multithreaded mode, where frames wait in the
    // processing thread's input ring: the two threads then work side by
    // side instead of waking each other for every frame.  Call before the
    // device starts.
    void setFrameLead(int iFrames);
    // Set by the I/O manager when the master hands frames over without a
    // wake-up each (multithreaded free run): wakes the processing thread for
    // the frames handed over so far.  The device loop calls it before it
    // waits for the processing or sleeps.
    std::function<void()> wakeCallback;

    // Microseconds the time simulation sleeps after a frame; a factor below
    // 0.01 counts as 0.01 (0 would sleep for ever).
    static long long timeSimulationSleepUs(int iFrameshift, float fFactor, float fSampleRate);
    // Copies F samples from a sample array of n > 0 samples at *piPosition
    // into pfRow, wrapping to the start as often as needed; the new position
    // goes to *piPosition.  True when the frame wrapped (end of file).
    static bool readWrapped(const float* pfSamples, int n, int* piPosition, float* pfRow, int F);
    // As readWrapped, but the samples after the last one are zeros and the
    // position stops at n: true when the frame holds the last sample (a
    // single iteration ends with it).
    static bool readPadded(const float* pfSamples, int n, int* piPosition, float* pfRow, int F);

    // Pacing and options (io.ini; the page writes them while the loop runs).
    T_BOOL bTimeSimulation = 0;
    T_BOOL bStepwise = 0;
    T_BOOL bSingleIteration = 0;
    T_BOOL bAutomaticShutdown = 0;
    QStringList pqFileDir;
    QStringList pqFileName;
    float fFactorMeasured = 1.0f;
    float fFactorFasterThanRealtime = 1.0f;
    std::atomic<int> iMeasurePosition{0};
    T_BOOL bStepRequested = 0;

    // The master's wait for processed frames (null before init); owned here.
    IoHandOffSemaphore* frameSemaphore() const { return pFrameSemaphore; }

public slots:
    void process();
    void onFrameProcessed() override;

signals:
    void finished();
    void newFactor();

private:
    void initFields();
    void resizeChannelLists(int n);
    void freeChannel(int i);
    void rewind();
    void readFrameFromFiles();
    void endOfIteration();
    void paceMaster();
    void pacedWait();
    // The master's loop tells the processing whether it is about to be idle
    // (pacing, paused, ended), so that the processing does not spin for it.
    void setIdle(bool on);
    void wakeProcessing();

    std::vector<char> pbFileLoaded;
    std::vector<int> piNumSamples;
    std::vector<float*> ppfFileSamples;
    std::vector<int> piReadPosition;
    QThread* pDeviceThread = nullptr;
    IoHandOffSemaphore* pFrameSemaphore = nullptr;
    int m_iFrameLead = 1;
    tIoHandOffSpin m_frameSpin;  // device thread: the master's wait for a processed frame
    QSemaphore m_stepSemaphore;  // released by requestStep and by the destructor
    std::atomic<bool> bStopRequested{false};
    std::atomic<bool> bThreadFinished{true};
    bool m_loopStarted = false;
    mutable std::mutex fileLock;
    bool m_bLastFrameRead = false;  // device thread: the frame read holds the last samples of a single iteration
    int iMeasureTime = 0;
};

#endif
