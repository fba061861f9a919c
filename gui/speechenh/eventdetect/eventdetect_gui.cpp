/*
 * Writes "eventdetect.ini" from the core struct of the event detection and builds the tab on which
 * the same struct is shown and switched. The parameter object registers itself as an ini file for
 * its lifetime and keeps child objects for the siren detection and the two selections that exist.
 * The tab first creates the pages of the existing parts, then the block diagram, whose buttons
 * lead to these pages and whose boxes get the addresses of the parts' bActive fields. Converters
 * and selections sit one tab level deeper than the siren page, so their buttons go through slots
 * that switch both levels.
 */
#include "gui/speechenh/eventdetect/eventdetect_gui.h"
#include "ini/ini_line_break.h"

#include "app/widgets/overview_page.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/sigsel.h"
#include "core/runtime/module_type.h"
#include "core/speechenh/eventdetect/eventdetect.h"
#include "core/speechenh/siren/siren.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/sigsel.h"
#include "gui/speechenh/chain_diagram.h"
#include "gui/speechenh/siren/siren_gui.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{


QString count(int n)
{
    // The 2 is a minimum width, filled with blanks on the left: 4 becomes " 4", 12 stays "12", and
    // a number with three digits is written in full.
    return QStringLiteral("%1").arg(n, 2);
}

}  // namespace

TovixAlgstructSpeechenhEventdetect::TovixAlgstructSpeechenhEventdetect(
    tTovixAlgCoreSpeechenhEventdetect* psEventdetect, TovixPlotterCategory* pParentCategory)
    : m_ps(psEventdetect)
{
    registerIniFile(this, QStringLiteral("   Event detection"), QStringLiteral("eventdetect.ini"));
    // The category is made even without a siren detection; of the children only the siren object
    // receives it, as the parent for its own plots.
    TovixPlotterCategory* pCategory =
        new TovixPlotterCategory(QStringLiteral("Event detection"), pParentCategory, true, nullptr);
    // Switch and pointer are both tested for each child, so a part that is switched on but has no
    // struct gets no object and the member stays empty.
    if (m_ps->bSirenEnabled && m_ps->psSiren != nullptr)
        m_pSiren = std::make_unique<TovixAlgstructSpeechenhEventdetectSiren>(m_ps->psSiren, pCategory);
    if (m_ps->bSignalselSirenInputEnabled && m_ps->psSigselSirenIn != nullptr)
        m_pSirenIn = std::make_unique<TovixAlgstructCommonSigsel>(m_ps->psSigselSirenIn);
    if (m_ps->bSignalselSirenOutputEnabled && m_ps->psSigselSirenOut != nullptr)
        m_pSirenOut = std::make_unique<TovixAlgstructCommonSigsel>(m_ps->psSigselSirenOut);
}

TovixAlgstructSpeechenhEventdetect::~TovixAlgstructSpeechenhEventdetect()
{
    // The destructor's body runs before the members are destroyed, so this object leaves the
    // registry while its children are still complete.
    unregisterIniFile(this);
}

QString TovixAlgstructSpeechenhEventdetect::generateIniText() const
{
    const tTovixAlgCoreSpeechenhEventdetect* ps = m_ps;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhEventdetectGetType();
    // One writer covers the type's first two parameter tables, so the lines below need not care
    // which of them holds a key. Only bActive is written through a table of its own.
    const IniParamWriter wr({psType->ppsTables[0], psType->ppsTables[1]}, ps);
    // Counts take two places.
    auto counted = [&wr](const T_INT* piCount) {
        // The address selects the key and the value is read through it at the moment of the call.
        return wr.lineWithValue(QString(), piCount, count(*piCount));
    };
    QString text = iniFileHeader(QStringLiteral("Settings of the event detection module")) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    text += IniParamWriter(TovixAlgCoreSpeechenhEventdetectShownSwitchTable(), ps).line(&ps->bActive) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Enable Eventdetect modules"));
    // line() ends its own line, so a kCrLf added to it leaves an empty line. The output
    // converter's line further down is joined from key() and value() and needs three: one to end
    // it and two for empty lines.
    text += wr.line(&ps->bSirenEnabled) + kCrLf;
    text += iniSectionHeader(QString(), QStringLiteral("Eventdetect main parameters"));
    text += wr.line(&ps->fEventdetectSampleRate) + kCrLf;
    text += wr.line(&ps->iEventdetectFrameshift) + kCrLf;
    text += wr.line(&ps->bSignalselSirenInputEnabled) + kCrLf;
    text += wr.line(&ps->bSignalselSirenOutputEnabled) + kCrLf;
    text += wr.line(&ps->bSamplerateconSirenInEnabled) + kCrLf;
    // The longest key: no blank before its "=".
    text += wr.key(&ps->bSamplerateconSirenOutEnabled) + QStringLiteral("= ") +
            wr.value(&ps->bSamplerateconSirenOutEnabled) + kCrLf + kCrLf + kCrLf;
    text += QStringLiteral("% --- Signal channels") + kCrLf;
    text += counted(&ps->iNumSirenInput);
    text += counted(&ps->iNumSirenOutput) + kCrLf;
    // The switch alone is enough here, as the values written in this block lie in the event
    // detection's own struct and psSiren is not followed.
    if (ps->bSirenEnabled)
    {
        // The siren frame length as the file gave it (the input converter
        // replaces the struct's value by its output length).
        text += wr.line(&ps->fSampleRateSiren) + kCrLf;
        // Key and value come from different fields: the key belongs to iFrameshiftSiren, the
        // number to iFrameshiftSirenSetting. With a setting of 256 that the converter turned into
        // 128, the file still says 256; writing 128 would make the converted length the setting at
        // the next load.
        text += wr.lineWithValue(QString(), &ps->iFrameshiftSiren, QString::number(ps->iFrameshiftSirenSetting)) +
                kCrLf;
        text += QStringLiteral("% --- Internal Signal channels") + kCrLf;
        text += counted(&ps->iNumInputToSiren);
        text += counted(&ps->iNumSirenToOutput) + kCrLf;
    }
    // The selections' sections, so that what the tab set is kept.
    if (m_pSirenIn || m_pSirenOut)
    {
        text += iniSectionHeader(QString(), QStringLiteral("Signal selections around the siren detection"));
        // writeSigselIniSection() appends to the text it is given, so the order of the two calls
        // is the order in the file: input before output.
        if (m_pSirenIn)
            writeSigselIniSection(m_pSirenIn.get(), text, QString());
        if (m_pSirenOut)
            writeSigselIniSection(m_pSirenOut.get(), text, QString());
        text += kCrLf;
    }
    return text;
}

// A page that holds nothing but a second level of tabs. It starts empty and its owner fills it
// through tabs().
TabAlgoStructureTovixSpeechEnhEventdetectSubtab::TabAlgoStructureTovixSpeechEnhEventdetectSubtab(
    TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_pTabs(new TovixTabWidget(this))
{
}

TabAlgoStructureTovixSpeechEnhEventdetect::TabAlgoStructureTovixSpeechEnhEventdetect(
    tTovixAlgCoreSpeechenhEventdetect* psEventdetect, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_speechenh_event_detection_overview.html")),
      m_ps(psEventdetect)
{
    tTovixAlgCoreSpeechenhEventdetect* ps = psEventdetect;
    // 1.
    m_pTabs = new TovixTabWidget(this);
    // Both collecting pages are created without a parent widget and unconditionally; they are put
    // into m_pTabs below even if no selection or converter page was added to them.
    m_pSigselPage = new TabAlgoStructureTovixSpeechEnhEventdetectSubtab(this, nullptr);
    m_pSrcPage = new TabAlgoStructureTovixSpeechEnhEventdetectSubtab(this, nullptr);
    // 2.
    if (ps->bSirenEnabled && ps->psSiren != nullptr)
    {
        m_pSiren = new TabAlgoStructureTovixSpeechEnhEventdetectSiren(ps->psSiren, this, nullptr);
        m_pTabs->addTab(m_pSiren, tr("Siren detection"));
    }
    // 3. / 4.
    TovixWidget* pOwner = parentTovixWidget() != nullptr ? parentTovixWidget() : this;
    if (ps->bSignalselSirenInputEnabled && ps->psSigselSirenIn != nullptr)
    {
        // The selection and converter pages get pOwner, the surrounding Tovix widget if there is
        // one, whereas the siren page has this tab itself as its Tovix parent.
        m_pSigselIn = new TabAlgoStructureTovixCommonSigsel(pOwner, nullptr, ps->psSigselSirenIn, {tr("Siren input")},
                                                            {tr("Siren in")}, {tr("Selected input")});
        m_pSigselPage->tabs()->addTab(m_pSigselIn, tr("Signal selection for Siren detection input"));
    }
    if (ps->bSignalselSirenOutputEnabled && ps->psSigselSirenOut != nullptr)
    {
        m_pSigselOut = new TabAlgoStructureTovixCommonSigsel(pOwner, nullptr, ps->psSigselSirenOut,
                                                             {tr("Siren output")}, {tr("Siren out")},
                                                             {tr("Siren signal")});
        m_pSigselPage->tabs()->addTab(m_pSigselOut, tr("Signal selection for Siren detection output"));
    }
    // 5.
    if (ps->bSamplerateconSirenInEnabled && ps->psSamplerateconSirenIn != nullptr)
    {
        m_pSrcIn = new TabAlgoStructureTovixSampleRateConversion2(ps->psSamplerateconSirenIn, pOwner, nullptr);
        m_pSrcPage->tabs()->addTab(m_pSrcIn, tr("Sample rate conversion siren detection input"));
    }
    if (ps->bSamplerateconSirenOutEnabled && ps->psSamplerateconSirenOut != nullptr)
    {
        m_pSrcOut = new TabAlgoStructureTovixSampleRateConversion2(ps->psSamplerateconSirenOut, pOwner, nullptr);
        m_pSrcPage->tabs()->addTab(m_pSrcOut, tr("Sample rate conversion siren detection output"));
    }
    // 6. / 7.
    m_pTabs->addTab(m_pSigselPage, tr("Signal selection"));
    m_pTabs->addTab(m_pSrcPage, tr("Sample rate conversion"));
    // Has to come after the siren page, whose pointer the diagram takes as a button target, and
    // before insertTab(), which needs the m_pOverview set in there.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixSpeechEnhEventdetect::buildOverview()
{
    tTovixAlgCoreSpeechenhEventdetect* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(5, 16, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    typedef void (TabAlgoStructureTovixSpeechEnhEventdetect::*Slot)();
    // One block of the chain. It is reached either through pTarget, a page directly in m_pTabs, or
    // through pfSlot, for pages on the second tab level; the entries below set at most one of
    // them.
    struct Block
    {
        QString qWide, qNarrow;
        bool bEnabled;
        QWidget* pTarget;
        Slot pfSlot;
        T_BOOL* pbFlag;
    };
    const QString qSel = tr("Signal\nselection"), qSelN = tr("Sig.\nsel.");
    const QString qSrc = tr("Sample rate\nconversion"), qSrcN = tr("Sample.\nrate co.");
    // The order is that of the signal path, and the index gives the column: entry b has its button
    // in column 2 * b and its box in column 2 * b + 1, so the siren detection, entry 2, takes
    // columns 4 and 5.
    const Block aBlocks[] = {
        {qSel, qSelN, ps->bSignalselSirenInputEnabled != 0, nullptr,
         &TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSigSelSirenInput,
         ps->psSigselSirenIn ? &ps->psSigselSirenIn->bActive : nullptr},
        {qSrc, qSrcN, ps->bSamplerateconSirenInEnabled != 0, nullptr,
         &TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSrcSirenIn,
         ps->psSamplerateconSirenIn ? &ps->psSamplerateconSirenIn->bActive : nullptr},
        {tr("Siren\ndetection"), tr("Sir.\ndet."), ps->bSirenEnabled != 0, m_pSiren, nullptr,
         ps->psSiren ? &ps->psSiren->bActive : nullptr},
        {qSrc, qSrcN, ps->bSamplerateconSirenOutEnabled != 0, nullptr,
         &TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSrcSirenOut,
         ps->psSamplerateconSirenOut ? &ps->psSamplerateconSirenOut->bActive : nullptr},
        {qSel, qSelN, ps->bSignalselSirenOutputEnabled != 0, nullptr,
         &TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSigSelSirenOutput,
         ps->psSigselSirenOut ? &ps->psSigselSirenOut->bActive : nullptr},
    };
    for (int b = 0; b < 5; ++b)
    {
        const Block& k = aBlocks[b];
        TovixGuiCommonOverviewPushButton* pButton =
            o->addPushButton(o, k.qWide, k.qNarrow, k.bEnabled, k.pTarget, 2 * b, 0, 0, 0, 1, 3);
        // The siren block has no slot and is left unconnected here; its button works with the
        // target handed to addPushButton().
        if (k.pfSlot != nullptr && pButton != nullptr)
            connect(pButton, &QPushButton::clicked, this, k.pfSlot);
        TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, k.pbFlag, 2 * b + 1, 0, 0, 0, tr("On"), QString());
        // Without a struct there is no flag to switch, so the box is shown but greyed out.
        if (pBox != nullptr && k.pbFlag == nullptr)
            pBox->setEnabled(false);
    }
    // Five blocks need six arrows: -1 to 0 leads in, 1 to 2 joins the first two blocks, and 9 to
    // 9.5 leads out. Both arrays must have the same length, or the template's N cannot be deduced
    // and the call does not compile.
    const double adFrom[] = {-1, 1, 3, 5, 7, 9};
    const double adTo[] = {0, 2, 4, 6, 8, 9.5};
    speechenhChainDiagram(o, adFrom, adTo);
}

void TabAlgoStructureTovixSpeechEnhEventdetect::show(TabAlgoStructureTovixSpeechEnhEventdetectSubtab* pPage,
                                                     QWidget* pTab)
{
    m_pTabs->setCurrentWidget(pPage);
    // The outer page is already in front at this point. For a part that has no page the inner tab
    // is left as it was.
    if (pTab != nullptr)
        pPage->tabs()->setCurrentWidget(pTab);
}

// The four slots differ only in the page pair they pass on. The inner page is null when its part
// was absent at construction, which show() allows for.
void TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSigSelSirenInput() { show(m_pSigselPage, m_pSigselIn); }
void TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSigSelSirenOutput() { show(m_pSigselPage, m_pSigselOut); }
void TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSrcSirenIn() { show(m_pSrcPage, m_pSrcIn); }
void TabAlgoStructureTovixSpeechEnhEventdetect::switchToTabSrcSirenOut() { show(m_pSrcPage, m_pSrcOut); }
