#ifndef TOVIX_GUI_AMBSIM_ROOMEST_TAB_H
#define TOVIX_GUI_AMBSIM_ROOMEST_TAB_H
// Page of the room estimation: the estimated impulse responses, frequency
// responses or per-subband filter magnitudes (|H|^2 over lag and subband)
// of loudspeaker/microphone pairs picked in one selection row per pair
// (measured loudspeakers x microphones).  Nothing is drawn and both groups
// stay disabled until an estimation has ended; the refresh that follows
// computes the ranges and draws.  Without the NLMS nothing is ever read.
// GUI thread; the record must outlive the page.

#include <QWidget>

#include <vector>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAmbsimRoomest;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QRadioButton;
class TabAlgstructAmbsimCalibRoomest;
class TovixStaticPlotMatrix;
class TovixStaticPlotVector;

// One selection row: "On", offset, loudspeaker "to" microphone.  The
// object is never shown; its controls sit in the page's selection grid.
class ImpulseResponseSelection : public QWidget
{
    Q_OBJECT
public:
    ImpulseResponseSelection(QGridLayout* pGrid, int iRow, TabAlgstructAmbsimCalibRoomest* pPage,
                             tTovixAlgCoreAmbsimRoomest* psRoomest);

    QCheckBox* onBox() const { return m_pOn; }
    QDoubleSpinBox* offsetBox() const { return m_pOffset; }
    QComboBox* speakerBox() const { return m_pSpeaker; }
    QComboBox* micBox() const { return m_pMic; }

public slots:
    void updatePlot();
    bool getPlotActive();
    float getOffset();
    int getSpeaker();
    int getMic();

private:
    QComboBox* m_pSpeaker = nullptr;
    tTovixAlgCoreAmbsimRoomest* m_psRoomest;  // not owned
    TabAlgstructAmbsimCalibRoomest* m_pPage;
    int m_iRow;
    QCheckBox* m_pOn = nullptr;
    QDoubleSpinBox* m_pOffset = nullptr;
    QComboBox* m_pMic = nullptr;
    QLabel* m_pOffsetLabel = nullptr;
    QLabel* m_pTo = nullptr;
};

class TabAlgstructAmbsimCalibRoomest : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimCalibRoomest(tTovixAlgCoreAmbsimRoomest* psRoomest, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent);

    // After an estimation has ended: ranges, drawing, groups enabled.
    void handleUpdateRequest(const QString& qPath);
    void drawCurve(int iCurve, int iSpeaker, int iMic, float fOffset, bool bActive);
    // True once an estimation has ended and its results are there.
    bool resultsReady() const;

    QGroupBox* plotControlGroup() const { return m_pPlotControl; }
    QGroupBox* selectionGroup() const { return m_pSelectionGroup; }
    QRadioButton* impulseButton() const { return m_pImpulse; }
    QRadioButton* frequencyButton() const { return m_pFrequency; }
    QRadioButton* spectrogramButton() const { return m_pSpectrogram; }
    QComboBox* axisModeBox() const { return m_pAxisMode; }
    const std::vector<ImpulseResponseSelection*>& rows() const { return m_rows; }
    TovixStaticPlotVector* curvePlot() const { return m_pCurves; }
    TovixStaticPlotMatrix* matrixPlot() const { return m_pMatrix; }
    float irMin() const { return m_fIrMin; }
    float irMax() const { return m_fIrMax; }
    float zMin() const { return m_fZMin; }
    float zMax() const { return m_fZMax; }
    // Samples of an impulse response (0 without the NLMS).
    int irLength() const;

public slots:
    void updateAllPlots();
    void updateAxisMode();

private:
    void computePlotRanges();
    const float* segment(int iSpeaker, int iMic) const;

    tTovixAlgCoreAmbsimRoomest* m_psRoomest;  // not owned
    QGridLayout* m_pGrid = nullptr;
    QGroupBox* m_pPlotControl = nullptr;
    QGridLayout* m_pPlotControlGrid = nullptr;
    QRadioButton* m_pImpulse = nullptr;
    QRadioButton* m_pFrequency = nullptr;
    QRadioButton* m_pSpectrogram = nullptr;
    QComboBox* m_pAxisMode = nullptr;
    QGroupBox* m_pSelectionGroup = nullptr;
    QGridLayout* m_pSelectionGrid = nullptr;
    std::vector<ImpulseResponseSelection*> m_rows;
    int m_iNumRows = 0;
    float m_fIrMin = 0.0f, m_fIrMax = 0.0f;
    float m_fFMin = -80.0f, m_fFMax = 10.0f;
    float m_fZMin = -30.0f, m_fZMax = 0.0f;
    TovixStaticPlotVector* m_pCurves = nullptr;
    TovixStaticPlotMatrix* m_pMatrix = nullptr;
};

#endif
