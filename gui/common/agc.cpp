/*
 * Builds a tab for editing a gain control module, links the module into the plot tree and writes
 * its settings as ini text. The constructor makes the spin boxes from two tables, draws the mel
 * filters and then connects each box to a slot. A slot writes straight into the module's struct,
 * first the figure as entered, then the value computed from it. The ini writer reads the entered
 * figures from the struct it is given, so edits need no extra step to reach the saved text. Plot
 * tree and ini text work on a separate object that holds the module pointer and an optional noise
 * estimation node.
 */
#include "gui/common/agc.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/common/agc.h"
#include "core/runtime/maths.h"
#include "core/runtime/shared_field.h"
#include "gui/common/noiseest_basic.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Width in pixels of both parameter groups. They do not grow with the window; the plot beside them
// takes the extra width through its stretch factor of 1.
const int kGroupWidth = 300;

// One entry becomes one spin box with up to two captions. The text in pcField ties three places
// together: fieldValue() picks the start value by it, the box gets it as object name, and the
// constructor's link table finds the box by it. It must be spelled the same in all of them.
struct SpinRow
{
    int iRow;
    const char* pcLabel;      // column 0, may be empty
    const char* pcSubLabel;   // column 1, may be empty
    double dMin, dMax, dStep;
    const char* pcField;      // also the spin box's object name
};

// Row 3 has no entry: it is a gap that the constructor gives a minimum height. The last entry must
// have the highest row, because the expanding spacer goes one row below it, here into row 6.
const SpinRow kPeakRows[] = {
    {1, "Peak steps in dB/sec ", "(increment) ", 10.0, 60.0, 1.0, "fPeakIncdBPerSecond"},
    {2, "", "(decrement)", -60.0, -1.0, 1.0, "fPeakDecdBPerSecond"},
    {4, "SNR threshold in dB", "", 0.0, 17.0, 0.5, "fSNRThresholddB"},
    {5, "Smoothing const. in dB/s", "", 0.0, 500.0, 0.5, "fNoiseEstSmoothConstdbPerSecond"},
};
// Rows 3 and 5 are the gaps here. The ranges of the two limits meet at 0 dB, so the boxes cannot
// put the upper limit below the lower one.
const SpinRow kGainRows[] = {
    {1, "Gain steps in dB/sec ", "(increment)", 1.0, 50.0, 0.5, "fGainIncdBPerSecond"},
    {2, "", "(decrement)", -50.0, -1.0, 0.5, "fGainDecdBPerSecond"},
    {4, "Desired peak in dB", "", -100.0, 100.0, 0.1, "fPeakDesdB"},
    {6, "Gain limits in dB", "Upper limit", 0.0, 30.0, 1.0, "fUpperGainLimitdB"},
    {7, "", "Lower limit", -100.0, 0.0, 1.0, "fLowerGainLimitdB"},
};

float fieldValue(const tTovixAlgCoreCommonAgc* ps, const QString& qField)
{
    if (qField == QLatin1String("fPeakIncdBPerSecond"))
        return ps->fPeakIncdBPerSecond;
    if (qField == QLatin1String("fPeakDecdBPerSecond"))
        return ps->fPeakDecdBPerSecond;
    if (qField == QLatin1String("fSNRThresholddB"))
        return ps->fSNRThresholddB;
    if (qField == QLatin1String("fNoiseEstSmoothConstdbPerSecond"))
        return ps->fNoiseEstSmoothConstdbPerSecond;
    if (qField == QLatin1String("fGainIncdBPerSecond"))
        return ps->fGainIncdBPerSecond;
    if (qField == QLatin1String("fGainDecdBPerSecond"))
        return ps->fGainDecdBPerSecond;
    if (qField == QLatin1String("fPeakDesdB"))
        return ps->fPeakDesdB;
    if (qField == QLatin1String("fUpperGainLimitdB"))
        return ps->fUpperGainLimitdB;
    // Every name not tested above ends here. A new table row therefore needs its own test before
    // this line, or its box would show the lower gain limit.
    return ps->fLowerGainLimitdB;
}

}  // namespace

// psAgc must not be null, as its fields are read without a test. Only the mel filterbank may be
// absent; both curves then stay at zero.
TabAlgoStructureTovixAgc::TabAlgoStructureTovixAgc(tTovixAlgCoreCommonAgc* psAgc, TovixWidget* pParentTovixWidget,
                                                   QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_agc.html")), m_psAgc(psAgc)
{
    QWidget* pContent = nullptr;
    QHBoxLayout* pRow = scrollFrame<QHBoxLayout, QHBoxLayout>(this, &pContent);

    // Spin boxes take the module's values before they are connected, so
    // building the tab writes nothing.
    auto makeGroup = [&](const QString& qTitle, const SpinRow* pRows, int iRows, const int* piSpacerRows,
                         int iSpacers) {
        auto* pGroup = new QGroupBox(qTitle, pContent);
        pGroup->setFixedWidth(kGroupWidth);
        auto* pGrid = new QGridLayout(pGroup);
        pGrid->setRowMinimumHeight(0, 10);
        for (int i = 0; i < iSpacers; ++i)
            pGrid->setRowMinimumHeight(piSpacerRows[i], 5);
        int iLast = 0;
        for (int i = 0; i < iRows; ++i)
        {
            const SpinRow& r = pRows[i];
            if (r.pcLabel[0] != '\0')
            {
                // The group's fixed width leaves the first column the room
                // of its longest word.
                auto* pLabel = new QLabel(QString::fromLatin1(r.pcLabel), pGroup);
                pLabel->setWordWrap(true);
                pGrid->addWidget(pLabel, r.iRow, 0);
            }
            if (r.pcSubLabel[0] != '\0')
                pGrid->addWidget(new QLabel(QString::fromLatin1(r.pcSubLabel), pGroup), r.iRow, 1);
            auto* pSpin = new QDoubleSpinBox(pGroup);
            pSpin->setObjectName(QString::fromLatin1(r.pcField));
            // The order of these calls matters. Range and value are rounded to the decimals, and a
            // QDoubleSpinBox starts with the range 0 to 99.99, so a decrement of -20 set before
            // the range would be clamped to 0. A module value outside the row's range shows as the
            // nearest limit, while the struct keeps its own value until the box is edited.
            pSpin->setDecimals(2);
            pSpin->setRange(r.dMin, r.dMax);
            pSpin->setSingleStep(r.dStep);
            pSpin->setValue(fieldValue(psAgc, pSpin->objectName()));
            pGrid->addWidget(pSpin, r.iRow, 2);
            iLast = r.iRow;
        }
        // Takes the spare height below the last row, so the rows stay together at the top instead
        // of spreading over the group.
        pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), iLast + 1, 0);
        pRow->addWidget(pGroup);
        fitTextsToWidth(pGroup);
        return pGroup;
    };
    const int piPeakSpacers[] = {3};
    const int piGainSpacers[] = {3, 5};
    m_pPeakGroup = makeGroup(QStringLiteral("Peak estimation parameters"), kPeakRows,
                             int(sizeof(kPeakRows) / sizeof(kPeakRows[0])), piPeakSpacers, 1);
    m_pGainGroup = makeGroup(QStringLiteral("Gain parameters"), kGainRows,
                             int(sizeof(kGainRows) / sizeof(kGainRows[0])), piGainSpacers, 2);

    // Mel bands: even and odd bands on separate curves, since neighbours
    // overlap.  The last stored weight of a band is not applied.
    const tTovixAlgCoreCommonMelFilterbank* psMel = psAgc->psMelFb;
    const int K = psAgc->iNumBins;
    // Both curves start at zero, so a bin that no band of the curve covers keeps the weight 0.
    m_evenBands.assign(static_cast<size_t>(K), 0.0f);
    m_oddBands.assign(static_cast<size_t>(K), 0.0f);
    for (int b = 0; psMel != nullptr && b < psMel->iNumMelBands; ++b)
    {
        std::vector<T_FLOAT>& curve = (b % 2 == 0) ? m_evenBands : m_oddBands;
        // A band with edge 10 and length 5 fills bins 10 to 13; its fifth weight is left out.
        for (int j = 0; j + 1 < psMel->piMelBandLengths[b]; ++j)
        {
            const int iBin = psMel->piMelBandEdges[b] + j;
            // Bins outside 0 to K - 1 are skipped, so a band that reaches past the spectrum cannot
            // write beyond the curve.
            if (iBin >= 0 && iBin < K)
                curve[static_cast<size_t>(iBin)] = psMel->ppfMelFilters[b][j];
        }
    }
    // The axis ends at half the sample rate, for example at 24000 Hz for 48000 Hz.
    m_pPlot = new TovixStaticPlotVector(pContent, 0.0f, 0.5f * psAgc->fSampleRate, K, 2, 0, false, true);
    m_pPlot->showDataDB(0, m_evenBands.data(), nullptr, 0.0f, 1.0f, K);
    m_pPlot->showDataDB(1, m_oddBands.data(), nullptr, 0.0f, 1.0f, K);
    m_pPlot->setDataLabel(0, QStringLiteral("Even melbands"));
    m_pPlot->setDataLabel(1, QStringLiteral("Odd melbands"));
    m_pPlot->setDataLabelPosition(0, 9000.0f, -20.0f);
    m_pPlot->setDataLabelPosition(1, 9000.0f, -25.0f);
    m_pPlot->setXLabel(QStringLiteral("Frequency in Hz"));
    m_pPlot->setYLabel(QStringLiteral("Amplitude in dB"));
    m_pPlot->setYLimits(-40.0f, 5.0f);
    m_pPlot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pRow->addWidget(m_pPlot, 1);

    struct Link
    {
        const char* pcField;
        void (TabAlgoStructureTovixAgc::*pSlot)(double);
    };
    // A table row without an entry here would show its value but never write an edit back. Each
    // name must belong to an existing box, since connect() makes no connection from a null sender.
    const Link links[] = {
        {"fPeakIncdBPerSecond", &TabAlgoStructureTovixAgc::UpdateIncPeak},
        {"fPeakDecdBPerSecond", &TabAlgoStructureTovixAgc::UpdateDecPeak},
        {"fSNRThresholddB", &TabAlgoStructureTovixAgc::ChangeSNRThreshold},
        {"fNoiseEstSmoothConstdbPerSecond", &TabAlgoStructureTovixAgc::ChangeSmoothingConst},
        {"fGainIncdBPerSecond", &TabAlgoStructureTovixAgc::UpdateIncGain},
        {"fGainDecdBPerSecond", &TabAlgoStructureTovixAgc::UpdateDecGain},
        {"fPeakDesdB", &TabAlgoStructureTovixAgc::ChangeDesPeak},
        {"fUpperGainLimitdB", &TabAlgoStructureTovixAgc::UpdateUpperGainLimit},
        {"fLowerGainLimitdB", &TabAlgoStructureTovixAgc::UpdateLowerGainLimit},
    };
    for (const Link& l : links)
        connect(spinBox(QString::fromLatin1(l.pcField)), qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                l.pSlot);
}

QDoubleSpinBox* TabAlgoStructureTovixAgc::spinBox(const QString& qField) const
{
    // findChild() searches all levels below the tab, so it reaches the boxes although they sit
    // inside the groups. An unknown name gives null.
    return findChild<QDoubleSpinBox*>(qField);
}

// Each slot stores the configured value, then the derived one the processing
// reads (R = frameshift, fs = sample rate).
void TabAlgoStructureTovixAgc::ChangeDesPeak(double dValue)
{
    // The division by 20 makes this an amplitude ratio: -20 dB is stored as 0.1, and 20 dB as 10.
    TovixAlgCoreFieldStore(&m_psAgc->fPeakDesdB, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fPeakDes, std::pow(10.0, dValue / 20.0));
}

void TabAlgoStructureTovixAgc::ChangeSNRThreshold(double dValue)
{
    // The box allows 0 to 17 dB, which gives ratios from 1 to about 7.08.
    TovixAlgCoreFieldStore(&m_psAgc->fSNRThresholddB, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fSNRThreshold, std::pow(10.0, dValue / 20.0));
}

void TabAlgoStructureTovixAgc::UpdateIncPeak(double dValue)
{
    // The conversion takes the sample rate and frameshift that the module has at the time of the
    // edit. This slot does not run again when those change.
    TovixAlgCoreFieldStore(&m_psAgc->fPeakIncdBPerSecond, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fPeakInc, TovixAlgCoreMathDbPerSecondToFactor(
                                                    float(dValue), m_psAgc->fSampleRate, m_psAgc->iFrameshift));
}

void TabAlgoStructureTovixAgc::UpdateDecPeak(double dValue)
{
    // The box delivers a negative rate, -60 to -1, and it goes into the same conversion as the
    // increment with its sign unchanged.
    TovixAlgCoreFieldStore(&m_psAgc->fPeakDecdBPerSecond, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fPeakDec, TovixAlgCoreMathDbPerSecondToFactor(
                                                    float(dValue), m_psAgc->fSampleRate, m_psAgc->iFrameshift));
}

void TabAlgoStructureTovixAgc::UpdateIncGain(double dValue)
{
    // Gain steps have their own pair of fields, so they can be set independently of the peak
    // steps.
    TovixAlgCoreFieldStore(&m_psAgc->fGainIncdBPerSecond, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fGainInc, TovixAlgCoreMathDbPerSecondToFactor(
                                                    float(dValue), m_psAgc->fSampleRate, m_psAgc->iFrameshift));
}

void TabAlgoStructureTovixAgc::UpdateDecGain(double dValue)
{
    // The range of the box ends at -1, so an edit there cannot set the decrement to zero.
    TovixAlgCoreFieldStore(&m_psAgc->fGainDecdBPerSecond, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fGainDec, TovixAlgCoreMathDbPerSecondToFactor(
                                                    float(dValue), m_psAgc->fSampleRate, m_psAgc->iFrameshift));
}

void TabAlgoStructureTovixAgc::UpdateUpperGainLimit(double dValue)
{
    // 0 to 30 dB become factors from 1 to about 31.6.
    TovixAlgCoreFieldStore(&m_psAgc->fUpperGainLimitdB, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fUpperGainLimit, std::pow(10.0, dValue / 20.0));
}

void TabAlgoStructureTovixAgc::UpdateLowerGainLimit(double dValue)
{
    // -100 to 0 dB become factors from 0.00001 to 1.
    TovixAlgCoreFieldStore(&m_psAgc->fLowerGainLimitdB, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fLowerGainLimit, std::pow(10.0, dValue / 20.0));
}

void TabAlgoStructureTovixAgc::ChangeSmoothingConst(double dValue)
{
    // Unlike the step slots, this one uses the smoothing conversion, since the result is a
    // smoothing constant and not a step factor. The box also allows 0 dB/s.
    TovixAlgCoreFieldStore(&m_psAgc->fNoiseEstSmoothConstdbPerSecond, dValue);
    TovixAlgCoreFieldStore(&m_psAgc->fSmoothConst, TovixAlgCoreMathDbPerSecondToSmoothing(
                                                        float(dValue), m_psAgc->fSampleRate, m_psAgc->iFrameshift));
}

// ---------------------------------------------------------------- parameters

TovixAlgstructCommonAgc::TovixAlgstructCommonAgc() = default;

TovixAlgstructCommonAgc::~TovixAlgstructCommonAgc()
{
    // The pointer is null if no noise estimation node was made, for example with external noise;
    // delete then does nothing.
    delete m_pNoiseest;
}

// Attaches an existing object to a module and returns that same object. With a null object it
// returns before a category is added to the tree.
TovixAlgstructCommonAgc* registerAgcPlotSignals(TovixAlgstructCommonAgc* pObject, tTovixAlgCoreCommonAgc* psAgc,
                                                 TovixPlotterCategory* pParent)
{
    if (pObject == nullptr)
        return nullptr;
    pObject->m_psAgc = psAgc;
    // The plot tree owns the node.
    auto* pCategory = new TovixPlotterCategory(QStringLiteral("Automatic gain control"), pParent, true, nullptr);
    // The node is made only if the module has its own noise estimator. One from an earlier call is
    // kept, because overwriting the pointer would lose the node that the destructor has to delete.
    if (psAgc != nullptr && !psAgc->bExternalNoise && psAgc->psNoiseest != nullptr && pObject->m_pNoiseest == nullptr)
        pObject->m_pNoiseest = new TovixAlgstructCommonNoiseestBasic(psAgc->psNoiseest, pCategory);
    return pObject;
}

// Returns the section as text and leaves storing it to the caller. Without an object or a module
// the text is empty.
QString writeAgcIniSection(const TovixAlgstructCommonAgc* pObject, const QString& qKeyBefore,
                           const QString& qKeyAfter, const QString& qIndent)
{
    // A non-null ps implies a non-null pObject, so the later calls through pObject need no test of
    // their own.
    const tTovixAlgCoreCommonAgc* ps = pObject != nullptr ? pObject->agc() : nullptr;
    if (ps == nullptr)
        return QString();
    // With "Mic" before and "In" after, K is "Mic AGC In".
    const QString K = qKeyBefore + QStringLiteral(" AGC ") + qKeyAfter;
    // The writer gets the struct and the prefix once. Afterwards each line is requested by the
    // address of a field alone, so the pointers passed to line() must point into this same struct.
    const IniParamWriter w(TovixAlgCoreCommonAgcGetType()->ppsTables[0], ps, K);
    // The internal parameters' values start 36 places after the prefix.
    const int iColumn = (qIndent + K).length() + 36;
    const QString kCrLf = iniLineBreaks(1);
    QString text = iniSectionHeader(qIndent, QStringLiteral("Automatic gain control for ") + qKeyAfter);
    text += w.line(qIndent, &ps->bActive) + kCrLf;
    text += iniSectionHeader(qIndent, QStringLiteral("Internal parameters for ") + K);
    // The smoothing constant is written exactly once: here with external noise, otherwise as the
    // last line of the section.
    if (ps->bExternalNoise)
        text += w.line(qIndent, &ps->fNoiseEstSmoothConstdbPerSecond, iColumn);
    // Values as configured (dB, dB/s), each written so that it reads back
    // to the same float.
    const void* const apvValues[] = {&ps->fPercentageTreshold, &ps->fPeakDesdB,          &ps->iNumMelFB,
                                     &ps->fSNRThresholddB,     &ps->fPeakIncdBPerSecond, &ps->fPeakDecdBPerSecond,
                                     &ps->fGainIncdBPerSecond, &ps->fGainDecdBPerSecond, &ps->fUpperGainLimitdB,
                                     &ps->fLowerGainLimitdB};
    // The order in the array is the order of the lines in the text.
    for (const void* pv : apvValues)
        text += w.line(qIndent, pv, iColumn);
    text += kCrLf;
    if (!ps->bExternalNoise && pObject->noiseest() != nullptr)
    {
        // The nested section is indented three places deeper than the one around it.
        const QString qInner = qIndent + QStringLiteral("   ");
        text += iniSectionHeader(qInner, QStringLiteral("Noise estimation for ") + qKeyAfter);
        text += pObject->noiseest()->writeNoiseestBasicIniSection(QString(), K, qInner);
        text += kCrLf;
    }
    // The tab edits the smoothing constant and the AGC reads it also without
    // an external noise: then it closes the section, so that a saved value
    // is not lost.
    if (!ps->bExternalNoise)
        text += w.line(qIndent, &ps->fNoiseEstSmoothConstdbPerSecond, iColumn);
    return text;
}
