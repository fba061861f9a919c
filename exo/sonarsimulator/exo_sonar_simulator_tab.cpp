/*
 * Lays out a settings page with one width-limited group box and relays change notices as a signal.
 */
#include "exo/sonarsimulator/exo_sonar_simulator_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

TabTovixExoSonarSimulator::TabTovixExoSonarSimulator(TovixExoSonarSimulatorSettings* psSettingsIn,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_sonar_simulator_overview.html")),
      psSettings(psSettingsIn)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QGroupBox* pBox = new QGroupBox(tr("Sonar simulator"), this);
    pBox->setMinimumHeight(200);
    pBox->setMinimumWidth(300);
    pBox->setMaximumWidth(350);
    QGridLayout* pGrid = new QGridLayout(pBox);
    pGrid->addWidget(new QLabel(tr("Add settings here ..."), pBox), 0, 0);
    // Row 5 leaves rows 1 to 4 free below the label, and the spacer's expanding height keeps the
    // label at the top.
    pGrid->addItem(new QSpacerItem(10, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    pLayout->addWidget(pBox);
    pLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

TabTovixExoSonarSimulator::~TabTovixExoSonarSimulator() = default;

// The signal carries no value, so a receiver has to read the settings record itself.
void TabTovixExoSonarSimulator::slotParamsChanged() { emit paramsChanged(); }
