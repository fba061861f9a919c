/*
 * Holds the samples behind the maps and the widgets that choose them. A data handler serves one
 * sensor or the ECG: it loads a beat file into a file buffer, and copyData fills the display
 * arrays from that buffer or, in live mode, from the averaging core. The parameter widget owns a
 * list of handlers per grid type, rebuilds a list when a grid changes, and passes their signals on
 * to the views, which then fetch values by grid type and sensor. Mode and length must be set
 * before copyData, because it refuses arrays of the wrong size. The settings come from exo.ini and
 * are written back as text by generateIniText.
 */
#include "exo/medical/exo_me_msa_params.h"

#include <QByteArray>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>

#include "core/medsigpro/cardio_averaging.h"
#include "core/runtime/config.h"
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "exo/medical/exo_me_msa_files.h"
#include "exo/medical/exo_me_msa_maths.h"
#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"

namespace
{
// The colours are the user's sign of acceptance: green for a file that was taken or a channel that
// is connected, red for a refused file or channel -1.
const char* const kMsaGreen = "background-color: #AADDAA;";
const char* const kMsaRed = "background-color: #DDAAAA;";
const char kMsaGridLetters[3] = {'X', 'Y', 'Z'};

tTovixAlgCoreMemManagement* msaMemOf(const tTovixAlgCoreCardioAveraging* ps)
{
    return ps != nullptr ? ps->psMemManagement : nullptr;
}
}  // namespace

// The table is static because callers keep a pointer to it. Each entry has a key for reading and,
// through written(), the spelling with blanks that goes into the file.
const tTovixAlgCoreParamTable* exoMeMsaFileSettingsTable()
{
    typedef TovixExoMeMsaFileSettings T;
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM_CUSTOM(T, FilenameImage, "FilenameImage", iniParseQString, iniFormatQString)
            .written("Filename Image"),
        TOVIX_PARAM(T, FilefSampleRate, "FilefSampleRate").written("File fSampleRate"),
        TOVIX_PARAM(T, FileiDataLength, "FileiDataLength").written("File iDataLength"),
        TOVIX_PARAM(T, bLiveUpdate, "LiveUpdate").written("Live Update"),
        TOVIX_PARAM_CUSTOM(T, FilenameECG, "FilenameECG", iniParseQString, iniFormatQString)
            .written("Filename ECG"),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Multi-sensor analysis files", kParams);
    return &kTable;
}

// QDir::filePath leaves an absolute name as it is and puts a relative one below the configuration
// directory.
QString exoMeMsaDefaultPath(const char* pcBelowConfig)
{
    return QDir(QString::fromUtf8(TovixAlgCoreGetConfigPath())).filePath(QString::fromUtf8(pcBelowConfig));
}

// Grid type 2 and sensor 3 give FilenameMCGZ-directionCh3; a type outside 0..2 is treated as X.
// generateIniText writes the same name with blanks, so the two spellings must be changed together.
QString exoMeMsaSensorFileKey(int iGridType, int iSensor)
{
    const char c = kMsaGridLetters[(iGridType >= 0 && iGridType <= 2) ? iGridType : 0];
    return QStringLiteral("FilenameMCG%1-directionCh%2").arg(QChar(c)).arg(iSensor);
}

// ------------------------------------------------------------ data handler

TovixExoMeMsaParamsDataHandler::TovixExoMeMsaParamsDataHandler(tTovixAlgCoreCardioAveraging* psCore,
                                                               int iFileDataLength, bool bEcg, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mbEcg(bEcg), miDataLength(iFileDataLength), miFileDataLength(iFileDataLength)
{
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    mpFile = new QComboBox(this);
    mpFile->setEditable(true);
    mpFile->setMinimumHeight(qMax(20, mpFile->minimumSizeHint().height()));
    mpChannel = new QSpinBox(this);
    mpChannel->setMinimumHeight(qMax(20, mpChannel->minimumSizeHint().height()));
    mpChannel->setPrefix(QStringLiteral("Channel "));
    const int iNumMe = psCore != nullptr ? psCore->iNumMeChannels : 0;
    // -1 stands for no channel. With 12 ME channels the range is -1..11; without a core it shrinks
    // to -1..-1.
    mpChannel->setRange(-1, iNumMe - 1 < -1 ? -1 : iNumMe - 1);
    pLayout->addWidget(mpFile, 90);
    pLayout->addWidget(mpChannel, 10);
    connect(mpFile, &QComboBox::editTextChanged, this, &TovixExoMeMsaParamsDataHandler::getNewFile);
    connect(mpChannel, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TovixExoMeMsaParamsDataHandler::getNewConnection);
    // The box already stands at 0 when channels exist, so the step to -1 is a real change: it runs
    // getNewConnection, which sizes the display arrays and colours the box red. With the range
    // -1..-1 no signal comes, and the arrays wait for getNewFile.
    mpChannel->setValue(0);
    mpChannel->setValue(-1);
}

TovixExoMeMsaParamsDataHandler::~TovixExoMeMsaParamsDataHandler()
{
    freeFileBuffers();
}

// The memory manager is taken from the core, also when the destructor calls this, so the core must
// outlive the handler. Both buffers are freed with the length they were allocated with, hence the
// reset to 0 comes last.
void TovixExoMeMsaParamsDataHandler::freeFileBuffers()
{
    tTovixAlgCoreMemManagement* psMem = msaMemOf(mpCore);
    if (ppfDataX != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&ppfDataX), 1, miFileBufferLength, sizeof(float), psMem);
    if (ppfDataY != nullptr)
        TovixAlgCoreMemmanFree2D(reinterpret_cast<void**>(&ppfDataY), 1, miFileBufferLength, sizeof(float), psMem);
    miFileBufferLength = 0;
}

// Live mode without a core falls back to the file length, and a negative length counts as 0.
int TovixExoMeMsaParamsDataHandler::lengthForMode() const
{
    if (mbLive && mpCore != nullptr)
        return mpCore->iAveragedBufferLength > 0 ? mpCore->iAveragedBufferLength : 0;
    return miFileDataLength > 0 ? miFileDataLength : 0;
}

// Arrays that already hold samples are left alone, even if the length has changed. A caller that
// wants a new size or a fresh start from zeros must clear them first.
void TovixExoMeMsaParamsDataHandler::allocateDisplay()
{
    miDataLength = lengthForMode();
    if (mpdX.empty())
        mpdX.assign(static_cast<size_t>(miDataLength), 0.0);
    if (mpdY.empty())
        mpdY.assign(static_cast<size_t>(miDataLength), 0.0);
}

QString TovixExoMeMsaParamsDataHandler::getFileName() const
{
    return mpFile->currentText();
}

double TovixExoMeMsaParamsDataHandler::getValueAt(float fPosition) const
{
    // An empty array gives index -1 and therefore the value 0.0.
    const int i = exoMeMsaValueIndex(static_cast<int>(mpdY.size()), fPosition);
    return i < 0 ? 0.0 : mpdY[static_cast<size_t>(i)];
}

// Changes the mode and, if needed, the array size, but copies no samples. The caller has to follow
// with copyData; until then new arrays hold zeros and arrays of unchanged length hold the samples
// of the old mode.
void TovixExoMeMsaParamsDataHandler::setLiveMode(bool bLive)
{
    mbLive = bLive;
    const int iLength = lengthForMode();
    if (iLength != miDataLength && !mpdY.empty())
    {
        mpdX.clear();
        mpdY.clear();
    }
    allocateDisplay();
}

// Runs on every edit of the file name, and again from performNewDataLength with the old name. The
// file buffer is replaced before loading, so a refused name does not keep the previous file's
// buffer in use.
void TovixExoMeMsaParamsDataHandler::getNewFile(const QString& name)
{
    tTovixAlgCoreMemManagement* psMem = msaMemOf(mpCore);
    if (ppfDataY != nullptr)
    {
        mpdX.clear();
        mpdY.clear();
    }
    freeFileBuffers();
    mbAccepted = false;
    // One sample is allocated at the least, so a length of 0 does not ask for an empty block.
    const int iLength = miFileDataLength > 0 ? miFileDataLength : 1;
    if (TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&ppfDataX), 1, iLength, sizeof(float), "ppfDataX",
                                  psMem) == 0 &&
        TovixAlgCoreMemmanAlloc2D(reinterpret_cast<void**>(&ppfDataY), 1, iLength, sizeof(float), "ppfDataY",
                                  psMem) == 0)
        miFileBufferLength = iLength;
    else
        freeFileBuffers();
    allocateDisplay();

    const QByteArray bytes = name.toUtf8();
    char pcName[256];
    if (TovixAlgCoreFormatString(pcName, sizeof pcName, "%s", bytes.constData()) < 0)
        TovixAlgCoreMessagef(2, "ME data file name cut to 255 characters: %.60s...", bytes.constData());
    // The code starts as a refusal, so a failed allocation ends in the red state without a load
    // being tried.
    int iCode = TOVIX_EXO_MSA_BEAT_DATA;
    if (miFileBufferLength > 0)
        iCode = exoMeMsaLoadBeat(pcName, psMem, miFileDataLength, ppfDataY[0]);
    mbAccepted = iCode == TOVIX_EXO_MSA_BEAT_OK;
    if (mbAccepted)
    {
        mpFile->setStyleSheet(QString::fromLatin1(kMsaGreen));
        emit newData();
    }
    else
    {
        mpFile->setStyleSheet(QString::fromLatin1(kMsaRed));
        // An empty name turns the box red but brings no message, since nothing was asked for.
        if (!name.isEmpty())
            TovixAlgCoreMessagef(2, "ME data file %s refused: %s (%d)", bytes.constData(), exoMeMsaBeatReason(iCode),
                                 miFileDataLength);
    }
    copyData();
}

void TovixExoMeMsaParamsDataHandler::getNewConnection(int iChannel)
{
    // Starting from zeros matters when the core refuses the copy: copyData then returns early, and
    // the samples of the former channel must not remain under the new one.
    mpdX.clear();
    mpdY.clear();
    allocateDisplay();
    if (iChannel < 0)
        mpChannel->setStyleSheet(QString::fromLatin1(kMsaRed));
    else
    {
        mpChannel->setStyleSheet(QString::fromLatin1(kMsaGreen));
        emit newData();
    }
    // miChannel has to be set before copyData, which picks the core's row by it. The routing
    // signal comes last, when channel and samples already agree.
    miChannel = mpChannel->value();
    copyData();
    emit newChannelRouting();
}

void TovixExoMeMsaParamsDataHandler::copyData()
{
    const int N = miDataLength;
    // The core and the loop below write N values, so arrays still sized for another mode or length
    // are left untouched.
    if (mpdX.size() != static_cast<size_t>(N) || mpdY.size() != static_cast<size_t>(N))
        return;
    if (mbLive && miChannel >= 0 && mpCore != nullptr)
    {
        // The ECG reference shows the averaged ECG; a sensor its ME channel.
        std::vector<float> beat(static_cast<size_t>(N));
        // The ECG is read from row 0 whatever its channel box says; the box only has to be 0 or
        // more for live data to be used.
        const int iRow = mbEcg ? 0 : miChannel;
        if (TovixAlgCoreCardioAveragingCopyBeat(mpCore, mbEcg ? 1 : 0, iRow, beat.data(), N) == 0)
        {
            // A refused copy is counted and the previous beat stays on display.
            ++miRefusedCopies;
            return;
        }
        for (int i = 0; i < N; ++i)
        {
            // The x axis puts 0 in the middle of the record: N = 2080 runs from -1040 to 1039.
            mpdX[static_cast<size_t>(i)] = i - N / 2;
            mpdY[static_cast<size_t>(i)] = beat[static_cast<size_t>(i)];
        }
        return;
    }
    // A connected channel without a core has no live source, and file data must not be shown in
    // its place. A sensor on channel -1 goes on to the file data below, also in live mode.
    if (mbLive && miChannel >= 0)
        return;
    if (ppfDataY == nullptr)
        return;
    for (int i = 0; i < N; ++i)
    {
        mpdX[static_cast<size_t>(i)] = i - N / 2;
        // N may be the live length and so exceed the file buffer; samples past its end keep the
        // value they had.
        if (i < miFileBufferLength)
            mpdY[static_cast<size_t>(i)] = ppfDataY[0][i];
    }
}

// ------------------------------------------------------------ image loader

TovixExoMeMsaParamsImageLoad::TovixExoMeMsaParamsImageLoad(QWidget* pParent) : QComboBox(pParent)
{
    setEditable(true);
    addItem(QString());
    connect(this, &QComboBox::editTextChanged, this, &TovixExoMeMsaParamsImageLoad::getNewFile);
}

TovixExoMeMsaParamsImageLoad::~TovixExoMeMsaParamsImageLoad()
{
    delete mpBackgroundImage;
}

// Runs both from the edit signal and by a direct call from the parameter widget. An unusable name
// turns the box red but leaves the last picture in place.
void TovixExoMeMsaParamsImageLoad::getNewFile(const QString& name)
{
    if (currentText() != name)
    {
        // A direct call has to bring the box up to date; with signals on, setEditText would enter
        // this function a second time.
        const QSignalBlocker block(this);
        setEditText(name);
    }
    if (!name.isEmpty() && QFileInfo(name).isFile())
    {
        delete mpBackgroundImage;
        mpBackgroundImage = new QPixmap(name);
        setStyleSheet(QString::fromLatin1(kMsaGreen));
        emit newImage();
    }
    else
        setStyleSheet(QString::fromLatin1(kMsaRed));
}

// ------------------------------------------------------------ parameters

TovixExoMeMsaParams::TovixExoMeMsaParams(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot,
                                         QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mppWindowSlot(ppWindowSlot)
{
    // The defaults are set first and the table then overwrites what exo.ini provides, so an absent
    // file leaves a complete set. mpExoIni stays loaded until the destructor, because
    // performNewGrid looks up the sensor files in it.
    TovixExoMeMsaFileSettings s;
    s.FilenameImage = exoMeMsaDefaultPath("me_sensors/ecg_mcg/test_exo/images/thorax.png");
    s.FilenameECG = exoMeMsaDefaultPath(
        "me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_ecg/tovix_ecg.tvb");
    mpExoIni = TovixAlgCoreConfigLoad("exo.ini");
    if (mpExoIni != nullptr)
        TovixAlgCoreParamTableRead(exoMeMsaFileSettingsTable(), &s, "", mpExoIni, 1, 1.0f);
    mfFileSampleRate = s.FilefSampleRate;
    // The limits match those of mpLengthBox below; otherwise the box would show a clamped length
    // that differs from miFileDataLength.
    if (s.FileiDataLength < 1 || s.FileiDataLength > 100000)
    {
        TovixAlgCoreMessagef(2, "exo.ini: FileiDataLength %d outside 1..100000, 2080 taken", s.FileiDataLength);
        s.FileiDataLength = 2080;
    }
    miFileDataLength = s.FileiDataLength;

    auto* pMain = new QGridLayout(this);
    const int aiStretch[5] = {20, 10, 20, 20, 20};
    for (int r = 0; r < 5; ++r)
        pMain->setRowStretch(r, aiStretch[r]);

    auto* pParam = new QGroupBox(QStringLiteral("Parameter"), this);
    auto* pParamGrid = new QGridLayout(pParam);
    pParamGrid->addWidget(new QLabel(QStringLiteral("Live update:"), pParam), 0, 0);
    mpLiveBox = new QCheckBox(pParam);
    pParamGrid->addWidget(mpLiveBox, 0, 1);
    pParamGrid->addWidget(new QLabel(QStringLiteral("Offline"), pParam), 1, 1);
    pParamGrid->addWidget(new QLabel(QStringLiteral("Live"), pParam), 1, 2);
    pParamGrid->addWidget(new QLabel(QStringLiteral("Data length:"), pParam), 2, 0);
    mpLengthBox = new QSpinBox(pParam);
    mpLengthBox->setRange(1, 100000);
    mpLengthBox->setSuffix(QStringLiteral(" samples"));
    mpLengthBox->setValue(miFileDataLength);
    pParamGrid->addWidget(mpLengthBox, 2, 1);
    // The live length and the live rate are plain labels filled once here; they do not follow
    // later changes in the core.
    pParamGrid->addWidget(
        new QLabel(QString::number(psCore != nullptr ? psCore->iAveragedBufferLength : 0) + " samples", pParam), 2, 2);
    pParamGrid->addWidget(new QLabel(QStringLiteral("Sample rate:"), pParam), 3, 0);
    mpRateBox = new QDoubleSpinBox(pParam);
    mpRateBox->setRange(1, 1000000);
    mpRateBox->setSuffix(QStringLiteral(" Hz"));
    mpRateBox->setValue(mfFileSampleRate);
    pParamGrid->addWidget(mpRateBox, 3, 1);
    pParamGrid->addWidget(
        new QLabel(QString::number(psCore != nullptr ? psCore->fSampleRate : 0.0f, 'g', 6) + " Hz", pParam), 3, 2);
    auto* pImageLabel = new QLabel(QStringLiteral("Background image:"), pParam);
    pImageLabel->setMinimumWidth(qMax(151, pImageLabel->minimumSizeHint().width()));
    pParamGrid->addWidget(pImageLabel, 4, 0);
    mpImageLoad = new TovixExoMeMsaParamsImageLoad(pParam);
    pParamGrid->addWidget(mpImageLoad, 4, 1, 1, 2);
    pParamGrid->setRowStretch(5, 1);
    pMain->addWidget(pParam, 0, 0);
    // Connected after the starting values are set: performNewDataLength goes through allHandlers,
    // which includes the ECG handler that is created further down.
    connect(mpLiveBox, &QCheckBox::stateChanged, this, &TovixExoMeMsaParams::performLiveUpdate);
    connect(mpLengthBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TovixExoMeMsaParams::performNewDataLength);
    connect(mpRateBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixExoMeMsaParams::performNewSampleRate);
    connect(mpImageLoad, &TovixExoMeMsaParamsImageLoad::newImage, this, &TovixExoMeMsaParams::performNewImage);
    // Nothing outside can be connected while the constructor runs, so the views have to fetch this
    // first picture themselves.
    mpImageLoad->getNewFile(s.FilenameImage);

    auto* pRef = new QGroupBox(QStringLiteral("Reference data"), this);
    auto* pRefLayout = new QHBoxLayout(pRef);
    auto* pEcgLabel = new QLabel(QStringLiteral("ECG signal:"), pRef);
    pEcgLabel->setFixedWidth(qMax(142, pEcgLabel->minimumSizeHint().width()));
    pRefLayout->addWidget(pEcgLabel);
    mpEcgDataHandler = new TovixExoMeMsaParamsDataHandler(psCore, miFileDataLength, true, pRef);
    pRefLayout->addWidget(mpEcgDataHandler);
    pMain->addWidget(pRef, 1, 0);
    connect(mpEcgDataHandler, &TovixExoMeMsaParamsDataHandler::newData, this, &TovixExoMeMsaParams::performNewData);
    // Setting the text fires editTextChanged and so loads the file. The channel then moves from -1
    // to 0, which copyData needs before it shows the live ECG.
    mpEcgDataHandler->fileBox()->setEditText(s.FilenameECG);
    mpEcgDataHandler->channelBox()->setValue(0);

    // The three lists start empty; performNewGrid fills them and uses pInner, the layout's parent,
    // as the parent of its rows.
    const char* const apcTitles[3] = {"X data", "Y data", "Z data"};
    for (int v = 0; v < 3; ++v)
    {
        auto* pGroup = new QGroupBox(QString::fromLatin1(apcTitles[v]), this);
        auto* pGroupLayout = new QHBoxLayout(pGroup);
        auto* pScroll = new QScrollArea(pGroup);
        pScroll->setMaximumHeight(2000);
        pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        pScroll->setWidgetResizable(true);
        auto* pInner = new QWidget(pScroll);
        pInner->setMinimumWidth(600);
        pInner->setMaximumWidth(2000);
        mapLists[v] = new QGridLayout(pInner);
        mapLists[v]->setColumnStretch(0, 10);
        mapLists[v]->setColumnStretch(1, 90);
        pScroll->setWidget(pInner);
        pGroupLayout->addWidget(pScroll);
        pMain->addWidget(pGroup, 2 + v, 0);
    }
    // Left to the end because checking the box runs performLiveUpdate, which needs the ECG
    // handler. An unchecked start changes nothing and sends no signal.
    mpLiveBox->setChecked(s.bLiveUpdate != 0);
}

// The handlers are child widgets and are destroyed after this body, when they still take the
// memory manager from mpCore; the core must therefore outlive this widget.
TovixExoMeMsaParams::~TovixExoMeMsaParams()
{
    if (mpLiveTimer != nullptr)
        mpLiveTimer->stop();
    TovixAlgCoreConfigFree(mpExoIni);
}

// Any type other than 1 and 2 selects X, so a caller that must not mix up grids has to check the
// type itself, as getSensorValue does.
std::vector<TovixExoMeMsaParamsDataHandler*>& TovixExoMeMsaParams::handlersOf(int iGridType)
{
    return iGridType == 1 ? mvYDataHandlers : (iGridType == 2 ? mvZDataHandlers : mvXDataHandlers);
}

const std::vector<TovixExoMeMsaParamsDataHandler*>& TovixExoMeMsaParams::handlers(int iGridType) const
{
    return iGridType == 1 ? mvYDataHandlers : (iGridType == 2 ? mvZDataHandlers : mvXDataHandlers);
}

std::vector<QLabel*>& TovixExoMeMsaParams::labelsOf(int iGridType)
{
    return iGridType == 1 ? mvYLabels : (iGridType == 2 ? mvZLabels : mvXLabels);
}

// The result is a copy of the pointers in the order X, Y, Z, ECG. The ECG is included even when no
// grid exists.
std::vector<TovixExoMeMsaParamsDataHandler*> TovixExoMeMsaParams::allHandlers() const
{
    std::vector<TovixExoMeMsaParamsDataHandler*> all(mvXDataHandlers);
    all.insert(all.end(), mvYDataHandlers.begin(), mvYDataHandlers.end());
    all.insert(all.end(), mvZDataHandlers.begin(), mvZDataHandlers.end());
    all.push_back(mpEcgDataHandler);
    return all;
}

float TovixExoMeMsaParams::getSampleRate() const
{
    return (mbLiveUpdate && mpCore != nullptr) ? mpCore->fSampleRate : mfFileSampleRate;
}

// performNewGrid deletes the handlers of its type, so a pointer obtained here must be fetched
// again after a grid change.
double* TovixExoMeMsaParams::getXData(int iGridType, int iSensor)
{
    const auto& v = handlers(iGridType);
    return (iSensor < 0 || iSensor >= static_cast<int>(v.size())) ? nullptr : v[static_cast<size_t>(iSensor)]->getXData();
}

double* TovixExoMeMsaParams::getYData(int iGridType, int iSensor)
{
    const auto& v = handlers(iGridType);
    return (iSensor < 0 || iSensor >= static_cast<int>(v.size())) ? nullptr : v[static_cast<size_t>(iSensor)]->getYData();
}

double TovixExoMeMsaParams::getSensorValue(int iSensor, float fPosition, int iGridType) const
{
    if (iGridType < 0 || iGridType > 2)
        return 0.0;
    const auto& v = handlers(iGridType);
    // A view may ask for a sensor that its grid has but the list does not hold yet; it gets 0.0.
    if (iSensor < 0 || iSensor >= static_cast<int>(v.size()))
        return 0.0;
    return v[static_cast<size_t>(iSensor)]->getValueAt(fPosition);
}

// Several sensors may sit on the same channel; the one with the lowest index is returned.
int TovixExoMeMsaParams::getSensorOfChannel(int iGridType, int iChannel) const
{
    if (iGridType < 0 || iGridType > 2)
        return -1;
    const auto& v = handlers(iGridType);
    for (size_t s = 0; s < v.size(); ++s)
        if (v[s]->channel() == iChannel)
            return static_cast<int>(s);
    return -1;
}

void TovixExoMeMsaParams::performNewData()
{
    emit newData();
}

void TovixExoMeMsaParams::performNewImage()
{
    emit newBackgroundImage();
}

// Rebuilds the list of one grid type from nothing: the old rows are deleted, then each sensor gets
// a handler with a file, a channel and the current mode. The spacing plays no part here.
void TovixExoMeMsaParams::performNewGrid(int /*iLX*/, int /*iLY*/, int iNSenX, int iNSenY, int gridType)
{
    if (gridType < 0 || gridType > 2)
    {
        for (QGridLayout* pList : mapLists)
            pList->setColumnStretch(0, 10), pList->setColumnStretch(1, 90);
        emit newData();
        return;
    }
    auto& vHandlers = handlersOf(gridType);
    auto& vLabels = labelsOf(gridType);
    for (auto* p : vHandlers)
        delete p;
    for (auto* p : vLabels)
        delete p;
    vHandlers.clear();
    vLabels.clear();
    QGridLayout* pList = mapLists[gridType];
    // Refuse counts the grid dialog refuses too; a removal sends 0.
    const bool bCounts = iNSenX >= 0 && iNSenY >= 0 && iNSenX <= TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE &&
                         iNSenY <= TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE;
    // A 4 x 3 grid gives 12 rows. Refused counts give 0, so the list ends up empty just as after a
    // removal.
    const int iNum = bCounts ? iNSenX * iNSenY : 0;
    static const char* const apcDefault[3] = {
        "me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_x/tovix_",
        "me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_y/tovix_",
        "me_sensors/ecg_mcg/meas_ecg_mcg_fluxgatearray_12_file_demo/signals/averaged_z/tovix_"};
    for (int n = 0; n < iNum; ++n)
    {
        auto* pHandler = new TovixExoMeMsaParamsDataHandler(mpCore, mpEcgDataHandler->getDataLength(), false,
                                                            pList->parentWidget());
        QString name = exoMeMsaDefaultPath(apcDefault[gridType]) + QString::number(n) + ".tvb";
        char pcValue[TOVIX_CONFIG_TEXT_SIZE];
        // exo.ini takes precedence over the default name, but as it was read at the start: names
        // typed into the boxes since then are lost when the grid is built again.
        if (mpExoIni != nullptr &&
            TovixAlgCoreConfigGetString("", exoMeMsaSensorFileKey(gridType, n).toLatin1().constData(), pcValue,
                                        mpExoIni) == 0)
            name = QString::fromUtf8(pcValue);
        // Connected before the name is set, so an accepted file announces itself while the list is
        // still being filled; getSensorValue answers 0.0 for rows not yet added.
        connect(pHandler, &TovixExoMeMsaParamsDataHandler::newData, this, &TovixExoMeMsaParams::performNewData);
        pHandler->fileBox()->setEditText(name);
        // Sensor 0 starts on channel 1, sensor 1 on channel 2 and so on; the spin box holds the
        // number within the core's channels.
        pHandler->channelBox()->setValue(n + 1);
        // Connected after the channel is set, so the starting routing is not announced. The
        // handler's signal carries no grid type, hence one slot per type.
        if (gridType == 0)
            connect(pHandler, &TovixExoMeMsaParamsDataHandler::newChannelRouting, this,
                    &TovixExoMeMsaParams::performNewChannelRoutingX);
        else if (gridType == 1)
            connect(pHandler, &TovixExoMeMsaParamsDataHandler::newChannelRouting, this,
                    &TovixExoMeMsaParams::performNewChannelRoutingY);
        else
            connect(pHandler, &TovixExoMeMsaParamsDataHandler::newChannelRouting, this,
                    &TovixExoMeMsaParams::performNewChannelRoutingZ);
        // The mode decides the array length, so it must be set before copyData, which would
        // otherwise read the file buffer instead of the core.
        pHandler->setLiveMode(mbLiveUpdate);
        pHandler->copyData();
        auto* pLabel = new QLabel(QStringLiteral("Sensor %1: ").arg(n), pList->parentWidget());
        pList->addWidget(pLabel, n, 0);
        pList->addWidget(pHandler, n, 1);
        vHandlers.push_back(pHandler);
        vLabels.push_back(pLabel);
    }
    // The row below the last sensor takes the spare height and keeps the sensors together at the
    // top.
    pList->setRowStretch(iNum, 1);
    for (QGridLayout* p : mapLists)
        p->setColumnStretch(0, 10), p->setColumnStretch(1, 90);
    // Sent once the list is complete, so the views can now read every sensor of the grid.
    emit newData();
}

// The length is an input to loading, so each file is loaded again under its old name, and one that
// was accepted may now be refused or the reverse. The new length has to be set before the reload.
void TovixExoMeMsaParams::performNewDataLength(int iValue)
{
    for (auto* p : allHandlers())
    {
        p->setFileDataLength(iValue);
        p->getNewFile(p->getFileName());
    }
    miFileDataLength = iValue;
}

void TovixExoMeMsaParams::performLiveUpdate(int iState)
{
    const bool bLive = iState != 0;
    for (auto* p : allHandlers())
        p->setLiveMode(bLive);
    // The timer exists only in live mode, and the null test keeps a repeated call from making a
    // second one.
    if (bLive && mpLiveTimer == nullptr)
    {
        mpLiveTimer = new QTimer(this);
        mpLiveTimer->setInterval(1000);
        connect(mpLiveTimer, &QTimer::timeout, this, &TovixExoMeMsaParams::performLiveDataUpdate);
        mpLiveTimer->start();
    }
    else if (!bLive && mpLiveTimer != nullptr)
    {
        mpLiveTimer->stop();
        delete mpLiveTimer;
        mpLiveTimer = nullptr;
    }
    // Set before the signals go out, because getSampleRate chooses between the core's rate and the
    // file's rate by this flag.
    mbLiveUpdate = bLive;
    // Fills the arrays at once, in either mode; the first timer tick would come a second later,
    // and offline none comes.
    performLiveDataUpdate();
    emit newData();
}

// Only stores the rate and sends no signal; a view sees it the next time it calls getSampleRate
// offline.
void TovixExoMeMsaParams::performNewSampleRate(double dValue)
{
    mfFileSampleRate = static_cast<float>(dValue);
}

void TovixExoMeMsaParams::performLiveDataUpdate()
{
    for (auto* p : allHandlers())
        p->copyData();
    // The views draw what the handlers hold: a new beat reaches them only
    // through this.
    emit newData();
}

void TovixExoMeMsaParams::performNewChannelRoutingX()
{
    emit newChannelRouting(0);
}

void TovixExoMeMsaParams::performNewChannelRoutingY()
{
    emit newChannelRouting(1);
}

void TovixExoMeMsaParams::performNewChannelRoutingZ()
{
    emit newChannelRouting(2);
}

// Collects the current state into a settings struct and writes it by the same table that reads it;
// the address of a member selects its table entry. File names are taken from the boxes as they
// stand, including refused ones shown in red.
QString TovixExoMeMsaParams::generateIniText() const
{
    TovixExoMeMsaFileSettings s;
    s.FilenameImage = mpImageLoad->currentText();
    s.FilefSampleRate = mfFileSampleRate;
    s.FileiDataLength = miFileDataLength;
    s.FilenameECG = mpEcgDataHandler->getFileName();
    s.bLiveUpdate = mbLiveUpdate ? 1 : 0;
    const IniParamWriter w(exoMeMsaFileSettingsTable(), &s);
    QString t;
    w.appendLineWithValue(t, QString(), &s.FilenameImage, iniQuotedText(s.FilenameImage));
    t += QStringLiteral("\r\n");
    w.appendLine(t, QString(), &s.FilefSampleRate);
    w.appendLine(t, QString(), &s.FileiDataLength);
    w.appendLine(t, QString(), &s.bLiveUpdate);
    t += QStringLiteral("\r\n");
    w.appendLineWithValue(t, QString(), &s.FilenameECG, iniQuotedText(s.FilenameECG));
    t += QStringLiteral("\r\n");
    // Only sensors of existing grids are written, so a removed grid leaves no file names in the
    // text. The first X sensor begins its line with Filename MCG X-direction Ch 0.
    for (int v = 0; v < 3; ++v)
    {
        const auto& vHandlers = handlers(v);
        for (size_t n = 0; n < vHandlers.size(); ++n)
            t += QStringLiteral("Filename MCG %1-direction Ch %2 = %3\r\n")
                     .arg(QChar(kMsaGridLetters[v]))
                     .arg(n)
                     .arg(iniQuotedText(vHandlers[n]->getFileName()));
        t += QStringLiteral("\r\n");
    }
    return t;
}
