#ifndef TOVIX_TESTS_GUI_AMBSIM_AMBSIM_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_AMBSIM_AMBSIM_GUI_FIXTURE_H
// Shared set-up of the ambience page tests: a memory root, a temporary
// folder, INI texts loaded through the real reader, and mono WAV files.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/resman.h"
#include "test_support.h"

// The main window's look of groups, buttons, labels and boxes (bold texts,
// group titles with margins on both sides): pages shown in it need more
// room than in the plain style.
inline const char* ambsimMainWindowStyle()
{
    return "QGroupBox { border: 2px solid gray; border-radius: 5px; font-weight: bold; margin-top: 2ex; }"
           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; margin-left: 2ex;"
           " margin-right: 2ex; padding: 0 3px; }"
           "QPushButton { font-weight: bold; } QLabel { font-weight: bold; } QCheckBox { font-weight: bold; }"
           "QTabBar { font-weight: bold; }";
}

class AmbsimGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TovixAlgCoreResmanSetDefaults();
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        freeModules();
        for (tTovixAlgCoreConfig* ps : lists)
            TovixAlgCoreConfigFree(ps);
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    // The module records a test made, freed before the root.
    virtual void freeModules() {}

    // The text as a file read by the INI reader (kept until the test ends).
    const tTovixAlgCoreConfig* load(const QString& text)
    {
        const QString path = dir.path() + QStringLiteral("/ambsim_%1.ini").arg(lists.size());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        tTovixAlgCoreConfig* ps = TovixAlgCoreConfigLoad(path.toUtf8().constData());
        EXPECT_NE(ps, nullptr);
        lists.push_back(ps);
        return ps;
    }
    // A mono 16-bit file of n frames of silence at the rate.
    QString wav(const QString& relative, int frames, int rate = 44100)
    {
        const QString path = dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeSilentMonoWav(path.toStdString(), frames, rate);
        return path;
    }

    tTovixAlgCoreMemManagement* psRoot = nullptr;
    QTemporaryDir dir;
    std::vector<tTovixAlgCoreConfig*> lists;
};

#endif
