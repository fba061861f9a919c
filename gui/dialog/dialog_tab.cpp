// Tab and parameter object of the dialog-system top.

#include "gui/dialog/dialog_tab.h"

#include "app/widgets/overview_page.h"
#include "core/dialog/dialog.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

TabAlgoStructureTovixDialog::TabAlgoStructureTovixDialog(tTovixAlgCoreDialog* psDialog,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_dialog_overview.html")),
      m_psDialog(psDialog)
{
    // The tab widget has to exist before the overview page is built, because
    // buildDialogOverviewPage() hands m_pTabs to the diagram's constructor. The page itself is
    // inserted as a tab only after it is complete.
    m_pTabs = new TovixTabWidget(this);
    buildDialogOverviewPage();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentIndex(0);
}

void TabAlgoStructureTovixDialog::buildDialogOverviewPage()
{
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(3, 2, m_pTabs, QString(), this,
                                                                                 nullptr);
    m_pOverview = o;
    const char* const blocks[][2] = {{"Speech\nrecognition", "Speech\nrecgn."},
                                     {"Dialog\nmanager", "Dialog\nmanag."},
                                     {"TTS\nsystem", "TTS\nsys."}};
    // Blocks stand at even x positions and their "On" boxes in the gap to the right: b = 0, 1, 2
    // gives blocks at 0, 2, 4 and boxes at 1, 3, 5.
    for (int b = 0; b < 3; ++b)
    {
        o->addPushButton(o, tr(blocks[b][0]), tr(blocks[b][1]), false, nullptr, 2 * b, 0, 0, 0, 1, 1);
        // No flag is bound to these boxes (null pointer), so they are disabled as soon as they
        // exist.
        TovixGuiCommonOverviewCheckBox* pBox = o->addCheckBox(o, nullptr, 2 * b + 1, 0, 0, 0, tr("On"), QString());
        if (pBox != nullptr)
            pBox->setEnabled(false);
    }
    // The first connector leads in from the left margin, the others bridge the gaps between
    // blocks: -1 to 0, 1 to 2, 3 to 4 and 5 to 6.
    for (int c = 0; c < 4; ++c)
        o->addConnector(0, 6, c == 0 ? -1 : 2 * c - 1, 0.5, 0, 0, 2 * c, 0.5, 0, 0, true);
    // Branch for the recognized string: it leaves the main line at x = 1.5, between the first two
    // blocks, drops to y = 2.5 and then runs right to x = 6, below the other blocks.
    o->addConnector(1, 8, 1.5, 0.5, 0, 0, 1.5, 2.5, 0, 0, true);
    o->addConnector(0, 6, 1.5, 2.5, 0, 0, 6, 2.5, 0, 0, true);
    const int iTop = Qt::AlignLeft | Qt::AlignTop;
    const int iBottom = Qt::AlignLeft | Qt::AlignBottom;
    const int iRightTop = Qt::AlignRight | Qt::AlignTop;
    const int iRightBottom = Qt::AlignRight | Qt::AlignBottom;
    // Each two-line caption is a pair of labels on one anchor point, one aligned to the top and
    // one to the bottom.
    o->addLabel(tr("Speech input"), tr("Sp. input"), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("signals"), iBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Dialog"), tr("Dialog"), iRightTop, 5.9, 0.5, 0, 0);
    o->addLabel(tr("prompt"), tr("prompt"), iRightBottom, 5.9, 0.5, 0, 0);
    o->addLabel(tr("Recognized"), tr("Rec."), iRightTop, 5.9, 2.5, 0, 0);
    o->addLabel(tr("string"), tr("string"), iRightBottom, 5.9, 2.5, 0, 0);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgoStructureTovixDialog::handleUpdateRequest(const QString& qPath)
{
    // Nothing of the family refreshes yet.
    (void)qPath;
}

TovixAlgstructDialog::TovixAlgstructDialog(tTovixAlgCoreDialog* psDialog) : m_psDialog(psDialog)
{
    // The registration is keyed by this object, so the destructor has to take it back; copying is
    // deleted, which keeps one registration per object.
    registerIniFile(this, QStringLiteral("Dialog system"), QStringLiteral("dialog.ini"));
}

TovixAlgstructDialog::~TovixAlgstructDialog()
{
    unregisterIniFile(this);
}

QString TovixAlgstructDialog::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

// Taking the time as a parameter makes the text depend only on the arguments and the module state;
// the overload without one passes the current time.
QString TovixAlgstructDialog::generateIniText(const QDateTime& when) const
{
    const QString kCrLf = QStringLiteral("\r\n");
    QString t = iniFileHeader(QStringLiteral("Settings of the dialog system module"), IniHeaderStyle::Standard, when);
    t += kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Module activation"));
    // Without a module the switch is written off.
    const tTovixAlgCoreDialog sAbsent{};
    const tTovixAlgCoreDialog* ps = m_psDialog != nullptr ? m_psDialog : &sAbsent;
    // Struct and field address both come from ps, so the field lies inside the object given to the
    // writer, with sAbsent as well.
    t += IniParamWriter(TovixAlgCoreDialogGetType()->ppsTables[0], ps).line(&ps->bActive);
    t += kCrLf;
    return t;
}
