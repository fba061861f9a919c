#ifndef TOVIX_GUI_CTC_POST_CHANNEL_SPLITTER_H
#define TOVIX_GUI_CTC_POST_CHANNEL_SPLITTER_H

// Application side of CTC post's channel splitter: the parameter objects
// (INI text and plot registration of the splitter and its two phone
// splitters) and the pages (the splitter's block diagram with its filterbank
// pages, the read-only chunk table, and the map of sub-channels to outputs).

#include <QString>

#include <qwt_scale_draw.h>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QwtPlot;
class QwtPlotCurve;
class TabAlgoStructureCommonOverviewGui;
class TovixPlotterCategory;
class TovixTabWidget;
struct tTovixAlgCoreCtcPostChannelSplitter;
struct tTovixAlgCoreCtcPostChunkBasedPhoneSplitter;
struct tTovixAlgCoreCtcPostPhoneChannelSplitter;

// ------------------------------------------------------ parameter objects

class TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter(tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps,
                                                                TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* m_ps;  // not owned
};

class TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps,
                                                             TovixPlotterCategory* pCategory);
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPostPhoneChannelSplitter* m_ps;  // not owned
};

// Registers the input and output spectra ("ppcFBAnaOut", "ppcFBSynIn") in
// the splitter's context and the scenario "ChannelSplitter".
class TovixAlgstructCtcPostChannelSplitter final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCtcPostChannelSplitter(tTovixAlgCoreCtcPostChannelSplitter* ps, TovixPlotterCategory* pCategory);
    ~TovixAlgstructCtcPostChannelSplitter();
    TovixAlgstructCtcPostChannelSplitter(const TovixAlgstructCtcPostChannelSplitter&) = delete;
    TovixAlgstructCtcPostChannelSplitter& operator=(const TovixAlgstructCtcPostChannelSplitter&) = delete;
    QString generateIniText() const override;

private:
    tTovixAlgCoreCtcPostChannelSplitter* m_ps;  // not owned
    TovixAlgstructCtcPostChannelSplitterChunkBasedPhoneSplitter* m_pChunkBased = nullptr;  // owned, may be null
    TovixAlgstructCtcPostChannelSplitterPhoneChannelSplitter* m_pPhone = nullptr;          // owned, may be null
};

// ------------------------------------------------------------------ pages

// Left-axis labels that repeat every iPeriod units (one band of the
// sub-channel map per period).
class RepeatingDraw : public QwtScaleDraw
{
public:
    explicit RepeatingDraw(int iPeriod = 20) : m_iPeriod(iPeriod) {}
    QwtText label(double v) const override;

private:
    int m_iPeriod;
};

// The chunk table, read once: one group box per chunk.
class TabAlgoStructureTovixCtcPostChannelSplitterChunkBasedPhoneSplitter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPostChannelSplitterChunkBasedPhoneSplitter(
        tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* ps, TovixWidget* pParentTovixWidget, QWidget* pParent);
    QWidget* inner() const { return m_pInner; }

private:
    tTovixAlgCoreCtcPostChunkBasedPhoneSplitter* m_ps;  // not owned
    QWidget* m_pInner = nullptr;
};

// Squares of the sub-channels: sub-channel i of input column j, in colour
// M i + j (the palette repeats beyond its ten colours).
class TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPostChannelSplitterPhoneChannelSplitter(tTovixAlgCoreCtcPostPhoneChannelSplitter* ps,
                                                                    TovixWidget* pParentTovixWidget,
                                                                    QWidget* pParent);
    QwtPlot* plot() const { return m_pPlot; }
    // Pen colour number n of the palette (wrapping beyond ten).
    static QColor paletteColour(int n);

private:
    tTovixAlgCoreCtcPostPhoneChannelSplitter* m_ps;  // not owned
    QwtPlot* m_pPlot = nullptr;
};

class TabAlgoStructureTovixCtcPostChannelSplitter : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCtcPostChannelSplitter(tTovixAlgCoreCtcPostChannelSplitter* ps,
                                                TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    QWidget* phoneSplitterPage() const { return m_pPhonePage; }

private:
    tTovixAlgCoreCtcPostChannelSplitter* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    QWidget* m_pPhonePage = nullptr;
};

#endif
