#ifndef TOVIX_GUI_AMBSIM_LOMBARDSPK_TAB_H
#define TOVIX_GUI_AMBSIM_LOMBARDSPK_TAB_H
// Pages of the Lombard speaker: the "Main" diagram (analysis filterbank,
// noise estimation, signal selection, each with its "On" box), the module
// pages, and the signal selection's "Selection details" (gain adaptation,
// current state and level, updated by refreshes) and "Data set" (one box
// per state: utterance, output channel, levels, transitions; the transition
// boxes turn #DDAAAA while a state's probabilities add up to more than 1).
// GUI thread; the records must outlive the pages.

#include <QGroupBox>
#include <QString>
#include <QVector>

#include "app/widgets/tovix_widget.h"

class QDoubleSpinBox;
class QLabel;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonNoiseest;
class TabAlgstructAmbsimLombardspkSignalselDataSet;
struct tTovixAlgCoreAmbsimLombardspk;
struct tTovixAlgCoreAmbsimLombardspkSignalsel;
struct tTovixAlgCoreAmbsimLombardspkState;

class SateDescription : public QGroupBox
{
    Q_OBJECT
public:
    SateDescription(TabAlgstructAmbsimLombardspkSignalselDataSet* pPage, tTovixAlgCoreAmbsimLombardspkState* psState);
    const QVector<QDoubleSpinBox*>& transitionBoxes() const { return m_transitions; }
    QGroupBox* levelsBox() const { return m_pLevels; }

public slots:
    void changeTansitionProb(double dValue);

private:
    tTovixAlgCoreAmbsimLombardspkState* m_psState;  // not owned
    QVector<QDoubleSpinBox*> m_transitions;
    QGroupBox* m_pLevels = nullptr;
};

class TabAlgstructAmbsimLombardspkSignalselDataSet : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimLombardspkSignalselDataSet(tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);
    const QVector<SateDescription*>& states() const { return m_states; }

private:
    QVector<SateDescription*> m_states;
};

class TabAlgstructAmbsimLombardspkSignalselDetails : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimLombardspkSignalselDetails(tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);
    void updateCurrentState();
    QLabel* stateLabel() const { return m_pState; }
    QLabel* levelLabel() const { return m_pLevel; }

private:
    tTovixAlgCoreAmbsimLombardspkSignalsel* m_psSignalsel;  // not owned
    QLabel* m_pState = nullptr;
    QLabel* m_pLevel = nullptr;
};

class TabAlgstructAmbsimLombardspkSignalsel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimLombardspkSignalsel(tTovixAlgCoreAmbsimLombardspkSignalsel* psSignalsel,
                                          TovixWidget* pParentTovixWidget, QWidget* pParent);
    void handleUpdateRequest(const QString& path);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgstructAmbsimLombardspkSignalselDetails* details() const { return m_pDetails; }
    TabAlgstructAmbsimLombardspkSignalselDataSet* dataSet() const { return m_pDataSet; }

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgstructAmbsimLombardspkSignalselDetails* m_pDetails = nullptr;
    TabAlgstructAmbsimLombardspkSignalselDataSet* m_pDataSet = nullptr;
};

class TabAlgstructAmbsimLombardspk : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimLombardspk(tTovixAlgCoreAmbsimLombardspk* psLombardspk, TovixWidget* pParentTovixWidget,
                                 QWidget* pParent);
    void handleUpdateRequest(const QString& path);
    void syncSubPages();

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* diagram() const { return m_pDiagram; }
    TabAlgstructAmbsimLombardspkSignalsel* signalsel() const { return m_pSignalsel; }

private:
    tTovixAlgCoreAmbsimLombardspk* m_psLombardspk;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pDiagram = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFilterbank = nullptr;
    TabAlgoStructureTovixCommonNoiseest* m_pNoiseest = nullptr;
    TabAlgstructAmbsimLombardspkSignalsel* m_pSignalsel = nullptr;
};

#endif
