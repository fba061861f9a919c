/*
 * Puts one spectrum smoothing module on screen, writes it as INI text and offers its buffers for
 * plotting. The settings box binds its controls straight to the module's fields, so those fields
 * are the shared state: a toggled switch changes a flag, and the enabling logic reads the flags
 * back from the module. The INI writer converts the same fields to dB rates with the same pairs of
 * rate and frame shift as the box. It reaches the module through the section object, whose pointer
 * the plot registration sets, so that pointer must be in place before a section is written.
 */
#include "gui/common/smoothing.h"

#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "app/widgets/bound_controls.h"
#include "core/common/smoothing.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// Step 1, one decimal.  Fewer decimals round the shown value; that rounding
// must not be written back into the module (the box shows the field again
// at the end of the construction).
TovixGuiSpinBox* rateBox(T_FLOAT* pfField, int iScale, int iFrameshift, float fRate, float fMaximum)
{
    // Scale, frame shift and rate together define the conversion between the stored per-frame
    // constant and the rate shown. Rates over time pass the module's frame shift and sample rate;
    // rates along frequency pass a shift of 1 and the bins per kHz.
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pfField, iScale, iFrameshift, fRate, 0.0f, fMaximum, 1.0f);
    // Holds until the return, so a value change that setDecimals causes by rounding reaches no
    // handler.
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

    // The bound addresses point into the module, so the controls stay valid no longer than the
    // module does.
    m_pTime = rateBox(&ps->fBetaTime, TOVIX_SCALE_SMOOTHING_DB_PER_S, F, fs, 100.0f);
    m_pFrequency = new TovixGuiCheckBox(active, &ps->bFrequencyActive);
    m_pFixed = rateBox(&ps->fBetaFreqFixed, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, fBinsPerKHz, 1000.0f);
    m_pVariable = new TovixGuiCheckBox(active, &ps->bFrequencyVariableActive);
    m_pLower = rateBox(&ps->fBetaFreqVariableLower, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, fBinsPerKHz, 1000.0f);
    m_pUpper = rateBox(&ps->fBetaFreqVariableUpper, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, fBinsPerKHz, 1000.0f);
    m_pIncdec = new TovixGuiCheckBox(active, &ps->bIncdecActive);
    // The inc/dec field is a factor per frame, not a smoothing constant, and therefore needs the
    // factor scale although it is shown in dB/s like the time smoothing.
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
    // Grid rows 1, 4 and 8 are left out on purpose; they become the gaps between the groups. A
    // null unit marks a switch, which gets no label in column 2.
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
        // Adding a widget to the layout makes it a child of this box, which then deletes it;
        // labels and controls are created without a parent for that reason.
        pGrid->addWidget(new QLabel(QString::fromLatin1(r.pcName)), r.iRow, 0);
        pGrid->addWidget(r.pControl, r.iRow, 1);
        if (r.pUnit != nullptr)
            pGrid->addWidget(new QLabel(*r.pUnit), r.iRow, 2);
    }
    for (int iEmpty : {1, 4, 8})
        pGrid->setRowMinimumHeight(iEmpty, 10);

    for (TovixGuiSpinBox* p : {m_pTime, m_pFixed, m_pLower, m_pUpper, m_pInc})
        connect(this, &AlgstructCommonSmoothingSettingsGroupBox::updateValues, p, &TovixGuiSpinBox::updateValue);
    // Qt calls slots in the order of their connection, so a handler connected here runs after one
    // the check box connected for itself earlier.
    for (TovixGuiCheckBox* p : {m_pFrequency, m_pVariable, m_pIncdec})
    {
        connect(this, &AlgstructCommonSmoothingSettingsGroupBox::updateValues, p, &TovixGuiCheckBox::updateValue);
        // After the box's own toggled handler has written the flag (a check
        // box reports stateChanged before that, which would read the old flag).
        connect(p, &QCheckBox::toggled, this, [this](bool) { changeActivities(0); });
    }
    // The enabling reads the module's fields, not the check boxes, so it is right even before the
    // signal below has made the controls show their values.
    changeActivities(0);
    emit updateValues();
}

// Derives the enabled states from the flags in the module. With frequency smoothing and its
// variable mode both on, the lower and upper rates are enabled and the fixed one is disabled; with
// frequency smoothing off, all four frequency controls below its switch are disabled, but their
// fields keep their values. The time smoothing has no switch and is not touched.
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

// The object and its module pointer must both be set, since they are followed without a test.
// Values are read from the live module, so the text reflects the settings at the moment of the
// call.
QString writeSmoothingIniSection(const TovixAlgstructCommonSmoothing* pObject, const QString& indent,
                                 const QString& prefix)
{
    const tTovixAlgCoreCommonSmoothing* ps = pObject->psSmoothing;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // A module without a key of its own in its memory context falls back to the key of its type.
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSmoothingGetType()->pcKey);
    const QString P = prefix.isEmpty() ? key : prefix + QLatin1Char(' ') + key;
    const QString I = indent;
    const QString crlf = QStringLiteral("\r\n");
    // Keys padded so that every "=" of the switches and rates is the 33rd
    // character after P; the values keep this section's own digits.
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonSmoothingGetType();
    // Both parameter tables are given to one writer, so a field from either can be looked up by
    // its address.
    IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, P);
    w.spelling(TOVIX_SMOOTHING_SPELLING_WORDS);
    // With an indent of 3 and a P of 10 characters this gives 47; the activation line further down
    // uses 12 instead of 34 and gets 25.
    const int iColumn = I.length() + P.length() + 34;
    auto line = [&](const void* pvField, const QString& value) { return w.lineWithValue(I, pvField, value, iColumn); };
    const float fBinRate = TovixAlgCoreCommonSmoothingFrequencyRate(ps);
    // Rounds to whole dB/s, so a rate of 12.4 shown in the box is written as 12.
    auto perSecond = [&](float fSmoothing) {
        return QString::number(
            static_cast<double>(TovixAlgCoreMathSmoothingToDbPerSecond(fSmoothing, ps->fSampleRate, ps->iFrameshift)),
            'f', 0);
    };
    // One bin counts as one frame here, hence the frame shift of 1; a rate of 123.4567 is written
    // as 123.457.
    auto perKilohertz = [&](float fSmoothing) {
        return QString::number(static_cast<double>(TovixAlgCoreMathSmoothingToDbPerSecond(fSmoothing, fBinRate, 1)),
                               'g', 6);
    };
    QString text;
    text += I + QStringLiteral("% --- Module activation ") + crlf;
    // The line already ends with its own line break; the added one leaves a blank line after the
    // block. The same holds for the last line of the blocks below.
    text += w.lineWithValue(I, &ps->bActive, iniBoolText(ps->bActive), I.length() + P.length() + 12) + crlf;
    text += I + QStringLiteral("% --- Activation flags") + crlf;
    text += line(&ps->bIncdecActive, iniBoolText(ps->bIncdecActive));
    text += line(&ps->bFrequencyActive, iniBoolText(ps->bFrequencyActive));
    text += line(&ps->bFrequencyVariableActive, iniBoolText(ps->bFrequencyVariableActive)) + crlf;
    text += I + QStringLiteral("% --- Parameters time smoothing parameters") + crlf;
    text += line(&ps->fBetaTime, perSecond(ps->fBetaTime));
    // Needs the factor conversion, matching the scale of the box; the smoothing conversion used by
    // the two lambdas would give a wrong rate.
    text += line(&ps->fIncdecFactor,
                 QString::number(static_cast<double>(TovixAlgCoreMathFactorToDbPerSecond(
                                     ps->fIncdecFactor, ps->fSampleRate, ps->iFrameshift)),
                                 'f', 0)) +
            crlf;
    text += I + QStringLiteral("% --- Frequency smoothing parameters") + crlf;
    text += line(&ps->fBetaFreqFixed, perKilohertz(ps->fBetaFreqFixed));
    text += line(&ps->fBetaFreqVariableLower, perKilohertz(ps->fBetaFreqVariableLower));
    text += line(&ps->fBetaFreqVariableUpper, perKilohertz(ps->fBetaFreqVariableUpper)) + crlf;
    return text;
}

void registerSmoothingPlotSignals(TovixAlgstructCommonSmoothing* pObject, tTovixAlgCoreCommonSmoothing* ps)
{
    // Stored before the tests, so the object follows the caller even when the module is null or
    // has no groups to register.
    pObject->psSmoothing = ps;
    if (ps == nullptr || ps->pSignals == nullptr)
        return;
    struct tPass
    {
        const char* pcName;
        const char* pcDescription;
        T_FLOAT** tTovixAlgCoreCommonSmoothingGroup::*ppfBuffer;
    };
    // Member pointers let one loop body serve the three buffers of a group.
    const tPass passes[3] = {
        {"ppfSmoothedTime", "Time-smoothed signal", &tTovixAlgCoreCommonSmoothingGroup::ppfSmoothedTime},
        {"ppfSmoothedFreq", "Frequency-smoothed signal", &tTovixAlgCoreCommonSmoothingGroup::ppfSmoothedFreq},
        {"ppfSmoothedIncdec", "Smoothed signal", &tTovixAlgCoreCommonSmoothingGroup::ppfSmoothedIncdec},
    };
    // The buffer kind is the outer loop: two groups give ppfSmoothedTime, ppfSmoothedTime1,
    // ppfSmoothedFreq, ppfSmoothedFreq1 and so on.
    for (const tPass& pass : passes)
        for (int g = 0; g < ps->iNumGroups; ++g)
        {
            const tTovixAlgCoreCommonSmoothingGroup& group = ps->pSignals[g];
            // A group that was never added has no buffers yet.
            if (group.*pass.ppfBuffer == nullptr)
                continue;
            // The number is the group's index, not a running count, so a skipped group leaves a
            // gap and the later names stay tied to their groups.
            const QByteArray name =
                g == 0 ? QByteArray(pass.pcName) : QByteArray(pass.pcName) + QByteArray::number(g);
            const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, group.iNumSignals},
                                                   {TOVIX_SAL_AXIS_SUBBAND, ps->iNumBins}};
            // The dimensions are built per group because the channel count may differ between
            // groups while the bin count is shared. A failure leaves both loops; signals
            // registered before it are not taken back.
            if (TovixAlgCoreSalAddSignal(group.*pass.ppfBuffer, ps->psMemManagement, name.constData(),
                                         pass.pcDescription, ps->fSampleRate, ps->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                                         asDims) != 0)
                return;
        }
}
