// The level meter launched from the user window tab on a real X server
// (Xvfb, one 1920 x 1080 screen, no window manager) against a running core of
// our own: levels, fullscreen there and back, the geometry file after the
// close, and a picture for review.

#include "exo/exo_gui.h"
#include "exo/exo_host.h"
#include "exo/exo_levelmeter.h"

#include "core/top/algcore.h"
#include "ini/ini_registry.h"
#include "test_support.h"
#include "test_support_gui.h"

#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <qwt_thermo.h>

#include <cmath>
#include <vector>

namespace
{

TEST(ExoLevelMeterWindow, LaunchedFromTheTabOnAnXServer)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    // The temporary folder becomes the configuration path before the user window exists; the
    // geometry file is read back from this same folder at the end.
    ScopedConfigPath config((dir.path() + "/").toStdString());

    // A running core: 256-sample frames at 16 kHz, a full-scale 1 kHz sine on
    // input 0, silence elsewhere.
    std::unique_ptr<tTovixAlgCore> core(new tTovixAlgCore());
    core->sMainParams.iFrameshift = 256;
    core->sMainParams.fSampleRate = 16000.0f;
    core->sMainParams.iNumAudioIn = 2;
    core->sMainParams.iNumInputSignals = 2;
    core->sMainParams.iNumStdLspOut = 2;
    core->sMainParams.iNumOutputSignals = 2;
    // Rows 0 and 1 serve as inputs, rows 2 and 3 as outputs. The core gets only raw pointers into
    // them, so the rows must not be resized or reallocated while the meter reads.
    std::vector<std::vector<float>> rows(4, std::vector<float>(256, 0.0f));
    // One period is 16000 / 1000 = 16 samples, so the frame holds exactly 16 whole periods and the
    // mean square is 0.5 with no remainder from a cut period.
    for (int n = 0; n < 256; ++n)
        rows[0][n] = static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * n / 16000.0));
    std::vector<float*> in{rows[0].data(), rows[1].data()}, out{rows[2].data(), rows[3].data()};
    core->sMainSignals.ppfInputs = in.data();
    core->sMainSignals.ppfOutputs = out.data();
    // Set before the launch, because the meter is expected to be running as soon as it is shown.
    core->bRun.store(1);

    // Declared after the core and the signal buffers, hence destroyed before them: the window
    // never outlives the data it points to.
    TovixExoGui gui(core.get(), nullptr);
    // No module is picked in this test, so the launch depends on this preselected id; the cast to
    // the level meter below confirms the kind.
    ASSERT_EQ(gui.moduleGroup()->checkedId(), 4);
    gui.fullscreenBox()->setChecked(false);
    gui.showButton()->click();
    ASSERT_TRUE(gui.isExoLaunched());
    TovixExo* pHost = gui.host();
    TovixExoWindow* pWindow = pHost->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    auto* pMeter = qobject_cast<TovixExoLevelMeter*>(pHost->display());
    ASSERT_NE(pMeter, nullptr);
    EXPECT_TRUE(pMeter->isRunning());  // the core runs: refreshed from the start
    pMeter->updateChannels();
    // A mean square of 0.5 gives 10 * log10(0.5), about -3.01 dB. The silent input has no finite
    // logarithm and must show the floor of -150 dB instead.
    EXPECT_NEAR(pMeter->inputs()[0]->bar()->value(), 10.0 * std::log10(0.5), 0.01);
    EXPECT_NEAR(pMeter->inputs()[1]->bar()->value(), -150.0, 0.01);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pWindow->pos() == QPoint(100, 100); }));
    EXPECT_EQ(pWindow->size(), QSize(800, 600));
    // Taken before the first toggle: both the return from fullscreen and the saved file are
    // compared with this rectangle.
    const QRect windowed(pWindow->pos(), pWindow->size());

    pHost->toggleFullscreen();
    // The X server applies state and geometry asynchronously, so both are polled together rather
    // than read once after the toggle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pWindow->isFullScreen() && pWindow->geometry() == screen; }))
        << pWindow->geometry().x() << "," << pWindow->geometry().width();
    EXPECT_TRUE(gui.fullscreenBox()->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pMeter->size() == screen.size(); }));
    pMeter->updateChannels();
    QScrollArea* pArea = pMeter->findChild<QScrollArea*>();
    ASSERT_NE(pArea, nullptr);
    // The content fits the screen: no scroll bars.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pArea->horizontalScrollBar()->isVisible(); }))
        << pArea->widget()->minimumWidth() << " " << pArea->viewport()->width() << " " << pArea->width();
    EXPECT_FALSE(pArea->verticalScrollBar()->isVisible());
    QImage picture = pWindow->grab().toImage();
    EXPECT_TRUE(picture.save(reviewPicture("levelmeter.png")));
    // A blank or single-colour grab would still save successfully; the colour count rules that
    // out.
    EXPECT_GT(colourCount(picture), 10);

    pHost->toggleFullscreen();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pWindow->isFullScreen() && pWindow->pos() == windowed.topLeft() &&
                                              pWindow->size() == windowed.size(); }))
        << pWindow->pos().x() << "," << pWindow->pos().y();
    EXPECT_FALSE(gui.fullscreenBox()->isChecked());

    pWindow->close();
    EXPECT_FALSE(gui.isExoLaunched());
    EXPECT_EQ(gui.showButton()->text(), "Show");

    // Unpacking four little-endian 32-bit integers fails unless the file is exactly 16 bytes long.
    // With the window at (100, 100) and 800 x 600 the script prints "16 100 100 800 600", so the
    // fullscreen trip must leave no trace in the file.
    const std::string out2 = runPythonScript("import struct,sys\n"
                                             "d=open(sys.argv[1],'rb').read()\n"
                                             "print(len(d), *struct.unpack('<4i', d))\n",
                                             (dir.path() + "/read_geometry.py").toStdString(),
                                             (dir.path() + "/window_settings_exo.cfg").toStdString());
    EXPECT_EQ(out2, QString("16 %1 %2 %3 %4\n")
                        .arg(windowed.x())
                        .arg(windowed.y())
                        .arg(windowed.width())
                        .arg(windowed.height())
                        .toStdString());
    freeIniFileList();
}

}  // namespace
