// The live plotter window.

#include "plotter/plotter_gui.h"

#include <QHBoxLayout>
#include <QSplitter>

#include "core/runtime/message.h"
#include "plotter/plot_qwt_xy.h"
#include "plotter/plot_qwt_xyc.h"
#include "plotter/plot_track_scene.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_gui_control.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{
// Exists from the first window on for the rest of the process.
QList<TovixPlotterGui*>* g_plotterGuis = nullptr;

QList<TovixPlotterGui*>& windowList()
{
    // Also created when getPlotterGuiList() is called before there is a window, so that caller
    // gets an empty list.
    if (g_plotterGuis == nullptr)
        g_plotterGuis = new QList<TovixPlotterGui*>();
    return *g_plotterGuis;
}

// Plot kind of each view position.
const int kViewKinds[TovixPlotterGui::NumViews] = {TOVIX_PLOT_KIND_TIME,     TOVIX_PLOT_KIND_SUBBANDS,
                                                   TOVIX_PLOT_KIND_SPECTRUM, TOVIX_PLOT_KIND_ANGULAR,
                                                   TOVIX_PLOT_KIND_CIRCULAR, TOVIX_PLOT_KIND_COLOR,
                                                   TOVIX_PLOT_KIND_SPECTROGRAM};
}  // namespace

// The reference is to the live list: its contents change as windows are built and destroyed, so no
// window may be created or deleted while a caller iterates over it.
const QList<TovixPlotterGui*>& getPlotterGuiList()
{
    return windowList();
}

TovixPlotterGui::TovixPlotterGui(int frameshift, float sampleRate, bool showControlPanel, QWidget* parent)
    : QWidget(parent)
{
    m_settings = new TovixPlotterSettings();
    build(frameshift, sampleRate, showControlPanel);
}

TovixPlotterGui::TovixPlotterGui(const QString& fileName) : QWidget(nullptr)
{
    m_settings = new TovixPlotterSettings(fileName);
    int frameshift = 0;
    float sampleRate = 0.0f;
    const QList<TovixPlotterGui*>& list = windowList();
    // This window joins the list at the end of build(), so the first entry here is an older
    // window. With an empty list both rates stay 0.
    if (!list.isEmpty())
    {
        frameshift = list.first()->settings()->getFrameshift();
        sampleRate = list.first()->settings()->getSampleRate();
    }
    else
    {
        // Without a window rate, each scenario follows the rate of its
        // signals (the capture's frame ratio stays 1).
        const QByteArray text =
            (QStringLiteral("Plotter: no plotter window to take the frame rate from; ") + fileName +
             QStringLiteral(" follows the rate of its signals."))
                .toUtf8();
        TovixAlgCoreMessage(text.constData(), TOVIX_MESSAGE_WARNING);
    }
    build(frameshift, sampleRate, false);
}

// Shared tail of both constructors; m_settings must exist already. The order matters: the
// scenarios get their channels before the plotter file is loaded, the control reads m_tree in its
// constructor, and switchScenario() needs both the views and the control.
void TovixPlotterGui::build(int frameshift, float sampleRate, bool showControlPanel)
{
    m_settings->setup(this, frameshift, sampleRate);
    QHBoxLayout* layout = new QHBoxLayout(this);
    m_tree = cloneCategoryTree(getPlotterCategoryRoot());
    TovixPlotterScenario* first = nullptr;
    for (TovixPlotterCategory* node = m_tree; node != nullptr; node = node->getNext())
    {
        // Inactive nodes get neither settings nor channels. The isScenario() test is also what
        // makes the downcast below valid.
        if (!node->isActive() || !node->isScenario())
            continue;
        TovixPlotterScenario* scenario = static_cast<TovixPlotterScenario*>(node);
        scenario->setSettings(m_settings);
        scenario->createChannels();
        // The first active scenario in list order is selected before the plotter file is loaded;
        // the later ones only get their channels.
        if (first == nullptr)
        {
            first = scenario;
            m_settings->selectCurrentScenario(first);
        }
    }
    m_settings->loadIniFile();

    QSplitter* outer = new QSplitter(Qt::Horizontal);
    layout->addWidget(outer);
    // Created even without showControlPanel, so that control() can hand it to the creator; it then
    // has no parent until it is placed somewhere.
    m_control = new TovixPlotterGuiControl(this, m_settings, showControlPanel);
    if (showControlPanel)
        outer->addWidget(m_control);
    QSplitter* inner = new QSplitter(Qt::Horizontal);
    outer->addWidget(inner);
    for (int i = 0; i < NumViews; i++)
    {
        TovixPlotterGuiPlotGeneric* view = nullptr;
        if (kViewKinds[i] == TOVIX_PLOT_KIND_COLOR || kViewKinds[i] == TOVIX_PLOT_KIND_SPECTROGRAM)
            view = new TovixPlotterGuiPlotQwtXyc(m_settings, kViewKinds[i]);
        else if (kViewKinds[i] == TOVIX_PLOT_KIND_CIRCULAR)
            view = new TovixPlotterGuiPlotOpengl(m_settings, this);
        else
            view = new TovixPlotterGuiPlotQwtXy(m_settings, kViewKinds[i]);
        // Appended before the null test, so that an index into m_views stays equal to the position
        // in kViewKinds, on which view() relies.
        m_views.append(view);
        if (view == nullptr)
            continue;
        inner->addWidget(view->widget());
        // The view just added is the last one in the splitter; an equal factor for each view
        // shares out the width evenly.
        inner->setStretchFactor(inner->count() - 1, 1);
    }
    // A start state only: switchScenario() below stops all views, then starts and shows those
    // whose kind the current scenario uses.
    m_views[0]->start();
    m_views[0]->setVisible(true);
    for (int i : {5, 6})
        m_views[i]->setVisible(false);
    // The settings are asked again instead of using first, so a selection changed since then is
    // the one shown.
    switchScenario(m_settings->getCurrentScenario());
    // Listed and registered last, when views, control and tree are complete, because a capture may
    // reach the window from here on.
    windowList().append(this);
    registerPlotterWindow(m_settings);
}

TovixPlotterGui::~TovixPlotterGui()
{
    // Out of both lists first: no later capture reaches this window.
    unregisterPlotterWindow(m_settings);
    windowList().removeAll(this);
    // The control may have been placed under a foreign parent and deleted with it; the QPointer is
    // null then and the delete does nothing. It goes before the tree, to whose nodes it keeps
    // pointers.
    delete m_control.data();
    m_settings->lock();
    m_settings->setCurrentScenario(nullptr);
    m_settings->setPlottingEnabled(0);
    for (TovixPlotterGuiPlotGeneric* view : m_views)
        delete view;
    m_views.clear();
    // Released before the settings are deleted, since the lock belongs to them.
    m_settings->unlock();
    delete m_settings;
    // No view, control or capture refers to the copy any more.
    delete m_tree;
}

TovixPlotterGuiControl* TovixPlotterGui::control() const
{
    return m_control.data();
}

TovixPlotterGuiPlotGeneric* TovixPlotterGui::view(int position) const
{
    return position >= 0 && position < m_views.size() ? m_views[position] : nullptr;
}

// Also called with the scenario that is already current, after a channel was added or removed:
// there is no early return for an equal pointer, as the panel and the views must be set up again.
void TovixPlotterGui::switchScenario(TovixPlotterScenario* scenario)
{
    m_settings->lock();
    m_settings->setPlottingEnabled(0);
    for (TovixPlotterGuiPlotGeneric* view : m_views)
        if (view != nullptr)
            view->stop();
    // Changed only while all views are stopped, and before the panel is rebuilt, because the panel
    // reads the channels of the current scenario through the settings.
    m_settings->setCurrentScenario(scenario);
    if (m_control)
        m_control->rebuildPanel();
    for (TovixPlotterGuiPlotGeneric* view : m_views)
    {
        if (view == nullptr)
            continue;
        if (m_settings->hasPlotKind(view->plotKind()))
        {
            view->start();
            view->setVisible(true);
        }
        else
            view->setVisible(false);
    }
    m_settings->setPlottingEnabled(1);
    m_settings->unlock();
}

void TovixPlotterGui::restartPlot()
{
    m_settings->lock();
    m_settings->setPlottingEnabled(0);
    // Without a current scenario only the plotting flag goes off and on again.
    if (TovixPlotterScenario* scenario = m_settings->getCurrentScenario())
    {
        scenario->restartPlot();
        // The views keep running and look their buffers up afresh.
        m_settings->setCurrentScenario(scenario);
    }
    m_settings->setPlottingEnabled(1);
    m_settings->unlock();
}

void TovixPlotterGui::applyXLength(float seconds)
{
    m_settings->lock();
    m_settings->setPlottingEnabled(0);
    QList<TovixPlotterGuiPlotGeneric*> running;
    // Collected before anything is stopped, as isRunning() is what tells which views to start
    // again; views that were idle are left alone.
    for (TovixPlotterGuiPlotGeneric* view : m_views)
        if (view != nullptr && view->isRunning())
            running.append(view);
    TovixPlotterScenario* scenario = m_settings->getCurrentScenario();
    // With no running view or no scenario the new time span is not passed on.
    if (!running.isEmpty() && scenario != nullptr)
    {
        // All running views stop before the buffers are rebuilt once.
        for (TovixPlotterGuiPlotGeneric* view : running)
            view->stop();
        scenario->applyXLength(seconds);
        m_settings->setCurrentScenario(scenario);
        for (TovixPlotterGuiPlotGeneric* view : running)
        {
            // The kinds are tested again after the rebuild; a view whose kind is no longer in use
            // stays stopped and is hidden.
            if (m_settings->hasPlotKind(view->plotKind()))
            {
                view->start();
                view->setVisible(true);
            }
            else
                view->setVisible(false);
        }
    }
    m_settings->setPlottingEnabled(1);
    m_settings->unlock();
}

QString TovixPlotterGui::settingsIniText() const
{
    return m_settings->generateIniText();
}

void TovixPlotterGui::updateVisibility()
{
    for (TovixPlotterGuiPlotGeneric* view : m_views)
        if (view != nullptr && view->isRunning())
            view->updateVisibility();
}

void TovixPlotterGui::updateAxes()
{
    for (TovixPlotterGuiPlotGeneric* view : m_views)
        if (view != nullptr && view->isRunning())
            view->updateAxes();
}

void TovixPlotterGui::updateLabels()
{
    for (TovixPlotterGuiPlotGeneric* view : m_views)
        if (view != nullptr && view->isRunning())
            view->updateLabels();
}
