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
#include "core/speechenh/icc/buttons.h"
#include "module_rig.h"
#include "fuzz_support.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The GPIO folder of this process, with the value folder of pin 17.
const std::string& gpioFolder()
{
    static const std::string s_gpio = [] {
        const std::string gpio = tovixfuzz::workFolder() + "gpio/";
        mkdir(gpio.c_str(), 0700);
        mkdir((gpio + "gpio17").c_str(), 0700);
        return gpio;
    }();
    return s_gpio;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    const std::string& gpio = gpioFolder();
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
                                               "IccHwbuttonsGpioRoot = " + gpio + "\n");
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("hwbuttons.ini");
        tTovixAlgCoreSpeechenhIccHwbuttons* ps =
            TovixAlgCoreSpeechenhIccHwbuttonsInit(r.root, r.profiler, psConfig, 16, 8000.0f, 2);
        TovixAlgCoreConfigFree(psConfig);
        if (ps == nullptr)
            return;
        tovixfuzz::require(std::strcmp(ps->pcGpioRoot, gpio.c_str()) == 0, "GPIO folder kept");
        for (int i = 0; i < ps->iNumButtons; ++i)
            tovixfuzz::require(ps->ppcValueFile[i][0] == '\0' ||
                                   (std::strncmp(ps->ppcValueFile[i], gpio.c_str(), gpio.size()) == 0 &&
                                    std::strstr(ps->ppcValueFile[i] + gpio.size(), "..") == nullptr),
                               "value file inside the GPIO folder");
        for (int n = 0; n < 40; ++n)
            TovixAlgCoreSpeechenhIccHwbuttonsProcess(ps);
        TovixAlgCoreSpeechenhIccHwbuttonsReset(ps);
        TovixAlgCoreSpeechenhIccHwbuttonsFree(ps);
    });
    return 0;
}
