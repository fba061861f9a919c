// The additional plotters page: tabs and the "+" tab, switching plotters
// between the plotter area and a dock host, and the dock state, size,
// position and switch flags surviving a save and a restore.

#include "app/window/plotter_add_plots.h"

#include "app/main/gui_settings.h"
#include "app/widgets/tovix_widget.h"
#include "core_fixture.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"
#include "plotter/plotter_settings.h"

#include <QDockWidget>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace app_window_plotter_add_plots_test {

namespace
{
class AddPlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(core.start({{"parameters.ini", "iFrameshift = 64\nfSampleRate = 16000\n"}}));
        host.reset(new QMainWindow());
        host->setDockNestingEnabled(true);
    }
    void TearDown() override
    {
        page.reset();
        host.reset();
    }
    void make(int n)
    {
        page.reset();
        settings.iNumOfAdditionalPlotters = n;
        page.reset(new TovixPlotterAddPlots(nullptr, &settings, core.core.get(), host.get()));
    }
    QStringList tabTexts() const
    {
        QStringList texts;
        for (int i = 0; i < page->tabWidget()->count(); i++)
            texts << page->tabWidget()->tabText(i);
        return texts;
    }
    QString file() const { return QString::fromStdString(core.folder) + "window_settings_plotters.ini"; }

    TestCore core;
    TovixGuiSettings settings;
    std::unique_ptr<QMainWindow> host;
    std::unique_ptr<TovixPlotterAddPlots> page;
};
}  // namespace

TEST_F(AddPlots, NoPlottersNoTabsNoArea)
{
    make(0);
    EXPECT_EQ(page->tabWidget(), nullptr);
    EXPECT_EQ(page->count(), 0);
    EXPECT_FALSE(page->areaWindow()->isVisible());
    page.reset();
    EXPECT_FALSE(QFile::exists(file()));
}

// The plotters' control sides are the tabs before "+"; only "+" adds one.
TEST_F(AddPlots, TabsAndThePlusTab)
{
    make(2);
    EXPECT_EQ(tabTexts(), QStringList({"Plotter 0", "Plotter 1", "+"}));
    EXPECT_TRUE(page->areaWindow()->isVisible());
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(page->dock(i)->objectName(), QStringLiteral("Plotter %1").arg(i));
        EXPECT_EQ(page->dock(i)->features(), QDockWidget::DockWidgetMovable);
        EXPECT_EQ(page->tabWidget()->widget(i), page->dockedWidget(i)->plotter()->control());
        EXPECT_EQ(page->areaWindow()->dockWidgetArea(page->dock(i)), Qt::TopDockWidgetArea);
        EXPECT_EQ(page->dockedWidget(i)->plotter()->settings()->getSampleRate(), 16000.0f);
    }
    page->tabWidget()->setCurrentIndex(1);
    page->tabWidget()->setCurrentIndex(0);
    EXPECT_EQ(page->count(), 2);
    page->tabWidget()->setCurrentIndex(2);
    EXPECT_EQ(page->count(), 3);
    EXPECT_EQ(tabTexts(), QStringList({"Plotter 0", "Plotter 1", "Plotter 2", "+"}));
    EXPECT_EQ(page->tabWidget()->currentIndex(), 2);
    EXPECT_EQ(settings.iNumOfAdditionalPlotters, 3);
}

// "Switch window" moves a plotter into the dock host and back; the area is
// hidden while it holds none.
TEST_F(AddPlots, SwitchingHidesAndShowsTheArea)
{
    make(2);
    page->dockedWidget(0)->switchButton()->click();
    EXPECT_EQ(page->dock(0)->parent(), host.get());
    EXPECT_TRUE(page->isInMainWindow(0));
    EXPECT_TRUE(page->areaWindow()->isVisible());
    page->dockedWidget(1)->switchButton()->click();
    EXPECT_FALSE(page->areaWindow()->isVisible());
    page->dockedWidget(0)->switchButton()->click();
    EXPECT_EQ(page->dock(0)->parent(), page->areaWindow());
    EXPECT_FALSE(page->isInMainWindow(0));
    EXPECT_TRUE(page->areaWindow()->isVisible());
    // Without a dock host (and without the main window to make one) a
    // switch changes nothing.
    host.reset();
    page->dockedWidget(0)->switchButton()->click();
    EXPECT_EQ(page->dock(0)->parent(), page->areaWindow());
}

// Dock layout, size, position and switch flags come back at the next start.
TEST_F(AddPlots, DockStateSurvivesSaveAndRestore)
{
    make(3);
    page->areaWindow()->addDockWidget(Qt::LeftDockWidgetArea, page->dock(0));
    page->areaWindow()->addDockWidget(Qt::BottomDockWidgetArea, page->dock(2));
    page->areaWindow()->resize(1000, 800);
    const QSize size = page->areaWindow()->size();  // at least the docks' minimum
    EXPECT_EQ(size.width(), 1000);
    page->areaWindow()->move(120, 90);
    page->dockedWidget(1)->switchButton()->click();
    page.reset();
    {
        QSettings written(file(), QSettings::IniFormat);
        EXPECT_EQ(written.value("SIZE").toSize(), size);
        EXPECT_EQ(written.value("SWITCH_WINDOW_0").toBool(), false);
        EXPECT_EQ(written.value("SWITCH_WINDOW_1").toBool(), true);
        EXPECT_FALSE(written.value("DOCK_LOCATIONS").toByteArray().isEmpty());
        // A flag for a plotter that will not exist is never read.
        written.setValue("SWITCH_WINDOW_7", true);
    }
    settings.iNumOfAdditionalPlotters = 3;
    page.reset(new TovixPlotterAddPlots(nullptr, &settings, core.core.get(), host.get()));
    EXPECT_EQ(page->areaWindow()->dockWidgetArea(page->dock(0)), Qt::LeftDockWidgetArea);
    EXPECT_EQ(page->areaWindow()->dockWidgetArea(page->dock(2)), Qt::BottomDockWidgetArea);
    EXPECT_EQ(page->areaWindow()->size(), size);
    EXPECT_EQ(page->areaWindow()->pos(), QPoint(120, 90));
    EXPECT_TRUE(page->isInMainWindow(1));
    EXPECT_EQ(page->dock(1)->parent(), host.get());
    EXPECT_EQ(host->dockWidgetArea(page->dock(1)), Qt::TopDockWidgetArea);
    EXPECT_FALSE(page->isInMainWindow(0));
    EXPECT_EQ(page->count(), 3);
}

// The area's style sheet is the one of the plotter windows.
TEST_F(AddPlots, AreaStyleSheet)
{
    make(1);
    EXPECT_EQ(page->areaWindow()->styleSheet(), TovixPlotterAddPlots::areaStyleSheet());
    EXPECT_TRUE(page->areaWindow()->styleSheet().contains("stop: 0 #B7CBD8, stop: 1 #EFEFEF"));
}

}  // namespace app_window_plotter_add_plots_test
