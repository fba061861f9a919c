/*
 * Shows four numbers of a sample ring as fixed text: the constructor reads them once, and nothing
 * here refreshes the labels later.
 */
#include "gui/io/ringbuffer_gui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "connections/common/ringbuffer.h"

TovixConnectionsCommonRingbufferGui::TovixConnectionsCommonRingbufferGui(TovixConnectionsCommonRingbuffer* psRing,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString())
{
    QGridLayout* pLayout = new QGridLayout(this);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), this);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    const char* const apcNames[4] = {"Number of channels:", "Buffersize:", "Size input packet (default):",
                                     "Size output packet:"};
    // A null ring gives a page of zeros. The order has to match apcNames above and the rows that
    // valueLabel() promises: channels, size, input block, output block.
    const int aiValues[4] = {psRing ? psRing->iNumChannels : 0, psRing ? psRing->iSize : 0,
                             psRing ? psRing->iWriteBlock : 0, psRing ? psRing->iReadBlock : 0};
    for (int r = 0; r < 4; r++)
    {
        pGrid->addWidget(new QLabel(tr(apcNames[r]), pGroup), r, 0);
        m_apValues[r] = new QLabel(QString::number(aiValues[r]), pGroup);
        pGrid->addWidget(m_apValues[r], r, 1);
    }
    pLayout->addWidget(pGroup, 0, 0);
    // Takes the spare space in row 1 and column 1, which keeps the group at the top left.
    pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);
}
