#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_SPEECHTHERAPY_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_SPEECHTHERAPY_ALGSTRUCT_H
// Parameter object of the Parkinson speech therapy: registers
// "speechtherapy.ini", makes the category "Speech Therapy" with the
// n-puzzle's and the generator's parameter objects, and writes the whole
// file from the live records.  The n-puzzle switch is written as
// "bNPuzzleEnabled", the key the module reads.  The core structs must
// outlive the object.
#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonSiggen;
class TovixAlgstructCommonSigsel;
class TovixAlgstructLogoParkSpeechtherapyNpuzzle;
class TovixPlotterCategory;
struct tTovixAlgCoreLogoParkSpeechtherapy;

class TovixAlgstructLogoParkSpeechtherapy : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructLogoParkSpeechtherapy(tTovixAlgCoreLogoParkSpeechtherapy* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructLogoParkSpeechtherapy();
    QString generateIniText() const override;
    QString iniText(const QDateTime& when) const;
    TovixAlgstructLogoParkSpeechtherapyNpuzzle* npuzzle() const { return m_pNpuzzle.get(); }

private:
    tTovixAlgCoreLogoParkSpeechtherapy* m_ps;      // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    std::unique_ptr<TovixAlgstructLogoParkSpeechtherapyNpuzzle> m_pNpuzzle;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
};

#endif
