/*
 * Gives an SNR estimation module its INI text, its tab with a block diagram and detail pages, and
 * its plot scenario. The analysis filterbank, the calculation and the calculation's smoothing are
 * optional, so the code tests those pointers and leaves out the matching page, lines or signals.
 * The tab builds the detail pages first, because the diagram's buttons take them as targets, and
 * then puts the diagram in front. The pages edit the module's fields directly, and the INI writer
 * reads the same fields through the parameter object, so edits show up in the next text written.
 */
#include "gui/common/snrest.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/smoothing.h"
#include "gui/common/filterbank.h"
#include "gui/common/smoothing.h"
#include "core/common/snrest.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

// Collects the lines in file order from up to three modules: the estimation itself, its
// calculation and the calculation's smoothing. The object must hold a module; a missing
// calculation merely drops the threshold and the smoothing keys, while the section headers remain.
QString writeSnrestIniSection(const TovixAlgstructCommonSnrest* pObject, const QString& indent, const QString& prefix)
{
    const tTovixAlgCoreCommonSnrest* ps = pObject->snrest();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // The blank belongs to the prefix, so an empty prefix gives the bare module key without a
    // leading blank.
    const QString P = (prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ')) +
                      QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSnrestGetType()->pcKey);
    const QString I = indent;
    const QString crlf = iniLineBreaks(1);
    QString text;
    text += iniSectionHeader(I, QStringLiteral("Activation of module"));
    // Every "=" but the first is the 33rd character after P.
    const IniParamWriter w(TovixAlgCoreCommonSnrestGetType()->ppsTables[0], ps, P);
    const int iColumn = I.length() + P.length() + 34;
    // The activation line has its own, shorter column; the added line break leaves a blank line
    // after it.
    text += w.line(I, &ps->bActive, I.length() + P.length() + 12) + crlf;
    text += I + QStringLiteral("%--- Type of SNR estimation: 'InputSpectra' and 'InputTimeSignals' ") + crlf;
    text += w.line(I, &ps->eSnrEstimationType, iColumn) + crlf;
    text += w.line(I, &ps->bAnaFBEnabled, iColumn);
    text += w.line(I, &ps->bNoiseEstEnabled, iColumn);
    text += w.line(I, &ps->bSnrCalcEnabled, iColumn) + crlf;
    text += iniSectionHeader(I, QStringLiteral("Parameters for SNR estimation"));
    const tTovixAlgCoreCommonSnrestCalc* psCalc = ps->psSnrCalc;
    if (psCalc != nullptr)
    {
        // The tab edits the linear threshold; the file holds it in whole dB.
        const IniParamWriter calc(TovixAlgCoreCommonSnrestCalcGetType()->ppsTables[0], psCalc, P);
        // The address of the dB field selects the key, but the value is computed from the linear
        // field, which is the one the tab changes. A linear threshold of 0.1 is written as -20 and
        // 0.001 as -60. Printing the dB field itself could give a value that no longer matches the
        // tab.
        text += calc.lineWithValue(
            I, &psCalc->fSpeechActivityThresholddB,
            QString::number(20.0 * std::log10(static_cast<double>(psCalc->fSpeechActivityThreshold)), 'f', 0),
            iColumn);
    }
    text += w.line(I, &ps->iFftOrder, iColumn) + crlf;
    text += iniSectionHeader(I, QStringLiteral("Spectral smoothing"));
    if (psCalc != nullptr && psCalc->psSmoothing != nullptr)
    {
        // The smoothing reads its keys under "<prefix>Snrest" + its own key,
        // the rates along frequency with one bin per frame.
        const tTovixAlgCoreCommonSmoothing* psSmoothing = psCalc->psSmoothing;
        const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonSmoothingGetType();
        const char* pcSmoothingKey = TovixAlgCoreMemmanGetModuleKey(psSmoothing->psMemManagement);
        // The indent is put into the prefix because the call below has no argument for it. P
        // already ends in this module's key, so the smoothing key follows as a further word.
        const QString smoothingPrefix =
            I + P + QLatin1Char(' ') + QString::fromUtf8(pcSmoothingKey != nullptr ? pcSmoothingKey : psType->pcKey);
        // The two tables need separate calls since their rates have different units: the first is
        // converted with sample rate and frame shift, the second with bins per kHz and a shift of
        // 1. Swapping the pairs would write wrong numbers under the right keys.
        text += iniParamLines(psType->ppsTables[0], psSmoothing, smoothingPrefix, 48, psSmoothing->fSampleRate,
                              psSmoothing->iFrameshift);
        text += iniParamLines(psType->ppsTables[1], psSmoothing, smoothingPrefix, 48,
                              TovixAlgCoreCommonSmoothingFrequencyRate(psSmoothing), 1);
        text += crlf;
    }
    return text;
}

// ------------------------------------------------------------ calculation page

TabAlgoStructureTovixCommonSnrestCalc::TabAlgoStructureTovixCommonSnrestCalc(tTovixAlgCoreCommonSnrestCalc* psCalc,
                                                                             TovixWidget* pParentTovixWidget,
                                                                             QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_snr_estimation_calc.html")),
      m_psCalc(psCalc)
{
    // The calculation must not be null: its fields are bound below. Its smoothing may be missing.
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    // Lets the inner widget grow with the scroll area; scroll bars appear when the area gets
    // smaller than the content needs.
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget;
    QGridLayout* pGrid = new QGridLayout(pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Parmeters"));
    QGridLayout* pGroupGrid = new QGridLayout(pGroup);
    pGroupGrid->addWidget(new QLabel(QStringLiteral("Threshold for speech activity in dB:")), 0, 0);
    // Bound to the linear field with an amplitude scale, so the user edits dB from -150 to 20 in
    // steps of 1 while the module keeps its linear value.
    m_pThreshold = new TovixGuiSpinBox(&psCalc->fSpeechActivityThreshold, TOVIX_SCALE_AMPLITUDE_DB,
                                       psCalc->iFrameshift, psCalc->fSampleRate, -150.0f, 20.0f, 1.0f);
    m_pThreshold->updateValue();
    pGroupGrid->addWidget(m_pThreshold, 0, 1);
    pGrid->addWidget(pGroup, 0, 0, Qt::AlignTop);
    // Without a smoothing the pointer stays null, and smoothingBox() then returns null.
    if (psCalc->psSmoothing != nullptr)
    {
        m_pSmoothing = new AlgstructCommonSmoothingSettingsGroupBox(psCalc->psSmoothing);
        pGrid->addWidget(m_pSmoothing, 0, 1, Qt::AlignTop);
    }
    // Set after the inner widget has its layout, as QScrollArea requires for the content to become
    // visible. The scroll area takes ownership of the widget.
    pScroll->setWidget(pInner);
    pLayout->addWidget(pScroll);
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixCommonSnrest::TabAlgoStructureTovixCommonSnrest(tTovixAlgCoreCommonSnrest* psSnrest,
                                                                     TovixWidget* pParentTovixWidget,
                                                                     QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_snr_estimation.html")),
      m_psSnrest(psSnrest)
{
    tTovixAlgCoreCommonSnrest* ps = psSnrest;
    m_pTabs = new TovixTabWidget(this);
    // Read once: the pages and the diagram reflect the module's input type and switches as they
    // are at construction.
    const bool bTimeSignals = ps->eSnrEstimationType == TOVIX_SNREST_INPUT_TIME_SIGNALS;
    QWidget* pFbPage = nullptr;
    QWidget* pCalcPage = nullptr;
    // The filterbank page needs all three conditions; with spectra as input it is left out even if
    // a filterbank exists. The page pointer then stays null.
    if (ps->bAnaFBEnabled && ps->psAnaFB != nullptr && bTimeSignals)
    {
        pFbPage = new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFB, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(pFbPage, QStringLiteral("Analysis filterbank"));
    }
    // Independent of the input type, since both kinds of input end in the calculation.
    if (ps->bSnrCalcEnabled && ps->psSnrCalc != nullptr)
    {
        pCalcPage = new TabAlgoStructureTovixCommonSnrestCalc(ps->psSnrCalc, this, nullptr);
        m_pTabs->addTab(pCalcPage, QStringLiteral("SNR calculation"));
    }

    m_pOverview = new TabAlgoStructureCommonOverviewGui(2, 2, m_pTabs, QString(), this, nullptr);
    const QString on = QStringLiteral("On");
    // Taken from the calculation's own activation flag, not from the estimation's switch that
    // decides whether the page exists.
    T_BOOL* pbCalc = ps->psSnrCalc != nullptr ? &ps->psSnrCalc->bActive : nullptr;
    const QString inputs = bTimeSignals ? QStringLiteral("signals") : QStringLiteral("spectra");
    // Horizontal place of the calculation block. With time signals the filterbank takes 0 and its
    // check box 1, so the calculation moves to 2 and its check box to 3; with spectra they sit at
    // 0 and 1.
    double xCalc = 0.0;
    if (bTimeSignals)
    {
        m_pOverview->addPushButton(this, QStringLiteral("Analysis\nfilterbank"), QStringLiteral("Analysis\nfb."),
                                   ps->bAnaFBEnabled != 0, pFbPage, 0, 0, 0, 0, 1, 3);
        m_pOverview->addCheckBox(this, ps->psAnaFB != nullptr ? &ps->psAnaFB->bActive : nullptr, 1, 0, 0, 0, on,
                                 QString());
        xCalc = 2.0;
    }
    m_pOverview->addPushButton(this, QStringLiteral("SNR\ncalculation"), QStringLiteral("SNR\ncalc."),
                               ps->bSnrCalcEnabled != 0, pCalcPage, xCalc, 0, 0, 0, 1, 3);
    m_pOverview->addCheckBox(this, pbCalc, xCalc + 1, 0, 0, 0, on, QString());
    // Two labels at the same place form one caption, the upper aligned to the top and the lower to
    // the bottom, such as Speech over signals. Speech runs at height 0.5 and noise at 2.5.
    m_pOverview->addLabel(QStringLiteral("Speech"), QStringLiteral("Speech"), Qt::AlignTop, -1, 0.5, 0, 0);
    m_pOverview->addLabel(inputs, inputs, Qt::AlignBottom, -1, 0.5, 0, 0);
    m_pOverview->addLabel(QStringLiteral("Noise"), QStringLiteral("Noise"), Qt::AlignTop, -1, 2.5, 0, 0);
    m_pOverview->addLabel(inputs, inputs, Qt::AlignBottom, -1, 2.5, 0, 0);
    // The inputs run from -1 to the first block at 0, whichever block that is.
    m_pOverview->addConnector(0, 6, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    m_pOverview->addConnector(0, 6, -1, 2.5, 0, 0, 0, 2.5, 0, 0, true);
    if (bTimeSignals)
    {
        // These join the filterbank to the calculation, from 1 to 2, at the same two heights as
        // the inputs. With spectra there is just one block and nothing to join.
        m_pOverview->addConnector(0, 6, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
        m_pOverview->addConnector(0, 6, 1, 2.5, 0, 0, 2, 2.5, 0, 0, true);
    }
    // Inserted last but in first place, which moves the detail pages back by one. Selecting index
    // 0 explicitly makes the diagram the page shown at start.
    m_pTabs->insertTab(0, m_pOverview, QStringLiteral("Main"));
    m_pTabs->setCurrentIndex(0);
}

// ------------------------------------------------------------ parameter object

TovixAlgstructCommonSnrest::TovixAlgstructCommonSnrest(tTovixAlgCoreCommonSnrest* psSnrest,
                                                       TovixPlotterCategory* pParent)
    : m_psSnrest(psSnrest)
{
    // Without a calculation there is nothing to plot: the object still serves the INI writer, and
    // scenario() returns null.
    tTovixAlgCoreCommonSnrestCalc* psCalc = psSnrest->psSnrCalc;
    if (psCalc == nullptr)
        return;
    const int N = psCalc->iNumChannels;
    // The spectra are laid out as channels by bins, while the mean has one value per channel and
    // so a single dimension.
    const tTovixAlgCoreSalDim asBins[2] = {{TOVIX_SAL_AXIS_CHANNEL, N}, {TOVIX_SAL_AXIS_SUBBAND, psCalc->iNumBins}};
    const tTovixAlgCoreSalDim asMean[1] = {{TOVIX_SAL_AXIS_CHANNEL, N}};
    struct tEntry
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
        int iDims;
        const tTovixAlgCoreSalDim* psDims;
    };
    const tEntry entries[] = {
        {psCalc->ppfSnrEst, "ppfSnrEst", "SNR estimation", 2, asBins},
        {psCalc->pfSnrEstMean, "pfSnrEstMean", "Mean SNR", 1, asMean},
        {psCalc->ppfNoiseSmoothedMag, "ppfNoiseSmoothedMag", "Noise smoothed mag.", 2, asBins},
        {psCalc->ppfSpeechSmoothedMag, "ppfSpeechSmoothedMag", "Speech smoothed mag.", 2, asBins},
    };
    // Registration comes before the scenario is created. A failure returns early, so no scenario
    // with missing signals appears, but earlier registrations stay in place.
    for (const tEntry& e : entries)
        if (TovixAlgCoreSalAddSignal(e.pvData, psCalc->psMemManagement, e.pcName, e.pcDescription,
                                     psCalc->fSampleRate, psCalc->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND, e.iDims,
                                     e.psDims) != 0)
            return;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("SNR estimation"), pParent, true,
                                           pParent != nullptr ? pParent->getRoot() : nullptr);
    // Refers to a signal by memory context and buffer address, the same pair it was registered
    // with.
    for (const tEntry& e : entries)
        m_pScenario->addSignal(psCalc->psMemManagement, e.pvData);
    // Puts the lower end of the axis 20 dB below the threshold: a linear 0.01 is -40 dB and gives
    // -60. It is computed once, so later edits of the threshold do not move it.
    m_pScenario->setYAxisLogMin(
        static_cast<float>(20.0 * std::log10(static_cast<double>(psCalc->fSpeechActivityThreshold)) - 20.0));
}
