#ifndef TOVIX_GUI_SYSEVAL_SYSEVAL_ALGSTRUCT_H
#define TOVIX_GUI_SYSEVAL_SYSEVAL_ALGSTRUCT_H

// Parameter objects of the system evaluation: the top's (registers
// syseval.ini, creates the "System evaluation" plot category and the objects
// of the evaluations that exist) and the speech-communication evaluation's
// (registers syseval_spchcomsys.ini).  Both write their files from the live
// records.  GUI thread only; the records must outlive the objects.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSyseval;
struct tTovixAlgCoreSysevalSpchcomsys;
class TovixAlgstructCommonSigsel;
class TovixAlgstructSysevalComsys;
class TovixPlotterCategory;

class TovixAlgstructSysevalSpchcomsys final : public TovixAlgstructConfigIni
{
public:
    // Its plot category goes under pParent (null: none is created).
    TovixAlgstructSysevalSpchcomsys(tTovixAlgCoreSysevalSpchcomsys* psSpchcomsys, TovixPlotterCategory* pParent);
    ~TovixAlgstructSysevalSpchcomsys();
    TovixAlgstructSysevalSpchcomsys(const TovixAlgstructSysevalSpchcomsys&) = delete;
    TovixAlgstructSysevalSpchcomsys& operator=(const TovixAlgstructSysevalSpchcomsys&) = delete;

    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

private:
    tTovixAlgCoreSysevalSpchcomsys* m_psSpchcomsys;  // not owned
};

class TovixAlgstructSyseval final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSyseval(tTovixAlgCoreSyseval* psSyseval);
    // Frees only its own objects: the plot category stays in the plot tree.
    ~TovixAlgstructSyseval();
    TovixAlgstructSyseval(const TovixAlgstructSyseval&) = delete;
    TovixAlgstructSyseval& operator=(const TovixAlgstructSyseval&) = delete;

    QString generateIniText() const override;
    QString generateIniText(const QDateTime& when) const;

    TovixPlotterCategory* category() const { return m_pCategory; }
    TovixAlgstructSysevalComsys* comsys() const { return m_pComsys.get(); }
    TovixAlgstructSysevalSpchcomsys* spchcomsys() const { return m_pSpchcomsys.get(); }

private:
    tTovixAlgCoreSyseval* m_psSyseval;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    std::unique_ptr<TovixAlgstructSysevalComsys> m_pComsys;
    std::unique_ptr<TovixAlgstructSysevalSpchcomsys> m_pSpchcomsys;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselPhoneDown;
};

#endif
