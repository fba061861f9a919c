#ifndef TOVIX_GUI_SPEECHENH_EVENTDETECT_EVENTDETECT_GUI_H
#define TOVIX_GUI_SPEECHENH_EVENTDETECT_EVENTDETECT_GUI_H
// Event detection's parameter object ("eventdetect.ini" from the live
// struct, with the sections of its two selections so that a selection set
// on the tab is kept) and its tab: the block diagram of the chain (input
// selection, converter, siren detection, converter, output selection, each
// with its "On" box), the siren detection's tab and the pages of the
// selections and converters.  Built by the speech-enhancement object and tab
// when event detection exists.  GUI thread; the core struct must outlive
// them.

#include <QString>

#include <memory>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhEventdetect;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixSampleRateConversion2;
class TabAlgoStructureTovixSpeechEnhEventdetectSiren;
class TovixAlgstructCommonSigsel;
class TovixAlgstructSpeechenhEventdetectSiren;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhEventdetect final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhEventdetect(tTovixAlgCoreSpeechenhEventdetect* psEventdetect,
                                       TovixPlotterCategory* pParentCategory);
    ~TovixAlgstructSpeechenhEventdetect();
    TovixAlgstructSpeechenhEventdetect(const TovixAlgstructSpeechenhEventdetect&) = delete;
    TovixAlgstructSpeechenhEventdetect& operator=(const TovixAlgstructSpeechenhEventdetect&) = delete;
    QString generateIniText() const override;
    TovixAlgstructSpeechenhEventdetectSiren* siren() const { return m_pSiren.get(); }

private:
    tTovixAlgCoreSpeechenhEventdetect* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSpeechenhEventdetectSiren> m_pSiren;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSirenIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSirenOut;
};

class TabAlgoStructureTovixSpeechEnhEventdetectSubtab : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhEventdetectSubtab(TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    TovixTabWidget* m_pTabs;
};

class TabAlgoStructureTovixSpeechEnhEventdetect : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhEventdetect(tTovixAlgCoreSpeechenhEventdetect* psEventdetect,
                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixSpeechEnhEventdetectSubtab* sigselPage() const { return m_pSigselPage; }
    TabAlgoStructureTovixSpeechEnhEventdetectSubtab* srcPage() const { return m_pSrcPage; }

public slots:
    void switchToTabSigSelSirenInput();
    void switchToTabSigSelSirenOutput();
    void switchToTabSrcSirenIn();
    void switchToTabSrcSirenOut();

private:
    void buildOverview();
    void show(TabAlgoStructureTovixSpeechEnhEventdetectSubtab* pPage, QWidget* pTab);

    tTovixAlgCoreSpeechenhEventdetect* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixSpeechEnhEventdetectSubtab* m_pSigselPage = nullptr;
    TabAlgoStructureTovixSpeechEnhEventdetectSubtab* m_pSrcPage = nullptr;
    TabAlgoStructureTovixSpeechEnhEventdetectSiren* m_pSiren = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselIn = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigselOut = nullptr;
    TabAlgoStructureTovixSampleRateConversion2* m_pSrcIn = nullptr;
    TabAlgoStructureTovixSampleRateConversion2* m_pSrcOut = nullptr;
};

#endif
