// The application's own settings files: the main configuration
// ("main.ini": seven switches, the run limit and the twelve folder paths)
// and the front end's "gui.ini" (window layout, splash, pages, global gain,
// start page) with the layout metrics, which the user's main settings file
// (<application data>/ToVIX/config/main.ini) overrides.  The input's part
// before "\n--\n" is main.ini (in the configuration folder and as the user's
// file), the part after it gui.ini.  Each input reads both, writes them and
// reads the written texts into fresh objects.
//
// Checked: the run limit is never negative, every folder path stays within
// its 256-byte buffer (terminated), the start page is one of the pages, and
// both written texts read back to the same text (the generation date and
// time aside) unless a line of them is longer than the reader keeps (the
// writer warns of that); no input leaves memory of the memory manager behind.

#include "app/main/gui_settings.h"
#include "app/main/tovix_main.h"
#include "core/runtime/config.h"
#include "core/runtime/globals.h"
#include "fuzz_qt.h"
#include "fuzz_support.h"
#include "ini/ini_registry.h"
#include "module_rig.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace
{

const int kPathSize = 256;

// A globals record of the target's own with the twelve path buffers.
struct Paths
{
    char acBuffers[12][kPathSize] = {};
    tTovixAlgCoreGlobals sGlobals{};
    Paths()
    {
        char** const apcSlots[12] = {&sGlobals.pcConfigPath,      &sGlobals.pcSignalPath,
                                     &sGlobals.pcLocalSignalPath, &sGlobals.pcAmbsimSignalPath,
                                     &sGlobals.pcSystemsPath,     &sGlobals.pcRecordingsPath,
                                     &sGlobals.pcMeasurementsPath, &sGlobals.pcSysEvalPath,
                                     &sGlobals.pcParkSigProPath,  &sGlobals.pcCardioReportsPath,
                                     &sGlobals.pcBinarydataPath,  &sGlobals.pcLogPath};
        for (int i = 0; i < 12; ++i)
            *apcSlots[i] = acBuffers[i];
    }
    void requireTerminated() const
    {
        for (const auto& buffer : acBuffers)
            tovixfuzz::require(std::memchr(buffer, '\0', kPathSize) != nullptr, "a path within its buffer");
    }
};

QString mainText()
{
    Paths paths;
    TovixMainSettings settings(&paths.sGlobals);
    settings.readMainSettings(TovixAlgCoreConfigLoad("main.ini"));
    tovixfuzz::require(settings.runDurationMs() >= 0, "the run limit is not negative");
    paths.requireTerminated();
    return tovixfuzz::withoutGenerationTime(settings.generateIniText());
}

QString guiText()
{
    QString text;
    {
        const TovixGuiSettings settings;
        tovixfuzz::require(settings.startupTabIndex() >= 0 &&
                               settings.startupTabIndex() < TovixGuiSettings::pageNames().size(),
                           "the start page is a page");
        text = tovixfuzz::withoutGenerationTime(settings.generateIniText());
    }
    freeIniFileList();
    tovixGuiLayout.setDefaults();
    return text;
}

void writeMain(const std::string& text)
{
    tovixfuzz::writeInput("main.ini", text);
    tovixfuzz::writeInput("appdata/ToVIX/config/main.ini", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    // The application data folder lies in the work folder; it is emptied at
    // exit before the work folder itself is removed.
    static const bool bAppData = [] {
        const QString folder = QString::fromStdString(tovixfuzz::workFolder()) + QStringLiteral("appdata");
        QDir().mkpath(folder + QStringLiteral("/ToVIX/config"));
        qputenv("APPDATA", folder.toUtf8());
        std::atexit([] {
            tovixfuzz::removeFile("appdata/ToVIX/config/main.ini");
            for (const char* pc : {"appdata/ToVIX/config", "appdata/ToVIX", "appdata"})
                rmdir((tovixfuzz::workFolder() + pc).c_str());
        });
        return true;
    }();
    (void)bAppData;
    const auto parts = tovixfuzz::splitInput(data, size);
    writeMain(parts.first);
    tovixfuzz::writeInput("gui.ini", parts.second);
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        const QString main = mainText();
        const QString gui = guiText();
        writeMain(main.toUtf8().toStdString());
        const QString mainAgain = mainText();
        tovixfuzz::require(!tovixfuzz::iniLinesFit(main.toUtf8().toStdString()) || mainAgain == main,
                           "main.ini reads back to itself");
        tovixfuzz::writeInput("gui.ini", gui.toUtf8().toStdString());
        const QString guiAgain = guiText();
        tovixfuzz::require(!tovixfuzz::iniLinesFit(gui.toUtf8().toStdString()) || guiAgain == gui,
                           "gui.ini reads back to itself");
    });
    return 0;
}
