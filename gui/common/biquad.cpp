/*
 * Writes a biquad cascade's settings as INI text and provides the tab that edits them. In the tab,
 * almost every change ends in updateCutoffSettings, which takes over the filter type, limits the
 * cutoffs, runs the matching design and then refreshes the plot and the coefficient fields from
 * the struct. A new section count goes through readSpinBoxNumBiquads first, because the
 * coefficient groups must be rebuilt around the new tables. The two slots can trigger each other,
 * so m_bInCutoffUpdate and m_bUpdating stop the recursion; the order in which they are set and
 * cleared matters.
 */
#include "gui/common/biquad.h"
#include "ini/ini_line_break.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>
#include <cstring>

#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/biquad.h"
#include "core/runtime/module_type.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"
#include "plotter/static_plot_vector.h"

namespace
{


// The cascade's parameter tables by name ("Biquad settings", ...).
const tTovixAlgCoreParamTable* biquadTable(const char* pcName)
{
    // Tables are found by comparing names, so a renamed table yields null here instead of a
    // compile error.
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonBiquadGetType();
    for (int t = 0; t < psType->iNumTables; ++t)
        if (std::strcmp(psType->ppsTables[t]->pcName, pcName) == 0)
            return psType->ppsTables[t];
    return nullptr;
}

const tTovixAlgCoreParamTable* settingsTable()
{
    // The static local runs the name search at the first call and keeps the result for later ones.
    static const tTovixAlgCoreParamTable* ps = biquadTable("Biquad settings");
    return ps;
}
const tTovixAlgCoreParamTable* channelsTable()
{
    static const tTovixAlgCoreParamTable* ps = biquadTable("Biquad channels");
    return ps;
}
const tTovixAlgCoreParamTable* sectionsTable()
{
    static const tTovixAlgCoreParamTable* ps = biquadTable("Biquad sections");
    return ps;
}

// Width and decimals of the written numbers.
const int kCutoffWidth = 8, kCutoffDecimals = 2;
// A sign, one digit, the point and 15 decimals fill exactly 18 characters, so coefficients between
// -10 and 10 line up. The cutoffs' width of 8 likewise fits five digits before the point, as in
// 12000.00.
const int kCoefficientWidth = 18, kCoefficientDecimals = 15;

const char* const kCoefficientNames[5] = {"b0", "b1", "b2", "a1", "a2"};

// True for the types whose coefficients are calculated from cutoffs. Their coefficient groups are
// locked, since the next design would overwrite a manual edit.
bool isDesignedType(int iType)
{
    return iType == TOVIX_BIQUAD_LOWPASS || iType == TOVIX_BIQUAD_HIGHPASS || iType == TOVIX_BIQUAD_BANDPASS;
}

}  // namespace

// ---------------------------------------------------------------- INI section

QString TovixAlgstructCommonBiquad::writeBiquadIniSection(QString qActiveMode, QString qPrefix, QString qIndent,
                                                          bool bWriteNumBiquads, bool bWriteChannelActivation)
{
    const tTovixAlgCoreCommonBiquad* ps = m_psBiquad;
    if (ps == nullptr)
        return QString();
    // The writer is given fields by address and finds their keys through these three tables, so a
    // field written below has to be listed in one of them.
    const IniParamWriter w({settingsTable(), channelsTable(), sectionsTable()}, ps, qPrefix);
    QString text;

    // qActiveMode has three meanings: "noactive" leaves the line out, an empty string uses the key
    // from the table, and other text is itself written as the key, without qPrefix.
    if (qActiveMode != QLatin1String("noactive"))
    {
        if (qActiveMode.isEmpty())
            text += iniPaddedLine(w, qIndent, &ps->bActive, 4);
        else
            text += qIndent + qActiveMode + QStringLiteral(" = ") + w.value(&ps->bActive) + kCrLf;
        text += kCrLf;
    }
    // The count is padded to two characters, so 4 and 12 end in the same column.
    if (bWriteNumBiquads)
        text += w.lineWithValue(qIndent, &ps->iNumBiquads, w.value(&ps->iNumBiquads).rightJustified(2)) + kCrLf;
    if (bWriteChannelActivation)
    {
        text += qIndent + QStringLiteral("% --- Activation of each channel") + kCrLf;
        for (int n = 0; n < ps->iNumChannels; ++n)
            text += w.line(qIndent, &ps->pbChannelActive[n]);
        text += kCrLf;
    }
    const int iType = ps->iFilterType;
    // An owner-set cascade gets no type line; its coefficients are still written by the default
    // case below.
    if (iType != TOVIX_BIQUAD_OWNER)
    {
        text += qIndent + QStringLiteral("% --- Filter type: 0=set filter parameters directly, 1=butterworth lowpass") +
                kCrLf;
        text += qIndent + QStringLiteral("%                  2=butterworth highpass, 3=butterworth bandpass") + kCrLf;
        text += w.line(qIndent, &ps->iFilterType) + kCrLf;
    }

    auto cutoffLine = [&](const T_FLOAT* pfCutoff, int iBlanks) {
        return iniPaddedLine(w, qIndent, pfCutoff, iBlanks, w.fixed(pfCutoff, kCutoffWidth, kCutoffDecimals));
    };
    auto coefficientLines = [&]() {
        QString lines;
        // Sections of the editing tables; none when they could not be allocated.
        const int iSections = ps->ppfBiquadNumerator != nullptr ? ps->iNumBiquads : 0;
        for (int i = 0; i < iSections; ++i)
        {
            // The denominator row holds a1 and a2 at indices 0 and 1; there is no a0 in the table.
            // The order here matches kCoefficientNames.
            const T_FLOAT* apfCoefficients[5] = {&ps->ppfBiquadNumerator[i][0], &ps->ppfBiquadNumerator[i][1],
                                                 &ps->ppfBiquadNumerator[i][2], &ps->ppfBiquadDenominator[i][0],
                                                 &ps->ppfBiquadDenominator[i][1]};
            for (const T_FLOAT* pf : apfCoefficients)
                lines += w.lineWithValue(qIndent, pf, w.fixed(pf, kCoefficientWidth, kCoefficientDecimals));
            lines += kCrLf;
        }
        return lines;
    };
    // Designed types store just their cutoffs, from which the coefficients can be calculated
    // again; the other types have to store the coefficients themselves.
    switch (iType)
    {
    case TOVIX_BIQUAD_LOWPASS:
        text += qIndent + QStringLiteral("% --- Butterworth lowpass 3dB-cutoff frequency in Hz") + kCrLf;
        text += cutoffLine(&ps->fCutoff, 5);
        break;
    case TOVIX_BIQUAD_HIGHPASS:
        text += qIndent + QStringLiteral("% --- Butterworth highpass 3dB-cutoff frequency in Hz") + kCrLf;
        text += cutoffLine(&ps->fCutoff, 5);
        break;
    case TOVIX_BIQUAD_BANDPASS:
        text += qIndent + QStringLiteral("% --- Butterworth bandpass 3dB-cutoff frequencies in Hz") + kCrLf;
        text += cutoffLine(&ps->fCutoff, 5);
        text += cutoffLine(&ps->fCutoffHigh, 1);
        break;
    case TOVIX_BIQUAD_CUSTOM:
        text += qIndent + QStringLiteral("% --- Biquad filter coefficients") + kCrLf;
        text += coefficientLines();
        break;
    default:
        // Owner-set and emphasis sections: their coefficients, which the
        // reader loads over the fixed values.
        text += coefficientLines();
        break;
    }
    text += kCrLf;
    return text;
}

// ---------------------------------------------------------------- one section

WidgetCommonBiquadCoefficients::WidgetCommonBiquadCoefficients(tTovixAlgCoreCommonBiquad* psBiquad, int iSection,
                                                               QWidget* pParent)
    : QGroupBox(pParent), m_psBiquad(psBiquad), m_iSection(iSection)
{
    setTitle(tr("Biquad filter %1").arg(iSection));
    m_pLayout = new QGridLayout(this);
    for (int k = 0; k < 5; ++k)
    {
        m_pLabels[k] = new QLabel(tr("Coefficient %1").arg(QLatin1String(kCoefficientNames[k])), this);
        m_pEdits[k] = new QLineEdit(this);
        m_pLayout->addWidget(m_pLabels[k], k, 0);
        m_pLayout->addWidget(m_pEdits[k], k, 1);
        // editingFinished comes with Enter or loss of focus, so a half-typed number does not reach
        // the filter. All five fields share one slot because the coefficients are handed over as a
        // set.
        connect(m_pEdits[k], &QLineEdit::editingFinished, this,
                &WidgetCommonBiquadCoefficients::updateParametersBiQuadFilter);
    }
    updateCoefficients();
}

void WidgetCommonBiquadCoefficients::release()
{
    // Makes the group inert until it is deleted. Blocking signals silences the group itself but
    // not its line edits, so a late editingFinished can still arrive; the null pointer makes the
    // slot return then.
    m_psBiquad = nullptr;
    blockSignals(true);
}

void WidgetCommonBiquadCoefficients::updateCoefficients()
{
    const tTovixAlgCoreCommonBiquad* ps = m_psBiquad;
    // The section index is checked against the current count, since the cascade may have become
    // shorter than when this group was created.
    if (ps == nullptr || ps->ppfBiquadNumerator == nullptr || m_iSection >= ps->iNumBiquads)
        return;
    const T_FLOAT pfValues[5] = {ps->ppfBiquadNumerator[m_iSection][0], ps->ppfBiquadNumerator[m_iSection][1],
                                 ps->ppfBiquadNumerator[m_iSection][2], ps->ppfBiquadDenominator[m_iSection][0],
                                 ps->ppfBiquadDenominator[m_iSection][1]};
    // setText does not emit editingFinished, so refreshing the fields does not write back to the
    // filter.
    for (int k = 0; k < 5; ++k)
        m_pEdits[k]->setText(QString::number(static_cast<double>(pfValues[k]), 'f', 10));
}

void WidgetCommonBiquadCoefficients::updateParametersBiQuadFilter()
{
    if (m_psBiquad == nullptr)
        return;
    // All five values are read back from the text, including those the user did not touch, so
    // these carry the ten decimals shown. Conversion uses the C locale: "0.5" is accepted, while
    // "0,5" fails and counts as 0.
    T_FLOAT pfValues[5];
    for (int k = 0; k < 5; ++k)
    {
        bool bOk = false;
        const float f = m_pEdits[k]->text().trimmed().toFloat(&bOk);
        // A text that is not a (finite) number gives 0: a filter never
        // receives NaN or infinity from the tab.
        pfValues[k] = (bOk && std::isfinite(f)) ? f : 0.0f;
    }
    // Published to the processing thread as one set at its next frame.
    TovixAlgCoreCommonBiquadSetCoefficients(m_psBiquad, m_iSection, pfValues[0], pfValues[1], pfValues[2],
                                            pfValues[3], pfValues[4]);
    // The tab answers by redrawing the response and rewriting the fields from the struct, so a
    // rejected text such as "abc" is replaced by 0.0000000000.
    emit requestPlotUpdate();
}

// ---------------------------------------------------------------- the tab

void tovixLabelBiquadResponsePlot(TovixStaticPlotVector* pPlot)
{
    // Curve 0 is the magnitude on the left axis and curve 1 the group delay on the right one; the
    // labels rely on this order.
    pPlot->setXLabel(QObject::tr("Frequency in Hz"));
    pPlot->setYLabel(QObject::tr("Magnitude in dB"), QwtPlot::yLeft);
    pPlot->setYLabel(QObject::tr("Group delay in ms"), QwtPlot::yRight);
    pPlot->setDataLabel(0, QObject::tr("Magnitude response"));
    pPlot->setDataLabel(1, QObject::tr("Group delay"));
    pPlot->setDataLabelPosition(-1);
}

TabAlgoStructureTovixCommonBiquadPlot::TabAlgoStructureTovixCommonBiquadPlot(tTovixAlgCoreCommonBiquad* psBiquad,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent,
                                                                             const QString& qPageName)
    : TovixWidget(pParent, pParentTovixWidget, qPageName), m_psBiquad(psBiquad)
{
    tTovixAlgCoreCommonBiquad* ps = m_psBiquad;
    const float fs = ps->fSampleRate;

    auto* pOuter = new QHBoxLayout(this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    auto* pInner = new QWidget;
    m_pGrid = new QGridLayout(pInner);
    pScroll->setWidget(pInner);

    m_pPlot = new TovixStaticPlotVector(pInner, 1.0f, 0.5f * fs, 2048, 2, 1, false, true);
    m_pPlot->computeBiquadFreqResponse(ps, 1, 0, 0, 0);
    m_pPlot->setXLimits(1.0f, 0.5f * fs);
    // The magnitude axis is fixed at -90 to 5 dB, so filters can be compared by eye; the group
    // delay has no such fixed range and its axis scales itself.
    m_pPlot->setYLimits(-90.0f, 5.0f);
    m_pPlot->setAxisAutoScale(QwtPlot::yRight);
    m_pPlot->setXAxisScale(1, 1.0f);
    tovixLabelBiquadResponsePlot(m_pPlot);
    m_pPlot->setMaximumHeight(300);

    // An owner-set cascade gets no design group. The type, count and cutoff widgets then do not
    // exist, which is why the slots test these pointers before use. The first coefficient group
    // moves up from row 1 to row 0.
    const bool bDesign = ps->iFilterType != TOVIX_BIQUAD_OWNER;
    m_iFirstCoefficientRow = bDesign ? 1 : 0;
    if (bDesign)
    {
        m_pDesignGroup = new QGroupBox(tr("Filter design"), pInner);
        auto* pDesign = new QGridLayout(m_pDesignGroup);
        // 370 pixels at the least, and never less than the longest cutoff
        // label beside its spin box needs.
        keepMinimumWidth(m_pDesignGroup, 370);
        m_pFilterType = new QComboBox(m_pDesignGroup);
        // The item index is stored directly as the filter type, so the order must stay 0 custom, 1
        // lowpass, 2 highpass, 3 bandpass.
        m_pFilterType->addItems({tr("Custom"), tr("Butterworth lowpass"), tr("Butterworth highpass"),
                                 tr("Butterworth bandpass")});
        // Types 4 to 8 show no item and keep their type until the user picks one.
        m_pFilterType->setCurrentIndex(ps->iFilterType >= 0 && ps->iFilterType <= TOVIX_BIQUAD_BANDPASS
                                           ? ps->iFilterType
                                           : -1);
        pDesign->addWidget(m_pFilterType, 0, 0, 1, 2);
        m_pNumBiquads = new QSpinBox(m_pDesignGroup);
        m_pNumBiquads->setRange(0, 20);
        m_pNumBiquads->setSingleStep(1);
        m_pNumBiquads->setValue(ps->iNumBiquads);
        pDesign->addWidget(m_pNumBiquads, 1, 0);
        pDesign->addWidget(new QLabel(tr("Number of biquad filters"), m_pDesignGroup), 1, 1);
        m_pCutoff = new TovixGuiSpinBox(&ps->fCutoff, TOVIX_SCALE_FLOAT, ps->iFrameshift, fs, 0.0f, 100.0f, 1.0f);
        m_pCutoff->setSingleStep(10.0);
        m_pCutoffLabel = new QLabel(tr("Cutoff-frequency in Hz"), m_pDesignGroup);
        pDesign->addWidget(m_pCutoff, 2, 0);
        pDesign->addWidget(m_pCutoffLabel, 2, 1);
        m_pCutoffHigh =
            new TovixGuiSpinBox(&ps->fCutoffHigh, TOVIX_SCALE_FLOAT, ps->iFrameshift, fs, 0.0f, 100.0f, 1.0f);
        m_pCutoffHigh->setSingleStep(10.0);
        m_pCutoffHighLabel = new QLabel(tr("Upper cutoff-frequency in Hz"), m_pDesignGroup);
        pDesign->addWidget(m_pCutoffHigh, 3, 0);
        pDesign->addWidget(m_pCutoffHighLabel, 3, 1);
        pDesign->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 2);

        // The slot ignores the signals' arguments: it reads the type from the box and the cutoffs
        // from the struct, into which the bound spin boxes write. The connections follow the
        // initial index and count, so setting those does not start a design.
        connect(m_pFilterType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TabAlgoStructureTovixCommonBiquadPlot::updateCutoffSettings);
        connect(m_pCutoff, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonBiquadPlot::updateCutoffSettings);
        connect(m_pCutoffHigh, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonBiquadPlot::updateCutoffSettings);
        connect(m_pNumBiquads, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonBiquadPlot::readSpinBoxNumBiquads);
        m_pGrid->addWidget(m_pDesignGroup, 0, 0);
    }

    m_pActivationGroup = new QGroupBox(tr("Activation"), pInner);
    m_pChannels = new TovixCheckBoxVector(ps->pbChannelActive, ps->iNumChannels, tr("Channel"), tr("All"));
    m_pChannels->setParent(this);
    m_pChannels->hide();  // carries the lists and signals; its boxes live in the group
    m_pActivationGroup->setLayout(m_pChannels->getLayout());

    createCoefficientWidgets();
    m_pGrid->addWidget(m_pActivationGroup, 0, 1, 2, 1);
    m_pGrid->addWidget(m_pPlot, 0, 2, 2, 1);

    // Runs once by hand so that limits, visible widgets, plot and fields agree from the start. For
    // the designed types this also calculates the coefficients anew. It needs the groups and the
    // plot created above.
    updateCutoffSettings();
    if (m_pCutoff != nullptr)
    {
        m_pCutoff->updateValue();
        m_pCutoffHigh->updateValue();
    }
}

int TabAlgoStructureTovixCommonBiquadPlot::getFilterType() const
{
    // Like the getters below, this reads the struct and not the widget, so it also works when
    // there is no design group.
    return m_psBiquad->iFilterType;
}

int TabAlgoStructureTovixCommonBiquadPlot::getNumBiquads() const
{
    return m_psBiquad->iNumBiquads;
}

float TabAlgoStructureTovixCommonBiquadPlot::getCutoff() const
{
    return m_psBiquad->fCutoff;
}

float TabAlgoStructureTovixCommonBiquadPlot::getCutoffHigh() const
{
    return m_psBiquad->fCutoffHigh;
}

void TabAlgoStructureTovixCommonBiquadPlot::showResponse()
{
    m_pPlot->computeBiquadFreqResponse(m_psBiquad, 1, 0, 0, 0);
}

void TabAlgoStructureTovixCommonBiquadPlot::updateCutoffSettings()
{
    // A range change below may write a clamped cutoff through the bound
    // spin box, which calls this slot again: the outer call designs with it.
    if (m_bInCutoffUpdate)
        return;
    m_bInCutoffUpdate = true;
    tTovixAlgCoreCommonBiquad* ps = m_psBiquad;
    const float fs = ps->fSampleRate;
    // Index -1 means that no item matches the type; the struct's type is then left alone.
    if (m_pFilterType != nullptr && m_pFilterType->currentIndex() >= 0)
        ps->iFilterType = m_pFilterType->currentIndex();

    // Cutoffs the cascade's init accepts, so that what the tab designs comes
    // back from the INI file: above 0 and below 0.48 fs (the upper one of
    // the bandpass up to 0.49 fs).  The designs themselves refuse 0 and fs/2.
    const tTovixAlgCoreParamTable* psSettings = settingsTable();
    const double dStep = 0.01;  // the spin boxes' resolution (two decimals)
    // The limits come from the parameter table and scale with the sample rate. At 16000 Hz the
    // lower cutoff's 7680 Hz becomes 7679.99, one step below the bound, while the upper cutoff may
    // reach 7840 Hz itself.
    const double dMaxLow =
        TovixAlgCoreParamMax(TovixAlgCoreParamFindElement(psSettings, ps, &ps->fCutoff, nullptr, nullptr), fs) - dStep;
    const double dMaxHigh =
        TovixAlgCoreParamMax(TovixAlgCoreParamFindElement(psSettings, ps, &ps->fCutoffHigh, nullptr, nullptr), fs);
    // Has to run before the design call, because setting the range can clamp a cutoff and the
    // design must use the clamped value. Both ranges are set even when the upper box is hidden;
    // without visible cutoffs the values are not touched.
    auto showCutoffs = [&](bool bLow, bool bHigh) {
        if (m_pCutoff == nullptr)
            return;
        m_pCutoff->setVisible(bLow);
        m_pCutoffLabel->setVisible(bLow);
        m_pCutoffHigh->setVisible(bHigh);
        m_pCutoffHighLabel->setVisible(bHigh);
        if (bLow)
        {
            m_pCutoff->setRange(dStep, dMaxLow);
            m_pCutoffHigh->setRange(dStep, dMaxHigh);
            m_pCutoff->updateValue();
            m_pCutoffHigh->updateValue();
        }
    };

    switch (ps->iFilterType)
    {
    // No design runs here: the coefficients stay as they are and become the starting point for
    // manual edits.
    case TOVIX_BIQUAD_CUSTOM:
        setCoefficientWidgetsEnabled(true);
        showCutoffs(false, false);
        break;
    case TOVIX_BIQUAD_LOWPASS:
    case TOVIX_BIQUAD_HIGHPASS:
        setCoefficientWidgetsEnabled(false);
        if (m_pCutoffLabel != nullptr)
            m_pCutoffLabel->setText(tr("Cutoff-frequency in Hz"));
        showCutoffs(true, false);
        if (ps->iFilterType == TOVIX_BIQUAD_LOWPASS)
            TovixAlgCoreCommonBiquadDesignLowpass(ps, ps->fCutoff, fs);
        else
            TovixAlgCoreCommonBiquadDesignHighpass(ps, ps->fCutoff, fs);
        break;
    case TOVIX_BIQUAD_BANDPASS:
        if (m_pCutoffLabel != nullptr)
        {
            m_pCutoffLabel->setText(tr("Lower cutoff-frequency in Hz"));
            m_pCutoffHighLabel->setText(tr("Upper cutoff-frequency in Hz"));
        }
        showCutoffs(true, true);
        // The bandpass needs an even count: the new count runs through the
        // section-count slot (new tables at a frame boundary, new groups,
        // and the design through its own call of this slot).
        if ((ps->iNumBiquads % 2) != 0 && m_pNumBiquads != nullptr && !m_bUpdating)
        {
            // The guard is lifted so that the nested call can do the design; with it set, that
            // call would return at once. From 3 sections, setValue(4) runs readSpinBoxNumBiquads,
            // which rebuilds the tables and calls this slot again, now with an even count. That
            // call clears the guard at its end, so it is set again here.
            m_bInCutoffUpdate = false;
            m_pNumBiquads->setValue(ps->iNumBiquads + 1);
            m_bInCutoffUpdate = true;
        }
        else
            TovixAlgCoreCommonBiquadDesignBandpass(ps, ps->fCutoff, ps->fCutoffHigh, fs);
        if (m_pNumBiquads != nullptr)
        {
            // Brings the box in line with the struct's count; the blocker keeps this from starting
            // another rebuild.
            const QSignalBlocker blocker(m_pNumBiquads);
            m_pNumBiquads->setValue(ps->iNumBiquads);
        }
        // Comes after the count change, which may have replaced the groups; locking them earlier
        // would have reached the old ones.
        setCoefficientWidgetsEnabled(false);
        break;
    default:
        setCoefficientWidgetsEnabled(true);
        break;
    }
    // Plot and fields are refreshed after the switch because both read the coefficients that the
    // design has just written.
    showResponse();
    updateAllCoefficientWidgets();
    m_bInCutoffUpdate = false;
}

void TabAlgoStructureTovixCommonBiquadPlot::readSpinBoxNumBiquads(int iNumBiquads)
{
    if (m_bUpdating)
        return;
    // While this flag is set, a nested valueChanged returns at once, and enabling or refreshing
    // the groups is skipped until the rebuild is complete.
    m_bUpdating = true;
    tTovixAlgCoreCommonBiquad* ps = m_psBiquad;
    // An odd count is rounded up for the bandpass, so 5 becomes 6. The box's maximum of 20 is
    // even, so 19 still fits after rounding.
    if (ps->iFilterType == TOVIX_BIQUAD_BANDPASS && (iNumBiquads % 2) != 0)
    {
        iNumBiquads += 1;
        m_pNumBiquads->setValue(iNumBiquads);  // returns at once: the guard is set
    }
    // The groups go before the count changes, so none is left pointing to a section that no longer
    // exists.
    removeCoefficientWidgets();
    // New editing tables; the processing thread takes the new set over at
    // its next frame boundary and never sees the old tables go.
    TovixAlgCoreCommonBiquadSetNumBiquads(ps, iNumBiquads);
    createCoefficientWidgets();
    // Designs again for types 1 to 3; other types start from identity sections.
    updateCutoffSettings();
    m_bUpdating = false;
    // The refresh inside updateCutoffSettings was skipped because of the flag, so the new groups
    // are filled with the designed coefficients here.
    updateAllCoefficientWidgets();
}

void TabAlgoStructureTovixCommonBiquadPlot::createCoefficientWidgets()
{
    // Without editing tables there is nothing to show, whatever the count says.
    const int iSections = m_psBiquad->ppfBiquadNumerator != nullptr ? m_psBiquad->iNumBiquads : 0;
    const bool bEditable = !isDesignedType(m_psBiquad->iFilterType);
    for (int i = 0; i < iSections; ++i)
    {
        auto* pGroup = new WidgetCommonBiquadCoefficients(m_psBiquad, i, m_pGrid->parentWidget());
        // The enabled state is set here from the type because setCoefficientWidgetsEnabled does
        // nothing during a rebuild.
        pGroup->setEnabled(bEditable);
        // Section i goes below the design group if there is one: with a first row of 1, section 2
        // lands in row 3.
        m_pGrid->addWidget(pGroup, m_iFirstCoefficientRow + i, 0);
        connect(pGroup, &WidgetCommonBiquadCoefficients::requestPlotUpdate, this,
                &TabAlgoStructureTovixCommonBiquadPlot::updateCutoffSettings);
        m_coefficients.append(pGroup);
    }
}

void TabAlgoStructureTovixCommonBiquadPlot::removeCoefficientWidgets()
{
    // A group may be removed from within its own signal (an edit that asked
    // for a redraw): it is detached now and deleted once control returns.
    for (WidgetCommonBiquadCoefficients* pGroup : m_coefficients)
    {
        m_pGrid->removeWidget(pGroup);
        // Release comes before hide, since hiding can take the focus from a line edit and so raise
        // editingFinished. The slot then finds the null pointer and writes nothing to the cascade.
        pGroup->release();
        pGroup->hide();
        pGroup->deleteLater();
    }
    // The list is emptied at once, although the groups live on until the event loop deletes them,
    // so later loops do not reach them.
    m_coefficients.clear();
}

void TabAlgoStructureTovixCommonBiquadPlot::setCoefficientWidgetsEnabled(bool bEnabled)
{
    if (m_bUpdating)
        return;
    for (WidgetCommonBiquadCoefficients* pGroup : m_coefficients)
        pGroup->setEnabled(bEnabled);
}

void TabAlgoStructureTovixCommonBiquadPlot::updateAllCoefficientWidgets()
{
    if (m_bUpdating)
        return;
    for (WidgetCommonBiquadCoefficients* pGroup : m_coefficients)
        pGroup->updateCoefficients();
}
