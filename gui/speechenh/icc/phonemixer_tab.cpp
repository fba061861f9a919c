/*
 * Lets the user switch, fade, rename and edit the states of the phone mixer. Three combo boxes
 * list the states in the same order, so an item's index is the state's index in ppsStates. Control
 * actions go to the core's mixer functions, the manual flag is stored directly, and choosing a
 * state to view replaces the matrix editor with one built on that state's matrix. Fading and
 * setting are enabled between startProcessing and stopProcessing, while the initial state can be
 * chosen outside that time. The label of the current state is not live: it changes when one of the
 * methods here refreshes it.
 */
#include "gui/speechenh/icc/phonemixer_tab.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/matrix_controls.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/phonemixer.h"

// ------------------------------------------------------------ rename dialog

RenameDialog::RenameDialog(tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer, int iState)
    : QDialog(nullptr), m_psMixer(psMixer), m_iState(iState)
{
    setFixedSize(500, 50);
    setWindowModality(Qt::ApplicationModal);
    // The dialog has no parent window, so without this its closing could count as the last window
    // closing and end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    QHBoxLayout* pRow = new QHBoxLayout(this);
    // State names are kept as bytes in the local 8-bit encoding; the conversion here must match
    // toLocal8Bit in onRenameClicked.
    m_pEdit = new QLineEdit(QString::fromLocal8Bit(psMixer->ppsStates[iState]->pcName), this);
    m_pEdit->selectAll();
    m_pRename = new QPushButton(tr("Rename"), this);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    pRow->addWidget(m_pEdit);
    pRow->addWidget(m_pRename);
    pRow->addWidget(m_pCancel);
    connect(m_pRename, &QPushButton::clicked, this, &RenameDialog::onRenameClicked);
    connect(m_pCancel, &QPushButton::clicked, this, &RenameDialog::onCancelClicked);
}

void RenameDialog::onRenameClicked()
{
    // The limit counts encoded bytes, not characters: a name of 300 bytes is cut to its first 255
    // before the core sees it.
    const QByteArray qName = m_pEdit->text().toLocal8Bit().left(255);
    // A refused name (control characters, '%', '"') keeps the dialog open
    // with the old name kept by the core and its warning in the log.
    if (TovixAlgCoreSpeechenhIccPhonesigenhMixerRenameState(m_psMixer, m_iState, qName.constData()) != 0)
        return;
    accept();
}

void RenameDialog::onCancelClicked()
{
    reject();
}

// -------------------------------------------------------------------- tab

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer(
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* psMixer, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_mixer.html")),
      m_psMixer(psMixer)
{
    tTovixAlgCoreSpeechenhIccPhonesigenhMixer* M = psMixer;
    QWidget* pContent = nullptr;
    QGridLayout* pGrid = scrollPageLayout<QGridLayout>(this, &pContent);

    // Shared by the three state lists. The index is also stored as item data, which the fade and
    // set handlers read back; renamed relies on the item position being the same index.
    auto fillNames = [M](QComboBox* pBox) {
        for (int s = 0; s < M->iNumStates; ++s)
            pBox->addItem(QString::fromLocal8Bit(M->ppsStates[s]->pcName), s);
    };

    // Control.
    QGroupBox* pControl = new QGroupBox(tr("Control"), pContent);
    QGridLayout* pControlLayout = new QGridLayout(pControl);
    m_pAutomatic = new QRadioButton(tr("Automatic"), pControl);
    m_pManual = new QRadioButton(tr("Manual"), pControl);
    (M->bManualMode ? m_pManual : m_pAutomatic)->setChecked(true);
    m_pControlState = new QComboBox(pControl);
    fillNames(m_pControlState);
    m_pFade = new QPushButton(tr("Fade to state"), pControl);
    m_pSet = new QPushButton(tr("Set state"), pControl);
    // Both buttons stay disabled until startProcessing enables them.
    m_pFade->setEnabled(false);
    m_pSet->setEnabled(false);
    pControlLayout->addWidget(m_pAutomatic, 0, 0);
    pControlLayout->addWidget(m_pManual, 0, 1);
    pControlLayout->addWidget(m_pControlState, 1, 0, 1, 2);
    pControlLayout->addWidget(m_pFade, 2, 0);
    pControlLayout->addWidget(m_pSet, 2, 1);
    // One connection covers both radios: they exclude each other, so choosing Manual unchecks
    // Automatic and toggled arrives with false. It is made after the initial check, so opening the
    // page does not store the mode.
    connect(m_pAutomatic, &QRadioButton::toggled, this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::useAutomatic);
    connect(m_pFade, &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onFadeToStateClicked);
    connect(m_pSet, &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onSetStateClicked);

    // Parameters.
    QGroupBox* pParams = new QGroupBox(tr("Parameters"), pContent);
    QGridLayout* pParamsLayout = new QGridLayout(pParams);
    m_pCurrent = new QLabel(pParams);
    m_pFadingTime = new QDoubleSpinBox(pParams);
    m_pFadingTime->setRange(0.0, 5.0);
    m_pFadingTime->setSingleStep(0.1);
    // Set before the signal is connected, so a stored time beyond 5 seconds is shown as 5 without
    // being sent to the core.
    m_pFadingTime->setValue(double(M->fFadeTimeInSeconds));
    m_pInitial = new QComboBox(pParams);
    fillNames(m_pInitial);
    m_pInitial->setCurrentIndex(M->iInitialState);
    pParamsLayout->addWidget(new QLabel(tr("Current state:"), pParams), 0, 0);
    pParamsLayout->addWidget(m_pCurrent, 0, 1);
    pParamsLayout->addWidget(new QLabel(tr("Fading time [s]:"), pParams), 1, 0);
    pParamsLayout->addWidget(m_pFadingTime, 1, 1);
    pParamsLayout->addWidget(new QLabel(tr("Initial state:"), pParams), 2, 0);
    pParamsLayout->addWidget(m_pInitial, 2, 1);
    connect(m_pFadingTime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onFadingTimeChanged);
    // currentIndexChanged also fires on changes made from code, so the preset above has to come
    // before this connection or it would call the core.
    connect(m_pInitial, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onInitialStateChanged);

    // States.
    m_pStates = new QGroupBox(tr("States"), pContent);
    m_pStatesLayout = new QGridLayout(m_pStates);
    m_pView = new QComboBox(m_pStates);
    fillNames(m_pView);
    m_pView->setCurrentIndex(M->iInitialState);
    m_pRenameButton = new QPushButton(tr("Rename"), m_pStates);
    m_pStatesLayout->addWidget(m_pView, 0, 0);
    m_pStatesLayout->addWidget(m_pRenameButton, 0, 1);
    // Connected after the preset for the same reason; the first matrix editor is therefore built
    // by the explicit call at the end of the constructor.
    connect(m_pView, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onStateViewChanged);
    connect(m_pRenameButton, &QPushButton::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onRenameClicked);

    pGrid->addWidget(pControl, 0, 0);
    pGrid->addWidget(pParams, 1, 0);
    pGrid->addWidget(m_pStates, 0, 1, 2, 1);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);

    // The matrix editor first shows the current state.
    const int iCurrent = TovixAlgCoreSpeechenhIccPhonesigenhMixerCurrentIndex(M);
    // A negative index means no current state was found in the list; the initial state is then
    // shown instead.
    onStateViewChanged(iCurrent >= 0 ? iCurrent : M->iInitialState);
    showCurrentState();
}

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::~TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer()
{
    // The box goes first, together with the layout and controls it took over from the matrix
    // object, then the matrix object itself. Both must go in the destructor body, as the matrix
    // object is held by a plain pointer.
    delete m_pMatrixBox;
    delete m_pMatrix;
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::useAutomatic(bool bChecked)
{
    // The flag is the opposite of the radio: Automatic checked stores 0, unchecked stores 1.
    TovixAlgCoreFieldStore(&m_psMixer->bManualMode, bChecked ? 0 : 1);
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onFadeToStateClicked()
{
    // The state comes from the Control list, independent of the one being viewed in the matrix
    // editor.
    TovixAlgCoreSpeechenhIccPhonesigenhMixerFadeToState(m_psMixer, m_pControlState->currentData().toInt(), 1);
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onSetStateClicked()
{
    TovixAlgCoreSpeechenhIccPhonesigenhMixerSetState(m_psMixer, m_pControlState->currentData().toInt(), 1);
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onFadingTimeChanged(double dValue)
{
    TovixAlgCoreSpeechenhIccPhonesigenhMixerSetFadeTime(m_psMixer, float(dValue));
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onInitialStateChanged(int iIndex)
{
    // A result of 0 means the core took the new initial state; the label is then read again, as
    // the current state may have changed with it.
    if (TovixAlgCoreSpeechenhIccPhonesigenhMixerSetInitialState(m_psMixer, iIndex) == 0)
        showCurrentState();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onStateViewChanged(int iIndex)
{
    // A combo box reports -1 when nothing is selected; the check keeps such an index from reaching
    // ppsStates and leaves the present editor in place.
    if (iIndex < 0 || iIndex >= m_psMixer->iNumStates)
        return;
    // The old editor's widgets live in their own container.
    delete m_pMatrixBox;
    delete m_pMatrix;
    // An editor is tied to the matrix rows of one state, with iNumIn by iNumOut entries, so
    // viewing another state takes a new object and not just new values.
    m_pMatrix = new TovixSpinBoxMatrix(TovixSpinBoxMatrixRows(m_psMixer->ppsStates[iIndex]->ppfMixMatrix),
                                       m_psMixer->iNumIn, m_psMixer->iNumOut, tr("Phone in "),
                                       tr("Phone lsp out "), 0, m_psMixer->iFrameshift, m_psMixer->fSampleRate, 1,
                                       0.05f);
    m_pMatrixBox = new QWidget(m_pStates);
    // setLayout makes the box the owner of the layout and the parent of its controls, which is why
    // deleting the box clears the whole editor at the next change of view.
    m_pMatrixBox->setLayout(m_pMatrix->getLayout());
    // Row 1 lies below the state list and the Rename button and spans both columns; deleting the
    // old box has already freed this cell.
    m_pStatesLayout->addWidget(m_pMatrixBox, 1, 0, 1, 2);
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::onRenameClicked()
{
    const int iState = m_pView->currentIndex();
    if (iState < 0)
        return;
    // The dialog lives on the stack and exec blocks until it closes, while other events are still
    // handled. m_pDialog is valid during that time only and must be cleared before the dialog is
    // destroyed.
    RenameDialog dialog(m_psMixer, iState);
    m_pDialog = &dialog;
    dialog.exec();
    m_pDialog = nullptr;
    // Runs after Cancel as well; the name in the struct is then unchanged and the same text is set
    // again.
    renamed(iState);
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::renamed(int iState)
{
    // The name is read back from the struct, not from the dialog, so the lists show what the core
    // really holds.
    const QString qName = QString::fromLocal8Bit(m_psMixer->ppsStates[iState]->pcName);
    // Changing an item's text does not change the selected index, so neither the initial state nor
    // the matrix editor is touched.
    for (QComboBox* pBox : {m_pControlState, m_pInitial, m_pView})
        pBox->setItemText(iState, qName);
    // The renamed state may be the current one, whose name is on the label.
    showCurrentState();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::showCurrentState()
{
    // The pointer is loaded once and then used, so the name comes from a single state even if the
    // field changes in the meantime.
    const tTovixAlgCoreSpeechenhIccPhonesigenhMixerState* psCurrent = TovixAlgCoreFieldLoad(&m_psMixer->psCurrentState);
    m_pCurrent->setText(QString::fromLocal8Bit(psCurrent->pcName));
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::handleUpdateRequest(QString qModulePath)
{
    (void)qModulePath;
    // The path is ignored: a request refreshes the label and leaves the controls and the matrix
    // editor alone.
    showCurrentState();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::startProcessing()
{
    m_pFade->setEnabled(true);
    m_pSet->setEnabled(true);
    // The initial state is locked while processing runs.
    m_pInitial->setEnabled(false);
    // The label takes the initial state's name directly, without reading psCurrentState; the next
    // refresh replaces it with the state found there.
    m_pCurrent->setText(QString::fromLocal8Bit(m_psMixer->ppsStates[m_psMixer->iInitialState]->pcName));
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer::stopProcessing()
{
    // Reverses the enabling done in startProcessing. The label is not touched and keeps the last
    // name shown until the next refresh.
    m_pFade->setEnabled(false);
    m_pSet->setEnabled(false);
    m_pInitial->setEnabled(true);
}
