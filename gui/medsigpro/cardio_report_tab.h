#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_REPORT_TAB_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_REPORT_TAB_H
// Page of the cardio report: the patient record and, while the report writes
// HTML, the real-time switch and the recording time.  Every edit hands the
// whole record over as one request (cardio_report_settings.h); the report
// takes it at its next start, so the processing thread never sees half a
// text.  A text the configuration file cannot keep is refused with the
// core's message and the edit shows the last accepted text again.  With
// HTML output the configured cardio report folder is created here; when
// that fails the report's HTML output is switched off.  No info page.  GUI
// thread; the report must outlive the page.

#include <QDateTime>
#include <QDir>

#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/cardio_report.h"

class QCheckBox;
class QDateTimeEdit;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollArea;

class TabAlgoStructureTovixCardioSigRep : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCardioSigRep(tTovixAlgCoreCardioReport* psReport, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    // Forgets the records handed over (a report later built at the same
    // address must not show them); the report's own fields hold from then on.
    ~TabAlgoStructureTovixCardioSigRep() override;

    QGroupBox* patientGroup() const { return m_pPatientGroup; }
    QLineEdit* nameEdit() const { return m_pNameEdit; }
    QLineEdit* genderEdit() const { return m_pGenderEdit; }
    QLineEdit* healthConditionEdit() const { return m_pHealthConditionEdit; }
    QDoubleSpinBox* ageBox() const { return m_pAgeBox; }
    QDoubleSpinBox* heightBox() const { return m_pHeightBox; }
    QDoubleSpinBox* weightBox() const { return m_pWeightBox; }
    // Null without HTML output.
    QGroupBox* controlGroup() const { return m_pControlGroup; }
    QCheckBox* realTimeBox() const { return m_pRealTimeBox; }
    QLabel* dateTimeLabel() const { return m_pDateTimeLabel; }
    QDateTimeEdit* dateTimeEdit() const { return m_pDateTimeEdit; }

public slots:
    void onPatientNameChanged(const QString& text);
    void onPatientGenderChanged(const QString& text);
    void onPatientAgeChanged(double value);
    void onPatientHeightChanged(double value);
    void onPatientWeightChanged(double value);
    void onPatientHealthConditionChanged(const QString& text);
    void onPatientImageChanged(const QString& text);
    void onReportsDirectoryChanged(const QString& text);
    void onRealTimeProcessingActivationChanged(int state);
    void onDateTimeOfRecordingChanged(const QDateTime& dateTime);

private:
    void buildPatientGroup(QWidget* pInner);
    void buildControlGroup(QWidget* pInner);
    void createReportsFolder();
    // Hands the record over; false when the core refused it.
    bool request(const tTovixAlgCoreCardioReportRequest& sRequest);
    // A text field of the record, changed to the text (the edit shows the
    // last accepted text again when the text is refused).
    // iField: 0 name, 1 gender, 2 health condition.
    void requestText(QLineEdit* pEdit, int iField, const QString& text);

    tTovixAlgCoreCardioReport* m_psReport;  // not owned
    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pInner = nullptr;
    QGroupBox* m_pPatientGroup = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QLineEdit* m_pGenderEdit = nullptr;
    QLineEdit* m_pHealthConditionEdit = nullptr;
    QDoubleSpinBox* m_pAgeBox = nullptr;
    QDoubleSpinBox* m_pHeightBox = nullptr;
    QDoubleSpinBox* m_pWeightBox = nullptr;
    QGroupBox* m_pControlGroup = nullptr;
    QCheckBox* m_pRealTimeBox = nullptr;
    QLabel* m_pDateTimeLabel = nullptr;
    QDateTimeEdit* m_pDateTimeEdit = nullptr;
    QDir m_reportsDirectory;
};

#endif
