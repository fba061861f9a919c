#ifndef TOVIX_GUI_COMMON_BIQUAD_H
#define TOVIX_GUI_COMMON_BIQUAD_H

// GUI side of the biquad cascade (core/common/biquad.h): the section object
// that writes a cascade's settings into its owner's INI file, and the tab
// that edits a running cascade.
//
// Both work on the cascade's builder side (type, cutoffs, editing tables,
// section count) on the GUI thread; every change of coefficients or of the
// section count goes through the cascade's setters and designs, which
// publish a new set that the processing thread takes over at its next frame
// boundary.  So the tab may change anything, the section count included,
// while processing runs.  Channel switches and cutoffs are bound controls.

#include <QGroupBox>
#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class TovixCheckBoxVector;
class TovixGuiSpinBox;
class TovixStaticPlotVector;

// The labels of a plot of a cascade's response: frequency in Hz, the
// magnitude in dB on the left axis (curve 0), the group delay in ms on the
// right one (curve 1).  GUI thread.
void tovixLabelBiquadResponsePlot(TovixStaticPlotVector* pPlot);
struct tTovixAlgCoreCommonBiquad;

// Parameter object of one embedded cascade: its owner's parameter object
// keeps one per cascade and appends its section to the owner's INI text.
class TovixAlgstructCommonBiquad
{
public:
    explicit TovixAlgstructCommonBiquad(tTovixAlgCoreCommonBiquad* psBiquad) : m_psBiquad(psBiquad) {}

    tTovixAlgCoreCommonBiquad* biquad() const { return m_psBiquad; }

    // The cascade's section as its init reads it back, from the values in
    // use now.  qActiveMode "noactive": no activation line (the owner writes
    // its own); "": the line "Active " + prefix; other texts: that key.
    // qPrefix is the owner's key prefix as written (usually with a trailing
    // blank, which the reader removes).  Lines end with CR LF.
    QString writeBiquadIniSection(QString qActiveMode, QString qPrefix, QString qIndent, bool bWriteNumBiquads,
                                  bool bWriteChannelActivation);

private:
    tTovixAlgCoreCommonBiquad* m_psBiquad;  // not owned
};

// One section's five coefficients, shown with 10 decimals and written into
// the cascade when an edit is finished.
class WidgetCommonBiquadCoefficients : public QGroupBox
{
    Q_OBJECT
public:
    WidgetCommonBiquadCoefficients(tTovixAlgCoreCommonBiquad* psBiquad, int iSection, QWidget* pParent = nullptr);

    int section() const { return m_iSection; }
    // 0 b0, 1 b1, 2 b2, 3 a1, 4 a2.
    QLineEdit* coefficientEdit(int iIndex) const { return m_pEdits[iIndex]; }
    // Detaches the group from the cascade before it goes (a late edit then
    // writes nothing).
    void release();

signals:
    void requestPlotUpdate();

public slots:
    void updateCoefficients();

private slots:
    void updateParametersBiQuadFilter();

private:
    tTovixAlgCoreCommonBiquad* m_psBiquad;  // not owned; null once released
    int m_iSection;
    QGridLayout* m_pLayout;
    QLabel* m_pLabels[5];
    QLineEdit* m_pEdits[5];
};

class TabAlgoStructureTovixCommonBiquadPlot : public TovixWidget
{
    Q_OBJECT
public:
    // Owners pass the page "qrc:/res/gui_pc_common_biquad.html"; the cascade
    // must outlive the tab.
    TabAlgoStructureTovixCommonBiquadPlot(tTovixAlgCoreCommonBiquad* psBiquad, TovixWidget* pParentTovixWidget,
                                          QWidget* pParent, const QString& qPageName);

    // The cascade's iFilterType, iNumBiquads, fCutoff, fCutoffHigh.
    int getFilterType() const;
    int getNumBiquads() const;
    float getCutoff() const;
    float getCutoffHigh() const;

    // Controls, for owners that copy one tab's settings to others.
    QComboBox* filterTypeBox() const { return m_pFilterType; }   // null for type 4
    QSpinBox* numBiquadsBox() const { return m_pNumBiquads; }    // null for type 4
    TovixGuiSpinBox* cutoffBox() const { return m_pCutoff; }     // null for type 4
    TovixGuiSpinBox* cutoffHighBox() const { return m_pCutoffHigh; }
    QLabel* cutoffLabel() const { return m_pCutoffLabel; }
    QLabel* cutoffHighLabel() const { return m_pCutoffHighLabel; }
    QGroupBox* designGroup() const { return m_pDesignGroup; }    // null for type 4
    TovixCheckBoxVector* channelSwitches() const { return m_pChannels; }
    TovixStaticPlotVector* responsePlot() const { return m_pPlot; }
    const QList<WidgetCommonBiquadCoefficients*>& coefficientWidgets() const { return m_coefficients; }
    QGridLayout* mainGrid() const { return m_pGrid; }

private slots:
    void updateCutoffSettings();
    void readSpinBoxNumBiquads(int iNumBiquads);

private:
    void createCoefficientWidgets();
    void removeCoefficientWidgets();
    void setCoefficientWidgetsEnabled(bool bEnabled);
    void updateAllCoefficientWidgets();
    void showResponse();

    tTovixAlgCoreCommonBiquad* m_psBiquad;  // not owned
    bool m_bUpdating = false;               // set while the section count changes
    bool m_bInCutoffUpdate = false;         // a range change writing a clamped cutoff
    int m_iFirstCoefficientRow;
    QGridLayout* m_pGrid;
    QGroupBox* m_pDesignGroup = nullptr;
    QComboBox* m_pFilterType = nullptr;
    QSpinBox* m_pNumBiquads = nullptr;
    TovixGuiSpinBox* m_pCutoff = nullptr;
    QLabel* m_pCutoffLabel = nullptr;
    TovixGuiSpinBox* m_pCutoffHigh = nullptr;
    QLabel* m_pCutoffHighLabel = nullptr;
    QList<WidgetCommonBiquadCoefficients*> m_coefficients;
    QGroupBox* m_pActivationGroup;
    TovixCheckBoxVector* m_pChannels;
    TovixStaticPlotVector* m_pPlot;
};

#endif
