#ifndef TOVIX_EXO_EXO_SONAR_OPERATOR_TAB_H
#define TOVIX_EXO_EXO_SONAR_OPERATOR_TAB_H
// Preferences page "Sonar operator" of the extra-window settings tab: the
// four extents of the operator's PPI plot in metres (0 to 400, steps of 5),
// bound to the window's settings record.  The extents live only in the
// record and in exo.ini; every change emits paramsChanged() once, after the
// spin box wrote the record, so an open window applies its settings.

#include "app/widgets/tovix_widget.h"

struct TovixExoSonarSettings;
class TovixGuiSpinBox;
class QHBoxLayout;

class TabTovixExoSonarOperator : public TovixWidget
{
    Q_OBJECT
public:
    TabTovixExoSonarOperator(TovixExoSonarSettings* psSettings, TovixWidget* pParentTovixWidget,
                             QWidget* pParent = nullptr);
    ~TabTovixExoSonarOperator() override;

    TovixGuiSpinBox* verticalPosSpinBox() const { return qVerticalPosSpinBox; }
    TovixGuiSpinBox* verticalNegSpinBox() const { return qVerticalNegSpinBox; }
    TovixGuiSpinBox* horizontalPosSpinBox() const { return qHorizontalPosSpinBox; }
    TovixGuiSpinBox* horizontalNegSpinBox() const { return qHorizontalNegSpinBox; }

signals:
    void paramsChanged();

public slots:
    void slotParamsChanged();

private:
    TovixExoSonarSettings* psSettings;
    TovixGuiSpinBox* qVerticalPosSpinBox;
    TovixGuiSpinBox* qVerticalNegSpinBox;
    TovixGuiSpinBox* qHorizontalPosSpinBox;
    TovixGuiSpinBox* qHorizontalNegSpinBox;
    QHBoxLayout* qTabLayout;
};

#endif
