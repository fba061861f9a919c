#ifndef TOVIX_GUI_IO_IO_ABSTRACT_GUI_H
#define TOVIX_GUI_IO_IO_ABSTRACT_GUI_H

// Base of the device pages of the "IO manager" tab.  A page shows the
// device's role and frame parameters ("General parameters", written once
// when the page is built), draws the input and output chains as clickable
// block diagrams ("Main input", "Main output") and embeds the pages of the
// chain modules the device created: analog gain control, power calibration,
// equalisers, rate converters and the two rings.  A device page derives
// from it and puts its own groups into parameterLayout at row 0 from column
// 1 on.  The device is initialised before its page is built and outlives
// it.  The page writes only through the embedded pages' bound controls and
// the diagrams' "On" boxes.  GUI thread only.

#include <QString>

#include "app/widgets/tovix_widget.h"

class IOAbstract;
class QGridLayout;
class QGroupBox;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonAagc;
class TabAlgoStructureTovixSampleRateConversion2;
class TabAlgstructCommonEqualizerFir;
class TabAlgstructCommonEqualizerPeak;
class TovixAlgstructCommonCalibpowerGui;
class TovixConnectionsCommonRingbufferGui;

class IOAbstractGui : public TovixWidget
{
    Q_OBJECT
public:
    IOAbstractGui(IOAbstract* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent, const QString& qInfoPage);
    ~IOAbstractGui() override;

    // The device's name (the tab text of the page).
    QString moduleName() const;
    int inputChannelCount() const;
    int outputChannelCount() const;
    // Takes the first section of a dotted module path; when it is the
    // device's type key followed by "Calibpower" (case-sensitive), the
    // calibration page shows its channels' states again.
    void handleUpdateRequest(const QString& qModulePath);

    IOAbstract* device() const { return m_pDevice; }
    TovixTabWidget* tabs() const { return tabWidget; }
    TovixWidget* parameterWidget() const { return parameterPage; }
    QGridLayout* parameterGrid() const { return parameterLayout; }
    QGroupBox* generalParameters() const { return generalGroup; }
    TabAlgoStructureCommonOverviewGui* inputDiagram() const { return m_pInputDiagram; }
    TabAlgoStructureCommonOverviewGui* outputDiagram() const { return m_pOutputDiagram; }
    TovixAlgstructCommonCalibpowerGui* calibrationPage() const { return m_pCalibration; }
    TabAlgoStructureTovixCommonAagc* aagcPage() const { return m_pAagc; }
    TabAlgstructCommonEqualizerPeak* inputPeakEqualizerPage() const { return m_pEqPeakIn; }
    TabAlgstructCommonEqualizerPeak* outputPeakEqualizerPage() const { return m_pEqPeakOut; }
    TabAlgstructCommonEqualizerFir* inputFirEqualizerPage() const { return m_pEqFirIn; }
    TabAlgstructCommonEqualizerFir* outputFirEqualizerPage() const { return m_pEqFirOut; }
    TabAlgoStructureTovixSampleRateConversion2* inputConverterPage() const { return m_pSrcIn; }
    TabAlgoStructureTovixSampleRateConversion2* outputConverterPage() const { return m_pSrcOut; }
    TovixConnectionsCommonRingbufferGui* inputRingPage() const { return m_pRingIn; }
    TovixConnectionsCommonRingbufferGui* outputRingPage() const { return m_pRingOut; }

protected:
    QGridLayout* parameterLayout;
    QGroupBox* generalGroup;
    TovixTabWidget* tabWidget;
    TovixWidget* parameterPage;

private:
    void buildGeneralGroup();
    void buildChainPages();
    void buildInputDiagram();
    void buildOutputDiagram();

    TovixAlgstructCommonCalibpowerGui* m_pCalibration = nullptr;
    TabAlgstructCommonEqualizerPeak* m_pEqPeakIn = nullptr;
    TabAlgstructCommonEqualizerPeak* m_pEqPeakOut = nullptr;
    TabAlgstructCommonEqualizerFir* m_pEqFirIn = nullptr;
    TabAlgstructCommonEqualizerFir* m_pEqFirOut = nullptr;
    TabAlgoStructureTovixCommonAagc* m_pAagc = nullptr;
    TabAlgoStructureTovixSampleRateConversion2* m_pSrcIn = nullptr;
    TabAlgoStructureTovixSampleRateConversion2* m_pSrcOut = nullptr;
    TovixConnectionsCommonRingbufferGui* m_pRingIn = nullptr;
    TovixConnectionsCommonRingbufferGui* m_pRingOut = nullptr;
    IOAbstract* m_pDevice;  // not owned
    TabAlgoStructureCommonOverviewGui* m_pInputDiagram = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOutputDiagram = nullptr;
    TovixWidget* m_pParentTovixWidget;  // not owned
};

#endif
