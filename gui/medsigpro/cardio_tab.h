#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_TAB_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_TAB_H
// Tabs of the cardiology module, its container and its pre-processing: each
// a block diagram "Main" and a page per child that exists when the tab is
// built.  The "On" boxes beside the blocks write the child's bActive (a
// converter's direction flag) as a relaxed atomic store; the processing
// reads each switch once per frame.  The pre-processing's cascade pages edit
// the cascades through their own functions, which publish a whole table that
// the processing thread takes at its next frame.  Refresh paths: "CardSigPro"
// goes to the container, then "CardSigProFeatExt" to the feature extraction;
// anything else is dropped.  GUI thread; the structs must outlive the tabs.

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreCardio;
struct tTovixAlgCoreCardioSigpro;
struct tTovixAlgCoreCardioPrepro;
class TabAlgoStructureCardioFeatureextraction;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCardioSigRep;
class TabAlgoStructureTovixCommonBiquadPlot;
class TabAlgoStructureTovixCommonOffsetremoval;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSampleRateConversion;

class TabAlgoStructureTovixCardioSigPrepro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCardioSigPrepro(tTovixAlgCoreCardioPrepro* psPrepro, TovixWidget* pParentTovixWidget,
                                         QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonOffsetremoval* detrendingPage() const { return m_pDetrending; }
    TabAlgoStructureTovixCommonBiquadPlot* highpassPage() const { return m_pHighpass; }
    TabAlgoStructureTovixCommonBiquadPlot* lowpassPage() const { return m_pLowpass; }

private:
    void buildOverview();

    tTovixAlgCoreCardioPrepro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonOffsetremoval* m_pDetrending = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pHighpass = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pLowpass = nullptr;
};

class TabAlgoStructureTovixCardioSigpro : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCardioSigpro(tTovixAlgCoreCardioSigpro* psSigpro, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    void handleUpdateRequest(const QString& qPath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCardioSigPrepro* preproPage() const { return m_pPrepro; }
    TabAlgoStructureCardioFeatureextraction* featureextractionPage() const { return m_pFeature; }
    TabAlgoStructureTovixCardioSigRep* reportPage() const { return m_pReport; }

private:
    void buildOverview();

    tTovixAlgCoreCardioSigpro* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCardioSigPrepro* m_pPrepro = nullptr;
    TabAlgoStructureCardioFeatureextraction* m_pFeature = nullptr;
    TabAlgoStructureTovixCardioSigRep* m_pReport = nullptr;
};

class TabAlgoStructureTovixCardio : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCardio(tTovixAlgCoreCardio* psCardio, TovixWidget* pParentTovixWidget, QWidget* pParent);
    void handleUpdateRequest(const QString& qPath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCardioSigpro* sigproPage() const { return m_pSigpro; }

private:
    void buildOverview();

    tTovixAlgCoreCardio* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCardioSigpro* m_pSigpro = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselEnhMedIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMicIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselLspOut = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselMedOut = nullptr;
    TabAlgoStructureTovixSampleRateConversion* m_pSrcMedDown = nullptr;
    TabAlgoStructureTovixSampleRateConversion* m_pSrcMicDown = nullptr;
    TabAlgoStructureTovixSampleRateConversion* m_pSrcLspUp = nullptr;
    TabAlgoStructureTovixSampleRateConversion* m_pSrcMedOutUp = nullptr;
};

#endif
