#ifndef TOVIX_GUI_SPEECHENH_ICC_PHONEMIXER_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_PHONEMIXER_TAB_H
// Tab of the state-driven phone mixer: automatic or manual mode, the
// "Fade to state" and "Set state" requests (queued by the core for the next
// frame), fading time, initial state, and the matrix of the viewed state
// with its rename dialog.  GUI thread; the mixer must outlive the tab.

#include <QDialog>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TovixSpinBoxMatrix;
struct tTovixAlgCoreSpeechenhIccPhonesigenhMixer;

// Edits one state's name.  "Rename" stores the edited text (8-bit, at most
// 255 characters) when the core accepts it and closes; "Cancel" closes.
// open() or exec() show it application-modal.
class RenameDialog : public QDialog
{
    Q_OBJECT
public:
    RenameDialog(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer, int iState);

    QLineEdit* lineEdit() const { return m_pEdit; }
    QPushButton* renameButton() const { return m_pRename; }
    QPushButton* cancelButton() const { return m_pCancel; }

public slots:
    void onRenameClicked();
    void onCancelClicked();

private:
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* m_psMixer;  // not owned
    int m_iState;
    QLineEdit* m_pEdit;
    QPushButton* m_pRename;
    QPushButton* m_pCancel;
};

class TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);

    QRadioButton* automaticButton() const { return m_pAutomatic; }
    QRadioButton* manualButton() const { return m_pManual; }
    QComboBox* controlStateBox() const { return m_pControlState; }
    QPushButton* fadeButton() const { return m_pFade; }
    QPushButton* setButton() const { return m_pSet; }
    QLabel* currentStateLabel() const { return m_pCurrent; }
    QDoubleSpinBox* fadingTimeBox() const { return m_pFadingTime; }
    QComboBox* initialStateBox() const { return m_pInitial; }
    QComboBox* viewStateBox() const { return m_pView; }
    QPushButton* renameButton() const { return m_pRenameButton; }
    TovixSpinBoxMatrix* matrix() const { return m_pMatrix; }
    // The dialog while it is open (null otherwise).
    RenameDialog* renameDialog() const { return m_pDialog; }

public slots:
    void useAutomatic(bool bChecked);
    void onFadeToStateClicked();
    void onSetStateClicked();
    void onFadingTimeChanged(double dValue);
    void onInitialStateChanged(int iIndex);
    void onStateViewChanged(int iIndex);
    void onRenameClicked();
    void handleUpdateRequest(QString qModulePath);
    void startProcessing();
    void stopProcessing();

private:
    void showCurrentState();
    void renamed(int iState);

    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* m_psMixer;  // not owned
    QRadioButton* m_pAutomatic;
    QRadioButton* m_pManual;
    QComboBox* m_pControlState;
    QPushButton* m_pFade;
    QPushButton* m_pSet;
    QLabel* m_pCurrent;
    QDoubleSpinBox* m_pFadingTime;
    QComboBox* m_pInitial;
    QComboBox* m_pView;
    QPushButton* m_pRenameButton;
    QGroupBox* m_pStates;
    QGridLayout* m_pStatesLayout;
    TovixSpinBoxMatrix* m_pMatrix = nullptr;  // owned; its widgets live in m_pMatrixBox
    QWidget* m_pMatrixBox = nullptr;
    RenameDialog* m_pDialog = nullptr;

public:
    ~TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer() override;
};

#endif
