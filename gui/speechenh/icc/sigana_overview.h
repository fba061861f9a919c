#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGANA_OVERVIEW_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGANA_OVERVIEW_H

// "Main" page of an ICC signal analysis: the nine analyses as blocks laid
// out by hand from the page width (resizeEvent), with shorter texts on pages
// narrower than the overview threshold.  Each block asks the frame for its
// page; each "On" box writes the analysis's run switch.  The enable states
// are fixed at construction and the boxes are not re-read.  GUI thread.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class Connector;
class QCheckBox;
class QLabel;
class QPushButton;
class Splitter;
struct tTovixAlgCoreSpeechenhIccSigana;

class TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview : public TovixWidget
{
    Q_OBJECT
public:
    enum Analysis
    {
        Mean,
        Minmax,
        Magnitude,
        Clipping,
        ProbabilityDensity,
        Noiseest,
        Vad,
        CrestFactor,
        Diagnosis,
        NumAnalyses
    };
    enum Label
    {
        LabelInput,
        LabelSignals,
        LabelAnalysis,
        LabelResults,
        NumLabels
    };
    enum
    {
        NumConnectors = 28,
        NumDots = 7
    };

    TabAlgoStructureTovixSpeechEnhIccPreProAnaFbSiganaOverview(tTovixAlgCoreSpeechenhIccSigana* psSigana,
                                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

    QPushButton* block(int iAnalysis) const { return m_apBlocks[iAnalysis]; }
    QCheckBox* onBox(int iAnalysis) const { return m_apOnBoxes[iAnalysis]; }
    QLabel* label(int iLabel) const { return m_apLabels[iLabel]; }
    // Lines and dots in the order they are laid out.
    Connector* connector(int i) const { return m_apConnectors[i]; }
    Splitter* dot(int i) const { return m_apDots[i]; }

signals:
    void switchToTabMean();
    void switchToTabMinmax();
    void switchToTabMagnitude();
    void switchToTabClipping();
    void switchToTabProbabilityDensity();
    void switchToTabNoiseest();
    void switchToTabVad();
    void switchToTabCrestFactor();
    void switchToTabDiagnosis();

public slots:
    void activateSiganaMean(bool bActive);
    void activateSiganaMinmax(bool bActive);
    void activateSiganaMagnitude(bool bActive);
    void activateSiganaClipping(bool bActive);
    void activateSiganaProbabilityDensity(bool bActive);
    void activateSiganaNoiseest(bool bActive);
    void activateSiganaVad(bool bActive);
    void activateSiganaCrestFactor(bool bActive);
    void activateSiganaDiagnosis(bool bActive);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void applyTexts(bool bWide);
    T_BOOL* activeFlag(int iAnalysis) const;

    tTovixAlgCoreSpeechenhIccSigana* m_psSigana;  // not owned
    QPushButton* m_apBlocks[NumAnalyses];
    QCheckBox* m_apOnBoxes[NumAnalyses];
    QLabel* m_apLabels[NumLabels];
    Connector* m_apConnectors[NumConnectors];
    Splitter* m_apDots[NumDots];
};

#endif
