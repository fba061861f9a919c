#ifndef TOVIX_GUI_SPEECHENH_BREATHMASK_RADIOSIGENH_H
#define TOVIX_GUI_SPEECHENH_BREATHMASK_RADIOSIGENH_H

// Parameter object and tabs of the breathing mask's radio signal
// enhancement (configured and shown; nothing of it runs per frame).
//
// The parameter object writes the stage's section of
// "speechenh_breathmask.ini" (its switch, the noise estimation's section,
// the switches of the noise reduction and the bandwidth extension); the
// three enable keys are written by the mask's own object.  It owns the noise
// estimation's parameter object (under the parent plot category) and
// registers no signal of its own.
//
// The tab holds the page of each part that exists and the overview
// ("Main"), whose "On" boxes switch the parts' stored switches.

#include <QString>

#include <memory>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonNoiseest;
class TovixAlgstructCommonNoiseest;
class TovixPlotterCategory;
struct tTovixAlgCoreSpeechenhBreathmaskRadiosigenh;

class TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* ps,
                                                        TovixPlotterCategory* pParent);
    ~TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh();
    TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh(const TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh&) =
        delete;
    TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh& operator=(
        const TovixAlgstructSpeechenhBreathmaskSigenhRadiosigenh&) = delete;

    // CRLF lines, six-blank indent.
    QString generateIniText() const override;
    TovixAlgstructCommonNoiseest* noiseest() const { return m_pNoiseest.get(); }

private:
    tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
};

// One page "Main" with an empty overview (the noise reduction's and the
// bandwidth extension's pages: they have no controls).
class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenhEmpty : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenhEmpty(TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenh : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhRadiosigenh(tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* ps,
                                                              TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    tTovixAlgCoreSpeechenhBreathmaskRadiosigenh* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

#endif
