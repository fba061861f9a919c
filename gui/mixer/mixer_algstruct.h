#ifndef TOVIX_GUI_MIXER_MIXER_ALGSTRUCT_H
#define TOVIX_GUI_MIXER_MIXER_ALGSTRUCT_H

// Parameter object of the mixer and amplifier simulation: registers
// mixer.ini and writes it from the live mixer (switches, output switches,
// route switches and gains of every input group, the generator's included,
// then the embedded generator's section).  No plot signals.  GUI thread only;
// the mixer must outlive the object.

#include <QDateTime>
#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMixer;
class TovixAlgstructCommonSiggen;

class TovixAlgstructMixer final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructMixer(tTovixAlgCoreMixer* psMixer);
    ~TovixAlgstructMixer();
    TovixAlgstructMixer(const TovixAlgstructMixer&) = delete;
    TovixAlgstructMixer& operator=(const TovixAlgstructMixer&) = delete;

    QString generateIniText() const override;
    // The same with a given generation time (tests).
    QString generateIniText(const QDateTime& when) const;

private:
    tTovixAlgCoreMixer* m_psMixer;  // not owned
    std::unique_ptr<TovixAlgstructCommonSiggen> m_pSiggen;
};

#endif
