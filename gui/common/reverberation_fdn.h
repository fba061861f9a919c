#ifndef TOVIX_GUI_COMMON_REVERBERATION_FDN_H
#define TOVIX_GUI_COMMON_REVERBERATION_FDN_H

// GUI side of the FDN reverberation (core/common/reverberation_fdn.h): the
// tab that edits every matrix element, gain and line length, with the
// one-shot setters "Loss", "Stay" and "Maximum Delay", and the INI section
// writer that keeps those edits.  Matrix elements and gains are single
// stores; a length goes through the module's setter, which clears the line.

#include <QDoubleSpinBox>
#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QLabel;
class TovixGuiSpinBox;
class TabAlgoStructureTovixCommonReverberationFdn;
struct tTovixAlgCoreCommonReverberationFdn;
struct tTovixAlgCoreCommonReverberationFdnDelayLine;

// Modes "noactive", "" (prefix + "Active") or the whole activation key.
// Every value is written with enough digits to be read back exactly.
QString writeReverberationFdnIniSection(const tTovixAlgCoreCommonReverberationFdn* psFdn,
                                        const QString& qActiveMode, const QString& qPrefix, const QString& qIndent);

class SpinBoxDelay : public QDoubleSpinBox
{
    Q_OBJECT
public:
    SpinBoxDelay(tTovixAlgCoreCommonReverberationFdnDelayLine* psLines, int iLine, float fSampleRate);
    QLabel* label() const { return m_pLabel; }

public slots:
    void resetDelay(double dValue);

private:
    void showLength();
    tTovixAlgCoreCommonReverberationFdnDelayLine* m_psLines;  // not owned
    int m_iLine;
    double m_dMsPerSample;
    QLabel* m_pLabel;  // placed by the tab
};

class SpinBoxLoss : public QDoubleSpinBox
{
    Q_OBJECT
public:
    SpinBoxLoss(tTovixAlgCoreCommonReverberationFdn* psFdn, TabAlgoStructureTovixCommonReverberationFdn* pTab);
public slots:
    void setLoss(double dValue);

private:
    tTovixAlgCoreCommonReverberationFdn* m_psFdn;
    TabAlgoStructureTovixCommonReverberationFdn* m_pTab;
};

class SpinBoxStay : public QDoubleSpinBox
{
    Q_OBJECT
public:
    SpinBoxStay(tTovixAlgCoreCommonReverberationFdn* psFdn, TabAlgoStructureTovixCommonReverberationFdn* pTab);
public slots:
    void setStay(double dValue);

private:
    tTovixAlgCoreCommonReverberationFdn* m_psFdn;
    TabAlgoStructureTovixCommonReverberationFdn* m_pTab;
};

class SpinBoxMaxDelay : public QDoubleSpinBox
{
    Q_OBJECT
public:
    SpinBoxMaxDelay(tTovixAlgCoreCommonReverberationFdn* psFdn, TabAlgoStructureTovixCommonReverberationFdn* pTab);
public slots:
    void setMaxDelay(double dValue);

private:
    tTovixAlgCoreCommonReverberationFdn* m_psFdn;
    TabAlgoStructureTovixCommonReverberationFdn* m_pTab;
};

class TabAlgoStructureTovixCommonReverberationFdn : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonReverberationFdn(tTovixAlgCoreCommonReverberationFdn* psFdn,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Every field shows the module's present value again (after a setter).
    void refresh();

    TovixGuiSpinBox* matrixField(int p, int q) const;
    TovixGuiSpinBox* gainField(int k) const { return m_gainFields.value(k); }
    SpinBoxDelay* delayField(int k) const { return m_delayFields.value(k); }
    SpinBoxLoss* lossField() const { return m_pLoss; }
    SpinBoxStay* stayField() const { return m_pStay; }
    SpinBoxMaxDelay* maxDelayField() const { return m_pMaxDelay; }

private:
    tTovixAlgCoreCommonReverberationFdn* m_psFdn;  // not owned
    QList<TovixGuiSpinBox*> m_matrixFields;        // N * N, row order
    QList<TovixGuiSpinBox*> m_gainFields;
    QList<SpinBoxDelay*> m_delayFields;
    SpinBoxLoss* m_pLoss;
    SpinBoxStay* m_pStay;
    SpinBoxMaxDelay* m_pMaxDelay;
};

#endif
