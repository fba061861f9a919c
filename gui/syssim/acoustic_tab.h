#ifndef TOVIX_GUI_SYSSIM_ACOUSTIC_TAB_H
#define TOVIX_GUI_SYSSIM_ACOUSTIC_TAB_H
// Tab of one acoustic simulation ("Simulation mic." or "Simulation
// headph." of the system simulation's tab): the block diagram ("Main") of
// the loudspeaker, local-source and local-noise contributions through their
// convolutions and gains and delays into the equaliser and the limiter,
// whose "On" boxes switch the parts, and one page per part that exists.
// Refresh paths whose first section is "LocalNoise" (or empty) go to the
// local noise's page.  GUI thread; the module must outlive the tab.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreSyssimAcoustic;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonWavreader;
class TabAlgstructCommonConvOlsDiag;
class TabAlgstructCommonConvOlsMatrix;
class TovixTabWidget;

class TabAlgstructSyssimAcoustic : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimAcoustic(tTovixAlgCoreSyssimAcoustic* psAcoustic, TovixWidget* pParentTovixWidget,
                               QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonWavreader* localNoisePage() const { return m_pLocalNoise; }

public slots:
    // qPath: the module path after the instance's key.
    void handleUpdateRequest(const QString& qPath);
    // Real-time processing starts / stops: file loading closed / opened.
    void startProcessing();
    void stopProcessing();

private:
    void buildOverview();
    void setLoadingEnabled(bool bEnabled);

    tTovixAlgCoreSyssimAcoustic* m_psAcoustic;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pLocalNoise = nullptr;
    TabAlgstructCommonConvOlsMatrix* m_pConvLsp = nullptr;
    TabAlgstructCommonConvOlsMatrix* m_pConvSource = nullptr;
    TabAlgstructCommonConvOlsDiag* m_pConvLocalNoise = nullptr;
    QWidget* m_pGainDelayLsp = nullptr;
    QWidget* m_pGainDelaySource = nullptr;
    QWidget* m_pGainDelayNoise = nullptr;
    QWidget* m_pSnrest = nullptr;
    TabAlgstructCommonConvOlsDiag* m_pEqualizer = nullptr;
    QWidget* m_pLimiter = nullptr;
};

#endif
