/*
 * Builds the patient and control groups from the current settings record and sends each edit back
 * as a complete new record. Every edit slot follows one path: it copies the record from
 * cardioReportSettings, changes its own field and passes the copy to request, which keeps it if
 * the core accepts. The next edit therefore starts from the last accepted record, even while the
 * report's own fields are still older. Signals are connected after the initial values are set, so
 * building the page sends no request.
 */
#include "gui/medsigpro/cardio_report_tab.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cstdint>

#include "app/widgets/bound_controls.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/cardio_report_settings.h"

namespace
{

typedef tTovixAlgCoreCardioReportRequest tRequest;

// The record's texts by number: name, gender, health condition.
char* textField(tRequest& s, int iField)
{
    // The pointer leads into the caller's record, so writing through it changes that record, and
    // it is valid only as long as s is. Any number other than 0 and 1 selects the health
    // condition.
    return iField == 0 ? s.pcName : iField == 1 ? s.pcGender : s.pcHealthCondition;
}


}  // namespace

TabAlgoStructureTovixCardioSigRep::TabAlgoStructureTovixCardioSigRep(tTovixAlgCoreCardioReport* psReport,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psReport(psReport)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pLayout->addWidget(m_pScrollArea);
    m_pInner = new QWidget(m_pScrollArea);
    QGridLayout* pGrid = new QGridLayout(m_pInner);
    buildPatientGroup(m_pInner);
    pGrid->addWidget(m_pPatientGroup, 0, 0);
    // Read once, while the page is built: a later change of the switch neither adds nor removes
    // the control group. Without it the control group's pointers stay null.
    if (TovixAlgCoreFieldLoad(&psReport->bHtmlOutputActive))
    {
        buildControlGroup(m_pInner);
        pGrid->addWidget(m_pControlGroup, 0, 1);
        createReportsFolder();
    }
    pGrid->setRowStretch(1, 1);
    // The inner widget gets its layout and contents before it is handed to the scroll area,
    // because Qt does not show a layout added afterwards. The scroll area owns the widget from
    // here on.
    m_pScrollArea->setWidget(m_pInner);
}

TabAlgoStructureTovixCardioSigRep::~TabAlgoStructureTovixCardioSigRep()
{
    cardioReportForget(m_psReport);
}

void TabAlgoStructureTovixCardioSigRep::buildPatientGroup(QWidget* pInner)
{
    // Taken from the settings record and not from the report, so that a page shows accepted edits
    // the report has not taken yet.
    const tRequest s = cardioReportSettings(m_psReport);
    m_pPatientGroup = new QGroupBox(tr("Patient information"), pInner);
    QGridLayout* g = new QGridLayout(m_pPatientGroup);
    m_pNameEdit = new QLineEdit(QString::fromUtf8(s.pcName), m_pPatientGroup);
    m_pGenderEdit = new QLineEdit(QString::fromUtf8(s.pcGender), m_pPatientGroup);
    m_pAgeBox = tovixDoubleSpinBox(m_pPatientGroup, 0.0, 120.0, 1.0, 0, s.iAge);
    m_pHeightBox = tovixDoubleSpinBox(m_pPatientGroup, 20.0, 250.0, 1.0, 0, s.iHeight);
    m_pWeightBox = tovixDoubleSpinBox(m_pPatientGroup, 0.5, 400.0, 0.1, 1, s.fWeight);
    m_pHealthConditionEdit = new QLineEdit(QString::fromUtf8(s.pcHealthCondition), m_pPatientGroup);
    const QString labels[6] = {tr("Name"),         tr("Gender"),       tr("Age in years"),
                               tr("Height in cm"), tr("Weight in kg"), tr("Health condition")};
    QWidget* const widgets[6] = {m_pNameEdit, m_pGenderEdit, m_pAgeBox, m_pHeightBox, m_pWeightBox,
                                 m_pHealthConditionEdit};
    // Labels and widgets are paired by index, and the index is also the grid row. A new field
    // needs an entry at the same place in both arrays, and the count 6 here and in the stretch row
    // below has to follow.
    for (int r = 0; r < 6; ++r)
    {
        g->addWidget(new QLabel(labels[r], m_pPatientGroup), r, 0);
        g->addWidget(widgets[r], r, 1);
    }
    g->setRowStretch(6, 1);
    // textEdited fires for typing but not for setText. That lets requestText put the old text back
    // without setting off another request.
    connect(m_pNameEdit, &QLineEdit::textEdited, this, &TabAlgoStructureTovixCardioSigRep::onPatientNameChanged);
    connect(m_pGenderEdit, &QLineEdit::textEdited, this, &TabAlgoStructureTovixCardioSigRep::onPatientGenderChanged);
    connect(m_pAgeBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCardioSigRep::onPatientAgeChanged);
    connect(m_pHeightBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCardioSigRep::onPatientHeightChanged);
    connect(m_pWeightBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixCardioSigRep::onPatientWeightChanged);
    connect(m_pHealthConditionEdit, &QLineEdit::textEdited, this,
            &TabAlgoStructureTovixCardioSigRep::onPatientHealthConditionChanged);
}

void TabAlgoStructureTovixCardioSigRep::buildControlGroup(QWidget* pInner)
{
    const tRequest s = cardioReportSettings(m_psReport);
    m_pControlGroup = new QGroupBox(tr("Control"), pInner);
    QGridLayout* g = new QGridLayout(m_pControlGroup);
    m_pRealTimeBox = new QCheckBox(m_pControlGroup);
    m_pRealTimeBox->setChecked(s.bRealTimeProcessing != 0);
    g->addWidget(new QLabel(tr("Realtime processing enabled"), m_pControlGroup), 0, 0);
    g->addWidget(m_pRealTimeBox, 0, 1);
    // One reading of the clock serves as both start value and upper limit, so the start value
    // cannot lie beyond the limit.
    const QDateTime now = QDateTime::currentDateTime();
    m_pDateTimeLabel = new QLabel(tr("Date and time of recording"), m_pControlGroup);
    m_pDateTimeEdit = new QDateTimeEdit(now, m_pControlGroup);
    // The report counts seconds since 1970 in 32 bits: nothing earlier.
    m_pDateTimeEdit->setMinimumDateTime(QDateTime::fromSecsSinceEpoch(0));
    m_pDateTimeEdit->setMaximumDateTime(now);
    m_pDateTimeEdit->setCalendarPopup(true);
    g->addWidget(m_pDateTimeLabel, 1, 0);
    g->addWidget(m_pDateTimeEdit, 1, 1);
    g->setRowStretch(2, 1);
    // The recording time can be entered only while real-time processing is off. The change slot
    // applies the same rule later, so this sets just the first state.
    m_pDateTimeLabel->setVisible(!m_pRealTimeBox->isChecked());
    m_pDateTimeEdit->setVisible(!m_pRealTimeBox->isChecked());
    connect(m_pRealTimeBox, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCardioSigRep::onRealTimeProcessingActivationChanged);
    connect(m_pDateTimeEdit, &QDateTimeEdit::dateTimeChanged, this,
            &TabAlgoStructureTovixCardioSigRep::onDateTimeOfRecordingChanged);
}

// The report composes its folders below the configured root it read at
// init (joined with a separator); here the root itself is made to exist.
void TabAlgoStructureTovixCardioSigRep::createReportsFolder()
{
    const char* pcRoot = TovixAlgCoreGetGlobals()->pcCardioReportsPath;
    if (pcRoot == nullptr || pcRoot[0] == '\0')
        return;
    const QString path = QString::fromUtf8(pcRoot);
    // A relative root is resolved against the working directory. mkpath below also creates missing
    // parent folders and succeeds when the folder already exists.
    m_reportsDirectory = QDir(QFileInfo(path).absoluteFilePath());
    if (m_reportsDirectory.mkpath(m_reportsDirectory.absolutePath()))
        return;
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not create reports directory:\n %s", pcRoot);
    // The switch cleared is the one of the HTML output object, which may be absent.
    // bHtmlOutputActive and the control group built before this call stay as they are.
    if (m_psReport->psHtmlout != nullptr)
        TovixAlgCoreFieldStore(&m_psReport->psHtmlout->bActive, 0);
}

bool TabAlgoStructureTovixCardioSigRep::request(const tRequest& sRequest)
{
    return cardioReportRequest(m_psReport, sRequest) == 0;
}

void TabAlgoStructureTovixCardioSigRep::requestText(QLineEdit* pEdit, int iField, const QString& text)
{
    // The new text goes into a copy, so a refused text never reaches the kept record, and reading
    // the settings again gives the last accepted text.
    tRequest s = cardioReportSettings(m_psReport);
    TovixAlgCoreCardioReportCopyText(text.toUtf8().constData(), textField(s, iField));
    if (request(s))
        return;
    // Refused (the core said why): the edit shows what the report keeps.
    tRequest sKept = cardioReportSettings(m_psReport);
    // setText moves the cursor to the end, so its position is saved first and then limited to the
    // restored text. Example: a sixth character is typed and refused, the cursor stands at 6, the
    // kept text has 5 characters, and the cursor ends at 5.
    const int iCursor = pEdit->cursorPosition();
    pEdit->setText(QString::fromUtf8(textField(sKept, iField)));
    pEdit->setCursorPosition(qMin(iCursor, pEdit->text().size()));
}

void TabAlgoStructureTovixCardioSigRep::onPatientNameChanged(const QString& text)
{
    requestText(m_pNameEdit, 0, text);
}

void TabAlgoStructureTovixCardioSigRep::onPatientGenderChanged(const QString& text)
{
    requestText(m_pGenderEdit, 1, text);
}

void TabAlgoStructureTovixCardioSigRep::onPatientHealthConditionChanged(const QString& text)
{
    requestText(m_pHealthConditionEdit, 2, text);
}

// Years and centimetres are whole numbers: the value cut toward zero.
void TabAlgoStructureTovixCardioSigRep::onPatientAgeChanged(double value)
{
    // Changes add up across edits: if the age is set and then the height, the second request
    // carries the new age too, because it starts from the record kept by the first.
    tRequest s = cardioReportSettings(m_psReport);
    s.iAge = static_cast<T_INT>(value);
    request(s);
}

void TabAlgoStructureTovixCardioSigRep::onPatientHeightChanged(double value)
{
    tRequest s = cardioReportSettings(m_psReport);
    s.iHeight = static_cast<T_INT>(value);
    request(s);
}

void TabAlgoStructureTovixCardioSigRep::onPatientWeightChanged(double value)
{
    tRequest s = cardioReportSettings(m_psReport);
    s.fWeight = static_cast<T_FLOAT>(value);
    request(s);
}

// No control of the page writes the picture; the report reads it nowhere
// while processing, so it is stored as it is (cut on a character).
void TabAlgoStructureTovixCardioSigRep::onPatientImageChanged(const QString& text)
{
    TovixAlgCoreCardioReportCopyText(text.toUtf8().constData(), m_psReport->pcPatientImage);
}

// The report's root is the configured cardio report folder, which the
// report reads at init; a folder given here is not used.  No control of the
// page is connected to this slot.
void TabAlgoStructureTovixCardioSigRep::onReportsDirectoryChanged(const QString& text)
{
    // Only a warning: neither the report nor m_reportsDirectory changes.
    TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                         "Cardio report: reports are written below the configured cardio report folder; \"%s\" is "
                         "not used.",
                         text.toUtf8().constData());
}

void TabAlgoStructureTovixCardioSigRep::onRealTimeProcessingActivationChanged(int state)
{
    // This slot uses the date controls, so it needs the control group to have been built. It is
    // connected there.
    tRequest s = cardioReportSettings(m_psReport);
    s.bRealTimeProcessing = state != 0 ? 1 : 0;
    // The switch has to be handed over before the time. The call below reads the settings record
    // anew and sends it back with the time, so the record must already hold the new switch by
    // then.
    request(s);
    // The recording time goes with it at once (it counts when the switch is
    // off).
    onDateTimeOfRecordingChanged(m_pDateTimeEdit->dateTime());
    m_pDateTimeLabel->setVisible(state == 0);
    m_pDateTimeEdit->setVisible(state == 0);
}

void TabAlgoStructureTovixCardioSigRep::onDateTimeOfRecordingChanged(const QDateTime& dateTime)
{
    // For times from the edit, its minimum keeps negative seconds away from the unsigned cast,
    // where -1 would turn into 4294967295. Being unsigned, the count goes on past 2147483647, the
    // last second a signed 32-bit value can hold.
    tRequest s = cardioReportSettings(m_psReport);
    // Seconds since 1970-01-01 UTC as the report counts them (32 bits, unsigned).
    s.tRecordingTime = static_cast<int64_t>(static_cast<uint32_t>(dateTime.toSecsSinceEpoch()));
    request(s);
    // The limit follows the clock at each change, so that time passed since the page was built
    // becomes selectable.
    m_pDateTimeEdit->setMaximumDateTime(QDateTime::currentDateTime());
}
