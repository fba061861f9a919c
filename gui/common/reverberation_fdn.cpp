/*
 * Lets the user edit the feedback delay network while it runs and writes its current state as INI
 * text. Matrix and gain fields are bound directly to the module's elements, whereas delay boxes go
 * through the module's setter. The "Loss", "Stay" and "Maximum Delay" boxes compute a whole set of
 * gains, weights or lengths from one number, store it in the module and then call the tab's
 * refresh(), so that the single fields follow. The module thus holds the state, and the INI writer
 * reads it from there, not from the boxes.
 */
#include "gui/common/reverberation_fdn.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/reverberation_fdn.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

namespace
{


// Nine significant digits give every float back exactly.
QString exactText(T_FLOAT f)
{
    // For example, 0.1f is written as 0.100000001, while the shorter text of a field's display
    // would lose the difference.
    return QString::number(static_cast<double>(f), 'g', 9);
}

void addStretch(QGridLayout* pGrid, int iRow, int iCol)
{
    // The expanding spacer sits in a cell beyond the content and takes up the spare room, which
    // keeps the fields together at the top left.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), iRow, iCol);
}

}  // namespace

QString writeReverberationFdnIniSection(const tTovixAlgCoreCommonReverberationFdn* ps, const QString& qActiveMode,
                                        const QString& qPrefix, const QString& qIndent)
{
    // A module without one of its parts yields an empty text instead of a partial section.
    if (ps == nullptr || ps->psDelayLines == nullptr || ps->psGains == nullptr || ps->psScatteringMatrix == nullptr)
        return QString();
    const QString& I = qIndent;
    const QString& P = qPrefix;
    // The writer is asked for a line by the address of a field inside *ps, so the calls below must
    // pass pointers into the module and not to local copies.
    const IniParamWriter w(TovixAlgCoreCommonReverberationFdnGetType()->ppsTables[0], ps, P);
    QString t = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    t += I + QStringLiteral("% --- Delay lines: length in samples (1 ... 44100) and gain (-1 ... 1)") + kCrLf;
    for (int k = 0; k < ps->iNumDelayLines; ++k)
        t += w.line(I, &ps->psDelayLines[k].iDelay);
    for (int k = 0; k < ps->psGains->iNumGains; ++k)
        t += iniPaddedLine(w, I, &ps->psGains->pfGains[k], 2, exactText(ps->psGains->pfGains[k]));
    t += kCrLf;
    t += I + QStringLiteral("% --- Feedback matrix: weight of line Out's output in the feedback into line In") + kCrLf;
    t += I + QStringLiteral("%     (every row should sum to one, else the reverberator may become unstable)") + kCrLf;
    const int N = ps->psScatteringMatrix->iSize;
    for (int p = 0; p < N; ++p)
        for (int q = 0; q < N; ++q)
        {
            // Row p is the line being fed (In) and column q the line feeding it (Out). With N = 4,
            // the weight from Out 3 into In 1 is element 1 * 4 + 3 = 7.
            const T_FLOAT* pfWeight = &ps->psScatteringMatrix->pfMatrix[p * N + q];
            t += w.lineWithValue(I, pfWeight, exactText(*pfWeight));
        }
    t += kCrLf;
    return t;
}

// ------------------------------------------------------------ spin boxes

SpinBoxDelay::SpinBoxDelay(tTovixAlgCoreCommonReverberationFdnDelayLine* psLines, int iLine, float fSampleRate)
    : m_psLines(psLines), m_iLine(iLine), m_dMsPerSample(1000.0 / static_cast<double>(fSampleRate))
{
    m_pLabel = new QLabel;
    // The range is set before the value, because a new box ends at 99.99 and would cut off longer
    // delays.
    setRange(1.0, psLines[iLine].iMaxDelay);
    setSingleStep(1.0);
    setDecimals(0);
    setValue(psLines[iLine].iDelay);
    showLength();
    // Connected last, so that showing the present length does not call the module's setter, which
    // clears the line. That is also why showLength() is called by hand above.
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &SpinBoxDelay::resetDelay);
}

void SpinBoxDelay::resetDelay(double dValue)
{
    TovixAlgCoreCommonReverberationFdnSetDelay(&m_psLines[m_iLine], static_cast<T_INT>(dValue));
    showLength();
}

void SpinBoxDelay::showLength()
{
    // Reads the length back from the module and not from the box. At 16000 Hz a sample lasts
    // 0.0625 ms, so 800 samples show as "(50.0 ms)".
    m_pLabel->setText(QStringLiteral("(%1 ms)").arg(m_psLines[m_iLine].iDelay * m_dMsPerSample, 0, 'f', 1));
}

SpinBoxLoss::SpinBoxLoss(tTovixAlgCoreCommonReverberationFdn* psFdn, TabAlgoStructureTovixCommonReverberationFdn* pTab)
    : m_psFdn(psFdn), m_pTab(pTab)
{
    setRange(0.01, 1.0);
    setSingleStep(0.05);
    setDecimals(2);
    // Just a starting number for the box, not read from the gains. As the connection follows,
    // opening the tab leaves the gains as they are.
    setValue(0.5);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &SpinBoxLoss::setLoss);
}

void SpinBoxLoss::setLoss(double dValue)
{
    tTovixAlgCoreCommonReverberationFdnGains* psGains = m_psFdn->psGains;
    // Each line gets the gain 1 - loss: a loss of 0.3 gives 0.7, and a loss of 1 gives 0, which
    // silences the feedback. Individually set gains are overwritten.
    for (int k = 0; k < psGains->iNumGains; ++k)
        TovixAlgCoreFieldStore(&psGains->pfGains[k], 1.0f - static_cast<T_FLOAT>(dValue));
    m_pTab->refresh();
}

SpinBoxStay::SpinBoxStay(tTovixAlgCoreCommonReverberationFdn* psFdn, TabAlgoStructureTovixCommonReverberationFdn* pTab)
    : m_psFdn(psFdn), m_pTab(pTab)
{
    setRange(-2.0, 2.0);
    setSingleStep(0.1);
    setDecimals(3);
    setValue(0.5);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &SpinBoxStay::setStay);
}

void SpinBoxStay::setStay(double dValue)
{
    tTovixAlgCoreCommonReverberationFdnMatrix* psMatrix = m_psFdn->psScatteringMatrix;
    const int N = psMatrix->iSize;
    const T_FLOAT s = static_cast<T_FLOAT>(dValue);
    // Each line keeps the share s of its own output and the rest is split evenly over the other
    // lines, so every row sums to one. With N = 4 and s = 0.4 the others get 0.2 each: 0.4 + 3 *
    // 0.2 = 1. A single line has no others, and the check avoids a division by zero.
    const T_FLOAT fOff = N > 1 ? (1.0f - s) / static_cast<T_FLOAT>(N - 1) : 0.0f;
    for (int p = 0; p < N; ++p)
        for (int q = 0; q < N; ++q)
            TovixAlgCoreFieldStore(&psMatrix->pfMatrix[p * N + q], p == q ? s : fOff);
    m_pTab->refresh();
}

SpinBoxMaxDelay::SpinBoxMaxDelay(tTovixAlgCoreCommonReverberationFdn* psFdn,
                                 TabAlgoStructureTovixCommonReverberationFdn* pTab)
    : m_psFdn(psFdn), m_pTab(pTab)
{
    setRange(2.0, TOVIX_FDN_MAX_DELAY);
    setSingleStep(500.0);
    setDecimals(0);
    setValue(10000.0);
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &SpinBoxMaxDelay::setMaxDelay);
}

void SpinBoxMaxDelay::setMaxDelay(double dValue)
{
    const int N = m_psFdn->iNumDelayLines;
    const float b = std::log2(static_cast<float>(dValue));
    for (int k = 0; k < N; ++k)
    {
        // Spaces the lengths evenly on a logarithmic scale from 1 sample up to the entered
        // maximum. With 4 lines and 4096, b is 12, the exponents are 0, 4, 8 and 12, and the
        // lengths 1, 16, 256 and 4096. The cast below drops any fraction. For a single line the
        // check avoids 0 / 0.
        const float fExp = N > 1 ? b * static_cast<float>(k) / static_cast<float>(N - 1) : 0.0f;
        TovixAlgCoreCommonReverberationFdnSetDelay(&m_psFdn->psDelayLines[k],
                                                   static_cast<T_INT>(std::pow(2.0f, fExp)));
    }
    m_pTab->refresh();
}

// -------------------------------------------------------------------- tab

TabAlgoStructureTovixCommonReverberationFdn::TabAlgoStructureTovixCommonReverberationFdn(
    tTovixAlgCoreCommonReverberationFdn* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psFdn(ps)
{
    const int N = ps->iNumDelayLines;
    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    auto* pMatrixGroup = new QGroupBox(tr("Feedback matrix"), pInner);
    auto* pMatrixGrid = new QGridLayout(pMatrixGroup);
    for (int q = 0; q < N; ++q)
        pMatrixGrid->addWidget(new QLabel(tr("Out %1").arg(q), pMatrixGroup), 0, q + 1);
    for (int p = 0; p < N; ++p)
    {
        pMatrixGrid->addWidget(new QLabel(tr("In %1").arg(p), pMatrixGroup), p + 1, 0);
        for (int q = 0; q < N; ++q)
        {
            auto* pField = new TovixGuiSpinBox(&ps->psScatteringMatrix->pfMatrix[p * N + q], TOVIX_SCALE_FLOAT, 0,
                                               0.0f, -1.0f, 2.0f, 0.05f);
            pMatrixGrid->addWidget(pField, p + 1, q + 1);
            // Appended row by row, which is the order matrixField() relies on for its index.
            m_matrixFields.append(pField);
        }
    }
    pMatrixGrid->setRowMinimumHeight(N + 1, 25);
    pMatrixGrid->addWidget(new QLabel(tr("Sum of the rows should be one.\nBe careful when setting the parameters.\n"
                                         "The reverberator may become unstable!"),
                                      pMatrixGroup),
                           N + 1, 0, 1, N + 1);
    addStretch(pMatrixGrid, N + 2, N + 2);
    pGrid->addWidget(pMatrixGroup, 0, 0);

    auto* pGainGroup = new QGroupBox(tr("Delayline gain"), pInner);
    auto* pGainGrid = new QGridLayout(pGainGroup);
    pGainGrid->setRowMinimumHeight(0, 15);
    for (int j = 0; j < ps->psGains->iNumGains; ++j)
    {
        pGainGrid->addWidget(new QLabel(tr("Gain %1").arg(j), pGainGroup), j + 1, 0);
        auto* pField = new TovixGuiSpinBox(&ps->psGains->pfGains[j], TOVIX_SCALE_FLOAT, 0, 0.0f, -1.0f, 1.0f, 0.05f);
        pGainGrid->addWidget(pField, j + 1, 1);
        m_gainFields.append(pField);
    }
    pGainGrid->setRowMinimumHeight(N + 1, 25);
    pGainGrid->addWidget(new QLabel(tr("Gains between -1 and 1."), pGainGroup), N + 1, 0, 1, 3);
    addStretch(pGainGrid, N + 2, 3);
    pGrid->addWidget(pGainGroup, 0, 1);

    auto* pDelayGroup = new QGroupBox(tr("Delayline delay"), pInner);
    auto* pDelayGrid = new QGridLayout(pDelayGroup);
    pDelayGrid->setRowMinimumHeight(0, 15);
    for (int k = 0; k < N; ++k)
    {
        pDelayGrid->addWidget(new QLabel(tr("Delay %1").arg(k), pDelayGroup), k + 1, 0);
        auto* pField = new SpinBoxDelay(ps->psDelayLines, k, ps->fSampleRate);
        pDelayGrid->addWidget(pField, k + 1, 1);
        // SpinBoxDelay creates its label without a parent; placing it in this grid gives it one.
        pDelayGrid->addWidget(pField->label(), k + 1, 2);
        m_delayFields.append(pField);
    }
    pDelayGrid->setRowMinimumHeight(N + 1, 25);
    pDelayGrid->addWidget(new QLabel(tr("Delay in samples."), pDelayGroup), N + 1, 0, 1, 4);
    addStretch(pDelayGrid, N + 2, 4);
    pGrid->addWidget(pDelayGroup, 0, 2);

    auto* pOtherGroup = new QGroupBox(tr("Other"), pInner);
    auto* pOtherGrid = new QGridLayout(pOtherGroup);
    pOtherGrid->setRowMinimumHeight(0, 15);
    // The three setters keep a pointer to this tab for refresh(). Their constructors emit nothing
    // to a slot, so refresh() does not run while the tab is still being built.
    m_pLoss = new SpinBoxLoss(ps, this);
    m_pStay = new SpinBoxStay(ps, this);
    m_pMaxDelay = new SpinBoxMaxDelay(ps, this);
    pOtherGrid->addWidget(new QLabel(tr("Loss"), pOtherGroup), 0, 0);
    pOtherGrid->addWidget(m_pLoss, 0, 1);
    pOtherGrid->addWidget(new QLabel(tr("Stay"), pOtherGroup), 1, 0);
    pOtherGrid->addWidget(m_pStay, 1, 1);
    pOtherGrid->addWidget(new QLabel(tr("Maximum Delay"), pOtherGroup), 2, 0);
    pOtherGrid->addWidget(m_pMaxDelay, 2, 1);
    addStretch(pOtherGrid, 3, 1);
    pGrid->addWidget(pOtherGroup, 0, 3);
    addStretch(pGrid, 1, 4);
}

TovixGuiSpinBox* TabAlgoStructureTovixCommonReverberationFdn::matrixField(int p, int q) const
{
    // An index outside the list gives a null pointer. q has to stay below the number of lines,
    // since p = 0 with q = N would be the first field of row 1.
    return m_matrixFields.value(p * m_psFdn->iNumDelayLines + q);
}

void TabAlgoStructureTovixCommonReverberationFdn::refresh()
{
    const int N = m_psFdn->iNumDelayLines;
    // The bound fields re-read their elements without writing back: a shown
    // value is rounded to the field's decimals (0.2/7 shows as 0.03), and
    // writing that back would change the network.
    for (TovixGuiSpinBox* pField : m_matrixFields)
        pField->updateValue();
    for (TovixGuiSpinBox* pField : m_gainFields)
        pField->updateValue();
    // Unlike the bound fields, a delay box that changes here emits, and resetDelay() then sets the
    // same length again and updates the ms label. Nothing is rounded, as lengths are whole
    // samples. An unchanged box emits nothing, so a refresh after "Loss" or "Stay" does not clear
    // the delay lines.
    for (int k = 0; k < m_delayFields.size() && k < N; ++k)
        m_delayFields[k]->setValue(m_psFdn->psDelayLines[k].iDelay);
}
