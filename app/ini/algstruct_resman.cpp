// resman.ini text and the complexity-profiler plots.

#include "app/ini/algstruct_resman.h"

#include "core/runtime/memman.h"
#include "core/runtime/param_table.h"
#include "core/runtime/profiler.h"
#include "core/runtime/resman.h"
#include "core/runtime/sal.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_scenario.h"

// Puts the resource management settings into the text of resman.ini and offers the last time of
// the profiler records as plotter signals. The constructor registers the INI file, opens a memory
// context for the signals and walks the profiler's linked records, adding each one to a scenario.
// That context is the state the methods share: the destructor closes it, and profilerContext hands
// it out. The INI text does not depend on it, as it is built from the core's current settings at
// each call.
struct TovixAlgstructResman::Plots
{
    tTovixAlgCoreMemManagement* psProfilerMem = nullptr;
};

TovixAlgstructResman::TovixAlgstructResman(tTovixAlgCoreMemManagement* psMem, tTovixAlgCoreProfiler* psProfiler)
    : m_plots(new Plots)
{
    registerIniFile(this, QStringLiteral("Ressource management"), QStringLiteral("resman.ini"));
    m_plots->psProfilerMem = TovixAlgCoreMemmanInit(psMem, "Profiler", "Profiler");

    // The template tree keeps the scenario for the program's life.
    TovixPlotterScenario* scenario =
        new TovixPlotterScenario(QStringLiteral("Complexity profiler"), nullptr, true, nullptr);
    if (psProfiler != nullptr)
    {
        // One value per frame: frames per second from the first record's
        // frame period in µs.
        const int iPeriod = psProfiler->iFramePeriod > 0 ? psProfiler->iFramePeriod : 1;
        // A period of 10000 µs gives 100 values per second. The clamp to 1 above keeps a zero or
        // negative period from dividing by zero. All records use this one rate.
        const T_FLOAT fFramesPerSecond = 1000000.0f / static_cast<T_FLOAT>(iPeriod);
        for (tTovixAlgCoreProfiler* ps = psProfiler; ps != nullptr; ps = TovixAlgCoreProfilerGetNext(ps))
        {
            // The address of fLastTime is registered, not its value, and the same address names
            // the signal to the scenario below. A failed registration ends the walk: records
            // already added stay, later ones get no plot.
            if (TovixAlgCoreSalAddSignal(&ps->fLastTime, m_plots->psProfilerMem, ps->pcName, ps->pcDescription,
                                         fFramesPerSecond, 1, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                         TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                                         {{TOVIX_SAL_AXIS_FRAME, 1}}) != 0)
                break;
            // Without a context nothing is added to the scenario, but the walk goes on.
            if (m_plots->psProfilerMem != nullptr)
                scenario->addSignal(m_plots->psProfilerMem, &ps->fLastTime);
        }
    }
    // The fixed range from 0 to 1500 is set even when there is no profiler and the scenario stays
    // empty.
    scenario->setYAxisLinMin(0.0f);
    scenario->setYAxisLinMax(1500.0f);
}

TovixAlgstructResman::~TovixAlgstructResman()
{
    // Also drops the profiler signals registered in it.
    if (m_plots->psProfilerMem != nullptr)
        TovixAlgCoreMemmanDeinit(m_plots->psProfilerMem);
}

// The context stays owned by this object, so the pointer must not be used after its destruction.
// It can be null.
tTovixAlgCoreMemManagement* TovixAlgstructResman::profilerContext() const
{
    return m_plots->psProfilerMem;
}

QString TovixAlgstructResman::generateIniText() const
{
    const tTovixAlgCoreResmanSettings* ps = TovixAlgCoreResmanGetSettings();
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreResmanGetTable();
    const QString crlf = iniLineBreaks(1);
    const QString indent = QStringLiteral("      ");
    const QString gap = indent + QStringLiteral("%") + crlf;
    // Comment line, then the key padded so that the value starts at the column.
    auto entry = [&](const char* pcComment, const char* pcKey, int iColumn) {
        // The key is looked up by name in the settings table, so its spelling here has to match
        // the table's.
        return indent + QStringLiteral("% --- ") + QString::fromUtf8(pcComment) + crlf + indent +
               iniKeyPadding(QString::fromLatin1(pcKey), iColumn) + iniParamValueText(psTable, pcKey, ps) + crlf;
    };

    QString text = iniFileHeader(QStringLiteral("Settings of the ressource management"));
    text += crlf;
    text += iniSectionHeader(QString(), QStringLiteral("Enable ressource management modules"));
    // Column 19 leaves room for the longest key of this section, bProfilerEnabled with 16
    // characters, so that the values line up.
    text += entry("Enable or disable memory manager", "bMemmanEnabled", 19) + gap;
    text += entry("Enable or disable complexity profiler", "bProfilerEnabled", 19) + gap;
    text += entry("Enable or disable signal abstraction layer", "bSalEnabled", 19) + gap;
    text += entry("Enable or disable job management", "bJobmanEnabled", 19) + crlf;
    text += iniSectionHeader(QString(), QStringLiteral("Heap corruption detection settings"));
    // The keys here have 30 and 31 characters, hence the wider column 36.
    text += entry("Number of bytes for HCD pattern before and after the actual data (default: 4)",
                  "iHeapCorruptionDetectionLength", 36) +
            gap;
    text += entry("Bit pattern for HCD (0-255, default: 210 = 0xD2)", "cHeapCorruptionDetectionPattern", 36) + gap;
    return text;
}
