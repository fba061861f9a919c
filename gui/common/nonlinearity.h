#ifndef TOVIX_GUI_COMMON_NONLINEARITY_H
#define TOVIX_GUI_COMMON_NONLINEARITY_H

// GUI side of the static nonlinearity (core/common/nonlinearity.h): the
// cell's plot-signal object with its plot registration, the INI section
// writer, and the tab with one row block per channel, the transfer-curve plot
// and its controls.  Controls write the module's fields directly (single
// stores the processing thread loads once per frame).

#include <QHBoxLayout>
#include <QList>
#include <QString>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixPlotterCategory;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonNonlinearity;

class TovixAlgstructCommonNonlinearity
{
public:
    tTovixAlgCoreCommonNonlinearity* nonlinearity() const { return m_psNonlin; }

private:
    friend TovixAlgstructCommonNonlinearity* registerNonlinearityPlotSignals(tTovixAlgCoreCommonNonlinearity*,
                                                                             TovixPlotterCategory*);
    tTovixAlgCoreCommonNonlinearity* m_psNonlin = nullptr;  // not owned
};

// Builds the object (owned by the caller), the category "Nonlinearity" under
// the parent, registers the three tracked quantities in the module's context
// and builds one scenario for each (none when a registration fails).
TovixAlgstructCommonNonlinearity* registerNonlinearityPlotSignals(tTovixAlgCoreCommonNonlinearity* psNonlin,
                                                                  TovixPlotterCategory* pParent);

// Modes "noactive", "" (key "Active" + prefix + "Nonlinearity") or the whole
// activation key.  Lines end with CR LF.
QString writeNonlinearityIniSection(const tTovixAlgCoreCommonNonlinearity* psNonlin, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent);

// Controls of one channel, placed into the tab's grid (the widget itself is
// never shown).
class WidgetNonlinChannel : public QWidget
{
    Q_OBJECT
public:
    WidgetNonlinChannel(tTovixAlgCoreCommonNonlinearity* psNonlin, int iChannel, QGridLayout* pGrid);

    QComboBox* typeBox() const { return m_pType; }
    TovixGuiCheckBox* powerBox() const { return m_pPower; }
    TovixGuiCheckBox* meanBox() const { return m_pMean; }
    TovixGuiSpinBox* orderField() const { return m_pOrder; }
    QComboBox* coefficientBox() const { return m_pCoeffSelect; }
    QDoubleSpinBox* coefficientField() const { return m_pCoeffValue; }
    TovixGuiSpinBox* negativeField() const { return m_pSigNeg; }
    TovixGuiSpinBox* positiveField() const { return m_pSigPos; }
    QCheckBox* lockBox() const { return m_pLock; }
    TovixGuiSpinBox* weightField() const { return m_pWeight; }

signals:
    void parameterChanged(int iCh);

public slots:
    void readComboBoxType(int iType);
    void readComboBoxPolyCoeff(int iCoeff);
    void readSpinBoxPolyCoeff(double dValue);
    void readSpinBoxSigmoidPos(double dValue);
    void readCheckBoxSigmoidLock(bool bOn);
    void parameterChanged();

private:
    tTovixAlgCoreCommonNonlinearity* m_psNonlin;  // not owned
    int m_iChannel;
    QComboBox* m_pType;
    TovixGuiCheckBox* m_pPower;
    TovixGuiCheckBox* m_pMean;
    TovixGuiSpinBox* m_pOrder;
    QLabel* m_pOrderLabel;
    QComboBox* m_pCoeffSelect;
    QDoubleSpinBox* m_pCoeffValue;
    TovixGuiSpinBox* m_pSigNeg;
    QLabel* m_pSigNegLabel;
    TovixGuiSpinBox* m_pSigPos;
    QLabel* m_pSigPosLabel;
    QCheckBox* m_pLock;
    TovixGuiSpinBox* m_pWeight;
    QLabel* m_pWeightLabel;
};

class QHLayoutNonlinPlotControl : public QHBoxLayout
{
    Q_OBJECT
public:
    QHLayoutNonlinPlotControl(int iCurve, int iNumChannels);
    QCheckBox* curveBox() const { return m_pActive; }
    QComboBox* channelBox() const { return m_pChannel; }

signals:
    void updatePlot(int iCh, int iCurve, bool bAct);

public slots:
    void readComboBoxSelectedChannel(int iCh);
    void readCheckBoxCurveActive(bool bAct);

private:
    int m_iCurve;
    QCheckBox* m_pActive;
    QComboBox* m_pChannel;
};

class TabAlgoStructureTovixCommonNonlinearity : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNonlinearity(tTovixAlgCoreCommonNonlinearity* psNonlin,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixGuiSpinBox* powerRateField() const { return m_pPowerRate; }
    TovixGuiSpinBox* meanRateField() const { return m_pMeanRate; }
    WidgetNonlinChannel* channel(int c) const { return m_channels.value(c); }
    QHLayoutNonlinPlotControl* plotControl(int j) const { return m_plotControls.value(j); }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updatePlot(int iCh, int iCurve, bool bAct);
    void updatePlot(int iCh);

private:
    enum
    {
        kPoints = 128,
        kCurves = 4
    };
    tTovixAlgCoreCommonNonlinearity* m_psNonlin;  // not owned
    TovixGuiSpinBox* m_pPowerRate;
    TovixGuiSpinBox* m_pMeanRate;
    QList<WidgetNonlinChannel*> m_channels;
    QList<QHLayoutNonlinPlotControl*> m_plotControls;
    TovixStaticPlotVector* m_pPlot;
    T_FLOAT m_pfCurve[kPoints];
};

#endif
