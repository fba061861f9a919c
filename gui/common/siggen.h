#ifndef TOVIX_GUI_COMMON_SIGGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_H
// Signal generator tab and parameter object.  The parameter object holds the parameter objects of the
// sources that exist and returns the generator's INI text, which the
// embedding family's parameter object inserts into its own file (the
// generator has none of its own).  GUI thread only; the generator must
// outlive the object.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "app/widgets/tovix_widget.h"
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
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonMixmatrix;
class TabAlgoStructureTovixCommonSiggenChirpgen;
class TabAlgoStructureTovixCommonSiggenColoredNoisegen;
class TabAlgoStructureTovixCommonSiggenDcgen;
class TabAlgoStructureTovixCommonSiggenSingen;
class TabAlgoStructureTovixCommonSiggenTriggen;
class TabAlgoStructureTovixCommonWavreader;

// The noise sub-tab: one biquad page per noise channel.
class TabAlgoStructureTovixCommonNoise : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonNoise(TovixWidget* pParentTovixWidget, QWidget* pParent);
    void addGeneratorTab(QWidget* pPage, const QString& qTitle);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    TovixTabWidget* m_pTabs;
};

// The generator's tab: a block diagram "Main" with one block per source and
// the mixing matrix, then one sub-tab per source that exists.
class TabAlgoStructureTovixCommonSiggen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggen(tTovixAlgCoreCommonSiggen* psSiggen, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonMixmatrix* mixmatrixTab() const { return m_pMixmatrix; }
    TabAlgoStructureTovixCommonWavreader* wavreaderTab() const { return m_pWavreader; }
    TabAlgoStructureTovixCommonNoise* noiseTab() const { return m_pNoise; }
    TabAlgoStructureTovixCommonSiggenSingen* singenTab() const { return m_pSingen; }
    // Names of the matrix inputs, in row order ("Wave 0", "Sine 0", ...).
    const QStringList& inputNames() const { return m_inputNames; }

public slots:
    // A path whose first section is the sine generator's key goes to the
    // sine tab; other paths are ignored.
    void handleUpdateRequest(const QString& qPath);

private:
    void buildOverviewPage();
    tTovixAlgCoreCommonSiggen* m_psSiggen;  // not owned
    TovixTabWidget* m_pTabs;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonMixmatrix* m_pMixmatrix = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreader = nullptr;
    TabAlgoStructureTovixCommonSiggenSingen* m_pSingen = nullptr;
    TabAlgoStructureTovixCommonSiggenDcgen* m_pDcgen = nullptr;
    TabAlgoStructureTovixCommonSiggenTriggen* m_pTriggen = nullptr;
    TabAlgoStructureTovixCommonSiggenChirpgen* m_pChirpgen = nullptr;
    TabAlgoStructureTovixCommonNoise* m_pNoise = nullptr;
    TabAlgoStructureTovixCommonSiggenColoredNoisegen* m_pColoredNoise = nullptr;
    QStringList m_inputNames;
};

class TovixAlgstructCommonSiggen final : public TovixAlgstructConfigIni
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
