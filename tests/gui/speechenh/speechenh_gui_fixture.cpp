#include "speechenh_gui_fixture.h"

#include <QStringList>

#include <algorithm>

#include "core/runtime/resman.h"
#include "plotter/plotter_category.h"

void SpeechenhGuiTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
    ASSERT_NE(psRootProfiler, nullptr);
    ASSERT_TRUE(m_dir.isValid());
    m_folder = m_dir.path().toStdString() + "/";
    m_config.reset(new ScopedConfigPath(m_folder));
}

void SpeechenhGuiTest::TearDown()
{
    // Parameter objects made without a parent category start the plot tree;
    // drop it (before the signals it shows go) so that the next test starts
    // without one.
    delete getPlotterCategoryRoot();
    freeTop();
    m_config.reset();
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

void SpeechenhGuiTest::writeConfigFile(const std::string& name, const std::string& text)
{
    writeFileBytes(m_folder + name, text);
}

tTovixAlgCoreSpeechenh* SpeechenhGuiTest::make(float fs)
{
    freeTop();
    psTop = TovixAlgCoreSpeechenhInit(psRoot, psRootProfiler, nullptr, 64, fs, 3, 1, 1, 2, 4, 1, 1);
    if (psTop != nullptr)
        TovixAlgCoreSpeechenhReset(psTop);
    return psTop;
}

void SpeechenhGuiTest::freeTop()
{
    if (psTop != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreSpeechenhFree(psTop), 0);
        psTop = nullptr;
    }
}

void SpeechenhGuiTest::process()
{
    TovixAlgCoreSpeechenhProcess(psTop, mic.ptr(), phone.ptr(), tts.ptr(), ref.ptr(), lsp.ptr(), phoneOut.ptr(),
                                 recognizer.ptr());
}

std::string iccPostprocIni(const std::string& extraLines)
{
    return "EnabledPreproc = false\r\nEnabledFeedbackest = false\r\nEnabledSigenh = false\r\n"
           "EnabledSplitterEq = false\r\nEnabledPostproc = true\r\nEnabledAdditionalOutputs = false\r\n"
           "EnabledPhonesigenh = false\r\nEnabledPostProcPhone = false\r\n" +
           extraLines;
}

QString withoutGenerationTime(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}
