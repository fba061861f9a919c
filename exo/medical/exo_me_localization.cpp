/*
 * Shows the localisation estimates twice, as a 3-D scene and as a list of positions and
 * orientations beside it. The constructor builds the whole window if the localisation struct is
 * found, and only a notice if not. A timer then drives the display: each tick lets the scene move
 * its targets and rewrites the labels of the checked ones. The target boxes, labels and scene
 * items share one index, the target's number in the module. The timer runs while processing runs,
 * and the settings hold a pointer to the window from the end of its construction until its
 * destruction.
 */
#include "exo/medical/exo_me_localization.h"

#include "app/widgets/tovix_widget.h"
#include "core/medsigpro/loc_top.h"
#include "core/runtime/message.h"
#include "exo/exo_settings.h"
#include "exo/medical/exo_loc_plot3d.h"
#include "exo/medical/exo_me.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include <initializer_list>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DSurface>

using namespace QtDataVisualization;

TovixExoMeLocalization::TovixExoMeLocalization(tTovixAlgCore* psCore, TovixExoLocalizationSettings* psSettings,
                                               QWidget* pParent)
    : QWidget(pParent), mpsSettings(psSettings), mpsCore(psCore), mpsLoc(TovixLocPlot3DWidget::findLoc(psCore))
{
    // 1. The refresh interval from the rate.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // A missing settings struct or a rate of zero or less falls back to 30 per second, which also
    // keeps the division below defined. 30 gives an interval of 33.3 ms, 50 gives 20 ms.
    const int iFps = mpsSettings != nullptr && mpsSettings->iDesiredFps > 0 ? mpsSettings->iDesiredFps : 30;
    mfIntervalMs = 1000.0f / float(iFps);
    // 2. Only with the localisation module; without it the window says
    // what feeds it.
    if (mpsLoc == nullptr)
    {
        // Starts with the topmost switch and replaces it only if the medical family is found
        // running, so the user is told the one that has to be set first.
        QString qGap = QStringLiteral("parameters.ini: bMedsigproEnabled = true");
        if (psCore != nullptr && psCore->sMainParams.bMedsigproEnabled && psCore->psMedsigpro != nullptr)
            qGap = QStringLiteral("medsigpro.ini: bLocEnabled = true");
        exoShowMissingData(this,
                           QStringLiteral("The localisation window shows the estimated positions of the magnetic "
                                          "sources: the localisation of the medical family."),
                           qGap);
        // The empty window is not entered in the settings, and its lists, buttons and scene stay
        // unset.
        return;
    }

    // 3. The left column.
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(6);
    // The column scrolls where the window is lower than its content (many
    // targets), so no label is squeezed.
    auto* pScroll = new QScrollArea(this);
    pScroll->setFrameShape(QFrame::NoFrame);
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setWidgetResizable(true);
    pScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Has no parent here because the scroll area takes ownership in setWidget below.
    auto* pLeft = new QWidget();
    pLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* pColumn = new QVBoxLayout(pLeft);
    pColumn->setContentsMargins(0, 0, 0, 0);
    pColumn->setSpacing(6);
    pLayout->addWidget(pScroll);

    auto* pLogoBox = new QGroupBox(QStringLiteral("ZEL"), pLeft);
    pLogoBox->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    pLogoBox->setMinimumWidth(10);
    auto* pLogoLayout = new QVBoxLayout(pLogoBox);
    auto* pLogo = new QLabel(pLogoBox);
    pLogo->setPixmap(QPixmap(QStringLiteral(":/res/zel_logo_only_blue.png")));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    pColumn->addWidget(pLogoBox);

    auto* pControls = new QGroupBox(QStringLiteral("Global controls"), pLeft);
    auto* pControlsLayout = new QVBoxLayout(pControls);
    mpStart = new QPushButton(QStringLiteral("Start"), pControls);
    mpStop = new QPushButton(QStringLiteral("Stop"), pControls);
    mpStop->setEnabled(false);
    pControlsLayout->addWidget(mpStart);
    pControlsLayout->addWidget(mpStop);
    pColumn->addWidget(pControls);

    auto* pCamera = new QGroupBox(QStringLiteral("Camera control"), pLeft);
    auto* pCameraGrid = new QGridLayout(pCamera);
    // The four radio buttons share the camera box as parent, which makes them exclusive without a
    // button group. Each one spans four columns of its row.
    auto makeRadio = [&](const char* pcText, const char* pcTip, int iRow) {
        auto* pRadio = new QRadioButton(QString::fromLatin1(pcText), pCamera);
        pRadio->setToolTip(QString::fromLatin1(pcTip));
        pCameraGrid->addWidget(pRadio, iRow, 0, 1, 4);
        return pRadio;
    };
    mpViewSpace = makeRadio("View whole space", "This mode enables the whole camera view", 0);
    mpViewXY = makeRadio("XY plane", "View of the xy plane", 1);
    mpViewXZ = makeRadio("XZ plane", "View of xz plane", 2);
    mpViewYZ = makeRadio("YZ plane", "View of yz plane", 3);
    // Checked before the signals are connected, so it triggers no view change; the scene selects
    // the whole-space view itself when it is built.
    mpViewSpace->setChecked(true);
    mpSaveImage = new QPushButton(QStringLiteral("Save as image"), pCamera);
    pCameraGrid->addWidget(mpSaveImage, 4, 0, 1, 4);
    pColumn->addWidget(pCamera);

    auto* pTargets = new QGroupBox(QStringLiteral("Target control"), pLeft);
    auto* pTargetGrid = new QGridLayout(pTargets);
    // The names follow the target type and must agree with the mesh chosen in addTargetItems: type
    // 1 is a sensor, anything else a coil.
    const QString qKind = mpsLoc->eTargetType == 1 ? QStringLiteral("Sensor %1") : QStringLiteral("Coil %1");
    for (int i = 0; i < mpsLoc->iNumTargets; i++)
    {
        // Each target takes five rows: the box, a caption and value for the position, and the same
        // for the orientation. Target 0 uses rows 5 to 9, target 1 rows 10 to 14.
        const int iRow = 5 + 5 * i;
        auto* pBox = new QCheckBox(qKind.arg(i), pTargets);
        pBox->setChecked(true);
        pTargetGrid->addWidget(pBox, iRow, 0);
        pTargetGrid->addWidget(new QLabel(QStringLiteral("Position: "), pTargets), iRow + 1, 0);
        auto* pPosition = new QLabel(pTargets);
        pTargetGrid->addWidget(pPosition, iRow + 2, 0);
        pTargetGrid->addWidget(new QLabel(QStringLiteral("Orientation: "), pTargets), iRow + 3, 0);
        auto* pOrientation = new QLabel(pTargets);
        pTargetGrid->addWidget(pOrientation, iRow + 4, 0);
        // The three lists grow together, so one index addresses the box and both labels of a
        // target. The methods below check only the box list and rely on this.
        mTargetBoxes.append(pBox);
        mPositionLabels.append(pPosition);
        mOrientationLabels.append(pOrientation);
    }
    pColumn->addWidget(pTargets);
    // The expanding spacer takes the height that is left, so the boxes stay together at the top.
    pColumn->addItem(new QSpacerItem(4, 1000, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The logo box sets the width of the whole column. The other boxes are held to it, so a long
    // text cannot widen the column.
    const int iWidth = pLogoBox->sizeHint().width();
    for (QGroupBox* pBox : {pControls, pCamera, pTargets})
    {
        pBox->setMaximumWidth(iWidth);
        pBox->setMinimumWidth(10);
    }
    pControls->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    pCamera->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    pTargets->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    pLeft->setFixedWidth(iWidth);
    // The column's layout has to be in place before it is handed to the scroll area, which is why
    // this comes after the boxes have been added.
    pScroll->setWidget(pLeft);
    // Adds the width of the vertical scroll bar, so the bar does not cover part of the column when
    // it appears.
    pScroll->setFixedWidth(iWidth + pScroll->verticalScrollBar()->sizeHint().width());
    // Fills the labels once now, so that they are not blank until the first timer tick. In a
    // window built while processing stands, they keep these values until it starts.
    for (int i = 0; i < mpsLoc->iNumTargets; i++)
        setTargetTexts(i);

    // 5. The 3-D view.
    auto* pSpacer = new QWidget(this);
    auto* pSpacerLayout = new QVBoxLayout(pSpacer);
    pSpacerLayout->setSpacing(6);
    pSpacerLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->addWidget(pSpacer);
    auto* pView = new QGroupBox(QStringLiteral("3D view"), this);
    pView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* pViewGrid = new QGridLayout(pView);
    pLayout->addWidget(pView, 1);
    mpGraph = new Q3DSurface();
    // Asked before the graph is put into a container or a scene, because at this point it can
    // still simply be deleted.
    if (mpGraph->hasContext())
    {
        mpContainer = QWidget::createWindowContainer(mpGraph, pView);
        mpContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        pViewGrid->addWidget(mpContainer, 0, 0);
        // The scene becomes the owner of the graph and places its items right here, from the
        // estimates as they stand. Without settings the folder is empty, which the scene resolves
        // to the configuration folder.
        mpScene =
            new TovixLocPlot3DWidget(mpGraph, psCore, mpsSettings != nullptr ? mpsSettings->q3DObjPath : QString());
    }
    else
    {
        // No OpenGL here (the offscreen platform, a display without it): the
        // graph cannot draw, so the window goes on without its 3-D view and
        // says so; the target list keeps showing the estimates.
        delete mpGraph;
        // Set to null after the deletion so that no stale pointer stays in the member. mpScene
        // stays null as well, and that is what the code below tests.
        mpGraph = nullptr;
        auto* pNote = new QLabel(QStringLiteral("The 3D view needs OpenGL, which this display does not offer. The "
                                                "estimated positions are listed under the targets."),
                                 pView);
        pNote->setObjectName(QStringLiteral("ExoNo3DView"));
        pNote->setWordWrap(true);
        pNote->setAlignment(Qt::AlignCenter);
        pViewGrid->addWidget(pNote, 0, 0);
    }

    // 6. Connections: a change of view calls the old button's view and then
    // the new one, so the new view stays.
    connect(mpStart, &QPushButton::clicked, this, &TovixExoMeLocalization::startTovixProcessing);
    connect(mpStop, &QPushButton::clicked, this, &TovixExoMeLocalization::stopTovixProcessing);
    if (mpScene != nullptr)
    {
        connect(mpViewSpace, &QRadioButton::toggled, mpScene, &TovixLocPlot3DWidget::viewSpace);
        connect(mpViewXY, &QRadioButton::toggled, mpScene, &TovixLocPlot3DWidget::viewXYPlane);
        connect(mpViewXZ, &QRadioButton::toggled, mpScene, &TovixLocPlot3DWidget::viewXZPlane);
        connect(mpViewYZ, &QRadioButton::toggled, mpScene, &TovixLocPlot3DWidget::viewYZPlane);
        // Goes through a lambda because the slot needs this window as the parent of its file
        // dialog, which the clicked signal does not supply.
        connect(mpSaveImage, &QPushButton::clicked, this, [this] { mpScene->saveSurface(this); });
    }
    else
    {
        // Without a scene there is nothing to turn or save, so these controls are greyed out
        // rather than left without effect.
        for (QWidget* p : std::initializer_list<QWidget*>{mpViewSpace, mpViewXY, mpViewXZ, mpViewYZ, mpSaveImage})
            p->setEnabled(false);
    }
    // The index is captured by value: each box keeps its own number after the loop has moved on.
    for (int i = 0; i < mTargetBoxes.size(); i++)
        connect(mTargetBoxes[i], &QCheckBox::stateChanged, this, [this, i] { checkboxTargetStateChanged(i); });

    // 7. and 8.
    if (mpsLoc->bLocActive)
        startRefresh();
    // Entered only at the end, so anything that reaches the window through the settings finds it
    // fully built.
    if (mpsSettings != nullptr)
        mpsSettings->pWindow = this;
}

TovixExoMeLocalization::~TovixExoMeLocalization()
{
    // Clears the pointer only if it still names this window; a later window may have replaced it.
    if (mpsSettings != nullptr && mpsSettings->pWindow == this)
        mpsSettings->pWindow = nullptr;
    // The scene deletes the graph with its items.
    delete mpScene;
}

// One refresh timer at a time: a start while one runs keeps it.
void TovixExoMeLocalization::startRefresh()
{
    // Zero stands for no timer, as Qt does not give a running timer this number. The fraction of
    // the interval is dropped: 33.3 ms becomes 33.
    if (miTimer == 0)
        miTimer = startTimer(int(mfIntervalMs), Qt::CoarseTimer);
}

void TovixExoMeLocalization::stopRefresh()
{
    if (miTimer != 0)
        killTimer(miTimer);
    // Has to be reset, or the next startRefresh would take the old number for a running timer and
    // start none.
    miTimer = 0;
}

void TovixExoMeLocalization::onProcessingStarted()
{
    // The empty window has nothing to refresh, so no timer is started for it.
    if (mpsLoc == nullptr)
        return;
    startRefresh();
    exoShowProcessingState(mpStart, mpStop, true);
}

void TovixExoMeLocalization::onProcessingStopped()
{
    if (mpsLoc == nullptr)
        return;
    // The scene and the labels keep the last values shown, since nothing clears them.
    stopRefresh();
    exoShowProcessingState(mpStart, mpStop, false);
}

void TovixExoMeLocalization::startTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Start");
    // The buttons change at once with the request. When onProcessingStarted follows, it sets the
    // same state again, which has no further effect.
    exoShowProcessingState(mpStart, mpStop, true);
}

void TovixExoMeLocalization::stopTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    exoShowProcessingState(mpStart, mpStop, false);
}

// Unlike the ME window, which resets its own analysis, this one passes the reset on to the core.
void TovixExoMeLocalization::resetTovixProcessing() { TovixAlgCoreNotifyGui("Tovix.System.Reset"); }

void TovixExoMeLocalization::checkboxTargetStateChanged(int iIdx)
{
    if (iIdx < 0 || iIdx >= mTargetBoxes.size())
        return;
    // Reads the state from the box and not from the signal, so the method gives the same result
    // when it is called directly.
    const bool bOn = mTargetBoxes[iIdx]->isChecked();
    if (mpScene != nullptr)
        mpScene->showTarget(iIdx, bOn);
    // Greyed labels keep their last text, because updateTargetLabels skips unchecked targets.
    // After the box is checked again, the next refresh brings them up to date.
    mPositionLabels[iIdx]->setEnabled(bOn);
    mOrientationLabels[iIdx]->setEnabled(bOn);
}

// "x y z" with two decimals, elided at the right to the label's width.
void TovixExoMeLocalization::setTargetTexts(int i)
{
    if (mpsLoc->ppfSrcEstEnh == nullptr)
        return;
    // A local copy of the six values, so both label texts and the tooltips come from one reading.
    float pf[6];
    exoLocLoadEstimate(mpsLoc->ppfSrcEstEnh[i], pf);
    QLabel* apLabels[2] = {mPositionLabels[i], mOrientationLabels[i]};
    for (int l = 0; l < 2; l++)
    {
        // Label 0 takes values 0 to 2, the position, and label 1 values 3 to 5, the orientation.
        // They are printed in the module's order x, y, z, without the axis swap of the scene.
        const QString qText = QStringLiteral("%1 %2 %3")
                                  .arg(double(pf[3 * l]), 0, 'f', 2)
                                  .arg(double(pf[3 * l + 1]), 0, 'f', 2)
                                  .arg(double(pf[3 * l + 2]), 0, 'f', 2);
        // The tooltip holds the full text, so the digits cut off in the narrow column can still be
        // read. It has to get qText and not the elided string.
        apLabels[l]->setToolTip(qText);
        apLabels[l]->setText(apLabels[l]->fontMetrics().elidedText(qText, Qt::ElideRight, apLabels[l]->width()));
    }
}

void TovixExoMeLocalization::updateTargetLabels()
{
    if (mpScene == nullptr)
        return;
    // The scene moves every target, also the hidden ones, while the loop below spends time only on
    // the texts of checked targets.
    mpScene->updateTargets();
    for (int i = 0; i < mTargetBoxes.size(); i++)
        if (mTargetBoxes[i]->isChecked())
            setTargetTexts(i);
}

void TovixExoMeLocalization::timerEvent(QTimerEvent* pEvent)
{
    // Other timers of the widget go to the base class, so only the refresh timer updates the
    // display.
    if (pEvent->timerId() == miTimer)
        updateTargetLabels();
    else
        QWidget::timerEvent(pEvent);
}

void TovixExoMeLocalization::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    QWidget::mouseDoubleClickEvent(pEvent);
}

// ---------------------------------------------------------- preferences tab

TabTovixExoMeLocalization::TabTovixExoMeLocalization(TovixExoLocalizationSettings* psSettings,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_exo_levelmeter_overview.html")),
      mpsSettings(psSettings)
{
    // Uses the placeholder page shared with the ME window; the settings pointer is stored and not
    // read here.
    exoPlaceholderPreferences(this, QStringLiteral("Localization preferences"));
}
