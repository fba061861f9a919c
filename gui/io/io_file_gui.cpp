/*
 * Lets the user choose a file for each input channel and, on the master, control how the device
 * plays. A row checks a committed path and emits fileLoadSuccess; the page's slot then stores the
 * path in the device, has it loaded, and asks the row to redraw its waveform. Initial paths skip
 * the signal, because a row loads them while it is being constructed. The pacing slots copy each
 * control into a shared field of the device and enable or disable related controls. In the other
 * direction, the device's newFactor signal updates the speed label and the clock.
 */
#include "gui/io/io_file_gui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

#include <qwt_analog_clock.h>
#include <qwt_dial_needle.h>
#include <qwt_round_scale_draw.h>

#include <cmath>

#include "app/widgets/file_chooser.h"
#include "core/pal/pal_arith.h"
#include "core/runtime/shared_field.h"
#include "core/runtime/wavfile.h"
#include "io/io_file.h"
#include "plotter/static_plot_vector.h"

namespace
{

const char* const kFileInfoPage = "qrc:/res/gui_pc_io_file.html";

// A partially checked box counts as off.
bool checked(int iState) { return iState == Qt::Checked; }

// Folder (ending with the separator, or empty) and file name of a path; "/"
// and "\" both separate folders.
void splitPath(const QString& qPath, QString* pqDir, QString* pqName)
{
    // The later of the two separators wins. For "in/a.wav" i is 2, giving "in/" and "a.wav"; with
    // no separator i is -1, so the folder is empty and the whole text is the name.
    const int i = std::max(qPath.lastIndexOf(QLatin1Char('/')), qPath.lastIndexOf(QLatin1Char('\\')));
    *pqDir = qPath.left(i + 1);
    *pqName = qPath.mid(i + 1);
}

// Writes the path into the device's channel lists and loads the channel.
void loadPath(IOFile* pDevice, int iChannel, const QString& qPath)
{
    // Both lists are checked because both are indexed below; a channel outside either one changes
    // nothing and loads nothing.
    if (iChannel < 0 || iChannel >= pDevice->pqFileDir.size() || iChannel >= pDevice->pqFileName.size())
        return;
    QString qDir;
    QString qName;
    splitPath(qPath, &qDir, &qName);
    pDevice->pqFileDir[iChannel] = qDir;
    pDevice->pqFileName[iChannel] = qName;
    // loadFile is given only the channel number, so folder and name have to be in the lists before
    // this call.
    pDevice->loadFile(iChannel);
}

} // namespace

// -------------------------------------------------------------- file row

SingleFileLoadWidget::SingleFileLoadWidget(int iChannelIn, const QString& qInitialPath, IOFile* pDeviceIn,
                                           QWidget* pParent)
    : QWidget(pParent), pDevice(pDeviceIn), iChannel(iChannelIn), qsInitialPath(qInitialPath)
{
    cbFile = new QComboBox(this);
    cbFile->setEditable(true);
    // A committed path is the current item already; Enter adds no entry.
    cbFile->setInsertPolicy(QComboBox::NoInsert);
    // Connected before the first item is added, so a non-empty initial path gets its colour at
    // once.
    connect(cbFile, &QComboBox::editTextChanged, this, &SingleFileLoadWidget::onCbTextChange);
    cbFile->addItem(qInitialPath);
    cbFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cbFile->setMaximumHeight(20);
    // The line edit exists only since setEditable(true) above. Neither returnPressed nor activated
    // is emitted by changes made in code, so adding the initial path commits nothing.
    connect(cbFile->lineEdit(), &QLineEdit::returnPressed, this, &SingleFileLoadWidget::onPathCommitted);
    connect(cbFile, QOverload<int>::of(&QComboBox::activated), this, &SingleFileLoadWidget::onPathCommitted);
    pbBrowse = new QPushButton(tr("Browse"), this);
    pbBrowse->setMaximumHeight(20);
    connect(pbBrowse, &QPushButton::clicked, this, &SingleFileLoadWidget::browse);

    // The layout has to exist before the initial load at the end of this constructor, since
    // updateWaveform adds the plot to it.
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(15, 5, 15, 5);
    m_pLayout->setSpacing(5);
    QWidget* pLine = new QWidget(this);
    QHBoxLayout* pLineLayout = new QHBoxLayout(pLine);
    pLineLayout->setContentsMargins(0, 0, 0, 0);
    pLineLayout->setSpacing(5);
    pLineLayout->addWidget(new QLabel(tr("Channel %1: ").arg(iChannel), pLine));
    pLineLayout->addWidget(cbFile);
    pLineLayout->addWidget(pbBrowse);
    m_pLayout->addWidget(pLine);

    // The page connects fileLoadSuccess only after this constructor returns, so the row loads the
    // initial path itself. m_qsCommitted stays empty here, which means that Enter on the unchanged
    // initial path loads the file once more.
    if (!qInitialPath.isEmpty())
    {
        loadPath(pDevice, iChannel, qInitialPath);
        if (pDevice->channelSamples(iChannel) != nullptr)
            updateWaveform();
    }
}

// The overview array belongs to the row. The plot became a child widget when it was added to the
// layout, so Qt deletes it.
SingleFileLoadWidget::~SingleFileLoadWidget() { delete[] pfOverview; }

// Both the box colour and the commit use this test, so a green box is one whose path would be
// accepted. Folders, missing files and the empty text give false.
bool SingleFileLoadWidget::namesRegularFile(const QString& qPath)
{
    if (qPath.isEmpty())
        return false;
    const QFileInfo info(qPath);
    return info.exists() && info.isFile();
}

void SingleFileLoadWidget::browse()
{
    const QString qPath = tovixChooseOpenFile(QApplication::focusWidget(), tr("Open audio input file"), QString(),
                                              tr("Audio files (*.wav *.pcm)"));
    // An empty result leaves the box, its list and the loaded file as they are.
    if (qPath.isEmpty())
        return;
    // An already listed path is reused instead of being added twice. The comparison respects case,
    // so paths that differ only in case get separate entries.
    int iIndex = cbFile->findText(qPath, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex < 0)
    {
        cbFile->addItem(qPath);
        // addItem appends, so the new entry is the last one.
        iIndex = cbFile->count() - 1;
    }
    cbFile->setCurrentIndex(iIndex);
    // setCurrentIndex leaves the edit text alone when the index is the
    // current one already.
    cbFile->setEditText(qPath);
    // A file chosen again is loaded again (it may have changed).
    m_qsCommitted.clear();
    // Selecting an item in code does not emit activated, so the commit has to be made here.
    onPathCommitted();
}

// Every change of the text only colours the box; loading waits for the
// user to commit the path.
void SingleFileLoadWidget::onCbTextChange(const QString& qText)
{
    // Any edit makes the next commit count as new: changing the text to another path and back
    // again, then pressing Enter, loads the file again.
    m_qsCommitted.clear();
    cbFile->setStyleSheet(namesRegularFile(qText) ? QStringLiteral("background-color: #AADDAA;")
                                                  : QStringLiteral("background-color: #DDAAAA;"));
}

// Enter on a text the list holds reaches this slot twice (the box's own
// activation and the return key): the second commit of an unchanged text
// loads nothing.
void SingleFileLoadWidget::onPathCommitted()
{
    const QString qText = cbFile->currentText();
    // A rejected text is not remembered, so the same path can be committed later, once the file
    // exists.
    if (qText == m_qsCommitted || !namesRegularFile(qText))
        return;
    // Remembered before the signal goes out, so that a second commit of the same text finds it and
    // returns.
    m_qsCommitted = qText;
    // Despite its name, the signal comes before the load: the page's slot runs during this emit
    // and loads the file.
    emit fileLoadSuccess(iChannel);
}

// Replaces plot and overview array as a pair. Both callers first check that the channel has
// samples. The row's text, current visibility setting and the device's sample rate all go into the
// new plot.
void SingleFileLoadWidget::updateWaveform()
{
    if (bPlotExists)
    {
        m_pLayout->removeWidget(pWaveformPlot);
        // The plot was given the array's address by showDataLinear, so it is deleted before the
        // array.
        delete pWaveformPlot;
        pWaveformPlot = nullptr;
        delete[] pfOverview;
        pfOverview = nullptr;
    }
    else
        bPlotExists = 1;
    // A rate of zero or less is replaced by 1, which avoids a division by zero; the time axis then
    // counts samples. Normally 96000 samples at 48000 Hz give d = 2 seconds.
    const float fRate = pDevice->fSampleRate > 0.0f ? pDevice->fSampleRate : 1.0f;
    const float d = static_cast<float>(pDevice->channelSampleCount(iChannel)) / fRate;
    pWaveformPlot = new TovixStaticPlotVector(nullptr, 0.0f, d, OVERVIEW_POINTS, 1, 0, false, true);
    pWaveformPlot->setMaximumHeight(120);
    pWaveformPlot->setYLabel(tr("Amplitude"));
    pWaveformPlot->setXLabel(tr("Time in s"));
    pWaveformPlot->setXLimits(0.0f, d);
    // The parentheses set all points to zero before the overview is computed.
    pfOverview = new float[OVERVIEW_POINTS]();
    // Kept in a variable so that the pointer from constData stays valid during the call below.
    const QByteArray name = cbFile->currentText().toUtf8();
    TovixAlgCoreWavefileGetOverview(name.constData(), pDevice->channelSamples(iChannel), pfOverview,
                                    pDevice->channelSampleCount(iChannel), OVERVIEW_POINTS);
    const float m = std::fabs(TovixPalGetMax1DFloat(pfOverview, OVERVIEW_POINTS));
    // The peak is rounded to two decimals and used for both directions: 0.736 becomes 0.74, so the
    // axis runs from -0.74 to 0.74.
    const float yMax = std::round(m * 100.0f) / 100.0f;
    pWaveformPlot->setNumYTicks(5);
    pWaveformPlot->setYLimits(-yMax, yMax);
    pWaveformPlot->showDataLinear(0, pfOverview, nullptr, 0.0f, 1.0f, OVERVIEW_POINTS);
    m_pLayout->addWidget(pWaveformPlot);
    // A new plot takes the last "Show waveform" choice, so loading another file does not bring up
    // a hidden waveform.
    pWaveformPlot->setVisible(bShowWaveform != 0);
}

void SingleFileLoadWidget::setShowWaveform(bool bShow)
{
    // The choice is stored even when there is no plot yet; updateWaveform applies it when one is
    // built.
    bShowWaveform = bShow ? 1 : 0;
    if (namesRegularFile(cbFile->currentText()) && bPlotExists && pWaveformPlot)
        pWaveformPlot->setVisible(bShow);
}

// -------------------------------------------------------------- the page

IOFileGui::IOFileGui(IOFile* pDeviceIn, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : IOAbstractGui(pDeviceIn, pParentTovixWidget, pParent, QString::fromLatin1(kFileInfoPage)), pDevice(pDeviceIn)
{
    // Only the master gets the pacing controls and the clock. On other devices their pointers stay
    // null, so code that can run there has to check them first.
    const bool bMaster = pDevice->bIsMaster != 0;
    QGroupBox* pGroup = new QGroupBox(tr("Parameter"), parameterPage);
    QVBoxLayout* pGroupLayout = new QVBoxLayout(pGroup);
    QWidget* pControls = new QWidget(pGroup);
    QGridLayout* pGrid = new QGridLayout(pControls);
    cbShowWaveform = new QCheckBox(tr("Show waveform"), pControls);
    pGrid->addWidget(cbShowWaveform, 0, 0);
    connect(cbShowWaveform, &QCheckBox::stateChanged, this, &IOFileGui::onCbStateChanged);
    if (bMaster)
    {
        // Each control takes its state before its slot is connected, so
        // building the page writes none of the pacing fields.
        cbSingleIteration = new QCheckBox(tr("Single iteration"), pControls);
        cbSingleIteration->setChecked(TovixAlgCoreFieldLoad(&pDevice->bSingleIteration) != 0);
        cbAutomaticShutdown = new QCheckBox(tr("Automatic shutdown"), pControls);
        cbAutomaticShutdown->setChecked(TovixAlgCoreFieldLoad(&pDevice->bAutomaticShutdown) != 0);
        // Automatic shutdown can be chosen only together with single iteration;
        // onCbSingleIterationChanged keeps to the same rule later.
        cbAutomaticShutdown->setEnabled(TovixAlgCoreFieldLoad(&pDevice->bSingleIteration) != 0);
        pGrid->addWidget(cbSingleIteration, 1, 0);
        pGrid->addWidget(cbAutomaticShutdown, 1, 1);

        cbTimeSimulation = new QCheckBox(tr("Time simulation"), pControls);
        cbTimeSimulation->setChecked(TovixAlgCoreFieldLoad(&pDevice->bTimeSimulation) != 0);
        pGrid->addWidget(cbTimeSimulation, 2, 0);
        QWidget* pFactor = new QWidget(pControls);
        QHBoxLayout* pFactorLayout = new QHBoxLayout(pFactor);
        // The opening bracket here is closed by the text of lFactorMeasured, so the row reads "(
        // 1.00 / 1 x faster than real-time)".
        pFactorLayout->addWidget(new QLabel(QStringLiteral("("), pFactor));
        sbFactorFasterThanRealtime = new QDoubleSpinBox(pFactor);
        // Range and decimals are set before the value, because setValue clamps and rounds to them.
        // With the default range, a factor above 99.99 would be cut off.
        sbFactorFasterThanRealtime->setRange(0.0, 1000.0);
        sbFactorFasterThanRealtime->setDecimals(2);
        sbFactorFasterThanRealtime->setSingleStep(0.1);
        sbFactorFasterThanRealtime->setValue(static_cast<double>(pDevice->fFactorFasterThanRealtime));
        pFactorLayout->addWidget(sbFactorFasterThanRealtime);
        lFactorMeasured = new QLabel(tr("/ 1 x faster than real-time)"), pFactor);
        lFactorMeasured->setMinimumWidth(160);
        pFactorLayout->addWidget(lFactorMeasured);
        pGrid->addWidget(pFactor, 2, 1);
        // The signal comes from the device's thread, and the queued connection moves the slot to
        // the GUI thread. It also waits for the event loop, so the slot does not run before pClock
        // is created further down.
        connect(pDevice, &IOFile::newFactor, this, &IOFileGui::onNewFactor, Qt::QueuedConnection);

        cbStepwise = new QCheckBox(tr("Stepwise"), pControls);
        cbStepwise->setChecked(TovixAlgCoreFieldLoad(&pDevice->bStepwise) != 0);
        pbStep = new QPushButton(tr("Step"), pControls);
        pbStep->setEnabled(TovixAlgCoreFieldLoad(&pDevice->bStepwise) != 0);
        pGrid->addWidget(cbStepwise, 3, 0);
        pGrid->addWidget(pbStep, 3, 1);

        connect(cbSingleIteration, &QCheckBox::stateChanged, this, &IOFileGui::onCbSingleIterationChanged);
        connect(cbAutomaticShutdown, &QCheckBox::stateChanged, this, &IOFileGui::onCbAutomaticShutdownChanged);
        connect(cbTimeSimulation, &QCheckBox::stateChanged, this, &IOFileGui::onCbTimeSimChanged);
        connect(sbFactorFasterThanRealtime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &IOFileGui::onCbTargetValueFasterThanRealtimeChanged);
        connect(cbStepwise, &QCheckBox::stateChanged, this, &IOFileGui::onCbStepByStepChanged);
        connect(pbStep, &QPushButton::clicked, this, &IOFileGui::onButtonStep);
    }
    // The spacer goes into the first row below the controls: row 4 after the master's rows 0 to 3,
    // otherwise row 1 below the single check box.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), bMaster ? 4 : 1, 0, 1, 5);
    pGroupLayout->addWidget(pControls);

    QScrollArea* pScroll = new QScrollArea(pGroup);
    pScroll->setWidgetResizable(true);
    pScroll->setBackgroundRole(QPalette::Light);
    QWidget* pRows = new QWidget;
    pRows->setBackgroundRole(QPalette::Light);
    QGridLayout* pRowGrid = new QGridLayout(pRows);
    pRowGrid->setContentsMargins(0, 0, 0, 0);
    pRowGrid->setSpacing(1);
    for (int i = 0; i < pDevice->iNumInputs; i++)
    {
        // Rows are created and appended in channel order, because onFileLoadSuccess uses the
        // channel number as index into pqFileLoadWidgets. Creating a row may already load its
        // file.
        auto* pRow = new SingleFileLoadWidget(i, pDevice->filePath(i), pDevice, pRows);
        pRowGrid->addWidget(pRow, i, 0);
        connect(pRow, &SingleFileLoadWidget::fileLoadSuccess, this, &IOFileGui::onFileLoadSuccess);
        pqFileLoadWidgets.append(pRow);
    }
    pRowGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding),
                      pDevice->iNumInputs, 0);
    // The scroll area takes ownership of pRows, which was created without a parent. The layout has
    // to be set on pRows before this call, or the rows would not be shown.
    pScroll->setWidget(pRows);
    pGroupLayout->addWidget(pScroll);

    if (bMaster)
    {
        // The group spans two grid rows in column 1, which leaves row 1 of column 0 for the clock.
        parameterLayout->addWidget(pGroup, 0, 1, 2, 1);
        pClock = new QwtAnalogClock(parameterPage);
        // Indexed by the clock's hand number, which starts with the second hand: that one is red,
        // the minute and hour hands are grey. The array needs one colour for each of the NHands
        // hands.
        const QColor handColours[3] = {QColor(255, 0, 0), QColor(213, 223, 229), QColor(213, 223, 229)};
        for (int h = 0; h < QwtAnalogClock::NHands; h++)
        {
            QwtDialSimpleNeedle* pHand = new QwtDialSimpleNeedle(QwtDialSimpleNeedle::Arrow, true, handColours[h],
                                                                 handColours[h].lighter());
            // The clock takes ownership of the needle.
            pClock->setHand(static_cast<QwtAnalogClock::Hand>(h), pHand);
        }
        pClock->scaleDraw()->enableComponent(QwtAbstractScaleDraw::Labels, false);
        pClock->setMinimumSize(100, 100);
        pClock->setTime(QTime(0, 0, 0));
        parameterLayout->addWidget(pClock, 1, 0, Qt::AlignCenter);
    }
    else
        parameterLayout->addWidget(pGroup, 0, 1);
}

// Uses click() so that the change takes the same path as a user's: the slot writes the device
// field, adjusts the other controls and emits stepControlEnabled. If the state already matches,
// nothing is emitted. Without the control, on a device that is not the master, the call does
// nothing.
void IOFileGui::setStepControl(bool bOn)
{
    if (cbStepwise && cbStepwise->isChecked() != bOn)
        cbStepwise->click();
}

// Works like setStepControl. Turning "Stepwise" on disables this box, so a caller that wants time
// simulation then has to turn stepwise off first.
void IOFileGui::setTimeSimulation(bool bOn)
{
    if (cbTimeSimulation && cbTimeSimulation->isChecked() != bOn)
        cbTimeSimulation->click();
}

void IOFileGui::onFileLoadSuccess(int iChannel)
{
    if (iChannel < 0 || iChannel >= pqFileLoadWidgets.size())
        return;
    SingleFileLoadWidget* pRow = pqFileLoadWidgets[iChannel];
    // The path is read from the row's box, since the signal carries only the channel number.
    loadPath(pDevice, iChannel, pRow->pathBox()->currentText());
    // The waveform is built from the device's samples, so it is redrawn only when the channel has
    // some after the load.
    if (pDevice->channelSamples(iChannel) != nullptr)
        pRow->updateWaveform();
}

void IOFileGui::onCbStateChanged(int iState)
{
    // Bounded by the number of rows as well as by the device's input count, so the list is not
    // read past its end.
    for (int i = 0; i < pDevice->iNumInputs && i < pqFileLoadWidgets.size(); i++)
        pqFileLoadWidgets[i]->setShowWaveform(checked(iState));
}

void IOFileGui::onCbTimeSimChanged(int iState)
{
    TovixAlgCoreFieldStore(&pDevice->bTimeSimulation, checked(iState) ? 1 : 0);
    // Time simulation and stepping are alternative ways to pace the device, so switching this one
    // on greys out "Stepwise".
    cbStepwise->setEnabled(!checked(iState));
    emit stepTimeSimEnabled(checked(iState));
}

void IOFileGui::onCbStepByStepChanged(int iState)
{
    const bool bOn = checked(iState);
    TovixAlgCoreFieldStore(&pDevice->bStepwise, bOn ? 1 : 0);
    pbStep->setEnabled(bOn);
    // While stepping is on, the controls for time simulation, its speed and single iteration are
    // greyed out. They keep their values and are available again when stepping ends.
    cbTimeSimulation->setEnabled(!bOn);
    sbFactorFasterThanRealtime->setEnabled(!bOn);
    cbSingleIteration->setEnabled(!bOn);
    emit stepControlEnabled(bOn);
}

void IOFileGui::onCbSingleIterationChanged(int iState)
{
    const bool bOn = checked(iState);
    TovixAlgCoreFieldStore(&pDevice->bSingleIteration, bOn ? 1 : 0);
    // This changes only whether the shutdown box can be used; its tick and the device's
    // bAutomaticShutdown keep their values.
    cbAutomaticShutdown->setEnabled(bOn);
    cbStepwise->setEnabled(!bOn);
}

void IOFileGui::onCbAutomaticShutdownChanged(int iState)
{
    TovixAlgCoreFieldStore(&pDevice->bAutomaticShutdown, checked(iState) ? 1 : 0);
}

void IOFileGui::onCbTargetValueFasterThanRealtimeChanged()
{
    // The slot takes no argument and reads the box itself. The value is narrowed to float, the
    // type the device field is written with.
    TovixAlgCoreFieldStore(&pDevice->fFactorFasterThanRealtime,
                           static_cast<float>(sbFactorFasterThanRealtime->value()));
}

// The button is enabled only while "Stepwise" is checked, so a user cannot request steps in the
// other modes.
void IOFileGui::onButtonStep() { pDevice->requestStep(); }

QString IOFileGui::factorText(float fFactor)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // the empty text.
    if (!(fFactor > 0.0f))
        return QString();
    // One significant digit is shown: 2.3 gives "/ 2 x faster than real-time)".
    return QStringLiteral("/ ") + QString::number(static_cast<double>(fFactor), 'g', 1) +
           QStringLiteral(" x faster than real-time)");
}

// Connected only on the master, where the label and the clock both exist.
void IOFileGui::onNewFactor()
{
    const QString qText = factorText(TovixAlgCoreFieldLoad(&pDevice->fFactorMeasured));
    if (!qText.isEmpty())
        lFactorMeasured->setText(qText);
    const float fRate = pDevice->fSampleRate > 0.0f ? pDevice->fSampleRate : 1.0f;
    // The position counts samples, so dividing by the rate gives seconds, cut to a whole number.
    // At 48000 Hz, position 178800000 gives s = 3725.
    const int s = static_cast<int>(static_cast<float>(pDevice->iMeasurePosition.load()) / fRate);
    // 3725 seconds become 1:02:05. The hours wrap at 24, because QTime is invalid from hour 24 on:
    // 90000 seconds show as 1:00:00.
    pClock->setTime(QTime(s / 3600 % 24, (s % 3600) / 60, s % 60));
}
