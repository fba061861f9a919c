// The preferences tab of the displays with a navigation panel.

#include "exo/exo_show_controls_tab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

// pbShowControls is borrowed, not copied: it is read here and written on each toggle, so it must
// not be null and must outlive the tab.
TovixExoShowControlsTab::TovixExoShowControlsTab(bool* pbShowControls, const QString& boxTitle,
                                                 const QString& infoPage, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, infoPage), m_pbShowControls(pbShowControls)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QGroupBox* pBox = new QGroupBox(boxTitle, this);
    pBox->setMinimumHeight(200);
    pBox->setFixedWidth(300);
    QVBoxLayout* pBoxLayout = new QVBoxLayout(pBox);
    m_pBox = new QCheckBox(tr("Show navigation controls"), pBox);
    m_pBox->setChecked(*m_pbShowControls);
    pBoxLayout->addWidget(m_pBox);
    pBoxLayout->addStretch(1);
    pLayout->addWidget(pBox, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->addStretch(1);
    // Connected after setChecked, so showing the stored state doesn't report a change.
    connect(m_pBox, &QCheckBox::toggled, this, &TovixExoShowControlsTab::updateShowControls);
}

void TovixExoShowControlsTab::updateShowControls()
{
    *m_pbShowControls = m_pBox->isChecked();
    // Emitted after the flag is written, so a directly connected slot that reads it sees the new
    // value.
    emit paramsChanged();
}
