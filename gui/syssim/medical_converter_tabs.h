#ifndef TOVIX_GUI_SYSSIM_MEDICAL_CONVERTER_TABS_H
#define TOVIX_GUI_SYSSIM_MEDICAL_CONVERTER_TABS_H
// Tabs of the medical simulation's converters and coil: one row of bound
// controls per channel in a group box ("AD converter parameters", "DA
// converter parameters", "Coil parameters") inside a scroll area.  The
// converter rows hold the switch, the AC-coupling flag, the gain, the
// upper and lower limit and the bits; the coil rows the switch and the
// gain.  Every control writes its field at once (the processing reads it
// in its next frame).  The medical simulation's tab embeds them; the
// module structs must outlive the tabs.  GUI thread only.

#include <QList>

#include "app/widgets/tovix_widget.h"

class QGridLayout;
class QGroupBox;
class QScrollArea;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreSyssimMedicalAdc;
struct tTovixAlgCoreSyssimMedicalCoil;

// One converter channel: its six controls in row iChannel + 1 of the grid.
class TabAlgoStructureTovixSyssimMedicalAdcChannel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalAdcChannel(tTovixAlgCoreSyssimMedicalAdc* psAdc, int iChannel,
                                                 TovixWidget* pOwner, QWidget* pParent, QGridLayout* pGrid);
    int channel() const { return m_iChannel; }
    TovixGuiCheckBox* activeBox() const { return m_pActive; }
    TovixGuiCheckBox* acCouplingBox() const { return m_pAcCoupling; }
    TovixGuiSpinBox* gainBox() const { return m_pGain; }
    TovixGuiSpinBox* limitUpBox() const { return m_pLimitUp; }
    TovixGuiSpinBox* limitDownBox() const { return m_pLimitDown; }
    TovixGuiSpinBox* bitsBox() const { return m_pBits; }

private:
    tTovixAlgCoreSyssimMedicalAdc* m_psAdc;  // not owned
    int m_iChannel;
    TovixGuiCheckBox* m_pActive;
    TovixGuiCheckBox* m_pAcCoupling;
    TovixGuiSpinBox* m_pGain;
    TovixGuiSpinBox* m_pLimitUp;
    TovixGuiSpinBox* m_pLimitDown;
    TovixGuiSpinBox* m_pBits;
};

// The AD converter's tab ("AD converter parameters").
class TabAlgoStructureTovixSyssimMedicalAdc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalAdc(tTovixAlgCoreSyssimMedicalAdc* psAdc, TovixWidget* pParentTovixWidget,
                                          QWidget* pParent);
    const QList<TabAlgoStructureTovixSyssimMedicalAdcChannel*>& rows() const { return m_rows; }
    QGroupBox* groupBox() const { return m_pGroup; }

protected:
    // The DA converter's twin: the same controls under its own title.
    TabAlgoStructureTovixSyssimMedicalAdc(tTovixAlgCoreSyssimMedicalAdc* psAdc, TovixWidget* pParentTovixWidget,
                                          QWidget* pParent, const QString& qTitle);

private:
    void build(const QString& qTitle);
    tTovixAlgCoreSyssimMedicalAdc* m_psAdc;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QList<TabAlgoStructureTovixSyssimMedicalAdcChannel*> m_rows;
};

// The DA converter's tab ("DA converter parameters"); its rows are
// TabAlgoStructureTovixSyssimMedicalAdcChannel rows of the DA converter.
class TabAlgoStructureTovixSyssimMedicalDac : public TabAlgoStructureTovixSyssimMedicalAdc
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalDac(tTovixAlgCoreSyssimMedicalAdc* psDac, TovixWidget* pParentTovixWidget,
                                          QWidget* pParent);
};

// One coil channel: switch and gain.
class TabAlgoStructureTovixSyssimMedicalCoilChannel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalCoilChannel(tTovixAlgCoreSyssimMedicalCoil* psCoil, int iChannel,
                                                  TovixWidget* pOwner, QWidget* pParent, QGridLayout* pGrid);
    int channel() const { return m_iChannel; }
    TovixGuiCheckBox* activeBox() const { return m_pActive; }
    TovixGuiSpinBox* gainBox() const { return m_pGain; }

private:
    tTovixAlgCoreSyssimMedicalCoil* m_psCoil;  // not owned
    int m_iChannel;
    TovixGuiCheckBox* m_pActive;
    TovixGuiSpinBox* m_pGain;
};

class TabAlgoStructureTovixSyssimMedicalCoil : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSyssimMedicalCoil(tTovixAlgCoreSyssimMedicalCoil* psCoil, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    const QList<TabAlgoStructureTovixSyssimMedicalCoilChannel*>& rows() const { return m_rows; }
    QGroupBox* groupBox() const { return m_pGroup; }

private:
    tTovixAlgCoreSyssimMedicalCoil* m_psCoil;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QGroupBox* m_pGroup = nullptr;
    QList<TabAlgoStructureTovixSyssimMedicalCoilChannel*> m_rows;
};

#endif
