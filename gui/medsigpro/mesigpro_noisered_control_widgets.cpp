/*
 * Builds the editing widgets for a noise-reduction control structure. Value controls receive the
 * address of their field when they are built and keep working on it, so the structure and its
 * arrays must outlive the widgets. An edit goes from a control into its field first; after that,
 * slots adjust which controls are enabled and, in the noise-estimation editor, emit edited(). The
 * channel, path and noise-estimation widgets each own a detail box that starts hidden, stays out
 * of their own layout and is switched by setShow() through m_bShown. Copying between
 * noise-estimation editors goes from field to field and only then refreshes the controls.
 */
#include "gui/medsigpro/mesigpro_noisered_control_widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "core/medsigpro/mesigpro_noisered_control.h"
#include "core/runtime/shared_field.h"

namespace
{

const int kNoiseEstMinWidth = 200;

// The box comes back without a parent. The caller has to give it one, either with setParent() or
// by adding it to a layout that is installed on a widget.
TovixGuiSpinBox* boundFloatBox(float* pf, int iScale, int iFrameshift, float fSampleRate, float fMin, float fMax,
                               float fStep, int iDecimals, const QString& suffix = QString())
{
    return mesigproSpinBox(pf, iScale, iFrameshift, fSampleRate, fMin, fMax, fStep, iDecimals, suffix);
}

// Bins are numbered from 0, so the largest choice is one below the count: 129 bins give 0 to 128.
// A count of 1, 0 or less gives the range 0 to 0 instead of a negative maximum.
TovixGuiSpinBox* boundBinBox(int* pi, int iNumBins)
{
    return mesigproSpinBox(pi, TOVIX_SCALE_INT, 1, 1.0f, 0, iNumBins > 1 ? iNumBins - 1 : 0, 1, 0, QString(),
                           QObject::tr("Bin "));
}

}  // namespace

// Every toggle button here gets its style from this function, once with false when it is built and
// then from setShow() with the new state, so the colour follows m_bShown.
QString controlToggleStyle(bool bShown)
{
    return bShown ? QStringLiteral("background-color:qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,          stop: 0 "
                                   "#61A375, stop: 1 #B3D5BC); border:1px solid; border-color: gray")
                  : QStringLiteral("background-color:white");
}

// ------------------------------------------------------ type boxes

ControlParametersTypeComboBox::ControlParametersTypeComboBox(int* peType, const QStringList& items) : m_peType(peType)
{
    // The items must be in place before the index is chosen, because the range check uses count().
    // Filling an empty combo box also makes Qt select item 0, which would overwrite the field with
    // 0 if handleType were already connected. With seven items, a field value of 6 selects the
    // last one and 7 selects none.
    addItems(items);
    // Shown before the connection: building the box writes nothing.
    setCurrentIndex(m_peType != nullptr && *m_peType >= 0 && *m_peType < count() ? *m_peType : -1);
    // Qt runs slots in the order of their connection. As this one is made in the constructor, the
    // field is written before any slot that an owner connects later gets to run.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ControlParametersTypeComboBox::handleType);
}

// Index -1 means that no item is selected. It is not stored, so clearing the selection leaves the
// last code in the field.
void ControlParametersTypeComboBox::handleType(int iIndex)
{
    if (m_peType != nullptr && iIndex >= 0)
        TovixAlgCoreFieldStore(m_peType, iIndex);
}

// The position in this list is the code that gets stored, and it is also the row of kTypes in
// ControlParametersNoiseEst::onNewMethod. Inserting or moving a name changes the meaning of stored
// codes and has to be matched there: BNEST_APRIORI_RES is item 5, and row 5 is the one that
// enables the Q factor and resonance frequency.
ControlParametersNoiseEstTypeComboBox::ControlParametersNoiseEstTypeComboBox(int* peType)
    : ControlParametersTypeComboBox(peType, {QStringLiteral("BNEST_APRIORI_CONST"), QStringLiteral("BNEST_APRIORI_1OVERF"),
                                             QStringLiteral("BNEST_MIN_STAT"), QStringLiteral("BNEST_MIN_STAT_OTHERFREQ"),
                                             QStringLiteral("BNEST_AVE_OTHERFREQ"), QStringLiteral("BNEST_APRIORI_RES"),
                                             QStringLiteral("BNEST_APRIORI_1OVERF_CONST")})
{
}

// The order is the stored code, from 0 for STEP_NVPSS to 4 for STEP_FIXED, so a new name can only
// go at the end without shifting the others.
ControlParametersStepsizeEstTypeComboBox::ControlParametersStepsizeEstTypeComboBox(int* peType)
    : ControlParametersTypeComboBox(peType, {QStringLiteral("STEP_NVPSS"), QStringLiteral("STEP_POWER_EST"),
                                             QStringLiteral("STEP_COUPLING_FACT"), QStringLiteral("STEP_ONOFF"),
                                             QStringLiteral("STEP_FIXED")})
{
}

// Stores 0, 1 or 2 in the order of the names.
ControlParametersDoubleExDetTypeComboBox::ControlParametersDoubleExDetTypeComboBox(int* peType)
    : ControlParametersTypeComboBox(
          peType, {QStringLiteral("DEX_NONE"), QStringLiteral("DEX_COUPLINGFACT"), QStringLiteral("DEX_SIGREF")})
{
}

// ------------------------------------------------------ coupling factor

GroupBoxCouplingFactor::GroupBoxCouplingFactor(const QString& title, T_BOOL* pbAdapt, float* pfStart, float* pfInc,
                                               float* pfDec, float fSampleRate, int iFrameshift,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_fSampleRate(fSampleRate), m_iFrameshift(iFrameshift)
{
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pBox = new QGroupBox(title, this);
    pBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pOuter->addWidget(pBox);
    m_pGrid = new QGridLayout(pBox);
    m_pGrid->setAlignment(Qt::AlignTop);
    m_pGrid->addWidget(new QLabel(tr("Adapt"), pBox), 0, 0, Qt::AlignCenter);
    m_pAdapt = new TovixGuiCheckBox(QString(), pbAdapt, pBox);
    // Without a flag there is nothing to adapt, so the box stays as an unchecked, disabled
    // placeholder and the remaining columns keep their positions. ControlParametersRef builds its
    // "Noise - Error" group this way.
    if (pbAdapt == nullptr)
    {
        m_pAdapt->setChecked(false);
        m_pAdapt->setEnabled(false);
    }
    m_pGrid->addWidget(m_pAdapt, 1, 0, Qt::AlignCenter);
    // Column 0 is taken by the adapt switch. This has to be set before the first call of column(),
    // which places its box at m_iNextColumn and then advances it.
    m_iNextColumn = 1;
    m_pStart = column(tr("Start"), boundFloatBox(pfStart, TOVIX_SCALE_AMPLITUDE_DB, iFrameshift, fSampleRate, -300.0f,
                                                 300.0f, 1.0f, 0));
    // The sign of a rate is fixed by its range: the increase runs from 0 to 100 and the decrease
    // from -100 to 0, so neither box can turn the direction round. Eight decimals keep rates
    // visible that are far smaller than the 0.001 step.
    m_pInc = column(tr("Inc"), boundFloatBox(pfInc, TOVIX_SCALE_FACTOR_DB_PER_S, iFrameshift, fSampleRate, 0.0f, 100.0f,
                                             0.001f, 8));
    m_pDec = column(tr("Dec"), boundFloatBox(pfDec, TOVIX_SCALE_FACTOR_DB_PER_S, iFrameshift, fSampleRate, -100.0f, 0.0f,
                                             0.001f, 8));
}

// Puts the label in row 0 and the box in row 1 of the next free column. Both become children of
// the group box that carries the grid. The constructor uses columns 1 to 3, so the first
// addSpinBox() call lands in column 4. The box is returned unchanged, which lets callers create,
// place and keep it in one expression.
TovixGuiSpinBox* GroupBoxCouplingFactor::column(const QString& label, TovixGuiSpinBox* pBox)
{
    QWidget* pBoxParent = m_pGrid->parentWidget();
    m_pGrid->addWidget(new QLabel(label, pBoxParent), 0, m_iNextColumn, Qt::AlignCenter);
    pBox->setParent(pBoxParent);
    m_pGrid->addWidget(pBox, 1, m_iNextColumn);
    ++m_iNextColumn;
    return pBox;
}

// Reuses the sample rate and frame shift given to the constructor, so an added column is scaled on
// the same basis as the first three. The number of decimals is fixed at two.
TovixGuiSpinBox* GroupBoxCouplingFactor::addSpinBox(const QString& label, float* pfField, int iScale, float fMin,
                                                    float fMax, float fStep, const QString& suffix)
{
    return column(label, boundFloatBox(pfField, iScale, m_iFrameshift, m_fSampleRate, fMin, fMax, fStep, 2, suffix));
}

// ------------------------------------------------------ noise estimation

ControlParametersNoiseEst::ControlParametersNoiseEst(int* peType, float* pfScaling, float* pfScaling2, float* pfQ,
                                                     float* pfResonance, int* piMinBin, int* piMaxBin, int iNumBins,
                                                     int iMe, int iRef, const QString& suffix, QWidget* pParent)
    : QWidget(pParent), m_peType(peType), m_pfScaling(pfScaling), m_pfScaling2(pfScaling2), m_pfQ(pfQ),
      m_pfResonance(pfResonance), m_piMinBin(piMinBin), m_piMaxBin(piMaxBin), m_iMe(iMe), m_iRef(iRef)
{
    QHBoxLayout* pOwn = new QHBoxLayout(this);
    pOwn->setContentsMargins(0, 0, 0, 0);
    m_pToggle = new QPushButton(QStringLiteral("  ") + tr("Noise est.") + suffix + QStringLiteral("  "), this);
    m_pToggle->setStyleSheet(controlToggleStyle(false));
    pOwn->addWidget(m_pToggle);
    // The button is not checkable; the state lives in m_bShown, and setShow() ignores the checked
    // argument of clicked().
    connect(m_pToggle, &QPushButton::clicked, this, &ControlParametersNoiseEst::setShow);

    // A negative iRef marks an editor that belongs to the ME channel itself. Channel 2 with iRef
    // -1 is titled "Ch. #2", and with iRef 1 "Ch. #2 - Ref. #1", each followed by the suffix.
    const QString title = iRef < 0 ? tr("Ch. #%1").arg(iMe) + suffix
                                   : tr("Ch. #%1").arg(iMe) + tr(" - Ref. #%1").arg(iRef) + suffix;
    // Not in this widget's layout: the page places it.
    m_pDetails = new QGroupBox(title, this);
    QGridLayout* g = new QGridLayout(m_pDetails);
    g->setAlignment(Qt::AlignTop);
    g->addWidget(new QLabel(tr("Type"), m_pDetails), 0, 0);
    m_pType = new ControlParametersNoiseEstTypeComboBox(peType);
    g->addWidget(m_pType, 0, 1);
    // The index is passed on as the type, so -1 reaches onNewMethod too and disables all six value
    // rows.
    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ControlParametersNoiseEst::onNewMethod);
    // Connected after the box's own store, so an edit is reported once its
    // field holds the new value.
    connect(m_pType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        if (!m_bCopying)
            emit edited();
    });

    // The order matches m_apBoxes and the index meaning of spinBox() and label(). Entry r sits in
    // grid row r + 1, below the type. The first two texts are only initial ones, since onNewMethod
    // renames them for some types.
    const QString labels[6] = {tr("Scaling factor"), tr("Scaling factor"), tr("Q factor"),
                               tr("Res. freq."),     tr("Min frequency"),  tr("Max frequency")};
    m_apBoxes[0] = boundFloatBox(pfScaling, TOVIX_SCALE_AMPLITUDE_DB, 1, 1.0f, -300.0f, 300.0f, 0.1f, 2,
                                 QStringLiteral(" dB"));
    m_apBoxes[1] = boundFloatBox(pfScaling2, TOVIX_SCALE_AMPLITUDE_DB, 1, 1.0f, -300.0f, 300.0f, 0.1f, 2,
                                 QStringLiteral(" dB"));
    m_apBoxes[2] = boundFloatBox(pfQ, TOVIX_SCALE_FLOAT, 1, 1.0f, 0.0f, 100000.0f, 0.1f, 2);
    m_apBoxes[3] = boundFloatBox(pfResonance, TOVIX_SCALE_FLOAT, 1, 1.0f, 0.0f, 300000.0f, 0.1f, 2);
    m_apBoxes[4] = boundBinBox(piMinBin, iNumBins);
    m_apBoxes[5] = boundBinBox(piMaxBin, iNumBins);
    for (int r = 0; r < 6; ++r)
    {
        m_apLabels[r] = new QLabel(labels[r], m_pDetails);
        g->addWidget(m_apLabels[r], r + 1, 0);
        m_apBoxes[r]->setParent(m_pDetails);
        g->addWidget(m_apBoxes[r], r + 1, 1);
        // The flag is tested when the signal arrives, not when the connection is made, so the same
        // connection stays silent during copySettingsFrom and reports ordinary edits afterwards.
        connect(m_apBoxes[r], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this] {
            if (!m_bCopying)
                emit edited();
        });
    }
    m_pCopy = new QPushButton(tr("Copy"), m_pDetails);
    g->addWidget(m_pCopy, 8, 0, 1, 2);
    connect(m_pCopy, &QPushButton::clicked, this, &ControlParametersNoiseEst::onClickedCopy);
    g->setRowStretch(9, 1);
    // At least 200 px, and never below what the controls need (a minimum
    // width set below that would let a layout squeeze them).
    m_pDetails->setMinimumWidth(qMax(kNoiseEstMinWidth, m_pDetails->minimumSizeHint().width()));
    // Without an explicit hide the box would appear together with its parent, although no layout
    // has placed it yet.
    m_pDetails->hide();
    // The type box chose its item before the connections existed, so the matching enabling is
    // applied by hand. It touches all labels and boxes, which must exist by now, and peType must
    // point to a field.
    onNewMethod(*peType);
}

void ControlParametersNoiseEst::setShow()
{
    m_bShown = !m_bShown;
    m_pToggle->setStyleSheet(controlToggleStyle(m_bShown));
    m_pDetails->setVisible(m_bShown);
}

// Applies one table row to the six label and box pairs. It changes only texts and enabling; the
// values of disabled rows stay in their fields and are there again when the type is switched back.
void ControlParametersNoiseEst::onNewMethod(int iType)
{
    // Which controls the type uses, and the names it gives the factors (a
    // null text keeps the label's text).
    struct Enabling
    {
        const char* pcLabelA;
        bool bFirst, bBins, bResonance, bSecond;
        const char* pcLabelB;
    };
    // The row number is the type code. For type 6 the first factor is enabled as "Value at 10Hz"
    // and the second as "Constant", while Q factor, resonance and bins are off. QT_TR_NOOP only
    // marks the texts for translation; tr() looks them up when they are set, because the static
    // table is built just once.
    static const Enabling kTypes[] = {
        {QT_TR_NOOP("Value"), true, false, false, false, nullptr},           // a priori, constant
        {QT_TR_NOOP("Value at 10Hz"), true, false, false, false, nullptr},   // a priori, 1/f
        {QT_TR_NOOP("Overestimation"), true, false, false, false, nullptr},  // minimum statistics
        {QT_TR_NOOP("Overestimation"), true, true, false, false, nullptr},   // minimum statistics, other bins
        {nullptr, false, true, false, false, nullptr},                        // average of other bins
        {nullptr, true, false, true, true, nullptr},                          // a priori, resonance
        {QT_TR_NOOP("Value at 10Hz"), true, false, false, true, QT_TR_NOOP("Constant")},  // a priori, 1/f + constant
    };
    static const Enabling kOther = {nullptr, false, false, false, false, nullptr};
    // Codes outside the table, such as -1 or 7, get the row that disables everything and leaves
    // both texts alone.
    const Enabling& e = iType >= 0 && iType < int(sizeof kTypes / sizeof kTypes[0]) ? kTypes[iType] : kOther;
    // Going from type 0 to type 4, for example, leaves "Value" on the label, which is disabled at
    // the same time.
    if (e.pcLabelA != nullptr)
        m_apLabels[0]->setText(tr(e.pcLabelA));
    if (e.pcLabelB != nullptr)
        m_apLabels[1]->setText(tr(e.pcLabelB));
    m_apLabels[0]->setEnabled(e.bFirst);
    m_apBoxes[0]->setEnabled(e.bFirst);
    m_apLabels[1]->setEnabled(e.bSecond);
    m_apBoxes[1]->setEnabled(e.bSecond);
    for (int r : {2, 3})
    {
        m_apLabels[r]->setEnabled(e.bResonance);
        m_apBoxes[r]->setEnabled(e.bResonance);
    }
    for (int r : {4, 5})
    {
        m_apLabels[r]->setEnabled(e.bBins);
        m_apBoxes[r]->setEnabled(e.bBins);
    }
}

// Only announces the request with this editor's own position. No field changes here; the receiver
// decides which editors call copySettingsFrom.
void ControlParametersNoiseEst::onClickedCopy()
{
    emit copy(m_iMe, m_iRef);
}

void ControlParametersNoiseEst::copySettingsFrom(const ControlParametersNoiseEst* pOther)
{
    if (pOther == nullptr || pOther == this)
        return;
    // The type is loaded once, so the field, the combo box and the enabling all work from the same
    // value even if the source field changes meanwhile.
    const int iType = TovixAlgCoreFieldLoad(pOther->m_peType);
    TovixAlgCoreFieldStore(m_peType, iType);
    {
        // The box shows the type; the field is already written.
        const QSignalBlocker block(m_pType);
        m_pType->setCurrentIndex(iType >= 0 && iType < m_pType->count() ? iType : -1);
    }
    // With the signals of the type box blocked, its slots did not run, so the enabling has to be
    // updated directly.
    onNewMethod(iType);
    // The fields themselves, not the values the other boxes show rounded to
    // their decimals; then the boxes show them.
    TovixAlgCoreFieldStore(m_pfScaling, TovixAlgCoreFieldLoad(pOther->m_pfScaling));
    // Fields that the copied type does not use are taken over as well, so a later change of type
    // finds the same values in both editors.
    TovixAlgCoreFieldStore(m_pfScaling2, TovixAlgCoreFieldLoad(pOther->m_pfScaling2));
    TovixAlgCoreFieldStore(m_piMaxBin, TovixAlgCoreFieldLoad(pOther->m_piMaxBin));
    TovixAlgCoreFieldStore(m_piMinBin, TovixAlgCoreFieldLoad(pOther->m_piMinBin));
    TovixAlgCoreFieldStore(m_pfQ, TovixAlgCoreFieldLoad(pOther->m_pfQ));
    TovixAlgCoreFieldStore(m_pfResonance, TovixAlgCoreFieldLoad(pOther->m_pfResonance));
    // The spin boxes may signal a changed value while they are refreshed. Their signals are not
    // blocked; the flag only keeps edited() from being emitted for each of them.
    m_bCopying = true;
    for (TovixGuiSpinBox* p : m_apBoxes)
        p->updateValue();
    m_bCopying = false;
}

// ------------------------------------------------------ ME channel

ControlParametersME::ControlParametersME(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl,
                                         TovixWidget* pParentTovixWidget, QWidget* pParent, int iMe)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psControl), m_iMe(iMe)
{
    // iMe indexes the per-channel arrays directly and must be a valid channel. The addresses of
    // the elements are handed to the controls, so these arrays must not be reallocated while the
    // widget exists.
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps = psControl;
    QVBoxLayout* pOwn = new QVBoxLayout(this);
    pOwn->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pBox = new QGroupBox(tr("ME %1").arg(iMe), this);
    pOwn->addWidget(pBox);
    m_pRow = new QHBoxLayout(pBox);
    m_pToggle = new QPushButton(QStringLiteral("  ") + tr("Details") + QStringLiteral("  "), pBox);
    m_pToggle->setStyleSheet(controlToggleStyle(false));
    m_pRow->addWidget(m_pToggle);
    connect(m_pToggle, &QPushButton::clicked, this, &ControlParametersME::setShow);

    m_pParameters = new QGroupBox(tr("ME %1").arg(iMe), this);
    QGridLayout* g = new QGridLayout(m_pParameters);
    g->setAlignment(Qt::AlignTop);
    g->addWidget(new QLabel(tr("Double excitation"), m_pParameters), 0, 0);
    // Created without a parent; adding it to the grid makes it a child of the parameter box, which
    // then deletes it. The other boxes built in place below work the same way.
    g->addWidget(new ControlParametersDoubleExDetTypeComboBox(&ps->peDoubleExDetType[iMe]), 0, 1);
    g->addWidget(new QLabel(tr("Excitation detection"), m_pParameters), 1, 0);
    g->addWidget(new TovixGuiCheckBox(QString(), &ps->pbExcitationDetection[iMe], m_pParameters), 1, 1);
    g->addWidget(new QLabel(tr("Stepsize estimation"), m_pParameters), 2, 0);
    g->addWidget(new ControlParametersStepsizeEstTypeComboBox(&ps->peStepsizeEstType[iMe]), 2, 1);
    g->addWidget(new QLabel(tr("Maximum stepsize"), m_pParameters), 3, 0);
    g->addWidget(boundFloatBox(&ps->pfStepsizeMax[iMe], TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate, 0.0f, 1.0f,
                               0.01f, 2),
                 3, 1);
    g->addWidget(new QLabel(tr("Scaling factor sigref to me"), m_pParameters), 4, 0);
    g->addWidget(boundFloatBox(&ps->pfSigrefToMeScalingFactor[iMe], TOVIX_SCALE_AMPLITUDE_DB, ps->iFrameshift,
                               ps->fSampleRate, -300.0f, 300.0f, 0.01f, 2, QStringLiteral(" dB")),
                 4, 1);
    g->setRowStretch(5, 1);
    m_pParameters->hide();
}

// The stretch after the widget pushes the row to the left. Each call adds its own stretch, so with
// several widgets the free space is shared between the gaps.
void ControlParametersME::addNoiseEst(QWidget* pWidget)
{
    m_pRow->addWidget(pWidget);
    m_pRow->addStretch(1);
}

void ControlParametersME::setShow()
{
    m_bShown = !m_bShown;
    m_pToggle->setStyleSheet(controlToggleStyle(m_bShown));
    m_pParameters->setVisible(m_bShown);
}

// ------------------------------------------------------ reference path

ControlParametersRef::ControlParametersRef(tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl,
                                           TovixWidget* pParentTovixWidget, QWidget* pParent, int iMe, int iRef)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psControl), m_iMe(iMe), m_iRef(iRef)
{
    // iMe and iRef index the two-level arrays without a check. The path's flag, start values,
    // rates and threshold all come from the same [iMe][iRef] position.
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps = psControl;
    const QString title = tr("ME %1").arg(iMe) + tr(" - Noise %1").arg(iRef);
    QVBoxLayout* pOwn = new QVBoxLayout(this);
    pOwn->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pBox = new QGroupBox(title, this);
    pOwn->addWidget(pBox);
    m_pRow = new QHBoxLayout(pBox);
    m_pActive = new TovixGuiCheckBox(tr("Active"), &ps->ppbRefSelected[iMe][iRef], pBox);
    m_pRow->addWidget(m_pActive);
    m_pToggle = new QPushButton(QStringLiteral("  ") + tr("Details") + QStringLiteral("  "), pBox);
    m_pToggle->setStyleSheet(controlToggleStyle(false));
    m_pRow->addWidget(m_pToggle);
    connect(m_pToggle, &QPushButton::clicked, this, &ControlParametersRef::setShow);

    m_pDetails = new QGroupBox(title, this);
    QGridLayout* g = new QGridLayout(m_pDetails);
    g->setAlignment(Qt::AlignTop);
    // The null flag leaves this group without a working adapt switch; only the "Noise - ME" group
    // has a flag to edit.
    m_pError = new GroupBoxCouplingFactor(tr("Noise - Error"), nullptr, &ps->ppfCoupFactNoiseErrorStartValue[iMe][iRef],
                                          &ps->ppfIncErrorNoise[iMe][iRef], &ps->ppfDecErrorNoise[iMe][iRef],
                                          ps->fSampleRate, ps->iFrameshift, this, m_pDetails);
    m_pMe = new GroupBoxCouplingFactor(tr("Noise - ME"), &ps->ppbEstimateCoupFactNoiseMe[iMe][iRef],
                                       &ps->ppfCoupFactNoiseMEStartValue[iMe][iRef], &ps->ppfIncNoiseMe[iMe][iRef],
                                       &ps->ppfDecNoiseMe[iMe][iRef], ps->fSampleRate, ps->iFrameshift, this,
                                       m_pDetails);
    m_pMe->addSpinBox(tr("Single Ex Th"), &ps->ppfThresholdMENoise[iMe][iRef], TOVIX_SCALE_AMPLITUDE_DB, 0.0f, 100.0f,
                      0.01f, QStringLiteral(" dB"));
    g->addWidget(m_pError, 0, 0);
    g->addWidget(m_pMe, 0, 1);
    // After the switch has stored its state.
    connect(m_pActive, &QCheckBox::toggled, this, &ControlParametersRef::updateCouplingBoxesEnabled);
    // The groups are hidden one by one as well as the box around them, so setShow() has to switch
    // all three.
    m_pError->hide();
    m_pMe->hide();
    m_pDetails->hide();
    // toggled() fires only on a change, so the state at start-up has to be applied once here.
    updateCouplingBoxesEnabled();
}

void ControlParametersRef::addNoiseEst(QWidget* pWidget)
{
    m_pRow->addWidget(pWidget);
    m_pRow->addStretch(1);
}

// Reads the stored flag instead of the argument of toggled(), so the constructor can call it too.
// Enabling is independent of visibility: the details of an unselected path can be opened, but its
// coupling groups are greyed out.
void ControlParametersRef::updateCouplingBoxesEnabled()
{
    const bool bSelected = TovixAlgCoreFieldLoad(&m_ps->ppbRefSelected[m_iMe][m_iRef]) != 0;
    m_pError->setEnabled(bSelected);
    m_pMe->setEnabled(bSelected);
}

void ControlParametersRef::setShow()
{
    m_bShown = !m_bShown;
    m_pToggle->setStyleSheet(controlToggleStyle(m_bShown));
    // Showing the detail box alone would leave it empty, because explicitly hidden children stay
    // hidden when their parent appears.
    m_pError->setVisible(m_bShown);
    m_pMe->setVisible(m_bShown);
    m_pDetails->setVisible(m_bShown);
}
