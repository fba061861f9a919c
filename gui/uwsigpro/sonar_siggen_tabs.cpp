/*
 * Builds the signal generation page and its signal file reader sub-page, and links them to the
 * core's signal generation struct. Each constructor creates the sub-pages whose core modules are
 * enabled and present, then draws the block diagram from the resulting pointers, so a null page
 * pointer also serves later as the mark of a page that was not built. Start and stop of processing
 * enter at the generation page and are handed down to the sub-pages, where the file reader checks
 * file lengths against the transmit pulse and locks or releases its file selection.
 */
#include "gui/uwsigpro/sonar_siggen_tabs.h"

#include <QStringList>

#include "app/widgets/overview_page.h"
#include "core/common/sigsel.h"
#include "core/common/wavreader.h"
#include "core/runtime/message.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/common/sigsel.h"
#include "gui/common/wavreader.h"
#include "gui/uwsigpro/sonar_txbf_tab.h"

using namespace sonar_tab;

namespace
{

// Follows the chain without null checks, so the sonar must exist before any caller runs. The
// result may be dereferenced at once only if the signal generation exists too.
tTovixAlgCoreSonarSignalGeneration* generation(tTovixAlgCoreUwsigpro* ps)
{
    return ps->psSonar->psSignalGeneration;
}

}  // namespace

// --------------------------------------------------------- signal file reader

TabAlgStructTovixSonarSignalFilereader::TabAlgStructTovixSonarSignalFilereader(tTovixAlgCoreUwsigpro* ps,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_filereader_overview.html"))
{
    tTovixAlgCoreSonarSignalFilereader* F = generation(ps)->psFilereader;
    makeTabs();
    // Both the flag and the pointer are needed. Once the page exists, F->psWavreader is known to
    // be non-null, and the diagram and startProcessing rely on that.
    if (F->bWavreaderEnabled && F->psWavreader != nullptr)
    {
        qWavreader = new TabAlgoStructureTovixCommonWavreader(F->psWavreader, tr("File"), this, nullptr,
                                                              QStringLiteral("qrc:/res/gui_pc_common_wavreader.html"),
                                                              0);
        qTabs->insertTab(1, qWavreader, tr("Wavereader"));
    }
    if (F->bSignalselEnabled && F->psSigsel != nullptr)
    {
        qSigsel = new TabAlgoStructureTovixCommonSigsel(this, nullptr, F->psSigsel, QStringList{tr("Files")},
                                                        QStringList{tr("File")}, QStringList{tr("Generated signal")});
        // Uses the same index as the wave reader page. With a page already at index 0, the
        // selection therefore lands in front of the wave reader and pushes it to index 2.
        qTabs->insertTab(1, qSigsel, tr("Signal selection"));
    }
    // Must follow the creation of the sub-pages, because the diagram takes its enabled state, link
    // targets and switch addresses from their pointers.
    buildMainPage();
    finishTabs();
}

void TabAlgStructTovixSonarSignalFilereader::buildMainPage()
{
    tTovixAlgCoreSonarSignalFilereader* F = generation(psUwsigpro)->psFilereader;
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(2, 4);
    // The address of bActive is formed only when the page exists, which avoids going through a
    // null module pointer.
    addSwitchedBlock(o, tr("Wavreader"), tr("Wavreader"), qWavreader != nullptr, qWavreader,
                     qWavreader != nullptr ? &F->psWavreader->bActive : nullptr, 0, 0, 1, 1);
    addSwitchedBlock(o, tr("Signal \n selection"), tr("SigSel"), qSigsel != nullptr, qSigsel,
                     qSigsel != nullptr ? &F->psSigsel->bActive : nullptr, 2, 0, 1, 1);
    addLinePair(o, tr("Output"), tr("Output"), tr("Signal"), tr("Signal"), 4, 0.5, -20, true);
    // Coordinates are x, y pairs in diagram cells: the first arrow leaves the block at column 0
    // (width 1) at x = 1 and meets the block at column 2, at mid-height 0.5.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, 1, 0.5, 2, 0.5},
        {kLineHorizontal, kArrowRight, 3, 0.5, 4, 0.5},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
}

void TabAlgStructTovixSonarSignalFilereader::startProcessing()
{
    const tTovixAlgCoreSonar* S = psUwsigpro->psSonar;
    const tTovixAlgCoreSonarSignalFilereader* F = generation(psUwsigpro)->psFilereader;
    // The frame shift test also protects the division below. An inactive reader leaves the file
    // selection as it is.
    if (!bConstructed || qWavreader == nullptr || !F->bActive || S->iFrameshift <= 0)
        return;
    const tTovixAlgCoreCommonWavreader* W = F->psWavreader;
    const int iPulseFrames = S->iPulseFrames;
    for (int c = 0; c < W->iNumChannels; ++c)
    {
        // Counts whole frames only, as the division drops a remainder: with a frame shift of 256,
        // 1000 samples give 3 frames and so match a pulse of 3 frames.
        const int n = TovixAlgCoreCommonWavreaderGetChannelLength(W, c) / S->iFrameshift;
        if (iPulseFrames < n)
        {
            TovixAlgCoreMessage("Signalgenerator Wav-File-Length is larger then the pulse time. Can not use the "
                                "whole file.",
                                2);
            // The first channel that does not match ends the check, so there is one message per
            // start and later channels are not looked at.
            return;
        }
        if (n < iPulseFrames)
        {
            TovixAlgCoreMessage("Signalgenerator Wav-File-Length is shorter then the pulse time. Uses zero padding "
                                "for the remaining time.",
                                2);
            return;
        }
    }
    // Reached only when every channel has exactly the pulse's number of frames, or when there are
    // no channels.
    qWavreader->disableFileSelection();
}

void TabAlgStructTovixSonarSignalFilereader::stopProcessing()
{
    // Releases the selection whether or not the last start locked it, so it needs no record of the
    // outcome.
    if (bConstructed && qWavreader != nullptr)
        qWavreader->enableFileSelection();
}

// --------------------------------------------------------- signal generation

TabAlgStructTovixSonarSiggen::TabAlgStructTovixSonarSiggen(tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget,
                                                           QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent, QStringLiteral("qrc:/res/gui_pc_sonar_siggen_overview.html"))
{
    const tTovixAlgCoreSonarSignalGeneration* G = generation(ps);
    makeTabs();
    if (ps->psSonar->bEnableTransmitBeamformer && G->psTransmitBeamformer != nullptr)
    {
        qTransmitBf = new TabAlgStructTovixSonarTransmitBf(ps, this, nullptr, 0, 180, 1.0f, 1.0f, 20.0f);
        qTabs->addTab(qTransmitBf, tr("Transmit Beamformer"));
    }
    if (G->bFileReaderEnabled && G->psFilereader != nullptr)
    {
        qFilereader = new TabAlgStructTovixSonarSignalFilereader(ps, this, nullptr);
        qTabs->addTab(qFilereader, tr("Signal file reader"));
    }
    buildMainPage();
    finishTabs();
}

void TabAlgStructTovixSonarSiggen::buildMainPage()
{
    tTovixAlgCoreSonarSignalGeneration* G = generation(psUwsigpro);
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(2, 4);
    // The prototype has no page of its own, hence the null target. The returned box is kept for
    // the mutual exclusion below and may be null.
    qPrototypeBox = addSwitchedBlock(o, tr("Signal\nprototype"), tr("Signal\nprototype"), G->bPrototypeEnabled != 0,
                                     nullptr, G->psPrototype != nullptr ? &G->psPrototype->bActive : nullptr, 0, 4,
                                     1, 1);
    qFilereaderBox = addSwitchedBlock(o, tr("Signal\nfile reader"), tr("Signal\nfile reader"),
                                      G->bFileReaderEnabled != 0, qFilereader,
                                      G->psFilereader != nullptr ? &G->psFilereader->bActive : nullptr, 0, 6, 1, 1);
    addSwitchedBlock(o, tr("Transmit\nbeamformer"), tr("Transmit\nbeamformer"), G->bTransmitBeamformerEnabled != 0,
                     qTransmitBf, G->psTransmitBeamformer != nullptr ? &G->psTransmitBeamformer->bActive : nullptr,
                     2, 0, 1, 3);
    addLinePair(o, tr("Steering"), tr("Steering"), tr("information"), tr("information"), -1, 0.5, 0, false);
    addLinePair(o, tr("Signal"), tr("Signal"), tr("information"), tr("information"), -1, 4.5, 0, false);
    addLinePair(o, tr("Hydrophone"), tr("Hydrophone"), tr("spectra"), tr("spectra"), 4, 0.5, -20, true);
    addLinePair(o, tr("Signal"), tr("Signal"), tr("reference"), tr("reference"), 4, 4.5, -20, true);
    // The file reader's output leaves at y = 6.5, turns up at x = 1.25 and joins the prototype's
    // line at y = 4.5. From there a branch at x = 1.5 climbs to 2.5 and enters the transmit
    // beamformer, which spans y = 0 to 3. Inner segments of a bend carry no arrow head.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, -1, 0.5, 2, 0.5},   {kLineHorizontal, kArrowRight, -1, 4.5, 1, 4.5},
        {kLineHorizontal, kArrowRight, 1, 4.5, 4, 4.5},    {kLineHorizontal, kNoArrow, 1, 6.5, 1.25, 6.5},
        {kLineVertical, kArrowUp, 1.25, 6.5, 1.25, 4.5},   {kLineVertical, kNoArrow, 1.5, 4.5, 1.5, 2.5},
        {kLineHorizontal, kArrowRight, 1.5, 2.5, 2, 2.5},  {kLineHorizontal, kArrowRight, 3, 0.5, 4, 0.5},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
    // The two sources exclude each other: switching one on switches the
    // other off through its own binding.
    for (TovixGuiCommonOverviewCheckBox* pBox : {qPrototypeBox, qFilereaderBox})
    {
        TovixGuiCommonOverviewCheckBox* pOther = pBox == qPrototypeBox ? qFilereaderBox : qPrototypeBox;
        // The lambda captures pOther by value because the loop variable is gone when the signal
        // fires.
        if (pBox != nullptr && pOther != nullptr)
            connect(pBox, &QCheckBox::stateChanged, this, [pOther](int iState) {
                // Reacts to switching on only. The other box's change to 0 is ignored by its own
                // handler, so the two cannot trigger each other endlessly, and both may be off
                // together.
                if (iState > 0)
                    pOther->setChecked(false);
            });
    }
}

// Passes the start on to whichever sub-pages were built; before bConstructed is set it does
// nothing.
void TabAlgStructTovixSonarSiggen::startProcessing()
{
    if (!bConstructed)
        return;
    if (qTransmitBf != nullptr)
        qTransmitBf->startProcessing();
    if (qFilereader != nullptr)
        qFilereader->startProcessing();
}

void TabAlgStructTovixSonarSiggen::stopProcessing()
{
    if (!bConstructed)
        return;
    if (qTransmitBf != nullptr)
        qTransmitBf->stopProcessing();
    if (qFilereader != nullptr)
        qFilereader->stopProcessing();
}

// Depends only on the transmit beamformer page, not on bConstructed; without that page the call
// has no effect.
void TabAlgStructTovixSonarSiggen::connectExoSonarOperator(QWidget* pWindow)
{
    if (qTransmitBf != nullptr)
        qTransmitBf->connectExoSonarOperator(pWindow);
}

void TabAlgStructTovixSonarSiggen::disconnectExoSonarOperator()
{
    if (qTransmitBf != nullptr)
        qTransmitBf->disconnectExoSonarOperator();
}
