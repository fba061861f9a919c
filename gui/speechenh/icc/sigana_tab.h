/*
 * Declares the frame, a common base for pages with a grid of controls, and the pages themselves.
 * The frame decides at construction which pages exist, and the overview's signals bring them to
 * the front. A page builds its controls through the base class helpers; its slots are needed where
 * an edit has to be converted or changes further fields. The accessors hand out the live widgets,
 * which belong to the Qt widget tree, so callers must neither delete them nor keep them beyond the
 * tab.
 */
#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGANA_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGANA_TAB_H

// Tab of one ICC signal analysis: the overview ("Main") and one page per
// enabled analysis with its time constants and thresholds.  Bound spin
// boxes and the slots write the analysis's scalars with the shared-field
// stores (a value and the values derived from it); the processing side
// loads them once per frame.  GUI thread only.

#include "app/widgets/tovix_widget.h"

// Forward declarations are enough because only pointers appear below; code that calls into these
// widgets has to include their headers.
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhIccSigana;

// Common frame of the pages: a scroll area with a grid, and (unless bEmpty)
// one group box in its upper left corner whose grid starts with a spacer
// row; controls go to column 0, labels to column 1.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage : public TovixWidget
{
    Q_OBJECT
public:
    // qPageName goes on to TovixWidget. An empty qGroupTitle leaves out the group box, and with it
    // the use of the add functions below.
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                           const QString& qPageName, const QString& qGroupTitle);

    QGroupBox* group() const { return m_pGroup; }  // null for the pages without one

protected:
    // A bound spin box on a float field, two decimals.
    TovixGuiSpinBox* addBound(int iRow, float* pfField, int iScale, double dMin, double dMax, double dStep,
                              const QString& qLabel);
    // A plain spin box (value set before it is connected).
    QDoubleSpinBox* addPlain(int iRow, double dValue, double dMin, double dMax, double dStep, const QString& qLabel);
    // Read-only number with a caption; the returned label is the one holding the number.
    QLabel* addValueLabel(int iRow, float fValue, const QString& qLabel);
    // Text that starts in column 0 and spans iColumns columns, on a row of its own.
    void addHeading(int iRow, const QString& qText, int iColumns);

    // Read by the derived pages' slots on each edit, so it must stay valid while the page can
    // receive signals.
    tTovixAlgCoreSpeechenhIccSigana* m_psSigana;  // not owned
    // Set together with m_pGroupGrid in the constructor or left null together with it.
    QGroupBox* m_pGroup = nullptr;
    QGridLayout* m_pGroupGrid = nullptr;
};

// One bound box and no slot: the box itself writes the smoothing factor.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMean : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMean(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }

private:
    TovixGuiSpinBox* m_pSmoothing;
};

// The tracking time is the input here and the resolution a result of it, which is why the latter
// is a label and not a box.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax
    : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent);
    QLabel* resolutionLabel() const { return m_pResolution; }
    QDoubleSpinBox* trackingTimeBox() const { return m_pTrackingTime; }

public slots:
    // Stores the time in seconds, the frames per block and the resolution, then updates the label.
    // It does not check the range; the limits of 0 to 50 s come from the spin box, so a direct
    // call has to keep to them.
    void readSpinBoxTrackTime(double dValue);

private:
    // Kept as a member because the slot rewrites its text after each change of the tracking time.
    QLabel* m_pResolution;
    QDoubleSpinBox* m_pTrackingTime;
};

// Two bound boxes in dB/s, one for each smoothing factor of the magnitude estimation.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMagnitude
    : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMagnitude(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* shortTermBox() const { return m_pShortTerm; }
    TovixGuiSpinBox* longTermBox() const { return m_pLongTerm; }

private:
    TovixGuiSpinBox* m_pShortTerm;
    TovixGuiSpinBox* m_pLongTerm;
};

// Mixes both kinds of control: the limit is a bound box, while the allowed mistakes and the
// tracking time go through slots.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping
    : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* limitBox() const { return m_pLimit; }
    QDoubleSpinBox* mistakesBox() const { return m_pMistakes; }
    QLabel* resolutionLabel() const { return m_pResolution; }
    QDoubleSpinBox* trackingTimeBox() const { return m_pTrackingTime; }

public slots:
    // Works on the clipping fields only; the min./max. tracking time is separate.
    void readSpinBoxClipTrackTime(double dValue);
    // Takes the count as a double because that is what the spin box signal carries; a fraction is
    // cut off.
    void readSpinBoxClipMist(double dValue);

private:
    TovixGuiSpinBox* m_pLimit;
    QDoubleSpinBox* m_pMistakes;
    QLabel* m_pResolution;
    QDoubleSpinBox* m_pTrackingTime;
};

// The increment is bound to its factor directly. The decrement is a plain box, since it shows a
// falling rate as a positive number and needs a change of sign on the way in and out.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest
    : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* incrementBox() const { return m_pIncrement; }
    QDoubleSpinBox* decrementBox() const { return m_pDecrement; }

public slots:
    // Expects a positive dB/s value and stores the matching factor per frame; a negative argument
    // would turn the fall into a rise.
    void readSpinBoxNoiseDec(double dValue);

private:
    TovixGuiSpinBox* m_pIncrement;
    QDoubleSpinBox* m_pDecrement;
};

// One bound box: the field holds the distance as a linear value, and the box shows it in dB.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaVad : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaVad(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* distanceBox() const { return m_pDistance; }

private:
    TovixGuiSpinBox* m_pDistance;
};

// Only its info page.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaCrestFactor : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaCrestFactor(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                  TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreSpeechenhIccSigana* m_psSigana;  // not owned
};

// The scroll frame with an empty grid.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaProbabilityDensity
    : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaProbabilityDensity(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent);
};

// Three bound limits and constants under headings of their own. The last one is the smoothing
// factor of the crest factor, which has no box on the crest factor page.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaDiagnosis
    : public TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaPage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaDiagnosis(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* meanLimitBox() const { return m_pMeanLimit; }
    TovixGuiSpinBox* shortTermLimitBox() const { return m_pShortTermLimit; }
    TovixGuiSpinBox* crestSmoothingBox() const { return m_pCrestSmoothing; }

private:
    TovixGuiSpinBox* m_pMeanLimit;
    TovixGuiSpinBox* m_pShortTermLimit;
    TovixGuiSpinBox* m_pCrestSmoothing;
};

// Owns the tab widget that holds the overview and the pages. Which pages exist is fixed at
// construction from the enable flags of the struct.
class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana : public TovixWidget
{
    Q_OBJECT
public:
    // psSigana is dereferenced at once for the flags, the sample rate and the first values, so it
    // must be non-null and already set up.
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSigana(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);

    // "Main" is the first tab; the index of any other page depends on which analyses are enabled,
    // so look pages up by pointer.
    TovixTabWidget* tabs() const { return m_pTabs; }
    // Present whichever analyses are enabled, unlike the pages below.
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview* overview() const { return m_pOverview; }
    // Null when the analysis is not enabled.
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMean* meanPage() const { return m_pMean; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax* minmaxPage() const { return m_pMinmax; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMagnitude* magnitudePage() const { return m_pMagnitude; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping* clippingPage() const { return m_pClipping; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest* noiseestPage() const { return m_pNoiseest; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaVad* vadPage() const { return m_pVad; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaCrestFactor* crestFactorPage() const { return m_pCrestFactor; }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaProbabilityDensity* probabilityDensityPage() const
    {
        return m_pProbabilityDensity;
    }
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaDiagnosis* diagnosisPage() const { return m_pDiagnosis; }

private:
    tTovixAlgCoreSpeechenhIccSigana* m_psSigana;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview* m_pOverview = nullptr;
    // The null initializers of the page pointers matter: the constructor assigns only those of
    // enabled analyses, and the accessors report the rest as null.
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMean* m_pMean = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMinmax* m_pMinmax = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaMagnitude* m_pMagnitude = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaClipping* m_pClipping = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaNoiseest* m_pNoiseest = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaVad* m_pVad = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaCrestFactor* m_pCrestFactor = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaProbabilityDensity* m_pProbabilityDensity = nullptr;
    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaDiagnosis* m_pDiagnosis = nullptr;
};

#endif
