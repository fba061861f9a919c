#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_TAB_H
// The test manager's page of the Parkinson tab ("Manager"): the box
// "Control" (Start, Stop and the progress of the examination) above the
// patient form "Input" whose Ok enters the patient data and makes the
// evaluation folder.  Start and Stop post the manager's commands; the data
// go in through the manager's lock word (ParkManWriter), never by spinning
// on the GUI thread.  Buttons, edits and boxes have minimum sizes (never
// fixed ones), so that larger fonts do not clip them.  GUI thread; the
// manager struct must outlive the tab.

#include "app/widgets/tovix_widget.h"

#include <QString>

class EvalManager;
class ExoSender;
class ParkManWriter;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct tTovixAlgCoreLogoParkMan;

class ControlManager : public QWidget
{
    Q_OBJECT
public:
    ControlManager(tTovixAlgCoreLogoParkMan* psMan, QWidget* pParent);
    void setMaxNumberOfTests(int iMax);
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QProgressBar* progressBar() const { return m_pProgress; }

signals:
    void onStartPressed();

public slots:
    void startProgress();
    void stopProgress();
    void setProgressBar(int iValue);

private:
    tTovixAlgCoreLogoParkMan* m_psMan;
    int m_iMaxNumberOfTests = 0;
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    QProgressBar* m_pProgress;
};

class TabAlgoStructureTovixLogoParkMan : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkMan(tTovixAlgCoreLogoParkMan* psMan, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent);
    // A request whose first section is "Man" (the rest is ignored).
    void handleUpdateRequest(const QString& qModulePath);
    void onProcessingStarted();
    void onProcessingStopped();

    ControlManager* controlManager() const { return m_pControl; }
    ParkManWriter* writer() const { return m_pWriter; }
    EvalManager* evalManager() const { return m_pEval; }
    // Null until processing starts with a task window bound.
    ExoSender* exoSender() const { return m_pSender; }
    QLineEdit* nameEdit() const { return m_pName; }
    QLineEdit* ageEdit() const { return m_pAge; }
    QLineEdit* genderEdit() const { return m_pGender; }
    QLineEdit* severityEdit() const { return m_pSeverity; }
    QPushButton* okButton() const { return m_pOk; }

public slots:
    void inputOkButtonClicked();

private:
    tTovixAlgCoreLogoParkMan* m_psMan;
    ParkManWriter* m_pWriter;
    ControlManager* m_pControl;
    EvalManager* m_pEval;
    ExoSender* m_pSender = nullptr;
    QLineEdit* m_pName;
    QLineEdit* m_pAge;
    QLineEdit* m_pGender;
    QLineEdit* m_pSeverity;
    QPushButton* m_pOk;
};

#endif
