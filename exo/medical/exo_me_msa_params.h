#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_PARAMS_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_PARAMS_H
// The "Parameters" tab of the multi-sensor analysis: where every sensor's
// averaged beat comes from (a 1 x N float ".tvb" file, or a routed channel of
// the cardio averaging copied once a second in live mode), the sample rate
// and data length every view uses, one data handler per sensor of the X, Y
// and Z grids and one for the ECG reference, and the background picture.
// Its part of exo.ini: the picture, the file rate and length, the ECG and
// every sensor's file name.  GUI thread only.
//
// Default file names lie below the configuration folder.  A file of another
// shape or format, or one that is missing, turns its handler red with a
// message and leaves it on a zero beat.  In live mode the ECG handler shows
// the averaged ECG; a live copy is taken only from a whole averaged beat
// (the averaging's beat serial even and unchanged across the copy).

#include <QComboBox>
#include <QString>
#include <QWidget>

#include <vector>

#include "core/runtime/param_table.h"
#include "ini/config_ini.h"

class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPixmap;
class QSpinBox;
class QTimer;
class TovixExoMe;
struct tTovixAlgCoreCardioAveraging;
struct tTovixAlgCoreConfig;

// The keys of the tab's exo.ini part that are not per sensor.
struct TovixExoMeMsaFileSettings
{
    QString FilenameImage;
    float FilefSampleRate = 689.0625f;
    int FileiDataLength = 2080;
    QString FilenameECG;
    // Start with "Live update" ticked: the views read the cardio averaging
    // from the first second on.
    T_BOOL bLiveUpdate = 0;
};
const tTovixAlgCoreParamTable* exoMeMsaFileSettingsTable();

// A default of the analysis (a path below the old configuration root) as a
// path below our configuration folder, keeping its last parts.
QString exoMeMsaDefaultPath(const char* pcBelowConfig);
// The exo.ini key of sensor n of a grid ("FilenameMCGX-directionCh" + n).
QString exoMeMsaSensorFileKey(int iGridType, int iSensor);

class TovixExoMeMsaParamsDataHandler : public QWidget
{
    Q_OBJECT
public:
    // bEcg: the reference handler (reads the averaged ECG in live mode).
    TovixExoMeMsaParamsDataHandler(tTovixAlgCoreCardioAveraging* psCore, int iFileDataLength, bool bEcg = false,
                                   QWidget* pParent = nullptr);
    ~TovixExoMeMsaParamsDataHandler() override;

    int getDataLength() const { return miDataLength; }
    double* getXData() { return mpdX.empty() ? nullptr : mpdX.data(); }
    double* getYData() { return mpdY.empty() ? nullptr : mpdY.data(); }
    QString getFileName() const;
    // mpdY at round-half-away(N x f), the index clamped into the record; 0
    // without a record.
    double getValueAt(float fPosition) const;
    void setLiveMode(bool bLive);

    void setFileDataLength(int iLength) { miFileDataLength = iLength; }
    int fileDataLength() const { return miFileDataLength; }
    int channel() const { return miChannel; }
    bool accepted() const { return mbAccepted; }
    QComboBox* fileBox() const { return mpFile; }
    QSpinBox* channelBox() const { return mpChannel; }
    // Live copies refused because the averaging was writing its beat.
    int refusedCopies() const { return miRefusedCopies; }

signals:
    void newData();
    void newChannelRouting();

public slots:
    void getNewFile(const QString& name);
    void getNewConnection(int iChannel);
    void copyData();

private:
    void freeFileBuffers();
    void allocateDisplay();
    int lengthForMode() const;

    tTovixAlgCoreCardioAveraging* mpCore;
    float** ppfDataX = nullptr;
    float** ppfDataY = nullptr;
    int miFileBufferLength = 0;
    std::vector<double> mpdX;
    std::vector<double> mpdY;
    bool mbLive = false;
    bool mbEcg;
    bool mbAccepted = false;
    int miDataLength;
    int miFileDataLength;
    int miChannel = -1;
    int miRefusedCopies = 0;
    QComboBox* mpFile;
    QSpinBox* mpChannel;
};

class TovixExoMeMsaParamsImageLoad : public QComboBox
{
    Q_OBJECT
public:
    explicit TovixExoMeMsaParamsImageLoad(QWidget* pParent = nullptr);
    ~TovixExoMeMsaParamsImageLoad() override;
    QPixmap* mpBackgroundImage = nullptr;

signals:
    void newImage();

public slots:
    void getNewFile(const QString& name);
};

class TovixExoMeMsaParams : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    TovixExoMeMsaParams(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot, QWidget* pParent = nullptr);
    ~TovixExoMeMsaParams() override;

    QString generateIniText() const override;

    float getSampleRate() const;
    double* getXData(int iGridType, int iSensor);
    double* getYData(int iGridType, int iSensor);
    double getSensorValue(int iSensor, float fPosition, int iGridType) const;
    int getSensorOfChannel(int iGridType, int iChannel) const;
    // The handlers of a grid (0 X, 1 Y, 2 Z; any other value X).
    const std::vector<TovixExoMeMsaParamsDataHandler*>& handlers(int iGridType) const;

    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMe** mppWindowSlot;
    std::vector<TovixExoMeMsaParamsDataHandler*> mvXDataHandlers, mvYDataHandlers, mvZDataHandlers;
    std::vector<QLabel*> mvXLabels, mvYLabels, mvZLabels;
    TovixExoMeMsaParamsDataHandler* mpEcgDataHandler = nullptr;
    TovixExoMeMsaParamsImageLoad* mpImageLoad = nullptr;
    int miFluxScaleLimit = 50;
    bool mbLiveUpdate = false;
    int miFileDataLength = 2080;
    float mfFileSampleRate = 689.0625f;
    QTimer* mpLiveTimer = nullptr;
    tTovixAlgCoreConfig* mpExoIni = nullptr;
    QCheckBox* mpLiveBox = nullptr;
    QSpinBox* mpLengthBox = nullptr;
    QDoubleSpinBox* mpRateBox = nullptr;

signals:
    void newBackgroundImage();
    void newData();
    void newChannelRouting(int iGridType);

public slots:
    void performNewData();
    void performNewImage();
    void performNewGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType);
    void performNewDataLength(int iValue);
    void performLiveUpdate(int iState);
    void performNewSampleRate(double dValue);
    void performLiveDataUpdate();
    void performNewChannelRoutingX();
    void performNewChannelRoutingY();
    void performNewChannelRoutingZ();

private:
    std::vector<TovixExoMeMsaParamsDataHandler*>& handlersOf(int iGridType);
    std::vector<QLabel*>& labelsOf(int iGridType);
    std::vector<TovixExoMeMsaParamsDataHandler*> allHandlers() const;
    QGridLayout* mapLists[3] = {};
};

#endif
