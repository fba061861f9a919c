#ifndef TOVIX_TESTS_GUI_SYSSIM_SONAR_SONAR_ENV_PAGE_FIXTURE_H
#define TOVIX_TESTS_GUI_SYSSIM_SONAR_SONAR_ENV_PAGE_FIXTURE_H
// An environment page as the sonar page expects one: the activity and wind
// signals, and the processing hooks, which it counts.
#include "app/widgets/tovix_widget.h"

class EnvironmentTestPage : public TovixWidget
{
    Q_OBJECT
public:
    explicit EnvironmentTestPage(TovixWidget* pOwner) : TovixWidget(nullptr, pOwner, QString()) {}
    int iStarts = 0;
    int iStops = 0;

signals:
    void shippingActivityChanged(float fActivity);
    void windSpeedChanged(float fSpeed);

public slots:
    void startProcessing() { ++iStarts; }
    void stopProcessing() { ++iStops; }
};

#endif
