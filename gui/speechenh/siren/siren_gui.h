#ifndef TOVIX_GUI_SPEECHENH_SIREN_SIREN_GUI_H
#define TOVIX_GUI_SPEECHENH_SIREN_SIREN_GUI_H
// Siren detection's parameter object ("siren.ini" from the live struct) and
// tabs: the block diagram of its three stages and the (empty) pages of the
// pre- and post-processing stages.  Built by the event detection's object
// and tab when the siren detection exists.  GUI thread; the core struct must
// outlive them.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreSpeechenhEventdetectSiren;
struct tTovixAlgCoreSpeechenhEventdetectSirenStage;
class TabAlgoStructureCommonOverviewGui;
class TovixPlotterCategory;

class TovixAlgstructSpeechenhEventdetectSiren final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhEventdetectSiren(tTovixAlgCoreSpeechenhEventdetectSiren* psSiren,
                                           TovixPlotterCategory* pCategory);
    ~TovixAlgstructSpeechenhEventdetectSiren();
    TovixAlgstructSpeechenhEventdetectSiren(const TovixAlgstructSpeechenhEventdetectSiren&) = delete;
    TovixAlgstructSpeechenhEventdetectSiren& operator=(const TovixAlgstructSpeechenhEventdetectSiren&) = delete;
    QString generateIniText() const override;

private:
    tTovixAlgCoreSpeechenhEventdetectSiren* m_ps;  // not owned
};

// The page of one stage: one empty tab widget.
class TabAlgoStructureTovixSpeechEnhEventdetectSirenPre : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhEventdetectSirenPre(tTovixAlgCoreSpeechenhEventdetectSirenStage* psStage,
                                                      TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhEventdetectSirenPost : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhEventdetectSirenPost(tTovixAlgCoreSpeechenhEventdetectSirenStage* psStage,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhEventdetectSiren : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhEventdetectSiren(tTovixAlgCoreSpeechenhEventdetectSiren* psSiren,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

#endif
