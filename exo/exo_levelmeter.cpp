/*
 * Turns the core's signal rows, profiler record and message list into bars, text and list entries
 * on the GUI thread. The meter's constructor builds one bar per row, in the order of the core's
 * rows. From then on a timer calls updateChannels, which measures each row again by its index and
 * appends new messages. The start and stop handlers switch this timer. The settings record is
 * shared by pointer: the preferences tab hands its fields to the spin boxes and emits
 * paramsChanged, and applySettings reads the record again to rescale the bars.
 */
#include "exo/exo_levelmeter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <qwt_thermo.h>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/runtime/message_list.h"
#include "core/runtime/module.h"
#include "core/runtime/profiler.h"
#include "core/top/algcore.h"
#include "exo/exo_settings.h"
#include "exo/exo_window.h"

float exoLevelDb(const float* pfFrame, int iLength)
{
    double dSum = 0.0;
    for (int i = 0; i < iLength; ++i)
        dSum += static_cast<double>(pfFrame[i]) * pfFrame[i];
    const double dMean = iLength > 0 ? dSum / iLength : 0.0;
    return static_cast<float>(10.0 * std::log10(dMean + 1e-15));
}

float exoCpuLoadPercent(const tTovixAlgCoreProfiler* psProfiler)
{
    return TovixAlgCoreProfilerGetLoad(psProfiler);
}

// Wraps the rate in a settings record so that exoLevelMeterFps applies the same limits as for the
// meter itself. A rate of 60 gives 16.67, cut to 16 ms; 200 is limited to 120 and gives 8 ms.
int exoLevelMeterIntervalMs(int iDesiredFps)
{
    TovixExoLevelMeterSettings s;
    s.DesiredFps = iDesiredFps;
    return static_cast<int>(1000.0f / static_cast<float>(exoLevelMeterFps(s)));
}

// The product is formed in double, so a large frame count cannot overflow an integer. With 1000
// frames of 128 samples at 16000 Hz it gives 8000 ms, shown as 00:00:08.000. A zero or negative
// rate or frame count shows zero time.
QString exoProcessedTimeText(long long llFrames, int iFrameshift, float fSampleRate)
{
    long long llMs = 0;
    if (fSampleRate > 0.0f && llFrames > 0)
        llMs = static_cast<long long>(static_cast<double>(llFrames) * 1000.0 * iFrameshift / fSampleRate);
    // The wrap comes before the cast because a day's 86400000 ms fit an int while a longer run
    // might not. 25 hours, 90000000 ms, become 3600000 and show as 01:00:00.000.
    llMs %= 24LL * 3600 * 1000;
    return QTime(0, 0).addMSecs(static_cast<int>(llMs)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

// Green at the low end runs through yellow at 80 percent of the scale to red at the top. The stop
// is relative to the scale, so on a bar from -100 to 0 dB yellow lies at -20 dB, and it moves when
// the floor changes.
TovixExoLevelMeterChannelColorMap::TovixExoLevelMeterChannelColorMap()
    : QwtLinearColorMap(QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0x00, 0x00), QwtColorMap::RGB)
{
    addColorStop(0.8, QColor(0xFF, 0xFF, 0x00));
}

// An empty text removes the number alone; the base class still draws the ticks and the line.
QwtText MyScaleDraw::label(double) const
{
    return QwtText();
}

namespace
{
// Shared by the level bars and the load bar. Each bar gets a color map of its own, because
// QwtThermo takes ownership of the map and deletes it. The fill starts at the lower end of the
// scale, so a dB bar grows from its floor, and the first value dMin leaves it empty.
void setUpBar(QwtThermo* pBar, Qt::Orientation eOrientation, double dMin, double dMax, double dStep)
{
    pBar->setOrientation(eOrientation);
    pBar->setOriginMode(QwtThermo::OriginMinimum);
    pBar->setScalePosition(QwtThermo::LeadingScale);
    pBar->setScale(dMin, dMax);
    pBar->setScaleStepSize(dStep);
    pBar->setColorMap(new TovixExoLevelMeterChannelColorMap);
    pBar->setValue(dMin);
}

void setTicks(QwtScaleDraw* pDraw)
{
    pDraw->setTickLength(QwtScaleDiv::MajorTick, 5);
    pDraw->setTickLength(QwtScaleDiv::MediumTick, 2);
    pDraw->setTickLength(QwtScaleDiv::MinorTick, 2);
}

QString timeText(const QString& time)
{
    return QStringLiteral("<font size=5>") + time + QStringLiteral("</font>");
}
}  // namespace

// Places itself in column 1 of the caller's grid, beside the label that the caller puts in column
// 0. The bar takes ownership of the scale draw, so m_pScaleDraw must not be deleted here.
TovixExoLevelMeterChannel::TovixExoLevelMeterChannel(QGridLayout* pGrid, int iRow, float fLevelFloor,
                                                     bool bLabelledScale, QWidget* pLevelMeter)
    : QWidget(pLevelMeter), m_pLayout(new QGridLayout(this))
{
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBar = new QwtThermo(this);
    m_pScaleDraw = bLabelledScale ? new QwtScaleDraw : new MyScaleDraw;
    setTicks(m_pScaleDraw);
    m_pBar->setScaleDraw(m_pScaleDraw);
    setUpBar(m_pBar, Qt::Horizontal, fLevelFloor, 0.0, 20.0);
    m_pLayout->addWidget(m_pBar, 0, 0);
    pGrid->addWidget(this, iRow, 1, Qt::AlignTop);
}

// Moves the lower end of the scale and keeps the top at 0 dB. The caller asks for the drop when no
// timer tick is due to replace the old level.
void TovixExoLevelMeterChannel::setFloor(float fLevelFloor, bool bDropToFloor)
{
    m_pBar->setScale(fLevelFloor, 0.0);
    if (bDropToFloor)
        m_pBar->setValue(fLevelFloor);
    m_pBar->update();
}

// Keeps both pointers for later reads, so the core and the settings must outlive the meter. The
// content widget and its grid have to exist before buildChannels runs, since the channel boxes are
// created as children of that widget.
TovixExoLevelMeter::TovixExoLevelMeter(tTovixAlgCore* psCore, TovixExoLevelMeterSettings* psSettings,
                                       TovixExoWindow* pParent)
    : QWidget(pParent), m_psCore(psCore), m_psSettings(psSettings)
{
    // Fixed for the life of the meter: applySettings does not compute it again.
    m_fIntervalMs = 1000.0f / static_cast<float>(exoLevelMeterFps(*m_psSettings));

    m_pScroll = new QScrollArea(this);
    m_pContent = new QWidget(m_pScroll);
    m_pContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pGrid = new QGridLayout(m_pContent);

    // Column 0: logo, processing load, processed time.
    QWidget* pLeft = new QWidget(m_pContent);
    QVBoxLayout* pLeftLayout = new QVBoxLayout(pLeft);
    pLeftLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pLogoBox = new QGroupBox(tr("Zel"), pLeft);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(pLogoBox);
    QLabel* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")));
    pLogoLayout->addWidget(pLogo);
    // The size hint is read after the pixmap is in the layout; taken earlier it would be that of
    // an empty box.
    pLogoBox->setFixedSize(pLogoBox->sizeHint());
    pLeftLayout->addWidget(pLogoBox);

    QGroupBox* pCpuBox = new QGroupBox(tr("CPU load [%]"), pLeft);
    pCpuBox->setMinimumHeight(400);
    QVBoxLayout* pCpuLayout = new QVBoxLayout(pCpuBox);
    pCpuLayout->setAlignment(Qt::AlignCenter);
    pCpuLayout->setSpacing(15);
    m_pCpuBar = new QwtThermo(pCpuBox);
    m_pCpuScaleDraw = new QwtScaleDraw;
    setTicks(m_pCpuScaleDraw);
    m_pCpuBar->setScaleDraw(m_pCpuScaleDraw);
    setUpBar(m_pCpuBar, Qt::Vertical, 0.0, m_psSettings->MaxCpuLoad, 5.0);
    pCpuLayout->addWidget(m_pCpuBar, 0, Qt::AlignHCenter);
    pLeftLayout->addWidget(pCpuBox);

    QGroupBox* pTimeBox = new QGroupBox(tr("Processed time"), pLeft);
    pTimeBox->setMinimumHeight(50);
    QVBoxLayout* pTimeLayout = new QVBoxLayout(pTimeBox);
    m_pTimeLabel = new QLabel(timeText(exoProcessedTimeText(0, 1, 1.0f)), pTimeBox);
    pTimeLayout->addWidget(m_pTimeLabel);
    pLeftLayout->addWidget(pTimeBox);
    pLeftLayout->addStretch(1);
    m_pGrid->addWidget(pLeft, 0, 0, Qt::AlignTop);

    QWidget* pInputs = buildChannels(tr("Inputs [dB]"), true);
    QWidget* pOutputs = buildChannels(tr("Outputs [dB]"), false);
    m_pGrid->addWidget(pInputs, 0, 1, Qt::AlignTop);
    m_pGrid->addWidget(pOutputs, 0, 2, Qt::AlignTop);

    QGroupBox* pMessageBox = new QGroupBox(tr("Messages"), m_pContent);
    pMessageBox->setMinimumWidth(400);
    pMessageBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QVBoxLayout* pMessageLayout = new QVBoxLayout(pMessageBox);
    pMessageLayout->setSpacing(15);
    m_pMessages = new QListWidget(pMessageBox);
    m_pMessages->setAlternatingRowColors(true);
    pMessageLayout->addWidget(m_pMessages);
    m_pGrid->addWidget(pMessageBox, 0, 3);
    // No message has been visited yet, so this first call walks the list from its head and shows
    // earlier warnings and errors even when processing is not running.
    takeNewMessages();

    const QWidget* apColumns[] = {pLeft, pInputs, pOutputs, pMessageBox};
    for (int i = 0; i < 4; ++i)
    {
        // Extra width goes to the message column alone; the other three keep at least their
        // minimum hint.
        m_pGrid->setColumnStretch(i, i == 3 ? 1 : 0);
        m_pGrid->setColumnMinimumWidth(i, apColumns[i]->minimumSizeHint().width());
    }
    // Row 1 holds no widget and takes up spare height, which keeps the columns at the top.
    m_pGrid->setRowStretch(1, 1);
    // Measured once all columns are in the grid, because a widget added later would not be
    // counted.
    const QSize minimum = m_pGrid->minimumSize();
    m_iMinWidth = minimum.width();
    m_iMinHeight = minimum.height();
    // The content fills the area and scrolls only when the window is
    // smaller than its minimum.
    m_pContent->setMinimumSize(m_iMinWidth, m_iMinHeight);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setWidget(m_pContent);

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &TovixExoLevelMeter::updateChannels);
    // A meter opened while the core already runs gets no start call for that run, so it starts its
    // own timer here.
    if (m_psCore != nullptr && m_psCore->bRun.load(std::memory_order_relaxed))
        m_pTimer->start(intervalMs());
}

TovixExoLevelMeter::~TovixExoLevelMeter()
{
    m_pTimer->stop();
}

// Creates label and bar for each row and appends them to the lists. The list index is the core's
// row index, and updateChannels relies on that, so the group tables must follow the order of the
// core's rows. Without a core the box stays empty.
QWidget* TovixExoLevelMeter::buildChannels(const QString& title, bool bInputs)
{
    struct Group
    {
        const char* pcLabel;
        int iCount;
    };
    const tTovixAlgCoreMainParams* p = m_psCore != nullptr ? &m_psCore->sMainParams : nullptr;
    const int iTotal = p == nullptr ? 0 : (bInputs ? p->iNumInputSignals : p->iNumOutputSignals);
    const Group inputs[] = {{"Standard loudspeaker input ", p ? p->iNumExtLspIn : 0},
                            {"Audio input ", p ? p->iNumAudioIn : 0},
                            {"Hydrophone input ", p ? p->iNumHydIn : 0},
                            {"Phone input ", p ? p->iNumPhoneIn : 0},
                            {"Text-to-speech input ", p ? p->iNumTtsIn : 0},
                            {"Standard microphone input ", p ? p->iNumStdMicIn : 0},
                            {"Aux. microphone input ", p ? p->iNumAuxMicIn : 0}};
    const Group outputs[] = {{"Standard microphone output ", p ? p->iNumExtMicOut : 0},
                             {"Headphone output ", p ? p->iNumHeadphoneOut : 0},
                             {"Projector output ", p ? p->iNumProjOut : 0},
                             {"Phone output ", p ? p->iNumPhoneOut : 0},
                             {"Recognizer output ", p ? p->iNumRecognizerOut : 0},
                             {"Standard loudspeaker output ", p ? p->iNumStdLspOut : 0},
                             {"Aux. loudspeaker output ", p ? p->iNumAuxLspOut : 0}};
    const Group* groups = bInputs ? inputs : outputs;
    // Must equal the length of both tables; a new group needs an entry there and a new count here.
    const size_t iGroups = 7;
    const char* pcRest = bInputs ? "Medical input " : "Medical output ";

    QGroupBox* pBox = new QGroupBox(title, m_pContent);
    QGridLayout* pGrid = new QGridLayout(pBox);
    pGrid->setContentsMargins(15, 15, 15, 15);
    pGrid->setSpacing(15);
    pGrid->setColumnMinimumWidth(0, 160);
    pGrid->setColumnMinimumWidth(1, 240);
    size_t g = 0;
    int iInGroup = 0;
    for (int r = 0; r < iTotal; ++r)
    {
        // A loop, not a single test, so that several empty groups in a row are skipped. With two
        // loudspeaker inputs, one phone input and four rows in total, the labels end in
        // "loudspeaker input 0", "loudspeaker input 1", "Phone input 0" and then "Medical input
        // 0", as rows beyond the last group take the rest label.
        while (g < iGroups && iInGroup >= groups[g].iCount)
        {
            ++g;
            iInGroup = 0;
        }
        const QString label = QString::fromLatin1(g < iGroups ? groups[g].pcLabel : pcRest) +
                              QString::number(iInGroup);
        ++iInGroup;
        pGrid->addWidget(new QLabel(label, pBox), r, 0);
        pGrid->setRowMinimumHeight(r, 35);
        TovixExoLevelMeterChannel* pChannel =
            new TovixExoLevelMeterChannel(pGrid, r, m_psSettings->LevelFloor, true, this);
        pChannel->setParent(pBox);
        (bInputs ? m_inputs : m_outputs).append(pChannel);
        (bInputs ? m_inputLabels : m_outputLabels).append(label);
    }
    // 50 per row is the row height of 35 plus the spacing of 15, and 30 is the upper and lower
    // margin; four rows give 230.
    pBox->setMinimumSize(400, iTotal * 50 + 30);
    return pBox;
}

int TovixExoLevelMeter::intervalMs() const
{
    return static_cast<int>(m_fIntervalMs);
}

bool TovixExoLevelMeter::isRunning() const
{
    return m_pTimer->isActive();
}

void TovixExoLevelMeter::onProcessingStarted()
{
    m_pTimer->start(intervalMs());
}

// Bars, time and messages keep their last state until updateChannels runs again.
void TovixExoLevelMeter::onProcessingStopped()
{
    m_pTimer->stop();
}

void TovixExoLevelMeter::applySettings()
{
    // With the timer stopped nothing would overwrite an old level, so the bars fall to the new
    // floor. While it runs they keep their value until the next tick.
    const bool bDrop = !m_pTimer->isActive();
    for (TovixExoLevelMeterChannel* p : m_inputs)
        p->setFloor(m_psSettings->LevelFloor, bDrop);
    for (TovixExoLevelMeterChannel* p : m_outputs)
        p->setFloor(m_psSettings->LevelFloor, bDrop);
    m_pCpuBar->setScale(0.0, m_psSettings->MaxCpuLoad);
    m_pCpuBar->update();
}

void TovixExoLevelMeter::updateChannels()
{
    if (m_psCore != nullptr)
    {
        const tTovixAlgCoreMainSignals& s = m_psCore->sMainSignals;
        const int n = m_psCore->sMainParams.iFrameshift;
        // The pointers are checked on each tick, and a row without a buffer leaves its bar as it
        // was.
        for (int i = 0; i < m_inputs.size(); ++i)
            if (s.ppfInputs != nullptr && s.ppfInputs[i] != nullptr)
                m_inputs[i]->bar()->setValue(exoLevelDb(s.ppfInputs[i], n));
        for (int i = 0; i < m_outputs.size(); ++i)
            if (s.ppfOutputs != nullptr && s.ppfOutputs[i] != nullptr)
                m_outputs[i]->bar()->setValue(exoLevelDb(s.ppfOutputs[i], n));
        m_pCpuBar->setValue(exoCpuLoadPercent(m_psCore->psProfiler));
        m_pTimeLabel->setText(timeText(exoProcessedTimeText(TovixAlgCoreGetFrameCounter(), n,
                                                            m_psCore->sMainParams.fSampleRate)));
    }
    // Outside the core check, so messages are also collected when there is no core.
    takeNewMessages();
}

// Resumes behind the last visited entry and appends what has been linked since. That entry is read
// again on the next call, so list entries must stay alive as long as the meter.
void TovixExoLevelMeter::takeNewMessages()
{
    QScrollBar* pBar = m_pMessages->verticalScrollBar();
    // Must be read before items are added, since they raise the maximum. A user who has scrolled
    // up to read is then not pulled back down.
    const bool bAtBottom = pBar->value() == pBar->maximum();
    takePostedMessages();
    TovixMessage* pNext = m_pLastMessage == nullptr ? messageListHead()
                                                     : m_pLastMessage->next.load(std::memory_order_acquire);
    while (pNext != nullptr)
    {
        // Advances for every level, including those not shown; otherwise skipped entries would be
        // visited again on each tick.
        m_pLastMessage = pNext;
        if (pNext->level == 2 || pNext->level == 3)
        {
            // Passing the list as parent appends the item and gives the list ownership.
            QListWidgetItem* pItem = new QListWidgetItem(pNext->text, m_pMessages);
            pItem->setForeground(QColor(pNext->level == 2 ? QStringLiteral("#806000") : QStringLiteral("#A00000")));
        }
        pNext = pNext->next.load(std::memory_order_acquire);
    }
    if (bAtBottom)
        m_pMessages->scrollToBottom();
}

// Accepting the event keeps it from going on to the parent widget, which could otherwise react to
// the same double click.
void TovixExoLevelMeter::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    pEvent->accept();
}

void TovixExoLevelMeter::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    // The scroll area is in no layout, so it follows the widget's size only through this call.
    m_pScroll->setGeometry(rect());
}

// The spin boxes receive the addresses of the settings fields, so the record must outlive this
// tab. The -150 passed for the level is the value exoLevelDb gives for silence.
TabTovixExoLevelMeter::TabTovixExoLevelMeter(TovixExoLevelMeterSettings* psSettings, TovixWidget* pParentTovixWidget,
                                             QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_levelmeter_overview.html"))
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QGroupBox* pBox = new QGroupBox(tr("Level meter preferences"), this);
    pBox->setMinimumHeight(200);
    pBox->setFixedWidth(300);
    QGridLayout* pGrid = new QGridLayout(pBox);
    TovixGuiSpinBox* pFloor =
        new TovixGuiSpinBox(&psSettings->LevelFloor, TOVIX_SCALE_FLOAT, 1, 1.0f, -150.0f, 0.0f, 5.0f);
    TovixGuiSpinBox* pCpu =
        new TovixGuiSpinBox(&psSettings->MaxCpuLoad, TOVIX_SCALE_FLOAT, 1, 1.0f, 10.0f, 200.0f, 2.5f);
    // Each label above its box: side by side they do not fit the box's width.
    pGrid->addWidget(new QLabel(tr("Minimum input/output level:"), pBox), 0, 0);
    pGrid->addWidget(pFloor, 1, 0);
    pGrid->addWidget(new QLabel(tr("Maximum CPU load:"), pBox), 2, 0);
    pGrid->addWidget(pCpu, 3, 0);
    pGrid->setRowStretch(4, 1);
    pLayout->addWidget(pBox, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->addStretch(1);
    // The double overload is named because Qt 5 also has a valueChanged that carries a text.
    connect(pFloor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabTovixExoLevelMeter::slotParamsChanged);
    connect(pCpu, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabTovixExoLevelMeter::slotParamsChanged);
}

// The signal carries no value; a receiver reads the settings record instead, as applySettings
// does.
void TabTovixExoLevelMeter::slotParamsChanged()
{
    emit paramsChanged();
}
