// The sound card's page on a device opened (not started) on the JACK dummy
// server the test script runs: the names of the chosen input and output
// devices, read when the page is built.

#include "gui/io/io_portaudio_gui.h"

#include "core_fixture.h"
#include "io/io_portaudio.h"
#include "test_support.h"

#include <QGroupBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

TEST(PortaudioPage, ShowsTheChosenDevices)
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    std::string out;
    if (server == nullptr || server[0] == '\0')
        GTEST_SKIP() << "JACK_DEFAULT_SERVER is not set (the test script starts the JACK dummy servers)";
    if (runCommand(std::string("JACK_DEFAULT_SERVER='") + server + "' jack_lsp 2>/dev/null", &out) != 0)
        GTEST_SKIP() << "no JACK server named " << server << " is reachable";
    TestCore test;
    ASSERT_TRUE(test.start({{"io.ini", "PA pcAudioDriver = JACK\nPA bPlotterEnabled = false\n"}}));
    MessageCapture messages;
    std::unique_ptr<IOPortaudio> pa(new IOPortaudio(test.psRoot, test.psRootProfiler, 44100.0f, 256.0f));
    ASSERT_EQ(pa->init(), 0) << messages.dump();
    ASSERT_FALSE(pa->isRunning());
    TovixWidget root(nullptr, nullptr, QString());
    {
        IOPortaudioGui page(pa.get(), &root, nullptr);
        EXPECT_FALSE(pa->inputDeviceName().isEmpty());
        EXPECT_EQ(page.inputDeviceLabel()->text(), pa->inputDeviceName());
        EXPECT_EQ(page.outputDeviceLabel()->text(), pa->outputDeviceName());
        // The names are also what the device reported while opening.
        EXPECT_TRUE(messages.contains("Soundcard: Input device: " + pa->inputDeviceName().toStdString()))
            << messages.dump();
        QGroupBox* pGroup = qobject_cast<QGroupBox*>(page.inputDeviceLabel()->parentWidget());
        ASSERT_NE(pGroup, nullptr);
        EXPECT_EQ(pGroup->title(), QString("Parameters"));
        EXPECT_EQ(page.moduleName(), pa->qsModuleName);
    }
    EXPECT_FALSE(pa->isRunning());
}
