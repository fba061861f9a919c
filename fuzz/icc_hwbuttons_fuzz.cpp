// ICC hardware buttons: the pin value file and the pin settings as the
// buttons read them.  The input's first part (up to "\n--\n") is the value
// file of pin 17; its second part gives the pin number and name of button 0
// as "<number> <name>" (line ends removed, so that no input adds keys of its
// own, and the GPIO folder is always this process's own).  Each input builds
// the buttons, polls them 40 times (the file's level, counters, and, with no
// SAL tree behind them, the actions' refusals), and frees them.
//
// Checked: no input crashes, reads past a buffer or opens a path outside the
// GPIO folder (a refused name leaves the value file empty), and no input
// leaves memory of the memory manager behind.

#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/profiler.h"
#include "core/speechenh/icc/buttons.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

struct Tree
{
    Tree()
    {
        tovixfuzz::quietMessages();
        std::snprintf(config, sizeof config, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = config;
        root = TovixAlgCoreMemmanInit(nullptr, "Tovix", "Root");
        profiler = TovixAlgCoreProfilerInit(nullptr, root, "Tovix", "Root", 1, 1.0f);
        gpio = tovixfuzz::workFolder() + "gpio/";
        mkdir(gpio.c_str(), 0700);
        mkdir((gpio + "gpio17").c_str(), 0700);
    }
    char config[TOVIX_TEXT_SIZE];
    tTovixAlgCoreMemManagement* root = nullptr;
    tTovixAlgCoreProfiler* profiler = nullptr;
    std::string gpio;
};

Tree& tree()
{
    static Tree s_tree;
    return s_tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tree& t = tree();
    const auto parts = tovixfuzz::splitInput(data, size);
    tovixfuzz::writeInput("gpio/gpio17/value", parts.first);
    std::string pin;
    for (char c : parts.second)
        if (c != '\r' && c != '\n' && c != '\0')
            pin += c;
    const size_t blank = pin.find(' ');
    const std::string number = blank == std::string::npos ? pin : pin.substr(0, blank);
    const std::string name = blank == std::string::npos ? std::string() : pin.substr(blank + 1);
    tovixfuzz::writeInput("hwbuttons.ini", "IccHwbuttonsActive = true\nIccHwbuttonsNumButtons = 2\n"
                                           "IccHwbuttonsSubsample = 2\nIccHwbuttonsDebounceThreshold = 2\n"
                                           "IccHwbuttonsPin0 = " + number + "\nIccHwbuttonsPinName0 = " + name +
                                               "\nIccHwbuttonsPin1 = 17\nIccHwbuttonsPinName1 = gpio17\n"
                                               "IccHwbuttonsGpioRoot = " + t.gpio + "\n");
    const int64_t iBytes = t.root->i64TotalBytes;
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("hwbuttons.ini");
    tTovixAlgCoreSpeechenhIccHwbuttons* ps =
        TovixAlgCoreSpeechenhIccHwbuttonsInit(t.root, t.profiler, psConfig, 16, 8000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    if (ps != nullptr)
    {
        if (std::strcmp(ps->pcGpioRoot, t.gpio.c_str()) != 0)
            std::abort();
        for (int i = 0; i < ps->iNumButtons; ++i)
            if (ps->ppcValueFile[i][0] != '\0' &&
                (std::strncmp(ps->ppcValueFile[i], t.gpio.c_str(), t.gpio.size()) != 0 ||
                 std::strstr(ps->ppcValueFile[i] + t.gpio.size(), "..") != nullptr))
                std::abort();
        for (int n = 0; n < 40; ++n)
            TovixAlgCoreSpeechenhIccHwbuttonsProcess(ps);
        TovixAlgCoreSpeechenhIccHwbuttonsReset(ps);
        TovixAlgCoreSpeechenhIccHwbuttonsFree(ps);
    }
    if (t.root->i64TotalBytes != iBytes)
    {
        std::fprintf(stderr, "memory left behind: %lld bytes\n", static_cast<long long>(t.root->i64TotalBytes - iBytes));
        std::abort();
    }
    return 0;
}
