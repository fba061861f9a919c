/*
 * Builds underwater families from INI texts, saves their parameters again and reads texts back in
 * two ways. A test writes its configuration files first, then calls one of the two makers, which
 * register each family so that the teardown can free it. After saveAllAndSwitch() the next family
 * is read from the saved files, which closes the round trip. The two pair functions turn the same
 * text into equal maps, one through a Python model and one through the core's loader, so a test
 * can compare them key by key.
 */
#include "uwsigpro_ini_fixture.h"

#include <QFile>
#include <QStringList>

#include "core/runtime/config.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

// The order matters: the families go first, while the roots they were built on still exist, and
// the base class takes those down last.
void UwsigproIniTest::TearDown()
{
    for (int i = 0; i < m_iFamilies; ++i)
        EXPECT_EQ(TovixAlgCoreUwsigproFree(m_apsFamilies[i]), 0);
    m_iFamilies = 0;
    m_savedConfig.reset();
    // The plot tree the parameter objects built (the head owns the chain).
    delete getPlotterCategoryRoot();
    CoreRootTest::TearDown();
}

tTovixAlgCoreUwsigpro* UwsigproIniTest::make()
{
    tTovixAlgCoreUwsigpro* ps = TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, kFrameshift, kSampleRate, 4, 4, 1, 2);
    // The pointer goes to the caller and into the list as well; the teardown frees it, so a test
    // must not.
    if (ps != nullptr && m_iFamilies < 4)
        m_apsFamilies[m_iFamilies++] = ps;
    return ps;
}

tTovixAlgCoreUwsigpro* UwsigproIniTest::makeEveryModuleOn(const std::string& sonarIni, bool bGps)
{
    // The files have to be in place before the init call, which reads them. The target detection
    // rate fits the core: 240000 / 60000 = 4 and 64 / 16 = 4, so both frames last equally long.
    writeConfigFile("uwsigpro.ini",
                    std::string("SonarSignalProcessingActive = true\nbSonarEnabled = true\nbSonarActive = true\n"
                                "bPelmaronEnabled = true\nbUnderwaterCommunicationEnabled = true\n"
                                "bSignalselInputTargetDetectEnabled = true\nbSignalselOutputTargetDetectEnabled = true\n"
                                "bSamplerateconInputOutputTargetDetectEnabled = true\n"
                                "bSignalselInputHydroTelephonyEnabled = true\nbSignalselOutputHydroTelephonyEnabled = true\n"
                                "bSamplerateconInputOutputHydroTelephonyEnabled = true\n"
                                "bSignalselInputMicTelephonyEnabled = true\nbSignalselOutputMicTelephonyEnabled = true\n"
                                "bSamplerateconInputOutputMicTelephonyEnabled = true\n"
                                "iFrameshiftTargetDetect = 16\nfSampleRateTargetDetect = 60000\n") +
                        (bGps ? "bGpsEnabled = true\n" : ""));
    writeConfigFile("pelmaron.ini", "Pelmaron = false\nNumberofHydrophons = 1\nSamplesperHydrophonPing = 1200\n"
                                    "CurentSamplerate = 15000\nDesiredSamplerate = 60000\n");
    writeConfigFile("sonar.ini", sonarIni);
    tTovixAlgCoreUwsigpro* ps = TovixAlgCoreUwsigproInit(psRoot, psRootProfiler, kFrameshift, kSampleRate, 1, 1, 1, 2);
    if (ps != nullptr && m_iFamilies < 4)
        m_apsFamilies[m_iFamilies++] = ps;
    return ps;
}

void UwsigproIniTest::saveAllAndSwitch()
{
    const std::string folder = m_saved.path().toStdString() + "/";
    // A failed write returns from this function at once, so the configuration folder is switched
    // only when every file was written. ASSERT_TRUE needs the void return type.
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        ASSERT_TRUE(writeIniFile(QString::fromStdString(folder) + getIniFileName(e), getIniFileText(e)));
    m_savedConfig = std::make_unique<ScopedConfigPath>(folder);
}

std::map<std::string, std::string> UwsigproIniTest::modelPairs(const QString& text)
{
    const std::string path = m_folder + "model_input.ini";
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(iniFileBytes(text));
    // Closed before the script runs, so that it finds the complete text on disk.
    file.close();
    const std::string out = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/ini_reader_model.py"),
                                            m_folder + "ini_reader_model.py", path);
    std::map<std::string, std::string> pairs;
    for (const QString& line : QString::fromStdString(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        // Only the first tab separates key and value, so a value may hold tabs itself. Lines
        // without a tab or with an empty key are dropped.
        const int tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            pairs.emplace(line.left(tab).toStdString(), line.mid(tab + 1).toStdString());
    }
    return pairs;
}

std::map<std::string, std::string> UwsigproIniTest::readerPairs(const QString& text)
{
    writeConfigFile("reader_input.ini", iniFileBytes(text).toStdString());
    std::map<std::string, std::string> pairs;
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("reader_input.ini");
    // The loader's list also holds a "FileName" entry that the text did not define; it is left out
    // so that the map can be compared with the model's. emplace() keeps the first of equal keys.
    for (const tTovixAlgCoreConfig* p = psList; p != nullptr; p = p->psNext)
        if (std::string(p->pcKey) != "FileName")
            pairs.emplace(p->pcKey, p->pcValue);
    // The map holds its own copies of the strings, so the list can go before the return.
    TovixAlgCoreConfigFree(psList);
    return pairs;
}
