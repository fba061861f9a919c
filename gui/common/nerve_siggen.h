#ifndef TOVIX_GUI_COMMON_NERVE_SIGGEN_H
#define TOVIX_GUI_COMMON_NERVE_SIGGEN_H
// Nerve signal generator tab (amplitude and the scaled response over time)
// and parameter object with the generator's two INI lines.  GUI thread only;
// the module must outlive both.

#include <QString>
#include <vector>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class TovixGuiSpinBox;
class TovixStaticPlotVector;
struct tTovixAlgCoreCommonNerveSiggen;

class TabAlgoStructureTovixCommonNerveSiggen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNerveSiggen(tTovixAlgCoreCommonNerveSiggen* psNerve, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    TovixGuiSpinBox* amplitudeBox() const { return m_pAmplitude; }
    TovixStaticPlotVector* plot() const { return m_pPlot; }

public slots:
    // The response times the present amplitude.
    void updatePlot();

private:
    tTovixAlgCoreCommonNerveSiggen* m_psNerve;  // not owned
    TovixGuiSpinBox* m_pAmplitude = nullptr;
    TovixStaticPlotVector* m_pPlot = nullptr;
    std::vector<float> m_scaled;
};

class TovixAlgstructCommonNerveSiggen : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonNerveSiggen(tTovixAlgCoreCommonNerveSiggen* psNerve) : m_psNerve(psNerve) {}
    // "bActive" and "fAmplitude" under the generator's key, then an empty
    // line (the embedding module writes the heading).
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonNerveSiggen* m_psNerve;  // not owned
};

#endif
