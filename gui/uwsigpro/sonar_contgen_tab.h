#ifndef TOVIX_GUI_UWSIGPRO_SONAR_CONTGEN_TAB_H
#define TOVIX_GUI_UWSIGPRO_SONAR_CONTGEN_TAB_H
// "Contact data gen." page of the detection tab: the switch of the
// connected-component analysis and the two contact filters on the radial
// speed (a window of wanted speeds, and the clutter filter that marks
// contacts slower than 0.5 m/s either way).  Building the page sets the
// module's speed window to -10 ... 10 m/s; the limits are not compared with
// each other.  GUI thread; the fields are shared fields the detection job
// reads once per ping.

#include "app/widgets/tovix_widget.h"

class QCheckBox;
class QSpinBox;
struct tTovixAlgCoreSonarCca;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructTovixSonarContGen : public TovixWidget
{
    Q_OBJECT
public:
    // psUwsigpro's sonar, detection and CCA must exist and outlive the tab.
    TabAlgStructTovixSonarContGen(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget,
                                  QWidget* pParent);

    QCheckBox* ccaBox() const { return qCca; }
    QCheckBox* speedFilterBox() const { return qSpeedFilter; }
    QCheckBox* clutterFilterBox() const { return qClutterFilter; }
    QSpinBox* lowerSpeedBox() const { return qLower; }
    QSpinBox* upperSpeedBox() const { return qUpper; }

public slots:
    void activateCca(bool b);
    void activateFilter(bool b);
    void activateClutterFilter(bool b);
    void minFiltervaluechanged(int v);
    void maxFiltervaluechanged(int v);

private:
    tTovixAlgCoreSonarCca* cca() const;

    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    QCheckBox* qCca = nullptr;
    QCheckBox* qSpeedFilter = nullptr;
    QCheckBox* qClutterFilter = nullptr;
    QSpinBox* qLower = nullptr;
    QSpinBox* qUpper = nullptr;
};

#endif
