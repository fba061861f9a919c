#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_NOISERED_TAB_H
// Tabs of the ME noise reduction: its block diagram ("Main") and the pages
// of its enabled children (suppression, control, cancellation); the
// cancellation's page with its maximum step size and per-channel options;
// the suppression's page, which has nothing to set.  Controls store their
// fields through the shared-field stores.

#include <QList>

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class QLabel;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproSigproNoisered;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan;
struct tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp;

class TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan(
        tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psCan, TovixWidget* pParentTovixWidget, QWidget* pParent);

    QLabel* filterOrderLabel() const { return m_pFilterOrder; }
    TovixGuiSpinBox* maxStepsizeBox() const { return m_pMaxStepsize; }
    // Per channel: 0 step-size estimation, 1 instability check, 2 no
    // adaption, 3 difference, 4 weight output.
    TovixGuiCheckBox* optionBox(int iChannel, int i) const;
    // Per channel: 0 instability tolerance (dB), 1 forgottenness (dB/s).
    TovixGuiSpinBox* channelSpinBox(int iChannel, int i) const;

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QLabel* m_pFilterOrder = nullptr;
    TovixGuiSpinBox* m_pMaxStepsize = nullptr;
    QList<QList<TovixGuiCheckBox*>> m_options;
    QList<QList<TovixGuiSpinBox*>> m_spinBoxes;
};

class TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp(
        tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* psSupp, TovixWidget* pParentTovixWidget,
        QWidget* pParent);

private:
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
};

class TabAlgoStructureTovixMedsigproMesigproSigproNoisered : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproSigproNoisered(tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan* noisecanPage() const { return m_pCan; }
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp* noisesuppPage() const { return m_pSupp; }
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl* controlPage() const { return m_pControl; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproMesigproSigproNoisered* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan* m_pCan = nullptr;
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp* m_pSupp = nullptr;
    TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl* m_pControl = nullptr;
};

#endif
