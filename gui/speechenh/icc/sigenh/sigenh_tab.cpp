/*
 * Builds the signal enhancement's page: a row of tabs for the parts that are enabled and have
 * data, headed by an overview with a block diagram. The constructor makes the section tabs first,
 * because the diagram uses their pointers both as link targets and as the test for whether a part
 * exists. Check boxes on the diagram are bound to the activity flags in the live structs. The
 * combiner has one flag per seat, so its box is bound to one of them and a slot carries a click
 * over to the rest.
 */
#include "gui/speechenh/icc/sigenh/sigenh_tab.h"

#include <QStringList>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "gui/common/noiseest.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/icc/sigenh/combpf_tab.h"
#include "gui/speechenh/icc/sigenh/locadv_tab.h"
#include "gui/speechenh/icc/sigenh/vad_tab.h"

// Both struct pointers are kept without ownership, and the flags bound later point into them, so
// the structs must outlive the page.
TabAlgoStructureTovixSpeechEnhIccSigEnh::TabAlgoStructureTovixSpeechEnhIccSigEnh(
    void* psIccModule, tTovixAlgCoreSpeechenhIccSigenh* psSigenh, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_overview.html")),
      m_psIccModule(psIccModule), m_psSigenh(psSigenh)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = psSigenh;
    m_pTabWidget = new TovixTabWidget(this);
    if (ps->bEnabledNoiseest && ps->psNoiseest != nullptr)
    {
        m_pNoiseest = new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseest, this, this);
        m_pTabWidget->addTab(m_pNoiseest, tr("Noise estimation"));
    }
    if (ps->bEnabledLocAdv && ps->psLocadv != nullptr)
    {
        m_pLocadv = new TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv(ps->psLocadv, this, this);
        m_pTabWidget->addTab(m_pLocadv, tr("Advanced localization"));
    }
    if (ps->bEnabledCombPost && ps->pppsCombpf != nullptr)
    {
        m_pCombpf = new TabAlgoStructureTovixSpeechEnhIccSigEnhCombpf(ps, this, nullptr);
        m_pTabWidget->addTab(m_pCombpf, tr("Combiner and postfilter"));
    }
    if (ps->bEnabledTalkerSigSel && ps->psTalkerSigSel != nullptr)
    {
        QStringList rows;
        // One label per row, counted from 0: two rows give "Talker signals Row 0" and "Talker
        // signals Row 1".
        for (int r = 0; r < ps->iNumRows; ++r)
            rows << QStringLiteral("Talker signals Row %1").arg(r);
        m_pTalkerSigSel = new TabAlgoStructureTovixCommonSigsel(this, this, ps->psTalkerSigSel, rows,
                                                                {QStringLiteral("External talker signal")},
                                                                {QStringLiteral("Talker Signal Pos")});
        m_pTabWidget->addTab(m_pTalkerSigSel, tr("Talker signal selection"));
    }
    if (ps->bEnabledVad && ps->psVad != nullptr)
    {
        // The per-seat flags belong to the ICC module.
        T_BOOL** ppbVoiceActive =
            psIccModule != nullptr ? static_cast<tTovixAlgCoreSpeechenhIcc*>(psIccModule)->ppbVoiceActive : nullptr;
        // psIccModule comes in as void* and is cast without a check, so callers must pass a
        // tTovixAlgCoreSpeechenhIcc or null. With null the tab receives a null flag table.
        m_pVad = new TabAlgoStructureTovixSpeechEnhIccSigEnhVAD(ps, ppbVoiceActive, this, this);
        m_pTabWidget->addTab(m_pVad, tr("Voice activity detection"));
    }
    createOverviewPage();
    // Inserting at 0 moves the section tabs up by one index. It also leaves the earlier current
    // tab in front, hence the explicit switch to the overview.
    m_pTabWidget->insertTab(0, m_pOverviewPage, tr("Main"));
    m_pTabWidget->setCurrentWidget(m_pOverviewPage);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnh::createOverviewPage()
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 4, m_pTabWidget, QString(), this,
                                                                                 this);
    m_pOverviewPage = o;
    // The combiner check box shows the first seat of the layout (row 0,
    // position 0 unless row 0 has no seats); clicking it sets every seat.
    T_BOOL* pbFirstSeat = nullptr;
    // Stops at the first row whose position 0 holds a seat: with 0 talkers in row 0 and 2 in row
    // 1, the flag of row 1, position 0 is taken. Without a combiner tab the pointer stays null and
    // the box is disabled below.
    if (m_pCombpf != nullptr)
        for (int r = 0; r < ps->iNumRows && pbFirstSeat == nullptr; ++r)
            if (ps->piNumTalkersPerRow[r] > 0 && ps->pppsCombpf[r][0] != nullptr)
                pbFirstSeat = &ps->pppsCombpf[r][0]->bActive;
    // One block of the diagram: its wide and narrow captions, the tab it leads to, the flag behind
    // its check box, and its place and height in grid units.
    struct Entry
    {
        QString qWide, qNarrow;
        QWidget* pTarget;
        T_BOOL* pbFlag;
        double x, y, h;
    };
    // The position in this array is also the index into m_apBlocks and m_apCheckBoxes, so kCombpf
    // has to be the index of the combiner's entry. Flags are taken only when the tab exists, as
    // the struct pointer may be null otherwise.
    const Entry entries[kNumSections] = {
        {tr("Noise\nestimation"), tr("Noise\nestimation"), m_pNoiseest,
         m_pNoiseest != nullptr ? &ps->psNoiseest->bActive : nullptr, 2, 2, 1},
        {tr("Combiner\npostfilter"), tr("Combiner\npostfilter"), m_pCombpf, pbFirstSeat, 4, 0, 5},
        {tr("Signal\nselection"), tr("Signal\nselection"), m_pTalkerSigSel,
         m_pTalkerSigSel != nullptr ? &ps->psTalkerSigSel->bActive : nullptr, 6, 4, 3},
        {tr("Voice activity\ndetection"), tr("VAD"), m_pVad, m_pVad != nullptr ? &ps->psVad->bActive : nullptr, 8, 0,
         1},
    };
    for (int i = 0; i < kNumSections; ++i)
    {
        const Entry& p = entries[i];
        m_apBlocks[i] = o->addPushButton(o, p.qWide, p.qNarrow, p.pTarget != nullptr, p.pTarget, p.x, p.y, 0, 0, 1,
                                         p.h);
        // The box sits one unit right of the block's origin: noise estimation at x 2 has its box
        // at x 3.
        m_apCheckBoxes[i] = o->addCheckBox(o, p.pbFlag, p.x + 1, p.y, 0, 0, tr("On"), QString());
        if (p.pbFlag == nullptr)
            m_apCheckBoxes[i]->setEnabled(false);
    }
    // Qt emits clicked for user actions and not for setChecked, so setting the box from the
    // program does not overwrite the seats.
    connect(m_apCheckBoxes[kCombpf], &QCheckBox::clicked, this,
            &TabAlgoStructureTovixSpeechEnhIccSigEnh::checkBoxCombpfClicked);

    const int kTop = Qt::AlignTop, kBottom = Qt::AlignBottom;
    const int kTopRight = Qt::AlignTop | Qt::AlignRight, kBottomRight = Qt::AlignBottom | Qt::AlignRight;
    // Labels come in pairs at one position, aligned to top and bottom, which gives two lines of
    // text around a connector. An empty narrow text means that the first label's short form is
    // enough.
    o->addLabel(tr("Res. echo and feedback"), tr("Feedback PSD"), kTop, -1, 0.5, 0, 0);
    o->addLabel(tr("power spectral density"), QString(), kBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Microphone spectra"), tr("Mic. spectra"), kTop, -1, 4.5, 0, 0);
    o->addLabel(tr("External"), tr("External talker"), kTop, -1, 6.5, 0, 0);
    o->addLabel(tr("talker spectra"), tr("spectra"), kBottom, -1, 6.5, 0, 0);
    o->addLabel(tr("Voice activity"), tr("VAD"), kTopRight, 10, 0.5, -20, 0);
    o->addLabel(tr("detection"), QString(), kBottomRight, 10, 0.5, -20, 0);
    o->addLabel(tr("Enhanced spectra of"), tr("Talker"), kTopRight, 10, 4.5, -20, 0);
    o->addLabel(tr("talking passengers"), tr("spectra"), kBottomRight, 10, 4.5, -20, 0);

    // End points are tied to the coordinates in entries: the block at x 2, y 2 with height 1 is
    // entered at (2, 2.5) and left at (3, 2.5). Moving a block means moving its connectors. The
    // first argument is 0 for horizontal lines and 1 for vertical ones.
    o->addConnector(0, 6, -1, 0.5, 0, 0, 4, 0.5, 0, 0, true);
    o->addConnector(0, 6, -1, 4.5, 0, 0, 4, 4.5, 0, 0, true);
    o->addConnector(1, 8, 1, 2.5, 0, 0, 1, 4.5, 0, 0, true);
    o->addConnector(0, 6, 1, 2.5, 0, 0, 2, 2.5, 0, 0, true);
    o->addConnector(0, 6, 3, 2.5, 0, 0, 4, 2.5, 0, 0, true);
    o->addConnector(0, 6, 5, 4.5, 0, 0, 6, 4.5, 0, 0, true);
    o->addConnector(0, 6, -1, 6.5, 0, 0, 6, 6.5, 0, 0, true);
    // These three lines lead the detection's result back to the combiner: left from x 8 to 6.5, a
    // short vertical piece, then left to x 5. The offset 15 must agree in the last two, or the
    // bend comes apart.
    o->addConnector(0, 8, 8, 0.5, 0, 0, 6.5, 0.5, 0, 0, true);
    o->addConnector(1, 8, 6.5, 0.5, 0, 15, 6.5, 0.5, 0, 0, true);
    o->addConnector(0, 4, 6.5, 0.5, 0, 15, 5, 0.5, 0, 15, true);
    o->addConnector(0, 6, 7, 4.5, 0, 0, 10, 4.5, 0, 0, true);
    o->addConnector(1, 0, 8.5, 4.5, 0, 0, 8.5, 1, 0, 0, true);
    o->addConnector(0, 6, 9, 0.5, 0, 0, 10, 0.5, 0, 0, true);
    // Both updates follow the last addConnector call; further connectors belong above them.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

// Gives all existing seats the same value, replacing any differences between them. The ini text
// stores this switch from the first seat alone, so equal flags are also what a saved file can
// reproduce.
void TabAlgoStructureTovixSpeechEnhIccSigEnh::checkBoxCombpfClicked(bool bChecked)
{
    tTovixAlgCoreSpeechenhIccSigenh* ps = m_psSigenh;
    if (ps->pppsCombpf == nullptr)
        return;
    for (int r = 0; r < ps->iNumRows; ++r)
        for (int p = 0; p < ps->piNumTalkersPerRow[r]; ++p)
            if (ps->pppsCombpf[r][p] != nullptr)
                TovixAlgCoreFieldStore(&ps->pppsCombpf[r][p]->bActive, T_BOOL(bChecked ? 1 : 0));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnh::handleUpdateRequest(QString qModulePath)
{
    Q_UNUSED(qModulePath);
}
