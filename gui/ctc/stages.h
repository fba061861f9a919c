#ifndef TOVIX_GUI_CTC_STAGES_H
#define TOVIX_GUI_CTC_STAGES_H

// Application side shared by CTC pre and CTC post: the family's plot
// category and input signal, the text of its file around the bridge (the
// combiner or the splitter), and its tab's pages and block diagram.

#include <QDateTime>
#include <QString>
#include <functional>

#include "core/runtime/types.h"
#include "ini/ini_param_text.h"

class QColor;
class QHBoxLayout;
class QWidget;
class QwtPlot;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCtcTransqual;
class TovixAlgstructConfigIni;
class TovixPlotterCategory;
class TovixTabWidget;
class TovixWidget;
struct tTovixAlgCoreCtcChunk;
struct tTovixAlgCoreCtcStages;
struct tTovixAlgCoreModuleType;

// The chunk table of "ctc_pre.ini" and "ctc_post.ini": its heading, then
// each record's keys under its own index, the frequencies in Hz to the last
// bit of the float (a chunk on a half bin stays on its bin through the file).
QString ctcChunkTableText(const tTovixAlgCoreCtcChunk* const* ppsChunk, int iNumOfChunk);

// One switch of a module as its file holds it, the key from the module's
// (first) table: the value at iColumn, or after " = " with 0.
QString ctcFlagLine(const tTovixAlgCoreModuleType* psType, const void* pvOwner, const T_BOOL* pbFlag,
                    int iColumn = 0);
// The same for a stage's record that init may have left out (ps null): the
// file still holds the stage's switch, off.
template <class T>
QString ctcStageFlagLine(const tTovixAlgCoreModuleType* psType, const T* ps, T_BOOL T::*pbFlag, int iColumn = 0)
{
    if (ps == nullptr)
    {
        static const T sLeftOut{};
        return ctcFlagLine(psType, &sLeftOut, &(sLeftOut.*pbFlag), iColumn);
    }
    return ctcFlagLine(psType, ps, &(ps->*pbFlag), iColumn);
}
// The bridge's section: its heading, then its two switches, the phone
// channel one (pbChannel) and the chunk-based one.
QString ctcBridgeSectionText(const QString& title, const tTovixAlgCoreModuleType* psType, const void* pvOwner,
                             const T_BOOL* pbChannel, const T_BOOL* pbChunkBased);

// The family's plot category ("Channel transmission. char." + suffix) and
// its file registered for pObject.
TovixPlotterCategory* ctcStagesRegister(TovixAlgstructConfigIni* pObject, const QString& suffix,
                                        const QString& fileName);
// The chain's input frame [iChainChannels][R] for the signal layer, and its
// scenario in the category where there are channels.
void ctcStagesAddInputSignal(tTovixAlgCoreCtcStages* ps, int iChainChannels, TovixPlotterCategory* pCategory);

// A stage's run switch as the "% Actives" block writes it, key and column
// from the table that reads it from the family's file (psTable, owner: the
// stage).  A stage that was not created does not run and is written off:
// the line of a stand-in of its kind that is off, so that nothing is read
// from a module that does not exist.
template <typename M>
QString ctcSwitchLine(const tTovixAlgCoreParamTable* psTable, const M* psStage)
{
    static const M sOff{};
    const M* ps = psStage != nullptr ? psStage : &sOff;
    return IniParamWriter(psTable, ps).line(&ps->bActive);
}

// How a family writes its file around the shared keys.
struct CtcStagesIniLayout
{
    const tTovixAlgCoreModuleType* psType;     // its tables name every value
    const T_BOOL* pbBridgeEnabled;             // closes the "% Enable modules" block
    const void* const* ppvOwnParams;           // between "fBSubChannel" and "iNumOfChunk"
    int iNumOwnParams;
    int iParamColumn;                          // value column of the "% Params" block
    QString bridgeSwitchLine;                  // closes the "% Actives" block (ctcSwitchLine)
    QString bridgeText;                        // the bridge's own section (may be empty)
};
QString ctcStagesIniText(const tTovixAlgCoreCtcStages* ps, const CtcStagesIniLayout& layout, const QDateTime& when);

// Texts of a family's tab that differ between the families.
struct CtcStagesTabText
{
    QString bridgeTab;       // title of the bridge's page
    QString bridgeButton;    // its button in the diagram
    QString transqualName;   // the transmission quality button's second text
    QString leftTop, leftBottom, rightTop, rightBottom;  // where the signal comes from and goes
};
// Pages built by ctcStagesBuildTab; null for a stage that does not exist.
struct CtcStagesPages
{
    QWidget* pBridge = nullptr;
    TabAlgoStructureTovixCtcTransqual* pTransqual = nullptr;
    QWidget* pEqualizer = nullptr;
    QWidget* pDelay = nullptr;
    TabAlgoStructureCommonOverviewGui* pOverview = nullptr;
};
// Pages follow what was created: a stage that does not exist gets no page
// and nothing bound to it.  The bridge exists when its enable byte is set
// and it has an active byte (null: no module); makeBridge, called only then,
// creates its page in pTabs, which comes first or last as the bridge runs.
// The diagram "Main" is inserted in front and shown.
CtcStagesPages ctcStagesBuildTab(TovixWidget* pOwner, TovixTabWidget* pTabs, tTovixAlgCoreCtcStages* ps,
                                 bool bBridgeFirst, T_BOOL bBridgeEnabled, T_BOOL* pbBridgeActive,
                                 const std::function<QWidget*()>& makeBridge, const CtcStagesTabText& text);

// One box per chunk record ("Chunk <i>": channels, frequencies in Hz as
// exactly as the float holds them, gain, compression factor, reference
// flag), side by side in a scrolled row filling pOwner.  The row's widget.
QWidget* ctcChunkBoxes(QWidget* pOwner, const tTovixAlgCoreCtcChunk* const* ppsChunk, int iNumOfChunk);

// The picture of the sub-channel layout of the combiner and the splitter:
// a plot in pOwner, one 4 x 4 square per channel at (x0, y0), the left axis
// repeating every 20 (one band per row), the frequency axis 0 .. 20.
QwtPlot* ctcLayoutPlot(QWidget* pOwner);
void ctcLayoutSquare(QwtPlot* pPlot, const QString& name, const QColor& colour, double x0, double y0);
// Axes, legend, into pLayout, drawn.
void ctcLayoutFinish(QwtPlot* pPlot, QWidget* pOwner, QHBoxLayout* pLayout);

#endif
