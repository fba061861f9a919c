/*
 * Builds the Qt pages that show and edit the live parameters of the public-address system. A
 * factory makes the main page, whose build() creates one page per present and enabled part and
 * then a block diagram that links to them. The part pages follow the same pattern: sub-pages
 * first, then the diagram, because a block takes the finished page pointer and stays disabled when
 * it is null. Controls take their start values from the core structs before their signals are
 * connected, and their slots write edits straight back into the same structs. The noise-reduction
 * page also redraws a curve computed from those values.
 */
#include "gui/speechenh/pas/pas_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

#include "app/layout/gui_layout_settings.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/pas.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/roomeffects.h"
#include "core/speechenh/pas/sigenh.h"
#include "core/speechenh/pas/vad.h"
#include "core/speechenh/speechenh.h"
#include "gui/common/biquad.h"
#include "gui/common/equalizer_peak.h"
#include "gui/common/fd_equalizer.h"
#include "gui/common/filterbank.h"
#include "gui/common/limiter_hybrid.h"
#include "gui/common/noiseest.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Right end of the SNR axis of the noise-reduction plot. The axis and the sample grid in
// updatePlot() both use it, so the curves fill the plot width exactly.
const double kSnrMaxDb = 20.0;
// Upper limit of the VAD smoothing, used for the spin box range and again for the clamp in the
// slot, so the two cannot drift apart.
const double kVadSmoothingMaxDbps = 10000.0;

// Check-box state to the flag: 0 writes 0, 2 writes 1, others nothing.
void storeState(T_BOOL* pbFlag, int iState)
{
    // Qt reports 0 for unchecked, 1 for partially checked and 2 for checked. The partial state has
    // no flag value, so it leaves the core field as it was.
    if (iState == Qt::Unchecked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(0));
    else if (iState == Qt::Checked)
        TovixAlgCoreFieldStore(pbFlag, T_BOOL(1));
}


// One block with its "On" box; the box is disabled without a flag.
void addBlock(TabAlgoStructureCommonOverviewGui* o, const QString& qWide, const QString& qNarrow, QWidget* pPage,
              bool bEnabled, T_BOOL* pbFlag, double x, double y, double w, double h, double xBox, double yBox)
{
    // The block can be clicked only if the part is enabled and its page was really created; either
    // condition alone would leave a block that leads nowhere. The width and height are in grid
    // units, as are x and y.
    o->addPushButton(o, qWide, qNarrow, bEnabled && pPage != nullptr, pPage, x, y, 0, 0, w, h);
    TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, pbFlag, xBox, yBox, 0, 0, QString(), QString());
    // Without a struct there is no flag to write, so the box stays visible to keep the diagram's
    // shape but cannot be toggled.
    if (pBox != nullptr && pbFlag == nullptr)
        pBox->setEnabled(false);
}

// Draws horizontal lines at height y, pairing the two lists by index. With from {-1, 1, 3} and to
// {0, 2, 4} it draws -1 to 0, 1 to 2 and 3 to 4, which are the gaps around blocks of width 1
// placed at x = 0 and 2.
void addConnectors(TabAlgoStructureCommonOverviewGui* o, const std::vector<double>& from,
                   const std::vector<double>& to, double y)
{
    // The loop runs over from and indexes to with the same counter, so to must have at least as
    // many entries.
    for (size_t c = 0; c < from.size(); ++c)
        o->addConnector(0, 6, from[c], y, 0, 0, to[c], y, 0, 0, true);
}

}  // namespace

// ------------------------------------------------------ noise reduction

TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered(
    tTovixAlgCoreSpeechenhPasSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_pas_sigenh_noisered.html")),
      m_ps(psSigenh)
{
    // Read without a null check: psNoiseRed must exist. The signal enhancement page creates this
    // page only after testing that pointer.
    tTovixAlgCoreSpeechenhPasNoiseRed* n = psSigenh->psNoiseRed;
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    // The parameter column keeps a fixed width, so the plot, added later with stretch 1, takes the
    // rest of the page when it is resized.
    pScroll->setFixedWidth(510);
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget(pScroll);
    QVBoxLayout* pColumn = new QVBoxLayout(pContent);
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);

    QGroupBox* pParams = new QGroupBox(tr("Parameters"), pContent);
    QGridLayout* pGrid = new QGridLayout(pParams);
    pGrid->addWidget(new QLabel(tr("On"), pParams), 0, 0);
    pGrid->addWidget(new QLabel(tr("Overestimation (dB)"), pParams), 1, 0);
    pGrid->addWidget(new QLabel(tr("Stationary noise"), pParams), 2, 0);
    pGrid->addWidget(new QLabel(tr("Spectral floor (dB)"), pParams), 3, 0);
    m_pActive = new QCheckBox(pParams);
    m_pActive->setChecked(n->bActive != 0);
    pGrid->addWidget(m_pActive, 0, 1);
    // The start value is computed from the linear factor that is in use, not from the stored dB
    // field: a factor of 1 shows 0 dB, a factor of 2 about 3.01 dB. The logarithm needs a factor
    // above zero.
    m_pOverest = tovixDoubleSpinBox(pParams, -60.0, 20.0, 0.5, 2, 10.0 * std::log10(double(n->fOverestNoise)));
    pGrid->addWidget(m_pOverest, 1, 1);
    m_pComfortNoise = new QCheckBox(tr("Comfort noise injection"), pParams);
    m_pComfortNoise->setChecked(n->bComfortNoise != 0);
    pGrid->addWidget(m_pComfortNoise, 2, 1);
    m_pFloor = tovixDoubleSpinBox(pParams, 0.0, 80.0, 0.5, 2, double(n->fSpectralFloordB));
    pGrid->addWidget(m_pFloor, 3, 1);
    pColumn->addWidget(pParams);

    QGroupBox* pPlotControl = new QGroupBox(tr("Plot control"), pContent);
    QVBoxLayout* pPlotLayout = new QVBoxLayout(pPlotControl);
    // Purely a display switch: it shows or hides the curves and has no counterpart in the core
    // structs.
    m_pPlotControl = new QCheckBox(tr("Stationary noise"), pPlotControl);
    m_pPlotControl->setChecked(true);
    pPlotLayout->addWidget(m_pPlotControl);
    pColumn->addWidget(pPlotControl);
    pColumn->addStretch(1);

    // Two curves share this plot: index 0 for rising SNR and index 1 for falling SNR. updatePlot()
    // fills them and relies on these indices.
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, float(kSnrMaxDb), kPlotPoints, 2, 0, false, true);
    m_pPlot->setAxisTitle(QwtPlot::yLeft, tr("Filter attenuation in dB"));
    m_pPlot->setAxisTitle(QwtPlot::xBottom, tr("SNR in dB"));
    m_pPlot->setDataLabel(0, tr("Stationary noise suppression"));
    pLayout->addWidget(m_pPlot, 1);

    // Connected only after the widgets hold their start values. Connected earlier, setting those
    // values would call the slots and write them back to the core, the dB values rounded to the
    // two decimals of the spin boxes.
    connect(m_pActive, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readCheckBoxNoiseStat);
    connect(m_pComfortNoise, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readCheckBoxComfortNoise);
    connect(m_pOverest, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readSpinBoxOverestNoiseStat);
    connect(m_pFloor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readSpinBoxSpecFloor);
    connect(m_pPlotControl, &QCheckBox::stateChanged, this, &TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::updatePlot);
    // No signal has fired yet, so the first curves have to be drawn explicitly.
    updatePlot();
}

// Computes the gain over SNR twice, once with the SNR rising and once with it falling. The gain at
// a point depends on the gain of the point before it, so the direction of the sweep matters and
// the two curves can differ. The curves are computed even while hidden, so showing them again
// needs no special case.
void TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::updatePlot()
{
    const tTovixAlgCoreSpeechenhPasNoiseRed* n = m_ps->psNoiseRed;
    const float fOverest = n->fOverestNoise, fFloor = n->fSpectralFloor;
    std::vector<T_FLOAT> x(kPlotPoints), up(kPlotPoints), down(kPlotPoints);
    // The gain is 1 minus the overestimated noise share, where the share is also divided by the
    // previous gain g. With fOverest = 1 at 10 dB SNR, g = 0.5 gives 1 - 1 / 0.5 / 10 = 0.8, while
    // g = 1 gives 0.9. Low SNR can make the result negative, and the floor then replaces it.
    auto attenuation = [&](int i, float g) {
        const float y = 1.0f - fOverest / g / std::pow(10.0f, x[size_t(i)] / 10.0f);
        return y > fFloor ? y : fFloor;
    };
    // Dividing by kPlotPoints - 1 puts the first point on 0 dB and the last on exactly 20 dB. The
    // grid must be complete before the sweeps, since the lambda reads it and the second sweep
    // starts at its end.
    for (int i = 0; i < kPlotPoints; ++i)
        x[size_t(i)] = float(kSnrMaxDb) * float(i) / float(kPlotPoints - 1);
    // The rising sweep starts from the smallest feedback gain. With fOverest = 1 the first point,
    // at 0 dB, gives 1 - 1 / 0.5 / 1 = -1 and so lands on the floor.
    float g = 0.5f;
    for (int i = 0; i < kPlotPoints; ++i)
    {
        up[size_t(i)] = attenuation(i, g);
        // The feedback gain is kept at 0.5 or more, so it can at most double the noise share; fed
        // back directly, a tiny floor value would hold the curve down. From g = 0.5 the gain
        // passes 0.5 once fOverest divided by the linear SNR drops below 0.25, which for fOverest
        // = 1 is at about 6 dB.
        g = up[size_t(i)] > 0.5f ? up[size_t(i)] : 0.5f;
    }
    // The falling sweep starts fully open at the highest SNR and walks the grid backwards. With
    // fOverest = 1 its first point, at 20 dB, is 1 - 1 / 1 / 100 = 0.99.
    g = 1.0f;
    for (int i = kPlotPoints - 1; i >= 0; --i)
    {
        down[size_t(i)] = attenuation(i, g);
        // The same lower limit as in the rising sweep, so the curves differ only through their
        // start value and direction.
        g = down[size_t(i)] > 0.5f ? down[size_t(i)] : 0.5f;
    }
    m_pPlot->showDataDB(0, up.data(), x.data(), 0.0f, 1.0f, kPlotPoints);
    m_pPlot->showDataDB(1, down.data(), x.data(), 0.0f, 1.0f, kPlotPoints);
    // Both curves belong to the one check box and switch together. The visibility is set before
    // replot() so that a single redraw shows data and state.
    const bool bShow = m_pPlotControl->isChecked();
    m_pPlot->setDataVisible(0, bShow);
    m_pPlot->setDataVisible(1, bShow);
    m_pPlot->replot();
}

// The curves are computed from the linear factor in the core struct and not from x, so the redraw
// has to come after both stores.
void TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readSpinBoxOverestNoiseStat(double x)
{
    tTovixAlgCoreSpeechenhPasNoiseRed* n = m_ps->psNoiseRed;
    TovixAlgCoreFieldStore(&n->fOverestNoisedB, float(x));
    TovixAlgCoreFieldStore(&n->fOverestNoise, TovixAlgCoreSpeechenhPasNoiseRedOverestFactor(float(x)));
    updatePlot();
}

// Works like the overestimation slot. The new floor factor is the lower limit of both curves, so
// the plot is redrawn once it is stored.
void TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readSpinBoxSpecFloor(double x)
{
    tTovixAlgCoreSpeechenhPasNoiseRed* n = m_ps->psNoiseRed;
    TovixAlgCoreFieldStore(&n->fSpectralFloordB, float(x));
    TovixAlgCoreFieldStore(&n->fSpectralFloor, TovixAlgCoreSpeechenhPasNoiseRedFloorFactor(float(x)));
    updatePlot();
}

// The flag does not enter the plotted formula, so there is no redraw: the curves show the
// characteristic whether the noise reduction is on or off.
void TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readCheckBoxNoiseStat(int iState)
{
    storeState(&m_ps->psNoiseRed->bActive, iState);
}

// Comfort noise does not enter the plotted formula either, so storing the flag is enough.
void TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered::readCheckBoxComfortNoise(int iState)
{
    storeState(&m_ps->psNoiseRed->bComfortNoise, iState);
}

// ------------------------------------------------------------------ VAD

TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::TabAlgoStructureTovixSpeechEnhPasSigEnhVAD(
    tTovixAlgCoreSpeechenhPasSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_pas_sigenh_vad.html")),
      m_ps(psSigenh)
{
    // psVad must not be null here; the signal enhancement page tests it before creating this page.
    const tTovixAlgCoreSpeechenhPasVad* v = psSigenh->psVad;
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QGroupBox* pGroup = new QGroupBox(tr("Detection parameters"), this);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->addWidget(new QLabel(tr("Noise Overestimination (dB)"), pGroup), 0, 0);
    pGrid->addWidget(new QLabel(tr("Magnitude Smoothing (dB/s)"), pGroup), 1, 0);
    pGrid->addWidget(new QLabel(tr("VAD detection threshold"), pGroup), 2, 0);
    // The limits are the constants that the slots clamp to, so a value the box accepts is not
    // changed again on its way to the core.
    m_pOverest = tovixDoubleSpinBox(pGroup, TOVIX_PAS_VAD_OVEREST_DB_MIN, TOVIX_PAS_VAD_OVEREST_DB_MAX, 0.5, 2,
                         double(v->fOverestdB));
    m_pSmoothing = tovixDoubleSpinBox(pGroup, TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN, kVadSmoothingMaxDbps, 10.0, 1,
                           double(v->fSmoothingdBps));
    m_pThreshold = tovixDoubleSpinBox(pGroup, 0.0, 1.0, 0.025, 3, double(v->fActivityThreshold));
    pGrid->addWidget(m_pOverest, 0, 1);
    pGrid->addWidget(m_pSmoothing, 1, 1);
    pGrid->addWidget(m_pThreshold, 2, 1);
    pLayout->addWidget(pGroup);
    pLayout->addStretch(1);
    // As on the noise-reduction page, the connections follow the start values, so opening the page
    // writes nothing to the core.
    connect(m_pOverest, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::readSpinBoxOverrest);
    connect(m_pSmoothing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::readSpinBoxSmoothing);
    connect(m_pThreshold, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::readSpinBoxVadThreshold);
}

// This is a public slot and can be called without the spin box, so it applies the range itself.
// With the range of 0 to 40 dB, a call with 55 stores 40.
void TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::readSpinBoxOverrest(double x)
{
    tTovixAlgCoreSpeechenhPasVad* v = m_ps->psVad;
    const double d = x < TOVIX_PAS_VAD_OVEREST_DB_MIN ? TOVIX_PAS_VAD_OVEREST_DB_MIN
                                                      : (x > TOVIX_PAS_VAD_OVEREST_DB_MAX ? TOVIX_PAS_VAD_OVEREST_DB_MAX : x);
    // Both stores use the clamped d, so the dB value and the factor describe the same setting.
    TovixAlgCoreFieldStore(&v->fOverestdB, float(d));
    TovixAlgCoreFieldStore(&v->fOverest, TovixAlgCoreSpeechenhPasVadOverestFactor(float(d)));
}

// The edit is a rate per second while the stored factor suits the frame timing, hence the frame
// shift and the sample rate in the conversion. For example, a shift of 160 samples at 16000 Hz
// lasts 10 ms, so 100 dB/s amounts to 1 dB per frame.
void TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::readSpinBoxSmoothing(double x)
{
    tTovixAlgCoreSpeechenhPasVad* v = m_ps->psVad;
    const double d = x < TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN ? TOVIX_PAS_VAD_SMOOTHING_DBPS_MIN
                                                          : (x > kVadSmoothingMaxDbps ? kVadSmoothingMaxDbps : x);
    TovixAlgCoreFieldStore(&v->fSmoothingdBps, float(d));
    TovixAlgCoreFieldStore(&v->fSmoothing,
                           TovixAlgCoreSpeechenhPasVadSmoothingFactor(float(d), v->iFrameshift, v->fSampleRate));
}

// The threshold is used as entered, so there is one field and no conversion. Values outside the
// range are limited: 1.2 becomes 1 and -0.1 becomes 0.
void TabAlgoStructureTovixSpeechEnhPasSigEnhVAD::readSpinBoxVadThreshold(double x)
{
    const double d = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    TovixAlgCoreFieldStore(&m_ps->psVad->fActivityThreshold, float(d));
}

// ------------------------------------------------------------ part pages

TabAlgoStructureTovixSpeechEnhPasPartPage::TabAlgoStructureTovixSpeechEnhPasPartPage(TovixWidget* pParentTovixWidget,
                                                                                     QWidget* pParent,
                                                                                     const QString& qHelpUrl)
    : TovixWidget(pParent, pParentTovixWidget, qHelpUrl), m_pTabs(new TovixTabWidget(this))
{
}

// Creates the diagram and remembers it, but does not yet make it a tab. Derived constructors call
// it after adding their pages, then place blocks, labels and connectors on the returned object,
// and end with finishOverview().
TabAlgoStructureCommonOverviewGui* TabAlgoStructureTovixSpeechEnhPasPartPage::makeOverview(int iColumns, int iRows)
{
    m_pOverview = new TabAlgoStructureCommonOverviewGui(iColumns, iRows, m_pTabs, QString(), this, nullptr);
    return m_pOverview;
}

// Needs an earlier makeOverview(), because m_pOverview is used unchecked. It must also come after
// the last connector, since junctions and geometry are worked out from the connectors present at
// that moment.
void TabAlgoStructureTovixSpeechEnhPasPartPage::finishOverview()
{
    m_pOverview->updateConnectorJunctions();
    m_pOverview->updateConnectorGeometry();
    // Inserting at 0 moves the pages added before it one place to the right: here a first page at
    // index 0 ends up at index 1.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    // Selected explicitly, because a page that was added before the diagram could otherwise stay
    // in front.
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSpeechEnhPasPartPage::handleUpdateRequest(QString)
{
    // No page below this one refreshes on request.
}

// ------------------------------------------------------- pre-processing

TabAlgoStructureTovixSpeechEnhPasPreProAnaFb::TabAlgoStructureTovixSpeechEnhPasPreProAnaFb(
    tTovixAlgCoreSpeechenhPasPreproc* psPreproc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhPasPartPage(pParentTovixWidget, pParent, QString()), m_ps(psPreproc)
{
    tTovixAlgCoreSpeechenhPasPreproc* ps = psPreproc;
    // Each filter is optional. Without its struct no tab is added and the page pointer stays null,
    // which the diagram below uses to disable the block.
    if (ps->psHighpassMic != nullptr)
    {
        m_pHighpass = new TabAlgoStructureTovixCommonBiquadPlot(
            ps->psHighpassMic, this, nullptr,
            QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_pas_preproanafb_highpass.html"));
        m_pTabs->addTab(m_pHighpass, tr("Highpass (mic.)"));
    }
    if (ps->psAnaFBMic != nullptr)
    {
        m_pAnaFb = new TabAlgoStructureTovixCommonFilterbank(ps->psAnaFBMic, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pAnaFb, tr("Analysis filterbank (mic.)"));
    }
    TabAlgoStructureCommonOverviewGui* o = makeOverview(4, 1);
    // The conditional keeps bActive from being reached through a null struct; a null flag in turn
    // disables the box. The block sits at x = 0 and its box at x = 1, in the gap before the next
    // block.
    addBlock(o, tr("Highpass\nfilter"), tr("High-\npass"), m_pHighpass, ps->bEnabledHighpassMic,
             ps->psHighpassMic ? &ps->psHighpassMic->bActive : nullptr, 0, 0, 1, 1, 1, 0);
    addBlock(o, tr("Analysis\nfilterbank"), tr("Ana.\nfilterb."), m_pAnaFb, ps->bEnabledAnaFBMic,
             ps->psAnaFBMic ? &ps->psAnaFBMic->bActive : nullptr, 2, 0, 1, 1, 3, 0);
    // Two labels on the same point, one aligned to the top and one to the bottom, make a two-line
    // caption around the signal line at y = 0.5.
    o->addLabel(tr("Microphone"), tr("Mic."), Qt::AlignTop | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("Microphone"), tr("Mic."), Qt::AlignTop | Qt::AlignHCenter, 3.5, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), Qt::AlignBottom | Qt::AlignHCenter, 3.5, 0.5, 0, 0);
    // The lines are the input into the highpass, the link to the filterbank, and the output.
    addConnectors(o, {-1, 1, 3}, {0, 2, 4}, 0.5);
    finishOverview();
}

// --------------------------------------------------- signal enhancement

TabAlgoStructureTovixSpeechEnhPasSigenh::TabAlgoStructureTovixSpeechEnhPasSigenh(
    tTovixAlgCoreSpeechenhPasSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhPasPartPage(pParentTovixWidget, pParent, QString()), m_ps(psSigenh)
{
    tTovixAlgCoreSpeechenhPasSigenh* ps = psSigenh;
    // The three pages are created before the diagram, because addBlock() receives their pointers
    // by value and would not notice a page created later.
    if (ps->psNoiseest != nullptr)
    {
        m_pNoiseest = new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, nullptr);
        m_pTabs->addTab(m_pNoiseest, tr("Noise estimation"));
    }
    if (ps->psNoiseRed != nullptr)
    {
        // This page gets the whole signal enhancement struct rather than psNoiseRed, and looks up
        // the sub-struct itself on each edit. The VAD page works the same way.
        m_pNoiseRed = new TabAlgoStructureTovixSpeechEnhPasSigEnhNoisered(ps, this, nullptr);
        m_pTabs->addTab(m_pNoiseRed, tr("Noise reduction"));
    }
    if (ps->psVad != nullptr)
    {
        m_pVad = new TabAlgoStructureTovixSpeechEnhPasSigEnhVAD(ps, this, nullptr);
        m_pTabs->addTab(m_pVad, tr("VAD"));
    }
    // As many block columns as the blocks take (see the main diagram).
    TabAlgoStructureCommonOverviewGui* o = makeOverview(4, 6);
    // Kept in a variable because two blocks bind to it: the noise reduction and the adaptive mixer
    // show and switch the same flag.
    T_BOOL* pbNoiseRed = ps->psNoiseRed ? &ps->psNoiseRed->bActive : nullptr;
    addBlock(o, tr("Noise\nEstimination"), tr("Noise\nEst."), m_pNoiseest, ps->bEnabledSigenhNoiseest,
             ps->psNoiseest ? &ps->psNoiseest->bActive : nullptr, 0, 2, 1, 1, 1, 2);
    // Three rows high, starting at row 0, so the block meets the signal line at y = 0.5 and also
    // reaches down beside the noise estimation at row 2.
    addBlock(o, tr("Noise\nReduction"), tr("Noise\nRed."), m_pNoiseRed, ps->bEnabledSigenhNoiseRed, pbNoiseRed, 2, 0,
             1, 3, 3, 0);
    addBlock(o, tr("Voice Activity\nDetection"), tr("VAD"), m_pVad, ps->bEnabledSigenhVAD,
             ps->psVad ? &ps->psVad->bActive : nullptr, 4, 4, 1, 1, 5, 4);
    // The adaptive mixer opens no page; its box is the noise reduction's.
    addBlock(o, tr("Adaptive\nMixer"), tr("Adap.\nMixer"), nullptr, false, pbNoiseRed, 6, 0, 1, 5.3, 7, 0);
    o->addLabel(tr("Microphone"), tr("Mic."), Qt::AlignTop | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), Qt::AlignBottom | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("Enhanced"), tr("Enh."), Qt::AlignTop | Qt::AlignHCenter, 7.5, 2.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), Qt::AlignBottom | Qt::AlignHCenter, 7.5, 2.5, 0, 0);
    // The signal path runs along y = 0.5: from the input at -1 straight to the noise reduction at
    // 2, above the noise estimation in row 2, then from 3 to the mixer at 6, and out from 7 to 8.
    addConnectors(o, {-1, 3, 7}, {2, 6, 8}, 0.5);
    finishOverview();
}

// --------------------------------------------------------- room effects

TabAlgoStructureTovixSpeechenhPasRoomEffects::TabAlgoStructureTovixSpeechenhPasRoomEffects(
    tTovixAlgCoreSpeechenhPasRoomEffects* psRoomEffects, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psRoomEffects)
{
    // The page shows a fixed label and binds no core field. The on flag of the room effects is
    // switched from the box in the main page's diagram.
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QGroupBox* pGroup = new QGroupBox(tr("Dummy"), pScroll);
    QVBoxLayout* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->addWidget(new QLabel(tr("Test String"), pGroup));
    pScroll->setWidget(pGroup);
    pLayout->addWidget(pScroll);
}

// ------------------------------------------------------ post-processing

TabAlgoStructureTovixSpeechEnhPasSynFbPostPro::TabAlgoStructureTovixSpeechEnhPasSynFbPostPro(
    tTovixAlgCoreSpeechenhPasPostproc* psPostproc, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhPasPartPage(pParentTovixWidget, pParent,
                                                QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_pas_overview.html")),
      m_ps(psPostproc)
{
    tTovixAlgCoreSpeechenhPasPostproc* ps = psPostproc;
    // The tabs are added in the order of the signal path in the diagram: frequency-domain
    // equalizer, synthesis filterbank, time-domain equalizer, limiter. A part without a struct is
    // left out and the others move up.
    if (ps->psFreqEq != nullptr)
    {
        m_pFreqEq = new TabAlgoStructureTovixCommonFdEqualizer(this, ps->psFreqEq, nullptr);
        m_pTabs->addTab(m_pFreqEq, tr("Freq.-domain equalizer"));
    }
    if (ps->psSynFBLspOut != nullptr)
    {
        m_pSynFb = new TabAlgoStructureTovixCommonFilterbank(ps->psSynFBLspOut, ps->fSampleRate, this, nullptr);
        m_pTabs->addTab(m_pSynFb, tr("Synthesis filterbank"));
    }
    if (ps->psEqualizer != nullptr)
    {
        m_pEqualizer = new TabAlgstructCommonEqualizerPeak(this, ps->psEqualizer, nullptr);
        m_pTabs->addTab(m_pEqualizer, tr("Time-domain equalizer"));
    }
    if (ps->psLimiter != nullptr)
    {
        m_pLimiter = new TabAlgoStructureTovixCommonHardLimiter(ps->psLimiter, this, nullptr);
        m_pTabs->addTab(m_pLimiter, tr("Limiter"));
    }
    // As many block columns as the blocks and the output lines take (see the
    // main diagram).
    TabAlgoStructureCommonOverviewGui* o = makeOverview(6, 7);
    // The four blocks stand at x = 0, 2, 4 and 6 with their boxes at 1, 3, 5 and 7, so the odd
    // columns stay free for boxes and connecting lines.
    addBlock(o, tr("Freq.-domain\nequalizer"), tr("FD\nequal."), m_pFreqEq, ps->bEnabledFreqEq,
             ps->psFreqEq ? &ps->psFreqEq->bActive : nullptr, 0, 0, 1, 1, 1, 0);
    addBlock(o, tr("Synthesis\nfilterbank"), tr("Syn.\nfilterb."), m_pSynFb, ps->bEnabledSynFBLspOut,
             ps->psSynFBLspOut ? &ps->psSynFBLspOut->bActive : nullptr, 2, 0, 1, 1, 3, 0);
    addBlock(o, tr("Time-domain\nequalizer"), tr("TD\nequal."), m_pEqualizer, ps->bEnabledEqualizer,
             ps->psEqualizer ? &ps->psEqualizer->bActive : nullptr, 4, 0, 1, 1, 5, 0);
    addBlock(o, tr("Limiter"), tr("Limiter"), m_pLimiter, ps->bEnabledLimiter,
             ps->psLimiter ? &ps->psLimiter->bActive : nullptr, 6, 0, 1, 1, 7, 0);
    o->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignTop | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), Qt::AlignBottom | Qt::AlignHCenter, -1, 0.5, 0, 0);
    o->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignTop | Qt::AlignHCenter, 9, 0.5, -20, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignHCenter, 9, 0.5, -20, 0);
    addConnectors(o, {-1, 1, 3, 5, 7, 9}, {0, 2, 4, 6, 8, 12}, 0.5);
    // Leaves the output line, which runs from 9 to 12, at x = 9.5 and goes down to y = 6.5, where
    // the next connector turns right to x = 10. Both must be added before finishOverview(), which
    // computes the junctions.
    o->addConnector(1, 6, 9.5, 0.5, 0, 0, 9.5, 6.5, 0, 0, true);
    o->addConnector(0, 6, 9.5, 6.5, 0, 0, 10, 6.5, 0, 0, true);
    finishOverview();
}

// ------------------------------------------------------------- PAS page

TabAlgoStructureTovixSpeechEnhPas::TabAlgoStructureTovixSpeechEnhPas(tTovixAlgCoreSpeechenhPas* psPas,
                                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_speechenh_public_adress_sys_overview.html")),
      m_ps(psPas)
{
    // The tab widget is created even when building is deferred, so tabs() is valid from the start
    // and build() can rely on it.
    m_pTabs = new TovixTabWidget(this);
    if (!tovixGuiLayout.deferPageBuilding())
        build();
}

// Builds before the base class handles the event, so it already finds the complete page. On later
// shows build() returns at once.
void TabAlgoStructureTovixSpeechEnhPas::showEvent(QShowEvent* pEvent)
{
    build();
    TovixWidget::showEvent(pEvent);
}

// A resize can arrive before the first show; whichever event comes first does the building.
void TabAlgoStructureTovixSpeechEnhPas::resizeEvent(QResizeEvent* pEvent)
{
    build();
    TovixWidget::resizeEvent(pEvent);
}

void TabAlgoStructureTovixSpeechEnhPas::build()
{
    // Makes repeated calls harmless; the constructor, both event handlers and outside callers may
    // call this.
    if (m_bBuilt)
        return;
    // Set before any page is created. Adding tabs can cause resize or show events that enter
    // build() again, and with the flag still false the pages would be created twice.
    m_bBuilt = true;
    tTovixAlgCoreSpeechenhPas* ps = m_ps;
    // 1.
    if (ps->bEnabledPreproc && ps->psPreproc != nullptr)
    {
        TovixAlgCoreMessage("GUI: Initializing algorithmic layout - Speech enhancement - PAS - Preprocessing...",
                               TOVIX_MESSAGE_INFO);
        m_pPreproc = new TabAlgoStructureTovixSpeechEnhPasPreProAnaFb(ps->psPreproc, this, nullptr);
        m_pTabs->addTab(m_pPreproc, tr("Preprocessing and analysis filterbank"));
    }
    // A part needs both its enable flag and its struct. If either is missing, its page pointer
    // stays null and its block in the diagram cannot be opened.
    if (ps->bEnabledSigenh && ps->psSigenh != nullptr)
    {
        TovixAlgCoreMessage(
            "GUI: Initializing algorithmic layout - Speech enhancement - PAS - Signal enhancement...",
            TOVIX_MESSAGE_INFO);
        m_pSigenh = new TabAlgoStructureTovixSpeechEnhPasSigenh(ps->psSigenh, this, nullptr);
        m_pTabs->addTab(m_pSigenh, tr("Signal Enhancement"));
    }
    if (ps->bEnabledRoomeffects && ps->psRoomEffects != nullptr)
    {
        m_pRoomEffects = new TabAlgoStructureTovixSpeechenhPasRoomEffects(ps->psRoomEffects, this, nullptr);
        m_pTabs->addTab(m_pRoomEffects, tr("Room effects"));
    }
    if (ps->bEnabledPostproc && ps->psPostproc != nullptr)
    {
        TovixAlgCoreMessage("GUI: Initializing algorithmic layout - Speech enhancement - PAS - Postprocessing...",
                               TOVIX_MESSAGE_INFO);
        m_pPostproc = new TabAlgoStructureTovixSpeechEnhPasSynFbPostPro(ps->psPostproc, this, nullptr);
        m_pTabs->addTab(m_pPostproc, tr("Postprocessing"));
    }
    // 2.
    buildOverview();
    // The diagram is built last, when the page pointers are final, but goes in front of the part
    // pages and is the tab shown first.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

// Called from build() after the part pages, whose pointers it passes to the blocks. It only
// prepares the diagram; build() adds it as a tab.
void TabAlgoStructureTovixSpeechEnhPas::buildOverview()
{
    tTovixAlgCoreSpeechenhPas* ps = m_ps;
    // As many block columns as the blocks take, so that the gaps between
    // them hold their "On" boxes and the diagram fits the page.
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 3, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // The page and the flag are tested separately: a part that has a struct but is not enabled
    // gets a disabled block, while its box still works on bActive.
    addBlock(o, tr("Preproc.\nand\nanalysis\nfilterbank"), tr("Preproc.\nand\nana.\nfilterb."), m_pPreproc,
             ps->bEnabledPreproc, ps->psPreproc ? &ps->psPreproc->bActive : nullptr, 0, 0, 1, 3, 1, 0);
    addBlock(o, tr("Signal\nEnhancement"), tr("SigEnh"), m_pSigenh, ps->bEnabledSigenh,
             ps->psSigenh ? &ps->psSigenh->bActive : nullptr, 2, 0, 1, 3, 3, 0);
    addBlock(o, tr("Room\neffects"), tr("Roomeffects"), m_pRoomEffects, ps->bEnabledRoomeffects,
             ps->psRoomEffects ? &ps->psRoomEffects->bActive : nullptr, 4, 0, 1, 3, 5, 0);
    addBlock(o, tr("Postproc.\nand\nsynthesis\nfilterbank"), tr("Postproc.\nand\nsyn.\nfilterb."), m_pPostproc,
             ps->bEnabledPostproc, ps->psPostproc ? &ps->psPostproc->bActive : nullptr, 6, 0, 1, 3, 7, 0);
    // The blocks span rows 0 to 3, so the lines at y = 1.5 meet them at half height. The five
    // lines are the input, the three links between the blocks, and the output.
    addConnectors(o, {-1, 1, 3, 5, 7}, {0, 2, 4, 6, 8}, 1.5);
    o->addLabel(tr("Microphone"), tr("Mic."), Qt::AlignTop | Qt::AlignHCenter, -1, 1.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignHCenter, -1, 1.5, 0, 0);
    o->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignTop | Qt::AlignHCenter, 7.5, 1.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), Qt::AlignBottom | Qt::AlignHCenter, 7.5, 1.5, 0, 0);
    // Has to follow the connectors above, from which the junctions and the final geometry are
    // derived.
    o->updateConnectorJunctions();
    o->updateConnectorGeometry();
}

// ------------------------------------------------------------ companion

TabAlgoStructureTovixSpeechEnhWorkbenchcomm::TabAlgoStructureTovixSpeechEnhWorkbenchcomm(
    tTovixAlgCoreSpeechenhPas* psPas, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_speechenh_public_adress_sys_overview.html")),
      m_ps(psPas)
{
}

// Returns null if the parent struct is missing, the system is not enabled or its struct was not
// created, so callers must test the result. The page is made with a null QWidget parent; pOwner is
// passed only as its TovixWidget parent, and placing the page in a layout or tab widget is left to
// the caller.
QWidget* makeSpeechenhPasTab(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pOwner)
{
    if (psSpeechenh == nullptr || !psSpeechenh->bPasEnabled || psSpeechenh->psPas == nullptr)
        return nullptr;
    return new TabAlgoStructureTovixSpeechEnhPas(psSpeechenh->psPas, pOwner, nullptr);
}

// Tests the same conditions as the factory above, so for the same struct the two pages are either
// both created or both null.
QWidget* makeSpeechenhWorkbenchcommTab(tTovixAlgCoreSpeechenh* psSpeechenh, TovixWidget* pOwner)
{
    if (psSpeechenh == nullptr || !psSpeechenh->bPasEnabled || psSpeechenh->psPas == nullptr)
        return nullptr;
    return new TabAlgoStructureTovixSpeechEnhWorkbenchcomm(psSpeechenh->psPas, pOwner, nullptr);
}
