#ifndef TOVIX_EXO_SONARSIMULATOR_EXO_SONAR_SIMULATOR_TAB_H
#define TOVIX_EXO_SONARSIMULATOR_EXO_SONAR_SIMULATOR_TAB_H
// Preferences page "Sonar simulator" of the extra-window settings tab.  It
// offers no control yet; its paramsChanged() reaches the open window's
// applySettings through the settings tab.
#include "app/widgets/tovix_widget.h"

struct TovixExoSonarSimulatorSettings;

class TabTovixExoSonarSimulator : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoSonarSimulator(TovixExoSonarSimulatorSettings* psSettings, TovixWidget* pParentTovixWidget,
                              QWidget* pParent = nullptr);
    ~TabTovixExoSonarSimulator() override;

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged();

private:
    TovixExoSonarSimulatorSettings* psSettings;  // not owned
};

#endif
