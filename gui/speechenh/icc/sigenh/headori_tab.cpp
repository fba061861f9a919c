/*
 * Builds the pages that show and tune one seat's head orientation estimation, and writes its INI
 * lines. The page widgets hold no parameter values of their own: slots store an edit straight into
 * the live core structs, and the plot is then recomputed from those same structs. The overview
 * page is a block diagram whose first block opens the noise reduction page, so that page has to be
 * created first. The INI writer walks the seats independently of the widgets and reads the same
 * structs, so it picks up whatever the slots stored last.
 */
#include "gui/speechenh/icc/sigenh/headori_tab.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/overview_page.h"
#include "core/common/mel_filterbank.h"
#include "core/common/noisered.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "gui/speechenh/icc/sigenh/gain_curve.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "gui/speechenh/icc/sigenh/noisered_page.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/static_plot_vector.h"

using namespace sigenh_ini;

// The initializer list follows psSeat to its estimation and on to that one's noise reduction, so
// both pointers must be set before the page is built. The structs belong to the core and have to
// outlive the page, whose slots write into them.
TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered::
    TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered(
        tTovixAlgCoreSpeechenhIccSigenhCombpf* psSeat, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_headorientationest_noisered.html")),
      m_psSeat(psSeat), m_psHead(psSeat->psHeadOriEst), m_psNoisered(psSeat->psHeadOriEst->psNoisered),
      m_work(kNumPoints, 0.0f)
{
    tTovixAlgCoreCommonNoiseredWienerRec* W = m_psNoisered;
    const tNoiseredPageFrame sFrame = noiseredPageFrame(this);
    QWidget* pInner = sFrame.pInner;

    QGroupBox* pParams = sFrame.pParams;
    QGridLayout* g = sFrame.pParamsGrid;
    g->addWidget(new QLabel(tr("Stationary noise"), pParams), 2, 0, 1, 2);
    m_pSwitch = new QCheckBox(pParams);
    m_pSwitch->setChecked(W->bActive != 0);
    g->addWidget(m_pSwitch, 2, 2, Qt::AlignCenter);
    // The box starts from the linear factor, not from the stored dB value. A factor of 2 shows as
    // 10 log10(2) = 3.01 dB; a factor of zero or less has no logarithm and shows the box's lower
    // end, -60 dB.
    m_pOverest = noiseredDbBox(pParams, -60.0, 20.0,
                               W->fOverestNoiseLin > 0.0f ? 10.0 * std::log10(double(W->fOverestNoiseLin)) : -60.0);
    g->addWidget(m_pOverest, 2, 3, Qt::AlignCenter);
    g->setRowMinimumHeight(7, 10);
    m_pFloor = noiseredDbBox(pParams, 0.0, 80.0, W->fMaxAttenuationdB);
    g->addWidget(m_pFloor, 9, 0);
    g->addWidget(new QLabel(tr("Spectral floor (dB)"), pParams), 9, 1, 1, 3);

    QGroupBox* pControl = new QGroupBox(tr("Plot control"), pInner);
    QGridLayout* gc = new QGridLayout(pControl);
    m_pPlotControl = new QCheckBox(tr("Stationary noise"), pControl);
    m_pPlotControl->setChecked(true);
    gc->addWidget(m_pPlotControl, 1, 0);
    // The plot gets 300 points, the same count updatePlot passes to the gain rule and the size of
    // m_work. The three must stay equal. On the 0 to 20 dB grid this makes steps of 20 / 300 =
    // 0.067 dB, with the last point at 19.93 dB.
    m_pPlot = noiseredPageDone(sFrame, this, pParams, pControl, kNumPoints);
    // The rising and the falling curve share one colour so that they read as a single hysteresis
    // loop, and for the same reason only curve 0 gets a label.
    m_pPlot->setDataColor(0, m_pPlot->getDefaultColor(0));
    m_pPlot->setDataColor(1, m_pPlot->getDefaultColor(0));
    m_pPlot->setDataLabel(0, tr("Stationary noise suppression"));
    sFrame.pOuter->addWidget(m_pPlot);

    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered;
    // The signals are connected after the widgets have their starting values. Connected earlier,
    // setting those values could run the slots and write rounded box values back into the live
    // structs.
    connect(m_pOverest, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::readSpinBoxOverestNoiseStat);
    connect(m_pFloor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &T::readSpinBoxSpecFloor);
    connect(m_pSwitch, &QCheckBox::stateChanged, this, &T::readCheckBoxNoiseStat);
    connect(m_pPlotControl, &QCheckBox::stateChanged, this, &T::updatePlot);
    // Nothing has triggered a slot yet, so the first drawing has to be requested here.
    updatePlot();
}

// Redraws both curves from the live parameters. The slots that change a curve store their value
// first and call this afterwards, since the fields are read afresh on entry. The plot control box
// is connected here too; its state argument is dropped by the connection.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered::updatePlot()
{
    const T_FLOAT fBeta = TovixAlgCoreFieldLoad(&m_psNoisered->fOverestNoiseLin);
    // One floor stands for the whole plot: the first subband's. The drawn characteristic therefore
    // matches the other subbands only as long as they hold the same floor.
    const T_FLOAT fFloor = TovixAlgCoreFieldLoad(&m_psNoisered->pfSpectralFloor[0]);
    const bool bVisible = m_pPlotControl->checkState() == Qt::Checked;
    for (int c = 0; c < 2; ++c)
    {
        // Curve 0 is the rising and curve 1 the falling walk, matching the colours and the label
        // set in the constructor. Both are computed even while hidden, so the box only decides
        // about visibility.
        sigenhGainCurve(fBeta, fFloor, c == 0 ? kSigenhGainRising : kSigenhGainFalling, m_work.data(), kNumPoints);
        m_pPlot->showDataDB(c, m_work.data(), nullptr, 0.0f, 1.0f);
        m_pPlot->setDataVisible(c, bVisible);
    }
    m_pPlot->setDataLabelPosition(-1, 0.0f, -1.0f);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered::readSpinBoxOverestNoiseStat(double x)
{
    TovixAlgCoreFieldStore(&m_psNoisered->fOverestNoiseIndB, static_cast<T_FLOAT>(x));
    TovixAlgCoreFieldStore(&m_psNoisered->fOverestNoiseLin, static_cast<T_FLOAT>(std::pow(10.0, x / 10.0)));
    updatePlot();
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered::readSpinBoxSpecFloor(double x)
{
    // The store comes before the commit, which hands over the floor as stored by then, and the
    // redraw comes last so that it reads the new floor.
    noiseredStoreFloor(m_psNoisered, m_psHead->iNumSubbands, x);
    // Processing takes the whole new floor at its next frame.
    TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestCommitSpectralFloor(m_psHead);
    updatePlot();
}

// No redraw is needed, because the curves depend on the overestimation and the floor but not on
// this switch.
void TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered::readCheckBoxNoiseStat(int iState)
{
    noiseredStoreCheckState(&m_psNoisered->bActive, iState);
}

// The base class is constructed first and provides m_psSeat, which the initializer of m_psHead
// already uses. The noise reduction page must exist before createOverviewPage, which passes it to
// the button that opens it.
TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest::
    TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest(tTovixAlgCoreSpeechenhIccSigenh* psSigenh,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent)
    : TovixSigenhSeatPage(psSigenh, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_combpf_headorientationest.html")),
      m_psHead(m_psSeat->psHeadOriEst)
{
    m_pNoisered = new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpfHeadorientationestNoisered(m_psSeat, this, this);
    m_pTabWidget->addTab(m_pNoisered, tr("Noise reduction"));
    createOverviewPage();
    showOverviewPage();
}

void TabAlgoStructureTovixSpeechenhIccSigenhCombpfHeadorientationest::createOverviewPage()
{
    TabAlgoStructureCommonOverviewGui* o = makeOverviewPage(5, 4);
    const bool bOn = m_psSeat->bEnabledHeadOriEst != 0;
    // Testing bOn first keeps m_psHead from being followed when the estimation is disabled. A null
    // flag here means that there is nothing to switch, and the loop below greys out the boxes
    // bound to it.
    T_BOOL* pbMel = bOn && m_psHead->psMelfb != nullptr ? &m_psHead->psMelfb->bActive : nullptr;
    // Blocks without a page of their own select none.
    m_apBlocks[kNoiseRed] = o->addPushButton(o, tr("Noise \nreduction"), tr("Noise \nred"), bOn,
                                             bOn ? m_pNoisered : nullptr, 2, 0, 0, 0, 1, 7);
    m_apBlocks[kMelfb] = o->addPushButton(o, tr("Mel \nfilterbank"), tr("Mel \nfb."), bOn, nullptr, 4, 0, 0, 0, 1, 3);
    m_apBlocks[kNeuralNet] =
        o->addPushButton(o, tr("Neural \nnetwork"), tr("Neural \nnet."), bOn, nullptr, 6, 0, 0, 0, 1, 3);
    m_apBlocks[kPlotter] = o->addPushButton(o, tr("Ploter"), tr("Ploter"), bOn, nullptr, 7, 4, 0, 0, 1, 3);
    // The entries follow the order of the Block enum, because the loop index also selects the slot
    // in m_apCheckBoxes. A box sits one unit to the right of its block, so the block at x = 2 has
    // its box at x = 3. The last three entries share the mel filterbank's flag.
    const struct
    {
        T_BOOL* pbFlag;
        double x, y;
    } boxes[kNumBlocks] = {{bOn ? &m_psHead->psNoisered->bActive : nullptr, 3, 0},
                           {pbMel, 5, 0},
                           {pbMel, 7, 0},
                           {pbMel, 8, 4}};
    for (int i = 0; i < kNumBlocks; ++i)
    {
        m_apCheckBoxes[i] = o->addCheckBox(o, boxes[i].pbFlag, boxes[i].x, boxes[i].y, 0, 0, tr("On"), QString());
        if (boxes[i].pbFlag == nullptr)
            m_apCheckBoxes[i]->setEnabled(false);
    }
    const int kTop = Qt::AlignTop;
    o->addLabel(tr("Microphone \n\nspectra"), tr("Mic spec."), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("Noise power \n\nspectral density"), tr("Noise PSD."), kTop, -1, 2.5, 0, 0);
    o->addLabel(tr("Smoothed microphone \n\nmagnitude "), tr("Smthd. mic. mag."), kTop, -1, 4.5, 0, 0);
    o->addLabel(tr("Voice activity \n\ndetection"), tr("VAD."), kTop, -1, 6.5, 0, 0);
    o->addLabel(tr("Microphone enhanced  \n\nsmoothed magnitude"), tr("Mic enh. \n\nsmthd. mag."), kTop, 3.1, 1.5, 0,
                0);
    o->addLabel(tr("Head orientation \n\nestimation (Azimuth)"), tr("Head ori. est. \n\n(Azimuth)"), kTop, 9.5, 1.5,
                0, 0);
    const int kRight = 6, kDown = 2;
    // The four input arrows use the y positions of the four labels on the left; moving a label
    // means changing its value here as well.
    for (double y : {0.5, 2.5, 4.5, 6.5})
        o->addConnector(0, kRight, -1, y, 0, 0, 2, y, 0, 0, true);
    o->addConnector(0, kRight, 3, 1.5, 0, 0, 4, 1.5, 0, 0, true);
    o->addConnector(0, kRight, 5, 1.5, 0, 0, 6, 1.5, 0, 0, true);
    o->addConnector(0, kRight, 7, 1.5, 0, 0, 10, 1.5, 0, 0, true);
    // Branches off the horizontal output line at y = 1.5 and leads down to the plotter block,
    // which starts at y = 4.
    o->addConnector(1, kDown, 7.5, 1.5, 0, 0, 7.5, 4, 0, 0, true);
    // Both updates come after the last connector has been added, so that they cover the complete
    // diagram.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest::TovixAlgstructSpeechenhIccSigenhCombpfHeadorientationest(
    tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest* /*psHead*/, TovixPlotterCategory* pParent, int iRow,
    int iPos)
{
    m_pScenario = new TovixPlotterScenario(
        QStringLiteral("Head orientation estimation row %1, pos %2").arg(iRow).arg(iPos), pParent, true, nullptr);
}

// Returns the text instead of writing a file. A separate pass over the seats for the switch and
// for the mel bands keeps the lines of one key together. Without any enabled seat, the result is
// just the header and three line breaks.
QString writeHeadorientationestIniSection(tTovixAlgCoreSpeechenhIccSigenhCombpf*** pppsCombpf, T_INT iNumRows,
                                          const T_INT* piNumTalkersPerRow, QString I)
{
    typedef tTovixAlgCoreSpeechenhIccSigenhCombpf tSeat;
    QString t = iniSectionHeader(I, QStringLiteral("Head orientation estimation"));
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
        // A seat counts only when it is enabled and its struct exists. Switch keys use the prefix
        // without blanks, as in CombpfRow0Pos1, while value keys use Combpf Row 0 Pos 1.
        if (s->bEnabledHeadOriEst && s->psHeadOriEst != nullptr)
            t += IniParamWriter(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType()->ppsTables[0],
                                s->psHeadOriEst, QStringLiteral("CombpfRow%1Pos%2").arg(r).arg(p))
                     .line(I, &s->psHeadOriEst->bActive);
    });
    t += crlf();
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
        if (s->bEnabledHeadOriEst && s->psHeadOriEst != nullptr)
            t += IniParamWriter(TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType()->ppsTables[0],
                                s->psHeadOriEst, QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p))
                     .line(I, &s->psHeadOriEst->iNumMelBands);
    });
    t += crlf();
    // The noise reduction's switch, overestimation and spectral floor, which
    // its page edits, so that they survive saving.
    const tTovixAlgCoreParamTable* psNoisered =
        TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType()->ppsTables[1];
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
        // The writer is still given the estimation struct, although the element lies in the noise
        // reduction it points to. Table 1 goes with that pairing, so table and struct must be
        // changed together.
        if (s->bEnabledHeadOriEst && s->psHeadOriEst != nullptr && s->psHeadOriEst->psNoisered != nullptr)
            t += IniParamWriter(psNoisered, s->psHeadOriEst, QStringLiteral("CombpfRow%1Pos%2").arg(r).arg(p))
                     .line(I, &s->psHeadOriEst->psNoisered->bActive);
    });
    forEachSeat(pppsCombpf, iNumRows, piNumTalkersPerRow, [&](int r, int p, tSeat* s) {
        // Leaves only the visitor, so this seat is skipped and the walk goes on with the next one.
        if (!s->bEnabledHeadOriEst || s->psHeadOriEst == nullptr || s->psHeadOriEst->psNoisered == nullptr)
            return;
        const IniParamWriter w(psNoisered, s->psHeadOriEst, QStringLiteral("Combpf Row %1 Pos %2").arg(r).arg(p));
        t += w.line(I, &s->psHeadOriEst->psNoisered->fOverestNoiseIndB);
        t += w.line(I, &s->psHeadOriEst->psNoisered->fMaxAttenuationdB);
    });
    t += crlf();
    return t;
}
