#include "gui/common/smoothing.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "app/widgets/bound_controls.h"
#include "core/common/smoothing.h"
#include "core/runtime/shared_field.h"

namespace
{

// Step 1, one decimal.  Fewer decimals round the shown value; that rounding
// must not be written back into the module (the box shows the field again
// at the end of the construction).
TovixGuiSpinBox* rateBox(T_FLOAT* pfField, int iScale, int iFrameshift, float fRate, float fMaximum)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pfField, iScale, iFrameshift, fRate, 0.0f, fMaximum, 1.0f);
    const QSignalBlocker blocker(p);
    p->setDecimals(1);
    return p;
}

}  // namespace

AlgstructCommonSmoothingSettingsGroupBox::AlgstructCommonSmoothingSettingsGroupBox(
    tTovixAlgCoreCommonSmoothing* ps)
    : QGroupBox(QStringLiteral("Signal spectrum smoothing")), m_psSmoothing(ps)
{
    QGridLayout* pGrid = new QGridLayout(this);
    const int F = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    // Along frequency one bin is one "frame" and the bins per kHz the "rate",
    // so the smoothing scale shows dB/kHz.
    const float fBinsPerKHz = TovixAlgCoreCommonSmoothingFrequencyRate(ps);
    const QString dBps = QStringLiteral("dB/s"), dBpkHz = QStringLiteral("dB/kHz");
    const QString active = QStringLiteral("Active");

    m_pTime = rateBox(&ps->fBetaTime, TOVIX_SCALE_SMOOTHING_DB_PER_S, F, fs, 100.0f);
    m_pFrequency = new TovixGuiCheckBox(active, &ps->bFrequencyActive);
    m_pFixed = rateBox(&ps->fBetaFreqFixed, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, fBinsPerKHz, 1000.0f);
    m_pVariable = new TovixGuiCheckBox(active, &ps->bFrequencyVariableActive);
    m_pLower = rateBox(&ps->fBetaFreqVariableLower, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, fBinsPerKHz, 1000.0f);
    m_pUpper = rateBox(&ps->fBetaFreqVariableUpper, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, fBinsPerKHz, 1000.0f);
    m_pIncdec = new TovixGuiCheckBox(active, &ps->bIncdecActive);
    m_pInc = rateBox(&ps->fIncdecFactor, TOVIX_SCALE_FACTOR_DB_PER_S, F, fs, 100.0f);

    m_pTime->setObjectName(QStringLiteral("timeSmoothing"));
    m_pFrequency->setObjectName(QStringLiteral("frequencySmoothing"));
    m_pFixed->setObjectName(QStringLiteral("frequencySmoothingFixed"));
    m_pVariable->setObjectName(QStringLiteral("frequencySmoothingVariable"));
    m_pLower->setObjectName(QStringLiteral("frequencySmoothingLower"));
    m_pUpper->setObjectName(QStringLiteral("frequencySmoothingUpper"));
    m_pIncdec->setObjectName(QStringLiteral("incdecSmoothing"));
    m_pInc->setObjectName(QStringLiteral("incdecSmoothingRate"));

    struct tRow
    {
        int iRow;
        const char* pcName;
        QWidget* pControl;
        const QString* pUnit;
    };
    const tRow rows[] = {
        {0, "Time smoothing factor", m_pTime, &dBps},
        {2, "Frequency smoothing", m_pFrequency, nullptr},
        {3, "Frequency smoothing factor (fixed)", m_pFixed, &dBpkHz},
        {5, "Variable frequency smoothing", m_pVariable, nullptr},
        {6, "Lower frequency smoothing factor", m_pLower, &dBpkHz},
        {7, "Upper frequency smoothing factor", m_pUpper, &dBpkHz},
        {9, "Inc/dec smoothing", m_pIncdec, nullptr},
        {10, "Inc/dec smoothing", m_pInc, &dBps},
    };
    for (const tRow& r : rows)
    {
        pGrid->addWidget(new QLabel(QString::fromLatin1(r.pcName)), r.iRow, 0);
        pGrid->addWidget(r.pControl, r.iRow, 1);
        if (r.pUnit != nullptr)
            pGrid->addWidget(new QLabel(*r.pUnit), r.iRow, 2);
    }
    for (int iEmpty : {1, 4, 8})
        pGrid->setRowMinimumHeight(iEmpty, 10);

    for (TovixGuiSpinBox* p : {m_pTime, m_pFixed, m_pLower, m_pUpper, m_pInc})
        connect(this, &AlgstructCommonSmoothingSettingsGroupBox::updateValues, p, &TovixGuiSpinBox::updateValue);
    for (TovixGuiCheckBox* p : {m_pFrequency, m_pVariable, m_pIncdec})
    {
        connect(this, &AlgstructCommonSmoothingSettingsGroupBox::updateValues, p, &TovixGuiCheckBox::updateValue);
        // After the box's own toggled handler has written the flag (a check
        // box reports stateChanged before that, which would read the old flag).
        connect(p, &QCheckBox::toggled, this, [this](bool) { changeActivities(0); });
    }
    changeActivities(0);
    emit updateValues();
}

void AlgstructCommonSmoothingSettingsGroupBox::changeActivities(int)
{
    const tTovixAlgCoreCommonSmoothing* ps = m_psSmoothing;
    const bool bFrequency = TovixAlgCoreFieldLoad(&ps->bFrequencyActive) != 0;
    const bool bVariable = TovixAlgCoreFieldLoad(&ps->bFrequencyVariableActive) != 0;
    const bool bIncdec = TovixAlgCoreFieldLoad(&ps->bIncdecActive) != 0;
    m_pFixed->setEnabled(bFrequency && !bVariable);
    m_pVariable->setEnabled(bFrequency);
    m_pLower->setEnabled(bFrequency && bVariable);
    m_pUpper->setEnabled(bFrequency && bVariable);
    m_pInc->setEnabled(bIncdec);
}
