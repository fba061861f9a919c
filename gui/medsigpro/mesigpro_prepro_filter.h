#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_PREPRO_FILTER_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_PREPRO_FILTER_H
// Per-channel band-pass of the ME pre-processing (its pre filter and its
// post filter): the parameter object, which writes the filter's part of
// "medsigpro_mesigpro.ini" (the switch, one activity flag per channel and
// the cascade of every active channel), and the tab with the channel
// switches, one cascade page per channel and "Copy settings from #0 to all".
//
// The channel switches write the live flags while frames run; the cascade
// pages redesign through the cascade's own setters (gui/common/biquad.h).
// GUI thread; the module must outlive both.

#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "app/widgets/tovix_widget.h"
#include "gui/common/biquad.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreMedsigproMesigproPreproFilter;
class QGroupBox;
class QPushButton;
class QScrollArea;
class TovixGuiCheckBox;

class TovixAlgstructMedsigproMesigproPreproFilter : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMedsigproMesigproPreproFilter(tTovixAlgCoreMedsigproMesigproPreproFilter* psFilter);

    // The filter's lines under its module key (no banner, no empty lines):
    // the switch, then per channel its flag and, for an active channel,
    // its cascade under the key "<filter>Ch<c>".  Lines end with CR LF.
    QString generateIniText() const override;

    const tTovixAlgCoreMedsigproMesigproPreproFilter* filter() const { return m_psFilter; }

private:
    tTovixAlgCoreMedsigproMesigproPreproFilter* m_psFilter;  // not owned
    std::vector<std::unique_ptr<TovixAlgstructCommonBiquad>> m_biquads;
};

class TabAlgoStructureTovixMedsigproMesigproPreproFilter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproPreproFilter(tTovixAlgCoreMedsigproMesigproPreproFilter* psFilter,
                                                       TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    QScrollArea* generalScroll() const { return m_pScroll; }
    QGroupBox* parameterGroup() const { return m_pParameters; }
    QGroupBox* controlGroup() const { return m_pControl; }
    QPushButton* copyButton() const { return m_pCopy; }
    TovixGuiCheckBox* channelBox(int c) const { return m_channelBoxes.value(c); }
    const std::vector<TabAlgoStructureTovixCommonBiquadPlot*>& filterPages() const { return m_pages; }

public slots:
    // Channel 0's filter type, section count, cutoff and upper cutoff into
    // every other page's controls, as if entered there (the channel flags
    // stay as they are).
    void onCopySettings();

private:
    tTovixAlgCoreMedsigproMesigproPreproFilter* m_psFilter;  // not owned
    QScrollArea* m_pScroll = nullptr;
    TovixTabWidget* m_pTabs = nullptr;
    QGroupBox* m_pParameters = nullptr;
    QGroupBox* m_pControl = nullptr;
    QPushButton* m_pCopy = nullptr;
    QList<TovixGuiCheckBox*> m_channelBoxes;
    std::vector<TabAlgoStructureTovixCommonBiquadPlot*> m_pages;
};

#endif
