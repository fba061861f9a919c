#include "app/window/gui_pc.h"
#include "gui/audioenh/audioenh_tab.h"
#include "gui/ctc/post.h"
#include "gui/ctc/pre.h"
#include "gui/speechenh/speechenh_tab.h"
#include "gui/speechenh/pas/pas_tab.h"
#include "gui/speechenh/icc/icc_tab.h"
#include "gui/speechenh/breathmask/breathmask_tab.h"
#include "core/speechenh/speechenh.h"
#include "gui/measrec/measrec_tab.h"

#include "app/layout/gui_layout_settings.h"
#include "app/main/gui_main.h"
#include "app/main/gui_settings.h"
#include "app/main/splash.h"
#include "app/tabs/console_tab.h"
#include "app/tabs/ini_tab.h"
#include "app/tabs/memory_tab.h"
#include "app/tabs/message_tab.h"
#include "app/tabs/profiler_tab.h"
#include "app/tabs/web_tabs.h"
#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"
#include "app/window/gui_pc_dock.h"
#include "app/window/main_overview.h"
#include "app/window/plotter_add_plots.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "core/runtime/resman.h"
#include "core/top/algcore.h"
#include "core/top/empty_families.h"
#include "gui/dialog/dialog_tab.h"
#include "gui/hwtest/hwtest_tab.h"
#include "gui/io/io_manager_gui.h"
#include "gui/mixer/mixer_tab.h"
#include "ini/ini_text.h"
#include "io/io_manager.h"
#include "plotter/plotter_gui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopWidget>
#include <QDial>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

TovixGuiPc::TabFactory& tabFactory(int iTab)
{
    static TovixGuiPc::TabFactory factories[TovixGuiPc::NUM_TABS];
    return factories[iTab];
}

// Titles of the tabs after "Main", by TovixGuiPc::Tab.
const char* const kTabTitles[TovixGuiPc::NUM_TABS] = {
    "IO manager",
    "Ambiance simulation",
    "Automatic system evaluation",
    "CTC pre",
    "CTC post",
    "Dialog system",
    "Measurements and recordings",
    "Speech enhancement",
    "Mixer and amplifier simulation",
    "Medical signal processing",
    "Underwater signal processing",
    "System simulation",
    "Connections",
    "Audio enhancement",
    "Hardware test",
    "User window control",
};

// Progress message shown while a tab is built (null: none).
const char* const kTabProgress[TovixGuiPc::NUM_TABS] = {
    "GUI: Initializing algorithmic layout - IO Manager...",
    "GUI: Initializing algorithmic layout - Ambiance simulation...",
    "GUI: Initializing algorithmic layout - Automatic system evaluation...",
    "GUI: Initializing algorithmic layout - Channel transmission characteristics...",
    nullptr,
    "GUI: Initializing algorithmic layout - Dialog system...",
    "GUI: Initializing algorithmic layout - Measurements and recordings...",
    "GUI: Initializing algorithmic layout - Speech enhancement...",
    "GUI: Initializing algorithmic layout - Mixer and amplifier simulation...",
    "GUI: Initializing algorithmic layout - Medical signal processing...",
    "GUI: Initializing algorithmic layout - Underwater signal processing...",
    "GUI: Initializing algorithmic layout - System simulation...",
    "GUI: Initializing algorithmic layout - Connections module...",
    "GUI: Initializing algorithmic layout - Audio enhancement...",
    nullptr,
    "GUI: Initializing algorithmic layout - Exo...",
};

// Family key of a module path ("Speechenh" of "Algcore.Speechenh.Icc") to the
// tab that receives its refresh requests.  CTC pre and post and the mixer
// receive none.
struct RouteKey
{
    const char* pcKey;
    int iTab;
};
const RouteKey kFamilyRoutes[] = {
    {"Audioenh", TovixGuiPc::TAB_AUDIOENH},   {"Syssim", TovixGuiPc::TAB_SYSSIM},
    {"Ambsim", TovixGuiPc::TAB_AMBSIM},       {"Dialog", TovixGuiPc::TAB_DIALOG},
    {"Measrec", TovixGuiPc::TAB_MEASREC},     {"Medsigpro", TovixGuiPc::TAB_MEDSIGPRO},
    {"Speechenh", TovixGuiPc::TAB_SPEECHENH}, {"Syseval", TovixGuiPc::TAB_SYSEVAL},
    {"Uwsigpro", TovixGuiPc::TAB_UWSIGPRO},   {"Hwtest", TovixGuiPc::TAB_HWTEST},
};
const RouteKey kTopRoutes[] = {
    {"Connections", TovixGuiPc::TAB_CONNECTIONS},
    {"Exo", TovixGuiPc::TAB_EXO},
    {"IOManager", TovixGuiPc::TAB_IOMANAGER},
};

// Tabs of other parts of the program are reached through their slots, so a
// tab offers only what it has: a missing slot is skipped.
bool hasMethod(QObject* pObject, const char* pcSignature)
{
    return pObject && pObject->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(pcSignature)) >= 0;
}

void callIfPresent(QObject* pObject, const char* pcName)
{
    const QByteArray signature = QByteArray(pcName) + "()";
    if (hasMethod(pObject, signature.constData()))
        QMetaObject::invokeMethod(pObject, pcName, Qt::DirectConnection);
}

TovixTabWidget* lastTabWidgetChild(QWidget* pPage)
{
    if (!pPage)
        return nullptr;
    TovixTabWidget* pLast = nullptr;
    for (QObject* pChild : pPage->children())
        if (TovixTabWidget* p = qobject_cast<TovixTabWidget*>(pChild))
            pLast = p;
    return pLast;
}

int countObjects(const QObject* pObject)
{
    int n = 0;
    for (const QObject* pChild : pObject->children())
        n += 1 + countObjects(pChild);
    return n;
}

// The web views' engine refuses to start its sandbox as root and then ends
// the whole program; as root the web pages are built only when the user
// switched the sandbox off explicitly.
bool webViewsCanStart()
{
    const char* pcNoSandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
    return geteuid() != 0 || (pcNoSandbox && *pcNoSandbox && std::strcmp(pcNoSandbox, "0") != 0);
}

void messageImmediately(const char* pcText) { showMessageImmediately(pcText, TOVIX_MESSAGE_INFO); }

QString gainText(float fGain)
{
    return QString::number(20.0 * std::log10(static_cast<double>(fGain)), 'g', 6) + QStringLiteral(" dB");
}

const char kBuiltInStyleSheet[] =
    "QGroupBox {"
    " background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,"
    " stop: 0 #B7CBD8, stop: 1 #EFEFEF);"
    " border: 2px solid gray;"
    " border-radius: 5px;"
    " font-weight: bold;"
    " margin-top: 2ex;"
    "}"
    "QGroupBox::title {"
    " subcontrol-origin: margin;"
    " subcontrol-position: top left;"
    " margin-left:2ex;"
    " margin-right:2ex;"
    " padding: 0 3px;"
    "}"
    "QPushButton { font-weight: bold; }"
    "QLabel { font-weight: bold; }"
    "QCheckBox { font-weight: bold; }"
    "QTableWidget { font-weight: bold; }"
    "QTabBar { font-weight: bold; }";

} // namespace

// ------------------------------------------------------------------ set-up

void TovixGuiPc::setTabFactory(int iTab, TabFactory factory)
{
    if (iTab >= 0 && iTab < NUM_TABS)
        tabFactory(iTab) = std::move(factory);
}

QString TovixGuiPc::tabTitle(int iTab)
{
    return iTab >= 0 && iTab < NUM_TABS ? tr(kTabTitles[iTab]) : QString();
}

namespace {

// The tabs of the families that this program has, one setTabFactory line per
// tab (its class lives in gui/<family>/).  Families without a line get the
// plain page.  The I/O tab needs an initialised I/O manager; without one the
// plain page stands in its place.
void registerFamilyTabs()
{
    installIccFamilyTab();
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_MEASREC, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        return new TabAlgoStructureTovixMeasrec(c.psCore, c.pParentTovixWidget, c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_CTCPOST, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.psCore || !c.psCore->psCtcPost)
            return nullptr;
        return new TabAlgoStructureTovixCtcPost(c.psCore->psCtcPost, c.pParentTovixWidget, c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_CTCPRE, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.psCore || !c.psCore->psCtcPre)
            return nullptr;
        return new TabAlgoStructureTovixCtcPre(c.psCore->psCtcPre, c.pParentTovixWidget, false, c.pParent);
    });
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Pas, makeSpeechenhPasTab);
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(TabAlgoStructureTovixSpeechEnh::Family::Workbenchcomm,
                                                     makeSpeechenhWorkbenchcommTab);
    TabAlgoStructureTovixSpeechEnh::setFamilyFactory(
        TabAlgoStructureTovixSpeechEnh::Family::Breathmask, [](tTovixAlgCoreSpeechenh* ps, TovixWidget* pOwner) -> QWidget* {
            return ps->psBreathmask != nullptr
                       ? new TabAlgoStructureTovixSpeechEnhBreathmask(ps->psBreathmask, pOwner, pOwner)
                       : nullptr;
        });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_SPEECHENH, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.psCore || !c.psCore->psSpeechenh)
            return nullptr;
        return new TabAlgoStructureTovixSpeechEnh(c.psCore->psSpeechenh, c.pParentTovixWidget, c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_AUDIOENH, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.psCore || !c.psCore->psAudioenh)
            return nullptr;
        return new TabAlgoStructureTovixAudioenh(c.psCore->psAudioenh, c.pParentTovixWidget, c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_MIXER, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.pvModule)
            return nullptr;
        return new TabAlgoStructureTovixMixerAndAmpsim(static_cast<tTovixAlgCoreMixer*>(c.pvModule),
                                                       c.pParentTovixWidget, c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_HWTEST, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.pvModule)
            return nullptr;
        return new TabAlgoStructureTovixHwtest(static_cast<tTovixAlgCoreHwtest*>(c.pvModule), c.pParentTovixWidget,
                                               c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_DIALOG, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.pvModule)
            return nullptr;
        return new TabAlgoStructureTovixDialog(static_cast<tTovixAlgCoreDialog*>(c.pvModule), c.pParentTovixWidget,
                                               c.pParent);
    });
    TovixGuiPc::setTabFactory(TovixGuiPc::TAB_IOMANAGER, [](const TovixGuiPc::TabContext& c) -> QWidget* {
        if (!c.pIoManager)
            return nullptr;
        return new IOManagerGui(c.pIoManager, c.pParentTovixWidget, c.pParent);
    });
}

} // namespace

void installPcMainWindow()
{
    registerFamilyTabs();
    TovixGuiMain::setMainWindowFactory([](TovixGuiMain* pGuiMain) -> QWidget* {
        TovixGuiPc* pWindow = new TovixGuiPc(pGuiMain, pGuiMain->settings());
        pWindow->buildMainWindow();
        return pWindow;
    });
}

TovixGuiPc::TovixGuiPc(TovixGuiMain* pGuiMain, TovixGuiSettings* pSettings)
    : QMainWindow(nullptr), m_pGuiMain(pGuiMain), m_pSettings(pSettings)
{
    setAttribute(Qt::WA_QuitOnClose, false);
}

TovixGuiPc::~TovixGuiPc()
{
    if (m_pCentral)
        writeWindowSettings();
    // The additional plotters write their settings while every plotter of
    // theirs, also those in the dock area, still exists.
    delete m_pAddPlots.data();
    // The shortcut and overview boxes go with the window; the flag container
    // is released by the controller afterwards.
}

QObjectList TovixGuiPc::childObjects() const
{
    QObjectList list = children();
    QWidget* pExo = m_apTabs[TAB_EXO];
    if (isExoLaunched() && hasMethod(pExo, "childObjects()"))
    {
        QObjectList exo;
        if (QMetaObject::invokeMethod(pExo, "childObjects", Qt::DirectConnection, Q_RETURN_ARG(QObjectList, exo)))
            list += exo;
    }
    return list;
}

FaderWidget* TovixGuiPc::fader() const { return m_pFader.data(); }

bool TovixGuiPc::isExoLaunched() const
{
    QWidget* pExo = m_apTabs[TAB_EXO];
    bool bLaunched = false;
    if (hasMethod(pExo, "isExoLaunched()"))
        QMetaObject::invokeMethod(pExo, "isExoLaunched", Qt::DirectConnection, Q_RETURN_ARG(bool, bLaunched));
    return bLaunched;
}

// ------------------------------------------------------------------- build

// The style sheet of the central widget: the file gui.ini names, read whole,
// or the built-in sheet when none is named or the file cannot be read.
QString TovixGuiPc::styleSheetText()
{
    const QString& qName = tovixGuiLayout.layoutFileName();
    if (!qName.isEmpty())
    {
        QFile file(qName);
        if (QFileInfo(qName).isFile() && file.open(QIODevice::ReadOnly | QIODevice::Text))
            return QString::fromUtf8(file.readAll());
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "GUI: The style sheet %s cannot be read, using the built-in one.",
                             qName.toUtf8().constData());
    }
    return QString::fromLatin1(kBuiltInStyleSheet);
}

void TovixGuiPc::buildMainWindow()
{
    m_iButtonWidth = static_cast<int>(76.0f * tovixGuiLayout.scaleFactorX());
    m_iButtonHeight = static_cast<int>(26.0f * tovixGuiLayout.scaleFactorY());
    m_iColumnWidth = static_cast<int>(160.0f * tovixGuiLayout.scaleFactorX());
    if (m_pGuiMain)
    {
        m_pIoManager = m_pGuiMain->ioManager();
        m_psCore = m_pGuiMain->coreRecord();
    }
    if (!m_pIoManager)
        m_pIoManager = m_pIoManagerOverride;

    m_pCentral = new QWidget(this);
    m_pCentral->setStyleSheet(styleSheetText());
    QHBoxLayout* pMainLayout = new QHBoxLayout(m_pCentral);
    setWindowTitle(QStringLiteral("ToVIX ") + iniVersionText());
    setCentralWidget(m_pCentral);

    messageImmediately("GUI: Initializing control layout...");
    QVBoxLayout* pColumn = new QVBoxLayout();
    pMainLayout->addLayout(pColumn);
    buildControlColumn(pColumn);

    QVBoxLayout* pRight = new QVBoxLayout();
    pMainLayout->addLayout(pRight);
    m_pSplitterHor = new QSplitter(Qt::Horizontal, m_pCentral);
    pRight->addWidget(m_pSplitterHor);
    m_pSplitterVer = new QSplitter(Qt::Vertical, m_pSplitterHor);
    m_pSplitterHor->addWidget(m_pSplitterVer);
    ensureDockArea();

    messageImmediately("GUI: Initializing algorithmic layout...");
    QGroupBox* pAlgGroup = new QGroupBox(tr("Algorithmic structures"));
    new QHBoxLayout(pAlgGroup);
    m_pAlgTabs = new TovixTabWidget(pAlgGroup);
    m_pAlgTabs->setMinimumWidth(1024);
    pAlgGroup->setMinimumHeight(static_cast<int>(450.0f * tovixGuiLayout.scaleFactorY()));
    pAlgGroup->setMaximumHeight(static_cast<int>(550.0f * tovixGuiLayout.scaleFactorY()));
    m_pSplitterVer->addWidget(pAlgGroup);
    if (m_psCore && m_psCore->iInitResult == 0)
        buildAlgorithmicTabs();

    messageImmediately("GUI: Initializing visualizations...");
    QGroupBox* pVisuGroup = new QGroupBox(tr("Visualizations"));
    new QHBoxLayout(pVisuGroup);
    pVisuGroup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pVisuTabs = new TovixTabWidget(pVisuGroup);
    m_pVisuTabs->setMinimumWidth(1024);
    m_pVisuTabs->setMinimumHeight(64);
    buildVisualizationPages();
    chooseStartPage();

    messageImmediately("GUI: Load settings and resize...");
    m_pSplitterVer->addWidget(pVisuGroup);

    connectTabSelection(m_pAlgTabs);
    onNewTabSelection();

    setMinimumSize(1200, 800);
    readWindowSettings();

    if (QScreen* pScreen = QGuiApplication::primaryScreen())
    {
        const QRect desktop = pScreen->geometry();
        if (desktop.width() <= 1024 && desktop.height() <= 768)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    const QByteArray created = QStringLiteral("GUI: Created %1 objects.").arg(countObjects(m_pCentral)).toLatin1();
    messageImmediately(created.constData());
}

void TovixGuiPc::buildControlColumn(QVBoxLayout* pColumn)
{
    TovixGuiPcLogo* pLogo = new TovixGuiPcLogo(QStringLiteral("ZEL"), m_iColumnWidth);
    connect(pLogo, &TovixGuiPcLogo::shiftClick, this, &TovixGuiPc::onShiftClickLogo);
    pColumn->addWidget(pLogo);

    QGroupBox* pProcessing = new QGroupBox(tr("Processing control"));
    QVBoxLayout* pProcessingLayout = new QVBoxLayout(pProcessing);
    m_pStart = new QPushButton(tr("&Start"));
    m_pStop = new QPushButton(tr("&Stop"));
    m_pStart->setFixedHeight(m_iButtonHeight);
    m_pStop->setFixedHeight(m_iButtonHeight);
    m_pStop->setEnabled(false);
    m_pStart->setEnabled(m_psCore && m_psCore->iInitResult == 0);
    connect(m_pStart, &QPushButton::clicked, this, &TovixGuiPc::slotStartAudioProcessing);
    connect(m_pStop, &QPushButton::clicked, this, &TovixGuiPc::slotStopAudioProcessing);
    pProcessingLayout->addWidget(m_pStart);
    pProcessingLayout->addWidget(m_pStop);
    pProcessing->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(pProcessing);

    buildGainControl(pColumn);

    QGroupBox* pGuiControl = new QGroupBox(tr("GUI control"));
    QGridLayout* pGuiLayout = new QGridLayout(pGuiControl);
    m_pUndock = new QPushButton(tr("&Undock"));
    m_pRedock = new QPushButton(tr("&Redock"));
    connect(m_pUndock, &QPushButton::clicked, this, &TovixGuiPc::onUndockWidget);
    connect(m_pRedock, &QPushButton::clicked, this, &TovixGuiPc::onRedockAllWidgets);
    pGuiLayout->addWidget(m_pUndock, 0, 0);
    pGuiLayout->addWidget(m_pRedock, 1, 0);
    pColumn->addWidget(pGuiControl);

    buildShortcuts(pColumn);

    const tTovixAlgCoreMainParams* psParams = m_psCore ? &m_psCore->sMainParams : nullptr;
    const tTovixAlgCoreMeasrec* psMeasrec = m_psCore ? m_psCore->psMeasrec : nullptr;
    if (psParams && psParams->bMeasrecEnabled && psMeasrec &&
        (psMeasrec->bMeasurementEnabled || psMeasrec->bRecordingEnabled))
    {
        QGroupBox* pGroup = new QGroupBox(tr("Meas. and record."));
        QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
        if (psMeasrec->bMeasurementEnabled)
        {
            QPushButton* pButton = new QPushButton(tr("&Measurements"));
            pButton->setFixedHeight(m_iButtonHeight);
            connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabMeasrecMeas);
            pLayout->addWidget(pButton);
        }
        if (psMeasrec->bRecordingEnabled)
        {
            QPushButton* pButton = new QPushButton(tr("&Recordings"));
            pButton->setFixedHeight(m_iButtonHeight);
            connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabMeasrecRec);
            pLayout->addWidget(pButton);
        }
        pGroup->setMaximumWidth(m_iColumnWidth);
        pColumn->addWidget(pGroup);
    }
    if (psParams && psParams->bExoEnabled)
    {
        QGroupBox* pGroup = new QGroupBox(tr("User window"));
        QVBoxLayout* pLayout = new QVBoxLayout(pGroup);
        QPushButton* pButton = new QPushButton(tr("&User window"));
        pButton->setFixedHeight(m_iButtonHeight);
        connect(pButton, &QPushButton::clicked, this, &TovixGuiPc::switchToTabExo);
        pLayout->addWidget(pButton);
        pGroup->setMaximumWidth(m_iColumnWidth);
        pColumn->addWidget(pGroup);
    }

    pColumn->addStretch(1);

    QGroupBox* pApp = new QGroupBox(tr("App. control"));
    QVBoxLayout* pAppLayout = new QVBoxLayout(pApp);
    QPushButton* pExit = new QPushButton(tr("Exit"));
    pExit->setFixedHeight(m_iButtonHeight);
    connect(pExit, &QPushButton::clicked, this, &TovixGuiPc::slotExit);
    pAppLayout->addWidget(pExit);
    pApp->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(pApp);
}

void TovixGuiPc::buildGainControl(QVBoxLayout* pColumn)
{
    if (!m_pIoManager || !m_pIoManager->hasOutputSignalMapper() || !m_pSettings || !m_pSettings->bGlobalGainEnabled)
        return;
    QGroupBox* pGroup = new QGroupBox(tr("Gain control"));
    QGridLayout* pLayout = new QGridLayout(pGroup);
    m_pGainDial = new QDial();
    m_pGainDial->setMinimum(m_pSettings->iGlobalGainMin);
    m_pGainDial->setMaximum(m_pSettings->iGlobalGainMax);
    m_pGainDial->setWrapping(false);
    m_pGainDial->setNotchesVisible(true);
    connect(m_pGainDial, &QDial::valueChanged, this, &TovixGuiPc::slotSetGlobalGain);
    m_pGainLabel = new QLabel(gainText(m_pIoManager->globalGain()));
    pLayout->addWidget(m_pGainDial, 0, 0, Qt::AlignCenter);
    pLayout->addWidget(m_pGainLabel, 0, 0, Qt::AlignCenter);
    pColumn->addWidget(pGroup);
}

void TovixGuiPc::buildShortcuts(QVBoxLayout* pColumn)
{
    if (!m_psCore)
        return;
    tTovixAlgCore* c = m_psCore;
    const tTovixAlgCoreMainParams& p = c->sMainParams;
    // Rows in their fixed order; each box is bound to the module's bActive
    // byte, the first byte of every module struct.
    struct Row
    {
        const char* pcLabel;
        bool bExists;
        void* pvModule;
        void (TovixGuiPc::*pfSlot)();
    };
    const Row rows[] = {
        {QT_TR_NOOP("&Sys. sim."), p.bSyssimEnabled != 0, c->psSyssim, &TovixGuiPc::switchToTabSyssim},
        {QT_TR_NOOP("&Audio enh."), p.bAudioenhEnabled != 0, c->psAudioenh, &TovixGuiPc::switchToTabAudioenh},
        {QT_TR_NOOP("&Mixer"), p.bMixerEnabled != 0, c->psMixer, &TovixGuiPc::switchToTabMixerAmpsim},
        {QT_TR_NOOP("&Amb. sim."), p.bAmbsimEnabled != 0, c->psAmbsim, &TovixGuiPc::switchToTabAmbsim},
        {QT_TR_NOOP("Med. proc."), p.bMedsigproEnabled != 0, c->psMedsigpro, &TovixGuiPc::switchToTabMedsigpro},
        {QT_TR_NOOP("Dialog sys."), p.bDialogEnabled != 0, c->psDialog, &TovixGuiPc::switchToTabDialogSystem},
    };
    m_pShortcuts = new QGroupBox(tr("Shortcuts"));
    QVBoxLayout* pGroupLayout = new QVBoxLayout(m_pShortcuts);
    QScrollArea* pScroll = new QScrollArea();
    pScroll->setContentsMargins(0, 0, 0, 0);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pScroll->setWidgetResizable(true);
    pScroll->setStyleSheet(
        QStringLiteral("QScrollArea {background-color:transparent;      border: 0px; margin: 0px 0px 0px 0px;}"));
    QWidget* pInner = new QWidget();
    pInner->setObjectName(QStringLiteral("TransparentQWidget"));
    pInner->setStyleSheet(QStringLiteral(
        "#TransparentQWidget {background-color:transparent;      border: 0px; margin: 0px 0px 0px 0px;}"));
    QGridLayout* pGrid = new QGridLayout(pInner);
    pGrid->setContentsMargins(0, 0, 0, 0);  // the column is narrow: room for the button and "On"
    int iRow = 0;
    for (const Row& r : rows)
    {
        if (!r.bExists || !r.pvModule)
            continue;
        QPushButton* pButton = new QPushButton(tr(r.pcLabel));
        pButton->setFixedSize(m_iButtonWidth, m_iButtonHeight);
        connect(pButton, &QPushButton::clicked, this, r.pfSlot);
        TovixGuiCheckBox* pBox = new TovixGuiCheckBox(tr("On"), static_cast<T_BOOL*>(r.pvModule));
        pGrid->addWidget(pButton, iRow, 0);
        pGrid->addWidget(pBox, iRow, 1);
        ++iRow;
    }
    if (iRow == 0)
    {
        delete m_pShortcuts;
        m_pShortcuts = nullptr;
        return;
    }
    pScroll->setWidget(pInner);
    pGroupLayout->addWidget(pScroll);
    m_pShortcuts->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::MinimumExpanding);
    m_pShortcuts->setMinimumWidth(140);
    m_pShortcuts->setMaximumWidth(m_iColumnWidth);
    pColumn->addWidget(m_pShortcuts);
}

QWidget* TovixGuiPc::buildTab(int iTab, void* pvModule)
{
    if (kTabProgress[iTab])
        messageImmediately(kTabProgress[iTab]);
    QWidget* pTab = nullptr;
    if (tabFactory(iTab))
        pTab = tabFactory(iTab)(TabContext{pvModule, m_psCore, m_pIoManager, m_pMainTab, this});
    if (!pTab)
    {
        // No controls for this part of the processing in this program yet: a
        // plain page keeps the tab tree in step with what the core runs.
        TovixWidget* pPage = new TovixWidget(this, m_pMainTab, QString());
        QVBoxLayout* pLayout = new QVBoxLayout(pPage);
        QLabel* pLabel = new QLabel(tr("%1: no controls in this version.").arg(tabTitle(iTab)));
        pLabel->setAlignment(Qt::AlignCenter);
        pLayout->addWidget(pLabel);
        pTab = pPage;
    }
    m_pAlgTabs->addTab(pTab, tabTitle(iTab));
    m_apTabs[iTab] = pTab;
    if (iTab != TAB_CTCPOST)
        logCreatedObjects(pTab);
    return pTab;
}

void TovixGuiPc::logCreatedObjects(QWidget* pTab)
{
    TovixAlgCoreMessagef(TOVIX_MESSAGE_DEBUG, "GUI: Created %d objects.", countObjects(pTab));
}

void TovixGuiPc::buildAlgorithmicTabs()
{
    tTovixAlgCore* c = m_psCore;
    const tTovixAlgCoreMainParams& p = c->sMainParams;
    m_pRootWidget = new TovixWidget(this, nullptr, QString());
    m_pRootWidget->hide();
    m_pMainTab = new TabAlgoStructureTovixMain(m_pIoManager, c, m_pRootWidget, this);
    m_pMainTab->hide();
    m_pMainTab->buildOverview(m_pAlgTabs);
    m_pAlgTabs->insertTab(0, m_pMainTab->overviewPage(), tr("Main"));

    TabAlgoStructureTovixMain* m = m_pMainTab;
    connect(m, &TabAlgoStructureTovixMain::switchToTabIOManager, this, &TovixGuiPc::switchToTabIOManager);
    const bool bAnyInput = p.iNumAudioIn > 0 || p.iNumStdMicIn > 0 || p.iNumPhoneIn > 0 || p.iNumTtsIn > 0 ||
                           p.iNumAuxMicIn > 0 || p.iNumExtLspIn > 0 || p.iNumHydIn > 0 || p.iNumMedIn > 0;
    const bool bAnyOutput = p.iNumHeadphoneOut > 0 || p.iNumStdLspOut > 0 || p.iNumPhoneOut > 0 ||
                            p.iNumRecognizerOut > 0 || p.iNumAuxLspOut > 0 || p.iNumExtMicOut > 0 ||
                            p.iNumProjOut > 0 || p.iNumMedOut > 0;
    if (bAnyInput)
    {
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsAudio, this, &TovixGuiPc::switchToTabInputsAudio);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsDialog, this, &TovixGuiPc::switchToTabInputsDialog);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsAuxMic, this, &TovixGuiPc::switchToTabInputsAuxMic);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsHydro, this, &TovixGuiPc::switchToTabInputsHydro);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsStandardMic, this,
                &TovixGuiPc::switchToTabInputsStandardMic);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsPhone, this, &TovixGuiPc::switchToTabInputsPhone);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsLsp, this, &TovixGuiPc::switchToTabInputsLsp);
        connect(m, &TabAlgoStructureTovixMain::switchToTabInputsMed, this, &TovixGuiPc::switchToTabInputsMed);
    }
    if (bAnyOutput)
    {
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsHeadphone, this,
                &TovixGuiPc::switchToTabOutputsHeadphone);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsStandardLoudspeaker, this,
                &TovixGuiPc::switchToTabOutputsStandardLoudspeaker);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsPhone, this, &TovixGuiPc::switchToTabOutputsPhone);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsDialog, this, &TovixGuiPc::switchToTabOutputsDialog);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsAuxLoudspeaker, this,
                &TovixGuiPc::switchToTabOutputsAuxLoudspeaker);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsProjector, this,
                &TovixGuiPc::switchToTabOutputsProjector);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsMic, this, &TovixGuiPc::switchToTabOutputsMic);
        connect(m, &TabAlgoStructureTovixMain::switchToTabOutputsMed, this, &TovixGuiPc::switchToTabOutputsMed);
    }

    QWidget* pIo = buildTab(TAB_IOMANAGER, nullptr);
    if (hasMethod(pIo, "switchToMainOverviewTab()"))
        connect(pIo, SIGNAL(switchToMainOverviewTab()), this, SLOT(switchToTabMainProcessing()));
    if (hasMethod(pIo, "stepControlEnabled(bool)"))
        connect(pIo, SIGNAL(stepControlEnabled(bool)), this, SLOT(stepControlEnabled(bool)));
    if (hasMethod(pIo, "stepTimeSimEnabled(bool)"))
        connect(pIo, SIGNAL(stepTimeSimEnabled(bool)), this, SLOT(stepTimeSimEnabled(bool)));

    // Family tabs in their build order; the Main tab's block signals were
    // connected above or are connected here, one per family.
    struct FamilyTab
    {
        int iTab;
        T_BOOL tTovixAlgCoreMainParams::*pbEnabled;
        void* pvModule;
        void (TabAlgoStructureTovixMain::*pfSignal)();
        void (TovixGuiPc::*pfSlot)();
    };
    const FamilyTab families[] = {
        {TAB_AMBSIM, &tTovixAlgCoreMainParams::bAmbsimEnabled, c->psAmbsim, &TabAlgoStructureTovixMain::switchToTabAmbsim,
         &TovixGuiPc::switchToTabAmbsim},
        {TAB_SYSEVAL, &tTovixAlgCoreMainParams::bSysevalEnabled, c->psSyseval,
         &TabAlgoStructureTovixMain::switchToTabSyseval, &TovixGuiPc::switchToTabSyseval},
        {TAB_CTCPRE, &tTovixAlgCoreMainParams::bCtcPreEnabled, c->psCtcPre, &TabAlgoStructureTovixMain::switchToTabCtcPre,
         &TovixGuiPc::switchToTabCtcPre},
        {TAB_CTCPOST, &tTovixAlgCoreMainParams::bCtcPostEnabled, c->psCtcPost,
         &TabAlgoStructureTovixMain::switchToTabCtcPost, &TovixGuiPc::switchToTabCtcPost},
        {TAB_DIALOG, &tTovixAlgCoreMainParams::bDialogEnabled, c->psDialog,
         &TabAlgoStructureTovixMain::switchToTabDialogSystem, &TovixGuiPc::switchToTabDialogSystem},
        {TAB_MEASREC, &tTovixAlgCoreMainParams::bMeasrecEnabled, nullptr, nullptr, nullptr},
        {TAB_SPEECHENH, &tTovixAlgCoreMainParams::bSpeechenhEnabled, c->psSpeechenh,
         &TabAlgoStructureTovixMain::switchToTabSpeechenh, &TovixGuiPc::switchToTabSpeechenh},
        {TAB_MIXER, &tTovixAlgCoreMainParams::bMixerEnabled, c->psMixer,
         &TabAlgoStructureTovixMain::switchToTabMixerAmpsim, &TovixGuiPc::switchToTabMixerAmpsim},
        {TAB_MEDSIGPRO, &tTovixAlgCoreMainParams::bMedsigproEnabled, c->psMedsigpro,
         &TabAlgoStructureTovixMain::switchToTabMedsigpro, &TovixGuiPc::switchToTabMedsigpro},
        {TAB_UWSIGPRO, &tTovixAlgCoreMainParams::bUwsigproEnabled, c->psUwsigpro,
         &TabAlgoStructureTovixMain::switchToTabUwsigpro, &TovixGuiPc::switchToTabUwsigpro},
        {TAB_SYSSIM, &tTovixAlgCoreMainParams::bSyssimEnabled, c->psSyssim,
         &TabAlgoStructureTovixMain::switchToTabSyssim, &TovixGuiPc::switchToTabSyssim},
        {TAB_AUDIOENH, &tTovixAlgCoreMainParams::bAudioenhEnabled, c->psAudioenh,
         &TabAlgoStructureTovixMain::switchToTabAudioenh, &TovixGuiPc::switchToTabAudioenh},
        {TAB_HWTEST, &tTovixAlgCoreMainParams::bHwTestEnabled, c->psHwtest, nullptr, nullptr},
        {TAB_EXO, &tTovixAlgCoreMainParams::bExoEnabled, nullptr, &TabAlgoStructureTovixMain::switchToTabExo,
         &TovixGuiPc::switchToTabExo},
    };
    for (const FamilyTab& f : families)
    {
        if (!(p.*f.pbEnabled))
            continue;
        if (f.iTab == TAB_SPEECHENH)
        {
            m_fCorrGainTotal = 0.0f;
            m_fCorrNoiseTotal = 0.0f;
        }
        QWidget* pTab = buildTab(f.iTab, f.pvModule);
        if (f.pfSignal)
            connect(m, f.pfSignal, this, f.pfSlot);
        if (f.iTab == TAB_SPEECHENH && hasMethod(pTab, "sigPassGlobalCorr(float,float)"))
            connect(pTab, SIGNAL(sigPassGlobalCorr(float, float)), this, SLOT(passGlobalCorrection(float, float)));
    }
}

void TovixGuiPc::buildVisualizationPages()
{
    tTovixAlgCore* c = m_psCore;
    const bool bCore = c && c->iInitResult == 0;
    TovixGuiSettings* s = m_pSettings;
    if (bCore)
    {
        if (s && s->bPlotterEnabled)
        {
            m_apStartPages[0] = new TovixPlotterGui(c->sMainParams.iFrameshift, c->sMainParams.fSampleRate, true, this);
            m_pVisuTabs->addTab(m_apStartPages[0], tr("Plotter"));
        }
        m_pAddPlots = new TovixPlotterAddPlots(this, s, c, m_pDockWindow);
        if (m_pAddPlots->tabWidget())
            m_pVisuTabs->addTab(m_pAddPlots, tr("Additional plotters"));
        else
            m_pAddPlots->hide();
        if (TovixAlgCoreMemmanIsEnabled())
        {
            m_pMemoryTab = new TabMemoryManagement(c, c->psMemManagement, this);
            m_pMemoryTab->setIoManager(m_pIoManager);
            m_pVisuTabs->addTab(m_pMemoryTab, tr("Memory management"));
        }
        m_pVisuTabs->addTab(new TabProfiler(c->psProfiler, this), tr("Complexity profiler"));
        const bool bWeb = webViewsCanStart();
        if (!bWeb && s && (s->bInfoTabEnabled || s->bHtmlResultTabEnabled || s->bNewsTabEnabled || s->bAboutTabEnabled))
            TovixAlgCoreMessage("GUI: Information, HTML result, news and about pages are off: their web view cannot "
                                "run its sandbox as root (QTWEBENGINE_DISABLE_SANDBOX=1 allows it without).",
                                TOVIX_MESSAGE_WARNING);
        if (bWeb && s && s->bInfoTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[1] = new InfoTabPage(this), tr("Information"));
        if (s && s->bIniTabEnabled)
        {
            IniTab* pIni = new IniTab(this);
            m_apStartPages[2] = pIni;
            m_pVisuTabs->addTab(pIni, tr("Ini files"));
            connect(m_pVisuTabs, &QTabWidget::currentChanged, pIni, [pIni](int) { pIni->recreateIniFile(); });
        }
        if (bWeb && s && s->bHtmlResultTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[3] = new HtmlResultTab(c, this), tr("Html results"));
        if (s && s->bConsoleTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[5] = new TovixGuiPcVisualizationConsole(this), tr("Console"));
        if (bWeb && s && s->bNewsTabEnabled)
            m_pVisuTabs->addTab(m_apStartPages[4] = new NewsTab(c, this), QStringLiteral("News"));
    }
    m_pMessageTab = new MessageTab(this, this);
    m_pVisuTabs->addTab(m_pMessageTab, tr("Messages"));
    setCurrentMessageTab(m_pMessageTab);
    m_pMessageTab->setAutoRefresh(true);
    if (bCore && webViewsCanStart() && s && s->bAboutTabEnabled)
        m_pVisuTabs->addTab(m_apStartPages[6] = new AboutTab(c, this), QStringLiteral("About"));
}

void TovixGuiPc::chooseStartPage()
{
    if (TovixAlgCoreErrorMessagesOccurred())
    {
        m_pVisuTabs->setCurrentWidget(m_pMessageTab);
        return;
    }
    const int iPosition = m_pSettings ? m_pSettings->startupTabIndex() : 0;
    if (iPosition > 0 && iPosition < 7 && m_apStartPages[iPosition])
        m_pVisuTabs->setCurrentWidget(m_apStartPages[iPosition]);
}

// ---------------------------------------------------------------- routing

void TovixGuiPc::handleGuiUpdateRequest(const QString& qPath)
{
    const QString first = firstNameSection(qPath);
    QString rest = remainingNameSections(qPath);
    int iTab = -1;
    if (first == QLatin1String("Algcore"))
    {
        const QString family = firstNameSection(rest);
        rest = remainingNameSections(rest);
        for (const RouteKey& r : kFamilyRoutes)
            if (family == QLatin1String(r.pcKey))
                iTab = r.iTab;
        if (iTab < 0)
            return;  // CTC, mixer and unknown families receive no refreshes
    }
    else
    {
        for (const RouteKey& r : kTopRoutes)
            if (first == QLatin1String(r.pcKey))
                iTab = r.iTab;
        if (iTab < 0)
        {
            TovixAlgCoreMessage("Unhandled GUI update request", TOVIX_MESSAGE_WARNING);
            TovixAlgCoreMessage(rest.toLatin1().constData(), TOVIX_MESSAGE_WARNING);
            return;
        }
    }
    QWidget* pTab = m_apTabs[iTab];
    if (hasMethod(pTab, "handleUpdateRequest(QString)"))
        QMetaObject::invokeMethod(pTab, "handleUpdateRequest", Qt::DirectConnection, Q_ARG(QString, rest));
}

// ------------------------------------------------------------- processing

void TovixGuiPc::onProcessingStarted()
{
    for (int iTab : {TAB_MEASREC, TAB_AMBSIM, TAB_UWSIGPRO, TAB_CONNECTIONS, TAB_MEDSIGPRO, TAB_SPEECHENH, TAB_SYSSIM})
        callIfPresent(m_apTabs[iTab], "startProcessing");
    if (m_pMemoryTab)
        m_pMemoryTab->startProcessing();
    callIfPresent(m_apTabs[TAB_EXO], "onProcessingStarted");
    callIfPresent(m_apTabs[TAB_HWTEST], "enableTest");
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(true);
}

void TovixGuiPc::onProcessingStopped()
{
    for (int iTab : {TAB_MEASREC, TAB_AMBSIM, TAB_UWSIGPRO, TAB_CONNECTIONS, TAB_MEDSIGPRO, TAB_SPEECHENH, TAB_SYSSIM})
        callIfPresent(m_apTabs[iTab], "stopProcessing");
    if (m_pMemoryTab)
        m_pMemoryTab->stopProcessing();
    callIfPresent(m_apTabs[TAB_EXO], "onProcessingStopped");
    callIfPresent(m_apTabs[TAB_HWTEST], "disableTest");
    m_pStart->setEnabled(true);
    m_pStop->setEnabled(false);
}

void TovixGuiPc::disableProcessingButtons()
{
    m_pStart->setEnabled(false);
    m_pStop->setEnabled(false);
}

void TovixGuiPc::slotStartAudioProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Start"); }
void TovixGuiPc::slotStopAudioProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Stop"); }
void TovixGuiPc::slotExit() { TovixAlgCoreNotifyGui("Tovix.System.Exit"); }

void TovixGuiPc::closeEvent(QCloseEvent* pEvent)
{
    pEvent->ignore();
    TovixAlgCoreNotifyGui("Tovix.System.Exit");
}

// The I/O manager captures the plot data of every frame on the processing
// thread, right after the frame; a second capture from here would read the
// rows while the next frame writes them.  The plot windows redraw on their
// own timers.
void TovixGuiPc::updateAllPlots() {}

void TovixGuiPc::launchDefaultExo()
{
    if (m_psCore && m_psCore->sMainParams.bExoEnabled)
        callIfPresent(m_apTabs[TAB_EXO], "launchDefaultExo");
}

void TovixGuiPc::hideExo()
{
    if (m_psCore && m_psCore->sMainParams.bExoEnabled)
        callIfPresent(m_apTabs[TAB_EXO], "hideExo");
}

// ------------------------------------------------------- gain and playback

void TovixGuiPc::slotSetGlobalGain(int iDb)
{
    if (!m_pIoManager)
        return;
    m_pIoManager->setGlobalGain(std::pow(10.0f, static_cast<float>(iDb) / 20.0f));
    if (m_pGainLabel)
        m_pGainLabel->setText(gainText(m_pIoManager->globalGain()));
    qDebug() << "Global gain: " << iDb << " dB";
}

void TovixGuiPc::passGlobalCorrection(T_FLOAT fCorrGain, T_FLOAT fCorrNoise)
{
    m_fCorrGainTotal += fCorrGain;
    m_fCorrNoiseTotal += fCorrNoise;
    emit sigPassGlobalCorr(fCorrGain, fCorrNoise);
}

// The file-playback controls act through the I/O manager tab, which forwards
// to the master's file tab; without a file master they are not built.
void TovixGuiPc::slotFileStep() { callIfPresent(m_apTabs[TAB_IOMANAGER], "fileStep"); }
void TovixGuiPc::slotFileStepControl() {}
void TovixGuiPc::slotFileTimeControl() {}
void TovixGuiPc::slotFileSetSpeed() {}
void TovixGuiPc::stepControlEnabled(bool) {}
void TovixGuiPc::stepTimeSimEnabled(bool) {}

void TovixGuiPc::onShiftClickLogo()
{
    if (m_pTaT)
    {
        delete m_pTaT;
        m_pTaT = nullptr;
        return;
    }
    m_pTaT = new TovixGuiPcTaT();
    m_pSplitterHor->addWidget(m_pTaT);
    m_pTaT->setFocus();
}

void TovixGuiPc::fadeIn(int iDurationMs)
{
    if (m_pFader)
        m_pFader->close();
    m_pFader = new FaderWidget(this, iDurationMs);
    m_pFader->start();
}

// ------------------------------------------------------------ page switch

bool TovixGuiPc::showTab(int iTab)
{
    if (!m_apTabs[iTab])
        return false;
    m_pAlgTabs->setCurrentWidget(m_apTabs[iTab]);
    return true;
}

void TovixGuiPc::showTabAndCall(int iTab, const char* pcSlot, int iArg)
{
    if (!showTab(iTab))
        return;
    QWidget* pTab = m_apTabs[iTab];
    if (iArg < 0)
    {
        callIfPresent(pTab, pcSlot);
        return;
    }
    const QByteArray signature = QByteArray(pcSlot) + "(int)";
    if (hasMethod(pTab, signature.constData()))
        QMetaObject::invokeMethod(pTab, pcSlot, Qt::DirectConnection, Q_ARG(int, iArg));
}

void TovixGuiPc::switchToMessageTab()
{
    if (m_pMessageTab)
        m_pVisuTabs->setCurrentWidget(m_pMessageTab);
}

void TovixGuiPc::switchToTabMainProcessing()
{
    if (m_pMainTab)
        m_pAlgTabs->setCurrentWidget(m_pMainTab->overviewPage());
}

void TovixGuiPc::switchToTabIOManager() { showTab(TAB_IOMANAGER); }
void TovixGuiPc::switchToTabInputsLsp() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 0); }
void TovixGuiPc::switchToTabInputsAudio() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 1); }
void TovixGuiPc::switchToTabInputsStandardMic() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 2); }
void TovixGuiPc::switchToTabInputsHydro() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 2); }
void TovixGuiPc::switchToTabInputsPhone() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 3); }
void TovixGuiPc::switchToTabInputsDialog() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 4); }
void TovixGuiPc::switchToTabInputsAuxMic() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 6); }
void TovixGuiPc::switchToTabInputsMed() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperIn", 7); }
void TovixGuiPc::switchToTabOutputsMic() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 0); }
void TovixGuiPc::switchToTabOutputsHeadphone() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 1); }
void TovixGuiPc::switchToTabOutputsProjector() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 2); }
void TovixGuiPc::switchToTabOutputsPhone() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 3); }
void TovixGuiPc::switchToTabOutputsDialog() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 4); }
void TovixGuiPc::switchToTabOutputsStandardLoudspeaker()
{
    showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 5);
}
void TovixGuiPc::switchToTabOutputsAuxLoudspeaker() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 6); }
void TovixGuiPc::switchToTabOutputsMed() { showTabAndCall(TAB_IOMANAGER, "switchToTabMapperOut", 7); }
void TovixGuiPc::switchToTabAmbsim() { showTab(TAB_AMBSIM); }
void TovixGuiPc::switchToTabSyseval() { showTab(TAB_SYSEVAL); }
void TovixGuiPc::switchToTabSysevalIcc() { showTab(TAB_SYSEVAL); }
void TovixGuiPc::switchToTabCtcPre() { showTab(TAB_CTCPRE); }
void TovixGuiPc::switchToTabCtcPost() { showTab(TAB_CTCPOST); }
void TovixGuiPc::switchToTabDialogSystem() { showTab(TAB_DIALOG); }
void TovixGuiPc::switchToTabMeasrec() { showTab(TAB_MEASREC); }
void TovixGuiPc::switchToTabMeasrecMeas() { showTabAndCall(TAB_MEASREC, "switchToMeasurementsTab"); }
void TovixGuiPc::switchToTabMeasrecRec() { showTabAndCall(TAB_MEASREC, "switchToRecordingsTab"); }
void TovixGuiPc::switchToTabSpeechenh() { showTab(TAB_SPEECHENH); }
void TovixGuiPc::switchToTabSpeechenhIcc() { showTabAndCall(TAB_SPEECHENH, "switchToTabSpeechenhIcc"); }
void TovixGuiPc::switchToTabSpeechenhBreathmask()
{
    showTabAndCall(TAB_SPEECHENH, "switchToTabSpeechenhBreathmask");
}
void TovixGuiPc::switchToTabMixerAmpsim() { showTab(TAB_MIXER); }
void TovixGuiPc::switchToTabMedsigpro() { showTab(TAB_MEDSIGPRO); }
void TovixGuiPc::switchToTabUwsigpro() { showTab(TAB_UWSIGPRO); }
void TovixGuiPc::switchToTabSyssim() { showTab(TAB_SYSSIM); }
void TovixGuiPc::switchToTabAudioenh() { showTab(TAB_AUDIOENH); }
void TovixGuiPc::switchToTabHardwareTest() { showTab(TAB_HWTEST); }
void TovixGuiPc::switchToTabExo() { showTab(TAB_EXO); }
void TovixGuiPc::switchToTabConnections() { showTab(TAB_CONNECTIONS); }

namespace {
// The connections tab shows the page of the given title in its inner tab
// widget.
void showInnerPage(QWidget* pTab, const QString& qTitle)
{
    TovixTabWidget* pInner = lastTabWidgetChild(pTab);
    if (!pInner)
        return;
    for (int i = 0; i < pInner->count(); ++i)
        if (pInner->tabText(i) == qTitle)
            pInner->setCurrentIndex(i);
}
} // namespace

void TovixGuiPc::switchToTabConnectionsGps()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("GPS module"));
}
void TovixGuiPc::switchToTabConnectionsGsm()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("GSM module"));
}
void TovixGuiPc::switchToTabConnectionsTcpip()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("TCP/IP module"));
}
void TovixGuiPc::switchToTabConnectionsUdpipAudio()
{
    if (showTab(TAB_CONNECTIONS))
        showInnerPage(m_apTabs[TAB_CONNECTIONS], tr("UDP/IP audio module"));
}

// ---------------------------------------------------------------- docking

void TovixGuiPc::connectTabSelection(QTabWidget* pTabWidget)
{
    if (!pTabWidget)
        return;
    connect(pTabWidget, &QTabWidget::currentChanged, this, &TovixGuiPc::onNewTabSelection, Qt::UniqueConnection);
    for (int i = 0; i < pTabWidget->count(); ++i)
        if (QWidget* pPage = pTabWidget->widget(i))
            for (QObject* pChild : pPage->children())
                if (TovixTabWidget* pInner = qobject_cast<TovixTabWidget*>(pChild))
                    connectTabSelection(pInner);
}

void TovixGuiPc::onNewTabSelection()
{
    m_currentTabPath.clear();
    m_pUndockSource = nullptr;
    QTabWidget* pTabWidget = m_pAlgTabs;
    QWidget* pCandidate = nullptr;
    while (pTabWidget)
    {
        const int iIndex = pTabWidget->currentIndex();
        if (iIndex <= 0)
            break;
        m_currentTabPath.append(iIndex);
        QWidget* pPage = pTabWidget->currentWidget();
        if (!pPage)
        {
            qDebug() << "Not used tab widget!";
            break;
        }
        if (TovixTabWidget* pInner = lastTabWidgetChild(pPage))
        {
            pTabWidget = pInner;
            continue;
        }
        if (!qobject_cast<PlaceholderWidget*>(pPage))
            pCandidate = pPage;
        break;
    }
    if (pCandidate)
        m_pUndockSource = pTabWidget;
    if (m_pUndock)
        m_pUndock->setEnabled(m_pUndockSource != nullptr);
}

void TovixGuiPc::onUndockWidget()
{
    if (!m_pUndockSource)
        return;
    undockPage(m_pUndockSource, m_pUndockSource->currentIndex(), m_currentTabPath);
}

TovixPlotterAddPlots* TovixGuiPc::additionalPlotters() const
{
    return m_pAddPlots.data();
}

void TovixGuiPc::createDockArea()
{
    if (m_pDockWindow)
        return;
    m_pDockGroup = new QGroupBox(tr("Docked widgets"), this);
    QGridLayout* pLayout = new QGridLayout(m_pDockGroup);
    m_pDockWindow = new QMainWindow(m_pDockGroup, Qt::Widget);
    m_pDockWindow->setDockNestingEnabled(true);
    if (m_pAddPlots)
        m_pAddPlots->setMainDockHost(m_pDockWindow);
    pLayout->addWidget(m_pDockWindow, 0, 0);
    m_pSplitterHor->addWidget(m_pDockGroup);
    m_pDockWindow->show();
}

void TovixGuiPc::ensureDockArea()
{
    createDockArea();
    m_pDockGroup->show();
}

QMainWindow* TovixGuiPc::dockHostWindow()
{
    createDockArea();
    return m_pDockWindow;
}

void TovixGuiPc::removeDockAreaIfEmpty()
{
    if (!m_pDockWindow)
        return;
    if (!m_pDockWindow->findChildren<QDockWidget*>().isEmpty())
        return;
    delete m_pDockWindow;
    m_pDockWindow = nullptr;
    delete m_pDockGroup;
    m_pDockGroup = nullptr;
}

void TovixGuiPc::undockPage(QTabWidget* pTabWidget, int iIndex, const QList<int>& qTabPath)
{
    ensureDockArea();
    QWidget* pPage = pTabWidget ? pTabWidget->widget(iIndex) : nullptr;
    if (pPage)
    {
        const QString title = pTabWidget->tabText(iIndex);
        QList<QVariant> path;
        for (int i : qTabPath)
            path.append(i);
        pTabWidget->removeTab(iIndex);
        PlaceholderWidget* pPlaceholder = new PlaceholderWidget(pTabWidget);
        pTabWidget->insertTab(iIndex, pPlaceholder, title);
        QDockWidget* pDock = new QDockWidget(title, m_pDockWindow);
        UndockedWidget* pHolder = new UndockedWidget(title, pTabWidget, iIndex, path, pPage, pDock);
        pHolder->setPlaceholder(pPlaceholder);
        connect(pHolder, &UndockedWidget::redock, this, &TovixGuiPc::onRedockWidget);
        pDock->setObjectName(title);
        pDock->setWindowTitle(title);
        pDock->setWidget(pHolder);
        pDock->setFeatures(QDockWidget::DockWidgetMovable);
        pDock->setAllowedAreas(Qt::AllDockWidgetAreas);
        m_pDockWindow->addDockWidget(Qt::TopDockWidgetArea, pDock);
        m_undocked.append(pHolder);
        // Taking the page out changed the current page without telling us
        // when the placeholder took the same index.
        onNewTabSelection();
    }
    m_pRedock->setEnabled(!m_undocked.isEmpty());
}

void TovixGuiPc::onRedockWidget(UndockedWidget* pHolder)
{
    qDebug() << "Redock";
    QDockWidget* pFound = nullptr;
    if (m_pDockWindow)
    {
        const QObjectList children = m_pDockWindow->children();
        for (int i = 0; i < children.size(); ++i)
        {
            QDockWidget* pDock = qobject_cast<QDockWidget*>(children[i]);
            if (pDock && pDock->widget() == pHolder)
            {
                qDebug() << "   Found " << i;
                pFound = pDock;
            }
        }
    }
    if (pFound)
    {
        QTabWidget* pSource = pHolder->sourceTabWidget();
        QWidget* pPage = pHolder->page();
        if (pSource)
        {
            // The placeholder marks the place even after the user moved tabs.
            int iIndex = pSource->indexOf(pHolder->placeholder());
            if (iIndex >= 0)
            {
                pSource->removeTab(iIndex);
                delete pHolder->placeholder();
            }
            else
                iIndex = std::min(pHolder->sourceIndex(), pSource->count());
            pSource->insertTab(iIndex, pPage, pHolder->title());
        }
        // Without its tab widget the page goes with the holder.
        m_undocked.removeAll(pHolder);
        m_pDockWindow->removeDockWidget(pFound);
        delete pFound;  // and the holder with it
    }
    if (m_undocked.isEmpty())
    {
        m_pRedock->setEnabled(false);
        removeDockAreaIfEmpty();
    }
    else
        m_pRedock->setEnabled(true);
}

void TovixGuiPc::onRedockAllWidgets()
{
    const int n = m_undocked.size();
    for (int i = 0; i < n && !m_undocked.isEmpty(); ++i)
        onRedockWidget(m_undocked.last());
}

// --------------------------------------------------------- window settings

QString TovixGuiPc::windowSettingsFile()
{
    const char* pcFolder = TovixAlgCoreGetGlobals()->pcConfigPath;
    return QString::fromUtf8(pcFolder ? pcFolder : "") + QStringLiteral("window_settings_main.ini");
}

void TovixGuiPc::readWindowSettings()
{
    QSettings settings(windowSettingsFile(), QSettings::IniFormat);
    resize(settings.value(QStringLiteral("SIZE"), QSize(400, 400)).toSize());
    move(settings.value(QStringLiteral("POS"), QPoint(200, 200)).toPoint());
    if (settings.value(QStringLiteral("MAXIMIZED"), isMaximized()).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);

    const int n = settings.value(QStringLiteral("NUM_UNDOCKED_WIDGETS"), 0).toInt();
    for (int i = 0; i < n; ++i)
    {
        qDebug() << "Undock widget";
        const QVariantList entries = settings.value(QStringLiteral("UNDOCKED_WIDGETS_") + QString::number(i)).toList();
        QList<int> path;
        bool bNumbers = true;
        for (const QVariant& v : entries)
        {
            bool bOk = false;
            path.append(v.toInt(&bOk));
            bNumbers = bNumbers && bOk;
        }
        if (path.isEmpty() || !bNumbers)
            continue;
        QTabWidget* pTabWidget = m_pAlgTabs;
        for (int k = 0; k + 1 < path.size() && pTabWidget; ++k)
            pTabWidget = lastTabWidgetChild(pTabWidget->widget(path[k]));
        if (!pTabWidget || !pTabWidget->widget(path.last()) ||
            qobject_cast<PlaceholderWidget*>(pTabWidget->widget(path.last())))
            continue;
        undockPage(pTabWidget, path.last(), path);
    }
    if (n <= 0)
    {
        m_pRedock->setEnabled(false);
        removeDockAreaIfEmpty();
    }
    if (m_pDockWindow)
        m_pDockWindow->restoreState(settings.value(QStringLiteral("DOCK_LOCATIONS")).toByteArray(), 0);
    m_pSplitterHor->restoreState(settings.value(QStringLiteral("SPLITTER_HOR")).toByteArray());
    m_pSplitterVer->restoreState(settings.value(QStringLiteral("SPLITTER_VER")).toByteArray());
}

void TovixGuiPc::writeWindowSettings()
{
    const QString file = windowSettingsFile();
    qDebug() << file;
    QSettings settings(file, QSettings::IniFormat);
    settings.clear();
    settings.setValue(QStringLiteral("SIZE"), size());
    settings.setValue(QStringLiteral("POS"), pos());
    settings.setValue(QStringLiteral("MAXIMIZED"), isMaximized());
    if (m_pDockWindow)
    {
        settings.setValue(QStringLiteral("DOCK_LOCATIONS"), m_pDockWindow->saveState(0));
        settings.setValue(QStringLiteral("NUM_UNDOCKED_WIDGETS"), m_undocked.size());
        for (int i = 0; i < m_undocked.size(); ++i)
            settings.setValue(QStringLiteral("UNDOCKED_WIDGETS_") + QString::number(i), m_undocked[i]->tabPath());
    }
    settings.setValue(QStringLiteral("SPLITTER_HOR"), m_pSplitterHor->saveState());
    settings.setValue(QStringLiteral("SPLITTER_VER"), m_pSplitterVer->saveState());
    settings.sync();
    if (settings.status() != QSettings::NoError)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "GUI: Could not write %s.", file.toUtf8().constData());
}
