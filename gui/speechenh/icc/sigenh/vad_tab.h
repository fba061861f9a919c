#ifndef TOVIX_GUI_SPEECHENH_ICC_SIGENH_VAD_TAB_H
#define TOVIX_GUI_SPEECHENH_ICC_SIGENH_VAD_TAB_H
// "Voice activity detection" page of the signal-enhancement tab: the band
// edges (in Hz, stored as bins), the noise time constants of every row's
// noise estimation, the detection parameters, and a manual mode in which
// the user picks the one active seat.  Controls show the struct's values at
// construction; their slots write the value and its derived form.
//
// Band edges are stored as bins inside 0 .. K with first < end (a box that
// reaches K fs / N would otherwise name a bin past the seat spectrum), and a
// Hz value goes to the nearest bin, so that one step of a box is one bin.
// GUI thread only.

#include <QList>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class TovixGuiRadioButton;
struct tTovixAlgCoreSpeechenhIccSigenh;
struct tTovixAlgCoreSpeechenhIccSigenhVad;

// One band row: its number and the low and high cut-off boxes, placed in the
// tab's band grid (the object itself is not shown).
class WidgetCutoff : public QWidget
{
    Q_OBJECT
public:
    WidgetCutoff(QGridLayout* pGrid, int iBand, tTovixAlgCoreSpeechenhIccSigenhVad* psVad, QWidget* pOwner);
    QDoubleSpinBox* lowBox() const { return m_pLow; }
    QDoubleSpinBox* highBox() const { return m_pHigh; }
    QLabel* label() const { return m_pLabel; }

public slots:
    void readSpinBoxCutoffLow(double v);
    void readSpinBoxCutoffHigh(double v);

private:
    int binOf(double v) const;
    tTovixAlgCoreSpeechenhIccSigenhVad* m_psVad;  // not owned
    int m_iBand;
    QLabel* m_pLabel = nullptr;
    QDoubleSpinBox* m_pLow = nullptr;
    QDoubleSpinBox* m_pHigh = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSigEnhVAD : public TovixWidget
{
    Q_OBJECT
public:
    // ppbVoiceActive: the ICC's per-seat flags [row][seat] (null: the manual
    // choice has no seat buttons).
    TabAlgoStructureTovixSpeechEnhIccSigEnhVAD(tTovixAlgCoreSpeechenhIccSigenh* psSigenh, T_BOOL** ppbVoiceActive,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);

    enum Box
    {
        kMagSmoothing = 0,
        kNoiseInc,
        kNoiseDec,
        kMinSnr,
        kMinSir,
        kMaxNorm,
        kThreshold,
        kNumBoxes
    };
    QDoubleSpinBox* box(int i) const { return m_apBoxes[i]; }
    const QList<WidgetCutoff*>& bands() const { return m_bands; }
    QGroupBox* bandGroup() const { return m_pBandGroup; }
    QGroupBox* timeGroup() const { return m_pTimeGroup; }
    QGroupBox* detectionGroup() const { return m_pDetectionGroup; }
    QGroupBox* manualGroup() const { return m_pManualGroup; }
    // The seat buttons row by row (empty without flags).
    const QList<TovixGuiRadioButton*>& seatButtons() const { return m_buttons; }

public slots:
    void readSpinBoxMagSmoothing(double x);
    void readSpinBoxNoiseInc(double x);
    void readSpinBoxNoiseDec(double x);
    void readSpinBoxMinSNR(double x);
    void readSpinBoxMinSIR(double x);
    void readSpinBoxMaxNorm(double x);
    void readSpinBoxVadThreshold(double x);
    void readCheckBoxManualVad(bool bChecked);

private:
    tTovixAlgCoreSpeechenhIccSigenh* m_psSigenh;  // not owned
    tTovixAlgCoreSpeechenhIccSigenhVad* m_psVad;  // not owned
    T_BOOL** m_ppbVoiceActive;                    // not owned
    QGroupBox* m_pBandGroup = nullptr;
    QGroupBox* m_pTimeGroup = nullptr;
    QGroupBox* m_pDetectionGroup = nullptr;
    QGroupBox* m_pManualGroup = nullptr;
    QDoubleSpinBox* m_apBoxes[kNumBoxes] = {};
    QList<WidgetCutoff*> m_bands;            // children of the tab
    QList<TovixGuiRadioButton*> m_buttons;   // children of the manual group
    TovixGuiRadioButton* m_pFirstButton = nullptr;
    T_BOOL* m_pbFirstFlag = nullptr;
};

#endif
