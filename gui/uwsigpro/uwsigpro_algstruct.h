#ifndef TOVIX_GUI_UWSIGPRO_UWSIGPRO_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_UWSIGPRO_ALGSTRUCT_H
// Parameter object of the underwater family's top: "uwsigpro.ini" written
// from the live module struct, the objects of the enabled children (ping
// reader, GPS, sonar, the underwater communication, the two
// target-detection selections) and the four signals of the top in the
// signal abstraction layer.  Built by the root
// parameter object while the family is enabled; the module struct must
// outlive it.  The set of children is fixed at construction, the text
// follows the live switches.  Start-up job or GUI thread.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreUwsigpro;
class TovixAlgstructCommonSigsel;
class TovixAlgstructPelmaron;
class TovixAlgstructSonar;
class TovixAlgstructUnderwaterCommunication;

class TovixAlgstructUwsigpro final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructUwsigpro(tTovixAlgCoreUwsigpro* psUwsigpro);
    ~TovixAlgstructUwsigpro();
    TovixAlgstructUwsigpro(const TovixAlgstructUwsigpro&) = delete;
    TovixAlgstructUwsigpro& operator=(const TovixAlgstructUwsigpro&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

    TovixAlgstructPelmaron* pelmaron() const { return m_pPelmaron.get(); }
    TovixAlgstructSonar* sonar() const { return m_pSonar.get(); }
    // The GPS module's object ("gps_asynch.ini"), or null.
    TovixAlgstructConfigIni* gps() const { return m_pGps.get(); }
    // The underwater communication's object
    // ("sonar_processing_underwatercommunication.ini"), or null.
    TovixAlgstructUnderwaterCommunication* communication() const { return m_pCommunication.get(); }
    TovixAlgstructCommonSigsel* sigselInputTarDetect() const { return m_pSigselInputTarDetect.get(); }
    TovixAlgstructCommonSigsel* sigselOutputTarDetect() const { return m_pSigselOutputTarDetect.get(); }
    // Signals registered before the first refused registration (0 to 4).
    int registeredSignals() const { return m_iSignals; }

private:
    tTovixAlgCoreUwsigpro* m_psUwsigpro;  // not owned
    std::unique_ptr<TovixAlgstructPelmaron> m_pPelmaron;
    // Held through its base: the shared pointer deletes it as what it was
    // made as.
    std::shared_ptr<TovixAlgstructConfigIni> m_pGps;
    std::unique_ptr<TovixAlgstructSonar> m_pSonar;
    std::unique_ptr<TovixAlgstructUnderwaterCommunication> m_pCommunication;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselInputTarDetect;
    std::unique_ptr<TovixAlgstructCommonSigsel> m_pSigselOutputTarDetect;
    int m_iSignals = 0;
};

#endif
