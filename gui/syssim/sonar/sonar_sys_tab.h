#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_SYS_TAB_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_SYS_TAB_H
// "System" page of the sonar simulation: how many projectors and hydrophones
// the simulation has and where each one sits, in two checkable boxes that
// start collapsed.  Display only; filled once when built.  GUI thread.
#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarSystem;
class QGroupBox;
class QLabel;
class QScrollArea;

class TabAlgstructSyssimSonarSys : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarSys(tTovixAlgCoreSyssimSonarSystem* psSystem, TovixWidget* pParentTovixWidget,
                               QWidget* pParent);
    ~TabAlgstructSyssimSonarSys() override;

    QGroupBox* transmitterBox() const { return m_pTxBox; }
    QGroupBox* receiverBox() const { return m_pRxBox; }
    QLabel* projectorCountLabel() const { return m_pNumProjectors; }
    QLabel* hydrophoneCountLabel() const { return m_pNumHydrophones; }
    const QList<QLabel*>& projectorLabels() const { return m_projectorLabels; }
    const QList<QLabel*>& hydrophoneLabels() const { return m_hydrophoneLabels; }

signals:
    void switchToTabMainProcessing();

public slots:
    // Checked: the box returns to its saved maximum height; otherwise its
    // maximum height is saved and becomes 20 pixels.
    void slotCollapseGroupbox(QGroupBox* qGroupBox, T_INT* piSaveHeight, bool bChecked);

private:
    tTovixAlgCoreSyssimSonarSystem* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    QGroupBox* m_pTxBox = nullptr;
    QGroupBox* m_pRxBox = nullptr;
    QLabel* m_pNumHydrophones = nullptr;
    QLabel* m_pNumProjectors = nullptr;
    QList<QLabel*> m_projectorLabels;
    QList<QLabel*> m_hydrophoneLabels;
    T_INT* m_piSavedHeights = nullptr;  // [3], owned: transmitter box, receiver box
};

#endif
