#ifndef TOVIX_GUI_UWSIGPRO_GPS_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_GPS_ALGSTRUCT_H
// Parameter object of the GPS module: "gps_asynch.ini" written from the live
// module struct, registered as "   Gps asynch".  No signals, no plot
// category.  Built by the underwater family's object when the GPS module is
// enabled; the struct must outlive it.  GUI thread (or the start-up job).

#include <QString>

#include "ini/config_ini.h"

struct tTovixAlgCoreUwsigproGps;

class TovixAlgstructUwsigproGps final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructUwsigproGps(tTovixAlgCoreUwsigproGps* psGps);
    ~TovixAlgstructUwsigproGps();
    TovixAlgstructUwsigproGps(const TovixAlgstructUwsigproGps&) = delete;
    TovixAlgstructUwsigproGps& operator=(const TovixAlgstructUwsigproGps&) = delete;

    // Header, "Module activation" with the switch, "Parameters" with the
    // folders (quoted), the track length, the smoothing switch and the map
    // views' tile sources.
    QString generateIniText() const override;

private:
    tTovixAlgCoreUwsigproGps* psGps;  // not owned
};

#endif
