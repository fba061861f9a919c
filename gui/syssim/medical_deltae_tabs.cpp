/*
 * Builds the pages on which a user sees and adjusts the delta-E sensor model while it runs. The
 * model's page creates a tab for each block that is enabled and has a module, then draws a
 * signal-flow diagram whose blocks refer to those tabs and to the modules' switches, so the
 * diagram has to be built last. Edits in the amplifier and lowpass pages go straight to the live
 * module. The resonance pages compute filter responses on a frequency grid and plot them, with
 * measured curves beside them where the module loaded usable ones. The modules are shared, not
 * owned.
 */
#include "gui/syssim/medical_deltae_tabs.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/medical_deltae.h"
#include "gui/common/siggen.h"
#include "gui/syssim/medical_resonance_pages.h"
#include "gui/syssim/medical_resonance_tab.h"
#include "gui/syssim/medical_tab_frame.h"
#include "gui/syssim/overview_blocks.h"
#include "plotter/static_plot_vector.h"

namespace
{

// Connector end styles, passed as the kind argument of addConnector. Diagram rows count downward,
// so an up arrow ends at a smaller y than it starts. The style without a head is for segments that
// run on into another line.
const int kDeltaeArrowUp = 0;
const int kDeltaeArrowDown = 2;
const int kDeltaeArrowRight = 6;
const int kDeltaeNoHead = 8;
// Pixels from a wide column's start to the end of the "On" box that
// reaches into it from the narrow column before.
const int kDeltaePastBox = 48;

// Puts the delta sign in front of a label: "E" becomes the sign followed by E. The text does not
// pass through tr, so these labels stay the same in every language.
QString deltaeText(const char* pcText)
{
    return QString(QChar(0x0394)) + QString::fromUtf8(pcText);
}

}  // namespace

// ------------------------------------------------------------- amplifier

TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp::TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp(
    tTovixAlgCoreSyssimMedicalMesimDeltaeAmp* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_deltae_amplifier_overview.html")),
      m_ps(ps)
{
    // The helper creates the widgets and hands them back through the pointer arguments, so m_pGain
    // is usable only after this call.
    medicalAmplifierTab(this, ps->iAmplifierMode, ps->fAmplifierGain, 1000000.0, tr(" V/A"), &m_pScroll, &m_pGroup,
                        &m_pMode, &m_pGain);
    // Connected once the page is complete, so value changes made while building it do not write to
    // the module. The overload is named because valueChanged has had more than one signature in
    // Qt. The mode gets no connection here.
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp::updateAmplifierGain);
}

void TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp::updateAmplifierGain(double dGain)
{
    // The running module shares this field, so the value goes through the store helper and not
    // through a plain assignment. New controls that write module fields should do the same.
    TovixAlgCoreFieldStore(&m_ps->fAmplifierGain, static_cast<T_FLOAT>(dGain));
}

// --------------------------------------------------------------- lowpass

TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp::TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp(
    tTovixAlgCoreSyssimMedicalMesimDeltaeLp* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_deltae_lowpass_overview.html")),
      m_ps(ps)
{
    // Also sets m_pGroup, which is the parent of the widgets created below, so this has to come
    // first.
    QGridLayout* pGrid = medicalTabFrame(this, tr("Lowpass parameter"), {}, &m_pScroll, &m_pGroup);
    pGrid->addWidget(new QLabel(tr("Lowpass cut-off frequency"), m_pGroup), 1, 0);
    pGrid->addWidget(new QLabel(QStringLiteral(" = "), m_pGroup), 1, 1);
    m_pCutoff = new QSpinBox(m_pGroup);
    // The control offers whole numbers from 3 to 20. The module's value is cut to an integer and
    // then limited to this range for display: 7.8 shows as 7 and 25 as 20. The module keeps its
    // own value until the user changes the box.
    m_pCutoff->setRange(3, 20);
    m_pCutoff->setSingleStep(1);
    // Before the connection: showing the file's value requests nothing.
    m_pCutoff->setValue(static_cast<int>(ps->fFc));
    pGrid->addWidget(m_pCutoff, 1, 2);
    pGrid->addWidget(new QLabel(tr(" Hz"), m_pGroup), 1, 3);
    connect(m_pCutoff, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp::calcNewFilterCoeff);
}

// Takes no argument although the signal carries one; Qt drops the surplus, and the value is read
// from the box. The change goes through the module's own SetFc function, not through a direct
// write to fFc.
void TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp::calcNewFilterCoeff()
{
    TovixAlgCoreSyssimMedicalMesimDeltaeLpSetFc(m_ps, static_cast<T_FLOAT>(m_pCutoff->value()));
}

// ----------------------------------------------- inverse magnetostriction

TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto::TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto(
    tTovixAlgCoreSyssimMedicalMesimDeltaeInvmagneto* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_deltae_inv_magnetostriction_overview.html")),
      m_ps(ps)
{
    // Returns the plot together with the x range that updatePlot reads from m_pages, so the pages
    // must be built before the first call of updatePlot.
    m_pages = buildMedicalCurvePages(this, ps->iNumChannels, ps->iPolynomialOrder, ps->pfPolynomialCoeff,
                                     ps->ppfMagnetostrictionX, kNumPoints, tr("Inverse magnetostriction curve"),
                                     tr("Frequency in Hz"));
    updatePlot();
}

void TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto::updatePlot()
{
    // Draws from the double-precision positions and Newton coefficients, whereas the page
    // construction was given the float arrays. Range and point count are the ones the pages were
    // built with, so the number of points matches the plot.
    showMedicalNewtonCurves(m_pages.pPlot, m_ps->iNumChannels, m_ps->iPolynomialOrder, m_ps->ppdMagnetostrictionX,
                            m_ps->ppdNewtonCoeff, m_pages.fXMin, m_pages.fXMax, kNumPoints);
}

// -------------------------------------------------- mechanical resonance

TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes::TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes(
    tTovixAlgCoreSyssimMedicalMesimDeltaeMechRes* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixMedicalResonanceTab(pParent, pParentTovixWidget,
                               QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_deltae_mech_resonance_overview.html")),
      m_ps(ps)
{
    const int R = ps->iNumChannels;
    // Two points per unit of sample rate: 48000 gives 96000 points. The same count goes into the
    // layout and into each computation, which keeps the plot and the response vectors the same
    // length.
    m_iNumPoints = static_cast<int>(2.0f * ps->fSampleRate);
    tMedicalResonanceLayout layout;
    layout.qMagnitudeTitle = tr("Bandpass filter - frequency response");
    layout.qPhaseTitle = tr("Bandpass filter - phase response");
    layout.qMagnitudeYLabel = tr("H(f) in a.u.");
    layout.iNumPoints = m_iNumPoints;
    // One curve per plot, the computed one. The electrical resonance page asks for two because it
    // can add a measured curve.
    layout.iNumCurves = 1;
    // The callback supplies the rows of text for channel i. The values are formatted while the
    // pages are built, so they show the parameters of that moment.
    const tMedicalResonancePages pages = buildMedicalResonancePages(this, R, ps->fSampleRate, layout, [&](int i) {
        return QList<QPair<QString, QString>>{
            {tr("Resonance frequency"), medicalValueText(ps->pfResFrequency[i], QStringLiteral("Hz"))},
            {tr("Bandwidth"), medicalValueText(ps->pfBandwidth[i], QStringLiteral("Hz"))},
            {tr("Gain"), medicalValueText(ps->pfGaindB[i], QStringLiteral("dB"))}};
    });
    // The pages are adopted before the responses are computed, since showing a response needs the
    // plots, and they are linked only after each channel has its data.
    adoptPages(pages, R);
    for (int i = 0; i < R; ++i)
        computeFreqResponse(i, m_iNumPoints);
    linkPages();
}

// Designs one peak filter from the channel's current parameters and evaluates it over the grid. A
// channel out of range or fewer than two points leaves the page as it was.
void TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes::computeFreqResponse(int iCh, int iSamplingPoints)
{
    if (iCh < 0 || iCh >= m_ps->iNumChannels || iSamplingPoints < 2)
        return;
    const int n = iSamplingPoints;
    const double fs = m_ps->fSampleRate;
    double alpha = 0.0, beta = 0.0, gamma = 0.0;
    // The three coefficients do not depend on the grid point, so they are designed once in front
    // of the loop. Running the method again picks up changed parameters.
    medicalPeakFilterDesign(m_ps->pfResFrequency[iCh], m_ps->pfBandwidth[iCh], m_ps->pfGaindB[iCh], fs, &alpha, &beta,
                            &gamma);
    // The loop below writes by index and grows nothing, so this has to come first and leave grid,
    // magnitude and phase with n elements each.
    clearResponse(iCh, n);
    std::vector<double>& x = m_grid[static_cast<size_t>(iCh)];
    for (int k = 0; k < n; ++k)
    {
        x[static_cast<size_t>(k)] = medicalResonanceGridPoint(k, n, fs);
        medicalPeakFilterResponse(alpha, beta, gamma, x[static_cast<size_t>(k)], fs,
                                  &m_magnitude[static_cast<size_t>(iCh)][static_cast<size_t>(k)],
                                  &m_phase[static_cast<size_t>(iCh)][static_cast<size_t>(k)]);
    }
    // The null pointer says that there are no measured frequencies for this resonance.
    showResponse(iCh, n, nullptr);
}


// ------------------------------------------------------ resonance curve

TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes::TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes(
    tTovixAlgCoreSyssimMedicalMesimDeltaeRes* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixMedicalResonanceTab(pParent, pParentTovixWidget,
                               QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_deltae_resonance_overview.html")),
      m_ps(ps)
{
    const int R = ps->iNumChannels;
    const double fs = ps->fSampleRate;
    const int L = ps->iLengthMeasCurves;
    // Measured curves only when the load read them: present, at least two
    // points, and every sensor's span above 0 (the grid density divides by
    // it).
    m_bMeasured = ps->bLoadResonanceCurve && ps->ppfMeasFrequency != nullptr && ps->ppfMeasConductance != nullptr &&
                  ps->ppfMeasPhase != nullptr && L >= 2;
    // The flag is part of the loop condition, so the first sensor that fails ends the check and
    // switches the measured curves off for all sensors, not just for that one.
    for (int i = 0; m_bMeasured && i < R; ++i)
    {
        // Widened to double before subtracting. A sweep from 7000 to 9000 gives 2000 and passes;
        // equal end points give 0 and fail, and so does a span that is infinite or not a number.
        const double dSpan = static_cast<double>(ps->ppfMeasFrequency[i][L - 1]) - ps->ppfMeasFrequency[i][0];
        m_bMeasured = std::isfinite(dSpan) && dSpan > 0.0;
    }
    // With measured data the computed curve gets exactly as many points as the measurement: 401
    // measured points give 401 computed ones. plotLoadedData relies on this count. Otherwise the
    // sample rate decides, as for the mechanical resonance.
    m_iNumPoints = m_bMeasured ? L : static_cast<int>(2.0f * ps->fSampleRate);
    tMedicalResonanceLayout layout;
    layout.qMagnitudeTitle = tr("Coupled filter - frequency response");
    layout.qPhaseTitle = tr("Coupled filter - phase response");
    layout.qMagnitudeYLabel = tr("Magnitude in Siemens");
    layout.iNumPoints = m_iNumPoints;
    layout.iNumCurves = 2;
    // Index 0 is the bandpass and index 1 the bandreject, the order in which the ini text writes
    // them. The attenuation is shown linear in siemens here, while the file holds it in dB.
    const tMedicalResonancePages pages = buildMedicalResonancePages(this, R, fs, layout, [&](int i) {
        return QList<QPair<QString, QString>>{
            {tr("Bandpass resonance frequency "), medicalValueText(ps->ppfResFrequency[i][0], QStringLiteral("Hz"))},
            {tr("Bandreject resonance frequency"), medicalValueText(ps->ppfResFrequency[i][1], QStringLiteral("Hz"))},
            {tr("Bandwidth"), medicalValueText(ps->pfBandwidth[i], QStringLiteral("Hz"))},
            {tr("Bandpass gain"), medicalValueText(ps->ppfGaindB[i][0], QStringLiteral("dB"))},
            {tr("Bandreject gain"), medicalValueText(ps->ppfGaindB[i][1], QStringLiteral("dB"))},
            {tr("Attenuation"), medicalValueText(ps->pfAttenuation[i], QStringLiteral("S"))}};
    });
    adoptPages(pages, R);
    // The callback gives the first and last frequency for a sensor, 100 below and 100 above its
    // operation point: 7700 yields 7600 to 7800. It captures only the module pointer, by value, so
    // it does not depend on locals of this constructor. m_bMeasured and m_iNumPoints are settled
    // before this call.
    fillSensors(R, ps->ppfMeasFrequency, L, fs, [ps](int i, double* pdFirst, double* pdLast) {
        *pdFirst = ps->pdOperationPointFreq[i] - 100.0;
        *pdLast = ps->pdOperationPointFreq[i] + 100.0;
    });
}

// Evaluates two peak filters in series and scales the result by the attenuation. The coefficients
// come from the module, so the curve shows the filters it actually holds; the mechanical page
// designs its own instead.
void TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes::computeFreqResponse(int iCh, int iSamplingPoints)
{
    if (iCh < 0 || iCh >= m_ps->iNumChannels || iSamplingPoints < 2)
        return;
    const int n = iSamplingPoints;
    const double fs = m_ps->fSampleRate;
    clearResponse(iCh, n);
    std::vector<double>& x = m_grid[static_cast<size_t>(iCh)];
    std::vector<double>& mag = m_magnitude[static_cast<size_t>(iCh)];
    std::vector<double>& ph = m_phase[static_cast<size_t>(iCh)];
    const double att = m_ps->pfAttenuation[iCh];
    for (int k = 0; k < n; ++k)
    {
        const double f = medicalResonanceGridPoint(k, n, fs);
        // The magnitude starts at the attenuation and is multiplied by each stage, while the phase
        // starts at 0 and is summed. With an attenuation of 0.001 and stage magnitudes of 4 and
        // 0.5 the result is 0.002; phases of 0.3 and -0.1 add up to 0.2.
        double dMagnitude = att, dPhase = 0.0;
        for (int j = 0; j < 2; ++j)
        {
            double m = 0.0, p = 0.0;
            medicalPeakFilterResponse(m_ps->ppdAlpha[iCh][j], m_ps->ppdBeta[iCh][j], m_ps->ppdGamma[iCh][j], f, fs, &m,
                                      &p);
            dMagnitude *= m;
            dPhase += p;
        }
        x[static_cast<size_t>(k)] = f;
        mag[static_cast<size_t>(k)] = dMagnitude;
        ph[static_cast<size_t>(k)] = dPhase;
    }
    // Passes the sensor's measured frequencies only if they were accepted in the constructor. The
    // array pointer may be null otherwise, so the flag has to be tested before indexing it.
    showResponse(iCh, n, m_bMeasured ? m_ps->ppfMeasFrequency[iCh] : nullptr);
}

// Does nothing without accepted measurements, which also protects the array accesses below.
void TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes::plotLoadedData(int iCh)
{
    if (!m_bMeasured || iCh < 0 || iCh >= m_ps->iNumChannels)
        return;
    // m_iNumPoints is the length of the measured arrays here, because the constructor set it to
    // that length whenever m_bMeasured is true.
    showMedicalMeasured(m_magnitudePlots[iCh], m_phasePlots[iCh], m_ps->ppfMeasFrequency[iCh], m_ps->ppfMeasConductance[iCh],
                        m_ps->ppfMeasPhase[iCh], m_iNumPoints);
}


// ------------------------------------------------------------- the model

TabAlgoStructureTovixSyssimMedicalMesimDeltae::TabAlgoStructureTovixSyssimMedicalMesimDeltae(
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_syssim_medical_mesim_deltae_overview.html")),
      m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // A tab needs both the enable flag and the module, the same condition under which the
    // parameter object of the block is made. The order of these sections is the order of the tabs.
    if (ps->bLpEnabled && ps->psLp != nullptr)
    {
        m_pLp = new TabAlgoStructureTovixSyssimMedicalMesimDeltaeLp(ps->psLp, this, this);
        m_pTabs->addTab(m_pLp, tr("Lowpass"));
    }
    if (ps->bInvmagnetoEnabled && ps->psInvmagneto != nullptr)
    {
        m_pInvmagneto = new TabAlgoStructureTovixSyssimMedicalMesimDeltaeInvmagneto(ps->psInvmagneto, this, this);
        m_pTabs->addTab(m_pInvmagneto, tr("Inverse magnetostriction"));
    }
    if (ps->bResEnabled && ps->psRes != nullptr)
    {
        m_pRes = new TabAlgoStructureTovixSyssimMedicalMesimDeltaeRes(ps->psRes, this, this);
        m_pTabs->addTab(m_pRes, tr("Resonance"));
    }
    if (ps->bMechResEnabled && ps->psMechRes != nullptr)
    {
        m_pMechRes = new TabAlgoStructureTovixSyssimMedicalMesimDeltaeMechRes(ps->psMechRes, this, this);
        m_pTabs->addTab(m_pMechRes, tr("Mechanic resonance"));
    }
    if (ps->bAmpEnabled && ps->psAmp != nullptr)
    {
        m_pAmp = new TabAlgoStructureTovixSyssimMedicalMesimDeltaeAmp(ps->psAmp, this, this);
        m_pTabs->addTab(m_pAmp, tr("Charge amplifier"));
    }
    // Creates and adds a generator page, or returns null without adding a tab when the generator
    // is disabled or has no module. The result is also what the diagram gets as the page of that
    // block.
    auto generator = [&](bool bEnabled, tTovixAlgCoreCommonSiggen* psGen, const QString& qTitle) {
        TabAlgoStructureTovixCommonSiggen* p = nullptr;
        if (bEnabled && psGen != nullptr)
        {
            p = new TabAlgoStructureTovixCommonSiggen(psGen, this, this);
            m_pTabs->addTab(p, qTitle);
        }
        return p;
    };
    m_pNoiseElectronic =
        generator(ps->bSiggenNoiseElectronicEnabled, ps->psSiggenNoiseElectronic, tr("Electronic noise generator"));
    m_pNoiseMag = generator(ps->bSiggenNoiseMagEnabled, ps->psSiggenNoiseMag, tr("Magnetic Noise generator"));
    m_pNoiseAmp = generator(ps->bSiggenNoiseAmpEnabled, ps->psSiggenNoiseAmp, tr("Amplifier noise generator"));
    // Has to follow the creation of the pages, since the diagram takes their pointers as they are
    // at this moment.
    buildOverviewPage();
    // Inserted at the front although it was built last. The insertion leaves the previously
    // current tab selected, so the main page has to be selected explicitly.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSyssimMedicalMesimDeltae::buildOverviewPage()
{
    tTovixAlgCoreSyssimMedicalMesimDeltae* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(7, 6, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // Fixes the overview page as the target, so the calls below list only what differs: labels,
    // state, page, position, height and switch.
    auto block = [o](const QString& wide, const QString& narrow, bool bEnabled, QWidget* pPage, double x, double y,
                     double h, T_BOOL* pbFlag) { addSyssimBlock(o, wide, narrow, bEnabled, pPage, x, y, h, pbFlag); };
    // Rows from the top: the electric input into the resonance (y 0.3, the
    // resonance frequency enters it at 0.7), the electric noise (2), the
    // coupled mechanic noise into the mechanical resonance (4.3, the
    // frequency at 4.7), the magnetic noise (6), the magnetic path (8.5) and
    // the coupled electric noise (10.5).  Both currents meet at (9.5, 2.5)
    // in front of the amplifier; the outputs leave at the right edge: the
    // resonance output (0.5), the model's output (2.5) and the amplifier
    // output before its noise (4.5).
    const double xLp = 2, xInv = 4, xRes = 8, xAmp = 10, xOut = 14;
    // Positions of the vertical lines between the blocks. 9.5 lies midway between the resonance
    // outputs at 9 and the amplifier input at 10. At the right the order matters: the tap at 11.5
    // must stay left of the noise inputs at 12.5 and 13, or the output labelled as noise would
    // appear to be taken after they join.
    const double xElecJoin = 6, xFreq = 7, xCurrent = 9.5, xElecOut = 11.5, xAmpNoiseIn = 12.5, xCoupledIn = 13;
    // A block of height 1 starting at y 6 has its middle at 6.5, where its connector leaves. For
    // the noise generators the switch is looked up only if the generator is enabled; otherwise the
    // block gets a null switch.
    block(tr("Magnetic\nnoise"), tr("Mag.\nnoise"), ps->bSiggenNoiseMagEnabled, m_pNoiseMag, 0, 6, 1,
          ps->bSiggenNoiseMagEnabled ? syssimSwitchOf(ps->psSiggenNoiseMag) : nullptr);
    block(tr("Lowpass\nfilter"), tr("Lp.\nfilter"), ps->bLpEnabled, m_pLp, xLp, 8, 1, syssimSwitchOf(ps->psLp));
    block(tr("Electric\nnoise"), tr("Elec.\nnoise"), ps->bSiggenNoiseElectronicEnabled, m_pNoiseElectronic, 4, 2, 1,
          ps->bSiggenNoiseElectronicEnabled ? syssimSwitchOf(ps->psSiggenNoiseElectronic) : nullptr);
    block(tr("Inverse\nmagnetost."), tr("Inv.\nmagneto."), ps->bInvmagnetoEnabled, m_pInvmagneto, xInv, 8, 1,
          syssimSwitchOf(ps->psInvmagneto));
    block(tr("Mechanic\nresonance"), tr("Mech.\nres."), ps->bMechResEnabled, m_pMechRes, xRes, 4, 1,
          syssimSwitchOf(ps->psMechRes));
    block(tr("Resonance"), tr("Res."), ps->bResEnabled, m_pRes, xRes, 0, 1, syssimSwitchOf(ps->psRes));
    block(tr("Charge\namplifier"), tr("Charge\nampl."), ps->bAmpEnabled, m_pAmp, xAmp, 2, 1, syssimSwitchOf(ps->psAmp));
    block(tr("Amplifier\nnoise"), tr("Ampl.\nnoise"), ps->bSiggenNoiseAmpEnabled, m_pNoiseAmp, xAmp, 6, 1,
          ps->bSiggenNoiseAmpEnabled ? syssimSwitchOf(ps->psSiggenNoiseAmp) : nullptr);

    const int iTop = kSyssimUpperLeft, iBottom = kSyssimLowerLeft;
    const int iTopRight = kSyssimUpperRight, iBottomRight = kSyssimLowerRight;
    // Passes its arguments through unchanged. Each label has two lines, and each line comes in a
    // wide and a narrow wording for different column widths.
    auto twoLines = [o](auto&&... label) { addSyssimTwoLines(o, label...); };
    // The input labels sit at x -1, the left edge where the input lines begin, and use the same y
    // as their line. Moving a row means changing both the label and the connector.
    twoLines(tr("Electric"), tr("Electric"), tr("input signal"), tr("input"), iTop, iBottom, -1, 0.3, 0);
    twoLines(tr("Coupled mechanic noise"), tr("Mechanic noise"), tr("input signal"), tr("input"), iTop, iBottom, -1,
             4.3, 0);
    twoLines(tr("Magnetic"), tr("Magnetic"), tr("input signal"), tr("input"), iTop, iBottom, -1, 8.5, 0);
    twoLines(tr("Coupled electric noise"), tr("Electric noise"), tr("input signal"), tr("input"), iTop, iBottom, -1,
             10.5, 0);
    twoLines(tr("Resonance"), tr("Res."), tr("frequency"), tr("freq."), iTop, iBottom, xInv + 2, 8.5, kDeltaePastBox);
    twoLines(tr("Current output"), tr("Cur. out"), tr("sensor"), tr("sensor"), iTop, iBottom, xRes, 2.5, 0);
    // The output labels are anchored on the right at xOut, and the negative offset moves them
    // left, away from the edge. Their rows match the ends of the three output lines.
    twoLines(deltaeText("E mechanic"), deltaeText("E noise"), tr("noise signal"), tr("output"), iTopRight, iBottomRight,
             xOut, 0.5, -20);
    twoLines(deltaeText("E"), deltaeText("E"), tr("output signal"), tr("output"), iTopRight, iBottomRight, xOut, 2.5,
             -20);
    twoLines(deltaeText("E electric"), deltaeText("E noise"), tr("noise signal"), tr("output"), iTopRight, iBottomRight,
             xOut, 4.5, -20);

    // Orientation 0 is horizontal and 1 vertical, so the two y values must be equal for 0 and the
    // two x values for 1. The pixel offsets at both ends are 0. A bent path therefore takes
    // several calls.
    auto line = [o](int iOrientation, int iKind, double x1, double y1, double x2, double y2) {
        o->addConnector(iOrientation, iKind, x1, y1, 0, 0, x2, y2, 0, 0, true);
    };
    // Magnetic input, joined by the magnetic noise, through the lowpass and
    // the curve; the resonance frequency to both resonances.
    line(0, kDeltaeArrowRight, -1, 8.5, xLp, 8.5);
    // The noise block covers x 0 to 1, so its line starts at 1, runs to 1.5 and then drops onto
    // the input line at 8.5, ahead of the lowpass at 2.
    line(0, kDeltaeNoHead, 1, 6.5, 1.5, 6.5);
    line(1, kDeltaeArrowDown, 1.5, 6.5, 1.5, 8.5);
    line(0, kDeltaeArrowRight, xLp + 1, 8.5, xInv, 8.5);
    line(0, kDeltaeNoHead, xInv + 1, 8.5, xFreq, 8.5);
    // Climbs from the curve's row to the resonance. The branch to the mechanical resonance leaves
    // this same line at 4.7, so both blocks are shown with one common frequency. The frequency
    // enters each block 0.4 below its signal input, which keeps the arrows apart.
    line(1, kDeltaeNoHead, xFreq, 8.5, xFreq, 0.7);
    line(0, kDeltaeArrowRight, xFreq, 0.7, xRes, 0.7);
    line(0, kDeltaeArrowRight, xFreq, 4.7, xRes, 4.7);
    // Electric input, joined by the electric noise, to the resonance; the
    // coupled mechanic noise to the mechanical resonance.
    line(0, kDeltaeArrowRight, -1, 0.3, xRes, 0.3);
    line(0, kDeltaeNoHead, 5, 2.5, xElecJoin, 2.5);
    // Joins the input line at x 6, before the resonance at 8, so the noise is shown as added to
    // the electric input.
    line(1, kDeltaeArrowUp, xElecJoin, 2.5, xElecJoin, 0.3);
    line(0, kDeltaeArrowRight, -1, 4.3, xRes, 4.3);
    // Both currents to the amplifier; the resonance output also to the
    // mechanic noise output.
    line(0, kDeltaeArrowRight, xRes + 1, 0.5, xOut, 0.5);
    // One current comes down from 0.5 and the other up from 4.5. Both arrows end at the start of
    // the amplifier's input line, which draws the sum.
    line(1, kDeltaeArrowDown, xCurrent, 0.5, xCurrent, 2.5);
    line(0, kDeltaeNoHead, xRes + 1, 4.5, xCurrent, 4.5);
    line(1, kDeltaeArrowUp, xCurrent, 4.5, xCurrent, 2.5);
    line(0, kDeltaeArrowRight, xCurrent, 2.5, xAmp, 2.5);
    // Amplifier output: before its noise to the electric noise output, then
    // joined by the amplifier noise and the coupled electric noise.
    line(0, kDeltaeArrowRight, xAmp + 1, 2.5, xOut, 2.5);
    // Branches off at 11.5, before either noise has joined, and leads to the output at 4.5.
    line(1, kDeltaeNoHead, xElecOut, 2.5, xElecOut, 4.5);
    line(0, kDeltaeArrowRight, xElecOut, 4.5, xOut, 4.5);
    line(0, kDeltaeNoHead, xAmp + 1, 6.5, xAmpNoiseIn, 6.5);
    line(1, kDeltaeArrowUp, xAmpNoiseIn, 6.5, xAmpNoiseIn, 2.5);
    // Runs below the other rows along the full width, then rises at 13 as the last contribution
    // before the output edge.
    line(0, kDeltaeNoHead, -1, 10.5, xCoupledIn, 10.5);
    line(1, kDeltaeArrowUp, xCoupledIn, 10.5, xCoupledIn, 2.5);
    // Both updates come after the last connector has been added, geometry first and junctions
    // second. A line added later would need them again.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
