/*
 * Builds the pages that edit mixing matrices and turns a matrix into INI text. Both pages get
 * their cells from makeMatrix, whose controls are handed the module's own arrays, and move the
 * composite's layout into a visible group box while the composite itself stays hidden. On the page
 * with several channels, clicks on the sync boxes and changes in a matrix end in syncChannels,
 * which overwrites the other channels from the reference channel and refreshes their controls. The
 * section writer works from the module struct alone and needs no page.
 */
#include "gui/common/mixmatrix.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/matrix_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/mixmatrix.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

namespace
{


// The grid inside a resizable scroll area that fills the page.
QGridLayout* scrolledGrid(QWidget* pPage)
{
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(pPage, &pInner);
    return pGrid;
}

// Matrix of the module in dB, spin boxes over the given range.
TovixCheckSpinBoxMatrix* makeMatrix(tTovixAlgCoreCommonMixmatrix* psMix, double dRange,
                                    const QStringList* pqInputNames = nullptr)
{
    // The composite receives the module's arrays themselves, not copies, so both must be allocated
    // with iNumInputs rows and iNumOutputs columns before a page is built.
    TovixCheckSpinBoxMatrix* pMatrix = new TovixCheckSpinBoxMatrix(
        psMix->ppbActivationMatrix, psMix->ppfGainMatrix, psMix->iNumInputs, psMix->iNumOutputs, QStringLiteral("In"),
        QStringLiteral("Out"), TOVIX_SCALE_AMPLITUDE_DB, 0, 0.0f, pqInputNames);
    for (int i = 0; i < psMix->iNumInputs; ++i)
        for (int j = 0; j < psMix->iNumOutputs; ++j)
        {
            // dRange limits the gain on both sides: 300 dB is a factor of 10^15, 100 dB one of
            // 10^5. The range is set before the refresh because a Qt spin box clamps a value to
            // the range in force when it is set.
            TovixGuiSpinBox* pSpin = pMatrix->spinBoxAt(i, j);
            pSpin->setRange(-dRange, dRange);
            pSpin->setSingleStep(1.0);
            pSpin->updateValue();
        }
    return pMatrix;
}

}  // namespace

QString writeMixmatrixIniSection(const tTovixAlgCoreCommonMixmatrix* ps, QString qMode, QString qPrefix,
                                 QString qIndent)
{
    // A null matrix gives empty text, which a caller can append without a test.
    if (ps == nullptr)
        return QString();
    const IniParamWriter w(TovixAlgCoreCommonMixmatrixGetType()->ppsTables[0], ps, qPrefix);
    QString text = iniActiveModeLines(w, qIndent, qMode, &ps->bActive);
    // A pair gives its switch line, then its gain line, and an input ends with an empty line. For
    // 2 inputs and 2 outputs the order is (0,0), (0,1), empty line, (1,0), (1,1), empty line. A
    // linear gain of 0.5 is written as -6.0206.
    for (int i = 0; i < ps->iNumInputs; ++i)
    {
        for (int j = 0; j < ps->iNumOutputs; ++j)
        {
            text += w.line(qIndent, &ps->ppbActivationMatrix[i][j]);
            // The number alone (a factor of 0 is written as -inf).
            text += iniPaddedLine(w, qIndent, &ps->ppfGainMatrix[i][j], 3,
                                  iniFloatText(20.0f * std::log10(ps->ppfGainMatrix[i][j])));
        }
        text += kCrLf;
    }
    return text;
}

// ---------------------------------------------------------------- one matrix

TabAlgoStructureTovixCommonMixmatrix::TabAlgoStructureTovixCommonMixmatrix(tTovixAlgCoreCommonMixmatrix* psMix,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent, QWidget* pMatrixParent,
                                                                           const QStringList* pqInputNames)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_mixmatrix_overview.html")),
      m_psMix(psMix)
{
    QGridLayout* pGrid = scrolledGrid(this);
    m_pGroup = new QGroupBox(QStringLiteral("Mixing activation and gain in dB"));
    pGrid->addWidget(m_pGroup, 0, 0);
    m_pMatrix = makeMatrix(psMix, 300.0, pqInputNames);
    if (pMatrixParent != nullptr)
        m_pMatrix->setParent(pMatrixParent);
    else
        m_pMatrix->setParent(this);
    // The composite stays as a child for its lifetime, but only its layout is shown. Without the
    // explicit hide it would appear as a stray widget together with its parent. setLayout then
    // moves the layout and the widgets it manages to the group box.
    m_pMatrix->hide();
    m_pGroup->setLayout(m_pMatrix->getLayout());
    keepMinimumWidth(m_pGroup, 0);
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);
}

// ---------------------------------------------------------------- per channel

TabAlgoStructureTovixCommonMixmatrixMultichannel::TabAlgoStructureTovixCommonMixmatrixMultichannel(
    tTovixAlgCoreCommonMixmatrix** ppsMix, int iNumChannels, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ppsMix(ppsMix), m_iNumChannels(iNumChannels)
{
    QGridLayout* pGrid = scrolledGrid(this);
    QGroupBox* pSync = new QGroupBox(QStringLiteral("Synchronization"));
    QGridLayout* pSyncGrid = new QGridLayout(pSync);
    pSyncGrid->addWidget(new QLabel(QStringLiteral("Synchronize to channel %1:").arg(m_iReferenceChannel)), 0, 0);
    m_pSyncActive = new QCheckBox(QStringLiteral("Active"));
    m_pSyncActive->setObjectName(QStringLiteral("SyncActive"));
    m_pSyncGain = new QCheckBox(QStringLiteral("Gain"));
    m_pSyncGain->setObjectName(QStringLiteral("SyncGain"));
    pSyncGrid->addWidget(m_pSyncActive, 1, 0);
    pSyncGrid->addWidget(m_pSyncGain, 2, 0);
    pSyncGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 1);
    pGrid->addWidget(pSync, 0, 0);
    // Qt emits clicked for a user's click but not for setChecked, so code that ticks a box has to
    // call syncChannels itself.
    connect(m_pSyncActive, &QCheckBox::clicked, this, &TabAlgoStructureTovixCommonMixmatrixMultichannel::syncChannels);
    connect(m_pSyncGain, &QCheckBox::clicked, this, &TabAlgoStructureTovixCommonMixmatrixMultichannel::syncChannels);

    for (int c = 0; c < iNumChannels; ++c)
    {
        QGroupBox* pGroup = new QGroupBox(QStringLiteral("Mixing matrix channel %1").arg(c));
        // Column 0 holds the sync box, so channel c sits in column c + 1. With 2 channels the
        // matrices take columns 1 and 2 and the stretching spacer below goes to column 3.
        pGrid->addWidget(pGroup, 0, c + 1);
        TovixCheckSpinBoxMatrix* pMatrix = makeMatrix(ppsMix[c], 100.0);
        pMatrix->setParent(this);
        pMatrix->hide();
        pGroup->setLayout(pMatrix->getLayout());
        keepMinimumWidth(pGroup, 0);
        // A change in any channel starts the copy, not just one in the reference channel. With
        // "Gain" ticked, a gain edited in channel 2 is therefore replaced by channel 0's value.
        connect(pMatrix, &TovixCheckBoxMatrix::valueChanged, this,
                &TabAlgoStructureTovixCommonMixmatrixMultichannel::syncChannels);
        m_groups.append(pGroup);
        m_matrices.append(pMatrix);
    }
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, iNumChannels + 1);
}

TabAlgoStructureTovixCommonMixmatrixMultichannel::~TabAlgoStructureTovixCommonMixmatrixMultichannel()
{
    // Clearing the lists drops pointers only; the widgets are deleted by Qt through their parents.
    m_groups.clear();
    m_matrices.clear();
}

void TabAlgoStructureTovixCommonMixmatrixMultichannel::syncChannels()
{
    // The refreshes below report their changes back here; the copy is
    // already complete then.
    if (m_bSyncing)
        return;
    m_bSyncing = true;
    const tTovixAlgCoreCommonMixmatrix* psRef = m_ppsMix[m_iReferenceChannel];
    const bool bActive = m_pSyncActive->isChecked();
    const bool bGain = m_pSyncGain->isChecked();
    for (int c = 0; c < m_iNumChannels; ++c)
    {
        if (c == m_iReferenceChannel)
            continue;
        tTovixAlgCoreCommonMixmatrix* ps = m_ppsMix[c];
        if (bActive)
        {
            // The loop limits come from the target while the same indices read the reference,
            // which is why the matrices must be of equal size.
            for (int i = 0; i < ps->iNumInputs; ++i)
                for (int j = 0; j < ps->iNumOutputs; ++j)
                    TovixAlgCoreFieldStore(&ps->ppbActivationMatrix[i][j], psRef->ppbActivationMatrix[i][j]);
            // The qualified name selects the base class version of the refresh, as only switches
            // have changed in this branch; the gain branch calls the matrix's own version.
            m_matrices[c]->TovixCheckBoxMatrix::updateValues();
        }
        if (bGain)
        {
            for (int i = 0; i < ps->iNumInputs; ++i)
                for (int j = 0; j < ps->iNumOutputs; ++j)
                    TovixAlgCoreFieldStore(&ps->ppfGainMatrix[i][j], psRef->ppfGainMatrix[i][j]);
            m_matrices[c]->updateValues();
        }
    }
    // Nothing between setting and clearing the flag leaves the function. An early return added
    // there would block later copies.
    m_bSyncing = false;
}
