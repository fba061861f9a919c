// Plotter files: the settings keys read when a plotter window's settings
// are made, then the whole file read into a copy of the plot tree (current
// scenario, per-scenario axes and lengths, channels with their signals,
// dimension selections, gains, colours and labels), every value checked
// against its range; then the tree is written out again.

#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/sal.h"
#include "fuzz_support.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The template tree of the tests' plotter file: two scenarios over a 2-D
// float buffer and a complex spectrum, and an empty folder.
void buildTemplateTree()
{
    tovixfuzz::quietMessages();
    static char folder[256];
    std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
    TovixAlgCoreGetGlobals()->pcConfigPath = folder;

    tTovixAlgCoreMemManagement* psMem = TovixAlgCoreMemmanInit(nullptr, "PlotFuzz", "Plotter file fuzzing");
    void* x = nullptr;
    TovixAlgCoreMemmanAlloc2D(&x, 4, 64, sizeof(float), "ppfX", psMem);
    TovixAlgCoreSalAddSignal(x, psMem, "ppfX", "X", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                             TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME,
                             {{TOVIX_SAL_AXIS_CHANNEL, 4}, {TOVIX_SAL_AXIS_SAMPLE, 64}});
    void* spec = nullptr;
    TovixAlgCoreMemmanAlloc2D(&spec, 2, 33, sizeof(tTovixAlgCoreComplex), "ppcSpec", psMem);
    TovixAlgCoreSalAddSignal(spec, psMem, "ppcSpec", "Spectrum", 44100.0f, 64, TOVIX_SAL_KIND_SIGNAL,
                             TOVIX_SAL_TYPE_COMPLEX, TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_FREQUENCY,
                             {{TOVIX_SAL_AXIS_CHANNEL, 2}, {TOVIX_SAL_AXIS_SUBBAND, 33}});
    TovixPlotterCategory* main = new TovixPlotterCategory("Tovix main signals", nullptr, true, nullptr);
    TovixPlotterScenario* in = new TovixPlotterScenario("Input signals", main, true, nullptr);
    in->addSignal(psMem, x);
    in->addSignal(psMem, spec);
    TovixPlotterScenario* other = new TovixPlotterScenario("Spectra", main, true, nullptr);
    other->addSignal(psMem, spec);
    new TovixPlotterCategory("Empty folder", nullptr, true, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialised = (buildTemplateTree(), true);
    (void)initialised;
    tovixfuzz::writeInput("plotter_fuzz.ini", data, size);

    std::unique_ptr<TovixPlotterCategory> tree(cloneCategoryTree(getPlotterCategoryRoot()));
    TovixPlotterSettings settings(QStringLiteral("plotter_fuzz.ini"));
    if (settings.getLineWidth() < 1)
        std::abort();
    settings.setup(nullptr, 64, 44100.0f);
    TovixPlotterScenario* first = nullptr;
    for (TovixPlotterCategory* n = tree.get(); n; n = n->getNext())
        if (n->isScenario())
        {
            TovixPlotterScenario* s = static_cast<TovixPlotterScenario*>(n);
            s->setSettings(&settings);
            if (!first)
                first = s;
        }
    settings.selectCurrentScenario(first);
    if (!settings.loadIniFile())
        std::abort();
    settings.generateIniText();
    for (TovixPlotterCategory* n = tree.get(); n; n = n->getNext())
        n->generateIniText();
    settings.selectCurrentScenario(nullptr);
    return 0;
}
