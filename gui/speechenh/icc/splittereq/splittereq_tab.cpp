/*
 * Builds the page for the splitter and equaliser module: a tab widget with one tab per usable
 * sub-module, preceded by a block diagram of the signal flow. The constructor creates the
 * sub-module pages first and then calls buildMainPage, which turns the resulting page pointers
 * into buttons and binds check boxes directly to the module struct. After construction the class
 * only relays: correction gains from the noise-dependent gain control page go out as this widget's
 * own signal, and update requests addressed to that page are passed down to it.
 */
#include "gui/speechenh/icc/splittereq/splittereq_tab.h"

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "gui/common/deesser.h"
#include "gui/speechenh/icc/splittereq/decorr_tab.h"
#include "gui/speechenh/icc/splittereq/freqeq_tab.h"
#include "gui/speechenh/icc/splittereq/fseqcomb_tab.h"
#include "gui/speechenh/icc/splittereq/ndgc_tab.h"
#include "gui/speechenh/icc/splittereq/splitter_tab.h"

namespace
{
// Orientation and arrow codes, passed as the first two arguments of addConnector.
const int kSplittereqTabHorizontal = 0;
const int kSplittereqTabVertical = 1;
const int kSplittereqTabArrowUp = 0;
const int kSplittereqTabArrowRight = 6;
const int kSplittereqTabNoArrow = 8;
}  // namespace

// ps must not be null, and its sub-modules must outlive this widget, because the main page keeps
// addresses inside them. The enable switches and pointers are read once here, so a sub-module that
// is switched on later gets no tab until the widget is built again.
TabAlgoStructureTovixSpeechEnhIccSplitterEq::TabAlgoStructureTovixSpeechEnhIccSplitterEq(
    tTovixAlgCoreSpeechenhIccSplitterEq* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // Both the switch and the struct are required. A skipped branch assigns nothing, so the page
    // members must already be null for the tests in buildMainPage and handleUpdateRequest to work.
    if (ps->bEnabledFreqshiftEqComb && ps->psFseqcomb != nullptr)
    {
        // The page is created without a QWidget parent; addTab then places it in the tab widget,
        // which takes over its ownership.
        m_pFseqcomb = new TabAlgoStructureTovixSpeechEnhIccSplitterEqFseqcomb(ps->psFseqcomb, this, nullptr);
        m_pTabs->addTab(m_pFseqcomb, tr("Fs Eq Comb"));
    }
    if (ps->bEnabledSplitter && ps->psSplitter != nullptr)
    {
        m_pSplitter = new TabAlgoStructureTovixSpeechEnhIccSplitterEqSplitter(ps->psSplitter, this, nullptr);
        m_pTabs->addTab(m_pSplitter, tr("Adaptive splitter"));
    }
    if (ps->bEnabledNoiseDepGainControl && ps->psNdgc != nullptr)
    {
        m_pNdgc = new TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc(ps->psNdgc, this, nullptr);
        // The correction values have to leave through this widget, since code outside sees only
        // the outer page and not the nested one.
        connect(m_pNdgc, &TabAlgoStructureTovixSpeechEnhIccSplitterEqNdgc::sigPassGlobalCorr, this,
                &TabAlgoStructureTovixSpeechEnhIccSplitterEq::passGlobalCorrection);
        m_pTabs->addTab(m_pNdgc, tr("Noise dependent gain control"));
    }
    if (ps->bEnabledFreqEqualizer && ps->psFreqEq != nullptr)
    {
        m_pFreqEq = new TabAlgoStructureTovixSpeechEnhIccSplitterEqFreqEq(ps->psFreqEq, this, nullptr);
        m_pTabs->addTab(m_pFreqEq, tr("Equalizer"));
    }
    if (ps->bEnabledDecorrelation && ps->psDecorr != nullptr)
    {
        m_pDecorr = new TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorr(ps->psDecorr, this, nullptr);
        m_pTabs->addTab(m_pDecorr, tr("Decorrelation"));
    }
    if (ps->bEnabledDeEsserFd && ps->psDeEsserFd != nullptr)
    {
        m_pDeEsser = new TabAlgoStructureTovixCommonDeEsser(ps->psDeEsserFd, this, nullptr);
        m_pTabs->addTab(m_pDeEsser, tr("De-esser"));
    }
    // Has to come after all branches above, because the buttons take the page pointers as they
    // stand at this moment.
    buildMainPage();
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEq::buildMainPage()
{
    tTovixAlgCoreSpeechenhIccSplitterEq* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* p = new TabAlgoStructureCommonOverviewGui(5, 4, m_pTabs, QString(), this, this);
    m_pOverview = p;
    // Margins of 16 % of the page (not 12 %): the input labels end before
    // the arrows into the first column at every page width from 1,100
    // pixels.
    p->setHorizontalMarginFraction(0.16);
    // Blocks: (column, row) on the grid lines, width x height.
    p->addPushButton(p, tr("Adaptive\nsplitter"), tr("Adap.\nsplit."), m_pSplitter != nullptr, m_pSplitter, 2, 0, 0, 0,
                     1, 3);
    // A missing page gives false and a null target here. As an example of the grid, this block at
    // (0, 2) with size 1 x 1 covers columns 0 to 1 and rows 2 to 3, so connectors meet its sides
    // at row 2.5.
    p->addPushButton(p, tr("Freqshift.\neq. comb."), tr("Freqshift.\neq. comb."), m_pFseqcomb != nullptr, m_pFseqcomb,
                     0, 2, 0, 0, 1, 1);
    p->addPushButton(p, tr("Noise dep.\ngain control"), tr("Gain\ncontrol"), m_pNdgc != nullptr, m_pNdgc, 0, 4, 0, 0,
                     1, 3);
    p->addPushButton(p, tr("Equalizer"), tr("Equal."), m_pFreqEq != nullptr, m_pFreqEq, 4, 0, 0, 0, 1, 1);
    p->addPushButton(p, tr("De-esser"), tr("De-ess."), m_pDeEsser != nullptr, m_pDeEsser, 6, 0, 0, 0, 1, 1);
    p->addPushButton(p, tr("Decorrelation"), tr("Decor."), m_pDecorr != nullptr, m_pDecorr, 8, 0, 0, 0, 1, 3);

    // "On" boxes on the sub-modules' bActive bytes; without the sub-module
    // the box is disabled.
    const QString on = tr("On");
    // Each box sits at its block's top right corner, here column 2 + 1 = 3. The test is on the
    // struct alone, not on the enable switch, so a sub-module that exists but is switched off has
    // a bound box although its button has no page.
    p->addCheckBox(p, ps->psSplitter != nullptr ? &ps->psSplitter->bActive : nullptr, 3, 0, 0, 0, on, QString());
    p->addCheckBox(p, ps->psFseqcomb != nullptr ? &ps->psFseqcomb->bActive : nullptr, 1, 2, 0, 0, on, QString());
    p->addCheckBox(p, ps->psNdgc != nullptr ? &ps->psNdgc->bActive : nullptr, 1, 4, 0, 0, on, QString());
    p->addCheckBox(p, ps->psFreqEq != nullptr ? &ps->psFreqEq->bActive : nullptr, 5, 0, 0, 0, on, QString());
    p->addCheckBox(p, ps->psDeEsserFd != nullptr ? &ps->psDeEsserFd->bActive : nullptr, 7, 0, 0, 0, on, QString());
    p->addCheckBox(p, ps->psDecorr != nullptr ? &ps->psDecorr->bActive : nullptr, 9, 0, 0, 0, on, QString());

    // The coordinates are start column and row, then end column and row, each pair followed by two
    // zeros. Column -1 lies left of the first block and holds the inputs.
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, -1, 0.5, 0, 0, 2, 0.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, -1, 2.5, 0, 0, 0, 2.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, -1, 4.5, 0, 0, 0, 4.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, -1, 6.5, 0, 0, 0, 6.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, 1, 2.5, 0, 0, 2, 2.5, 0, 0, true);
    // The gain control's path bends: this part runs without an arrow head to column 2.5, and the
    // next one climbs from row 4.5 to row 3, the middle of the splitter's lower edge. Moving
    // either block means changing both parts.
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabNoArrow, 1, 4.5, 0, 0, 2.5, 4.5, 0, 0, true);
    p->addConnector(kSplittereqTabVertical, kSplittereqTabArrowUp, 2.5, 4.5, 0, 0, 2.5, 3, 0, 0, true);
    // From here the main path runs along row 0.5 through equaliser, de-esser and decorrelation.
    // The last block is three rows high, which leaves room for its second output at row 2.5.
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, 3, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, 5, 0.5, 0, 0, 6, 0.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, 7, 0.5, 0, 0, 8, 0.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, 9, 0.5, 0, 0, 10, 0.5, 0, 0, true);
    p->addConnector(kSplittereqTabHorizontal, kSplittereqTabArrowRight, 9, 2.5, 0, 0, 10, 2.5, 0, 0, true);

    const int iTop = Qt::AlignLeft | Qt::AlignTop;
    const int iBottom = Qt::AlignLeft | Qt::AlignBottom;
    // Each caption is a pair of labels anchored at the same point on its connector, one aligned to
    // the top and one to the bottom.
    p->addLabel(tr("Voice activity"), tr("Voice activity"), iTop, -1, 0.5, 0, 0);
    p->addLabel(tr("detection"), tr("detection"), iBottom, -1, 0.5, 0, 0);
    p->addLabel(tr("Talker's"), tr("Talker's"), iTop, -1, 2.5, 0, 0);
    p->addLabel(tr("spectra"), tr("spectra"), iBottom, -1, 2.5, 0, 0);
    p->addLabel(tr("Noise power"), tr("Noise power"), iTop, -1, 4.5, 0, 0);
    p->addLabel(tr("spectral density"), tr("spectral density"), iBottom, -1, 4.5, 0, 0);
    p->addLabel(tr("Music"), tr("Music"), iTop, -1, 6.5, 0, 0);
    p->addLabel(tr("reference spectra"), tr("ref. spectra"), iBottom, -1, 6.5, 0, 0);
    p->addLabel(tr("Loudspeaker"), tr("Lsp."), Qt::AlignRight | Qt::AlignTop, 9.9, 0.5, 0, 0);
    p->addLabel(tr("spectra"), tr("spec."), Qt::AlignRight | Qt::AlignBottom, 9.9, 0.5, 0, 0);
    p->addLabel(tr("Uncorrelated loud-"), tr("Uncorr. lsp"), Qt::AlignRight | Qt::AlignTop, 9.9, 2.5, 0, 0);
    p->addLabel(tr("speaker component spectra"), tr("spec."), Qt::AlignRight | Qt::AlignBottom, 9.9, 2.5, 0, 0);

    // Runs after the last addConnector, so that both updates cover the complete set of lines.
    p->updateConnectorGeometry();
    p->updateConnectorJunctions();
    // Inserting at index 0 moves the sub-module tabs up by one but does not select the new page
    // while another tab is current, hence the explicit selection.
    m_pTabs->insertTab(0, p, tr("Main"));
    m_pTabs->setCurrentWidget(p);
}

void TabAlgoStructureTovixSpeechEnhIccSplitterEq::passGlobalCorrection(T_FLOAT fCorrGain, T_FLOAT fCorrNoise)
{
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
}

// Consumes the first section of the path and hands the rest to the gain control page. The
// comparison is case-sensitive; other names, or a request while that page does not exist, are
// ignored.
void TabAlgoStructureTovixSpeechEnhIccSplitterEq::handleUpdateRequest(QString qModulePath)
{
    if (m_pNdgc != nullptr && firstNameSection(qModulePath) == QStringLiteral("Ndgc"))
        m_pNdgc->handleUpdateRequest(remainingNameSections(qModulePath));
}
