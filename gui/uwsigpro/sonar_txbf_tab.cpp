/*
 * Connects the transmit beamformer's controls with the core and with an optional operator window.
 * User changes pass through slots that store into shared fields; fan width and resolution are
 * stored twice, in the beamformer and in the sonar. Steering directions are kept per signal, and
 * iActiveSignal selects the entry the dial works on. Changes from the operator window arrive in
 * the FromExo slots, which move the same widgets, so a moved dial also runs its normal storing
 * slot. Clicks on the type buttons are passed on to the window while it is connected.
 */
#include "gui/uwsigpro/sonar_txbf_tab.h"

#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "core/uwsigpro/uwsigpro.h"

namespace
{

// The index is the core's beamformer type, so the order must match the stored numbers 0 to 3. It
// also fixes the order of the radio buttons.
const char* const kTypeTexts[4] = {"Notch BF", "Steered BF", "Pseudo-Omnidirectional BF", "Omnidirectional BF"};

QString degrees(int iValue)
{
    return QString::number(iValue) + QChar(0x00B0);
}

QLabel* fixedLabel(const QString& qText, int iMinimumWidth)
{
    QLabel* pLabel = new QLabel(qText);
    pLabel->setMinimumWidth(iMinimumWidth);
    pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return pLabel;
}

// A caption above a dial above its centred value label.
QGridLayout* dialColumn(const QString& qCaption, QDial* pDial, QLabel* pValue)
{
    // The value label is placed by this function but not filled; its text is kept up to date by
    // the page's slots.
    QGridLayout* pColumn = new QGridLayout;
    pColumn->addWidget(fixedLabel(qCaption, 150), 0, 0);
    QGridLayout* pDialGrid = new QGridLayout;
    pDialGrid->addWidget(pDial, 0, 0);
    pValue->setAlignment(Qt::AlignCenter);
    pDialGrid->addWidget(pValue, 1, 0);
    pColumn->addLayout(pDialGrid, 1, 0);
    return pColumn;
}

}  // namespace

TabAlgStructTovixSonarTransmitBf::TabAlgStructTovixSonarTransmitBf(tTovixAlgCoreUwsigpro* ps,
                                                                   TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                                   int iFanWidthMin, int iFanWidthMax,
                                                                   float fAngleResStep, float fAngleResMin,
                                                                   float fAngleResMax)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_transmit_bf_overview.html"))
{
    // Both structs are read without null tests throughout the constructor, so the sonar, its
    // signal generation and the transmit beamformer must exist by now.
    const tTovixAlgCoreSonar* S = sonar();
    const tTovixAlgCoreSonarTransmitBeamformer* T = txbf();
    QWidget* pInner = sonar_tab::addScrollArea(this, false);
    QGridLayout* pOuterGrid = new QGridLayout(pInner);
    QGridLayout* pGrid = new QGridLayout;
    pGrid->setContentsMargins(15, 15, 15, 15);
    pOuterGrid->addLayout(pGrid, 0, 0, Qt::AlignLeft | Qt::AlignTop);

    qFanwidthSpinBox = new QSpinBox;
    // A stored fan width outside the limits is shown clamped, and its fraction is cut. Neither
    // goes back to the core, because the slots are not connected yet.
    qFanwidthSpinBox->setRange(iFanWidthMin, iFanWidthMax);
    qFanwidthSpinBox->setValue(int(T->fFanWidth));
    qFanwidthSpinBox->setMinimumWidth(75);
    qFanwidthSpinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QGridLayout* pFanRow = new QGridLayout;
    pFanRow->addWidget(fixedLabel(tr("Fanwidth [%1]:").arg(QChar(0x00B0)), 50), 0, 0);
    pFanRow->addWidget(qFanwidthSpinBox, 0, 1);
    pGrid->addLayout(pFanRow, 0, 0);

    qActiveSignalLabel = new QLabel(QStringLiteral("0"));
    qActiveSignalLabel->setAlignment(Qt::AlignCenter);
    QGridLayout* pSignalRow = new QGridLayout;
    pSignalRow->addWidget(fixedLabel(tr("Steer. dir. for Signal "), 50), 0, 0);
    pSignalRow->addWidget(qActiveSignalLabel, 0, 1);
    pGrid->addLayout(pSignalRow, 1, 0);

    qAngleResDial = new QDial;
    qAngleResDial->setRange(int(fAngleResMin), int(fAngleResMax));
    qAngleResDial->setSingleStep(int(fAngleResStep));
    qAngleResDial->setPageStep(int(fAngleResStep));
    qAngleResDial->setNotchesVisible(true);
    qAngleResDial->setWrapping(false);
    qAngleResDial->setValue(int(T->fAngularResolution));
    // Shows the stored float with its fraction, whereas the dial holds whole degrees.
    qAngleResLabel = new QLabel(QString::number(double(T->fAngularResolution), 'g', 6) + QChar(0x00B0));
    pGrid->addLayout(dialColumn(tr("Angle Resolution:"), qAngleResDial, qAngleResLabel), 2, 0);

    qSteerDirDial = new QDial;
    // Half the fan width to each side, cut toward zero: 45 degrees gives -22 to 22.
    // slotSetNewFanwidth reaches the same limits by integer division.
    qSteerDirDial->setMinimum(int(T->fFanWidth * -0.5f));
    qSteerDirDial->setMaximum(int(T->fFanWidth * 0.5f));
    qSteerDirDial->setNotchesVisible(true);
    qSteerDirDial->setSingleStep(int(T->fAngularResolution));
    qSteerDirDial->setPageStep(int(T->fAngularResolution));
    qSteerDirDial->setWrapping(false);
    qSteerDirLabel = new QLabel;
    // Without a steering array the dial stays at its initial position and the label stays empty.
    // Otherwise the entry of signal 0 is shown, matching the "0" in the signal label.
    if (S->piSteerDir != nullptr)
    {
        qSteerDirDial->setValue(S->piSteerDir[0]);
        qSteerDirLabel->setText(degrees(S->piSteerDir[0]));
    }
    pGrid->addLayout(dialColumn(tr("Steering Direction:"), qSteerDirDial, qSteerDirLabel), 2, 1);

    QGridLayout* pTypes = new QGridLayout;
    for (int t = 0; t < 4; ++t)
    {
        pqTypeButtons[t] = new QRadioButton(tr(kTypeTexts[t]));
        pTypes->addWidget(pqTypeButtons[t], t, 0);
    }
    // With the sonar disabled no button is checked at first. Otherwise 0 to 2 select their own
    // button, and any other number, negative ones included, selects the omnidirectional one.
    if (psUwsigpro->bSonarEnabled)
    {
        const int iType = S->iBeamformerType;
        pqTypeButtons[iType >= 0 && iType < 3 ? iType : 3]->setChecked(true);
    }
    pGrid->addLayout(pTypes, 3, 0);

    // Connected only after the widgets have their first values; earlier, setting those values
    // would already have run the storing slots.
    connect(qFanwidthSpinBox, qOverload<int>(&QSpinBox::valueChanged), this,
            &TabAlgStructTovixSonarTransmitBf::slotSetNewFanwidth);
    connect(qAngleResDial, &QDial::valueChanged, this, &TabAlgStructTovixSonarTransmitBf::slotSetNewAngleRes);
    // The steering direction is fitted to a new resolution when the dial is released, not at each
    // step of the drag.
    connect(qAngleResDial, &QDial::sliderReleased, this, &TabAlgStructTovixSonarTransmitBf::slotUpdateSteerDirWidgets);
    connect(qSteerDirDial, &QDial::valueChanged, this, &TabAlgStructTovixSonarTransmitBf::slotSetNewSteerDir);
    for (QRadioButton* b : pqTypeButtons)
        connect(b, &QRadioButton::clicked, this, &TabAlgStructTovixSonarTransmitBf::slotSetNewTxBfMode);
    bConstructed = true;
}

tTovixAlgCoreSonar* TabAlgStructTovixSonarTransmitBf::sonar() const
{
    return psUwsigpro->psSonar;
}

// Looks the struct up on each call and tests nothing on the way, so the whole chain has to exist
// while the page is in use.
tTovixAlgCoreSonarTransmitBeamformer* TabAlgStructTovixSonarTransmitBf::txbf() const
{
    return psUwsigpro->psSonar->psSignalGeneration->psTransmitBeamformer;
}

// Returns the resolution used for snapping, taken fresh from the core. The negated comparison also
// catches a NaN, which r < 1.0f would miss. The warning appears once per page, since a dial being
// turned calls this repeatedly.
float TabAlgStructTovixSonarTransmitBf::resolution()
{
    const float r = TovixAlgCoreFieldLoad(&txbf()->fAngularResolution);
    if (!(r >= 1.0f) && !bResolutionWarned)
    {
        bResolutionWarned = true;
        TovixAlgCoreMessage("Transmit beamformer: an angular resolution below 1 degree is taken as 1 degree.", 2);
    }
    return sonar_txbf::usableResolution(r);
}

// Gives the address of a signal's steering direction inside the core's array, or null when there
// is no array or the index is not a processed signal. With 4 processed signals, 0 to 3 are
// accepted. A missing array is not reported even with bWarn set.
int* TabAlgStructTovixSonarTransmitBf::steerEntry(int i, bool bWarn)
{
    tTovixAlgCoreSonar* S = sonar();
    if (S->piSteerDir == nullptr)
        return nullptr;
    if (i < 0 || i >= S->iNumberProcessedSignals)
    {
        if (bWarn)
            TovixAlgCoreMessage(QStringLiteral("Transmit beamformer: signal %1 is not a processed signal (0 to %2); "
                                               "its steering direction is left alone.")
                                    .arg(i)
                                    .arg(S->iNumberProcessedSignals - 1)
                                    .toUtf8()
                                    .constData(),
                                2);
        return nullptr;
    }
    return &S->piSteerDir[i];
}

// Stores the width in both places before changing the dial's range, so the new width is already in
// the core when a clamped direction triggers slotSetNewSteerDir. A width of 45 gives the range -22
// to 22.
void TabAlgStructTovixSonarTransmitBf::slotSetNewFanwidth(int value)
{
    TovixAlgCoreFieldStore(&txbf()->fFanWidth, T_FLOAT(value));
    TovixAlgCoreFieldStore(&sonar()->fTxBfFanWidth, T_FLOAT(value));
    // Clamping the dial's value stores the clamped direction.
    qSteerDirDial->setRange(-(value / 2), value / 2);
}

// Updates the label and the steering dial's steps, then stores the value in both structs. The
// current steering direction is left as it is until the dial's release.
void TabAlgStructTovixSonarTransmitBf::slotSetNewAngleRes(int value)
{
    slotUpdateAngleResWidgets(value);
    TovixAlgCoreFieldStore(&txbf()->fAngularResolution, T_FLOAT(value));
    TovixAlgCoreFieldStore(&sonar()->fTxBfAngularResolution, T_FLOAT(value));
}

// Stores nothing itself. If snapping moves the dial, its valueChanged signal runs
// slotSetNewSteerDir, which writes the direction; an unchanged value emits no signal.
void TabAlgStructTovixSonarTransmitBf::slotUpdateSteerDirWidgets()
{
    qSteerDirDial->setValue(sonar_txbf::snapNearest(qSteerDirDial->value(), resolution()));
}

// Snaps the dial to the resolution and stores the result for the active signal. Setting a
// different value on the dial enters this slot again from within the call; the nesting ends once
// snapping returns the value it was given, because Qt emits nothing for an unchanged value. The
// entry can therefore be written more than once for a single turn.
void TabAlgStructTovixSonarTransmitBf::slotSetNewSteerDir(int iValue)
{
    const int d = sonar_txbf::snapTowardZero(iValue, resolution());
    qSteerDirLabel->setText(degrees(d));
    qSteerDirDial->setValue(d);
    if (int* piEntry = steerEntry(iActiveSignal, true))
        TovixAlgCoreFieldStore(piEntry, d);
}

// Looks at the first three buttons only; if none is checked the type is 3, omnidirectional. The
// type is stored before the dials are updated because enableDialsForStoredType reads it back from
// the core.
void TabAlgStructTovixSonarTransmitBf::slotSetNewTxBfMode()
{
    int iType = 3;
    for (int t = 0; t < 3; ++t)
        if (pqTypeButtons[t]->isChecked())
        {
            iType = t;
            break;
        }
    TovixAlgCoreFieldStore(&sonar()->iBeamformerType, iType);
    enableDialsForStoredType();
}

// Types 0 and 1, notch and steered, use the dials; 2 and 3 are omnidirectional kinds and disable
// them. The decision follows the stored type, not the checked button.
void TabAlgStructTovixSonarTransmitBf::enableDialsForStoredType()
{
    const bool bSteerable = TovixAlgCoreFieldLoad(&sonar()->iBeamformerType) < 2;
    qAngleResDial->setEnabled(bSteerable);
    qSteerDirDial->setEnabled(bSteerable);
}

void TabAlgStructTovixSonarTransmitBf::slotUpdateAngleResWidgets(int iValue)
{
    qAngleResLabel->setText(degrees(iValue));
    qSteerDirDial->setSingleStep(iValue);
    qSteerDirDial->setPageStep(iValue);
}

// Moving the dial to a new value already runs slotSetNewAngleRes, which stores it. The direct call
// covers a value the dial already has, when no signal comes and the label and steps would not be
// refreshed.
void TabAlgStructTovixSonarTransmitBf::slotUpdateAngleResWidgetsFromExo(int iValue)
{
    qAngleResDial->setValue(iValue);
    slotUpdateAngleResWidgets(iValue);
}

// A changed dial value also goes through slotSetNewSteerDir and is stored for the signal in
// iActiveSignal, so that index must be right before this is called.
void TabAlgStructTovixSonarTransmitBf::slotUpdateSteerDirWidgetsFromExo(int iValue)
{
    qSteerDirDial->setValue(iValue);
    qSteerDirLabel->setText(degrees(iValue));
}

void TabAlgStructTovixSonarTransmitBf::slotUpdateBfTypeFromExo(int iBfType)
{
    // Checked from code: no clicked(), so nothing goes back to the window.
    pqTypeButtons[iBfType >= 0 && iBfType < 3 ? iBfType : 3]->setChecked(true);
    enableDialsForStoredType();
}

// Switches the page to another signal. The index is set before the dial moves, because the dial's
// slot stores into the active signal's entry; in the opposite order the new signal's direction
// would overwrite the previous signal's. An index that is not processed leaves the page unchanged.
void TabAlgStructTovixSonarTransmitBf::slotUpdateActiveSignalWidgetsFromExo(int iIndex)
{
    const int* piEntry = steerEntry(iIndex, true);
    if (piEntry == nullptr)
        return;
    iActiveSignal = iIndex;
    slotUpdateSteerDirWidgetsFromExo(*piEntry);
    qActiveSignalLabel->setText(QString::number(iIndex));
}

// Locks the fan width and the angular resolution while processing runs; the steering dial and the
// type buttons are left as they are.
void TabAlgStructTovixSonarTransmitBf::startProcessing()
{
    if (!bConstructed)
        return;
    qFanwidthSpinBox->setEnabled(false);
    qAngleResDial->setEnabled(false);
}

void TabAlgStructTovixSonarTransmitBf::stopProcessing()
{
    if (!bConstructed)
        return;
    qFanwidthSpinBox->setEnabled(true);
    qAngleResDial->setEnabled(true);
}

// The window is known only as a QWidget, so its signals are connected by name and its update
// method is invoked by name; both must keep these exact signatures. A null window is just
// remembered. Each connection is collected for disconnectExoSonarOperator.
void TabAlgStructTovixSonarTransmitBf::connectExoSonarOperator(QWidget* pWindow)
{
    qExoSonarOperator = pWindow;
    if (pWindow == nullptr)
        return;
    qOperatorConnections << connect(pWindow, SIGNAL(signalTxbfSteerTypeChanged(int)), this,
                                    SLOT(slotUpdateBfTypeFromExo(int)));
    qOperatorConnections << connect(pWindow, SIGNAL(signalTxbfActiveSignalChanged(int)), this,
                                    SLOT(slotUpdateActiveSignalWidgetsFromExo(int)));
    // Tied to clicked(), which only a user's click emits; the window as the
    // context ends the connections with it.
    for (int t = 0; t < 4; ++t)
        qOperatorConnections << connect(pqTypeButtons[t], &QRadioButton::clicked, pWindow, [pWindow, t]() {
            QMetaObject::invokeMethod(pWindow, "updateTxbfTypeFromGui", Qt::DirectConnection, Q_ARG(int, t));
        });
}

// Ends exactly the connections collected for the window; the page's own connections between its
// controls and slots stay. Clearing the list and the pointer makes a second call do nothing and
// allows a new window to be connected.
void TabAlgStructTovixSonarTransmitBf::disconnectExoSonarOperator()
{
    if (qExoSonarOperator == nullptr)
        return;
    for (const QMetaObject::Connection& c : qOperatorConnections)
        disconnect(c);
    qOperatorConnections.clear();
    qExoSonarOperator = nullptr;
}
