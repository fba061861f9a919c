#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_HARDWARE_TABS_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_HARDWARE_TABS_H
// Pages of the sonar simulation's two hardware simulations: per hardware
// simulation a page with its own block diagram ("Main"), the analysis
// filterbank, its side (transmitter or receiver) and the synthesis
// filterbank.  The side pages set the current peak voltage and gain with two
// dials while frames run (the scalar rule of core/runtime/shared_field.h)
// and plot the sensitivity curve of the system description in dB.  The
// peak-voltage dial starts at 1 V: a converter without voltage would mute
// the receiving side.  GUI thread; the structs must outlive the pages.
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

struct tTovixAlgCoreSyssimSonarHardwareSim;
struct tTovixAlgCoreSyssimSonarDryToWet;
class QDial;
class QGroupBox;
class QLabel;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TovixStaticPlotVector;
class TovixTabWidget;
class TabAlgstructSyssimSonarHardwareSimDryToWet;
class TabAlgstructSyssimSonarHardwareSimWetToDry;

// What both side pages share: the dials, their labels and the plot.
class TabAlgstructSyssimSonarHardwareSide : public TovixWidget
{
    Q_OBJECT
public:
    QDial* voltageDial() const { return m_pVoltageDial; }
    QDial* gainDial() const { return m_pGainDial; }
    QLabel* voltageLabel() const { return m_pVoltageLabel; }
    QLabel* gainLabel() const { return m_pGainLabel; }
    QGroupBox* sensitivityBox() const { return m_pSensitivityBox; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

signals:
    void switchToTabMainProcessing();

public slots:
    void updateCurrentVoltage(int iValue);
    void updateCurrentGain(int iValue);
    // A tab character and the value with one decimal.
    void updateLabel(QLabel* qLabel, float fValue);

protected:
    // bReceiver: the wet-to-dry side (receiving sensitivity, gain page step 10).
    TabAlgstructSyssimSonarHardwareSide(tTovixAlgCoreSyssimSonarDryToWet* psSide, bool bReceiver,
                                        TovixWidget* pParentTovixWidget, QWidget* pParent, const QString& qInfoPage);
    void drawSensitivity();

private:
    tTovixAlgCoreSyssimSonarDryToWet* m_psSide;  // not owned
    bool m_bReceiver;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    QDial* m_pVoltageDial = nullptr;
    QDial* m_pGainDial = nullptr;
    QLabel* m_pHeader = nullptr;
    QLabel* m_pVoltageLabel = nullptr;
    QLabel* m_pGainLabel = nullptr;
    QGroupBox* m_pSensitivityBox = nullptr;
};

class TabAlgstructSyssimSonarHardwareSimDryToWet : public TabAlgstructSyssimSonarHardwareSide
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarHardwareSimDryToWet(tTovixAlgCoreSyssimSonarDryToWet* psSide,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    void updateTransmitterSensitivityPlot();
};

class TabAlgstructSyssimSonarHardwareSimWetToDry : public TabAlgstructSyssimSonarHardwareSide
{
    Q_OBJECT
public:
    TabAlgstructSyssimSonarHardwareSimWetToDry(tTovixAlgCoreSyssimSonarDryToWet* psSide,
                                               TovixWidget* pParentTovixWidget, QWidget* pParent);

public slots:
    void updateReceiverSensitivityPlot();
};

class TabAlgstructSyssimSonarHardwareSim : public TovixWidget
{
    Q_OBJECT
public:
    // A null struct gives an empty page.
    TabAlgstructSyssimSonarHardwareSim(tTovixAlgCoreSyssimSonarHardwareSim* psHardware,
                                       TovixWidget* pParentTovixWidget, QWidget* pParent);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgstructSyssimSonarHardwareSimDryToWet* transmitterTab() const { return m_pTransmitter; }
    TabAlgstructSyssimSonarHardwareSimWetToDry* receiverTab() const { return m_pReceiver; }

signals:
    void switchToTabMainProcessing();

private:
    void buildOverviewPage();

    tTovixAlgCoreSyssimSonarHardwareSim* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgstructSyssimSonarHardwareSimDryToWet* m_pTransmitter = nullptr;
    TabAlgstructSyssimSonarHardwareSimWetToDry* m_pReceiver = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbAna = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFbSyn = nullptr;
};

#endif
