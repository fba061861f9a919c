// "console.ini" as the console tab reads it at construction: the font
// family of the text area and the text and background colours (components
// clamped to 0..255).  Each input is console.ini; the tab is built from it
// (offscreen), its text is written, read back into a second tab and written
// again.
//
// Checked: every colour component is 0..255, the font family is a
// terminated text within its buffer, and the written text reads back to the
// same text (the generation date and time aside) unless a line of it is
// longer than the reader keeps; no input leaves memory of the memory manager
// behind.

#include "app/tabs/console_tab.h"
#include "fuzz_qt.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <QString>
#include <QStringList>

#include <cstring>
#include <string>

namespace
{

QString consoleText()
{
    TovixGuiPcVisualizationConsole console;
    const TovixConsoleSettings& s = console.settings();
    for (T_INT i : {s.iColorTextR, s.iColorTextG, s.iColorTextB, s.iColorBaseR, s.iColorBaseG, s.iColorBaseB})
        tovixfuzz::require(i >= 0 && i <= 255, "colour components 0..255");
    tovixfuzz::require(std::memchr(s.pcFontFamily, '\0', sizeof s.pcFontFamily) != nullptr,
                       "the font family within its buffer");
    return tovixfuzz::withoutGenerationTime(console.generateIniText());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::offscreenApplication();
    tovixfuzz::requireRoundTrip("console.ini", data, size, consoleText);
    return 0;
}
