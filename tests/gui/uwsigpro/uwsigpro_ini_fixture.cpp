#include "uwsigpro_ini_fixture.h"

#include <QFile>
#include <QStringList>

#include "core/runtime/config.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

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
    if (ps != nullptr && m_iFamilies < 4)
        m_apsFamilies[m_iFamilies++] = ps;
    return ps;
}

void UwsigproIniTest::saveAllAndSwitch()
{
    const std::string folder = m_saved.path().toStdString() + "/";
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
    file.close();
    const std::string out = runPythonScript(readFileBytes(TOVIX_TEST_SOURCE_DIR "/ini_reader_model.py"),
                                            m_folder + "ini_reader_model.py", path);
    std::map<std::string, std::string> pairs;
    for (const QString& line : QString::fromStdString(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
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
    for (const tTovixAlgCoreConfig* p = psList; p != nullptr; p = p->psNext)
        if (std::string(p->pcKey) != "FileName")
            pairs.emplace(p->pcKey, p->pcValue);
    TovixAlgCoreConfigFree(psList);
    return pairs;
}
