#ifndef TOVIX_GUI_MEDSIGPRO_NEURO_NERVE_ANALYSIS_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_NEURO_NERVE_ANALYSIS_ALGSTRUCT_H
// Parameter objects of the nerve analysis: "neuro_nerve_analysis.ini" with
// every child's keys, and the plot registrations of the buffers.  GUI
// thread only; the core structs must outlive the objects.
#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonBiquad;
class TovixAlgstructCommonSiggenTriggen;
class TovixAlgstructCommonSigsel;
class TovixPlotterCategory;
struct tTovixAlgCoreNeuroNerveAnalysis;
struct tTovixAlgCoreNeuroNerveAnalysisAveraging;
struct tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed;
struct tTovixAlgCoreNeuroNerveAnalysisPreprocessing;

class TovixAlgstructNerveAnalysisPreprocessing : public TovixAlgstructConfigIni
{
public:
    // Category "Preprocessing" under pParent with the ENG and MNG buffers.
    TovixAlgstructNerveAnalysisPreprocessing(tTovixAlgCoreNeuroNerveAnalysisPreprocessing* ps,
                                             TovixPlotterCategory* pParent);
    ~TovixAlgstructNerveAnalysisPreprocessing();
    // The pre-processing's section: the switches, the low-pass cascade under
    // "Prepro." and the notch values.
    QString generateIniText() const override;

private:
    tTovixAlgCoreNeuroNerveAnalysisPreprocessing* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructCommonBiquad> m_pLowpass;
};

class TovixAlgstructNerveAnalysisAveraging : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructNerveAnalysisAveraging(tTovixAlgCoreNeuroNerveAnalysisAveraging* ps, TovixPlotterCategory* pParent);
    // Empty: the nerve analysis writes the averaging's keys.
    QString generateIniText() const override { return QString(); }
    int registeredSignals() const { return m_iRegistered; }

private:
    int m_iRegistered = 0;
};

class TovixAlgstructNerveconductionspeed : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructNerveconductionspeed(tTovixAlgCoreNeuroNerveAnalysisNerveconductionspeed* ps,
                                       TovixPlotterCategory* pParent);
    ~TovixAlgstructNerveconductionspeed();
    // Empty: the nerve analysis writes the module's keys and its selection.
    QString generateIniText() const override { return QString(); }
    // Section writer of the signal selection; null without a selection.
    const TovixAlgstructCommonSigsel* sigsel() const { return m_pSigsel.get(); }

private:
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
};

class TovixAlgstructNerveAnalysis : public TovixAlgstructConfigIni
{
public:
    // Registers "neuro_nerve_analysis.ini", creates the category "Nerve
    // analysis" under pParent, the children's objects and the signals.
    TovixAlgstructNerveAnalysis(tTovixAlgCoreNeuroNerveAnalysis* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructNerveAnalysis();
    QString generateIniText() const override;
    // The text with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;
    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    tTovixAlgCoreNeuroNerveAnalysis* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructNerveAnalysisPreprocessing> m_pPrepro;
    std::unique_ptr<TovixAlgstructCommonSiggenTriggen> m_pTriggen;
    std::unique_ptr<TovixAlgstructNerveAnalysisAveraging> m_pAveraging;
    std::unique_ptr<TovixAlgstructNerveconductionspeed> m_pSpeed;
};

#endif
