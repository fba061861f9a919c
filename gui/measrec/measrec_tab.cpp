/*
 * Two tab pages over the core's measurement and recording record: one turns button clicks into
 * start, stop and single-frame requests to the core, the other holds that page next to a
 * measurements page and passes calls on. Requests run from a slot to the core function; the way
 * back is handleUpdateRequest, which the outer tab routes by the first part of the module path and
 * which makes the recording page reread the core's recording flag. The repeat timer is the second
 * piece of state: while it exists it outranks that flag. The record is looked up at every use, and
 * the buttons stay disabled until startProcessing runs.
 */
#include "gui/measrec/measrec_tab.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/measrec/measrec.h"
#include "core/runtime/shared_field.h"
#include "core/top/algcore.h"
#include "gui/measrec/measrec_meas_tab.h"
#include "gui/measrec/measrec_rec_internal.h"

namespace
{
// Gives null for a missing core as well as for a core without the record, so callers need one test
// instead of two.
tTovixAlgCoreMeasrec* topOf(const tTovixAlgCore* psCore)
{
    return psCore ? psCore->psMeasrec : nullptr;
}
}  // namespace

// ========================================================== recording page

TabAlgoStructureTovixMeasrecRec::TabAlgoStructureTovixMeasrecRec(tTovixAlgCore* psCore,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psCore(psCore)
{
    tTovixAlgCoreMeasrecRec* r = rec();
    QVBoxLayout* v = new QVBoxLayout(this);
    QWidget* pRow = new QWidget(this);
    QHBoxLayout* h = new QHBoxLayout(pRow);
    m_pStart = new QPushButton(tr("Start"), pRow);
    m_pAutomatic = new TovixGuiCheckBox(tr("Start recording automatically"), r ? &r->bStartAutomatically : nullptr,
                                        pRow);
    m_pSingle = new QPushButton(tr("Single frame"), pRow);
    m_pRepeat = new QPushButton(tr("Repeat single frame"), pRow);
    // The range keeps the later conversion to milliseconds within int: 100000 seconds become
    // 100000000 ms, below the limit of 2147483647.
    m_pInterval = new QSpinBox(pRow);
    m_pInterval->setSuffix(tr(" seconds"));
    m_pInterval->setRange(1, 100000);
    m_pStop = new QPushButton(tr("Stop"), pRow);
    m_pFormat = new QComboBox(pRow);
    m_pFormat->setEditable(false);
    // The order of the two items is the stored format: slotSelectWavFormat writes the index as it
    // stands, so index 1 must stay the 32-bit entry. A stored value other than 1 shows as the
    // first item.
    m_pFormat->addItem(tr("PCM 16-bit WAV-format"));
    m_pFormat->addItem(tr("IEEE 32-bit WAV-format"));
    m_pFormat->setCurrentIndex(r && r->iWavFormat == 1 ? 1 : 0);
    m_pFormat->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pStart, m_pAutomatic, m_pSingle, m_pRepeat, m_pInterval,
                                                      m_pStop, m_pFormat})
        h->addWidget(w);
    h->addStretch(1);
    v->addWidget(pRow);
    TovixTabWidget* pTabs = new TovixTabWidget(this);
    v->addWidget(pTabs);
    m_pInternal = new TabAlgoStructureTovixMeasrecRecInternal(psCore, this, pTabs);
    pTabs->addTab(m_pInternal, tr("Internal signals"));

    // No request can be clicked before startProcessing; Stop waits longer, until updateButtons
    // sees a recording or a repeat timer.
    for (QPushButton* b : {m_pStart, m_pSingle, m_pRepeat, m_pStop})
        b->setEnabled(false);
    connect(m_pStart, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecRec::startRecording);
    connect(m_pStop, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecRec::stopRecording);
    connect(m_pSingle, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecRec::singleRecording);
    connect(m_pRepeat, &QPushButton::clicked, this, &TabAlgoStructureTovixMeasrecRec::singleRepeatRecording);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // showing the stored format does not write it back.
    connect(m_pFormat, QOverload<int>::of(&QComboBox::activated), this,
            &TabAlgoStructureTovixMeasrecRec::slotSelectWavFormat);
}

// Null when the core, its record or the recordings module is absent; the methods here that touch
// its fields test for that first.
tTovixAlgCoreMeasrecRec* TabAlgoStructureTovixMeasrecRec::rec() const
{
    tTovixAlgCoreMeasrec* t = topOf(m_psCore);
    return t ? t->psRec : nullptr;
}

void TabAlgoStructureTovixMeasrecRec::startProcessing()
{
    m_pStart->setEnabled(true);
    m_pSingle->setEnabled(true);
    m_pRepeat->setEnabled(true);
    tTovixAlgCoreMeasrecRec* r = rec();
    // A recording that the start-up began before the first frame is shown.
    if (r && TovixAlgCoreFlagLoad(&r->bRecording))
        updateButtons();
    else if (r && TovixAlgCoreFieldLoad(&r->bStartAutomatically))
        startRecording();
}

void TabAlgoStructureTovixMeasrecRec::stopProcessing()
{
    for (QPushButton* b : {m_pStart, m_pStop, m_pSingle, m_pRepeat})
        b->setEnabled(false);
    stopRecording();
}

// Start and Stop both go off until the next update request, when updateButtons sets them from the
// flag the core really has. The signal tree is locked before the request goes out, so the
// recording bits cannot be edited from the page while the recording starts.
void TabAlgoStructureTovixMeasrecRec::startRecording()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    m_pInternal->setEnabled(false);
    TovixAlgCoreMeasrecRecStart(rec());
    m_pFormat->setEnabled(false);
}

void TabAlgoStructureTovixMeasrecRec::stopRecording()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    if (m_pRepeatTimer)
    {
        m_pRepeatTimer->stop();
        delete m_pRepeatTimer;
        // updateButtons and singleRecording take a non-null pointer as a running repeat, so it has
        // to be cleared together with the deletion.
        m_pRepeatTimer = nullptr;
        m_pStart->setEnabled(true);
        m_pStop->setEnabled(false);
        m_pSingle->setEnabled(true);
        m_pRepeat->setEnabled(true);
    }
    m_pInternal->setEnabled(true);
    TovixAlgCoreMeasrecRecStop(rec());
    m_pFormat->setEnabled(true);
}

void TabAlgoStructureTovixMeasrecRec::singleRecording()
{
    if (m_pRepeatTimer)
        return;
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
    m_pRepeat->setEnabled(false);
    m_pInternal->setEnabled(true);
    TovixAlgCoreMeasrecRecStartSingleFrame(rec());
}

// Expects no repeat to be running, which the disabled Repeat button ensures. The first frame comes
// after a whole period, not at the click: an interval of 5 gives a timer of 5000 ms.
void TabAlgoStructureTovixMeasrecRec::singleRepeatRecording()
{
    const int n = m_pInterval->value();
    if (n <= 0)
        return;
    m_pRepeatTimer = new QTimer(this);
    m_pRepeatTimer->setInterval(n * 1000);
    // Runs after the pointer is set so that the timer branch is taken, which leaves Stop as the
    // one enabled button of the four.
    updateButtons();
    // Each period records one frame; the timer's own check is skipped, as
    // singleRecording refuses while the timer exists.
    connect(m_pRepeatTimer, &QTimer::timeout, this, [this]() { TovixAlgCoreMeasrecRecStartSingleFrame(rec()); });
    m_pRepeatTimer->start();
}

void TabAlgoStructureTovixMeasrecRec::slotSelectWavFormat(int iIndex)
{
    tTovixAlgCoreMeasrecRec* r = rec();
    if (r)
        TovixAlgCoreFieldStore(&r->iWavFormat, iIndex);
}

void TabAlgoStructureTovixMeasrecRec::handleUpdateRequest(QString)
{
    updateButtons();
}

void TabAlgoStructureTovixMeasrecRec::updateButtons()
{
    // Between two repeated frames the recording flag is down; without this branch an update
    // request would then disable Stop and offer Start again.
    if (m_pRepeatTimer)
    {
        m_pStop->setEnabled(true);
        m_pStart->setEnabled(false);
        m_pSingle->setEnabled(false);
        m_pRepeat->setEnabled(false);
        return;
    }
    tTovixAlgCoreMeasrecRec* r = rec();
    const bool bRecording = r && TovixAlgCoreFlagLoad(&r->bRecording);
    m_pStart->setEnabled(!bRecording);
    m_pSingle->setEnabled(!bRecording);
    m_pRepeat->setEnabled(!bRecording);
    m_pInternal->setEnabled(!bRecording);
    m_pStop->setEnabled(bRecording);
}

// ============================================================== family tab

TabAlgoStructureTovixMeasrec::TabAlgoStructureTovixMeasrec(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget,
                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_measrec_overview.html")),
      m_psCore(psCore)
{
    // The pages depend on the core's switches at construction. A page that is not built leaves its
    // pointer null, which the methods below test before use.
    QVBoxLayout* v = new QVBoxLayout(this);
    m_pTabs = new TovixTabWidget(this);
    v->addWidget(m_pTabs);
    const tTovixAlgCoreMeasrec* t = topOf(psCore);
    if (t && t->bRecordingEnabled)
    {
        m_pRec = new TabAlgoStructureTovixMeasrecRec(psCore, this, m_pTabs);
        m_pTabs->addTab(m_pRec, tr("Recording"));
    }
    if (t && t->bMeasurementEnabled && t->psMeas)
    {
        m_pMeas = new TabAlgoStructureTovixMeasrecMeas(psCore, this, m_pTabs);
        m_pTabs->addTab(m_pMeas, tr("Measurements"));
    }
}

void TabAlgoStructureTovixMeasrec::switchToRecordingsTab()
{
    if (m_pRec)
        m_pTabs->setCurrentWidget(m_pRec);
}

void TabAlgoStructureTovixMeasrec::switchToMeasurementsTab()
{
    if (m_pMeas)
        m_pTabs->setCurrentWidget(m_pMeas);
}

void TabAlgoStructureTovixMeasrec::handleUpdateRequest(QString qModulePath)
{
    // Splits at the first point: "Rec.a.b" gives "Rec" and "a.b". A path with another first part,
    // or one for a page that was not built, is dropped.
    const QString first = qModulePath.section(QLatin1Char('.'), 0, 0);
    const QString rest = qModulePath.section(QLatin1Char('.'), 1);
    if (first == QLatin1String("Rec") && m_pRec)
        m_pRec->handleUpdateRequest(rest);
    else if (first == QLatin1String("Meas") && m_pMeas)
        m_pMeas->handleUpdateRequest(rest);
}

void TabAlgoStructureTovixMeasrec::startProcessing()
{
    // The switches are read again here, so a page built earlier is passed over if its switch has
    // been cleared since.
    const tTovixAlgCoreMeasrec* t = topOf(m_psCore);
    if (t && t->bRecordingEnabled && m_pRec)
        m_pRec->startProcessing();
    if (t && t->bMeasurementEnabled && m_pMeas)
        m_pMeas->startProcessing();
}

void TabAlgoStructureTovixMeasrec::stopProcessing()
{
    const tTovixAlgCoreMeasrec* t = topOf(m_psCore);
    if (t && t->bRecordingEnabled && m_pRec)
        m_pRec->stopProcessing();
    if (t && t->bMeasurementEnabled && m_pMeas)
        m_pMeas->stopProcessing();
}
