#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKSIGPRO_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKSIGPRO_ALGSTRUCT_H
// Parameter object of the Parkinson top: registers "parksigpro.ini", makes
// the plot category "Parkinson signal analysis" and the parameter objects
// of the switched-on children, and writes the whole file from the live
// structs: the start-up flag, the switches (the training page's too, so a
// saved file keeps it), the report switch and the children's sections.
// GUI thread; the core structs must outlive the object.
#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

class TovixAlgstructCommonSiggen;
class TovixAlgstructCommonSigsel;
class TovixAlgstructLogoParkMan;
class TovixAlgstructLogoParkPreproc;
class TovixAlgstructLogoParkRec;
class TovixAlgstructLogoParkSigana;
class TovixAlgstructLogoParkSpeechtherapy;
class TovixPlotterCategory;
struct tTovixAlgCoreLogoPark;

class TovixAlgstructLogoPark final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructLogoPark(tTovixAlgCoreLogoPark* ps, TovixPlotterCategory* pParent);
    ~TovixAlgstructLogoPark();
    TovixAlgstructLogoPark(const TovixAlgstructLogoPark&) = delete;
    TovixAlgstructLogoPark& operator=(const TovixAlgstructLogoPark&) = delete;

    QString generateIniText() const override;
    QString iniText(const QDateTime& when) const;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructLogoParkSpeechtherapy* speechtherapy() const { return m_pSpeechtherapy.get(); }
    TovixAlgstructLogoParkSigana* sigana() const { return m_pSigana.get(); }
    TovixAlgstructLogoParkPreproc* preproc() const { return m_pPreproc.get(); }
    TovixAlgstructLogoParkRec* rec() const { return m_pRec.get(); }
    TovixAlgstructLogoParkMan* man() const { return m_pMan.get(); }

private:
    tTovixAlgCoreLogoPark* m_ps;                  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    std::unique_ptr<TovixAlgstructLogoParkSpeechtherapy> m_pSpeechtherapy;
    std::unique_ptr<TovixAlgstructLogoParkSigana> m_pSigana;
    std::unique_ptr<TovixAlgstructLogoParkPreproc> m_pPreproc;
    std::unique_ptr<TovixAlgstructLogoParkRec> m_pRec;
    std::unique_ptr<TovixAlgstructLogoParkMan> m_pMan;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigsel;
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggenMed;
};

#endif
