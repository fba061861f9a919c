#ifndef TOVIX_TESTS_EXO_EXO_GUI_FIXTURE_H
#define TOVIX_TESTS_EXO_EXO_GUI_FIXTURE_H
// The user window control tab over an exo.ini of the test's own, on one
// 1920 x 1080 screen (the tab's tests, and those of them that show web pages
// in the web-page program).

#include "exo/exo_gui.h"
#include "exo/exo_host.h"

#include "ini/ini_registry.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace exo_gui_fixture
{

class OneScreen : public TovixExoScreenProvider
{
public:
    QVector<QRect> screenRects() const override { return {QRect(0, 0, 1920, 1080)}; }
    int primaryScreen() const override { return 0; }
};

class ExoGuiTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    ScopedConfigPath config{(dir.path() + "/").toStdString()};
    OneScreen screens;

    ~ExoGuiTest() override { freeIniFileList(); }

    void writeExoIni(const QString& text) { writeFileBytes((dir.path() + "/exo.ini").toStdString(), text.toStdString()); }
    std::unique_ptr<TovixExoGui> make()
    {
        std::unique_ptr<TovixExoGui> p(new TovixExoGui(nullptr, nullptr));
        p->setScreenProvider(&screens);
        return p;
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

}  // namespace exo_gui_fixture

#endif
