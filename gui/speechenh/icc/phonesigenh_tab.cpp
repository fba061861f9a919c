/*
 * Builds the Qt pages that show and edit the live core structs of the phone signal enhancement,
 * nested as top page, spatial processing, state detection and the leaf pages of the latter. A
 * page's controls either hold the address of a struct field or pass new values to a core setter,
 * so the structs must outlive the pages. The three tabbed pages share a base class: their
 * constructors create tabs for the parts that exist, register sub-pages by section name, then draw
 * a block diagram whose buttons refer to those tabs. Update requests travel down this tree one
 * name section at a time, and start and stop calls pass through the same registered sub-pages.
 */
#include "gui/speechenh/icc/phonesigenh_tab.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "app/widgets/matrix_controls.h"
#include "app/widgets/overview_page.h"
#include "plotter/static_plot_vector.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "gui/common/noiseest.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/page_routes.h"
#include "gui/speechenh/icc/phonemixer_tab.h"
#include "gui/speechenh/icc/phonestateana_tab.h"

namespace
{

// Line kinds of the block diagrams: arrowhead up, to the right, none.
constexpr int kPhonesigenhTabArrowUp = 0;
constexpr int kPhonesigenhTabArrowRight = 6;
constexpr int kPhonesigenhTabNoHead = 8;
// Two-line captions in the diagrams are pairs of labels at the same grid position, the first line
// aligned to the top and the second to the bottom. The right-aligned variants serve the output
// captions, whose text ends at the given x instead of starting there.
constexpr int kPhonesigenhTabTop = Qt::AlignTop;
constexpr int kPhonesigenhTabBottom = Qt::AlignBottom;
// Combining two Qt alignment values gives a QFlags object, which converts to int here.
constexpr int kPhonesigenhTabTopRight = Qt::AlignTop | Qt::AlignRight;
constexpr int kPhonesigenhTabBottomRight = Qt::AlignBottom | Qt::AlignRight;

// A scrollable page whose content gets the returned layout's widget.
QWidget* scrollContent(QWidget* pPage)
{
    // Installs the outer layout on pPage, so call this once per page and put the page's own layout
    // on the returned widget, not on pPage, which already has one. Qt's parent chain owns
    // everything created here.
    QVBoxLayout* pOuter = new QVBoxLayout(pPage);
    QScrollArea* pScroll = new QScrollArea(pPage);
    // Callers install their layout on the content after this function has returned, so its final
    // size is still unknown here. Being resizable, the content fills the viewport, and scroll bars
    // appear once the viewport is smaller than the layout's minimum.
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pContent = new QWidget(pScroll);
    pScroll->setWidget(pContent);
    return pContent;
}

// Plain spin box for values that reach the core through a setter. It takes a copy of the value, so
// a later change of the struct is not shown. Callers connect valueChanged after this returns,
// which keeps the initial setValue from calling the setter.
QDoubleSpinBox* phonesigenhTabDoubleBox(QWidget* pParent, double dMin, double dMax, double dStep, double dValue)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(pParent);
    // The range must come before the value, because setValue clamps to the current range and Qt's
    // default maximum is 99.99: a smoothing of 250 would otherwise appear as 99.99. A stored value
    // outside the range is shown clamped while the struct keeps its own.
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    p->setValue(dValue);
    return p;
}

}  // namespace

// ------------------------------------------------ mixer and decorrelation

TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec::TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec(
    tTovixAlgCoreSpeechenhIccPhonesigenhMixanddec* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QWidget* pContent = scrollContent(this);
    QGridLayout* pGrid = new QGridLayout(pContent);
    QGroupBox* pGains = new QGroupBox(tr("Mixing activation and gain in dB"), pContent);
    // The matrix works directly on the activation and gain arrays of the struct, with inputs as
    // first index and outputs as second, the same order spinBoxAt uses below.
    m_pMatrix = new TovixCheckSpinBoxMatrix(ps->ppbActive, ps->ppfMixMatrix, ps->iNumIn, ps->iNumOut, tr("In"),
                                            tr("Out"), TOVIX_SCALE_AMPLITUDE_DB, ps->iFrameshift, ps->fSampleRate,
                                            nullptr);
    // Gives every gain cell the same limits in dB and then refreshes it, so that the value is
    // displayed again under the new range. As an amplitude, -300 dB is a factor of 10^-15, which
    // is silence in practice.
    for (int i = 0; i < ps->iNumIn; ++i)
        for (int o = 0; o < ps->iNumOut; ++o)
        {
            TovixGuiSpinBox* p = m_pMatrix->spinBoxAt(i, o);
            p->setRange(-300.0, 300.0);
            p->setSingleStep(1.0);
            p->updateValue();
        }
    // The group box takes over the layout and becomes parent of the widgets in it; the matrix
    // object itself stays with this page, whose destructor deletes it.
    pGains->setLayout(m_pMatrix->getLayout());
    QGroupBox* pDecorr = new QGroupBox(tr("Decorrelation activation"), pContent);
    QVBoxLayout* pDecorrLayout = new QVBoxLayout(pDecorr);
    m_pDecorrelation = new TovixGuiCheckBox(tr("Decorrelation active"), &ps->bDecorrelationActive, pDecorr);
    pDecorrLayout->addWidget(m_pDecorrelation);
    pDecorrLayout->addStretch(1);
    // Both groups at least as wide as their titles.
    keepMinimumWidth(pGains, 0);
    // Width 0 adds no demand beyond the title, which matters most here: the group holds just one
    // check box.
    keepMinimumWidth(pDecorr, 0);
    pGrid->addWidget(pGains, 0, 0);
    pGrid->addWidget(pDecorr, 0, 1);
    // Column 2 is empty and takes the spare width, which keeps the two groups together at the
    // left.
    pGrid->setColumnStretch(2, 1);
}

TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec::~TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec()
{
    // A destructor's body runs before the QWidget base destroys the child widgets, so the matrix
    // goes while the group box holding its layout still exists.
    delete m_pMatrix;
}

// --------------------------------------------------------------------- VAD

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_statedet_vad.html")),
      m_ps(ps)
{
    // The controls are of two kinds. The threshold and the grace period are bound to their fields
    // by address, whereas overestimation, smoothing and maximum frequency go through slots to core
    // setters. Binding one of those three directly would bypass its setter.
    QWidget* pContent = scrollContent(this);
    QVBoxLayout* pLayout = new QVBoxLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(tr("VAD parameters"), pContent);
    QFormLayout* pForm = new QFormLayout(pGroup);
    m_pThreshold = new TovixGuiSpinBox(&ps->fActivityThreshold, TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate,
                                       0.0f, 100.0f, 0.1f);
    m_pOverest = phonesigenhTabDoubleBox(pGroup, 0.0, 99.99, 0.1, double(ps->fOverestdB));
    m_pSmoothing = phonesigenhTabDoubleBox(pGroup, 0.0, 1000.0, 1.0, double(ps->fSmoothingdBps));
    // The field counts frames but is displayed in ms, hence the frame shift and the sample rate:
    // with a shift of 128 samples at 16000 Hz a frame lasts 8 ms, so 10 frames read as 80 ms.
    m_pGrace = new TovixGuiSpinBox(&ps->iGracePeriod, TOVIX_SCALE_FRAMES_AS_MS, ps->iFrameshift, ps->fSampleRate, 0,
                                   2000, 1.0f);
    // The upper limit is half the sample rate, the highest frequency the signal can hold: 8000 Hz
    // at a sample rate of 16000 Hz.
    m_pMaxFreq = phonesigenhTabDoubleBox(pGroup, 0.0, double(ps->fSampleRate) / 2.0, 1.0, double(ps->fMaxVADFreq));
    pForm->addRow(tr("Activity threshold:"), m_pThreshold);
    pForm->addRow(tr("Overestimation in dB:"), m_pOverest);
    pForm->addRow(tr("Smoothing in dB/s:"), m_pSmoothing);
    pForm->addRow(tr("Grace period in ms:"), m_pGrace);
    pForm->addRow(tr("Max. VAD frequency in Hz:"), m_pMaxFreq);
    pLayout->addWidget(pGroup, 0, Qt::AlignTop);
    pLayout->addStretch(1);
    // Connected last, after the boxes have their start values, so that opening the page leaves the
    // core untouched. QOverload picks the double version of valueChanged, which in Qt 5 also
    // exists with a QString argument.
    connect(m_pOverest, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::onOverestChanged);
    connect(m_pSmoothing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::onSmoothingChanged);
    connect(m_pMaxFreq, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::onMaxVADFreqChanged);
}

// Runs at each change of the box, including intermediate values while the user types, since the
// box keeps Qt's default keyboard tracking. The setter therefore has to cope with values such as 1
// on the way to 12.
void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::onOverestChanged(double dValue)
{
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetOverestimation(m_ps, float(dValue));
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::onSmoothingChanged(double dValue)
{
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetSmoothing(m_ps, float(dValue));
}

// The box has already limited the value to the range from 0 to half the sample rate that was in
// force when the page was built.
void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad::onMaxVADFreqChanged(double dValue)
{
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadSetMaxFreq(m_ps, float(dValue));
}

// ----------------------------------------------------------- noise analysis

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana::
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana(
        tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(
          pParent, pParentTovixWidget,
          QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_statedet_noiseana.html")),
      m_ps(ps)
{
    // Parameters go to the left and a plot of the mel filter weights to the right. Both are read
    // from the struct while the page is built, so psMelFilterbank must already point to a finished
    // filterbank.
    QWidget* pContent = scrollContent(this);
    QHBoxLayout* pLayout = new QHBoxLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(tr("Parameter:"), pContent);
    pGroup->setMaximumWidth(250);
    QFormLayout* pForm = new QFormLayout(pGroup);
    // Band count and maximum frequency are plain texts made once, not controls: they cannot be
    // edited here and do not follow later changes of the struct.
    pForm->addRow(new QLabel(tr("Number of mel bands: ") + QString::number(ps->iNumMelBands), pGroup));
    // Format 'g' with 6 significant digits drops trailing zeros: 8000 is shown as 8000, and
    // 12345.67 as 12345.7.
    pForm->addRow(new QLabel(tr("Maximum frequency: ") + QString::number(double(ps->fMaxFreq), 'g', 6) +
                                 QStringLiteral(" Hz"),
                             pGroup));
    // The two threshold boxes need no member pointer: they write to their fields on their own, and
    // the form layout makes them children of the group box, which deletes them.
    pForm->addRow(tr("Magnitude threshold:"), new TovixGuiSpinBox(&ps->fMagThreshold, TOVIX_SCALE_FLOAT,
                                                                  ps->iFrameshift, ps->fSampleRate, 0.0f, 3.0f,
                                                                  0.01f));
    pForm->addRow(tr("Phase threshold:"), new TovixGuiSpinBox(&ps->fPhaseThreshold, TOVIX_SCALE_FLOAT,
                                                              ps->iFrameshift, ps->fSampleRate, 0.0f, 3.0f, 0.005f));
    // Unlike the thresholds, the two smoothing rates have to pass through core setters, so their
    // boxes are kept and connected to slots at the end of this constructor.
    m_pSmoothingMag = phonesigenhTabDoubleBox(pGroup, 0.0, 1000.0, 1.0, double(ps->fSmoothingMagdBps));
    m_pSmoothingPhase = phonesigenhTabDoubleBox(pGroup, 0.0, 100.0, 0.1, double(ps->fSmoothingPhaseRadps));
    pForm->addRow(tr("Magnitude smoothing in dB/s:"), m_pSmoothingMag);
    pForm->addRow(tr("Phase smoothing in rad/s:"), m_pSmoothingPhase);
    pLayout->addWidget(pGroup, 0, Qt::AlignTop);
    // The mel filter weights: even bands on curve 0, odd bands on curve 1.
    const tTovixAlgCoreCommonMelFilterbank* psMel = ps->psMelFilterbank;
    const int iBins = psMel->iNumBins;
    QGroupBox* pPlotGroup = new QGroupBox(tr("Mel filterbank"), pContent);
    QVBoxLayout* pPlotLayout = new QVBoxLayout(pPlotGroup);
    const float fXmax = float(iBins) * ps->fSampleRate / float(2 * ps->iNumSubbands - 1);
    m_pMelPlot = new TovixStaticPlotVector(pPlotGroup, 0.0f, fXmax, iBins, 2, 0, false, false);
    pPlotLayout->addWidget(m_pMelPlot);
    // The vectors are sized before the bands are written into them. Starting from 0 matters for
    // the two weight curves, because the loop below touches just the bins inside a band and leaves
    // the rest as they are.
    m_melX.assign(size_t(iBins), 0.0f);
    m_melEven.assign(size_t(iBins), 0.0f);
    m_melOdd.assign(size_t(iBins), 0.0f);
    for (int i = 0; i < iBins; ++i)
        m_melX[size_t(i)] = float(i) * ps->fSampleRate / float(2 * ps->iNumSubbands - 1);
    // Neighbouring mel bands overlap, and a weight is assigned rather than added, so on one curve
    // a band would overwrite part of the band before it. Splitting them by parity avoids this: if
    // band 2 covers bins 5 to 8 and band 3 covers bins 7 to 11, bins 7 and 8 keep a weight on both
    // curves.
    for (int b = 0; b < psMel->iNumMelBands; ++b)
        for (int i = 0; i < psMel->piMelBandLengths[b]; ++i)
        {
            // i counts from the band's first bin and k from bin 0. Weights beyond the vectors are
            // dropped by the test that follows: with 40 bins, a band starting at bin 38 with
            // length 4 stores its weights for 38 and 39 and skips 40 and 41.
            const int k = psMel->piMelBandEdges[b] + i;
            if (k >= 0 && k < iBins)
                (b % 2 == 0 ? m_melEven : m_melOdd)[size_t(k)] = psMel->ppfMelFilters[b][i];
        }
    m_pMelPlot->setDataLabel(0, tr("Even melbands"));
    m_pMelPlot->setDataLabel(1, tr("Odd melbands"));
    m_pMelPlot->setXLabel(tr("Frequency in Hz"));
    m_pMelPlot->setYLabel(tr("Mel filter in dB"));
    m_pMelPlot->setYLimits(0.0f, 1.0f);
    m_pMelPlot->showDataLinear(0, m_melEven.data(), m_melX.data());
    m_pMelPlot->showDataLinear(1, m_melOdd.data(), m_melX.data());
    // The stretch of 1 gives spare width to the plot, while the parameter group stays within its
    // maximum of 250 pixels.
    pLayout->addWidget(pPlotGroup, 1);
    connect(m_pSmoothingMag, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana::onSmoothingMagChanged);
    connect(m_pSmoothingPhase, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana::onSmoothingPhaseChanged);
}

// The displayed rate is in dB per second and is handed over in that unit; any conversion is up to
// the setter.
void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana::onSmoothingMagChanged(double fValue)
{
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingMag(m_ps, float(fValue));
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana::onSmoothingPhaseChanged(double fValue)
{
    TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaSetSmoothingPhase(m_ps, float(fValue));
}

// ------------------------------------------------------- tabbed pages

TovixPhonesigenhTabbedPage::TovixPhonesigenhTabbedPage(TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                       const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage)
{
    // Creates just the empty tab widget, because the tabs depend on the struct that the derived
    // class holds. The derived constructor then adds its pages, registers the sub-pages, calls its
    // own buildMainPage and ends with showMainPage.
    m_pTabs = new TovixTabWidget(this);
}

// Makes a page reachable for update requests and for start and stop calls; adding a tab alone does
// not. The derived constructors register a section whether or not its page was created, so an
// entry does not prove that the page exists.
void TovixPhonesigenhTabbedPage::addSubPage(const char* pcSection, QObject* pPage)
{
    m_subPages.push_back({pcSection, pPage});
}

// The page is created as a child of the tab widget but is not a tab until showMainPage inserts it.
// It is also stored in m_pMain, so this has to run before showMainPage.
TabAlgoStructureCommonOverviewGui* TovixPhonesigenhTabbedPage::makeMainPage(int iColumns, int iRows)
{
    m_pMain = new TabAlgoStructureCommonOverviewGui(iColumns, iRows, m_pTabs, QString(), this, nullptr);
    return m_pMain;
}

// The main page is built last, since its buttons need the pointers to the other pages, yet it has
// to be the first tab. Inserting it at 0 moves the others one place to the right.
void TovixPhonesigenhTabbedPage::showMainPage()
{
    m_pTabs->insertTab(0, m_pMain, tr("Main"));
    // Inserting in front of existing tabs leaves the earlier page selected, so the main page has
    // to be selected explicitly.
    m_pTabs->setCurrentIndex(0);
}

// Removes one name section and forwards the rest to the first sub-page registered under that name.
// For a path with the sections SpatialProc, Statedet and Stateana, the top page consumes the
// first, the spatial page the second and the state detection page the third. The comparison is
// case-sensitive, and a path whose first section is not registered is ignored.
void TovixPhonesigenhTabbedPage::handleUpdateRequest(QString qModulePath)
{
    const QString qFirst = firstNameSection(qModulePath);
    for (const SubPage& sub : m_subPages)
        if (qFirst == QLatin1String(sub.pcSection))
        {
            iccPageForwardRequest(sub.pPage, remainingNameSections(qModulePath));
            return;
        }
}

void TovixPhonesigenhTabbedPage::startProcessing()
{
    // The list holds QObject pointers of different page classes, so the method is called by its
    // name and signature as text. The compiler does not check these strings: renaming the method
    // in a page means changing them here too.
    for (const SubPage& sub : m_subPages)
        iccPageInvoke(sub.pPage, "startProcessing", "startProcessing()");
}

void TovixPhonesigenhTabbedPage::stopProcessing()
{
    // Sub-pages are stopped in the order in which they were registered, the same as for starting,
    // not in reverse.
    for (const SubPage& sub : m_subPages)
        iccPageInvoke(sub.pPage, "stopProcessing", "stopProcessing()");
}

// --------------------------------------------------------- state detection

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet::
    TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet(tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* ps,
                                                                    TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixPhonesigenhTabbedPage(
          pParentTovixWidget, pParent,
          QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_statedet_overview.html")),
      m_ps(ps)
{
    // The four parts are independent: one whose struct pointer is null gets no tab here and a
    // disabled button in the diagram. New pages get this page as their TovixWidget parent but no
    // Qt parent; addTab then puts them under the tab widget, which thereby owns them.
    if (ps->psVad != nullptr)
    {
        m_pVad = new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetVad(ps->psVad, this, nullptr);
        m_pTabs->addTab(m_pVad, tr("VAD"));
    }
    if (ps->psVaana != nullptr)
    {
        // This part has nothing to adjust, so a plain TovixWidget with an information page is
        // enough. Its constructor takes the Qt parent first and the TovixWidget parent second, the
        // reverse of the page classes here.
        m_pVaana = new TovixWidget(
            nullptr, this,
            QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_statedet_vaana.html"));
        m_pTabs->addTab(m_pVaana, tr("Voice activity analysis"));
    }
    if (ps->psNoiseana != nullptr)
    {
        m_pNoiseana =
            new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetNoiseana(ps->psNoiseana, this, nullptr);
        m_pTabs->addTab(m_pNoiseana, tr("Noise analysis"));
    }
    if (ps->psStateana != nullptr)
    {
        m_pStateana =
            new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedetStateana(ps->psStateana, this, nullptr);
        m_pTabs->addTab(m_pStateana, tr("State analysis"));
    }
    // The text must equal the section name used in update requests, otherwise the state analysis
    // page would not receive them.
    addSubPage("Stateana", m_pStateana);
    // Must follow the creation of the pages, because the diagram takes over their pointers as they
    // are at this moment.
    buildMainPage();
    showMainPage();
}

// Draws the diagram from a table with one row per block. A block at (x, y) covers the grid from x
// to x + 1 and from y to y + h, which is what the end points of the connectors rely on.
void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet::buildMainPage()
{
    tTovixAlgCoreSpeechenhIccPhonesigenhStatedet* S = m_ps;
    auto* o = makeMainPage(6, 5);
    struct Block
    {
        // Two captions for the same button, a full one and a shortened one for little space.
        QString wide, narrow;
        bool enabled;
        QWidget* page;
        // Address of the part's activation flag, or null if the part does not exist; the check box
        // is enabled accordingly.
        T_BOOL* flag;
        double x, y, h;
    };
    // The null test in each row comes before the address of bActive is formed, since that goes
    // through the part's pointer. State analysis has height 5 and so spans rows 0 to 4, which lets
    // the results of the three other blocks, at heights 0.5, 2.5 and 4.5, all meet its left edge
    // at x = 4.
    const Block blocks[] = {
        {tr("Voice activity\ndetection"), tr("VAD"), S->psVad != nullptr, m_pVad,
         S->psVad != nullptr ? &S->psVad->bActive : nullptr, 0, 2, 1},
        {tr("Voice activity\nanalysis"), tr("Voice act.\nana."), S->psVaana != nullptr, m_pVaana,
         S->psVaana != nullptr ? &S->psVaana->bActive : nullptr, 2, 0, 1},
        {tr("Noise\nanalysis"), tr("Noise\nana."), S->psNoiseana != nullptr, m_pNoiseana,
         S->psNoiseana != nullptr ? &S->psNoiseana->bActive : nullptr, 2, 4, 1},
        {tr("State\nanalysis"), tr("State\nana."), S->psStateana != nullptr, m_pStateana,
         S->psStateana != nullptr ? &S->psStateana->bActive : nullptr, 4, 0, 5},
    };
    for (const Block& b : blocks)
    {
        o->addPushButton(o, b.wide, b.narrow, b.enabled, b.page, b.x, b.y, 0, 0, 1, b.h);
        // The check box sits in the column right of its block, so that of the VAD block at x = 0
        // is at x = 1. A missing part still gets one, disabled, which keeps the layout the same
        // for every configuration.
        o->addCheckBox(o, b.flag, b.x + 1, b.y, 0, 0, tr("On"), QString())->setEnabled(b.flag != nullptr);
    }
    o->addLabel(tr("Phone"), tr("Phone"), kPhonesigenhTabTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kPhonesigenhTabBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Noise"), tr("Noise"), kPhonesigenhTabTop, -1, 4.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kPhonesigenhTabBottom, -1, 4.5, 0, 0);
    o->addLabel(tr("State change"), tr("State ch."), kPhonesigenhTabTopRight, 5.9, 0.5, 0, 0);
    o->addLabel(tr("command"), tr("comm."), kPhonesigenhTabBottomRight, 5.9, 0.5, 0, 0);
    o->addConnector(0, kPhonesigenhTabArrowRight, -1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, -1, 4.5, 0, 0, 0, 4.5, 0, 0, true);
    // In these diagrams the first argument is 0 for horizontal lines and 1 for vertical ones,
    // followed by the line kind and the two end points. This line leaves the VAD block, which
    // covers x from 0 to 1 and y from 2 to 3, in the middle of its right edge and ends at the
    // state analysis.
    o->addConnector(0, kPhonesigenhTabArrowRight, 1, 2.5, 0, 0, 4, 2.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 3, 4.5, 0, 0, 4, 4.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    // Both updates come after the last connector has been added, geometry first and junctions
    // second; a connector added later would miss them.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// ------------------------------------------------------ spatial processing

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc::TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc(
    tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixPhonesigenhTabbedPage(
          pParentTovixWidget, pParent,
          QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_spatialproc_overview.html")),
      m_ps(ps)
{
    // A part counts as present if its enable flag is set and its struct exists. buildMainPage
    // repeats this pair of tests, and the two places must stay in step: otherwise a button could
    // be enabled without a page behind it.
    if (ps->bStateDetEnabled && ps->psStatedet != nullptr)
    {
        // The spectrum selection has one output signal (two channels): only
        // the first group name is backed by it.
        m_pSigsel = new TabAlgoStructureTovixCommonSigsel(
            this, nullptr, ps->psSigselSignal, {tr("Aux. mic. input"), tr("Noise estimation")},
            {tr("Phone spectra"), tr("Noise estimation")}, {tr("Phone spectrum"), tr("Noise estimation")});
        m_pTabs->addTab(m_pSigsel, tr("Signal selection"));
        m_pStatedet = new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcStatedet(ps->psStatedet, this, nullptr);
        m_pTabs->addTab(m_pStatedet, tr("State detection"));
    }
    if (ps->bMixerEnabled && ps->psMixer != nullptr)
    {
        m_pMixer = new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProcMixer(ps->psMixer, this, nullptr);
        m_pTabs->addTab(m_pMixer, tr("Mixer"));
    }
    // The signal selection has a tab but is not registered, so update requests and start and stop
    // calls do not reach it through this page.
    addSubPage("Mixer", m_pMixer);
    addSubPage("Statedet", m_pStatedet);
    buildMainPage();
    showMainPage();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc::buildMainPage()
{
    tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc* P = m_ps;
    auto* o = makeMainPage(4, 3);
    // These two values decide which buttons are enabled and also guard the struct accesses in the
    // conditional expressions below.
    const bool bMixer = P->bMixerEnabled && P->psMixer != nullptr;
    const bool bStatedet = P->bStateDetEnabled && P->psStatedet != nullptr;
    o->addPushButton(o, tr("Mixer"), tr("Mixer"), bMixer, m_pMixer, 2, 0, 0, 0, 1, 1);
    o->addCheckBox(o, bMixer ? &P->psMixer->bActive : nullptr, 3, 0, 0, 0, tr("On"), QString())->setEnabled(bMixer);
    // The signal selection feeds the state detection and has no enable flag of its own here, so it
    // follows bStatedet. Its struct psSigselSignal is expected to exist whenever the state
    // detection does.
    o->addPushButton(o, tr("Signal\nselection"), tr("Sig.\nsel."), bStatedet, m_pSigsel, 0, 2, 0, 0, 1, 1);
    o->addCheckBox(o, bStatedet ? &P->psSigselSignal->bActive : nullptr, 1, 2, 0, 0, tr("On"), QString())
        ->setEnabled(bStatedet);
    o->addPushButton(o, tr("State\ndetection"), tr("State\ndet."), bStatedet, m_pStatedet, 2, 2, 0, 0, 1, 1);
    o->addCheckBox(o, bStatedet ? &P->psStatedet->bActive : nullptr, 3, 2, 0, 0, tr("On"), QString())
        ->setEnabled(bStatedet);
    o->addLabel(tr("Phone"), tr("Phone"), kPhonesigenhTabTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kPhonesigenhTabBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Noise"), tr("Noise"), kPhonesigenhTabTop, -1, 2.8, 0, 0);
    o->addLabel(tr("estimation"), tr("est."), kPhonesigenhTabBottom, -1, 2.8, 0, 0);
    // Right-aligned at 3.9, the caption ends just before the tip of the output arrow at x = 4.
    o->addLabel(tr("Enhanced phone"), tr("Enh. phone"), kPhonesigenhTabTopRight, 3.9, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kPhonesigenhTabBottomRight, 3.9, 0.5, 0, 0);
    o->addConnector(0, kPhonesigenhTabArrowRight, -1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    // At height 2.8 the line still meets the signal selection block, which covers heights 2 to 3,
    // though below its middle.
    o->addConnector(0, kPhonesigenhTabArrowRight, -1, 2.8, 0, 0, 0, 2.8, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 1, 2.5, 0, 0, 2, 2.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// --------------------------------------------------------------------- top

TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh::TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh(
    tTovixAlgCoreSpeechenhIccPhonesigenh* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixPhonesigenhTabbedPage(pParentTovixWidget, pParent,
                                 QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_phonesigenh_overview.html")),
      m_ps(ps)
{
    // The order of these three blocks sets the order of the tabs behind the main one and is
    // independent of the signal order in the diagram, where the mixer and decorrelation precede
    // the spatial processing.
    if (ps->bNoiseestEnabled && ps->psNoiseest != nullptr)
    {
        m_pNoiseest = new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, nullptr);
        m_pTabs->addTab(m_pNoiseest, tr("Noise estimation"));
    }
    if (ps->bSpatialProcEnabled && ps->psSpatialProc != nullptr)
    {
        m_pSpatial = new TabAlgoStructureTovixSpeechEnhIccPhoneSigEnhSpatialProc(ps->psSpatialProc, this, nullptr);
        m_pTabs->addTab(m_pSpatial, tr("Spatial processing"));
    }
    if (ps->bMixAndDecEnabled && ps->psMixAndDec != nullptr)
    {
        m_pMixanddec = new TabAlgoStructureTovixSpeechenhIccPhonesigenhMixanddec(ps->psMixAndDec, this, nullptr);
        m_pTabs->addTab(m_pMixanddec, tr("Mixer and decorrelation"));
    }
    // Of the three parts just the spatial processing is registered, as it is the one with further
    // sub-pages to pass requests on to.
    addSubPage("SpatialProc", m_pSpatial);
    buildMainPage();
    showMainPage();
}

void TabAlgoStructureTovixSpeechEnhIccPhoneSigEnh::buildMainPage()
{
    tTovixAlgCoreSpeechenhIccPhonesigenh* P = m_ps;
    // Four block columns and the output column: the output labels end at
    // 8.9, inside the page's last grid line.
    auto* o = makeMainPage(5, 3);
    // Same tests as in the constructor, so an enabled button has a page and a check box gets a
    // flag address just for an existing struct.
    const bool bNoiseest = P->bNoiseestEnabled && P->psNoiseest != nullptr;
    const bool bMad = P->bMixAndDecEnabled && P->psMixAndDec != nullptr;
    const bool bSpatial = P->bSpatialProcEnabled && P->psSpatialProc != nullptr;
    // Noise suppression and gain control have no page and no activation flag here. Their buttons
    // merely show by their enabled state whether the part is configured, and their check boxes
    // stay disabled.
    o->addPushButton(o, tr("Noise\nsuppression"), tr("Noise\nsup."), P->bNoiseSupEnabled != 0, nullptr, 0, 0, 0, 0, 1,
                     1);
    o->addCheckBox(o, nullptr, 1, 0, 0, 0, tr("On"), QString())->setEnabled(false);
    o->addPushButton(o, tr("Gain\ncontrol"), tr("Gain\ncontr."), P->bGcEnabled != 0, nullptr, 2, 0, 0, 0, 1, 1);
    o->addCheckBox(o, nullptr, 3, 0, 0, 0, tr("On"), QString())->setEnabled(false);
    o->addPushButton(o, tr("Mixer and\nDecorrelation"), tr("Mix a.\nDecor."), bMad, m_pMixanddec, 4, 0, 0, 0, 1, 1);
    o->addCheckBox(o, bMad ? &P->psMixAndDec->bActive : nullptr, 5, 0, 0, 0, tr("On"), QString())->setEnabled(bMad);
    // Height 3 makes this block span both rows in use, so the signal path at height 0.5 and the
    // noise estimate at height 2.5 both end at its left edge at x = 6.
    o->addPushButton(o, tr("Spatial\nprocessing"), tr("Spatial\nproc."), bSpatial, m_pSpatial, 6, 0, 0, 0, 1, 3);
    o->addCheckBox(o, bSpatial ? &P->psSpatialProc->bActive : nullptr, 7, 0, 0, 0, tr("On"), QString())
        ->setEnabled(bSpatial);
    o->addPushButton(o, tr("Noise\nestimation"), tr("Noise\nest."), bNoiseest, m_pNoiseest, 0, 2, 0, 0, 1, 1);
    o->addCheckBox(o, bNoiseest ? &P->psNoiseest->bActive : nullptr, 1, 2, 0, 0, tr("On"), QString())
        ->setEnabled(bNoiseest);
    o->addLabel(tr("Phone input"), tr("Phone in"), kPhonesigenhTabTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spec."), kPhonesigenhTabBottom, -1, 0.5, 0, 0);
    // The output labels end 20 pixels before the output arrow's head.
    o->addLabel(tr("Enhanced phone"), tr("Enh. phone"), kPhonesigenhTabTopRight, 8.9, 0.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spec."), kPhonesigenhTabBottomRight, 8.9, 0.5, -20, 0);
    // The signal path runs along height 0.5, half the height of the blocks in row 0. Its pieces go
    // from one block's right edge to the next block's left edge, such as from 1 to 2, crossing the
    // column with the check box.
    o->addConnector(0, kPhonesigenhTabArrowRight, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    o->addConnector(0, kPhonesigenhTabArrowRight, 7, 0.5, 0, 0, 8.9, 0.5, 0, 0, true);
    // The branch of the input down to the noise estimation (near the first
    // block, clear of the input labels), whose estimate goes up into the
    // noise suppression and across to the spatial processing.
    o->addConnector(1, kPhonesigenhTabNoHead, -0.2, 0.5, 0, 0, -0.2, 2.5, 0, 0, true);
    // Starts where the vertical branch ends, at (-0.2, 2.5), and leads into the left edge of the
    // noise estimation; the branch itself has no head because the arrow is drawn here.
    o->addConnector(0, kPhonesigenhTabArrowRight, -0.2, 2.5, 0, 0, 0, 2.5, 0, 0, true);
    // Heights grow downwards, so the upward arrow starts at the larger value: from 2, the top of
    // the noise estimation, to 1, the bottom of the noise suppression.
    o->addConnector(1, kPhonesigenhTabArrowUp, 0.5, 2, 0, 0, 0.5, 1, 0, 0, true);
    // Row 2 holds no block between the noise estimation and the spatial processing, so this line
    // can run straight from x = 1 to x = 6.
    o->addConnector(0, kPhonesigenhTabArrowRight, 1, 2.5, 0, 0, 6, 2.5, 0, 0, true);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
