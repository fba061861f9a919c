/*
 * Builds the common frame of a device page: a tab widget whose first tab holds a grid, with the
 * channel counts in the grid's first cell and the other cells left to derived pages.
 */
#include "gui/io/io_async_abstract_gui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include "io/io_async_abstract.h"

IOAsyncAbstractGui::IOAsyncAbstractGui(IOAsyncAbstract* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent,
                                       const QString& qInfoPage)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_pDevice(pDevice),
      m_pParentTovixWidget(pParentTovixWidget)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    tabWidget = new TovixTabWidget(this);
    pLayout->addWidget(tabWidget);
    parameterPage = new TovixWidget(this, pParentTovixWidget, qInfoPage);
    parameterLayout = new QGridLayout(parameterPage);

    generalGroup = new QGroupBox(tr("General parameters"), parameterPage);
    QGridLayout* pGrid = new QGridLayout(generalGroup);
    pGrid->setContentsMargins(generalMargins);
    // Rows 0 to 2 stay free for what a device adds.
    pGrid->addWidget(new QLabel(tr("Input channels: ") + QString::number(pDevice->iNumInputs), generalGroup), 3, 0);
    pGrid->addWidget(new QLabel(tr("Output channels: ") + QString::number(pDevice->iNumOutputs), generalGroup), 4, 0);
    // The stretching item under the counts takes the spare height, so the two labels stay close
    // together.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding), 5, 0);
    generalGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    generalGroup->setMinimumWidth(175);
    parameterLayout->addWidget(generalGroup, 0, 0);
    // The tab widget becomes the page's parent here, so parameterPage is deleted with tabWidget,
    // which itself goes with this widget.
    tabWidget->addTab(parameterPage, tr("Parameter"));
}
