#ifndef TOVIX_APP_INI_ALGSTRUCT_RESMAN_H
#define TOVIX_APP_INI_ALGSTRUCT_RESMAN_H

// Parameter object of the resource-management settings: writes resman.ini
// from the process-wide settings, and offers the last measured time of every
// profiler record (from the core's record on, along the profiler's list) for
// plotting in the scenario "Complexity profiler".  Built and deleted by the
// root parameter object.

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreMemManagement;
struct tTovixAlgCoreProfiler;

class TovixAlgstructResman final : public TovixAlgstructConfigIni
{
public:
    // psMem and psProfiler: the core's context and profiler record.
    TovixAlgstructResman(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler);
    ~TovixAlgstructResman();

    TovixAlgstructResman(const TovixAlgstructResman&) = delete;
    TovixAlgstructResman& operator=(const TovixAlgstructResman&) = delete;

    QString generateIniText() const override;

    // Context "Profiler" that holds the profiler signals (null when it could
    // not be created).
    tTovixAlgCoreMemManagement* profilerContext() const;

private:
    struct Plots;  // the "Profiler" context of the plots

    std::unique_ptr<Plots> m_plots;
};

#endif
