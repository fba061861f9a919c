#ifndef TOVIX_GUI_COMMON_SPECTRALWGT_H
#define TOVIX_GUI_COMMON_SPECTRALWGT_H

// GUI side of the spectral weighting (core/common/spectralwgt.h): the tab
// that selects the A, B or C curve and plots it in dB, and the parameter
// object whose INI text carries the module's activation and curve.  A
// family that owns a weighting builds both with the module struct.

#include <QString>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "ini/config_ini.h"

class QComboBox;
class QLabel;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonSpectralwgt;

class TabAlgostructTovixCommonSpectralwgt : public TovixWidget
{
    Q_OBJECT
public:
    // Page "qrc:/res/gui_pc_common_spectweighting.html".  The module must
    // outlive the tab.
    TabAlgostructTovixCommonSpectralwgt(tTovixAlgCoreCommonSpectralwgt* psWgt, T_FLOAT fSampleRate,
                                        TovixWidget* pParentTovixWidget, QWidget* pParent);

    QComboBox* weightingBox() const { return m_pWeighting; }
    QComboBox* scalingBox() const { return m_pScaling; }
    QLabel* subbandLabel() const { return m_pSubbands; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    void updateAnaPlot();

private:
    tTovixAlgCoreCommonSpectralwgt* m_psWgt;  // not owned
    T_FLOAT m_fSampleRate;
    QLabel* m_pSubbands;
    QComboBox* m_pWeighting;
    QComboBox* m_pScaling;
    TovixStaticPlotVector* m_pPlot;
};

// INI text of one weighting, for its owner's file; it registers no file and
// no plot category of its own.
class TovixAlgstructCommonSpectralwgt : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonSpectralwgt(tTovixAlgCoreCommonSpectralwgt* psWgt) : m_psWgt(psWgt) {}
    ~TovixAlgstructCommonSpectralwgt() = default;

    // The activation and the selected curve under the module's key (the
    // family's prefix + "Spectralwgt"), indented by three blanks, CR LF.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonSpectralwgt* m_psWgt;  // not owned
};

#endif
