#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_OVERVIEW_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_OVERVIEW_PAGE_H
// "Main" page of the loudspeaker decorrelation: one block per branch laid out
// by hand from the page width (resizeEvent), with shorter texts on pages
// narrower than the overview threshold.  A block asks the container for its
// branch's page; the "On" box beside it writes the branch's bActive.  Which
// branches exist is fixed at construction; the boxes show the switches of
// that moment and are not re-read.  GUI thread.

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class Connector;
class QCheckBox;
class QLabel;
class QPushButton;
class Splitter;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorr;

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview : public TovixWidget
{
    Q_OBJECT
public:
    enum Block
    {
        NoiseEst,
        FreqShift,
        Nonlin,
        NoiseGen,
        Mixer,
        NumBlocks
    };
    enum Label
    {
        LabelInput,
        LabelInputSpectra,
        LabelOutput,
        LabelOutputSpectra,
        LabelUncorr,
        LabelUncorrSpectra,
        NumLabels
    };
    enum
    {
        NumConnectors = 16,
        NumDots = 5
    };

    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrOverview(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);

    QPushButton* block(int iBlock) const { return m_apBlocks[iBlock]; }
    QCheckBox* onBox(int iBlock) const { return m_apOnBoxes[iBlock]; }
    QLabel* label(int iLabel) const { return m_apLabels[iLabel]; }
    // Lines and dots in the order they are laid out.
    Connector* connector(int i) const { return m_apConnectors[i]; }
    Splitter* dot(int i) const { return m_apDots[i]; }

signals:
    void switchToTabDecorrMixer();
    void switchToTabNoiseest();
    void switchToTabNoiseGen();
    void switchToTabNonlin();
    void switchToTabFreqShift();
    void switchToTabFreqShiftBasic();

public slots:
    void activateIccSplitterEqDecorrMixer(bool bActive);
    void activateIccSplitterEqDecorrNoiseest(bool bActive);
    void activateIccSplitterEqDecorrNoiseGen(bool bActive);
    void activateIccSplitterEqDecorrNonlin(bool bActive);
    void activateIccSplitterEqDecorrFreqShift(bool bActive);
    void activateIccSplitterEqDecorrFreqShiftBasic(bool bActive);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    // The branch's bActive, or null when the branch was not created.
    T_BOOL* activeFlag(int iBlock) const;
    void applyTexts(bool bWide);

    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* m_psDecorr;  // not owned
    QPushButton* m_apBlocks[NumBlocks];
    QCheckBox* m_apOnBoxes[NumBlocks];
    QLabel* m_apLabels[NumLabels];
    Connector* m_apConnectors[NumConnectors];
    Splitter* m_apDots[NumDots];
};

#endif
