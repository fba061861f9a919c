#ifndef TOVIX_IO_IO_NI_H
#define TOVIX_IO_IO_NI_H

// Device module of a data-acquisition card with analog input and output
// channels.  Configuration only: no driver is called.  Init reports that no
// driver is available, registers the two buffer-state counters for plotting
// and goes on with no channels; the device writes its io.ini section but
// does not read it back.  The I/O manager never creates it (its enable key
// is cleared after reading).
//
// Channel settings are kept as the driver's numeric codes (the NI option
// tables of io_types.h); each channel offers lists of codes and ranges and
// holds one selected index per list (-1: none).  GUI thread only: the page
// writes the indices, writeIni reads them.

#include <QList>
#include <QString>

#include <cstdint>

#include "io/io_abstract.h"

struct IONiChannel
{
    QList<float> currentRanges;
    QList<float> voltageRanges;
    QList<int32_t> termCfgs;
    QList<int32_t> termTypes;
    QList<int32_t> couplings;
    int iCurrentRangeIndex = -1;
    int iVoltageRangeIndex = -1;
    int iTermCfgIndex = -1;
    int iTermTypeIndex = -1;
    int iCouplingIndex = -1;
    QString qsTitle;      // first part of the page's label
    QString qsName;       // shown in parentheses; second word of the keys
    QString qsKeyPrefix;  // first word of the keys
    int iNumber = 0;

    // The five io.ini lines of the channel, each ended by CR LF.  A value
    // whose index is -1 or outside its list is empty.
    QString iniText() const;
    // Texts of the entries, as the page's boxes list them.
    QString termCfgText(int iIndex) const;
    QString termTypeText(int iIndex) const;
    QString couplingText(int iIndex) const;
    static QString rangeText(const QList<float>& ranges, int iIndex);
};

class IONi : public IOAbstract
{
public:
    IONi(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent, float fMasterSampleRate,
         float fMasterFrameshift);
    ~IONi() override;

    void configureRole() override;
    int initDevice() override;
    void readIni() override {}
    int start() override { return 0; }
    int reset() override { return 0; }
    void sendAnalogGains() override {}
    QString writeIni() override;
    void callFrameCallback() override;
    bool callReadyCallback() override { return true; }
    void activate() override { setProcessingActive(true); }
    void deactivate() override { setProcessingActive(false); }

    // Buffer delay text of the page: n frames, n * iFrameshift samples and
    // the seconds they last.
    QString bufferDelayText(int iFrames) const;

    int* mpiSamplesFreeInputBuffer = nullptr;
    int* mpiSamplesFreeOutputBuffer = nullptr;
    double dMaxSampleRateSingle = 0.0;
    double dMaxSampleRateMulti = 0.0;
    double dMinSampleRate = 0.0;
    T_BOOL bSetBufferManually = 0;
    int iBufferMultFrameshiftInManually = 0;
    int iBufferMultFrameshiftOutManually = 0;
    int iBufferLengthIn = 0;   // frames
    int iBufferLengthOut = 0;  // frames
    char* mpcDeviceName = nullptr;
    char* mpcChannelsIn = nullptr;
    T_BOOL bLowDelay = 0;
    // Not owned: whoever adds a record keeps it alive as long as the device.
    QList<IONiChannel*> inputChannels;
    QList<IONiChannel*> outputChannels;
    T_BOOL bAmpLimitEnabled = 0;
    int iTextLength = 1024;

    int inputChannelCount() const { return inputChannels.size(); }
    int outputChannelCount() const { return outputChannels.size(); }

private:
    void freeArrays();
};

#endif
