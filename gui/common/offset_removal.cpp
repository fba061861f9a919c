/*
 * Builds a scrollable page with a single spin box tied to the module's fDetrendinglength. The box
 * is given the field's address and does the reading and writing itself, so the tab needs no slots.
 */
#include "gui/common/offset_removal.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>

#include "app/widgets/bound_controls.h"
#include "core/common/offset_removal.h"

TabAlgoStructureTovixCommonOffsetremoval::TabAlgoStructureTovixCommonOffsetremoval(
    tTovixAlgCoreCommonOffsetRemoval* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psOffsetRemoval(ps)
{
    auto* pLayout = new QHBoxLayout(this);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setWidgetResizable(true);
    pLayout->addWidget(m_pScroll);
    m_pInner = new QWidget;
    m_pInnerGrid = new QGridLayout(m_pInner);

    m_pGroup = new QGroupBox(QStringLiteral("Parameters"));
    m_pInnerGrid->addWidget(m_pGroup, 0, 0, 2, 1);
    m_pInnerGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 4);

    m_pGroupGrid = new QGridLayout(m_pGroup);
    m_pGroupGrid->setAlignment(Qt::AlignTop);
    m_pGroupGrid->setRowMinimumHeight(0, 10);
    m_pGroupGrid->setRowMinimumHeight(2, 10);
    m_pLabel = new QLabel(QStringLiteral("Detrending length (sec.): "));
    m_pGroupGrid->addWidget(m_pLabel, 2, 0);
    m_pLength = new TovixGuiSpinBox(&ps->fDetrendinglength, TOVIX_SCALE_FLOAT, 1, 1.0f, 0.0f, 100.0f, 0.001f);
    {
        // Three decimals, set without writing a rounded value back.
        const QSignalBlocker blocker(m_pLength);
        m_pLength->setDecimals(3);
    }
    // Shows the field again now that three decimals are set: 0.1234 appears as 0.123, while the
    // module keeps 0.1234.
    m_pLength->updateValue();
    m_pLength->setObjectName(QStringLiteral("detrendingLength"));
    m_pGroupGrid->addWidget(m_pLength, 2, 1);

    // Comes last because a scroll area wants its widget to have its layout before it is set. The
    // call also gives m_pInner, created without a parent, its owner.
    m_pScroll->setWidget(m_pInner);
}
