/*
 * Lists the recordable signals and parameters of all modules in a tree and lets the user select
 * them for recording. The page walks the memory-management nodes once, in its constructor, and
 * rebuilds their hierarchy from the depth of each node. Clicking an entry replaces the box on the
 * right, whose check boxes write straight to the clicked entry. The selection therefore lives in
 * the entry, and a new box reads it back from there.
 */
#include "gui/measrec/measrec_rec_internal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTreeWidget>

#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "core/top/algcore.h"

// Data rate in bytes per second: frames per second times element size times the product of all
// dimensions. At 16000 Hz with 4-byte elements, a frame shift of 64 and dimensions 2 by 64, this
// is 1000 * 2 * 64 = 128000. The product is formed in long long so that large entries do not
// overflow int.
long long measrecEntryBitrate(const tTovixAlgCoreSalEntry* e)
{
    // A frame shift of 0 would divide by zero; such entries report a rate of 0.
    if (e == nullptr || e->iFrameShift <= 0)
        return 0;
    long long b = static_cast<long long>(static_cast<int>(e->fSampleRate)) *
                  TovixAlgCoreSalGetElementSize(e->iDataType) / e->iFrameShift;
    for (int k = 0; k < e->iNumDims; k++)
        b *= e->piDims[k];
    return b;
}

namespace
{
const QColor kEntryColour(QStringLiteral("#007F00"));
const QColor kGroupColour(QStringLiteral("#00007F"));
}  // namespace

// ------------------------------------------------------------------ box

MeasrecRecInternalBox::MeasrecRecInternalBox(QWidget* pParent, tTovixAlgCoreSalEntry* e)
    : QGroupBox(pParent), m_psEntry(e)
{
    setTitle(QString::fromUtf8(e->pcDescription));
    QGridLayout* g = new QGridLayout(this);
    int row = 0;
    // Appends one line and advances row, which the check boxes below continue to use.
    auto add = [&](const QString& label, const QString& value) {
        g->addWidget(new QLabel(label, this), row, 0);
        g->addWidget(new QLabel(value, this), row, 1);
        row++;
    };
    add(tr("Category:"), QString::fromUtf8(TovixAlgCoreSalGetKindName(e->iKind)));
    add(tr("Data type:"), QString::fromUtf8(TovixAlgCoreSalGetDataTypeName(e->iDataType)) +
                              QStringLiteral(" (%1 bit)").arg(TovixAlgCoreSalGetElementSize(e->iDataType) * 8));
    add(tr("Domain:"), QString::fromUtf8(TovixAlgCoreSalGetDomainName(e->iDomain)));
    add(tr("Dimensions:"), QStringLiteral("%1").arg(e->iNumDims));
    for (int k = 0; k < e->iNumDims; k++)
        add(QStringLiteral(" - ") + QString::fromUtf8(TovixAlgCoreSalGetAxisName(e->piAxes[k])) + QStringLiteral("s:"),
            QStringLiteral("%1").arg(e->piDims[k]));
    const long long b = measrecEntryBitrate(e);
    // Up to 128 KiB/s the exact number of bytes is shown: 128000 stays in B/s, while 200704
    // becomes 196 KiB/s.
    add(tr("Bitrate:"), b <= 131072 ? QStringLiteral("%L1 B/s").arg(b) : QStringLiteral("%L1 KiB/s").arg(b / 1024));
    // A scalar entry or one whose first dimension is empty gets no check boxes, so the slots test
    // the pointers before use.
    if (e->iNumDims > 0 && e->piDims[0] > 0)
    {
        m_pRecord = new QCheckBox(tr("Record (tvb)"), this);
        m_pRecord->setChecked(TovixAlgCoreSalIsSelectedForRecording(e));
        g->addWidget(m_pRecord, row++, 0);
        connect(m_pRecord, &QCheckBox::clicked, this, &MeasrecRecInternalBox::selectAll);
        // The wav option is offered for time-domain entries alone.
        if (e->iDomain == TOVIX_SAL_DOMAIN_TIME)
        {
            m_pWav = new QCheckBox(tr("Record (wav)"), this);
            m_pWav->setChecked(TovixAlgCoreSalIsSelectedForWav(e));
            g->addWidget(m_pWav, row++, 0);
            connect(m_pWav, &QCheckBox::clicked, this, &MeasrecRecInternalBox::selectAllWav);
        }
    }
    g->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 0, 2);
}

void MeasrecRecInternalBox::selectAll(bool bChecked)
{
    // A wav selection requires the recording selection, so switching recording off switches wav
    // off first. setChecked does not emit clicked, which is why the other slot is called directly;
    // with false it does not call back.
    if (!bChecked && m_psEntry->iDomain == TOVIX_SAL_DOMAIN_TIME && m_pWav && m_pWav->isChecked())
    {
        m_pWav->setChecked(false);
        selectAllWav(false);
    }
    if (m_pRecord)
    {
        m_pRecord->setTristate(false);
        m_pRecord->setChecked(bChecked);
    }
    TovixAlgCoreSalSelectForRecording(m_psEntry, bChecked ? 1 : 0);
}

void MeasrecRecInternalBox::selectAllWav(bool bChecked)
{
    // The reverse of the rule in selectAll: choosing wav also turns recording on. The nested call
    // gets true and so skips its wav branch, which ends the recursion.
    if (bChecked && m_pRecord && !m_pRecord->isChecked())
    {
        m_pRecord->setChecked(true);
        selectAll(true);
    }
    if (m_pWav)
        m_pWav->setChecked(bChecked);
    TovixAlgCoreSalSelectForWav(m_psEntry, bChecked ? 1 : 0);
}

// ------------------------------------------------------------------ page

TabAlgoStructureTovixMeasrecRecInternal::TabAlgoStructureTovixMeasrecRecInternal(tTovixAlgCore* psCore,
                                                                                 TovixWidget* pParentTovixWidget,
                                                                                 QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_recordings_internalsignals.html"))
{
    QHBoxLayout* h = new QHBoxLayout(this);
    m_pTree = new QTreeWidget(this);
    m_pTree->setFixedWidth(550);
    h->addWidget(m_pTree);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    m_pContent = new QWidget(pScroll);
    m_pGrid = new QGridLayout(m_pContent);
    m_pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 0);
    pScroll->setWidget(m_pContent);
    h->addWidget(pScroll);

    m_pTree->setColumnCount(4);
    QHeaderView* pHeader = new QHeaderView(Qt::Horizontal, m_pTree);
    pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTree->setHeader(pHeader);
    m_pTree->setHeaderLabels({tr("Module / signal"), tr("Rec"), tr("#channels"), tr("Bitrate")});
    m_pTree->headerItem()->setTextAlignment(0, Qt::AlignHCenter);
    m_pTree->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    m_pTree->setAlternatingRowColors(true);
    const int widths[] = {300, 30, 100, 100};
    for (int c = 0; c < 4; c++)
        m_pTree->setColumnWidth(c, widths[c]);

    // Without a core or its memory management the tree stays empty.
    tTovixAlgCoreMemManagement* psFirst =
        psCore && psCore->psMemManagement ? TovixAlgCoreMemmanGetRoot(psCore->psMemManagement) : nullptr;
    // Holds the most recent item at each depth. For depths 0, 1, 2, 1 the fourth node finds the
    // first as its parent. This needs a walk that delivers parents before their children.
    QList<QTreeWidgetItem*> lastAtDepth;
    for (tTovixAlgCoreMemManagement* m = psFirst; m; m = TovixAlgCoreMemmanGetNext(m))
    {
        const QString name = m->pcLongName[0] ? QString::fromUtf8(m->pcLongName) : QStringLiteral("unknown");
        MeasrecRecInternalTreeSalEntry* pItem = new MeasrecRecInternalTreeSalEntry();
        pItem->setText(0, name);
        const int d = m->iDepth;
        // The depth tests come before the list is indexed, so d - 1 is neither negative nor past
        // the end in the other branch.
        if (m == psFirst || d == 0 || d - 1 >= lastAtDepth.size())
        {
            m_pTree->addTopLevelItem(pItem);
            pItem->setExpanded(true);
        }
        else
        {
            lastAtDepth[d - 1]->addChild(pItem);
            // Follows addChild because an item that is not yet in a tree ignores setExpanded.
            // Modules at depth 0 and 1 start open, deeper ones closed.
            pItem->setExpanded(d < 2);
        }
        // Grows the list so that index d exists.
        while (lastAtDepth.size() <= d)
            lastAtDepth.append(nullptr);
        lastAtDepth[d] = pItem;

        QTreeWidgetItem* groups[2] = {nullptr, nullptr};
        const QString groupNames[2] = {tr("Signals"), tr("Parameters")};
        for (tTovixAlgCoreSalEntry* e = TovixAlgCoreSalGetFirstEntry(m); e; e = e->psNext)
        {
            if (!TovixAlgCoreSalHasAccess(e, TOVIX_SAL_ACCESS_RECORD))
                continue;
            if (e->iKind != TOVIX_SAL_KIND_SIGNAL && e->iKind != TOVIX_SAL_KIND_PARAMETER)
                continue;
            const int k = e->iKind == TOVIX_SAL_KIND_SIGNAL ? 0 : 1;
            QTreeWidgetItem* pParentItem = pItem;
            // A module that itself bears the group's name takes its entries directly, which avoids
            // a second level with the same title. Otherwise the group is created with its first
            // entry, so no empty groups appear.
            if (name != groupNames[k])
            {
                if (groups[k] == nullptr)
                {
                    groups[k] = new MeasrecRecInternalTreeSalEntry();
                    groups[k]->setText(0, groupNames[k]);
                    groups[k]->setForeground(0, kGroupColour);
                    pItem->addChild(groups[k]);
                }
                pParentItem = groups[k];
            }
            MeasrecRecInternalTreeSalEntry* pEntry = new MeasrecRecInternalTreeSalEntry(e);
            pEntry->setText(0, QString::fromUtf8(e->pcDescription));
            pEntry->setForeground(0, kEntryColour);
            pEntry->setText(3, QStringLiteral("%L1 KiB/s").arg(measrecEntryBitrate(e) / 1024));
            pEntry->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            pParentItem->addChild(pEntry);
        }
    }
    connect(m_pTree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* pItem, int) { clickOnModules(pItem); });
}

void TabAlgoStructureTovixMeasrecRecInternal::clickOnModules(QTreeWidgetItem* pItem)
{
    // The old box is removed before the item is examined, so a click on a module or group leaves
    // the right side empty. The pointer is cleared because no new box may follow.
    if (m_pBox)
    {
        m_pGrid->removeWidget(m_pBox);
        delete m_pBox;
        m_pBox = nullptr;
    }
    MeasrecRecInternalTreeSalEntry* p = dynamic_cast<MeasrecRecInternalTreeSalEntry*>(pItem);
    // Module and group items have the same class as the entries but were created without an entry,
    // so the cast alone does not tell them apart.
    if (p && p->entry())
    {
        m_pBox = new MeasrecRecInternalBox(m_pContent, p->entry());
        m_pGrid->addWidget(m_pBox, 0, 0);
    }
}
