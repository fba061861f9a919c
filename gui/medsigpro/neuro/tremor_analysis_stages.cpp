/*
 * Builds the bare tab shared by stages without settings, writes the ini sections of three stages
 * and registers the feature extraction's spectra for plotting. The section text comes from one
 * template, which takes the key and settings table from the stage's type descriptor and the state
 * from its core struct. Registration of the spectra comes before the plot scenario, so a failure
 * leaves the category without a scenario.
 */
#include "gui/medsigpro/neuro/tremor_analysis_stages.h"

#include "app/widgets/overview_page.h"
#include "core/medsigpro/neuro/tremor_analysis_accpreprocessing.h"
#include "core/medsigpro/neuro/tremor_analysis_featureextraction.h"
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/sal.h"
#include "gui/medsigpro/neuro/neuro_overview_parts.h"
#include "gui/medsigpro/neuro/tremor_ini_section.h"
#include "ini/ini_line_break.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

const QString kTremorStageInfoPage = QStringLiteral("qrc:/res/gui_pc_tremor_analysis_overview.html");

// "Module activation", the stage's node line (key padded to 29) and its
// comment line, then two empty lines.
template <typename T>
QString tremorStageSection(const tTovixAlgCoreModuleType* psType, const T* ps, const char* pcComment)
{
    // The type descriptor supplies the rest, so T needs only psMemManagement and bActive, and one
    // body serves the three stage structs.
    return tremorIniActivation(psType->ppsTables[0], ps, ps->psMemManagement, psType->pcKey, &ps->bActive, 29) +
           QString::fromLatin1(pcComment) + kCrLf + kCrLf + kCrLf;
}

// One spectrum in dB of the feature extraction: rows x iLength, recorded
// with frame shift iShift.
int addTremorSpectrum(T_FLOAT** ppf, tTovixAlgCoreMemManagement* psMem, const char* pcName, const char* pcDescription,
                      T_FLOAT fs, int iShift, int iRows, TovixAlgCoreSalAxis eSecond, int iLength)
{
    // Channels come first because ppf holds one row pointer per channel; 2 channels with 40 bins
    // give {channel, 2} and {eSecond, 40}. The result is passed on, and the caller takes non-zero
    // as failure.
    const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, iRows},
                                           {eSecond, iLength}};
    return TovixAlgCoreSalAddSignal(ppf, psMem, pcName, pcDescription, fs, iShift, TOVIX_SAL_KIND_SIGNAL,
                                    TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_DB, TOVIX_SAL_DOMAIN_SUBBAND, 2, asDims);
}

}  // namespace

TovixTremorStageTab::TovixTremorStageTab(TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, kTremorStageInfoPage)
{
    m_pTabs = new TovixTabWidget(this);
    // Parented to this tab, because it is never inserted into m_pTabs and would otherwise have no
    // owner.
    TabAlgoStructureCommonOverviewGui* o =
        new TabAlgoStructureCommonOverviewGui(4, 6, m_pTabs, QString(), this, this);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    locOverviewLabels(o, tr("Accelerometer"), tr("Acc"), tr("signals"), tr("sig."), -1, 0.5);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // The diagram is not one of the (empty) pages: it stays hidden.
    o->hide();
    m_pOverview = o;
}

// bActive is taken from the struct at the call, so the section holds the state at that moment, not
// the one at construction.
QString TovixAlgstructTremorAnalysisAccpreprocessing::generateIniText() const
{
    return tremorStageSection(TovixAlgCoreNeuroTremorAnalysisAccpreprocessingGetType(), m_ps,
                              "% --- Accelerometer preprocessing parameters");
}

QString TovixAlgstructTremorAnalysisClassification::generateIniText() const
{
    return tremorStageSection(TovixAlgCoreNeuroTremorAnalysisClassificationGetType(), m_ps,
                              "% --- FClassification parameters");
}

TovixAlgstructTremorAnalysisFeatureextraction::TovixAlgstructTremorAnalysisFeatureextraction(
    tTovixAlgCoreNeuroTremorAnalysisFeatureextraction* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // Made before the registrations, so category() is set even when scenario() is null.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Feature extraction"), pParent, true, nullptr);
    struct Spectrum
    {
        T_FLOAT** ppf;
        const char* pcName;
        const char* pcDescription;
        int iRows;
        TovixAlgCoreSalAxis eAxis;
        int iShift;
    };
    const Spectrum aSpectra[] = {
        {ps->ppfSmoothedLogShortenedPsdEmg, "ppfSmoothedLogShortenedPsdEmg", "Shortened PSD Log of Smoothed EMG",
         ps->iNumEmgChannels, TOVIX_SAL_AXIS_SUBBAND, ps->iNumShortenedBins},
        {ps->ppfSmoothedLogShortenedPsdAcc, "ppfSmoothedLogShortenedPsdAcc",
         "Shortened PSD Log of Smoothed Accelerometer", ps->iNumAccChannels, TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift},
    };
    // A spectrum without an array or channels is passed over, not counted as a failure: with no
    // EMG channels only the accelerometer's is registered. A failed registration ends construction
    // before the scenario exists.
    for (const Spectrum& s : aSpectra)
        if (s.ppf != nullptr && s.iRows > 0 && addTremorSpectrum(s.ppf, ps->psMemManagement, s.pcName, s.pcDescription,
                                                  ps->fSampleRate, s.iShift, s.iRows, s.eAxis,
                                                  ps->iNumShortenedBins) != 0)
            return;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Signals"), m_pCategory, true, nullptr);
    m_pScenario->setPlotSetting(TOVIX_PLOT_KIND_SPECTRUM);
    m_pScenario->setFrequencyRange(0.0f, 20.0f);
    // Same condition as in the registration loop, so only registered arrays are added. If both
    // were skipped, the scenario exists but is empty.
    for (const Spectrum& s : aSpectra)
        if (s.ppf != nullptr && s.iRows > 0)
            m_pScenario->addSignal(ps->psMemManagement, s.ppf);
}

QString TovixAlgstructTremorAnalysisFeatureextraction::generateIniText() const
{
    // Only the activation is written; the channel and bin counts used for the plots do not enter
    // the text.
    return tremorStageSection(TovixAlgCoreNeuroTremorAnalysisFeatureextractionGetType(), m_ps,
                              "% --- Feature extraction parameters");
}
