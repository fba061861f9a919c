/*
 * Lays out one row of check boxes, one per input channel, inside a scroll area. Each box is given
 * the address of its channel's flag in the module, so this code has no slot or copy step between
 * box and flag. The labels and boxes are also kept in two parallel vectors, from which the lookup
 * methods answer by channel number.
 */
#include "gui/common/aagc.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/common/aagc.h"

TabAlgoStructureTovixCommonAagc::TabAlgoStructureTovixCommonAagc(tTovixAlgCoreCommonAagc* psAagc,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psAagc(psAagc)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    pLayout->addWidget(m_pScrollArea);
    m_pScrollWidget = new QWidget;
    QGridLayout* pOuter = new QGridLayout(m_pScrollWidget);

    m_pGroup = new QGroupBox(tr("Mixing matrix"), m_pScrollWidget);
    m_pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGridLayout* pGrid = new QGridLayout(m_pGroup);
    pGrid->setAlignment(Qt::AlignTop);
    pGrid->addWidget(new QLabel(tr("Channel"), m_pGroup), 0, 0);
    pGrid->addWidget(new QLabel(tr("Active"), m_pGroup), 1, 0);
    // Without a module the count is 0: the group shows its captions alone, and psAagc is not
    // dereferenced below.
    const int M = psAagc != nullptr ? psAagc->iNumChannels : 0;
    for (int c = 0; c < M; c++)
    {
        QLabel* pNumber = new QLabel(QString::number(c), m_pGroup);
        // Column 0 holds the captions, so channel 0 stands in column 1.
        pGrid->addWidget(pNumber, 0, c + 1);
        m_channelLabels.push_back(pNumber);
        TovixGuiCheckBox* pBox = new TovixGuiCheckBox(QString(), &psAagc->pbChannelActive[c], m_pGroup);
        pGrid->addWidget(pBox, 1, c + 1, Qt::AlignCenter);
        m_checkBoxes.push_back(pBox);
    }
    pOuter->addWidget(m_pGroup, 0, 0, Qt::AlignTop);
    pOuter->setColumnStretch(0, 30);
    pOuter->setColumnStretch(1, 70);
    m_pScrollArea->setWidget(m_pScrollWidget);
}

TovixGuiCheckBox* TabAlgoStructureTovixCommonAagc::channelCheckBox(int c) const
{
    // The range test comes before the cast, since a negative c would turn into a huge index.
    return c >= 0 && c < channelCount() ? m_checkBoxes[static_cast<size_t>(c)] : nullptr;
}

QLabel* TabAlgoStructureTovixCommonAagc::channelLabel(int c) const
{
    return c >= 0 && c < channelCount() ? m_channelLabels[static_cast<size_t>(c)] : nullptr;
}
