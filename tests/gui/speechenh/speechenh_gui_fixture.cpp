/*
 * Keeps at most one speech-enhancement top in psTop, replaced by make(), run by process() and
 * freed at teardown, and prepares INI text for the tests to load or compare.
 */
#include "speechenh_gui_fixture.h"

#include <QStringList>

#include <algorithm>

#include "core/runtime/resman.h"
#include "plotter/plotter_category.h"

void SpeechenhGuiTest::TearDown()
{
    // Parameter objects made without a parent category start the plot tree;
    // drop it (before the signals it shows go) so that the next test starts
    // without one.
    delete getPlotterCategoryRoot();
    freeTop();
    // Comes last, since the top was built on the root context and profiler.
    CoreRootTest::TearDown();
}

tTovixAlgCoreSpeechenh* SpeechenhGuiTest::make(float fs)
{
    // A second call in one test ends the earlier top, so pointers into it must not be used
    // afterwards.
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
        // A non-zero result fails the test without leaving the function, so psTop is still
        // cleared.
        EXPECT_EQ(TovixAlgCoreSpeechenhFree(psTop), 0);
        psTop = nullptr;
    }
}

void SpeechenhGuiTest::process()
{
    // Needs a top from a successful make().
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
    // Whole lines go, break included: "a\r\n% Date of generation: x\r\nb" becomes "a\r\nb".
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}
