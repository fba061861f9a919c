#ifndef TOVIX_IO_COMMON_AAGC_H
#define TOVIX_IO_COMMON_AAGC_H

// Parameter object of a device's analog gain control: registers the
// module's signals for plotting (scenario "Automatic analog gain control"
// under the device's plot category, at the top of the plot tree without one)
// and writes the module's io.ini keys.  Created by the device base right
// after the module; the scenario belongs to the plot tree.

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreCommonAagc;
class TovixPlotterCategory;
class TovixPlotterScenario;

class TovixAlgstructCommonAagc final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCommonAagc(tTovixAlgCoreCommonAagc* psAagc, TovixPlotterCategory* pParent);
    ~TovixAlgstructCommonAagc() = default;
    TovixAlgstructCommonAagc(const TovixAlgstructCommonAagc&) = delete;
    TovixAlgstructCommonAagc& operator=(const TovixAlgstructCommonAagc&) = delete;

    // The module's keys under its context key, gains in dB, the decision
    // period in seconds, lines ended by CR LF.
    QString generateIniText() const override;
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreCommonAagc* m_psAagc;
    TovixPlotterScenario* m_pScenario = nullptr;
};

#endif
