#ifndef TOVIX_TESTS_GUI_UWSIGPRO_SONAR_OPERATOR_FIXTURE_H
#define TOVIX_TESTS_GUI_UWSIGPRO_SONAR_OPERATOR_FIXTURE_H
// The transmit side of the sonar operator window as the sonar tabs see it:
// its four beamformer type buttons (a click stores the type in the sonar
// and then tells the tabs), its choice of the signal whose steering is
// edited, and the slot through which a tab's click reaches it (checks the
// button from code and enables the window's transmit controls for the
// stored type).  Counts the calls it gets.
#include <QWidget>

struct tTovixAlgCoreSonar;
class QRadioButton;

class SonarOperatorStandIn : public QWidget
{
    Q_OBJECT
public:
    explicit SonarOperatorStandIn(tTovixAlgCoreSonar* psSonar);

    QRadioButton* typeButton(int iType) const { return pqTypes[iType]; }
    QWidget* transmitControls() const { return qControls; }
    int typeUpdates() const { return iTypeUpdates; }
    void chooseSignal(int iIndex) { emit signalTxbfActiveSignalChanged(iIndex); }

public slots:
    void updateTxbfTypeFromGui(int tBfType);

signals:
    void signalTxbfSteerTypeChanged(int iBfType);
    void signalTxbfActiveSignalChanged(int iIndex);
    void signalTxbfAngleResChanged(int iValue);
    void signalTxbfSteerDirChanged(int iValue);

private:
    tTovixAlgCoreSonar* psSonar;
    QRadioButton* pqTypes[4] = {};
    QWidget* qControls = nullptr;
    int iTypeUpdates = 0;
};

#endif
