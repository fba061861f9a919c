#ifndef TOVIX_GUI_COMMON_SIGGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_H
// Signal generator parameter object: holds the parameter objects of the
// sources that exist and returns the generator's INI text, which the
// embedding family's parameter object inserts into its own file (the
// generator has none of its own).  GUI thread only; the generator must
// outlive the object.

#include <QString>
#include <memory>
#include <vector>

#include "ini/config_ini.h"

class TovixPlotterCategory;
class TovixAlgstructCommonBiquad;
class TovixAlgstructCommonSiggenChirpgen;
class TovixAlgstructCommonSiggenColoredNoisegen;
class TovixAlgstructCommonSiggenDcgen;
class TovixAlgstructCommonSiggenSingen;
class TovixAlgstructCommonSiggenTriggen;
class TovixAlgstructCommonWavreader;
struct tTovixAlgCoreCommonSiggen;

class TovixAlgstructCommonSiggen : public TovixAlgstructConfigIni
{
public:
    // pCategory is passed on to the coloured-noise parameter object only.
    TovixAlgstructCommonSiggen(tTovixAlgCoreCommonSiggen* psSiggen, TovixPlotterCategory* pCategory);
    ~TovixAlgstructCommonSiggen();
    // The general keys, then the sections of the sine, wave reader, DC,
    // trigger, chirp, noise, coloured-noise and mixing-matrix children;
    // read back by the generator's init.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonSiggen* m_psSiggen;  // not owned
    std::unique_ptr<TovixAlgstructCommonSiggenSingen> m_pSingen;
    std::unique_ptr<TovixAlgstructCommonSiggenDcgen> m_pDcgen;
    std::unique_ptr<TovixAlgstructCommonSiggenTriggen> m_pTriggen;
    std::unique_ptr<TovixAlgstructCommonSiggenChirpgen> m_pChirpgen;
    std::unique_ptr<TovixAlgstructCommonWavreader> m_pWavreader;
    std::vector<std::unique_ptr<TovixAlgstructCommonBiquad>> m_noise;
    std::unique_ptr<TovixAlgstructCommonSiggenColoredNoisegen> m_pColoredNoisegen;
};

#endif
