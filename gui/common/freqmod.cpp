#include "gui/common/freqmod.h"
#include "ini/ini_active_line.h"
#include "ini/ini_line_break.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/freqmod.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

namespace
{


// Bound with the provisional range 0 .. 100 and step 1, then the final
// range, step and decimals (a value a range moves is stored like an edit),
// then the field is read again (not stored).
template <typename T>
TovixGuiSpinBox* unitBox(T* pField, int iScale, float fSampleRate, double dMin, double dMax, double dStep,
                         int iDecimals)
{
    auto* p = new TovixGuiSpinBox(pField, iScale, 1, fSampleRate, 0, 100, 1.0f);
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    p->setDecimals(iDecimals);
    p->updateValue();
    return p;
}

}  // namespace

QString writeFreqmodIniSection(const tTovixAlgCoreCommonFreqmod* ps, const QString& qActiveMode,
                               const QString& qPrefix, const QString& qIndent)
{
    if (ps == nullptr)
        return QString();
    const QString I = qIndent;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonFreqmodGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, qPrefix);
    const int iUnits = ps->iNumParallelModulations;
    QString text = iniActiveModeLines(w, I, qActiveMode, &ps->bActive);
    text += I + QStringLiteral("% --- Number of parallel modulation units") + kCrLf;
    text += w.line(I, &ps->iNumParallelModulations) + kCrLf;
    text += I + QStringLiteral("% --- Modulation frequency for each modulation unit") + kCrLf;
    for (int k = 0; k < iUnits; ++k)
        text += w.lineWithValue(I, &ps->pfModulationFrequency[k], w.fixed(&ps->pfModulationFrequency[k], 7, 1));
    text += kCrLf;
    text += I + QStringLiteral("% --- Modulation index for each modulation unit") + kCrLf;
    for (int k = 0; k < iUnits; ++k)
        text += w.lineWithValue(I, &ps->piModulationIndex[k], w.value(&ps->piModulationIndex[k]).rightJustified(5));
    text += kCrLf;
    text += I + QStringLiteral("% --- Gain of each modulation unit (in dB)") + kCrLf;
    for (int k = 0; k < iUnits; ++k)
        text += w.lineWithValue(I, &ps->pfGain[k],
                                iniFixedText(20.0 * std::log10(static_cast<double>(ps->pfGain[k])), 5, 1));
    text += kCrLf;
    text += I + QStringLiteral("% --- Signal power adjustment (time constant in dB/s, overestimation in dB)") + kCrLf;
    // The rate in use (from the smoothing constant) and the factor in dB.
    text += iniPaddedLine(w, I, &ps->bPoweradjustActive, 10);
    text += w.lineWithValue(
        I, &ps->fPoweradjustTimeconstSmooth,
        iniFixedText(TovixAlgCoreCommonFreqmodRateFromSmoothing(ps->fPoweradjustSmoothing, ps->fSampleRate), 7, 2));
    text += iniPaddedLine(w, I, &ps->fPoweradjustOverestimation, 2,
                          iniFixedText(20.0 * std::log10(static_cast<double>(ps->fPoweradjustOverestimation)), 7, 2));
    text += kCrLf;
    return text;
}

WidgetFmUnit::WidgetFmUnit(tTovixAlgCoreCommonFreqmod* ps, int iUnit, QGridLayout* pGrid) : QWidget(nullptr)
{
    const int r = iUnit + 1;
    m_pLabel = new QLabel(tr("Modulation %1").arg(iUnit));
    m_pFrequency = unitBox(&ps->pfModulationFrequency[iUnit], TOVIX_SCALE_FLOAT, ps->fSampleRate, 5.0, 10000.0, 10.0, 2);
    m_pIndex = unitBox(&ps->piModulationIndex[iUnit], TOVIX_SCALE_INT, ps->fSampleRate, 5.0, 10000.0, 10.0, 0);
    m_pGain = unitBox(&ps->pfGain[iUnit], TOVIX_SCALE_AMPLITUDE_DB, ps->fSampleRate, -100.0, 10.0, 1.0, 2);
    pGrid->addWidget(m_pLabel, r, 0);
    pGrid->addWidget(m_pFrequency, r, 1);
    pGrid->addWidget(m_pIndex, r, 2);
    pGrid->addWidget(m_pGain, r, 3);
}

TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation::TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation(
    tTovixAlgCoreCommonFreqmod* psFreqmod, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psFreqmod(psFreqmod)
{
    tTovixAlgCoreCommonFreqmod* ps = m_psFreqmod;
    const float fs = ps->fSampleRate;

    QWidget* pInner = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pInner);

    auto* pUnits = new QGroupBox(tr("Frequency modulation"), pInner);
    m_pUnitGrid = new QGridLayout(pUnits);
    m_pUnitGrid->addWidget(new QLabel(tr("Modulation frequency (Hz)"), pUnits), 0, 1);
    m_pUnitGrid->addWidget(new QLabel(tr("Modulation index"), pUnits), 0, 2);
    m_pUnitGrid->addWidget(new QLabel(tr("Gain (dB)"), pUnits), 0, 3);
    const int K = ps->iNumParallelModulations;
    for (int k = 0; k < K; ++k)
    {
        auto* pUnit = new WidgetFmUnit(ps, k, m_pUnitGrid);
        pUnit->setParent(pUnits);
        pUnit->hide();  // its controls live in the group's grid
        m_units.append(pUnit);
    }
    m_pUnitGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), K + 1, 4);
    pGrid->addWidget(pUnits, 0, 0);

    auto* pPower = new QGroupBox(tr("Signal power adjustment"), pInner);
    auto* pPowerGrid = new QGridLayout(pPower);
    m_pPower = new TovixGuiCheckBox(tr("Use power adjustment"), &ps->bPoweradjustActive, pPower);
    pPowerGrid->addWidget(m_pPower, 0, 0, 1, 2);
    // The rate in dB/s is bound as configured; each change stores the
    // per-sample constant derived from it in double precision.
    TovixAlgCoreFieldStore(&ps->fPoweradjustTimeconstSmooth,
                           static_cast<T_FLOAT>(TovixAlgCoreCommonFreqmodRateFromSmoothing(ps->fPoweradjustSmoothing, fs)));
    m_pSmoothing = new TovixGuiSpinBox(&ps->fPoweradjustTimeconstSmooth, TOVIX_SCALE_FLOAT, 1, fs, 0.0f, 100.0f, 1.0f);
    connect(m_pSmoothing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) {
        TovixAlgCoreFieldStore(&m_psFreqmod->fPoweradjustSmoothing,
                               TovixAlgCoreCommonFreqmodSmoothingFromRate(m_psFreqmod->fPoweradjustTimeconstSmooth,
                                                                          m_psFreqmod->fSampleRate));
    });
    m_pSmoothing->setRange(1.0, 5000.0);
    m_pSmoothing->setSingleStep(1.0);
    m_pSmoothing->setDecimals(2);
    m_pSmoothing->updateValue();
    pPowerGrid->addWidget(m_pSmoothing, 1, 0);
    pPowerGrid->addWidget(new QLabel(tr("Smoothing time constant (dB/s)"), pPower), 1, 1);
    m_pOverestimation =
        unitBox(&ps->fPoweradjustOverestimation, TOVIX_SCALE_AMPLITUDE_DB, fs, -30.0, 30.0, 1.0, 2);
    pPowerGrid->addWidget(m_pOverestimation, 2, 0);
    pPowerGrid->addWidget(new QLabel(tr("Overestimation (dB)"), pPower), 2, 1);
    pPowerGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 2);
    pGrid->addWidget(pPower, 0, 1);
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
}

TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation::~TabAlgoStructureTovixCommonAudioEffectsFrequencyModulation()
{
    m_units.clear();  // the rows go with their Qt parent
}
