#ifndef TOVIX_GUI_MEASREC_MEASREC_MEAS_IMPRES_H
#define TOVIX_GUI_MEASREC_MEASREC_MEAS_IMPRES_H

// Tab of the impulse-response measurement: start and stop, the automatic
// start, the measurement parameters and the loudspeaker-microphone
// selection grid.  It writes the module's fields directly (relaxed stores
// the processing side loads once per frame; the lengths take effect at the
// next start) and sets the request bytes.  It tells the analysis tab that
// results can be read only once the module is neither running nor busy
// with its jobs, i.e. from the refresh the module posts after its last file.
// GUI thread only.

#include <QCheckBox>
#include <QString>
#include <vector>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCore;
struct tTovixAlgCoreMeasrecMeasImpres;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class TabAlgoStructureTovixMeasrecMeasImpres;
class TovixGuiCheckBox;
class TovixGuiSpinBox;

// A box of the selection grid: loudspeaker and microphone numbers counted
// from 1 over all of them; 0 marks a header (a header box is tristate).
class MeasrecMeasCheckbox : public QCheckBox
{
    Q_OBJECT
public:
    MeasrecMeasCheckbox(TabAlgoStructureTovixMeasrecMeasImpres* pTab, tTovixAlgCore* psCore, const QString& qText,
                        int iLsp, int iMic);
    int loudspeaker() const { return m_iLsp; }
    int microphone() const { return m_iMic; }

public slots:
    void stateToggled(bool bChecked);

private:
    TabAlgoStructureTovixMeasrecMeasImpres* m_pTab;
    int m_iLsp;
    int m_iMic;
};

class TabAlgoStructureTovixMeasrecMeasImpres : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMeasrecMeasImpres(tTovixAlgCore* psCore, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent = nullptr);

    tTovixAlgCoreMeasrecMeasImpres* module() const { return m_ps; }
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    TovixGuiCheckBox* automaticBox() const { return m_pAutomatic; }
    QScrollArea* scrollArea() const { return m_pScroll; }
    QGroupBox* selectionGroup() const { return m_pSelection; }
    QCheckBox* allBox() const { return m_pAll; }
    // Row i (loudspeaker number, 0 header row), column j (microphone number,
    // 0 header column); [0][0] is null.
    MeasrecMeasCheckbox* box(int i, int j) const { return m_boxes[size_t(i)][size_t(j)]; }
    QDoubleSpinBox* lengthBox() const { return m_pLength; }
    QDoubleSpinBox* errorBox() const { return m_pError; }
    QDoubleSpinBox* durationBox() const { return m_pDuration; }
    QDoubleSpinBox* noiseGainBox() const { return m_pNoiseGain; }
    TovixGuiSpinBox* stepSizeBox() const { return m_pStepSize; }

    // Recomputes headers, "All", the selection and the group's title after a
    // box with state s (numbers i, j) was clicked; see the class comment.
    void updateSelection(Qt::CheckState eState, int iLsp, int iMic);
    // Refresh request for the module: restores the stopped look once the
    // measurement has ended and its files are written.
    void handleUpdateRequest(QString qModulePath);
    // Most points a curve of the analysis tab may need.
    int getMaxPlotLength() const;

signals:
    void updateIrMeasAnalysisTab();
    void enableIrMeasAnalysisTab(bool bEnabled);

public slots:
    void startProcessing();
    void stopProcessing();
    void startMeasurement();
    void stopMeasurement();
    void readSpinBoxIrLength(double d);
    void readSpinBoxError(double d);
    void readSpinBoxMeasDur(double d);
    void readSpinBoxNoiseGain(double d);
    void selectAll(bool b);

private:
    void showStopped();

    tTovixAlgCoreMeasrecMeasImpres* m_ps = nullptr;
    int m_iNumLsp = 0;
    int m_iNumMic = 0;
    QPushButton* m_pStart;
    QPushButton* m_pStop;
    TovixGuiCheckBox* m_pAutomatic;
    QScrollArea* m_pScroll;
    QGroupBox* m_pSelection;
    QCheckBox* m_pAll;
    QDoubleSpinBox* m_pLength;
    QDoubleSpinBox* m_pError;
    QDoubleSpinBox* m_pDuration;
    QDoubleSpinBox* m_pNoiseGain;
    TovixGuiSpinBox* m_pStepSize;
    std::vector<std::vector<MeasrecMeasCheckbox*>> m_boxes;
};

#endif
