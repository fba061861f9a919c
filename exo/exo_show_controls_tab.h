#ifndef TOVIX_EXO_EXO_SHOW_CONTROLS_TAB_H
#define TOVIX_EXO_EXO_SHOW_CONTROLS_TAB_H
// A preferences tab with the one setting "Show navigation controls", shared
// by the displays whose only preference is their navigation panel.

#include "app/widgets/tovix_widget.h"

#include <QString>

class QCheckBox;

class TovixExoShowControlsTab : public TovixWidget
{
    Q_OBJECT
public:
    // The group is titled by the box title; the info page is the tab's.
    TovixExoShowControlsTab(bool* pbShowControls, const QString& boxTitle, const QString& infoPage,
                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    QCheckBox* showControlsBox() const { return m_pBox; }

signals:
    void paramsChanged();

public slots:
    void updateShowControls();

private:
    bool* m_pbShowControls;
    QCheckBox* m_pBox;
};

#endif
