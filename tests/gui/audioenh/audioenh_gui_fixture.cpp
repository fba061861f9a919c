#include "audioenh_gui_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <vector>

#include "core/runtime/resman.h"

void AudioenhGuiTest::SetUp()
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

void AudioenhGuiTest::TearDown()
{
    // 3-D windows of the test's tabs go on the next turn of the event loop:
    // what they posted first, then the windows.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_config.reset();
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

void AudioenhGuiTest::writeConfigFile(const std::string& name, const std::string& text)
{
    writeFileBytes(m_folder + name, text);
}

tTovixAlgCoreAudioenh* AudioenhGuiTest::make(const char* pcAudioenh, const char* pcPanning, int iAudioIn, int iMic,
                                             int iLsp, float fs, int F)
{
    QFile::remove(QString::fromStdString(m_folder + "audioenh.ini"));
    QFile::remove(QString::fromStdString(m_folder + "spatial_panning.ini"));
    if (pcAudioenh != nullptr)
        writeConfigFile("audioenh.ini", pcAudioenh);
    if (pcPanning != nullptr)
        writeConfigFile("spatial_panning.ini", pcPanning);
    return TovixAlgCoreAudioenhInit(psRoot, psRootProfiler, F, fs, iAudioIn, iMic, iLsp);
}

void AudioenhGuiTest::run(tTovixAlgCoreAudioenh* ps, int iFrames)
{
    TestRows<float> audio(ps->iNumAudioIn, ps->iFrameshift), mic(ps->iNumStdMicIn, ps->iFrameshift),
        out(ps->iNumStdLspOut, ps->iFrameshift);
    for (int n = 0; n < iFrames; ++n)
        TovixAlgCoreAudioenhProcess(ps, audio.ptr(), mic.ptr(), out.ptr());
}
