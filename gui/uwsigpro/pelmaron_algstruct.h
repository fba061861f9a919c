#ifndef TOVIX_GUI_UWSIGPRO_PELMARON_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_PELMARON_ALGSTRUCT_H
// Parameter object of the recorded-ping reader: "pelmaron.ini" written from
// the live module struct.  Built by the family's object while the reader is
// enabled; the struct must outlive it.  Start-up job or GUI thread.

#include <QDateTime>
#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreUwsigproPelmaron;

class TovixAlgstructPelmaron final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructPelmaron(tTovixAlgCoreUwsigproPelmaron* psPelmaron);
    ~TovixAlgstructPelmaron();
    TovixAlgstructPelmaron(const TovixAlgstructPelmaron&) = delete;
    TovixAlgstructPelmaron& operator=(const TovixAlgstructPelmaron&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

private:
    tTovixAlgCoreUwsigproPelmaron* m_psPelmaron;  // not owned
};

#endif
