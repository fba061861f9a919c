#include "gui/common/wavreader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cstring>

#include "app/widgets/bound_controls.h"
#include "app/widgets/file_chooser.h"
#include "core/runtime/wavfile.h"
#include "plotter/static_plot_vector.h"

#include <vector>

#include "core/common/wavreader.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

const tTovixAlgCoreParamTable* table(int iIndex)
{
    return TovixAlgCoreCommonWavreaderGetType()->ppsTables[iIndex];
}


}  // namespace

QString writeWavreaderIniSection(const TovixAlgstructCommonWavreader* pObject, const QString& indent,
                                 const QString& keyPrefix)
{
    const tTovixAlgCoreCommonWavreader* ps = pObject->reader();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonWavreaderGetType()->pcKey);
    const QString P = keyPrefix.isEmpty() ? key : keyPrefix + QStringLiteral(" ") + key;
    const QString I = indent;
    const QString eol = iniLineBreaks(1);
    QString text;
    text += I + QStringLiteral("% --- Module activation") + eol;
    text += I + P + QStringLiteral(" Active = ") + iniBoolText(ps->bActive != 0) + eol;
    text += I + eol;
    if (ps->iNumChannels > 0)
    {
        // Channels without a file do not shorten the common folder.
        std::vector<const char*> names;
        for (int i = 0; i < ps->iNumChannels; ++i)
            if (ps->psWaveAbstraction[i].pcFileName[0] != '\0')
                names.push_back(ps->psWaveAbstraction[i].pcFileName);
        char pcCommon[256] = {0};
        if (!names.empty())
            getCommonPath(names.data(), pcCommon, static_cast<int>(names.size()));
        const QString common = QString::fromLocal8Bit(pcCommon);
        text += I + QStringLiteral("% --- Common path") + eol;
        text += I + P + QStringLiteral(" CommonPath              = ") + iniQuotedText(common) + eol;
        text += I + eol;
        text += I + QStringLiteral("% --- File names") + eol;
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += I + P + QStringLiteral(" FileName ") + QStringLiteral("%1").arg(i, 2) +
                    QStringLiteral("             = ") +
                    iniQuotedText(getRelativePath(QString::fromLocal8Bit(ps->psWaveAbstraction[i].pcFileName), common)) +
                    eol;
        text += I + eol;
        text += I + QStringLiteral("% --- Activation per channel") + eol;
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += I + P + QStringLiteral(" Active ") + QStringLiteral("%1").arg(i, 2) +
                    QStringLiteral("               = ") + iniBoolText(ps->psWaveAbstraction[i].bActive != 0) + eol;
        text += I + eol;
        text += I + QStringLiteral("% --- Gains in dB per channel") + eol;
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += I + P + QStringLiteral(" GaindB ") + QStringLiteral("%1").arg(i, 2) +
                    QStringLiteral("               = ") + iniParamFixedText(table(1), "GaindB%d", ps, 0, 1, i) + eol;
    }
    text += eol + I + QStringLiteral("% --- Activate samplerate control") + eol;
    text += I + P + QStringLiteral(" SamplerateControlActive = ") + iniBoolText(ps->bSamplerateControlActive != 0) + eol;
    text += eol + I + QStringLiteral("% --- Global gain in dB") + eol;
    text += I + P + QStringLiteral(" GlobalGaindB            = ") + iniParamFixedText(table(0), "GlobalGaindB", ps, 0, 1) + eol;
    text += eol + I + QStringLiteral("% --- Sequential load enabled") + eol;
    text += I + P + QStringLiteral(" LoadSequentialEnabled   = ") + iniBoolText(ps->bLoadSequentialEnabled != 0) + eol;
    text += eol + I + QStringLiteral("% --- Fade-in activity at start of playback") + eol;
    text += I + P + QStringLiteral(" SignalsFadeIn           = ") + iniBoolText(ps->bSignalsFadeIn != 0) + eol;
    text += eol + I + QStringLiteral("% --- Fade-out time of playback") + eol;
    const double dFadeOut = ps->fSampleRate > 0.0f ? static_cast<double>(ps->iFadeOutFrames) * ps->iFrameshift /
                                                         static_cast<double>(ps->fSampleRate)
                                                   : 0.0;
    text += I + P + QStringLiteral(" SignalsFadeOutTimeInSec = ") + QStringLiteral("%1").arg(dFadeOut, 2, 'g', 6) + eol;
    text += eol + I + QStringLiteral("% --- Playback signals in a loop") + eol;
    text += I + P + QStringLiteral(" SignalsLoop             = ") + iniBoolText(ps->bSignalsLoop != 0) + eol;
    text += eol + I + QStringLiteral("% --- A-B repeat - Start/stop playback at specific file positions") + eol;
    const double dStart = ps->fSampleRate > 0.0f ? ps->iLoopStart / static_cast<double>(ps->fSampleRate) : 0.0;
    const double dStop = ps->fSampleRate > 0.0f ? ps->iLoopStop / static_cast<double>(ps->fSampleRate) : 0.0;
    const QString start = QString::number(dStart, 'f', 2);
    const QString stop = QString::number(dStop, 'f', 2);
    if (dStop > 1e-15)
    {
        text += I + P + QStringLiteral(" LoopStartAtSecond   = ") + start + eol;
        text += I + P + QStringLiteral(" LoopStopAtSecond    = ") + stop + eol;
    }
    else
    {
        text += I + QStringLiteral("% ") + P + QStringLiteral(" LoopStartAtSecond = ") + start + eol;
        text += I + QStringLiteral("% ") + P + QStringLiteral(" LoopStopAtSecond  = ") + stop + eol;
    }
    text += eol;
    return text;
}

// ------------------------------------------------------------------- tab

namespace
{

WavreaderRateChoice (*s_pfRateChoice)(tTovixAlgCoreCommonWavreader*, int) = nullptr;

// Display points of a waveform, whatever the file's length.
const int kOverviewPoints = 16384;

// Name of the copy at the system rate: the source's folder and base name,
// "_conv_from_", both rates in kHz (no decimals) and "khz.wav".
void buildConvertedName(tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[iChannel];
    const QString name = QString::fromLocal8Bit(psCh->pcFileName);
    const int iSlash = qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    const QString folder = name.left(iSlash + 1);
    QString base = name.mid(iSlash + 1);
    const int iDot = base.lastIndexOf('.');
    if (iDot >= 0)
        base = base.left(iDot);
    QString converted = folder + base + QStringLiteral("_conv_from_") +
                        QString::number(psCh->fFileSampleRate / 1000.0, 'f', 0) + QStringLiteral("khz_to_") +
                        QString::number(ps->fSampleRate / 1000.0, 'f', 0) + QStringLiteral("khz.wav");
    if (converted.toLocal8Bit().size() >= TOVIX_WAVREADER_NAME_SIZE)
        converted = folder + QStringLiteral("conv_filename_too_long.wav");
    std::memset(psCh->pcConvertedFileName, 0, sizeof(psCh->pcConvertedFileName));
    const QByteArray bytes = converted.toLocal8Bit();
    std::strncpy(psCh->pcConvertedFileName, bytes.constData(), sizeof(psCh->pcConvertedFileName) - 1);
    QFile file(converted);
    psCh->bConvertedFileExists = file.open(QIODevice::ReadOnly) ? 1 : 0;
}

}  // namespace

void TabAlgoStructureTovixCommonWavreader::setRateChoiceProvider(
    WavreaderRateChoice (*pfProvider)(tTovixAlgCoreCommonWavreader*, int))
{
    s_pfRateChoice = pfProvider;
}

WavreaderRateChoice TabAlgoStructureTovixCommonWavreader::askRateChoice(tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    if (s_pfRateChoice != nullptr)
        return s_pfRateChoice(ps, iChannel);
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[iChannel];
    QMessageBox box(QMessageBox::Warning, QObject::tr("Samplerate"),
                    QObject::tr("Samplerate of the loaded file differs to the system samplerate!"), QMessageBox::NoButton,
                    QApplication::focusWidget());
    box.setInformativeText(QStringLiteral("%1\n%2 Hz / %3 Hz\n%4")
                               .arg(QString::fromLocal8Bit(psCh->pcFileName))
                               .arg(double(psCh->fFileSampleRate), 0, 'f', 2)
                               .arg(double(ps->fSampleRate), 0, 'f', 2)
                               .arg(QString::fromLocal8Bit(psCh->pcConvertedFileName)));
    QPushButton* pTake = nullptr;
    if (psCh->bConvertedFileExists)
        pTake = box.addButton(QObject::tr("Take existing file"), QMessageBox::RejectRole);
    QPushButton* pContinue = box.addButton(QObject::tr("Continue without conversion"), QMessageBox::RejectRole);
    box.setDefaultButton(pContinue);
    box.exec();
    if (pTake != nullptr && box.clickedButton() == pTake)
        return WavreaderRateChoice::TakeExisting;
    if (box.clickedButton() == pContinue)
        return WavreaderRateChoice::Continue;
    return WavreaderRateChoice::Cancel;
}

TabAlgoStructureTovixCommonWavreaderChannel::TabAlgoStructureTovixCommonWavreaderChannel(
    tTovixAlgCoreCommonWavreader* psReader, int iChannel, const QString& qLabel, QGridLayout* pGrid, QWidget* pParent)
    : QObject(pParent), m_psReader(psReader), m_iChannel(iChannel)
{
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &psReader->psWaveAbstraction[iChannel];
    const int iRow = iChannel;
    pGrid->addWidget(new QLabel(qLabel), iRow, 0);
    m_pActive = new TovixGuiCheckBox(tr("Active "), &psCh->bActive);
    pGrid->addWidget(m_pActive, iRow, 1);
    m_pGain = new TovixGuiSpinBox(&psCh->fGain, TOVIX_SCALE_AMPLITUDE_DB, psReader->iFrameshift, psReader->fSampleRate,
                                  -100.0f, 40.0f, 1.0f);
    pGrid->addWidget(m_pGain, iRow, 2);
    pGrid->addWidget(new QLabel(tr("Gain in dB  ")), iRow, 3);
    m_pFile = new QComboBox;
    m_pFile->setEditable(true);
    m_pFile->addItem(QString::fromLocal8Bit(psCh->pcFileName));
    m_pFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pGrid->addWidget(m_pFile, iRow, 7);
    m_pBrowse = new QPushButton(tr("Browse"));
    m_pBrowse->setMaximumHeight(26);
    pGrid->addWidget(m_pBrowse, iRow, 8);
    m_pStatus = new QLabel(tr("No file loaded"));
    m_pStatus->setEnabled(false);
    pGrid->addWidget(m_pStatus, iRow, 9);
    connect(m_pFile, &QComboBox::editTextChanged, this, &TabAlgoStructureTovixCommonWavreaderChannel::getNewFile);
    connect(m_pBrowse, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonWavreaderChannel::browse);
    connect(this, &TabAlgoStructureTovixCommonWavreaderChannel::requestUpdateSignal, m_pActive,
            &TovixGuiCheckBox::updateValue);
    connect(this, &TabAlgoStructureTovixCommonWavreaderChannel::requestUpdateSignal, m_pGain,
            &TovixGuiSpinBox::updateValue);
    refreshStatus();
    m_bGuard = false;
}

void TabAlgoStructureTovixCommonWavreaderChannel::refreshStatus()
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[m_iChannel];
    const bool bWasGuarded = m_bGuard;
    m_bGuard = true;
    if (psCh->bLoaded)
    {
        m_pFile->setStyleSheet(QStringLiteral("background-color: #AADDAA;"));
        const QString name = QString::fromLocal8Bit(psCh->pcFileName);
        int iIndex = m_pFile->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (iIndex < 0)
        {
            m_pFile->addItem(name);
            iIndex = m_pFile->count() - 1;
        }
        m_pFile->setCurrentIndex(iIndex);
    }
    else
        m_pFile->setStyleSheet(QStringLiteral("background-color: #DDAAAA;"));
    m_pStatus->setText(!psCh->bLoaded ? tr("No file loaded") : psCh->bSequential ? tr("Sequential load") : tr("Buffered"));
    m_pActive->setEnabled(psCh->bLoaded != 0);
    m_bGuard = bWasGuarded;
}

void TabAlgoStructureTovixCommonWavreaderChannel::setFileSelectionEnabled(bool bEnabled)
{
    m_pFile->setEnabled(bEnabled);
    m_pBrowse->setEnabled(bEnabled);
}

void TabAlgoStructureTovixCommonWavreaderChannel::load()
{
    TovixAlgCoreCommonWavreaderLoadFiles(m_psReader);
}

void TabAlgoStructureTovixCommonWavreaderChannel::getNewFile(const QString& qFileName)
{
    if (m_bGuard)
        return;
    m_bGuard = true;
    const QByteArray bytes = qFileName.toLocal8Bit();
    tTovixAlgCoreCommonWavreader* ps = m_psReader;
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[m_iChannel];
    if (bytes.size() < TOVIX_WAVREADER_NAME_SIZE)
    {
        TovixAlgCoreCommonWavreaderSetFileName(ps, m_iChannel, bytes.constData());
        psCh->bSkipRateCheck = 0;
        load();
        // A file at another rate: ask, then load again so that the reader
        // is never left held.  A converted copy at yet another rate asks
        // again (at most a few times).
        for (int iRound = 0; iRound < 4 && ps->bSamplerateControlActive && psCh->bRateMismatch; ++iRound)
        {
            psCh->bRateMismatch = 0;
            buildConvertedName(ps, m_iChannel);
            const WavreaderRateChoice choice = TabAlgoStructureTovixCommonWavreader::askRateChoice(ps, m_iChannel);
            if (choice == WavreaderRateChoice::TakeExisting && psCh->bConvertedFileExists)
            {
                TovixAlgCoreCommonWavreaderSetFileName(ps, m_iChannel, psCh->pcConvertedFileName);
                load();
                continue;
            }
            psCh->bSkipRateCheck = 1;
            psCh->bFileChanged = 1;
            load();
            psCh->bSkipRateCheck = 0;
        }
        if (psCh->bRateMismatch)
        {
            // Still mismatched after the rounds: play it unconverted.
            psCh->bRateMismatch = 0;
            psCh->bSkipRateCheck = 1;
            psCh->bFileChanged = 1;
            load();
            psCh->bSkipRateCheck = 0;
        }
        m_pActive->setEnabled(psCh->bLoaded != 0);
        m_pActive->updateValue();
        refreshStatus();
    }
    m_bGuard = false;
    emit fileChanged();
}

void TabAlgoStructureTovixCommonWavreaderChannel::browse()
{
    const QString name = tovixChooseOpenFile(QApplication::focusWidget(), tr("Open audio input file"), QString(),
                                             tr("Audio files (*.wav *.pcm)"));
    if (name.isEmpty())
        return;
    int iIndex = m_pFile->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex < 0)
    {
        m_pFile->addItem(name);
        iIndex = m_pFile->count() - 1;
    }
    m_pFile->setCurrentIndex(iIndex);
}

TabAlgoStructureTovixCommonWavreader::TabAlgoStructureTovixCommonWavreader(tTovixAlgCoreCommonWavreader* psReader,
                                                                           const QString& qStem,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent, const QString& qInfoPage,
                                                                           int iMode)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_psReader(psReader)
{
    m_pTabs = new TovixTabWidget(this);
    QWidget* pLoad = new QWidget;
    QVBoxLayout* pLayout = new QVBoxLayout(pLoad);
    QWidget* pControls = new QWidget;
    QHBoxLayout* pRow = new QHBoxLayout(pControls);
    if (iMode == 0)
    {
        QPushButton* pRewind = new QPushButton(tr("Rewind"));
        pRewind->setMaximumHeight(26);
        connect(pRewind, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonWavreader::rewindFiles);
        pRow->addWidget(pRewind);
        pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    TovixGuiSpinBox* pGlobal = new TovixGuiSpinBox(&psReader->fGlobalGain, TOVIX_SCALE_AMPLITUDE_DB,
                                                   psReader->iFrameshift, psReader->fSampleRate, -100.0f, 40.0f, 1.0f);
    connect(this, &TabAlgoStructureTovixCommonWavreader::requestUpdateSignal, pGlobal, &TovixGuiSpinBox::updateValue);
    pRow->addWidget(pGlobal);
    pRow->addWidget(new QLabel(tr("Global gain in dB")));
    pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    if (iMode == 0)
    {
        TovixGuiCheckBox* pLoop = new TovixGuiCheckBox(tr("Loop "), &psReader->bSignalsLoop);
        TovixGuiCheckBox* pFadeIn = new TovixGuiCheckBox(tr("Fade-in "), &psReader->bSignalsFadeIn);
        TovixGuiSpinBox* pFadeInTime = new TovixGuiSpinBox(&psReader->iFadeInFrames, TOVIX_SCALE_FRAMES_AS_S,
                                                           psReader->iFrameshift, psReader->fSampleRate, 0, 40, 1.0f);
        for (TovixGuiCheckBox* p : {pLoop, pFadeIn})
            connect(this, &TabAlgoStructureTovixCommonWavreader::requestUpdateSignal, p, &TovixGuiCheckBox::updateValue);
        connect(this, &TabAlgoStructureTovixCommonWavreader::requestUpdateSignal, pFadeInTime,
                &TovixGuiSpinBox::updateValue);
        pRow->addWidget(pLoop);
        pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        pRow->addWidget(pFadeIn);
        pRow->addWidget(pFadeInTime);
        pRow->addWidget(new QLabel(tr("seconds  ")));
        pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        QPushButton* pFadeOut = new QPushButton(tr("Fade-out"));
        pFadeOut->setMaximumHeight(26);
        connect(pFadeOut, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonWavreader::startFadeOut);
        pRow->addWidget(pFadeOut);
        pRow->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    pLayout->addWidget(pControls);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QVBoxLayout* pContentLayout = new QVBoxLayout(pContent);
    QGridLayout* pGrid = new QGridLayout;
    pContentLayout->addLayout(pGrid);
    pContentLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
    for (int i = 0; i < psReader->iNumChannels; ++i)
    {
        auto* pChannel =
            new TabAlgoStructureTovixCommonWavreaderChannel(psReader, i, qStem + QStringLiteral(" %1").arg(i), pGrid, pContent);
        connect(this, &TabAlgoStructureTovixCommonWavreader::requestUpdateSignal, pChannel,
                &TabAlgoStructureTovixCommonWavreaderChannel::requestUpdateSignal);
        connect(pChannel, &TabAlgoStructureTovixCommonWavreaderChannel::fileChanged, this,
                &TabAlgoStructureTovixCommonWavreader::filesChanged);
        m_channels.append(pChannel);
    }
    // Plots page: plot mode and channel switches on the left, one waveform
    // per channel on the right; channels 4 and above start hidden.
    QWidget* pPlots = new QWidget;
    QHBoxLayout* pPlotsLayout = new QHBoxLayout(pPlots);
    QScrollArea* pLeft = new QScrollArea;
    pLeft->setFixedWidth(250);
    pLeft->setWidgetResizable(true);
    QWidget* pLeftContent = new QWidget;
    QVBoxLayout* pLeftLayout = new QVBoxLayout(pLeftContent);
    QGroupBox* pMode = new QGroupBox(tr("Plot mode"));
    QVBoxLayout* pModeLayout = new QVBoxLayout(pMode);
    QRadioButton* pSignal = new QRadioButton(tr("Signal"));
    pSignal->setChecked(true);
    QRadioButton* pSpectrogram = new QRadioButton(tr("Spectrogram"));
    pSpectrogram->setEnabled(false);
    pModeLayout->addWidget(pSignal);
    pModeLayout->addWidget(pSpectrogram);
    connect(pSignal, &QRadioButton::toggled, this, &TabAlgoStructureTovixCommonWavreader::updatePlots);
    pLeftLayout->addWidget(pMode);
    QGroupBox* pSettings = new QGroupBox(tr("Plot settings"));
    QGridLayout* pSettingsGrid = new QGridLayout(pSettings);
    pLeftLayout->addWidget(pSettings);
    pLeftLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLeft->setWidget(pLeftContent);
    pPlotsLayout->addWidget(pLeft);
    QScrollArea* pRight = new QScrollArea;
    pRight->setWidgetResizable(true);
    QWidget* pRightContent = new QWidget;
    QVBoxLayout* pRightLayout = new QVBoxLayout(pRightContent);
    for (int i = 0; i < psReader->iNumChannels; ++i)
    {
        const float fLength = float(psReader->psWaveAbstraction[i].iLength) / psReader->fSampleRate;
        TovixStaticPlotVector* pPlot =
            new TovixStaticPlotVector(pRightContent, 0.0f, fLength, kOverviewPoints, 1, 0, false, true);
        pPlot->setMaximumHeight(160);
        pPlot->setYLabel(tr("Amplitude"));
        pPlot->setXLabel(tr("Time in s"));
        pRightLayout->addWidget(pPlot);
        QCheckBox* pShow = new QCheckBox(tr("Show channel %1").arg(i));
        pShow->setChecked(i < 4);
        pSettingsGrid->addWidget(pShow, i, 0);
        auto* pSpec = new TabAlgoStructureTovixCommonWavreaderPlotSpec(psReader, i, pPlot, pShow, this);
        connect(pShow, &QCheckBox::toggled, pSpec, &TabAlgoStructureTovixCommonWavreaderPlotSpec::activatePlot);
        pPlot->setVisible(i < 4);
        m_plots.append(pSpec);
    }
    pRight->setWidget(pRightContent);
    pPlotsLayout->addWidget(pRight);
    connect(this, &TabAlgoStructureTovixCommonWavreader::filesChanged, this,
            &TabAlgoStructureTovixCommonWavreader::updatePlots);
    m_pTabs->addTab(pPlots, tr("Plots"));
    m_pTabs->addTab(pLoad, tr("Load"));
    m_pTabs->setCurrentIndex(1);
    updatePlots();
    emit requestUpdateSignal();
}

void TabAlgoStructureTovixCommonWavreader::updatePlots()
{
    for (TabAlgoStructureTovixCommonWavreaderPlotSpec* p : m_plots)
        p->updatePlot();
    for (TabAlgoStructureTovixCommonWavreaderPlotSpec* p : m_plots)
        p->updateLimits();
}

TabAlgoStructureTovixCommonWavreaderPlotSpec::TabAlgoStructureTovixCommonWavreaderPlotSpec(
    tTovixAlgCoreCommonWavreader* psReader, int iChannel, TovixStaticPlotVector* pPlot, QCheckBox* pShow,
    QObject* pParent)
    : QObject(pParent), m_psReader(psReader), m_iChannel(iChannel), m_pPlot(pPlot), m_pShow(pShow)
{
}

void TabAlgoStructureTovixCommonWavreaderPlotSpec::updatePlot()
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[m_iChannel];
    std::vector<float> points(kOverviewPoints, 0.0f);
    float fLength = 0.0f;
    if (psCh->bLoaded)
    {
        fLength = float(psCh->iLength) / m_psReader->fSampleRate;
        TovixAlgCoreWavefileGetOverview(psCh->pcFileName, psCh->pfSignalBuffer, points.data(), psCh->iLength,
                                        kOverviewPoints);
    }
    m_pPlot->setXLimits(-0.01f, fLength > 0.0f ? fLength : 1.0f);
    m_pPlot->setXDataVector(0.0f, fLength > 0.0f ? fLength : 1.0f, 0, kOverviewPoints);
    m_pPlot->showDataLinear(0, points.data());
    m_pPlot->setDataLabel(0, tr("Channel %1").arg(m_iChannel));
}

void TabAlgoStructureTovixCommonWavreaderPlotSpec::updateLimits()
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[m_iChannel];
    const float fLength = psCh->bLoaded ? float(psCh->iLength) / m_psReader->fSampleRate : 1.0f;
    m_pPlot->setDataLabelPosition(0, 0.5f * fLength, 1.0f);
}

void TabAlgoStructureTovixCommonWavreaderPlotSpec::activatePlot(bool bVisible)
{
    m_pPlot->setVisible(bVisible);
}

void TabAlgoStructureTovixCommonWavreader::handleUpdateRequest(const QString&)
{
    for (TabAlgoStructureTovixCommonWavreaderChannel* p : m_channels)
    {
        emit p->requestUpdateSignal();
        p->refreshStatus();
    }
    emit requestUpdateSignal();
}

void TabAlgoStructureTovixCommonWavreader::disableFileSelection()
{
    for (TabAlgoStructureTovixCommonWavreaderChannel* p : m_channels)
        p->setFileSelectionEnabled(false);
}

void TabAlgoStructureTovixCommonWavreader::enableFileSelection()
{
    for (TabAlgoStructureTovixCommonWavreaderChannel* p : m_channels)
        p->setFileSelectionEnabled(true);
}

void TabAlgoStructureTovixCommonWavreader::rewindFiles()
{
    // The reset holds the reader like a load: the rewind falls between two
    // frames and waits for running refills.
    TovixAlgCoreCommonWavreaderReset(m_psReader);
}

void TabAlgoStructureTovixCommonWavreader::startFadeOut()
{
    TovixAlgCoreCommonWavreaderStartFadeOut(m_psReader);
}

void TabAlgoStructureTovixCommonWavreader::gotoFilePositions()
{
    TovixAlgCoreCommonWavreaderGotoFilePosition(m_psReader, 0.0f);
}
