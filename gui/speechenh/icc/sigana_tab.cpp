/*
 * Builds the tab of one ICC signal analysis and writes the edits made on it into the analysis
 * struct. The frame constructor makes the tab widget and the overview first, then adds a page per
 * enabled analysis and connects the overview's switch signal to it. Edits reach the struct by two
 * paths: bound spin boxes get a pointer to their field, while plain spin boxes run a slot that
 * converts the number and stores it with the values derived from it. The pages share this one
 * struct and read it while they are built, so it must be filled in beforehand and must outlive the
 * tab.
 */
#include "gui/speechenh/icc/sigana_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigana.h"
#include "gui/speechenh/icc/sigana_overview.h"

namespace
{

// The stem "mean" gives "..._sigana_mean.html". Nothing here checks that such a resource exists,
// so a new stem needs a page file of the matching name.
QString pageName(const char* pcStem)
{
    return QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproanafb_sigana_") + QLatin1String(pcStem) +
           QStringLiteral(".html");
}

// Stores a tracking time with the block length it gives for the block
// count the core settled: frames = trunc(t / blocks * fs / F) and the
// resolution t / blocks cut to three decimals.  Without blocks there is no
// block length: resolution 0 and 0 frames (the core advances a block per
// frame then), with a warning.  Returns the resolution stored.
float storeTracking(double dTime, T_INT iNumBlocks, T_FLOAT fSampleRate, T_INT iFrameshift, T_FLOAT* pfTime,
                    T_INT* piFrames, T_FLOAT* pfResolution, const char* pcWhat)
{
    // Narrowed once at the start, so the stored time and both derived values come from the same
    // float.
    const float fTime = static_cast<float>(dTime);
    TovixAlgCoreFieldStore(pfTime, fTime);
    // Catches zero and negative counts before the divisions below; dividing by zero would give an
    // infinite block length, whose cast to T_INT is undefined. The new tracking time has already
    // been stored at this point and stays.
    if (iNumBlocks < 1)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING,
                             "ICC signal analysis, %s: no tracking blocks; resolution time and block length set to 0.",
                             pcWhat);
        TovixAlgCoreFieldStore(piFrames, 0);
        TovixAlgCoreFieldStore(pfResolution, 0.0f);
        return 0.0f;
    }
    const float fBlocks = static_cast<float>(iNumBlocks);
    // The arithmetic is in floating point up to the final cut, so the frame rate keeps its
    // fraction. With t = 2 s, 8 blocks, fs = 16000 and F = 64 the block lasts 0.25 s, which is
    // 62.5 frames and is stored as 62.
    TovixAlgCoreFieldStore(piFrames,
                           static_cast<T_INT>(fTime / fBlocks * fSampleRate / static_cast<float>(iFrameshift)));
    // Derived from the time and not from the cut frame count: in the case of 62 frames of 64
    // samples at 16000 Hz a block really spans 0.248 s, while the resolution is 0.25. A time of 1
    // s over 3 blocks gives 0.3333..., cut to 0.333.
    float fResolution = static_cast<float>(static_cast<double>(fTime) / static_cast<double>(iNumBlocks));
    fResolution = std::trunc(fResolution * 1000.0f) / 1000.0f;
    TovixAlgCoreFieldStore(pfResolution, fResolution);
    return fResolution;
}

// Shared by the first text of a value label and by the slots that refresh it, so both look alike.
// The general number format drops trailing zeros: 0.25 shows as "0.25" and 0 as "0".
QString timeText(float fSeconds)
{
    return QStringLiteral("%1").arg(static_cast<double>(fSeconds));
}

// The frame's tab widget and the overview whose block buttons switch it.
struct tSiganaPages
{
    // The frame fills this struct by position, so the order of the fields must match its
    // initializer.
    tTovixAlgCoreSpeechenhIccSigana* psSigana;
    TovixTabWidget* pTabs;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview* pOverview;
    // Receiver context of the connections: Qt drops them when this object is destroyed.
    QObject* pContext;
};

// The page of an enabled analysis: added after those before it, and shown
// when its block on the overview asks for it.
template <typename Page>
void addAnalysisPage(const tSiganaPages& s, T_BOOL bEnabled, Page** ppPage, const QString& qTitle,
                     void (TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview::*pSwitch)())
{
    // A disabled analysis gets neither a page nor a connection. The caller's page pointer is left
    // as it was, which is null for the frame's members, and the switch signal then has no effect
    // here.
    if (!bEnabled)
        return;
    // The overview becomes the page's parent in the TovixWidget sense, while the Qt parent is left
    // null until the page is handed to the tab widget.
    Page* pPage = new Page(s.psSigana, s.pOverview, nullptr);
    *ppPage = pPage;
    s.pTabs->addTab(pPage, qTitle);
    // Copied to a local so that the lambda holds the pointer itself. The struct behind s is a
    // local of the frame constructor and is gone by the time a block is pressed.
    TovixTabWidget* pTabs = s.pTabs;
    QObject::connect(s.pOverview, pSwitch, s.pContext, [pTabs, pPage] { pTabs->setCurrentWidget(pPage); });
}

}  // namespace

// ------------------------------------------------------------------ pages

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent,
    const QString& qPageName, const QString& qGroupTitle)
    : TovixWidget(pParent, pParentTovixWidget, qPageName), m_psSigana(psSigana)
{
    // Resizable, so the inner widget follows the size of the viewport and scroll bars appear only
    // when the content needs more room than that.
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pScroll);
    pScroll->setWidget(pInner);
    QHBoxLayout* pBox = new QHBoxLayout(this);
    pBox->addWidget(pScroll);
    QGridLayout* pGrid = new QGridLayout(pInner);
    // Without a title there is no group, and m_pGroup and m_pGroupGrid keep their null
    // initializers. The add functions below use both unchecked, so such a page must not call them.
    if (qGroupTitle.isEmpty())
        return;
    m_pGroup = new QGroupBox(qGroupTitle, pInner);
    m_pGroupGrid = new QGridLayout(m_pGroup);
    // Row 0 is kept as a gap under the group title; the pages therefore number their controls from
    // row 1.
    m_pGroupGrid->setRowMinimumHeight(0, 10);
    pGrid->addWidget(m_pGroup, 0, 0);
    // The expanding cell at (1, 1) takes up the spare width and height, which holds the group at
    // its own size in the upper left corner.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);
}

// The limits and the step are in the unit of the label, for example 1 to 300 dB/s, and iScale
// selects the conversion to the field. The box is given the field's address, so no slot is
// connected here, and the field must live as long as the box.
TovixGuiSpinBox* TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage::addBound(int iRow, float* pfField, int iScale,
                                                                                 double dMin, double dMax,
                                                                                 double dStep, const QString& qLabel)
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pfField, iScale, m_psSigana->iFrameshift, m_psSigana->fSampleRate,
                                             static_cast<float>(dMin), static_cast<float>(dMax),
                                             static_cast<float>(dStep));
    p->setDecimals(2);
    p->updateValue();
    // The box was made without a parent; adding it to the grid makes it a child of the group box,
    // which then deletes it.
    m_pGroupGrid->addWidget(p, iRow, 0);
    m_pGroupGrid->addWidget(new QLabel(qLabel, m_pGroup), iRow, 1);
    return p;
}

// For values that need more than a direct store on a change. The caller connects the returned box
// to its own slot; until it does, edits go nowhere.
QDoubleSpinBox* TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage::addPlain(int iRow, double dValue, double dMin,
                                                                                double dMax, double dStep,
                                                                                const QString& qLabel)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(m_pGroup);
    p->setDecimals(2);
    // Must come before setValue(), which clamps to the current range. A new QDoubleSpinBox ends at
    // 99.99, so a count of 400 set earlier would be cut to that.
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    // Shows the value clamped to the range and rounded to two decimals, while the field keeps its
    // own: 0.127 appears as 0.13 and stays 0.127 until the user changes the box.
    p->setValue(dValue);
    m_pGroupGrid->addWidget(p, iRow, 0);
    m_pGroupGrid->addWidget(new QLabel(qLabel, m_pGroup), iRow, 1);
    return p;
}

// Returns the label with the number and not the caption beside it, so that a slot can replace the
// text later.
QLabel* TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage::addValueLabel(int iRow, float fValue,
                                                                             const QString& qLabel)
{
    QLabel* p = new QLabel(timeText(fValue), m_pGroup);
    m_pGroupGrid->addWidget(p, iRow, 0);
    m_pGroupGrid->addWidget(new QLabel(qLabel, m_pGroup), iRow, 1);
    return p;
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage::addHeading(int iRow, const QString& qText, int iColumns)
{
    m_pGroupGrid->addWidget(new QLabel(qText, m_pGroup), iRow, 0, 1, iColumns);
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMean::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMean(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent, pageName("mean"),
                                                             tr("Time constants"))
{
    m_pSmoothing = addBound(1, &psSigana->fSmoothingFactorMean, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, 300, 1,
                            tr("Mean Smoothing (dB/s)"));
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent,
                                                             pageName("minmax"), tr("Parameters"))
{
    // Shows the resolution as it is stored in the struct; it is not recomputed until the tracking
    // time changes.
    m_pResolution = addValueLabel(1, psSigana->fMinMaxResolutionTime, tr("Tracking resolution time (s)"));
    m_pTrackingTime = addPlain(2, psSigana->fMinMaxTrackingTime, 0, 50, 0.1, tr("Tracking time (s)"));
    // Connected after addPlain() has set the value. Otherwise opening the page would already run
    // the slot and overwrite the stored time, frames per block and resolution.
    connect(m_pTrackingTime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax::readSpinBoxTrackTime);
}

// Passes the min./max. fields to storeTracking(), which stores the time and the two values derived
// from it. The block count is read afresh on each change, but a change of the count alone does not
// refresh them.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax::readSpinBoxTrackTime(double dValue)
{
    tTovixAlgCoreSpeechenhIccSigana* S = m_psSigana;
    const float fResolution =
        storeTracking(dValue, S->iMinMaxNumBlocks, S->fSampleRate, S->iFrameshift, &S->fMinMaxTrackingTime,
                      &S->iMinMaxFramesPerBlock, &S->fMinMaxResolutionTime, "min. and max. tracking");
    // Shows the returned value, so the label matches what was stored, including the 0 for a
    // missing block count.
    m_pResolution->setText(timeText(fResolution));
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMagnitude::
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMagnitude(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent,
                                                             pageName("magnitude"), tr("Time constants"))
{
    // Each box is bound to its own factor, so changing one time constant leaves the other as it
    // is.
    m_pShortTerm = addBound(1, &psSigana->fShortTermMagFactor, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, 300, 1,
                            tr("Short-term Smoothing (dB/s)"));
    m_pLongTerm = addBound(2, &psSigana->fLongTermMagFactor, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, 300, 1,
                           tr("Long-term Smoothing (dB/s)"));
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent,
                                                             pageName("clipping"), tr("Parameters"))
{
    using Page = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping;
    m_pLimit = addBound(1, &psSigana->fClippingLimit, TOVIX_SCALE_FLOAT, 0, 2, 0.01, tr("Clipping Limit"));
    // The count is an integer field shown in a box with two decimals; readSpinBoxClipMist() turns
    // it back into an integer.
    m_pMistakes = addPlain(2, psSigana->iClippingAllowedMistakes, 0, 500, 1, tr("Allowed mistakes"));
    connect(m_pMistakes, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Page::readSpinBoxClipMist);
    m_pResolution = addValueLabel(3, psSigana->fClippingResolutionTime, tr("Tracking resolution time (s)"));
    m_pTrackingTime = addPlain(4, psSigana->fClippingTrackingTime, 0, 50, 0.1, tr("Tracking time (s)"));
    connect(m_pTrackingTime, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &Page::readSpinBoxClipTrackTime);
}

// Same path as the min./max. tracking time, but on the clipping fields, so the two analyses can
// have different block lengths.
void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping::readSpinBoxClipTrackTime(double dValue)
{
    tTovixAlgCoreSpeechenhIccSigana* S = m_psSigana;
    const float fResolution =
        storeTracking(dValue, S->iClippingNumBlocks, S->fSampleRate, S->iFrameshift, &S->fClippingTrackingTime,
                      &S->iClippingFramesPerBlock, &S->fClippingResolutionTime, "clipping detection");
    m_pResolution->setText(timeText(fResolution));
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping::readSpinBoxClipMist(double dValue)
{
    // The cast cuts the fraction, so 3.70 stores 3. The box range of 0 to 500 keeps the value
    // within the integer type.
    TovixAlgCoreFieldStore(&m_psSigana->iClippingAllowedMistakes, static_cast<T_INT>(dValue));
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent,
                                                             pageName("noiseest"), tr("Time constants"))
{
    m_pIncrement = addBound(1, &psSigana->fNoiseEstIncFactor, TOVIX_SCALE_FACTOR_DB_PER_S, 1, 50, 0.1,
                            tr("Noise estimation increment (dB/s)"));
    // Turns the factor per frame into a positive fall in dB per second: level change per frame
    // times frames per second, with the sign reversed. A factor of 0.999 at fs = 16000 and F = 64
    // is 0.00869 dB per frame at 250 frames per second, so about 2.17 dB/s.
    const double dDecrement = -20.0 * std::log10(static_cast<double>(psSigana->fNoiseEstDecFactor)) *
                              static_cast<double>(psSigana->fSampleRate) / psSigana->iFrameshift;
    // A rate outside 1 to 50 dB/s is shown at the nearer limit, and the field keeps its factor
    // until the box is changed.
    m_pDecrement = addPlain(2, dDecrement, 1, 50, 0.1, tr("Noise estimation decrement (dB/s)"));
    connect(m_pDecrement, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest::readSpinBoxNoiseDec);
}

void TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest::readSpinBoxNoiseDec(double dValue)
{
    const tTovixAlgCoreSpeechenhIccSigana* S = m_psSigana;
    // The box holds the fall as a positive number, so the sign is put back before the conversion;
    // without it the factor would rise above 1. At 250 frames per second 10 dB/s is 0.04 dB per
    // frame, a factor of about 0.9954.
    TovixAlgCoreFieldStore(&m_psSigana->fNoiseEstDecFactor,
                           TovixAlgCoreMathDbPerSecondToFactor(-static_cast<float>(dValue), S->fSampleRate,
                                                              S->iFrameshift));
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaVad::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaVad(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent, pageName("vad"),
                                                             tr("Parameters"))
{
    m_pDistance = addBound(1, &psSigana->fVadDistanceLin, TOVIX_SCALE_AMPLITUDE_DB, 0.1, 300, 0.1,
                           tr("VAD distance (dB)"));
}

// Derives from TovixWidget directly and so has no scroll area or group. The smoothing of the crest
// factor is edited on the diagnosis page.
TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaCrestFactor::
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaCrestFactor(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                  TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, pageName("crest_factor")), m_psSigana(psSigana)
{
}

// The default-constructed title takes the early return of the base constructor, so group() is null
// here.
TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaProbabilityDensity::
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaProbabilityDensity(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent,
                                                             pageName("probability_density"), QString())
{
}

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaDiagnosis::
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaDiagnosis(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(psSigana, pParentTovixWidget, pParent,
                                                             pageName("diagnosis"), tr("Parameters"))
{
    // Headings take rows 1, 3 and 5 and the boxes the row below each, so a new entry has to move
    // the rows after it.
    addHeading(1, tr("Mean limit"), 1);
    m_pMeanLimit = addBound(2, &psSigana->fMeanLimit, TOVIX_SCALE_FLOAT, 0, 300, 0.001, tr("Limit"));
    addHeading(3, tr("Short-term magnitude limit"), 3);
    m_pShortTermLimit = addBound(4, &psSigana->fShortTermMagMinLimLin, TOVIX_SCALE_AMPLITUDE_DB, -500, 20, 1,
                                 tr("Limit (dB)"));
    addHeading(5, tr("Crest factor time constant if VAD is active"), 3);
    // This is the one box in the tab for the crest factor smoothing; with the diagnosis disabled
    // the tab offers no way to change it.
    m_pCrestSmoothing = addBound(6, &psSigana->fCrestFactorSmoothingFactor, TOVIX_SCALE_SMOOTHING_DB_PER_S, 1, 300, 1,
                                 tr("Smoothing (dB/s)"));
}

// ------------------------------------------------------------------ frame

TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana::TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana(
    tTovixAlgCoreSpeechenhIccSigana* psSigana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_preproanafb_sigana_overview.html")),
      m_psSigana(psSigana)
{
    using Overview = TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview;
    m_pTabs = new TovixTabWidget(this);
    // Must exist before the first addAnalysisPage() call, which uses it as the signal sender and
    // as the parent of the pages. It gets the same TovixWidget parent as the frame itself.
    m_pOverview = new Overview(psSigana, pParentTovixWidget, nullptr);
    m_pTabs->addTab(m_pOverview, tr("Main"));
    const tTovixAlgCoreSpeechenhIccSigana* S = psSigana;
    const tSiganaPages pages = {psSigana, m_pTabs, m_pOverview, this};
    // The enable flags are read once, so enabling an analysis later adds no page. Tab positions
    // follow the order of these calls and skip disabled analyses: with only mean and VAD enabled,
    // VAD is at index 2 after "Main" and "Mean". They do not match the overview's Analysis values,
    // so pages are selected by pointer.
    addAnalysisPage(pages, S->bEnabledMean, &m_pMean, tr("Mean"), &Overview::switchToTabMean);
    addAnalysisPage(pages, S->bEnabledMinMax, &m_pMinmax, tr("Min./max. tracking"), &Overview::switchToTabMinmax);
    addAnalysisPage(pages, S->bEnabledMagnitudeEst, &m_pMagnitude, tr("Magnitude estimation"),
                    &Overview::switchToTabMagnitude);
    addAnalysisPage(pages, S->bEnabledClipping, &m_pClipping, tr("Clipping detection"),
                    &Overview::switchToTabClipping);
    addAnalysisPage(pages, S->bEnabledNoiseEst, &m_pNoiseest, tr("Noise estimation"), &Overview::switchToTabNoiseest);
    addAnalysisPage(pages, S->bEnabledVAD, &m_pVad, tr("VAD"), &Overview::switchToTabVad);
    addAnalysisPage(pages, S->bEnabledCrestFac, &m_pCrestFactor, tr("Crest factor"),
                    &Overview::switchToTabCrestFactor);
    addAnalysisPage(pages, S->bEnabledProbDensEst, &m_pProbabilityDensity, tr("Density estimation"),
                    &Overview::switchToTabProbabilityDensity);
    addAnalysisPage(pages, S->bEnabledDiagnosis, &m_pDiagnosis, tr("Diagnosis"), &Overview::switchToTabDiagnosis);
}
