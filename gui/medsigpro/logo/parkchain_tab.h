#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKCHAIN_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKCHAIN_TAB_H
// Tabs of the Parkinson analysis chain: pre-processing (block diagram,
// distance measurement, gain correction), signal analysis (block diagram,
// filterbank, pitch, A-weighting) and recording.  The controls write the
// core fields at once; the gain correction reads its reference distance
// every frame (never below 1 cm), while a new smoothing value takes effect
// at the next start.  The recording's maximum length can only be edited
// while processing is stopped (the next task's reset takes it).  GUI thread;
// the structs must outlive the tabs.
#include <QGroupBox>

#include "app/widgets/tovix_widget.h"

class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonDistmeas;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonPitchest;
class TabAlgostructTovixCommonSpectralwgt;
class TovixGuiSpinBox;
struct tTovixAlgCoreLogoParkPreproc;
struct tTovixAlgCoreLogoParkPreprocGaincorr;
struct tTovixAlgCoreLogoParkRec;
struct tTovixAlgCoreLogoParkSigana;
struct tTovixAlgCoreLogoParkSiganaAweight;

class TabAlgoStructureTovixLogoParkPreprocGaincorr : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkPreprocGaincorr(tTovixAlgCoreLogoParkPreprocGaincorr* ps,
                                                 TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixGuiSpinBox* referenceBox() const { return m_pReference; }
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }

private:
    tTovixAlgCoreLogoParkPreprocGaincorr* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    TovixGuiSpinBox* m_pReference = nullptr;
    TovixGuiSpinBox* m_pSmoothing = nullptr;
};

class TabAlgoStructureTovixLogoParkPreproc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkPreproc(tTovixAlgCoreLogoParkPreproc* ps, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonDistmeas* distmeasPage() const { return m_pDistmeas; }
    TabAlgoStructureTovixLogoParkPreprocGaincorr* gaincorrPage() const { return m_pGaincorr; }

private:
    tTovixAlgCoreLogoParkPreproc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonDistmeas* m_pDistmeas = nullptr;
    TabAlgoStructureTovixLogoParkPreprocGaincorr* m_pGaincorr = nullptr;
};

class TabAlgoStructureTovixLogoParkSiganaAweight : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkSiganaAweight(tTovixAlgCoreLogoParkSiganaAweight* ps, TovixWidget* pParentTovixWidget,
                                               QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgostructTovixCommonSpectralwgt* spectralwgtPage() const { return m_pSpectralwgt; }

private:
    tTovixAlgCoreLogoParkSiganaAweight* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgostructTovixCommonSpectralwgt* m_pSpectralwgt = nullptr;
};

class TabAlgoStructureTovixLogoParkSigana : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkSigana(tTovixAlgCoreLogoParkSigana* ps, TovixWidget* pParentTovixWidget,
                                        QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonFilterbank* filterbankPage() const { return m_pFbAna; }
    TabAlgoStructureTovixCommonPitchest* pitchPage() const { return m_pPitch; }
    TabAlgoStructureTovixLogoParkSiganaAweight* aweightPage() const { return m_pAweight; }

private:
    tTovixAlgCoreLogoParkSigana* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbAna = nullptr;
    TabAlgoStructureTovixCommonPitchest* m_pPitch = nullptr;
    TabAlgoStructureTovixLogoParkSiganaAweight* m_pAweight = nullptr;
};

class TabAlgoStructureTovixLogoParkRec : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixLogoParkRec(tTovixAlgCoreLogoParkRec* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    void startProcessing();
    void stopProcessing();
    TovixGuiSpinBox* lengthBox() const { return m_pLength; }
    QGroupBox* group() const { return m_pGroup; }

private:
    tTovixAlgCoreLogoParkRec* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    TovixGuiSpinBox* m_pLength = nullptr;
    QGroupBox* m_pGroup = nullptr;
};

#endif
