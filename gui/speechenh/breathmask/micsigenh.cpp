/*
 * Connects the microphone enhancement stages of the breathing mask to the plotter, the ini file
 * and the GUI. The parameter object first registers stage signals and then builds plot scenarios
 * that refer to them by address; later it writes the stages' settings as ini text. The tab builds
 * a page for each usable stage and afterwards an overview whose blocks open those pages. Controls
 * edit the core structs in place, and the suppression page also refreshes the dB copies of its
 * linear values. Stages are optional, so pointers and enabled flags decide what gets built.
 */
#include "gui/speechenh/breathmask/micsigenh.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStringList>

#include <cmath>
#include <vector>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "core/common/noiseest.h"
#include "core/runtime/sal.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"
#include "core/speechenh/breathmask/specshift.h"
#include "gui/common/noiseest.h"
#include "gui/speechenh/breathmask/breathmask_empty_page.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

namespace
{

// Six blanks that start every line of this module's ini text.
const char* const kIndent = "      ";

// Loudspeaker l's decay into microphone 0 (dB/s) with its label, placed in
// row iRow from column iColumn of the grid; returns the spin box.
TovixGuiSpinBox* addDecayRow(tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps, int l, QGridLayout* pGrid,
                             QWidget* pParent, int iRow, int iColumn)
{
    // Callers must make sure that the decay matrix exists, that l is a valid loudspeaker and that
    // there is at least one microphone, as none of this is tested here. The frameshift and sample
    // rate let the box convert between the factor per frame in the field and dB per second on the
    // screen.
    TovixGuiSpinBox* pBox = new TovixGuiSpinBox(&ps->ppfDecayFactor[l][0], TOVIX_SCALE_FACTOR_DB_PER_S,
                                                ps->iFrameshift, ps->fSampleRate, -100.0f, 0.0f, 0.01f);
    pBox->setParent(pParent);
    // The precision is set before the value is shown, because QDoubleSpinBox rounds a value to the
    // decimals in force when it is set.
    pBox->setDecimals(2);
    pBox->updateValue();
    pGrid->addWidget(pBox, iRow, iColumn);
    pGrid->addWidget(new QLabel(QStringLiteral("Decay factor Lsp %1 [dB/s]").arg(l), pParent), iRow, iColumn + 1);
    return pBox;
}

}  // namespace

// ------------------------------------------------------------ parameter object

TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh::TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh(
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    // 1.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Microphone signal enhancement"), pParent, true,
                                           pParent != nullptr ? pParent->getRoot() : nullptr);
    // Folding the flag into the pointer lets the steps below test for null alone; a stage that is
    // allocated but disabled is treated as missing.
    tTovixAlgCoreCommonNoiseest* psNoiseest = ps->bNoiseestEnabled ? ps->psNoiseest : nullptr;
    // 2.
    if (psNoiseest != nullptr)
        m_pNoiseest = new TovixAlgstructCommonNoiseest(psNoiseest, m_pCategory);
    // 3.
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* psDet = ps->bBreathdetEnabled ? ps->psBreathdet : nullptr;
    if (psDet != nullptr)
    {
        // The features are a matrix of channels by features. They are registered as a signal but
        // not used in a scenario built here.
        const tTovixAlgCoreSalDim asFeatureDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, psDet->iNumChannels},
                                                      {TOVIX_SAL_AXIS_SUBBAND, psDet->iNumFeatures}};
        // The breathing decision is one integer for the whole stage, so it is described as a
        // single channel whatever the number of microphones.
        const tTovixAlgCoreSalDim asDecisionDims[1] = {{TOVIX_SAL_AXIS_CHANNEL, 1}};
        TovixAlgCoreSalAddSignal(psDet->ppfFeatures, psDet->psMemManagement, "ppfFeatures", "Features",
                                 psDet->fSampleRate, psDet->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                 TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2, asFeatureDims);
        // A failed registration ends the constructor but leaves a usable object: the noise
        // estimation object already exists, so the ini text is still complete, and just the plot
        // scenarios are not built.
        if (TovixAlgCoreSalAddSignal(&psDet->iBreathing, psDet->psMemManagement, "iBreathing", "Breathing",
                                     psDet->fSampleRate, psDet->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                     TOVIX_SAL_TYPE_INT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1,
                                     asDecisionDims) != 0)
            return;
    }
    struct Entry
    {
        void* pvData;
        const char* pcName;
        const char* pcDescription;
    };
    // 4.
    bool bNoise = false;
    // Both spectra are required, because the scenario further down plots them together; without
    // either one, no noise plot is set up.
    if (psNoiseest != nullptr && psNoiseest->ppfNoiseEstMag != nullptr && psNoiseest->ppfSmoothedMag != nullptr)
    {
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, psNoiseest->iNumChannels},
                                               {TOVIX_SAL_AXIS_SUBBAND, psNoiseest->iNumSubbands}};
        const Entry asEntries[] = {{psNoiseest->ppfNoiseEstMag, "NoiseEst", "NoiseEst"},
                                   {psNoiseest->ppfSmoothedMag, "SmoothedMag", "SmoothedMag"}};
        // Set ahead of the registrations, yet reliable later on: a failure in the loop returns at
        // once, so reaching the scenario step with this flag set means that both signals are
        // registered.
        bNoise = true;
        for (const Entry& e : asEntries)
            if (TovixAlgCoreSalAddSignal(e.pvData, psNoiseest->psMemManagement, e.pcName, e.pcDescription,
                                         psNoiseest->fSampleRate, psNoiseest->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_SUBBAND, 2,
                                         asDims) != 0)
                return;
    }
    // 5.
    tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* psSupp =
        ps->bNoisefeedbsuppEnabled ? ps->psNoisefeedbsupp : nullptr;
    if (psSupp != nullptr)
    {
        // The two attenuation matrices share one shape, microphones by subbands, so one
        // description serves both registrations.
        const tTovixAlgCoreSalDim asDims[2] = {{TOVIX_SAL_AXIS_CHANNEL, psSupp->iNumMics},
                                               {TOVIX_SAL_AXIS_SUBBAND, psSupp->iNumSubbands}};
        const Entry asEntries[] = {{psSupp->ppfAttFactorBreath, "ppfAttFactorBreath", "Breathing AttFactor"},
                                   {psSupp->ppfAttFactorNoiseFeedback, "ppfAttFactorNoiseFeedback",
                                    "Noise and Feedback AttFactor"}};
        // As above, a failure here leaves before any scenario is created, so no plot is built from
        // a partly registered set.
        for (const Entry& e : asEntries)
            if (TovixAlgCoreSalAddSignal(e.pvData, psSupp->psMemManagement, e.pcName, e.pcDescription,
                                         psSupp->fSampleRate, psSupp->iFrameshift, TOVIX_SAL_KIND_SIGNAL,
                                         TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY, 2,
                                         asDims) != 0)
                return;
    }
    // 6.
    if (bNoise)
    {
        m_pNoiseScenario = new TovixPlotterScenario(QStringLiteral("NoiseEst"), m_pCategory, true,
                                                    m_pCategory->getRoot());
        m_pNoiseScenario->setPlotSetting(6);
        struct Source
        {
            tTovixAlgCoreMemManagement* psMem;
            void* pv;
        };
        // Signals are identified by the memory management and data address under which they were
        // registered, so these pairs must match the registrations above exactly.
        std::vector<Source> sources = {{psNoiseest->psMemManagement, psNoiseest->ppfNoiseEstMag},
                                       {psNoiseest->psMemManagement, psNoiseest->ppfSmoothedMag}};
        // The attenuation factors join the noise plot when suppression exists. The scenario then
        // offers four signals, otherwise two.
        if (psSupp != nullptr)
        {
            sources.push_back({psSupp->psMemManagement, psSupp->ppfAttFactorBreath});
            sources.push_back({psSupp->psMemManagement, psSupp->ppfAttFactorNoiseFeedback});
        }
        int iChannel = 0;
        for (const Source& src : sources)
        {
            // A negative result means that the signal was not added. It is skipped without using
            // up a plot channel: if the first source fails, the second one still lands on channel
            // 0.
            const int s = m_pNoiseScenario->addSignal(src.psMem, src.pv);
            if (s < 0)
                continue;
            m_pNoiseScenario->setSignalDisplayMode(s, 2);
            // A scenario with fewer channels than sources keeps the surplus signals in its list,
            // without a channel assigned to them here.
            if (iChannel < m_pNoiseScenario->getNumChannels())
                m_pNoiseScenario->setChannelSignal(iChannel, s);
            ++iChannel;
        }
    }
    // 7.
    if (psDet != nullptr)
    {
        // This scenario depends on breathing detection alone, so it also appears when noise
        // estimation is missing.
        m_pBreathScenario = new TovixPlotterScenario(QStringLiteral("Breathing"), m_pCategory, true,
                                                     m_pCategory->getRoot());
        m_pBreathScenario->setPlotSetting(1);
        // The address must be that of iBreathing itself, the same one that was registered above,
        // because the lookup goes by address and not by name.
        const int s = m_pBreathScenario->addSignal(psDet->psMemManagement, &psDet->iBreathing);
        if (s >= 0)
        {
            m_pBreathScenario->setSignalDisplayMode(s, 0);
            if (m_pBreathScenario->getNumChannels() > 0)
                m_pBreathScenario->setChannelSignal(0, s);
        }
        m_pBreathScenario->setYAxisLinMin(-1.2f);
        m_pBreathScenario->setYAxisLinMax(4.0f);
    }
}

TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh::~TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh()
{
    // This object owns the noise estimation's parameter object. Without noise estimation the
    // pointer is null, which delete accepts.
    delete m_pNoiseest;
}

namespace
{

// The per-pair decay of the feedback estimation without reverberation, in
// dB per second (the tab's unit and the reader's), loudspeakers outer.
QString feedbackDecayLines(const tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps, const QString& qIndent)
{
    QString text;
    // An empty text is the answer when the stage is missing, when it runs with reverberation or
    // when the matrix is not allocated, so the caller can append the result unconditionally.
    if (ps == nullptr || ps->bReverberation || ps->ppfDecayFactor == nullptr)
        return text;
    // Table 1 is the one that generateIniText leaves out for this stage; the two places must keep
    // naming the same table, or the decays would be written twice or not at all.
    const IniParamWriter w(TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType()->ppsTables[1], ps);
    for (int l = 0; l < ps->iNumLsps; ++l)
        for (int m = 0; m < ps->iNumMics; ++m)
        {
            // The factor applies per frame, so the dB value is scaled by frames per second. With
            // 16000 Hz and a frameshift of 128 there are 125 frames per second, and a factor of
            // 0.99 gives 20 * 125 * log10(0.99), about -10.912 dB/s. Zero or a negative factor has
            // no logarithm and is written as -300.
            const double dFactor = TovixAlgCoreFieldLoad(&ps->ppfDecayFactor[l][m]);
            // The factor is a float: its dB per second carry an error near
            // 1e-4, kept out of the text by rounding to thousandths.
            double dDbPerS =
                dFactor > 0.0 ? 20.0 * double(ps->fSampleRate) / double(ps->iFrameshift) * std::log10(dFactor) : -300.0;
            dDbPerS = std::round(dDbPerS * 1000.0) / 1000.0;
            // Six significant digits keep the thousandths for magnitudes below 1000. Short numbers
            // are filled up to three characters, so 0 is written with two blanks in front, and
            // longer ones are not cut.
            text += w.lineWithValue(qIndent, &ps->ppfDecayFactor[l][m],
                                    QString::number(dDbPerS, 'g', 6).rightJustified(3, QLatin1Char(' ')));
        }
    return text;
}

}  // namespace

// Sections follow a fixed order: activation, noise estimation, then the remaining stages. Missing
// stages leave out their whole section, heading included, and the struct is read at the time of
// the call.
QString TovixAlgstructSpeechenhBreathmaskSigenhMicsigenh::generateIniText() const
{
    const QString I = QString::fromLatin1(kIndent);
    const QString crlf = iniLineBreaks(1);
    QString text;
    // 1.  (The key is spelled as the module reads it.)
    text += iniSectionHeader(I, QStringLiteral("Microphone signal enhancement module activation"));
    text += IniParamWriter(TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType()->ppsTables[0], m_ps)
                .line(I, &m_ps->bActive) +
            crlf;
    // 2.
    if (m_pNoiseest != nullptr)
    {
        // The noise estimation gets its heading assembled by hand, with a rule of 110 dashes above
        // and below the title, and its keys from its own parameter object with a prefix naming the
        // place in the module tree.
        const QString rule = I + QStringLiteral("%") + QString(110, QLatin1Char('-')) + crlf;
        text += rule;
        text += I + QStringLiteral("% Noise estimation ") + crlf;
        text += rule;
        text += m_pNoiseest->writeNoiseestIniSection(QString(), QStringLiteral("Sigenh Micsigenh "), I);
        text += crlf;
    }
    // 3. - 6.  The keys of each further stage that exists, from its own
    // parameter tables (the per-subband decays of the feedback estimation
    // are not written: without them it takes its defaults; its per-pair
    // decays follow its settings in a layout of their own).
    struct Stage
    {
        // The untyped pointer lets stages of different struct types share one loop; the type
        // descriptor beside it supplies the tables that give the fields their meaning, so the two
        // must belong together.
        const void* pvStage;
        const tTovixAlgCoreModuleType* psType;
        const char* pcTitle;
    };
    // Existence of the struct decides here, not the enabled flag that the tab and the plots also
    // look at.
    const Stage stages[] = {
        {m_ps->psFeedbackest, TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType(), "Residual feedback estimation"},
        {m_ps->psBreathdet, TovixAlgCoreSpeechenhBreathmaskBreathdetGetType(), "Breathing detection"},
        {m_ps->psNoisefeedbsupp, TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppGetType(),
         "Noise, feedback and breathing suppression"},
        {m_ps->psSpecshift, TovixAlgCoreSpeechenhBreathmaskSpecshiftGetType(), "Spectral shifting"},
        {m_ps->psSpeccomp, TovixAlgCoreSpeechenhBreathmaskSpeccompGetType(), "Spectral compression"},
    };
    for (const Stage& st : stages)
    {
        // This test has to come before the comparisons with psFeedbackest: if the feedback stage
        // is missing, another missing stage would compare equal to it.
        if (st.pvStage == nullptr)
            continue;
        text += iniSectionHeader(I, QString::fromLatin1(st.pcTitle));
        for (int t = 0; t < st.psType->iNumTables; ++t)
        {
            // Table 1 holds the decays, which feedbackDecayLines writes in dB per second instead
            // of through the general routine.
            if (st.pvStage == m_ps->psFeedbackest && t == 1)
                continue;
            // The lines are produced without an indent, split and indented one by one. Skipping
            // empty parts drops the piece after the last line break, which would otherwise become
            // a line of blanks.
            const QStringList lines =
                iniParamLines(st.psType->ppsTables[t], st.pvStage, QString(), 60).split(crlf, Qt::SkipEmptyParts);
            for (const QString& line : lines)
                text += I + line + crlf;
        }
        if (st.pvStage == m_ps->psFeedbackest)
            text += feedbackDecayLines(m_ps->psFeedbackest, I);
        text += crlf;
    }
    return text;
}

// ------------------------------------------------------------------- tab

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh::TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh(
    tTovixAlgCoreSpeechenhBreathmaskMicsigenh* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_sigenh_micsigenh.html")),
      m_ps(ps)
{
    // The layout first: the tab widget joins the layout its parent has (it
    // would make one of its own otherwise).
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    // The same condition is needed three times, for the page, the overview button and its box, so
    // it is worked out once.
    const bool bNoiseest = ps->bNoiseestEnabled && ps->psNoiseest != nullptr;
    if (bNoiseest)
    {
        m_pNoiseest = new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, m_pTabs);
        m_pTabs->addTab(m_pNoiseest, QStringLiteral("Noise estimation"));
    }
    // The pages of the further stages that exist.  The feedback
    // estimation's page serves only without reverberation (one decay per
    // pair).
    QWidget* pFeedback = nullptr;
    // These stay null for a stage without a page, and the overview blocks take them as they are.
    QWidget* pDetection = nullptr;
    QWidget* pSupp = nullptr;
    QWidget* pShift = nullptr;
    QWidget* pComp = nullptr;
    // With reverberation the page is left out, but the overview block stays enabled, since that
    // depends on the stage and not on its page.
    if (ps->bFeedbackestEnabled && ps->psFeedbackest != nullptr && !ps->psFeedbackest->bReverberation)
    {
        pFeedback = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest(ps->psFeedbackest, this,
                                                                                           m_pTabs);
        m_pTabs->addTab(pFeedback, QStringLiteral("Feedback estimation"));
    }
    if (ps->bBreathdetEnabled && ps->psBreathdet != nullptr)
    {
        pDetection = new TabAlgoStructureTovixBreathingDetection(ps->psBreathdet, this, m_pTabs);
        m_pTabs->addTab(pDetection, QStringLiteral("Breathing detection"));
    }
    if (ps->bNoisefeedbsuppEnabled && ps->psNoisefeedbsupp != nullptr)
    {
        // The suppression page also edits fields of two neighbouring stages. A disabled neighbour
        // is passed as null, and the page then leaves out the controls that belong to it.
        pSupp = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp(
            ps->psNoisefeedbsupp, ps->bFeedbackestEnabled ? ps->psFeedbackest : nullptr,
            ps->bBreathdetEnabled ? ps->psBreathdet : nullptr, this, m_pTabs);
        m_pTabs->addTab(pSupp, QStringLiteral("Noise and feedback suppression"));
    }
    if (ps->bSpecshiftEnabled && ps->psSpecshift != nullptr)
    {
        // Shifting and compression have no settings to show, but their tab gives the overview
        // button something to open.
        pShift = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhEmpty(this, m_pTabs);
        m_pTabs->addTab(pShift, QStringLiteral("Spectral shifting"));
    }
    if (ps->bSpeccompEnabled && ps->psSpeccomp != nullptr)
    {
        pComp = new TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhEmpty(this, m_pTabs);
        m_pTabs->addTab(pComp, QStringLiteral("Spectral compression"));
    }
    // Built after the pages, because its buttons need their pointers; it is moved to the front at
    // the end.
    TabAlgoStructureCommonOverviewGui* p = new TabAlgoStructureCommonOverviewGui(3, 4, m_pTabs, QString(), this, this);
    m_pOverview = p;
    struct Block
    {
        const char* pcWide;
        const char* pcNarrow;
        double x, y, h;
        QWidget* pPage;
        T_BOOL* pbActive;  // null for a stage that does not exist
    };
    // Blocks of stages that exist are enabled and their boxes bound.
    auto on = [](T_BOOL bEnabled, auto* psStage) -> T_BOOL* {
        // The generic pointer parameter lets one helper serve stage structs of different types,
        // provided they have a bActive field. Null tells the overview that the stage is not
        // available.
        return bEnabled && psStage != nullptr ? &psStage->bActive : nullptr;
    };
    // The suppression block has a height of 7, so the signal lines from y = 0.5 to y = 6.5 all
    // meet it.
    const Block asBlocks[] = {
        {"Feedback\nestimation", "Feedb.\nest.", 0, 0, 1, pFeedback, on(ps->bFeedbackestEnabled, ps->psFeedbackest)},
        {"Noise\nestimation", "Noise\nest.", 0, 2, 1, m_pNoiseest, bNoiseest ? &ps->psNoiseest->bActive : nullptr},
        {"Breathing\ndetection", "Breath.\ndetect.", 0, 4, 1, pDetection, on(ps->bBreathdetEnabled, ps->psBreathdet)},
        {"Noise\nand\nfeedback\nsuppression", "Noise\nand\nfeedb.\nsupp.", 2, 0, 7, pSupp,
         on(ps->bNoisefeedbsuppEnabled, ps->psNoisefeedbsupp)},
        {"Spectral\nshifting", "Spec.\nshift.", 4, 0, 1, pShift, on(ps->bSpecshiftEnabled, ps->psSpecshift)},
        {"Spectral\ncompression", "Spec.\ncomp.", 4, 4, 1, pComp, on(ps->bSpeccompEnabled, ps->psSpeccomp)},
    };
    for (const Block& b : asBlocks)
    {
        // One pointer decides both things: a null activation field disables the button and leaves
        // the box beside it unbound.
        p->addPushButton(p, QString::fromUtf8(b.pcWide), QString::fromUtf8(b.pcNarrow), b.pbActive != nullptr, b.pPage,
                         b.x, b.y, 0, 0, 1, b.h);
        p->addCheckBox(p, b.pbActive, b.x + 1, b.y, 0, 0, QStringLiteral("On"), QString());
    }
    struct Line
    {
        int iOrientation;
        double x1, y1, x2, y2;
    };
    // The vertical line at x = -0.5 starts from the microphone line at y = 6.5 and feeds the noise
    // estimation at 2.5 and the breathing detection at 4.5. The last column of arrows ends at x =
    // 6, where the output labels stand.
    const Line asLines[] = {{0, -1, 0.5, 0, 0.5},   {0, -1, 6.5, 2, 6.5},   {0, -0.5, 2.5, 0, 2.5},
                            {0, -0.5, 4.5, 0, 4.5}, {0, 1, 0.5, 2, 0.5},    {0, 1, 2.5, 2, 2.5},
                            {0, 1, 4.5, 2, 4.5},    {0, 3, 0.5, 4, 0.5},    {0, 5, 0.5, 6, 0.5},
                            {0, 3, 2.5, 6, 2.5},    {0, 3, 4.5, 4, 4.5},    {0, 5, 4.5, 6, 4.5},
                            {0, 3, 6.5, 6, 6.5},    {1, -0.5, 2.5, -0.5, 6.5}};
    // Horizontal lines end in an arrow (kind 6), the vertical one is plain
    // (kind 8).
    for (const Line& l : asLines)
        p->addConnector(l.iOrientation, l.iOrientation == 0 ? 6 : 8, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
    struct Label
    {
        const char* pcWide;
        const char* pcNarrow;
        int iAlign;
        double x, y;
    };
    const int iLeftTop = Qt::AlignLeft | Qt::AlignTop, iLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
    const int iRightTop = Qt::AlignRight | Qt::AlignTop, iRightBottom = Qt::AlignRight | Qt::AlignBottom;
    // Labels come in pairs with the same coordinates, one aligned to the top and one to the
    // bottom, which leaves the signal line between them. Their y values must follow those of
    // asLines.
    const Label asLabels[] = {
        {"Loudspeaker", "Loudsp.", iLeftTop, -1, 0.5},
        {"spectrum", "spec.", iLeftBottom, -1, 0.5},
        {"Microphone", "Mic.", iLeftTop, -1, 6.5},
        {"spectrum", "spec.", iLeftBottom, -1, 6.5},
        {"Enh. microphone", "Enh. mic.", iRightTop, 5.93, 0.5},
        {"spec. for lsp.", "spec.", iRightBottom, 5.93, 0.5},
        {"Noise", "Noise", iRightTop, 5.93, 2.5},
        {"estimation", "est.", iRightBottom, 5.93, 2.5},
        {"Radio uplink", "Radio", iRightTop, 5.93, 4.5},
        {"spectrum", "uplink", iRightBottom, 5.93, 4.5},
        {"Recognition", "Recog.", iRightTop, 5.93, 6.5},
        {"spectrum", "spec.", iRightBottom, 5.93, 6.5},
    };
    for (const Label& l : asLabels)
        p->addLabel(QString::fromUtf8(l.pcWide), QString::fromUtf8(l.pcNarrow), l.iAlign, l.x, l.y, 0, 0);
    // Both updates need the full set of connectors, so they follow the loops that add them.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    m_pTabs->insertTab(0, p, QStringLiteral("Main"));
    // The first page added became current on its own, so the overview has to be selected
    // explicitly.
    m_pTabs->setCurrentWidget(p);
}

// The title must match the tab text exactly, including case. A stage without a page gives null, so
// callers have to test the result; "Main" returns the overview.
QWidget* TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenh::page(const QString& qTitle) const
{
    for (int i = 0; i < m_pTabs->count(); ++i)
        if (m_pTabs->tabText(i) == qTitle)
            return m_pTabs->widget(i);
    return nullptr;
}

// ------------------------------------------------------------- stage pages

TabAlgoStructureTovixBreathingDetection::TabAlgoStructureTovixBreathingDetection(
    tTovixAlgCoreSpeechenhBreathmaskBreathdet* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_sigenh_micsigenh_breathdet.html")),
      m_ps(ps)
{
    QWidget* pInner = nullptr;
    QVBoxLayout* pInnerLayout = flushScrollPageLayout<QVBoxLayout>(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Code books "), pInner);
    pInnerLayout->addWidget(pGroup);
    QGridLayout* G = new QGridLayout(pGroup);
    G->setRowMinimumHeight(0, 10);
    G->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 6, 2);
    const char* const labels[4] = {"Breathing_in codebook", "Breathing_out codebook", "Breathing_In threshold",
                                   "Breathing_Out threshold"};
    // Label r goes to row r + 1. The controls below use the same rows, 1 and 2 for the boxes and 3
    // and 4 for the thresholds, so the order of the labels must not change alone.
    for (int r = 0; r < 4; ++r)
        G->addWidget(new QLabel(QString::fromLatin1(labels[r]), pGroup), r + 1, 0);
    m_pIn = new QCheckBox(QStringLiteral("Active"), pGroup);
    // These are plain check boxes, so the state is copied in by hand. Doing this before the
    // connection keeps the setup from writing the value back to the core.
    m_pIn->setChecked(ps->bBreathingInCodebookActive != 0);
    connect(m_pIn, &QCheckBox::toggled, this, &TabAlgoStructureTovixBreathingDetection::activateInBreathingCodebook);
    m_pOut = new QCheckBox(QStringLiteral("Active"), pGroup);
    m_pOut->setChecked(ps->bBreathingOutCodebookActive != 0);
    connect(m_pOut, &QCheckBox::toggled, this,
            &TabAlgoStructureTovixBreathingDetection::activateOutBreathingCodebook);
    G->addWidget(m_pIn, 1, 3);
    G->addWidget(m_pOut, 2, 3);
    TovixGuiSpinBox* apBoxes[2] = {};
    // The order of the two fields matches the label rows and the two members assigned after the
    // loop.
    T_FLOAT* apf[2] = {&ps->fBreathingInThreshold, &ps->fBreathingOutThreshold};
    for (int i = 0; i < 2; ++i)
    {
        apBoxes[i] = new TovixGuiSpinBox(apf[i], TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate, 0.0f, 100.0f,
                                         0.1f);
        // The box is created without a parent and gets one here, which also hands its deletion to
        // Qt.
        apBoxes[i]->setParent(pGroup);
        apBoxes[i]->setDecimals(1);
        apBoxes[i]->updateValue();
        G->addWidget(apBoxes[i], i + 3, 3);
    }
    m_pInThreshold = apBoxes[0];
    m_pOutThreshold = apBoxes[1];
}

void TabAlgoStructureTovixBreathingDetection::activateInBreathingCodebook(bool bActive)
{
    // Stores exactly 0 or 1 through the shared-field helper. No commit follows, as the switch is a
    // single field.
    TovixAlgCoreFieldStore(&m_ps->bBreathingInCodebookActive, T_BOOL(bActive ? 1 : 0));
}

void TabAlgoStructureTovixBreathingDetection::activateOutBreathingCodebook(bool bActive)
{
    TovixAlgCoreFieldStore(&m_ps->bBreathingOutCodebookActive, T_BOOL(bActive ? 1 : 0));
}

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest::
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhFeedbackest(
        tTovixAlgCoreSpeechenhBreathmaskFeedbackest* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_micsigenh_feedest.html"))
{
    QWidget* pInner = nullptr;
    QGridLayout* pInnerGrid = flushScrollPageLayout<QGridLayout>(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Parameters"), pInner);
    pInnerGrid->addWidget(pGroup, 0, 0);
    pInnerGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 2);
    QGridLayout* G = new QGridLayout(pGroup);
    G->setAlignment(Qt::AlignTop);
    G->setRowMinimumHeight(0, 10);
    G->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 2);
    // Without a microphone or a decay matrix there is nothing to bind, and addDecayRow would index
    // into missing data. The page then shows an empty group box.
    if (ps->iNumMics < 1 || ps->ppfDecayFactor == nullptr)
        return;
    // At most two loudspeakers get a row, each for microphone 0; further loudspeakers and
    // microphones have no control on this page.
    for (int l = 0; l < 2 && l < ps->iNumLsps; ++l)
        m_apDecay[l] = addDecayRow(ps, l, G, pGroup, l, 0);
}

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhEmpty::TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhEmpty(
    TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    breathmaskEmptyPage(this);
}

TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp::
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp(
        tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp* ps, tTovixAlgCoreSpeechenhBreathmaskFeedbackest* psFeedback,
        tTovixAlgCoreSpeechenhBreathmaskBreathdet* psDetection, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_breath_mask_micsigenh_supp.html")),
      m_ps(ps)
{
    QWidget* pInner = nullptr;
    QGridLayout* pMain = flushScrollPageLayout<QGridLayout>(this, &pInner);
    pMain->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 3);
    // Parameters.
    QGroupBox* pParams = new QGroupBox(QStringLiteral("Parameters"), pInner);
    pMain->addWidget(pParams, 0, 0);
    QGridLayout* G = new QGridLayout(pParams);
    G->setAlignment(Qt::AlignTop);
    G->setRowMinimumHeight(0, 10);
    G->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 2);
    struct Row
    {
        // The last member marks fields that belong to the breathing detection and not to the
        // suppression stage, which matters when the sample rate and frameshift are picked.
        const char* pcLabel;
        T_FLOAT* pf;
        int iScale;
        float fMin, fMax;
        bool bDetection;
    };
    // Overestimations are power ratios and floors are amplitudes, so the same 20 dB stands for a
    // factor of 100 in the first case and 10 in the second. The row order fixes both the grid row
    // and the index in m_apParameters.
    const Row rows[7] = {
        {"Overestimation noise suppression [dB]", &ps->fOverestNoise, TOVIX_SCALE_POWER_DB, 0.0f, 60.0f, false},
        {"Overestimation feedback suppression [dB]", &ps->fOverestFeedback, TOVIX_SCALE_POWER_DB, -100.0f, 100.0f,
         false},
        {"Overestimation breathing suppression [dB]", &ps->fOverestBreathing, TOVIX_SCALE_POWER_DB, 0.0f, 100.0f,
         false},
        {"Spectral floor Breathing [dB]", &ps->fFloorBreathing, TOVIX_SCALE_AMPLITUDE_DB, -100.0f, 0.0f, false},
        {"Spectral floor NoiseFeedback [dB]", &ps->fFloorNoiseFeedback, TOVIX_SCALE_AMPLITUDE_DB, -100.0f, 0.0f,
         false},
        {"Noise Gain Im [dB]", psDetection ? &psDetection->fComfortNoiseIm : nullptr, TOVIX_SCALE_AMPLITUDE_DB,
         -100.0f, 0.0f, true},
        {"Noise Gain Re [dB]", psDetection ? &psDetection->fComfortNoiseRe : nullptr, TOVIX_SCALE_AMPLITUDE_DB,
         -100.0f, 0.0f, true},
    };
    for (int r = 0; r < 7; ++r)
    {
        // The two noise gain rows drop out when breathing detection is missing. This test also
        // protects the next lines, which read psDetection for exactly those rows.
        if (rows[r].pf == nullptr)
            continue;
        const int F = rows[r].bDetection ? psDetection->iFrameshift : ps->iFrameshift;
        const float fs = rows[r].bDetection ? psDetection->fSampleRate : ps->fSampleRate;
        TovixGuiSpinBox* pBox =
            new TovixGuiSpinBox(rows[r].pf, rows[r].iScale, F, fs, rows[r].fMin, rows[r].fMax, 0.5f);
        pBox->setParent(pParams);
        pBox->setDecimals(1);
        // The value is shown before the signal is connected, so opening the page does not
        // recompute the configured dB values.
        pBox->updateValue();
        G->addWidget(pBox, r, 0);
        G->addWidget(new QLabel(QString::fromLatin1(rows[r].pcLabel), pParams), r, 1);
        // The slot reads the linear fields, so it must run after the box has written its own. It
        // is connected for the noise gains too, where it merely recomputes the same results.
        connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp::updateConfiguredValues);
        m_apParameters[r] = pBox;
    }
    // Active flags.
    QGroupBox* pFlags = new QGroupBox(QStringLiteral("Active flags"), pInner);
    pMain->addWidget(pFlags, 0, 1);
    QGridLayout* A = new QGridLayout(pFlags);
    A->setAlignment(Qt::AlignTop);
    A->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 4);
    struct Flag
    {
        const char* pcText;
        T_BOOL* pb;
    };
    // The first three switches belong to the suppression stage; the last two exist only together
    // with the breathing detection.
    const Flag flags[5] = {{"Noise suppression Active", &ps->bNoiseSupp},
                           {"Feedback suppression Active", &ps->bFeedbackSupp},
                           {"Breathing suppression Active", &ps->bBreathingSupp},
                           {"Breathing in to comfort noise Active",
                            psDetection ? &psDetection->bComfortNoiseIn : nullptr},
                           {"Breathing out to comfort noise Active",
                            psDetection ? &psDetection->bComfortNoiseOut : nullptr}};
    for (int r = 0; r < 5; ++r)
    {
        if (flags[r].pb == nullptr)
            continue;
        A->addWidget(new TovixGuiCheckBox(QString::fromLatin1(flags[r].pcText), flags[r].pb, pFlags), r + 1, 1);
        // Counts the boxes really created: three without breathing detection, five with it.
        ++m_iFlags;
    }
    // Feedback estimation parameters (microphone 0).
    if (psFeedback == nullptr || psFeedback->bReverberation || psFeedback->ppfDecayFactor == nullptr ||
        psFeedback->iNumMics < 1)
        return;
    QGroupBox* pFe = new QGroupBox(QStringLiteral("Feedback estimation parameters"), pInner);
    pMain->addWidget(pFe, 0, 2);
    QGridLayout* E = new QGridLayout(pFe);
    E->setAlignment(Qt::AlignTop);
    E->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), 4, 6);
    // Limits the controls to the first two loudspeakers, or fewer if fewer exist; with none, the
    // group box stays empty.
    const int L = psFeedback->iNumLsps < 2 ? psFeedback->iNumLsps : 2;
    for (int l = 0; l < L; ++l)
    {
        addDecayRow(psFeedback, l, E, pFe, l + 1, 2);
        // The ring holds delays up to its length; the spin box stays inside.
        TovixGuiSpinBox* pDelay = new TovixGuiSpinBox(&psFeedback->ppiDelayInFrames[l][0], TOVIX_SCALE_INT,
                                                      psFeedback->iFrameshift, psFeedback->fSampleRate, 0,
                                                      psFeedback->piMaxDelay[l] - 1, 1.0f);
        // The delay range ends one below the ring length, so a ring of 20 frames allows 0 to 19.
        pDelay->setParent(pFe);
        pDelay->updateValue();
        // Delays follow the decay rows. One loudspeaker uses row 1 for the decay and row 2 for the
        // delay; two use rows 1 and 2 for the decays and 3 and 4 for the delays.
        const int iRow = L == 1 ? 2 : 3 + l;
        E->addWidget(pDelay, iRow, 2);
        E->addWidget(new QLabel(QStringLiteral("Delay in frames of Lsp %1").arg(l), pFe), iRow, 3);
    }
}

// Derives the configured dB values from the linear fields that the spin boxes edit, all five at
// each change, so it need not know the sender. An overestimation of 4 becomes about 6.02 dB. A
// floor of 0.1 becomes +20 dB, because floors are stored as attenuation. The logarithms need
// positive factors; even -100 dB, the lowest entry on the page, is still above zero.
void TabAlgoStructureTovixSpeechEnhBreathmaskSigenhMicsigenhNoisefeedbsupp::updateConfiguredValues()
{
    // Overestimations are power ratios, floors amplitudes configured as
    // attenuations (positive dB).
    m_ps->fOverestNoiseDb = float(10.0 * std::log10(double(m_ps->fOverestNoise)));
    m_ps->fOverestFeedbackDb = float(10.0 * std::log10(double(m_ps->fOverestFeedback)));
    m_ps->fOverestBreathingDb = float(10.0 * std::log10(double(m_ps->fOverestBreathing)));
    m_ps->fFloorBreathingDb = float(-20.0 * std::log10(double(m_ps->fFloorBreathing)));
    m_ps->fFloorNoiseFeedbackDb = float(-20.0 * std::log10(double(m_ps->fFloorNoiseFeedback)));
}
