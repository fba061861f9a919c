#ifndef TOVIX_GUI_SYSEVAL_COMSYS_ALGSTRUCT_H
#define TOVIX_GUI_SYSEVAL_COMSYS_ALGSTRUCT_H

// Parameter object of the communication-system evaluation: registers
// comsys.ini and writes it from the live module (activation, answering
// machine, sub-module switches, then the detector's, the recording
// control's and the playback's settings for the sub-modules that exist, the
// playback's signal generator included).  GUI thread only; the module must
// outlive the object.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreSysevalComsys;
class TovixAlgstructCommonSiggen;

class TovixAlgstructSysevalComsys final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSysevalComsys(tTovixAlgCoreSysevalComsys* psComsys);
    ~TovixAlgstructSysevalComsys();
    TovixAlgstructSysevalComsys(const TovixAlgstructSysevalComsys&) = delete;
    TovixAlgstructSysevalComsys& operator=(const TovixAlgstructSysevalComsys&) = delete;

    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

private:
    tTovixAlgCoreSysevalComsys* m_psComsys;  // not owned
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
};

#endif
