/*
 * Builds the ME sensor window around the averaging module, which is found by walking down the
 * cardiology chain of the core record. If the walk fails, a second walk over the same switches
 * names the one to turn on, and the window shows only that notice. Otherwise the window builds its
 * controls and tabs, reads the stored grids and only then enters itself in the host's slot. Start
 * and stop requests go out as core notifications, while the buttons change when the processing
 * callbacks arrive. The notice, the button state and the placeholder page are free functions that
 * the localisation window uses too.
 */
#include "exo/medical/exo_me.h"

#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/cardio.h"
#include "core/medsigpro/cardio_featureextraction.h"
#include "core/medsigpro/cardio_sigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/top/algcore.h"
#include "exo/medical/exo_me_msa.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "ini/ini_text.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

// Goes down one level at a time and tests the switch and the pointer before reading through it.
// exoCardioChainGap walks the same levels in the same order, so a level added here needs its line
// there.
tTovixAlgCoreCardioAveraging* exoMeFindAveraging(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bCardioEnabled || psMed->psCardio == nullptr)
        return nullptr;
    const tTovixAlgCoreCardio* psCardio = psMed->psCardio;
    if (!psCardio->bCardSigProEnabled || psCardio->psSigpro == nullptr)
        return nullptr;
    const tTovixAlgCoreCardioSigpro* psSigpro = psCardio->psSigpro;
    if (!psSigpro->bFeatureextractionEnabled || psSigpro->psFeatureextraction == nullptr)
        return nullptr;
    const tTovixAlgCoreCardioFeatureextraction* psFeat = psSigpro->psFeatureextraction;
    if (!psFeat->bMeaveragingEnabled)
        return nullptr;
    return psFeat->psAveraging;
}

QString exoCardioSwitchLine(const tTovixAlgCoreMemManagement* psMem, const char* pcSwitch)
{
    // A null or empty key is left out together with its blank, which gives "medsigpro_cardio.ini:
    // bMeaveragingEnabled = true" with no gap in the middle.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(psMem);
    return QStringLiteral("medsigpro_cardio.ini: ") +
           (pcKey != nullptr && *pcKey != '\0' ? QString::fromUtf8(pcKey) + QLatin1Char(' ') : QString()) +
           QString::fromLatin1(pcSwitch) + QStringLiteral(" = true");
}

QString exoCardioChainGap(const tTovixAlgCore* psCore)
{
    // The first failing level wins, since the levels below it cannot be read. A user with several
    // switches off therefore sees them one after another, from the top down.
    if (psCore == nullptr || !psCore->sMainParams.bMedsigproEnabled || psCore->psMedsigpro == nullptr)
        return QStringLiteral("parameters.ini: bMedsigproEnabled = true");
    const tTovixAlgCoreMedsigpro* psMed = psCore->psMedsigpro;
    if (!psMed->bCardioEnabled || psMed->psCardio == nullptr)
        return QStringLiteral("medsigpro.ini: bCardioEnabled = true");
    const tTovixAlgCoreCardio* psCardio = psMed->psCardio;
    if (!psCardio->bCardSigProEnabled || psCardio->psSigpro == nullptr)
        return QStringLiteral("medsigpro_cardio.ini: bCardSigProEnabled = true");
    const tTovixAlgCoreCardioSigpro* psSigpro = psCardio->psSigpro;
    // The switch belongs to the signal processing module, so the key in the line comes from that
    // module's memory management and not from the feature extraction, which may not exist.
    if (!psSigpro->bFeatureextractionEnabled || psSigpro->psFeatureextraction == nullptr)
        return exoCardioSwitchLine(psSigpro->psMemManagement, "bFeatureextractionEnabled");
    return QString();
}

QString exoMeChainGap(const tTovixAlgCore* psCore)
{
    const QString qGap = exoCardioChainGap(psCore);
    // Returns the chain's gap if there is one, or the same empty string if the averaging was
    // found.
    if (!qGap.isEmpty() || exoMeFindAveraging(psCore) != nullptr)
        return qGap;
    // The long path is read without tests because an empty gap means exoCardioChainGap has already
    // found each of these pointers to be set.
    const tTovixAlgCoreCardioFeatureextraction* psFeat =
        psCore->psMedsigpro->psCardio->psSigpro->psFeatureextraction;
    return exoCardioSwitchLine(psFeat->psMemManagement, "bMeaveragingEnabled");
}

QLabel* exoShowMissingData(QWidget* pWindow, const QString& qWhat, const QString& qGap)
{
    // Installs the layout on the window itself, so the window must not have one yet. Both callers
    // return right after this call for that reason.
    auto* pLayout = new QVBoxLayout(pWindow);
    auto* pLabel = new QLabel(pWindow);
    pLabel->setObjectName(QStringLiteral("ExoMissingData"));
    pLabel->setWordWrap(true);
    pLabel->setAlignment(Qt::AlignCenter);
    // Plain text keeps file names and keys as they are written; the label would otherwise decide
    // by itself whether the text is markup.
    pLabel->setTextFormat(Qt::PlainText);
    QString qText = QStringLiteral("No data to show.\n\n") + qWhat;
    if (!qGap.isEmpty())
        qText += QStringLiteral("\n\nIt is switched off. It needs, in the configuration folder:\n") + qGap;
    pLabel->setText(qText);
    QFont font = pLabel->font();
    // Enlarges the notice relative to the window's font: 10 points become 13.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    pLabel->setFont(font);
    // Equal stretches above and below hold the label at mid-height when the window is resized.
    pLayout->addStretch(1);
    pLayout->addWidget(pLabel);
    pLayout->addStretch(1);
    return pLabel;
}

TovixExoMe::TovixExoMe(tTovixAlgCore* psCore, TovixAlgstructConfigIni** ppWindowSlot, QWidget* pParent)
    : QWidget(pParent), mppWindowSlot(ppWindowSlot), mpCore(exoMeFindAveraging(psCore))
{
    // The early return leaves the tabs, buttons and analysis null and the host's slot untouched,
    // which is why the other methods test for null before they use them.
    if (mpCore == nullptr)
    {
        // Empty for its whole life; it says what feeds it.
        exoShowMissingData(this,
                           QStringLiteral("The ME sensor window shows the multi-sensor analysis of the averaged "
                                          "heart beats: the ME averaging of the cardiology in the medical family."),
                           exoMeChainGap(psCore));
        return;
    }

    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(6);
    auto* pLeft = new QVBoxLayout();
    pLeft->setContentsMargins(0, 0, 0, 0);
    pLeft->setSpacing(6);
    pLayout->addLayout(pLeft);

    auto* pLogoBox = new QGroupBox(QStringLiteral("ZEL"), this);
    pLogoBox->setMinimumWidth(10);
    pLogoBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* pLogoLayout = new QVBoxLayout(pLogoBox);
    auto* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    pLeft->addWidget(pLogoBox);
    pLeft->addItem(new QSpacerItem(5, 5, QSizePolicy::Fixed, QSizePolicy::Fixed));

    auto* pControls = new QGroupBox(QStringLiteral("Global controls"), this);
    pControls->setMinimumWidth(10);
    // Takes the width of the logo box, whose size hint is only meaningful once the logo has been
    // put into it, so the logo is built first.
    pControls->setFixedWidth(pLogoBox->sizeHint().width());
    auto* pControlsLayout = new QVBoxLayout(pControls);
    mpStart = new QPushButton(QStringLiteral("Start ToVIX"), pControls);
    mpStop = new QPushButton(QStringLiteral("Stop ToVIX"), pControls);
    mpReset = new QPushButton(QStringLiteral("Reset"), pControls);
    mpStop->setEnabled(false);
    pControlsLayout->addWidget(mpStart);
    pControlsLayout->addWidget(mpStop);
    pControlsLayout->addWidget(mpReset);
    pLeft->addWidget(pControls);
    pLeft->addStretch(1);

    // Created without a parent; adding it to the layout makes this window its parent. It has to
    // exist before the analysis, which is handed the tab widget.
    mpTabs = new TovixTabWidget(nullptr);
    pLayout->addWidget(mpTabs, 1);
    mpMsa = new TovixExoMeMsa(mpCore, nullptr, mpTabs);
    mpTabs->addTab(mpMsa, QStringLiteral("Multi sensor analyis"));
    mpTabs->addTab(new QWidget(mpTabs), QStringLiteral("Sensor model"));
    mpTabs->addTab(new QWidget(mpTabs), QStringLiteral("Processing control"));

    connect(mpStart, &QPushButton::clicked, this, &TovixExoMe::startTovixProcessing);
    connect(mpStop, &QPushButton::clicked, this, &TovixExoMe::stopTovixProcessing);
    // Reset goes straight to the analysis and fades the averaging, without a notification to the
    // core.
    connect(mpReset, &QPushButton::clicked, mpMsa, &TovixExoMeMsa::performFadingReset);

    // The grids placed before come from exo.ini.
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    if (psList != nullptr)
    {
        // Done before the slot is filled, so that whoever asks for the window's text through the
        // slot gets the grids that were read and not an empty start state. A null list leaves the
        // grids as built.
        mpMsa->mpMapping->readGridSettings(psList);
        TovixAlgCoreConfigFree(psList);
    }
    // Last step: the host sees the window only when it is complete. The assignment converts to the
    // configuration base class, whose address can differ from that of the widget.
    if (mppWindowSlot != nullptr)
        *mppWindowSlot = this;
}

TovixExoMe::~TovixExoMe()
{
    delete mpMsa;
    // The slot is cleared only while it still holds this window, so a newer window that has taken
    // the slot keeps it. The cast makes both sides pointers to the same base class.
    if (mppWindowSlot != nullptr && *mppWindowSlot == static_cast<TovixAlgstructConfigIni*>(this))
        *mppWindowSlot = nullptr;
}

QString TovixExoMe::generateIniText() const
{
    // An empty window contributes no text, not even a section header.
    if (mpMsa == nullptr)
        return QString();
    return iniSectionHeader(QString(), QStringLiteral("ME exo window - MCG")) + QStringLiteral("\r\n") +
           mpMsa->generateIniText();
}

void exoShowProcessingState(QPushButton* pStart, QPushButton* pStop, bool bRunning)
{
    // Tests both pointers, since an empty window has neither button. At most one of the two is
    // enabled afterwards.
    if (pStart == nullptr || pStop == nullptr)
        return;
    pStart->setEnabled(!bRunning);
    pStop->setEnabled(bRunning);
}

// Reacts to the processing state itself, so the buttons are also right when processing was started
// somewhere other than in this window.
void TovixExoMe::onProcessingStarted() { exoShowProcessingState(mpStart, mpStop, true); }

void TovixExoMe::onProcessingStopped() { exoShowProcessingState(mpStart, mpStop, false); }

// Only sends the request and leaves the buttons alone; they change in onProcessingStarted.
void TovixExoMe::startTovixProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Start"); }

void TovixExoMe::stopTovixProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Stop"); }

void TovixExoMe::resetTovixProcessing()
{
    if (mpMsa != nullptr)
        mpMsa->performFadingReset();
}

void TovixExoMe::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    // The signal goes out first, then the event takes the usual path of the base class.
    QWidget::mouseDoubleClickEvent(pEvent);
}

TabTovixExoMe::TabTovixExoMe(void* pvSettings, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_levelmeter_overview.html")),
      mpvSettings(pvSettings)
{
    exoPlaceholderPreferences(this, tr("ME sensor preferences"));
}

void exoPlaceholderPreferences(QWidget* pTab, const QString& qTitle)
{
    auto* pLayout = new QHBoxLayout(pTab);
    auto* pBox = new QGroupBox(qTitle, pTab);
    pBox->setMinimumHeight(200);
    pBox->setFixedWidth(300);
    auto* pGrid = new QGridLayout(pBox);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY:"), pBox), 0, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY2:"), pBox), 1, 0);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY3"), pBox), 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("DUMMY4"), pBox), 1, 1);
    // Row 2 is empty and takes the spare height, which keeps the two label rows at the top of the
    // box.
    pGrid->setRowStretch(2, 1);
    pLayout->addWidget(pBox, 0, Qt::AlignLeft | Qt::AlignTop);
    pLayout->addStretch(1);
}
