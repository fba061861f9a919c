/*
 * Builds a family by writing its INI texts into the test's folder and then initialising the core
 * from them, feeds it silent frames, and empties the Qt event queue before the base class tears
 * down.
 */
#include "audioenh_gui_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>

#include <vector>

#include "core/runtime/resman.h"

void AudioenhGuiTest::TearDown()
{
    // 3-D windows of the test's tabs go on the next turn of the event loop:
    // what they posted first, then the windows.
    QCoreApplication::sendPostedEvents();
    // Outside a running event loop the call without a type leaves deferred deletions queued, so
    // they are asked for explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CoreRootTest::TearDown();
}

tTovixAlgCoreAudioenh* AudioenhGuiTest::make(const char* pcAudioenh, const char* pcPanning, int iAudioIn, int iMic,
                                             int iLsp, float fs, int F)
{
    // Files of an earlier make() in the same test go first, so a null text really means defaults.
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
