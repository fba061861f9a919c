#ifndef TOVIX_GUI_MEDSIGPRO_CARDIO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_CARDIO_ALGSTRUCT_H
// Parameter objects of the cardiology tree: "medsigpro_cardio.ini" written
// from the live module structs (one nested text, each level indented
// further, CR LF line ends) and the plot registrations of the cardiology
// buffers.  TovixAlgstructCardio owns the file; every other object only
// gives its part of the text.  Children exist when their module's switch
// was set and its struct exists when the tree is built; later switch
// changes add or remove nothing.  A failed plot registration ends that
// object's registrations (its scenarios stay empty); its text still works.
// GUI thread (or the start-up job); the module structs must outlive the
// objects.  No object talks to the tabs.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreCardio;
struct tTovixAlgCoreCardioSigpro;
struct tTovixAlgCoreCardioPrepro;
struct tTovixAlgCoreCardioFeatureextraction;
struct tTovixAlgCoreCardioAveraging;
struct tTovixAlgCoreCardioRwaveanalysis;
struct tTovixAlgCoreCardioParameterExtraction;
struct tTovixAlgCoreCardioRwavdet;
struct tTovixAlgCoreCardioRwavdetThresh;
struct tTovixAlgCoreCardioRwavdetAdaptthresh;
class TovixAlgstructCardioSigProRep;
class TovixAlgstructCommonHistogram;
class TovixAlgstructCommonSigsel;
class TovixPlotterCategory;
class TovixPlotterScenario;

// ------------------------------------------------------ R-wave detection

class TovixAlgstructRwavdetThresh final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructRwavdetThresh(tTovixAlgCoreCardioRwavdetThresh* psThresh, TovixPlotterCategory* pParent);
    // Twelve blanks, K bActive; empty line; K fThreshold.
    QString generateIniText() const override;
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreCardioRwavdetThresh* m_ps;  // not owned
    bool m_bSignals = false;
};

class TovixAlgstructRwavdetAdaptthresh final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructRwavdetAdaptthresh(tTovixAlgCoreCardioRwavdetAdaptthresh* psAdapt, TovixPlotterCategory* pParent);
    // Twelve blanks: bActive; empty line; the six parameters and the peak switch.
    QString generateIniText() const override;
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreCardioRwavdetAdaptthresh* m_ps;  // not owned
    bool m_bSignals = false;
};

class TovixAlgstructRwavdet final : public TovixAlgstructConfigIni
{
public:
    // pParent: the feature extraction's scenario.
    TovixAlgstructRwavdet(tTovixAlgCoreCardioRwavdet* psRwavdet, TovixPlotterCategory* pParent);
    ~TovixAlgstructRwavdet();
    TovixAlgstructRwavdet(const TovixAlgstructRwavdet&) = delete;
    TovixAlgstructRwavdet& operator=(const TovixAlgstructRwavdet&) = delete;
    // Eight blanks: the four switches; the children's blocks at twelve.
    QString generateIniText() const override;

    TovixAlgstructRwavdetThresh* thresh() const { return m_pThresh.get(); }
    TovixAlgstructRwavdetAdaptthresh* adaptthresh() const { return m_pAdapt.get(); }
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreCardioRwavdet* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructRwavdetThresh> m_pThresh;
    std::unique_ptr<TovixAlgstructRwavdetAdaptthresh> m_pAdapt;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    bool m_bSignals = false;
};

// ------------------------------------- averaging, R-wave analysis, HRV

class TovixAlgstructCardioAveraging final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCardioAveraging(tTovixAlgCoreCardioAveraging* psAveraging, TovixPlotterCategory* pParent);
    // Eight blanks, keys padded to 38, floats with up to 10 decimals, one
    // averaging type per ME channel; then each delay line that is off or
    // has rows off their default (its switch and those rows).
    QString generateIniText() const override;
    // Registrations made (all of them: the count of the table).
    int signalsRegistered() const { return m_iRegistered; }

private:
    tTovixAlgCoreCardioAveraging* m_ps;  // not owned
    int m_iRegistered = 0;
};

class TovixAlgstructCardioParameterExtraction final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCardioParameterExtraction(tTovixAlgCoreCardioParameterExtraction* psExtraction)
        : m_ps(psExtraction)
    {
    }
    // Four blanks, K bActive; empty line.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCardioParameterExtraction* m_ps;  // not owned
};

class TovixAlgstructRwaveanalysis final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructRwaveanalysis(tTovixAlgCoreCardioRwaveanalysis* psAnalysis);
    ~TovixAlgstructRwaveanalysis();
    TovixAlgstructRwaveanalysis(const TovixAlgstructRwaveanalysis&) = delete;
    TovixAlgstructRwaveanalysis& operator=(const TovixAlgstructRwaveanalysis&) = delete;
    // Eight blanks, keys padded to 22; the histograms and the parameter
    // extraction in blocks at four.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCardioRwaveanalysis* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonHistogram> m_pRrHistogram;
    std::unique_ptr<TovixAlgstructCommonHistogram> m_pBpmHistogram;
    std::unique_ptr<TovixAlgstructCardioParameterExtraction> m_pExtraction;
};

class TovixAlgstructCardioFeatureextraction final : public TovixAlgstructConfigIni
{
public:
    // pParent: the category "Cardiological signal processing".
    TovixAlgstructCardioFeatureextraction(tTovixAlgCoreCardioFeatureextraction* psFeature,
                                          TovixPlotterCategory* pParent);
    ~TovixAlgstructCardioFeatureextraction();
    TovixAlgstructCardioFeatureextraction(const TovixAlgstructCardioFeatureextraction&) = delete;
    TovixAlgstructCardioFeatureextraction& operator=(const TovixAlgstructCardioFeatureextraction&) = delete;
    // The averaging, R-wave detection and R-wave analysis blocks, then the
    // ME and R-wave channel selections (eight blanks); the module's own
    // switches are not written.
    QString generateIniText() const override;

    TovixAlgstructRwavdet* rwavdet() const { return m_pRwavdet.get(); }
    TovixAlgstructCardioAveraging* averaging() const { return m_pAveraging.get(); }
    bool signalsRegistered() const { return m_bSignals; }

private:
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pRwaveSigsel;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pMeSigsel;
    std::unique_ptr<TovixAlgstructRwavdet> m_pRwavdet;
    std::unique_ptr<TovixAlgstructRwaveanalysis> m_pAnalysis;
    std::unique_ptr<TovixAlgstructCardioAveraging> m_pAveraging;
    bool m_bSignals = false;
};

// ------------------------------------------------ container, top

class TovixAlgstructCardioSigProPrepro final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCardioSigProPrepro(tTovixAlgCoreCardioPrepro* psPrepro, TovixPlotterCategory* pParent);
    // Four blanks: bActive; the three switches, the section counts and the
    // cutoffs as the cascades hold them now (the module's own values where a
    // cascade does not exist).
    QString generateIniText() const override;
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreCardioPrepro* m_ps;  // not owned
    bool m_bSignals = false;
};

class TovixAlgstructCardioSigpro final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructCardioSigpro(tTovixAlgCoreCardioSigpro* psSigpro, TovixPlotterCategory* pParent);
    ~TovixAlgstructCardioSigpro();
    TovixAlgstructCardioSigpro(const TovixAlgstructCardioSigpro&) = delete;
    TovixAlgstructCardioSigpro& operator=(const TovixAlgstructCardioSigpro&) = delete;
    // Four blanks: the four switches, then a block per present child.
    QString generateIniText() const override;

    TovixAlgstructCardioSigProPrepro* prepro() const { return m_pPrepro.get(); }
    TovixAlgstructCardioFeatureextraction* featureextraction() const { return m_pFeature.get(); }
    TovixAlgstructCardioSigProRep* report() const { return m_pReport.get(); }

private:
    tTovixAlgCoreCardioSigpro* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCardioSigProPrepro> m_pPrepro;
    std::unique_ptr<TovixAlgstructCardioFeatureextraction> m_pFeature;
    std::unique_ptr<TovixAlgstructCardioSigProRep> m_pReport;
};

class TovixAlgstructCardio final : public TovixAlgstructConfigIni
{
public:
    // Registers "medsigpro_cardio.ini" as "   Cardio signal processing".
    // pParent: the category the medical root gives (null: top level).
    TovixAlgstructCardio(tTovixAlgCoreCardio* psCardio, TovixPlotterCategory* pParent);
    ~TovixAlgstructCardio();
    TovixAlgstructCardio(const TovixAlgstructCardio&) = delete;
    TovixAlgstructCardio& operator=(const TovixAlgstructCardio&) = delete;

    // The whole file, its header dated now.
    QString generateIniText() const override;
    // The same with the header dated `when` (the golden texts).
    QString iniText(const QDateTime& when) const;

    TovixAlgstructCardioSigpro* sigpro() const { return m_pSigpro.get(); }
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreCardio* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCardioSigpro> m_pSigpro;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselEnhMedIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMicIn;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselLspOut;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselMedOut;
    bool m_bSignals = false;
};

// Float text of the averaging's lines: the float's shortest decimal in fixed
// point with at most 10 decimals, trailing zeros and a trailing point removed
// (0.5 -> "0.5", 5.0 -> "5", 0.2f -> "0.2"); never "nan" (written 0 with a
// warning).
QString cardioTrimmedFloatText(float value);

#endif
