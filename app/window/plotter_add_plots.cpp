// The additional plotters page and its plotter area window.

#include "app/window/plotter_add_plots.h"

#include <QDebug>
#include <QDockWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/main/gui_settings.h"
#include "app/widgets/tovix_widget.h"
#include "app/window/gui_pc.h"
#include "core/runtime/globals.h"
#include "core/top/algcore.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_gui_control.h"

// ---------------------------------------------------------- docked plotter

DockedWidget::DockedWidget(int iId, int iFrameshift, float fSampleRate, QWidget* pParent)
    : QWidget(pParent), m_iId(iId)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    m_pPlotter = new TovixPlotterGui(iFrameshift, fSampleRate, false, this);
    pLayout->addWidget(m_pPlotter);
    m_pSwitch = new QPushButton(tr("Switch window"), this);
    pLayout->addWidget(m_pSwitch);
    connect(m_pSwitch, &QPushButton::clicked, this, &DockedWidget::onSwitchMainWindow);
}

void DockedWidget::onSwitchMainWindow()
{
    emit switchMainWindow(m_iId);
}

// --------------------------------------------------------------- the page

TovixPlotterAddPlots::TovixPlotterAddPlots(QWidget* pParent, TovixGuiSettings* pSettings, tTovixAlgCore* psCore,
                                           QMainWindow* pDockHost)
    : QWidget(pParent), m_pSettings(pSettings), m_psCore(psCore), m_pParent(pParent), m_pMainDockHost(pDockHost)
{
    m_pArea = new QMainWindow(nullptr);
    m_pArea->setDockNestingEnabled(true);
    const int n = m_pSettings ? m_pSettings->iNumOfAdditionalPlotters : 0;
    if (n <= 0)
        return;
    m_pTabs = new TovixTabWidget(this);
    m_pTabs->setMovable(false);
    for (int i = 0; i < n; i++)
        createPlot(false);
    m_pTabs->addTab(new QWidget(), QStringLiteral("+"));
    connect(m_pTabs, &QTabWidget::currentChanged, this, &TovixPlotterAddPlots::addPlot);
    readWindowSettings();
    m_pArea->setStyleSheet(areaStyleSheet());
    m_pArea->show();
    updateAreaVisibility();
}

TovixPlotterAddPlots::~TovixPlotterAddPlots()
{
    if (m_pTabs)
        writeWindowSettings();
    // Plotters living in the main window's dock area go with this page.
    for (const QPointer<QDockWidget>& pDock : m_docks)
        delete pDock.data();
    delete m_pArea;
}

QString TovixPlotterAddPlots::windowSettingsFile()
{
    const char* pcFolder = TovixAlgCoreGetGlobals()->pcConfigPath;
    return QString::fromUtf8(pcFolder ? pcFolder : "") + QStringLiteral("window_settings_plotters.ini");
}

QString TovixPlotterAddPlots::areaStyleSheet()
{
    return QStringLiteral(
        "QGroupBox { background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0, stop: 0 #B7CBD8, stop: 1 "
        "#EFEFEF); border: 2px solid gray; border-radius: 5px; font-weight: bold; margin-top: 2ex; }\n"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; margin-left: 2ex; padding: 0 "
        "3px; }\n"
        "QPushButton, QLabel, QCheckBox, QTableWidget, QTabBar { font-weight: bold; }\n");
}

QDockWidget* TovixPlotterAddPlots::dock(int i) const
{
    return i >= 0 && i < m_docks.size() ? m_docks[i].data() : nullptr;
}

DockedWidget* TovixPlotterAddPlots::dockedWidget(int i) const
{
    QDockWidget* pDock = dock(i);
    return pDock ? qobject_cast<DockedWidget*>(pDock->widget()) : nullptr;
}

bool TovixPlotterAddPlots::isInMainWindow(int i) const
{
    return i >= 0 && i < m_inMain.size() && m_inMain[i];
}

void TovixPlotterAddPlots::createPlot(bool bFloating)
{
    const int n = m_iCount;
    const QString title = QStringLiteral("Plotter %1").arg(n);
    QDockWidget* pDock = new QDockWidget(m_pArea);
    pDock->setFloating(bFloating);
    pDock->setWindowTitle(title);
    pDock->setObjectName(title);  // lets the saved dock state find it
    pDock->setFeatures(QDockWidget::DockWidgetMovable);
    pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
    const int iFrameshift = m_psCore ? m_psCore->sMainParams.iFrameshift : 0;
    const float fSampleRate = m_psCore ? m_psCore->sMainParams.fSampleRate : 0.0f;
    DockedWidget* pDocked = new DockedWidget(n, iFrameshift, fSampleRate, pDock);
    connect(pDocked, &DockedWidget::switchMainWindow, this, &TovixPlotterAddPlots::onSwitchMainWindow);
    m_pTabs->insertTab(n, pDocked->plotter()->control(), title);
    m_iCount++;
    pDock->setWidget(pDocked);
    m_pArea->addDockWidget(Qt::TopDockWidgetArea, pDock);
    m_docks.append(pDock);
    m_inMain.append(false);
}

void TovixPlotterAddPlots::addPlot(int iIndex)
{
    if (iIndex != m_iCount || m_pTabs == nullptr)
        return;
    createPlot(false);
    m_pTabs->setCurrentIndex(m_iCount - 1);
    if (m_pSettings)
        m_pSettings->iNumOfAdditionalPlotters = m_iCount;
    updateAreaVisibility();
}

void TovixPlotterAddPlots::onSwitchMainWindow(int iId)
{
    QDockWidget* pDock = dock(iId);
    if (pDock == nullptr)
        return;
    TovixGuiPc* pMain = qobject_cast<TovixGuiPc*>(m_pParent);
    if (m_pMainDockHost.isNull() && pMain)
        m_pMainDockHost = pMain->dockHostWindow();
    if (m_pMainDockHost.isNull())
        return;
    if (m_inMain[iId])
    {
        m_pMainDockHost->removeDockWidget(pDock);
        pDock->setParent(m_pArea);
        m_pArea->addDockWidget(Qt::TopDockWidgetArea, pDock);
        pDock->show();
        m_inMain[iId] = false;
        if (pMain)
            pMain->removeDockAreaIfEmpty();
        m_pArea->show();
    }
    else
    {
        m_pArea->removeDockWidget(pDock);
        pDock->setParent(m_pMainDockHost.data());
        m_pMainDockHost->addDockWidget(Qt::TopDockWidgetArea, pDock);
        pDock->show();
        m_inMain[iId] = true;
        updateAreaVisibility();
    }
}

void TovixPlotterAddPlots::updateAreaVisibility()
{
    bool bAny = false;
    for (int i = 0; i < m_docks.size(); i++)
        bAny = bAny || (m_docks[i] && !m_inMain[i]);
    m_pArea->setVisible(bAny);
}

void TovixPlotterAddPlots::readWindowSettings()
{
    QSettings settings(windowSettingsFile(), QSettings::IniFormat);
    m_pArea->restoreState(settings.value(QStringLiteral("DOCK_LOCATIONS")).toByteArray(), 0);
    m_pArea->resize(settings.value(QStringLiteral("SIZE"), QSize(400, 400)).toSize());
    m_pArea->move(settings.value(QStringLiteral("POS"), QPoint(200, 200)).toPoint());
    for (int i = 0; i < m_iCount; i++)
        if (settings.value(QStringLiteral("SWITCH_WINDOW_%1").arg(i), false).toBool())
            onSwitchMainWindow(i);
}

void TovixPlotterAddPlots::writeWindowSettings()
{
    const QString file = windowSettingsFile();
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(QStringLiteral("DOCK_LOCATIONS"), m_pArea->saveState(0));
    settings.setValue(QStringLiteral("SIZE"), m_pArea->size());
    settings.setValue(QStringLiteral("POS"), m_pArea->pos());
    for (int i = 0; i < m_iCount; i++)
        settings.setValue(QStringLiteral("SWITCH_WINDOW_%1").arg(i), isInMainWindow(i));
}
