#ifndef TOVIX_IO_IO_ASYNC_ABSTRACT_H
#define TOVIX_IO_IO_ASYNC_ABSTRACT_H

// Base of the asynchronous I/O devices: devices that deliver values at their
// own pace, outside the frame road (the GPS receivers), which the core reads
// by user id through the I/O manager.  The base holds identity and type
// number, memory context and profiler, the channel counts from io.ini and
// the message prefix.
//
// The type key K (IOAsyncTypeKeys, "AGPS" for type 0) prefixes the device's
// io.ini keys and names its memory context and profiler.
//
// Threads: construction, init, start and writeIni run on the start-up job or
// the GUI thread; the device's own thread updates the values the core reads.

#include <QString>

#include "core/runtime/types.h"

struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreProfiler;

struct tTovixAlgCoreParamTable;

class IOAsyncAbstract
{
public:
    // The most channels a side of an asynchronous device may have (a GPS
    // input is a receiver with its own connection).
    enum
    {
        MAX_CHANNELS = 256
    };
    // The channel counts of the device's section (prefix K).
    static const tTovixAlgCoreParamTable* paramTable();
    IOAsyncAbstract(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent);
    virtual ~IOAsyncAbstract();
    IOAsyncAbstract(const IOAsyncAbstract&) = delete;
    IOAsyncAbstract& operator=(const IOAsyncAbstract&) = delete;

    // Name, type and presets, then readChannelCounts and readDeviceIni;
    // called by the device's constructor.
    virtual void initDevice() = 0;
    virtual void readDeviceIni() = 0;
    virtual int start() = 0;
    virtual int reconnect() = 0;
    virtual int disconnect() = 0;
    // The device's io.ini section (it contains generateIniSection).
    virtual QString writeIni() = 0;
    virtual void activate() = 0;
    virtual void deactivate() = 0;

    // Own memory context and profiler, channel counts and device keys; 0.
    int init();
    // -1 after a level-3 message when the context or profiler is missing.
    int initMemoryAndProfiler();
    void readChannelCounts();
    // Two lines, each ended by a line feed alone.
    QString generateIniSection() const;
    void logMessage(const QString& text, int iLevel) const;
    QString typeKey() const;

    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    QString qsModuleName;
    float fSampleRate = 1.0f;
    int eAsyncIOType = 0;
    T_BOOL bProcessingActive = 0;
    int iNumInputs = 0;
    int iNumOutputs = 0;
    T_BOOL bConfigured = 0;

private:
    tTovixAlgCoreMemManagement* m_psMemParent;
    tTovixAlgCoreProfiler* m_psProfilerParent;
};

#endif
