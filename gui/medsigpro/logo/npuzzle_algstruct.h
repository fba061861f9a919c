#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_NPUZZLE_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_NPUZZLE_ALGSTRUCT_H
// Parameter object of the n-puzzle vowel recognition: registers
// "npuzzle.ini", puts the smoothed spectrum and the codebook into the plot
// tree, completes empty reference names with the configuration folder and
// trains the codebook once (on the init job, before processing starts), and
// writes the whole "npuzzle.ini" from the live records.  The core structs
// must outlive the object.
#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonNoiseest;
class TovixAlgstructCommonPitchest;
class TovixAlgstructCommonSpectralwgt;
class TovixPlotterCategory;
class TovixPlotterScenario;
struct tTovixAlgCoreLogoParkSpeechtherapyNpuzzle;
struct tTovixAlgCoreLogoParkNpuzzleVowelrecognition;

class TovixAlgstructLogoParkNpuzzleVowelrecognition
{
public:
    explicit TovixAlgstructLogoParkNpuzzleVowelrecognition(tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps)
        : m_ps(ps)
    {
    }
    // The thresholds, the reference names and the recorder's times, every
    // line but the empty ones behind the indent.
    QString writeNpuzzleVowelrecognitionIniSection(const QString& indent) const;

private:
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* m_ps;  // not owned
};

class TovixAlgstructLogoParkSpeechtherapyNpuzzle : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructLogoParkSpeechtherapyNpuzzle(tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps,
                                               TovixPlotterCategory* pParent);
    ~TovixAlgstructLogoParkSpeechtherapyNpuzzle();
    QString generateIniText() const override;
    // The text with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;
    // Signals registered: 0, 1 (the smoothed spectrum) or 2 (and the codebook).
    int registeredSignals() const { return m_iRegistered; }
    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixPlotterScenario* scenario() const { return m_pScenario; }

private:
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* m_ps;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;      // owned by the plot tree
    TovixPlotterScenario* m_pScenario = nullptr;      // owned by the plot tree
    std::unique_ptr<TovixAlgstructCommonNoiseest> m_pNoiseest;
    std::unique_ptr<TovixAlgstructCommonPitchest> m_pPitchest;
    std::unique_ptr<TovixAlgstructCommonSpectralwgt> m_pSpectralwgt;
    std::unique_ptr<TovixAlgstructLogoParkNpuzzleVowelrecognition> m_pVowelrecognition;
    int m_iRegistered = 0;
};

#endif
