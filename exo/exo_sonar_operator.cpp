/*
 * Builds the sonar operator window, a row of tabbed plot pages beside a column of global controls,
 * and ties both to the sonar state of the algorithm core. Control values go into the shared sonar
 * structures through TovixAlgCoreFieldStore, and results come back by way of a timer: refreshTick
 * renews private copies of the published data, and the plots draw from those copies. The
 * constructor's order matters: enable flags first, then the copies, the widgets, the connections
 * and last the registration with the sonar tab. Start and stop merely notify the system; the timer
 * follows onProcessingStarted and onProcessingStopped. Many handlers also write the shared
 * settings object, which has to outlive the window.
 */
#include "exo/exo_sonar_operator.h"
#include "exo/exo_sonar_sim_scene.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QQuickWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpacerItem>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QVariant>

#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>

#include <cmath>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/syssim/syssim.h"
#include "core/top/algcore.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/tracking.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "core/uwsigpro/uwsigpro.h"
#include "exo/exo_ppi_controls.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/decision_plot.h"
#include "plotter/plot_polar_spectrogram.h"
#include "plotter/pred_plot_2d.h"
#include "plotter/sonar_display_snapshot.h"

namespace
{

// The position in this table is the page number that buildPages tests (0 the single PPI page up to
// 5 the decision plot). A title moved here must move in the box titles and in abEnabled as well,
// or a page gets another page's content.
const char* const kOperatorPageTitles[TovixExoSonarOperator::iNumPages] = {
    "Plan position indicator plot", "Multiple plan position indicator plots", "Tracker", "Predictor 2D",
    "Predictor 3D", "Decision plot"};
const char* const kOperatorPlotBoxTitles[TovixExoSonarOperator::iNumPages] = {
    "Plan position indicator (PPI) plot", "Multiple Plan Position Indicator (MPPI) Plots", "Tracker plot",
    "Predictor2D plot", "", "Decision plot"};
// The index is the value kept in iBeamformerType. Types 0 and 1 are the ones with a steering
// direction, which is why the code asks for storedType() < 2 before it enables the steering
// controls; reordering these texts would break that test.
const char* const kOperatorTypeTexts[4] = {"Notch BF", "Steered BF", "Pseudo Omnidirectional BF",
                                           "Omnidirectional BF"};
const char* const kOperatorTypeTips[4] = {
    "This mode sets a zero in the desired steering direction. Otherwise omni directional characteristics.",
    "Creates a beam in the desired steering direction(s) of the signal(s).",
    ("Forms a some-what omni directional beam pattern by altering the transmission signals and sending a beam each "
     "angular step size."),
    "Just activates the desired stave(s) for the signal(s) to form a simple omni directional pattern."};

// The sign is appended as a code point, so the text does not depend on the encoding of the source
// file. The argument has to be an int or a float: a double matches both overloads equally well and
// does not compile.
QString operatorDegrees(int iValue)
{
    return QString::number(iValue) + QChar(0x00B0);
}

// The 'g' format drops trailing zeros: 2.5f is shown as 2.5 and 3.0f as 3, so whole resolutions
// look the same as from the int overload.
QString operatorDegrees(float fValue)
{
    return QString::number(double(fValue), 'g', 6) + QChar(0x00B0);
}

// Follows the chain from the sonar to the transmit beamformer anew at each call and gives null as
// soon as one link is missing. Callers test the result, except where bSigGenEnabled already
// vouches for it.
tTovixAlgCoreSonarTransmitBeamformer* operatorTxbf(tTovixAlgCoreSonar* psSonar)
{
    if (psSonar == nullptr || psSonar->psSignalGeneration == nullptr)
        return nullptr;
    return psSonar->psSignalGeneration->psTransmitBeamformer;
}

// The detector's missing module is reported at most once a second.
tTovixAlgCoreMessageLimiter sOperatorPlotLimiter = {0, 0, 1000};

}  // namespace

// Tests by doing: a context is created and made current on an offscreen surface, because a context
// that can be created may still fail to become current. The context is released again before
// returning, and both objects end with the function.
bool exoSonarOperatorOpenGlAvailable()
{
    QOpenGLContext qContext;
    if (!qContext.create())
        return false;
    QOffscreenSurface qSurface;
    // The surface takes the format the context really got, which can differ from the requested
    // one; with unlike formats makeCurrent could fail although OpenGL works.
    qSurface.setFormat(qContext.format());
    qSurface.create();
    if (!qSurface.isValid() || !qContext.makeCurrent(&qSurface))
        return false;
    qContext.doneCurrent();
    return true;
}

// Returns null when the window may be opened, otherwise the text that says why not. The
// constructor follows psUwsigpro and psSonar without testing them, so a null result here is its
// precondition. Each pointer is tested before the next condition looks through it.
const char* exoSonarOperatorRefusal(const tTovixAlgCore* psCore)
{
    if (psCore == nullptr || !psCore->sMainParams.bUwsigproEnabled || psCore->psUwsigpro == nullptr ||
        !psCore->psUwsigpro->bSonarEnabled || psCore->psUwsigpro->psSonar == nullptr)
        return "Sonar operator window not opened: the underwater family and its sonar are not enabled.";
    if (psCore->psUwsigpro->psSonar->pTabSonar == nullptr)
        return "Sonar operator window not opened: the sonar tab of the main window does not exist.";
    return nullptr;
}

// Takes the core and the settings as plain pointers without ownership. Both must be valid here and
// stay so until the destructor has run, since that still reads the settings and the sonar.
TovixExoSonarOperator::TovixExoSonarOperator(tTovixAlgCore* psAlgCoreIn, TovixExoSonarSettings* psSettingsIn,
                                             QWidget* parent)
    : QWidget(parent), psSettings(psSettingsIn), psAlgCore(psAlgCoreIn)
{
    bool bClamped = false;
    iTimerIntervalMs = exoSonarOperatorIntervalMs(psSettings->DesiredFps, &bClamped);
    if (bClamped)
        TovixAlgCoreMessage("Sonar operator: \"DesiredFps\" outside 1 ... 120, clamped.", 2);

    tTovixAlgCoreUwsigpro* psUw = psAlgCore->psUwsigpro;
    psSonar = psUw->psSonar;
    if (psAlgCore->sMainParams.bUwsigproEnabled && psUw->bSonarEnabled)
    {
        // Signal generation counts as enabled only if its beamformer exists too. buildGlobalColumn
        // relies on this when it reads resolution and fan width under this flag without a null
        // test.
        bSigGenEnabled = psSonar->bEnableSignalGeneration && operatorTxbf(psSonar) != nullptr;
        bRxBfEnabled = psSonar->bEnableReceiveBeamformer;
        bTrackingEnabled = psSonar->bEnableTracking;
        bPpiEnabled = psSonar->bEnableMultichannelCorrelation;
        bMainCtrlUnitEnabled = psSonar->bEnableMainControlUnit;
        bPredictor2DEnabled = psSonar->bEnableMainControlUnit;
        bDecisionPlotEnabled = psSonar->bEnableMainControlUnit;
    }
    if (psAlgCore->sMainParams.bSyssimEnabled && psAlgCore->psSyssim != nullptr)
        bSonarSimulationActive = psAlgCore->psSyssim->bSimSonarEnabled;
    iNumSpreads = psSonar->iNumberSpreads;

    // The minimum size is laid on the parent, the window around this widget; without a parent no
    // minimum is set here.
    if (parent != nullptr)
        parent->setMinimumSize(1280, 720);
    QHBoxLayout* pFrame = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pFrame->addWidget(pScroll);
    QWidget* pInner = new QWidget(pScroll);
    pScroll->setWidget(pInner);
    QHBoxLayout* pColumns = new QHBoxLayout(pInner);
    pColumns->setSpacing(6);
    QVBoxLayout* pLeft = new QVBoxLayout();
    pLeft->setContentsMargins(0, 0, 0, 0);
    pLeft->setSpacing(6);
    QVBoxLayout* pRight = new QVBoxLayout();
    pRight->setSpacing(6);
    pColumns->addLayout(pLeft);
    pColumns->addLayout(pRight, 1);

    // The plots show a copy of the sonar's latest result, renewed per tick.
    if ((bPpiEnabled || bPredictor2DEnabled) && psSonar->iNumRangeCells > 0 && psSonar->iNumBeams > 0 &&
        iNumSpreads > 0)
        pDisplayCopy.reset(new TovixSonarDisplaySnapshot(iNumSpreads + 1, psSonar->iNumRangeCells, psSonar->iNumBeams));
    // Must come before buildPages: makePpiPlot gives the plots the address of sSimScene if the
    // channel exists, so the scene should already hold data when the first plot is made.
    psSimChannel = exoSonarChannelSim(psAlgCore);
    if (psSimChannel != nullptr)
        exoFillSonarSimScene(psSimChannel, &sSimScene);
    buildPages(pRight);
    buildGlobalColumn(pInner, pLeft);

    // The system may already be running when the window opens, and then no start notice is to be
    // expected for that run. The timer is therefore started here from the run flag. A relaxed load
    // is enough because no other data is read on the strength of this flag.
    const bool bRunning = psAlgCore->bRun.load(std::memory_order_relaxed);
    if (bRunning)
    {
        iTimerId = startTimer(iTimerIntervalMs, Qt::CoarseTimer);
        qStartButton->setEnabled(false);
        qStopButton->setEnabled(true);
        // buildGlobalColumn has just set this dial by the stored beamformer type, so switching it
        // off for a running system has to come after that call.
        qTxAngleResDial->setEnabled(false);
    }
    else
    {
        qStartButton->setEnabled(true);
        qStopButton->setEnabled(false);
        if (bSigGenEnabled && storedType() < 2)
            qTxAngleResDial->setEnabled(true);
    }
    // Connected once the widgets hold their start values, so filling them at opening neither runs
    // these handlers nor sends signals to the sonar tab. A control added to the column should
    // likewise get its value before this call.
    connectControls();
    connectDataToPlot();
    // Last, because the tab's slot runs inside this call and receives the window's pointer: from
    // here on the tab may call back, so each widget must exist.
    registerWithSonarTab(true);
}

// The plots are deleted by hand because C++ destroys the members before the QWidget base deletes
// its children. Left to the base, the plots would outlive the display copies and the simulation
// scene whose addresses they hold. A child deleted here leaves its parent's list, so it is not
// deleted twice.
TovixExoSonarOperator::~TovixExoSonarOperator()
{
    // Comes first so that the tab has dropped its pointer before the first widget goes.
    registerWithSonarTab(false);
    if (iTimerId != 0)
        killTimer(iTimerId);
    // The plots read the display copy: they go before it.
    delete qPredPlot2D;
    // The plot owns the surface; without a plot the surface goes alone.
    if (qDecisionPlot != nullptr)
        delete qDecisionPlot;
    else
        delete qDecisionSurface;
    // The settings are read as they stand at closing. The start tiles are removed only if offline
    // maps are in use, their copying is wanted and it has in fact taken place.
    if (psSettings->UseOfflineMaps && psSettings->CopyTilesForStart && psSettings->bStartTilesCopied)
        deleteStartTilesForOfflineMaps();
    // The colour scale was made with the plot's pointer, so it goes before its plot, here and in
    // the loop below. Pages that were not built leave null pointers, on which delete does nothing.
    delete qPpiColorMapScale;
    delete qPpiPlot;
    for (int k = 0; k < iNumMultiPpi; ++k)
    {
        delete pqMultiPpiColorMapScale[k];
        delete qMultiPpiPlot[k];
    }
}

// Can be called repeatedly: bRegistered makes a second connect, or a disconnect without a connect,
// return at once. A window whose registration failed therefore does not sign off in the
// destructor.
void TovixExoSonarOperator::registerWithSonarTab(bool bConnect)
{
    if (psSonar == nullptr || psSonar->pTabSonar == nullptr || bRegistered == bConnect)
        return;
    // The sonar top tab stores itself as its QObject.
    QObject* pTab = static_cast<QObject*>(psSonar->pTabSonar);
    if (bConnect)
        bRegistered = QMetaObject::invokeMethod(pTab, "connectExoSonarOperator", Qt::DirectConnection,
                                                Q_ARG(QWidget*, this));
    else
    {
        QMetaObject::invokeMethod(pTab, "disconnectExoSonarOperator", Qt::DirectConnection);
        bRegistered = false;
    }
}

// Runs once from the constructor. Each enabled page gets its plot box first and its specific
// controls second, since the control builders read start values from the plot and connect to it.
void TovixExoSonarOperator::buildPages(QVBoxLayout* pRight)
{
    qTabWidget = new TovixTabWidget(nullptr);
    pRight->addWidget(qTabWidget);
    // Same order as the title tables. The multiple page needs the correlation and its own switch
    // together; the other pages have one flag each.
    const bool abEnabled[iNumPages] = {bPpiEnabled,         bPpiEnabled && bMultiPpiEnabled, bTrackingEnabled,
                                       bPredictor2DEnabled, bPredictor3DEnabled,            bDecisionPlotEnabled};
    for (int i = 0; i < iNumPages; ++i)
    {
        QWidget* pPage = new QWidget();
        // Disabled pages are added as well, so that the tab index stays equal to the page number
        // and setTabEnabled hits the right tab.
        qTabWidget->addTab(pPage, tr(kOperatorPageTitles[i]));
        qTabWidget->setTabEnabled(i, abEnabled[i]);
        if (!abEnabled[i])
            continue;  // a disabled page stays empty
        QHBoxLayout* pLayout = new QHBoxLayout(pPage);
        pLayout->setSpacing(6);
        pLayout->setContentsMargins(0, 0, 0, 0);
        QGroupBox* pPlotBox = new QGroupBox(tr(kOperatorPlotBoxTitles[i]), pPage);
        pPlotBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QGridLayout* pPlotGrid = new QGridLayout(pPlotBox);
        if (i == 0 && pDisplayCopy != nullptr)
        {
            qPpiPlot = makePpiPlot(false);
            qPpiPlot->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
            pPlotGrid->addWidget(qPpiPlot, 0, 0);
            qPpiGridLayout = pPlotGrid;
            qPpiColorMapScale = new TovixPlotPolarSpectrogramColorMapScale(qPpiPlot);
            pPlotGrid->addWidget(qPpiColorMapScale, 0, 1);
            // The colour bar follows each step of the automatic scaling.
            connect(qPpiPlot, &TovixPlotPolarSpectrogram::autoIntensityUpdateDone, this,
                    [this]() { TovixPlotPolarSpectrogram::updateColorMapScale(qPpiColorMapScale); });
        }
        if (i == 1 && pDisplayCopy != nullptr)
            for (int k = 0; k < iNumMultiPpi; ++k)
            {
                QGroupBox* pSlot = new QGroupBox(tr("MPPI ") + QString::number(k), pPlotBox);
                // A checkable box serves as the switch of its slot; the check state is what
                // buildMultiPpiControls later copies to the slot's spread combo box.
                pSlot->setCheckable(true);
                pqMultiPpiGroupBox[k] = pSlot;
                QGridLayout* pSlotGrid = new QGridLayout(pSlot);
                qMultiPpiPlot[k] = makePpiPlot(true);
                pSlotGrid->addWidget(qMultiPpiPlot[k], 0, 0);
                pqMultiPpiColorMapScale[k] = new TovixPlotPolarSpectrogramColorMapScale(qMultiPpiPlot[k]);
                pSlotGrid->addWidget(pqMultiPpiColorMapScale[k], 0, 1);
                connect(qMultiPpiPlot[k], &TovixPlotPolarSpectrogram::autoIntensityUpdateDoneMultiPpi, this,
                        [this, k]() { TovixPlotPolarSpectrogram::updateColorMapScaleAt(pqMultiPpiColorMapScale, k); });
                pqMultiPpiDisabledLabel[k] = new QLabel(tr("Plot is currently disabled."), pSlot);
                pqMultiPpiDisabledLabel[k]->setAlignment(Qt::AlignCenter);
                // The note spans the cells of the plot and of the colour bar. It is shown exactly
                // when those two are hidden, so the three widgets can share the cells.
                pSlotGrid->addWidget(pqMultiPpiDisabledLabel[k], 0, 0, 1, 2);
                // Fills two columns row by row: slot 0 lies at row 0, column 0, slot 1 at row 0,
                // column 1, and slot 3 at row 1, column 1.
                pPlotGrid->addWidget(pSlot, k / 2, k % 2);
                // The clicked signal comes from the user alone. The handler calls setChecked on
                // the same box, which would emit toggled but not clicked, so the handler does not
                // start itself again.
                connect(pSlot, &QGroupBox::clicked, this,
                        [this, k](bool bChecked) { updateVisibilityMultiPpiGroupboxContent(k, bChecked); });
                // Slots without a spread of their own start switched off: with 2 spreads, slots 0
                // and 1 are shown and slot 2 is not. The spread combo boxes do not exist yet at
                // this point, which the called method allows for.
                updateVisibilityMultiPpiGroupboxContent(k, k < iNumSpreads);
            }
        if (i == 2)
        {
            // The tracker plot draws nothing: the page says where the
            // tracks are shown instead of staying blank.
            qTrackerNote = new QLabel(tr("The tracker plot draws no tracks of its own: the tracks are shown on the "
                                         "plan position indicator plots (Specific controls: \"Target markers "
                                         "(Tracking)\") and on the \"Predictor 2D\" page."),
                                      pPlotBox);
            qTrackerNote->setAlignment(Qt::AlignCenter);
            qTrackerNote->setWordWrap(true);
            pPlotGrid->addWidget(qTrackerNote, 0, 0);
        }
        if (i == 5)
            buildDecisionPlot(pPlotGrid, pPlotBox);
        if (i == 3 && pDisplayCopy != nullptr)
        {
            const TovixExoSonarSettings& S = *psSettings;
            qPredictorGrid = pPlotGrid;
            qPredPlot2D = new TovixPredPlot2DWidget(
                pDisplayCopy.get(), nullptr, S.PredictorRangeStart, S.PredictorRangeStop, S.PredictorRangeMaximum,
                S.PredictorAzimuthStart, S.PredictorAzimuthStop, S.PredictorNumberRangeLines,
                S.PredictorNumberSegments, S.PredictorGridLineWidth, false, S.PredictorTimeDisplayContacts,
                S.PredictorBearing, S.PredictorLatitude, S.PredictorLongitude, S.PredictorTimeDisplayTimeStamps);
            qPredPlot2D->postDisplayStatesTo(psSonar->psTracking);
            qPredPlot2D->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            pPlotGrid->addWidget(qPredPlot2D, 0, 0);
        }
        // Made for each enabled page and owned by it once the layout takes it in. If the page's
        // plot could not be made the box stays empty, because the control builders use the plot
        // without testing it.
        QGroupBox* pSpecific = new QGroupBox(tr("Specific controls"));
        pSpecific->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
        if (i == 0 && qPpiPlot != nullptr)
            buildPpiControls(pSpecific);
        if (i == 1 && qMultiPpiPlot[0] != nullptr)
            buildMultiPpiControls(pSpecific);
        if (i == 2)
            buildTrackerControls(pSpecific);
        if (i == 5)
            buildDecisionControls(pSpecific);
        if (i == 3 && qPredPlot2D != nullptr)
            buildPredictorControls(pSpecific);
        pLayout->addWidget(pPlotBox);
        pLayout->addWidget(pSpecific);
    }
}

// The rows are handed on from helper to helper: each takes the first free row and returns the
// next, so a group that adds nothing (for example the simulation switches without a simulation)
// leaves no gap. The intensity group starts at the fixed row 4, below the spread rows.
void TovixExoSonarOperator::buildPpiControls(QGroupBox* pSpecific)
{
    QGridLayout* pGrid = new QGridLayout(pSpecific);
    exoPpiBuildSpreadRows(pGrid, pSpecific, psSonar, iNumSpreads, &qActiveSpreadComboBox);
    connect(qActiveSpreadComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int iIndex) { selectSpreadOf(qPpiPlot, iIndex); });
    int iRow = buildIntensityControls(pGrid, pSpecific, 4, false);
    iRow = buildDataToPlotRows(pGrid, pSpecific, iRow, false);
    iRow = exoPpiAddMarkerRows(pGrid, pSpecific, iRow, &qTargetMarkerCheckBox, &qDetMarkerCheckBox,
                               psSettings->TrackingPPIShowTargetMarker, psSettings->PPIEnableDetMarkers);
    iRow = buildSimulationControls(pGrid, pSpecific, iRow, false);
    iRow = buildMapControls(pGrid, pSpecific, iRow);
    connect(qTargetMarkerCheckBox, &QCheckBox::stateChanged, this, &TovixExoSonarOperator::setTargetMarketEnabled);
    connect(qDetMarkerCheckBox, &QCheckBox::stateChanged, this, &TovixExoSonarOperator::setDetMarkersEnabled);
    qTransparencySlider = exoPpiBuildTransparency(pGrid, pSpecific, iRow, this, qPpiPlot, psSettings);
    qTopHalfViewButton = new QPushButton(tr("Set top half view"), pSpecific);
    // The transparency control starts at iRow and the button sits two rows below that, followed by
    // the stretching spacer. If iRow is 20, the button is in row 22 and the spacer in row 23.
    pGrid->addWidget(qTopHalfViewButton, iRow + 2, 0, 1, 4, Qt::AlignLeft);
    pGrid->addItem(new QSpacerItem(5, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), iRow + 3, 0, 1, 4);
    // Called at the end, when the page's map controls, the transparency slider and the view button
    // have been made.
    connectMapControls();
}

void TovixExoSonarOperator::buildMultiPpiControls(QGroupBox* pSpecific)
{
    QGridLayout* pGrid = new QGridLayout(pSpecific);
    pGrid->addItem(new QSpacerItem(5, 10), 0, 0, 1, 4);
    pGrid->addWidget(new QLabel(tr("Active spread:"), pSpecific), 1, 0);
    for (int i = 0; i < iNumMultiPpi; ++i)
    {
        QComboBox* pCombo = new QComboBox(pSpecific);
        for (int k = 0; k < iNumSpreads; ++k)
            pCombo->addItem(QStringLiteral("MPPI") + QString::number(i) + QStringLiteral("-"));
        TovixPlotPolarSpectrogram::updateSpreadComboBox(psSonar, pCombo,
                                                        QStringLiteral("MPPI") + QString::number(i) + QLatin1Char(' '));
        // The first combo boxes start on different spreads, box 1 on spread 1 and so on. The
        // connection is made further down, so the plot has to be told its spread by hand here.
        // Boxes beyond the number of spreads belong to slots that start switched off.
        if (i < iNumSpreads)
        {
            pCombo->setCurrentIndex(i);
            selectSpreadOf(qMultiPpiPlot[i], i);
        }
        pGrid->addWidget(pCombo, 2 + i, 0, 1, 4);
        pqMultiPpiSpreadComboBox[i] = pCombo;
        TovixPlotPolarSpectrogram* pPlot = qMultiPpiPlot[i];
        connect(pCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, pPlot](int iIndex) { selectSpreadOf(pPlot, iIndex); });
        // Takes over what buildPages chose for the slot before this combo box existed; from then
        // on updateVisibilityMultiPpiGroupboxContent keeps the two in step.
        pCombo->setEnabled(pqMultiPpiGroupBox[i]->isChecked());
    }
    // Row 6 is fixed: the combo boxes occupy rows 2 + i, so up to four of them fit above this
    // spacer. A larger iNumMultiPpi would run into it and into the intensity controls from row 7
    // on.
    pGrid->addItem(new QSpacerItem(5, 20), 6, 0, 1, 4);
    int iRow = buildIntensityControls(pGrid, pSpecific, 7, true);
    iRow = buildDataToPlotRows(pGrid, pSpecific, iRow, true);
    iRow = buildSimulationControls(pGrid, pSpecific, iRow, true);
    iRow = exoPpiAddMarkerRows(pGrid, pSpecific, iRow, &qMultiPpiTargetMarkerCheckBox, &qMultiPpiDetMarkerCheckBox,
                               psSettings->TrackingMultiPPIShowTargetMarker, psSettings->MultiPPIEnableDetMarkers);
    connect(qMultiPpiTargetMarkerCheckBox, &QCheckBox::stateChanged, this,
            &TovixExoSonarOperator::setMultiPpiTargetMarketEnabled);
    connect(qMultiPpiDetMarkerCheckBox, &QCheckBox::stateChanged, this,
            &TovixExoSonarOperator::setMultiPpiDetMarkersEnabled);
    qMultiPpiTopHalfViewButton = new QPushButton(tr("Set top half view"), pSpecific);
    pGrid->addWidget(qMultiPpiTopHalfViewButton, iRow, 0, 1, 4, Qt::AlignLeft);
    // The detection range is read at the moment of the click; with a range of 200 each plot is
    // zoomed at 100.
    connect(qMultiPpiTopHalfViewButton, &QPushButton::clicked, this, [this]() {
        for (int k = 0; k < iNumMultiPpi; ++k)
            qMultiPpiPlot[k]->zoomAtRange(psSonar->fDetectionRange * 0.5f);
    });
    // Zoom factor and position are noted before the connection is made, so that syncZoom has a
    // starting state for each plot when the first layout change arrives.
    for (int k = 0; k < iNumMultiPpi; ++k)
    {
        dZoomFactorOld[k] = qMultiPpiPlot[k]->zoomFactor();
        qZoomPosOld[k] = qMultiPpiPlot[k]->zoomPos();
        connect(qMultiPpiPlot[k], &TovixPolarPlot::layoutChanged, this,
                [this, k]() { syncZoom(qMultiPpiPlot, k, iNumMultiPpi, dZoomFactorOld, qZoomPosOld); });
    }
    pGrid->addItem(new QSpacerItem(5, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), iRow + 1, 0, 1, 4);
}

// The automatic scaling check box, then the minimum's caption, slider and
// bounds, then the maximum's, from row iRow on.  Returns the next free row.
int TovixExoSonarOperator::buildIntensityControls(QGridLayout* pGrid, QWidget* pParent, int iRow, bool bMultiPpiCase)
{
    const TovixExoSonarSettings& S = *psSettings;
    TovixExoSonarIntensityControls& C = bMultiPpiCase ? sMultiPpiIntensity : sPpiIntensity;
    // The single page is treated as an array of length one by taking the address of its plot
    // pointer and of its colour bar pointer. One helper can thus serve both pages with a pointer
    // and the count n.
    TovixPlotPolarSpectrogram** pPlots = bMultiPpiCase ? qMultiPpiPlot : &qPpiPlot;
    TovixPlotPolarSpectrogramColorMapScale** pBars = bMultiPpiCase ? pqMultiPpiColorMapScale : &qPpiColorMapScale;
    const int n = bMultiPpiCase ? int(iNumMultiPpi) : 1;
    // The multiple page truncates the initial maximum where the single page
    // rounds it up; both start the maximum slider at the rounded value.
    const int iInitialMax = static_cast<int>(std::ceil(S.GlobalPPIInitialIntensityMax));
    // An initial maximum of 2.5 gives 3 - 1 = 2 on the single page and 2 - 1 = 1 on the multiple
    // page. With a whole number such as 10, both pages get 9.
    const int iMinSliderMax =
        (bMultiPpiCase ? static_cast<int>(S.GlobalPPIInitialIntensityMax) : iInitialMax) - 1;
    const int iNext = exoPpiBuildIntensityControls(
        pGrid, pParent, iRow, S, iMinSliderMax, pPlots[n - 1]->autoIntensityScaling(),
        bMultiPpiCase ? tr("Minimum intensity [lin.]:") : tr("Minimum intensity [lin.]: "),
        bMultiPpiCase ? tr("Maximum intensity [lin.]:") : tr("Maximum intensity [lin.]: "), &C, pPlots, pBars, n);
    connect(C.qAutoCheckBox, &QCheckBox::stateChanged, this,
            [this, bMultiPpiCase](int iState) { updateAutoIntensityscalingState(iState, bMultiPpiCase); });
    // The check box got its start state before it was connected, so its handler has not run; the
    // sliders are therefore matched to that state here.
    enableDisableIntensityWidgets(!pPlots[0]->autoIntensityScaling(), bMultiPpiCase);
    return iNext;
}

int TovixExoSonarOperator::buildDataToPlotRows(QGridLayout* pGrid, QWidget* pParent, int iRow, bool bMultiPpiCase)
{
    const int iNext = exoPpiBuildDataToPlotRows(pGrid, pParent, iRow, psSonar,
                                                bMultiPpiCase ? &qMultiPpiDataToPlotComboBox : &qDataToPlotComboBox,
                                                bMultiPpiCase ? &qMultiPpiSetMinValueCheckBox : &qSetMinValueCheckBox);
    // An unchanged row means that the helper has added nothing, so no spacer is added either and
    // the caller goes on at the same row.
    if (iNext == iRow)
        return iRow;
    pGrid->addItem(new QSpacerItem(5, 20), iNext, 0, 1, 4);
    return iNext + 1;
}

// Both pages' selections and clamps stay in step: a box set to the value it
// already has emits nothing, so each change makes one round.
void TovixExoSonarOperator::connectDataToPlot()
{
    tTovixAlgCoreSonarCfar* psCfar = exoSonarCfar(psSonar);
    if (psCfar == nullptr || (qDataToPlotComboBox == nullptr && qMultiPpiDataToPlotComboBox == nullptr))
        return;
    // Titles and captions match the data shown from the start (the
    // constructor's texts are the linear ones).
    if (exoSonarDataIndex(psSonar->psDetection) != 0)
        applyDataScaleTexts(exoSonarDataIndex(psSonar->psDetection));
    if (qDataToPlotComboBox != nullptr)
    {
        connect(qDataToPlotComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TovixExoSonarOperator::plottedDataChanged);
        if (qMultiPpiDataToPlotComboBox != nullptr)
            connect(qDataToPlotComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                    [this](int i) { chooseSameDataForTabs(i, qMultiPpiDataToPlotComboBox); });
    }
    if (qMultiPpiDataToPlotComboBox != nullptr)
        connect(qMultiPpiDataToPlotComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
            if (qDataToPlotComboBox != nullptr)
                chooseSameDataForTabs(i, qDataToPlotComboBox);  // runs plottedDataChanged
            else
                plottedDataChanged();
        });
    // One of the two boxes may be missing when its page was not built, hence the null tests on the
    // box and on its partner. The lambda keeps psCfar by pointer, so that structure has to live as
    // long as the window.
    for (QCheckBox* pBox : {qSetMinValueCheckBox, qMultiPpiSetMinValueCheckBox})
    {
        if (pBox == nullptr)
            continue;
        QCheckBox* pOther = pBox == qSetMinValueCheckBox ? qMultiPpiSetMinValueCheckBox : qSetMinValueCheckBox;
        connect(pBox, &QCheckBox::stateChanged, this, [psCfar, pOther](int iState) {
            // Each change is stored as 0 or 1, whichever page it came from. Setting the partner
            // then runs its handler once more with the same value, and that ends the exchange
            // because the first box already has it.
            TovixAlgCoreFieldStore(&psCfar->bClipDisplay, iState != 0 ? 1 : 0);
            if (pOther != nullptr)
                TovixPlotPolarSpectrogram::setButtonChecked(iState != 0, pOther);
        });
    }
}

void TovixExoSonarOperator::chooseSameDataForTabs(int iCurrentIndex, QComboBox* mToChangeComboBox)
{
    if (mToChangeComboBox != nullptr)
        mToChangeComboBox->setCurrentIndex(iCurrentIndex);
}

// Also runs when the choice came from the multiple page, so it reads the single page's box if
// there is one; by then that box already holds the new index. A combo box without a selection
// reports -1, which must not reach the shared display mode.
void TovixExoSonarOperator::plottedDataChanged()
{
    tTovixAlgCoreSonarCfar* psCfar = exoSonarCfar(psSonar);
    QComboBox* pCombo = qDataToPlotComboBox != nullptr ? qDataToPlotComboBox : qMultiPpiDataToPlotComboBox;
    if (psCfar == nullptr || pCombo == nullptr)
        return;
    const int i = pCombo->currentIndex();
    if (i < 0)
        return;
    TovixAlgCoreFieldStore(&psSonar->psDetection->iDisplayMode, i);
    // The automatic scaling starts afresh, since the range gathered from the old data says nothing
    // about the new: entry 0 is linear and the others are in dB.
    if (qPpiPlot != nullptr)
        qPpiPlot->resetAutoIntensityScaling();
    for (int k = 0; k < iNumMultiPpi; ++k)
        if (qMultiPpiPlot[k] != nullptr)
            qMultiPpiPlot[k]->resetAutoIntensityScaling();
    // Entry 3 is the one that needs the extra display data and the one for which the minimum clamp
    // may be used. Choosing 3 stores 1 and enables both boxes; choosing 1 stores 0 and disables
    // them.
    TovixAlgCoreFieldStore(&psCfar->bMakeDisplayData, i == 3 ? 1 : 0);
    // Both pages' clamps: the multiple page's box would otherwise never
    // become usable after opening on other data.
    for (QCheckBox* pBox : {qSetMinValueCheckBox, qMultiPpiSetMinValueCheckBox})
        if (pBox != nullptr)
            pBox->setEnabled(i == 3);
    applyDataScaleTexts(i);
}

// Index 0, and anything below it, is linear and the rest is in dB. The same test chooses the texts
// and whether the plots' minimum follows the maximum, so both change together. Widgets of a page
// that was not built are passed over.
void TovixExoSonarOperator::applyDataScaleTexts(int iIndex)
{
    const bool bLinear = iIndex <= 0;
    const QString qTitle = bLinear ? tr("Intensity [linear]") : tr("Intensity [dB]");
    const QString qMax = bLinear ? tr("Maximum intensity [lin.]") : tr("Maximum intensity [dB]");
    const QString qMin = bLinear ? tr("Minimum intensity [lin.]") : tr("Minimum intensity [dB]");
    if (qPpiColorMapScale != nullptr)
        TovixPlotPolarSpectrogram::setColorMapScaleTitle(qPpiColorMapScale, qTitle);
    for (int k = 0; k < iNumMultiPpi; ++k)
        if (pqMultiPpiColorMapScale[k] != nullptr)
            TovixPlotPolarSpectrogram::setColorMapScaleTitle(pqMultiPpiColorMapScale[k], qTitle);
    for (TovixExoSonarIntensityControls* pC : {&sPpiIntensity, &sMultiPpiIntensity})
    {
        if (pC->qMaxLabel != nullptr)
            pC->qMaxLabel->setText(qMax);
        if (pC->qMinLabel != nullptr)
            pC->qMinLabel->setText(qMin);
    }
    if (qPpiPlot != nullptr)
        qPpiPlot->setIntensityMinFollowsMax(!bLinear);
    for (int k = 0; k < iNumMultiPpi; ++k)
        if (qMultiPpiPlot[k] != nullptr)
            qMultiPpiPlot[k]->setIntensityMinFollowsMax(!bLinear);
}

// With the sonar simulation: a caption and the five switches of the
// simulated targets, each writing its setting and the page's plots; the
// marker switch also enables the other four.  Returns the next free row.
int TovixExoSonarOperator::buildSimulationControls(QGridLayout* pGrid, QWidget* pParent, int iRow, bool bMultiPpiCase)
{
    if (!bSonarSimulationActive)
        return iRow;
    TovixExoSonarSettings& S = *psSettings;
    // The three tables run in parallel: switch k writes the setting k and carries the text k. The
    // helper receives addresses inside the settings object, so that object must not be moved or
    // replaced while the window exists.
    bool* const apbSetting[iNumSimSwitches] = {
        bMultiPpiCase ? &S.MultiPPISimMarkersEnabled : &S.PPISimMarkersEnabled,
        bMultiPpiCase ? &S.MultiPPISimLabelsEnabled : &S.PPISimLabelsEnabled,
        bMultiPpiCase ? &S.MultiPPISimLabelsBoxEnabled : &S.PPISimLabelsBoxEnabled,
        bMultiPpiCase ? &S.MultiPPISimHeadingEnabled : &S.PPISimHeadingEnabled,
        bMultiPpiCase ? &S.MultiPPISimTargetPathsEnabled : &S.PPISimTargetPathsEnabled};
    static const char* const apcText[iNumSimSwitches] = {"enable Marker", "enable Label", "enable Label Box",
                                                         "enable Heading", "enable Paths"};
    TovixPlotPolarSpectrogram** pPlots = bMultiPpiCase ? qMultiPpiPlot : &qPpiPlot;
    // Row 0 holds the single page's boxes and row 1 those of the multiple page.
    QCheckBox** pqBoxes = pqSimCheckBoxes[bMultiPpiCase ? 1 : 0];
    return exoPpiBuildSimSwitches(pGrid, pParent, iRow, this, apbSetting, apcText, pqBoxes, pPlots,
                                  bMultiPpiCase ? int(iNumMultiPpi) : 1);
}

// Passes the data range the plot has at this moment, so that sliders enabled after automatic
// scaling can go on from what was last seen instead of from their old positions. The page's plot
// has to exist; on the multiple page the first plot answers for the group.
void TovixExoSonarOperator::enableDisableIntensityWidgets(bool bEnableState, bool bMultiPpiCase)
{
    const int iMin = bMultiPpiCase ? qMultiPpiPlot[0]->dataIntensityMinMultiPpi() : qPpiPlot->dataIntensityMin();
    const int iMax = bMultiPpiCase ? qMultiPpiPlot[0]->dataIntensityMaxMultiPpi() : qPpiPlot->dataIntensityMax();
    exoPpiEnableIntensityControls(bMultiPpiCase ? sMultiPpiIntensity : sPpiIntensity, bEnableState, iMin, iMax);
}

// The plots are switched before the sliders, because enableDisableIntensityWidgets asks the plot
// for its range. Switching the scaling on also lays the current data range on the single plot and
// its colour bar at once.
void TovixExoSonarOperator::updateAutoIntensityscalingState(int iState, bool bMultiPpiCase)
{
    const bool bAuto = iState > 0;
    TovixExoSonarIntensityControls& C = bMultiPpiCase ? sMultiPpiIntensity : sPpiIntensity;
    C.qAutoCheckBox->setChecked(bAuto);  // the same state again emits nothing
    if (bMultiPpiCase)
        for (int k = 0; k < iNumMultiPpi; ++k)
            qMultiPpiPlot[k]->setAutoIntensityScaling(bAuto);
    else
        qPpiPlot->setAutoIntensityScaling(bAuto);
    enableDisableIntensityWidgets(!bAuto, bMultiPpiCase);
    if (bAuto && !bMultiPpiCase)
        TovixPlotPolarSpectrogram::applyDataIntensityRange(qPpiPlot, qPpiColorMapScale, false);
}

void TovixExoSonarOperator::setTargetMarketEnabled(int iValue)
{
    // Stored only: the plots draw no tracking markers.
    psSettings->TrackingPPIShowTargetMarker = iValue != 0;
    qPpiPlot->bShowTrackingMarkers = iValue != 0;
}

// The choice goes into the settings as well as into the plot: the check box takes its start value
// from there, so a window opened later with the same settings object begins with the same choice.
void TovixExoSonarOperator::setDetMarkersEnabled(int iValue)
{
    psSettings->PPIEnableDetMarkers = iValue != 0;
    qPpiPlot->setShowContacts(iValue != 0);
}

// Written to the setting first and then to each plot. makePpiPlot reads the same setting, which
// keeps plots made later in line with the check box.
void TovixExoSonarOperator::setMultiPpiTargetMarketEnabled(int iValue)
{
    psSettings->TrackingMultiPPIShowTargetMarker = iValue != 0;
    for (int k = 0; k < iNumMultiPpi; ++k)
        qMultiPpiPlot[k]->bShowTrackingMarkers = iValue != 0;
}

void TovixExoSonarOperator::setMultiPpiDetMarkersEnabled(int iValue)
{
    psSettings->MultiPPIEnableDetMarkers = iValue != 0;
    TovixPlotPolarSpectrogram::setShowDetMarkersAll(iValue != 0, nullptr, qMultiPpiPlot, iNumMultiPpi);
}

// Shows either the plot with its colour bar or the note, and sets the box's check mark to match.
// An index out of range or a slot without a plot is ignored. The combo box is tested separately
// because buildPages calls this before the combo boxes are made.
void TovixExoSonarOperator::updateVisibilityMultiPpiGroupboxContent(int iIndex, bool bChecked)
{
    if (iIndex < 0 || iIndex >= iNumMultiPpi || qMultiPpiPlot[iIndex] == nullptr)
        return;
    qMultiPpiPlot[iIndex]->setVisible(bChecked);
    pqMultiPpiColorMapScale[iIndex]->setVisible(bChecked);
    pqMultiPpiGroupBox[iIndex]->setChecked(bChecked);
    pqMultiPpiDisabledLabel[iIndex]->setVisible(!bChecked);
    if (pqMultiPpiSpreadComboBox[iIndex] != nullptr)
        pqMultiPpiSpreadComboBox[iIndex]->setEnabled(bChecked);
}

// Turns down the index -1 that a combo box without a selection sends, and any index for which the
// display copy has no frame, so that the plot does not read past the copied frames.
void TovixExoSonarOperator::selectSpreadOf(TovixPlotPolarSpectrogram* pPlot, int iIndex)
{
    if (pPlot == nullptr || pDisplayCopy == nullptr || iIndex < 0 || iIndex >= pDisplayCopy->numFrames())
        return;
    pPlot->selectSpread(iIndex);
}

void TovixExoSonarOperator::buildPredictorControls(QGroupBox* pSpecific)
{
    const TovixExoSonarSettings& S = *psSettings;
    QGridLayout* pGrid = new QGridLayout(pSpecific);
    const QString qDegrees = QStringLiteral(" ") + QChar(0x00B0);
    // A wide entry puts its box on the row below the label and so takes two rows, a narrow one
    // shares a single row. That is why the contact time is at row 7, the time stamps at row 9 and
    // the next heading at row 11.
    auto addSpin = [&](int iRow, const char* pcLabel, double dMin, double dMax, const QString& qSuffix,
                       double dValue, bool bWide) {
        QDoubleSpinBox* pBox = new QDoubleSpinBox(pSpecific);
        // The range must be set before the value: QDoubleSpinBox clamps a value to its present
        // range, whose default upper end is 99.99, so a stop range of 500 would otherwise be cut
        // down.
        pBox->setRange(dMin, dMax);
        pBox->setSuffix(qSuffix);
        pBox->setValue(dValue);
        QLabel* pLabel = new QLabel(tr(pcLabel), pSpecific);
        if (bWide)
        {
            pGrid->addWidget(pLabel, iRow, 0, 1, 4);
            pGrid->addWidget(pBox, iRow + 1, 0, 1, 4);
        }
        else
        {
            pGrid->addWidget(pLabel, iRow, 0, 1, 2);
            pGrid->addWidget(pBox, iRow, 2, 1, 2);
        }
        return pBox;
    };
    pGrid->addWidget(new QLabel(tr("General options:"), pSpecific), 0, 0, 1, 4);
    pGrid->addWidget(new QLabel(tr("   Show map:"), pSpecific), 1, 0, 1, 2);
    qPredictor2DShowMapCheckBox = new QCheckBox(pSpecific);
    pGrid->addWidget(qPredictor2DShowMapCheckBox, 1, 2, 1, 2);
    const QString qMetres = QStringLiteral(" m");
    // The limits are the start and stop the settings hold when the window opens, so the boxes
    // choose a section within that span. With 0 and 500, both boxes run from 0 to 500 and start at
    // opposite ends.
    qMinRangeSpinBox = addSpin(2, "Minimum range: ", S.PredictorRangeStart, S.PredictorRangeStop, qMetres,
                               S.PredictorRangeStart, false);
    qMaxRangeSpinBox = addSpin(3, "Maximum range: ", S.PredictorRangeStart, S.PredictorRangeStop, qMetres,
                               S.PredictorRangeStop, false);
    qMinAzimuthSpinBox = addSpin(4, "Minimum azimuth: ", S.PredictorAzimuthStart, S.PredictorAzimuthStop, qDegrees,
                                 S.PredictorAzimuthStart, false);
    qMaxAzimuthSpinBox = addSpin(5, "Maximum azimuth: ", S.PredictorAzimuthStart, S.PredictorAzimuthStop, qDegrees,
                                 S.PredictorAzimuthStop, false);
    qBearingSpinBox = addSpin(6, "Bearing: ", -180.0, 180.0, qDegrees, S.PredictorBearing, false);
    qTimeDisplayContactsSpinBox = addSpin(7, "Time to display contacts: ", -1800.0, 0.0, QStringLiteral(" s"),
                                          S.PredictorTimeDisplayContacts, true);
    qTimeStampIntervalSpinBox = addSpin(9, "Time interval of time stamps: ", -1800.0, 0.0, QStringLiteral(" s"),
                                        S.PredictorTimeDisplayTimeStamps, true);
    const char* const apcInfo[iNumInfoLabels] = {"   Track-ID: ",     "   First contact time: ", "   Last contact time: ",
                                                 "   Status: ",       "   Point-ID: ",           "   Time: ",
                                                 "   Probability: ",  "   Poistion X: ",         "   Poistion Y: ",
                                                 "   Poistion Z: "};
    pGrid->addWidget(new QLabel(tr("Track information:"), pSpecific), 11, 0, 1, 4);
    pGrid->addWidget(new QLabel(tr("Point information:"), pSpecific), 16, 0, 1, 4);
    for (int k = 0; k < iNumInfoLabels; ++k)
    {
        // Leaves row 16 to the second heading: entries 0 to 3 use rows 12 to 15 and entries 4 to 9
        // use rows 17 to 22. The stretch in row 23 then takes the spare height.
        const int iRow = k < 4 ? 12 + k : 13 + k;
        pGrid->addWidget(new QLabel(tr(apcInfo[k]), pSpecific), iRow, 0, 1, 2);
        pqInfoLabels[k] = new QLabel(pSpecific);
        pGrid->addWidget(pqInfoLabels[k], iRow, 2, 1, 2);
    }
    pGrid->setRowStretch(23, 1);

    connect(qPredPlot2D, &TovixPredPlot2DWidget::informationPointAndTrackChanged, this,
            &TovixExoSonarOperator::updateinformationPointAndTrack);
    connect(qPredictor2DShowMapCheckBox, &QCheckBox::stateChanged, this, &TovixExoSonarOperator::showMapPredictor2D);
    // The time-stamp interval has no connection of its own: it reaches the
    // view with the next change of another box or the next tick.
    for (QDoubleSpinBox* pBox : {qMinRangeSpinBox, qMaxRangeSpinBox, qMinAzimuthSpinBox, qMaxAzimuthSpinBox,
                                 qTimeDisplayContactsSpinBox, qBearingSpinBox})
        connect(pBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TovixExoSonarOperator::updatePredictor2DRangeAzimuth);
}

void TovixExoSonarOperator::buildDecisionPlot(QGridLayout* pPlotGrid, QGroupBox* pPlotBox)
{
    // The surface needs OpenGL: without it the page says so instead of
    // failing inside the graph.
    if (!exoSonarOperatorOpenGlAvailable())
    {
        TovixAlgCoreMessage("Sonar operator: no OpenGL on this display, the decision plot is not shown.", 2);
        qDecisionNoOpenGlLabel =
            new QLabel(tr("The decision plot needs OpenGL, which this display does not offer."), pPlotBox);
        qDecisionNoOpenGlLabel->setAlignment(Qt::AlignCenter);
        qDecisionNoOpenGlLabel->setWordWrap(true);
        pPlotGrid->addWidget(qDecisionNoOpenGlLabel, 0, 0);
        return;
    }
    qDecisionSurface = new QtDataVisualization::Q3DSurface();
    // The surface is a window of its own and not a widget; the container is what allows it to sit
    // in the page's grid.
    qDecisionContainer = QWidget::createWindowContainer(qDecisionSurface, pPlotBox);
    qDecisionContainer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    qDecisionContainer->setMinimumSize(200, 200);
    pPlotGrid->addWidget(qDecisionContainer, 0, 0);
    pDecisionCopy.reset(new TovixDecisionDisplayCopy());
    // The axes follow the unit's geometry: the plot is made with its first
    // published set (now, or at the first tick that finds one).
    if (pDecisionCopy->take(psSonar->psMctrlUnit))
        makeDecisionPlot();
}

// Reached by two ways: from buildDecisionPlot, when a set is already published and the controls do
// not exist yet, or from refreshDecision at a later tick. In the first case buildDecisionControls
// pushes its start state to the plot afterwards. The surface and the decision copy must exist.
void TovixExoSonarOperator::makeDecisionPlot()
{
    qDecisionPlot = new TovixDecisionPlotWidget(qDecisionSurface, pDecisionCopy.get());
    // The controls may have changed before the first set came.
    if (qDecisionModelGroup != nullptr)
    {
        qDecisionPlot->showDecisionMap(qDecisionModelGroup->checkedId(), true);
        applyDecisionSelection();
        qDecisionPlot->viewAbove(qDecisionViewAboveCheckBox->isChecked());
        applyDecisionTheme();
    }
}

// Reads the radio buttons instead of taking an argument, so the same call serves a click and a
// plot that is made late. They exclude one another, hence at most one branch matches; \"No
// selection\" falls to the last one.
void TovixExoSonarOperator::applyDecisionSelection()
{
    if (qDecisionPlot == nullptr)
        return;
    if (pqDecisionSelection[1]->isChecked())
        qDecisionPlot->useSelectionItem();
    else if (pqDecisionSelection[2]->isChecked())
        qDecisionPlot->useSelectionRowSlice();
    else if (pqDecisionSelection[3]->isChecked())
        qDecisionPlot->useSelectionColumnSlice();
    else
        qDecisionPlot->qGraph->setSelectionMode(QtDataVisualization::QAbstract3DGraph::SelectionNone);
}

// A new theme resets the series' colours: the chosen gradient and the area
// of interest's colour are laid on again (the surface would otherwise lose
// them with the theme set at opening).
void TovixExoSonarOperator::applyDecisionTheme()
{
    if (qDecisionPlot == nullptr)
        return;
    qDecisionPlot->changeTheme(qDecisionThemeComboBox->currentIndex());
    applyDecisionGradient();
    qDecisionPlot->highlightAreaOfInterest(qDecisionPlot->qSelectedCell);  // its magenta too
}

// Gradient 1 is the green one and any other number the blue one, matching the order in which
// buildDecisionControls makes the two buttons.
void TovixExoSonarOperator::applyDecisionGradient()
{
    if (qDecisionPlot == nullptr)
        return;
    if (iDecisionGradient == 1)
        qDecisionPlot->useGradientGreenToDarkRed();
    else
        qDecisionPlot->useGradientBlueToDarkRed();
}

void TovixExoSonarOperator::refreshDecision()
{
    if (pDecisionCopy == nullptr)
        return;
    // Noted before take(), which may put a newer set into the copy. With build 7 before and after,
    // the map is left alone; with 8 afterwards it is redrawn. This spares the surface a rebuild at
    // each tick.
    const int iBuild = pDecisionCopy->iBuild;
    // Nothing to show yet, or no set to be had: the plot keeps what it displays.
    if (!pDecisionCopy->take(psSonar->psMctrlUnit))
        return;
    if (qDecisionPlot == nullptr)
        makeDecisionPlot();
    else if (pDecisionCopy->iBuild != iBuild)
        qDecisionPlot->refreshDecisionMap();
}

void TovixExoSonarOperator::buildDecisionControls(QGroupBox* pSpecific)
{
    QGridLayout* pGrid = new QGridLayout(pSpecific);
    QGroupBox* pModel = new QGroupBox(tr("Model"), pSpecific);
    QVBoxLayout* pModelLayout = new QVBoxLayout(pModel);
    qDecisionModelGroup = new QButtonGroup(this);
    const char* const apcModels[4] = {"Main Decision Map", "Prediction Decision Map", "Mode Offset Decision Map",
                                      "Reduction Map"};
    for (int k = 0; k < 4; ++k)
    {
        QRadioButton* pButton = new QRadioButton(tr(apcModels[k]), pModel);
        pButton->setChecked(k == 0);
        pModelLayout->addWidget(pButton);
        // The id k is passed on to showDecisionMap as the number of the map, so the order of the
        // captions must match the numbering used there.
        qDecisionModelGroup->addButton(pButton, k);
    }
    pGrid->addWidget(pModel, 0, 0, 1, 4);
    QGroupBox* pSelection = new QGroupBox(tr("Selection Mode"), pSpecific);
    QVBoxLayout* pSelectionLayout = new QVBoxLayout(pSelection);
    const char* const apcSelections[4] = {"No selection", "Item", "Row Slice", "Column Slice"};
    for (int k = 0; k < 4; ++k)
    {
        // These buttons need no button group: radio buttons with the same parent exclude each
        // other, and the selection box is that parent.
        pqDecisionSelection[k] = new QRadioButton(tr(apcSelections[k]), pSelection);
        pqDecisionSelection[k]->setChecked(k == 0);
        pSelectionLayout->addWidget(pqDecisionSelection[k]);
    }
    pGrid->addWidget(pSelection, 1, 0, 1, 4);
    pGrid->addWidget(new QLabel(tr("Theme"), pSpecific), 2, 0, 1, 4);
    // One item per built-in theme, named as the graph library names it
    // ("PrimaryColors" shown as "Primary Colors").
    qDecisionThemeComboBox = new QComboBox(pSpecific);
    const QMetaObject& qMeta = QtDataVisualization::Q3DTheme::staticMetaObject;
    const QMetaEnum qThemes = qMeta.enumerator(qMeta.indexOfEnumerator("Theme"));
    for (int k = 0; k < qThemes.keyCount(); ++k)
    {
        // The user-defined theme is not offered. The position in the combo box is what changeTheme
        // receives, so the order of the remaining entries must not be altered, for instance by
        // sorting them.
        if (qThemes.value(k) == QtDataVisualization::Q3DTheme::ThemeUserDefined)
            continue;
        QString qName = QString::fromLatin1(qThemes.key(k));
        if (qName.startsWith(QLatin1String("Theme")))
            qName.remove(0, 5);
        // Walks backwards so that an inserted blank does not shift the letters still to be looked
        // at, and stops before position 0 so that no name begins with a blank. \"PrimaryColors\"
        // gets its blank in front of the C; \"Qt\" stays as it is.
        for (int c = qName.size() - 1; c > 0; --c)
            if (qName.at(c).isUpper())
                qName.insert(c, QLatin1Char(' '));
        qDecisionThemeComboBox->addItem(qName);
    }
    pGrid->addWidget(qDecisionThemeComboBox, 3, 0, 1, 4);
    QGroupBox* pGradient = new QGroupBox(tr("Custom gradient"), pSpecific);
    QHBoxLayout* pGradientLayout = new QHBoxLayout(pGradient);
    QPixmap qPixmap(24, 100);
    // The rectangle covers the whole pixmap, whose content is undefined at first and later holds
    // the previous gradient. The painter ends with the lambda, so the pixmap is free to be used
    // for the icon.
    auto paintGradient = [&qPixmap](const QLinearGradient& qGradient) {
        QPainter qPainter(&qPixmap);
        qPainter.setPen(Qt::NoPen);
        qPainter.setBrush(QBrush(qGradient));
        qPainter.drawRect(0, 0, 24, 100);
    };
    // The gradient runs from the top of the icon to its bottom, so stop 0.0 is the upper edge:
    // dark red lies on top and dark blue at the foot.
    QLinearGradient qBlue(0, 0, 1, 100);
    qBlue.setColorAt(0.0, Qt::darkRed);
    qBlue.setColorAt(0.2, Qt::red);
    qBlue.setColorAt(0.4, Qt::yellow);
    qBlue.setColorAt(0.6, Qt::cyan);
    qBlue.setColorAt(0.9, Qt::blue);
    qBlue.setColorAt(1.0, Qt::darkBlue);
    QLinearGradient qGreen(0, 0, 1, 100);
    qGreen.setColorAt(1.0, Qt::darkGreen);
    qGreen.setColorAt(0.5, Qt::yellow);
    qGreen.setColorAt(0.2, Qt::red);
    qGreen.setColorAt(0.0, Qt::darkRed);
    int k = 0;
    // The order fixes the meaning of iDecisionGradient: button 0 is blue, button 1 green. One
    // pixmap serves both, because the icon shares its data and the next painting detaches from it,
    // leaving the first icon unchanged.
    for (const QLinearGradient* pGradientStops : {&qBlue, &qGreen})
    {
        paintGradient(*pGradientStops);
        pqDecisionGradient[k] = new QPushButton(pGradient);
        pqDecisionGradient[k]->setIcon(QIcon(qPixmap));
        pqDecisionGradient[k]->setIconSize(QSize(24, 100));
        pGradientLayout->addWidget(pqDecisionGradient[k]);
        ++k;
    }
    pGrid->addWidget(pGradient, 4, 0, 1, 4);
    pGrid->addWidget(new QLabel(tr("View from above:"), pSpecific), 5, 0, 1, 2);
    qDecisionViewAboveCheckBox = new QCheckBox(pSpecific);
    pGrid->addWidget(qDecisionViewAboveCheckBox, 5, 2, 1, 2);
    qDecisionSaveButton = new QPushButton(tr("Save as image"), pSpecific);
    pGrid->addWidget(qDecisionSaveButton, 6, 0, 1, 4);
    pGrid->addItem(new QSpacerItem(5, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0, 1, 4);

    // Every control reaches the plot once it exists (makeDecisionPlot takes
    // their state over when it comes later).
    connect(qDecisionModelGroup, &QButtonGroup::idToggled, this,
            [this](int iId, bool bChecked) {
                if (qDecisionPlot != nullptr)
                    qDecisionPlot->showDecisionMap(iId, bChecked);
            });
    // The button switched on decides (an unchecked "Item" must not select
    // items again while "No selection" is chosen).
    for (QRadioButton* pButton : pqDecisionSelection)
        connect(pButton, &QRadioButton::toggled, this, [this](bool bChecked) {
            if (bChecked)
                applyDecisionSelection();
        });
    connect(qDecisionThemeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { applyDecisionTheme(); });
    for (int g = 0; g < 2; ++g)
        connect(pqDecisionGradient[g], &QPushButton::pressed, this, [this, g]() {
            iDecisionGradient = g;
            applyDecisionGradient();
        });
    connect(qDecisionViewAboveCheckBox, &QCheckBox::stateChanged, this, [this](int iState) {
        if (qDecisionPlot != nullptr)
            qDecisionPlot->viewAbove(iState != 0);
    });
    connect(qDecisionSaveButton, &QPushButton::pressed, this, [this]() {
        if (qDecisionPlot != nullptr)
            qDecisionPlot->saveSurface(this);
    });
    // Set after the connections, so that the plot takes the third theme;
    // a plot made before the controls starts with "No selection".
    qDecisionThemeComboBox->setCurrentIndex(2);
    applyDecisionSelection();
}

void TovixExoSonarOperator::buildTrackerControls(QGroupBox* pSpecific)
{
    QGridLayout* pOuter = new QGridLayout(pSpecific);
    pOuter->addItem(new QSpacerItem(5, 10), 0, 0, 1, 4);
    QGroupBox* pProperties = new QGroupBox(tr("Modify Plot Properties"), pSpecific);
    pOuter->addWidget(pProperties, 1, 0, 1, 4);
    pOuter->addItem(new QSpacerItem(5, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 10, 0, 1, 4);
    QGridLayout* pGrid = new QGridLayout(pProperties);
    pGrid->addWidget(new QLabel(tr("Scale Grid:"), pProperties), 1, 0);
    qScaleGridComboBox = new QComboBox(pProperties);
    qScaleGridComboBox->setCurrentIndex(0);
    pGrid->addWidget(qScaleGridComboBox, 2, 0);
    pGrid->addWidget(new QLabel(tr("Prediction Visible:"), pProperties), 3, 0);
    qPredictionVisibleCheckBox = new QCheckBox(pProperties);
    pGrid->addWidget(qPredictionVisibleCheckBox, 4, 0);
    qClearSceneButton = new QPushButton(tr("Clear Scene"), pProperties);
    pGrid->addWidget(qClearSceneButton, 5, 0);
    pGrid->addWidget(new QLabel(tr("Number of confirmed Tracks:"), pProperties), 6, 0);
    qConfirmedTracksEdit = new QLineEdit(pProperties);
    qConfirmedTracksEdit->setEnabled(false);
    pGrid->addWidget(qConfirmedTracksEdit, 7, 0);
    pGrid->addWidget(new QLabel(tr("Number of active Tracks:"), pProperties), 8, 0);
    qActiveTracksEdit = new QLineEdit(pProperties);
    qActiveTracksEdit->setEnabled(false);
    pGrid->addWidget(qActiveTracksEdit, 9, 0);
    connect(qPredictionVisibleCheckBox, &QCheckBox::stateChanged, this, &TovixExoSonarOperator::updatePredVisibility);
    connect(qClearSceneButton, &QPushButton::clicked, this, &TovixExoSonarOperator::clearWholeScene);
}

void TovixExoSonarOperator::updatePredVisibility(int) {}

// Carries the controls into the settings and from there into the view; it runs on a change of most
// of the boxes and at each tick. The casts cut towards zero: 12.7 becomes 12 and -12.7 becomes
// -12.
void TovixExoSonarOperator::updatePredictor2DRangeAzimuth()
{
    if (!bPredictor2DEnabled || qPredPlot2D == nullptr)
        return;
    TovixExoSonarSettings& S = *psSettings;
    S.PredictorRangeStart = static_cast<int>(qMinRangeSpinBox->value());
    S.PredictorRangeStop = static_cast<int>(qMaxRangeSpinBox->value());
    S.PredictorAzimuthStart = static_cast<int>(qMinAzimuthSpinBox->value());
    S.PredictorAzimuthStop = static_cast<int>(qMaxAzimuthSpinBox->value());
    S.PredictorTimeDisplayContacts = static_cast<float>(qTimeDisplayContactsSpinBox->value());
    S.PredictorTimeDisplayTimeStamps = static_cast<float>(qTimeStampIntervalSpinBox->value());
    S.PredictorBearing = static_cast<float>(qBearingSpinBox->value());
    TovixPredPlot2DWidget& V = *qPredPlot2D;
    V.iRangeStart = S.PredictorRangeStart;
    V.iRangeStop = S.PredictorRangeStop;
    V.iAzimuthStart = S.PredictorAzimuthStart;
    V.iAzimuthStop = S.PredictorAzimuthStop;
    V.fTimeDisplayContacts = S.PredictorTimeDisplayContacts;
    V.fBearing = S.PredictorBearing;
    V.fTimeDisplayTimeStamps = S.PredictorTimeDisplayTimeStamps;
    // Read from the check box and not passed in, so showMapPredictor2D can simply call this
    // method: the box already has its new state when it reports the change.
    V.bShowMap = qPredictor2DShowMapCheckBox->isChecked();
    V.dLatitude = S.PPIGeneralLatitude;
    V.dLongitude = S.PPIGeneralLongitude;
    // Null until the map has been shown for the first time. The map is recentred before it is
    // panned, so that the pan starts from the given position at each call and does not add up from
    // tick to tick.
    if (QObject* pMap = sPredictor2DMap.pMainMap)
    {
        const double dZoom = V.fMapZoomLevel;
        QMetaObject::invokeMethod(pMap, "recenter", Q_ARG(QVariant, V.dLatitude), Q_ARG(QVariant, V.dLongitude),
                                  Q_ARG(QVariant, dZoom));
        QMetaObject::invokeMethod(pMap, "bearingOfMap", Q_ARG(QVariant, double(S.PredictorBearing)));
        // The view's shift is in its own drawing units and is divided by the scale for the map: a
        // shift of 50 at a scale of 2 is passed as 25. The arguments are wrapped as QVariant
        // because functions written in QML take that type.
        QMetaObject::invokeMethod(pMap, "panMap", Q_ARG(QVariant, V.qPan.x() / V.fScale),
                                  Q_ARG(QVariant, V.qPan.y() / V.fScale), Q_ARG(QVariant, dZoom));
    }
    V.update();
}

// Both arguments are copies handed over by the view. The labels are addressed by number, so the
// order here has to follow the captions in buildPredictorControls: 0 to 3 for the track, 4 to 9
// for the point.
void TovixExoSonarOperator::updateinformationPointAndTrack(tTovixAlgCoreSonarTrackSnapshotList sList,
                                                           tTovixAlgCoreSonarTrackSnapshotContact sContact)
{
    if (!bPredictor2DEnabled || qPredPlot2D == nullptr)
        return;
    auto fixed = [](float fValue, const char* pcUnit) {
        return QString::number(double(fValue), 'f', 2) + QLatin1String(pcUnit);
    };
    pqInfoLabels[0]->setText(QString::number(sList.iTrackId));
    // The times of the list's ends, from the copy the view draws.
    const auto& contacts = pDisplayCopy->trackContacts();
    const int iFirst = sList.iFirstContact, iLast = sList.iFirstContact + sList.iNumContacts - 1;
    // The track refers to contacts by index, but the display copy may have been renewed since, so
    // both ends are checked. A first contact of 10 with 5 contacts ends at 14 and needs at least
    // 15 entries. An empty track fails the first test. Otherwise the two times are left blank.
    const bool bInCopy = sList.iNumContacts > 0 && iFirst >= 0 && iLast < int(contacts.size());
    pqInfoLabels[1]->setText(bInCopy ? fixed(contacts[size_t(iFirst)].fTimeStamp, " s") : QString());
    pqInfoLabels[2]->setText(bInCopy ? fixed(contacts[size_t(iLast)].fTimeStamp, " s") : QString());
    pqInfoLabels[3]->setText(sList.iDisplayState == TOVIX_SONAR_TRACK_HIDDEN   ? tr("hidden")
                             : sList.iDisplayState == TOVIX_SONAR_TRACK_NORMAL ? tr("normal")
                                                                               : tr("highlighted"));
    pqInfoLabels[4]->setText(QString::number(sContact.iContactNumber));
    pqInfoLabels[5]->setText(fixed(sContact.fTimeStamp, " s"));
    pqInfoLabels[6]->setText(fixed(sContact.fWeight, ""));
    pqInfoLabels[7]->setText(fixed(sContact.fPosX, " m"));
    pqInfoLabels[8]->setText(fixed(sContact.fPosY, " m"));
    pqInfoLabels[9]->setText(fixed(sContact.fPosZ, " m"));
}

// The street map lies under the view in the same cell; its marker layer has
// no model.  Made when it is first shown (a window whose map stays off
// starts no QML engine); a view that does not load is not tried again.
void TovixExoSonarOperator::buildPredictor2DMap()
{
    if (bPredictor2DMapTried || qPredictorGrid == nullptr)
        return;
    bPredictor2DMapTried = true;
    if (!exoSonarMapViewBuildUnder(&sPredictor2DMap, nullptr, *psSettings, qPredictorGrid, qPredPlot2D))
        return;
    // The same tile cache as the PPI map's (raised in the settings to hold
    // every start tile once they are placed): without it the plugin never
    // starts and the map stays empty.
    exoSonarMapViewSetCache(&sPredictor2DMap, *psSettings, psSettings->MapCacheSize);
    qPredPlot2D->qMapObject = sPredictor2DMap.pMainMap;
}

// Switching off hides the map but keeps it, so showing it again does not load it anew. The zoom is
// worked out a second time at the end because the update in between can change the range the view
// covers.
void TovixExoSonarOperator::showMapPredictor2D(int iValue)
{
    if (!bPredictor2DEnabled || qPredPlot2D == nullptr)
        return;
    if (iValue != 0)
    {
        buildPredictor2DMap();
        // The view's map zoom before the map is recentred: a view not yet
        // painted has none, and a centre given at a zoom that shows the
        // whole world is put on the equator by the map.
        qPredPlot2D->updateMapZoom();
    }
    if (sPredictor2DMap.pMainMap != nullptr)
        QMetaObject::invokeMethod(sPredictor2DMap.pMainMap, "showMap", Q_ARG(QVariant, iValue != 0));
    if (sPredictor2DMap.pWidget != nullptr)
        sPredictor2DMap.pWidget->setVisible(iValue != 0);
    updatePredictor2DRangeAzimuth();
    qPredPlot2D->updateMapZoom();
}

// Needs the display copy, which buildPages tests beforehand. The caller receives a plot without a
// parent and has to put it into a layout, which then gives it one.
TovixPlotPolarSpectrogram* TovixExoSonarOperator::makePpiPlot(bool bMulti)
{
    const TovixExoSonarSettings& S = *psSettings;
    TovixPlotPolarSpectrogram* pPlot = new TovixPlotPolarSpectrogram(
        psSimChannel != nullptr ? &sSimScene : nullptr, pDisplayCopy->frames(), pDisplayCopy->contacts(), pDisplayCopy->numContactsAddress(),
        pDisplayCopy->numRangeCells(), pDisplayCopy->numBeams(), psSonar->fRxBfFanWidth, psSonar->fDetectionRange,
        S.GlobalPPIInitialIntensityMax, S.GlobalPPIGridLineWidth);
    if (!bMulti)
    {
        exoPpiConfigurePlot(pPlot, S, S.iFurtherSingleWidth);
        return pPlot;
    }
    // The multiple plots take the "MultiPPI" fields, in the same order.
    pPlot->bShowTrackingMarkers = S.TrackingMultiPPIShowTargetMarker;
    pPlot->setShowContacts(S.MultiPPIEnableDetMarkers);
    pPlot->setContactMarkerSize(S.MultiPPIDetMarkersWidth, S.MultiPPIDetMarkersHeigth);
    pPlot->setShowTargetLabels(S.MultiPPISimLabelsEnabled);
    pPlot->setShowTargetLabelBoxes(S.MultiPPISimLabelsBoxEnabled);
    pPlot->setShowTargetHeadings(S.MultiPPISimHeadingEnabled);
    pPlot->setShowTargetPaths(S.MultiPPISimTargetPathsEnabled);
    pPlot->setShowSimulationTargets(S.MultiPPISimMarkersEnabled);
    pPlot->qSimLabelsTextColor = S.MultiPPISimLabelsTextColor;
    pPlot->setTargetLabelBoxColor(S.MultiPPISimLabelsBoxColor);
    pPlot->setTargetLabelBackgroundColor(S.MultiPPISimLabelBackgroundColor);
    pPlot->setTargetHeadingVelColor(S.MultiPPISimHeadingVelColor);
    pPlot->setTargetHeadingLongColor(S.MultiPPISimHeadingLongColor);
    pPlot->setTargetPathColor(S.MultiPPISimTargetPathsColor);
    pPlot->setTargetMarkerSize(S.MultiPPISimMarkersWidth, S.MultiPPISimMarkersHeigth);
    pPlot->setTargetLabelBoxWidth(S.MultiPPISimLabelsBoxWidth);
    pPlot->setTargetHeadingVelWidth(S.MultiPPISimHeadingVelWidth);
    pPlot->setTargetHeadingLongWidth(S.MultiPPISimHeadingLongWidth);
    pPlot->setTargetPathWidth(S.MultiPPISimTargetPathsWidth);
    pPlot->setTargetPathStyle(S.iFurtherMultiWidth);
    pPlot->setAxesVisible(S.MultiPPIGeneralAxisLeftEnabled, S.MultiPPIGeneralAxisRightEnabled,
                          S.MultiPPIGeneralAxisTopEnabled);
    return pPlot;
}

void TovixExoSonarOperator::buildGlobalColumn(QWidget* pInner, QVBoxLayout* pLeft)
{
    // The maker's logo atop the column, then a small gap.  The picture is
    // drawn 120 pixels wide (as in the sonar simulator's column), so that the
    // global controls keep their room in a window of 720 pixels.
    exoSonarInitResources();
    qLogoBox = new QGroupBox(tr("Zel"), pInner);
    QVBoxLayout* pLogoLayout = new QVBoxLayout(qLogoBox);
    pLogoLayout->setAlignment(Qt::AlignCenter);
    QLabel* pLogo = new QLabel(qLogoBox);
    pLogo->setPixmap(
        QPixmap(QStringLiteral(":/res/zel_logo_only_blue.gif")).scaledToWidth(kLogoWidth, Qt::SmoothTransformation));
    pLogo->setAlignment(Qt::AlignCenter);
    pLogoLayout->addWidget(pLogo);
    pLeft->addWidget(qLogoBox);
    pLeft->addItem(new QSpacerItem(5, 5));

    QGroupBox* pGlobal = new QGroupBox(tr("Global settings:"), pInner);
    qGlobalBox = pGlobal;
    QVBoxLayout* pGlobalLayout = new QVBoxLayout(pGlobal);
    pGlobalLayout->setAlignment(Qt::AlignHCenter);

    QGroupBox* pProcessing = new QGroupBox(tr("Processing control"), pGlobal);
    QGridLayout* pProcGrid = new QGridLayout(pProcessing);
    qStartButton = new QPushButton(tr("Start"), pProcessing);
    qStopButton = new QPushButton(tr("Stop"), pProcessing);
    pProcGrid->addWidget(qStartButton, 0, 0);
    pProcGrid->addWidget(qStopButton, 1, 0);

    QGroupBox* pTx = new QGroupBox(tr("Tx beamformer control"), pGlobal);
    QGridLayout* pTxGrid = new QGridLayout(pTx);
    tTovixAlgCoreSonarTransmitBeamformer* psTxbf = operatorTxbf(psSonar);
    pTxGrid->addWidget(new QLabel(tr("Steer. dir. for:"), pTx), 0, 0);
    qTxSignalComboBox = new QComboBox(pTx);
    // The position in this list is the index into piSteerDir, as steerEntry uses it.
    for (int i = 0; i < psSonar->iNumberProcessedSignals; ++i)
        qTxSignalComboBox->addItem(tr("Signal ") + QString::number(i));
    qTxSignalComboBox->setEnabled(bSigGenEnabled);
    pTxGrid->addWidget(qTxSignalComboBox, 0, 1);
    QLabel* pAngleRes = new QLabel(tr("Angle res."), pTx);
    pAngleRes->setAlignment(Qt::AlignHCenter);
    pAngleRes->setMargin(0);
    QLabel* pSteerDir = new QLabel(tr("Steer. dir."), pTx);
    pSteerDir->setAlignment(Qt::AlignHCenter);
    pSteerDir->setMargin(0);
    pTxGrid->addWidget(pAngleRes, 1, 0);
    pTxGrid->addWidget(pSteerDir, 1, 1);
    qTxAngleResDial = new QDial(pTx);
    qTxAngleResDial->setMaximumWidth(75);
    qTxAngleResDial->setRange(1, 20);
    qTxAngleResDial->setNotchesVisible(true);
    qTxAngleResDial->setSingleStep(1);
    qTxAngleResDial->setPageStep(1);
    qTxAngleResDial->setWrapping(false);
    qTxAngleResDial->setEnabled(bSigGenEnabled);
    qTxAngleResLabel = new QLabel(pTx);
    qTxAngleResLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    qTxSteerDirDial = new QDial(pTx);
    qTxSteerDirDial->setMaximumWidth(75);
    qTxSteerDirDial->setNotchesVisible(true);
    qTxSteerDirDial->setWrapping(false);
    qTxSteerDirDial->setEnabled(bSigGenEnabled);
    qTxSteerDirLabel = new QLabel(pTx);
    qTxSteerDirLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    if (bSigGenEnabled)
    {
        const float fRes = TovixAlgCoreFieldLoad(&psTxbf->fAngularResolution);
        // The dial takes whole degrees and the label the exact value: a stored 2.5 puts the dial
        // on 2 while the label shows 2.5. Nothing is written back, as the dial is not connected
        // yet.
        qTxAngleResDial->setValue(static_cast<int>(fRes));
        qTxAngleResLabel->setText(operatorDegrees(fRes));
        const float fFan = TovixAlgCoreFieldLoad(&psTxbf->fFanWidth);
        // The direction may go to half the fan width on either side, cut to whole degrees: a fan
        // of 120 allows -60 to 60 and one of 45 allows -22 to 22. The range comes before setValue,
        // because a dial clamps its value to the range it has.
        qTxSteerDirDial->setRange(static_cast<int>(-0.5f * fFan), static_cast<int>(0.5f * fFan));
        const int iStep = static_cast<int>(sonar_txbf::usableResolution(fRes));
        qTxSteerDirDial->setSingleStep(iStep);
        qTxSteerDirDial->setPageStep(iStep);
    }
    // Signal 0 is the one the combo box shows at first. If there is no direction array or no
    // signal, the dial keeps its default position and the label stays empty.
    if (const int* piEntry = steerEntry(0))
    {
        const int iDir = TovixAlgCoreFieldLoad(piEntry);
        qTxSteerDirDial->setValue(iDir);
        qTxSteerDirLabel->setText(operatorDegrees(iDir));
    }
    pTxGrid->addWidget(qTxAngleResDial, 2, 0);
    pTxGrid->addWidget(qTxAngleResLabel, 3, 0);
    pTxGrid->addWidget(qTxSteerDirDial, 2, 1);
    pTxGrid->addWidget(qTxSteerDirLabel, 3, 1);
    pTxGrid->addItem(new QSpacerItem(5, 20), 4, 0, 1, 2);
    pTxGrid->addWidget(new QLabel(tr("Set tx beamformer type:"), pTx), 5, 0, 1, 2);
    for (int t = 0; t < 4; ++t)
    {
        pqTypeButtons[t] = new QRadioButton(tr(kOperatorTypeTexts[t]), pTx);
        pqTypeButtons[t]->setToolTip(tr(kOperatorTypeTips[t]));
    }
    // The buttons and the sonar agree before any connection exists.
    updateTxbfType(storedType());
    // Writes the checked button back into the sonar. A stored type outside 0 to 3, such as 7, has
    // been shown as button 3 by the line before and is now stored as 3. The call also sets the
    // steering controls, so the dials and the signal box must already exist.
    setNewTxBfMode();
    for (int t = 0; t < 4; ++t)
        pTxGrid->addWidget(pqTypeButtons[t], 6 + t, 0, 1, 2);

    QGroupBox* pRx = new QGroupBox(tr("Rx beamformer control"), pGlobal);
    qRxGroup = pRx;
    QGridLayout* pRxGrid = new QGridLayout(pRx);
    QLabel* pRxRes = new QLabel(tr("Angle res."), pRx);
    pRxRes->setAlignment(Qt::AlignHCenter);
    QLabel* pRxFan = new QLabel(tr("Fanwidth"), pRx);
    pRxFan->setAlignment(Qt::AlignHCenter);
    pRxGrid->addWidget(pRxRes, 0, 0);
    pRxGrid->addWidget(pRxFan, 0, 1);
    qRxAngleResDial = new QDial(pRx);
    qRxFanwidthDial = new QDial(pRx);
    for (QDial* pDial : {qRxAngleResDial, qRxFanwidthDial})
    {
        pDial->setNotchesVisible(true);
        pDial->setMaximumWidth(75);
        pDial->setWrapping(false);
    }
    const float fRxRes = TovixAlgCoreFieldLoad(&psSonar->fRxBfAngularResolution);
    const float fRxFan = TovixAlgCoreFieldLoad(&psSonar->fRxBfFanWidth);
    if (bRxBfEnabled)
    {
        qRxAngleResDial->setRange(1, 90);
        qRxAngleResDial->setValue(static_cast<int>(fRxRes));
        const int iRes = static_cast<int>(fRxRes);
        // The fan width dial starts at one angular step and moves in such steps: with a resolution
        // of 5 and a fan of 120 it runs from 5 to 120 by 5. The labels below take the uncut
        // values.
        qRxFanwidthDial->setRange(iRes, static_cast<int>(fRxFan));
        qRxFanwidthDial->setSingleStep(iRes);
        qRxFanwidthDial->setPageStep(iRes);
        qRxFanwidthDial->setValue(static_cast<int>(fRxFan));
    }
    QLabel* pRxResLabel = new QLabel(operatorDegrees(fRxRes), pRx);
    pRxResLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    qRxFanwidthLabel = new QLabel(operatorDegrees(fRxFan), pRx);
    qRxFanwidthLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    pRxGrid->addWidget(qRxAngleResDial, 1, 0);
    pRxGrid->addWidget(pRxResLabel, 2, 0);
    pRxGrid->addWidget(qRxFanwidthDial, 1, 1);
    pRxGrid->addWidget(qRxFanwidthLabel, 2, 1);
    // Disabling the box disables whatever lies inside it, so the receive dials show the values
    // without being operable. Enabling a single dial would have no effect as long as the box
    // itself is off.
    pRx->setEnabled(false);

    QGroupBox* pMcu = new QGroupBox(tr("Main control unit"), pGlobal);
    QGridLayout* pMcuGrid = new QGridLayout(pMcu);
    qCognitiveModeCheckBox = new QCheckBox(tr("Cognitive mode"), pMcu);
    qCognitiveModeCheckBox->setEnabled(bMainCtrlUnitEnabled);
    if (bMainCtrlUnitEnabled)
        qCognitiveModeCheckBox->setChecked(TovixAlgCoreFieldLoad(&psSonar->bEnableCognitiveMode) != 0);
    pMcuGrid->addWidget(qCognitiveModeCheckBox, 0, 0);

    for (QGroupBox* pBox : {pProcessing, pTx, pRx, pMcu})
        pGlobalLayout->addWidget(pBox);
    pGlobalLayout->addItem(new QSpacerItem(5, 5));
    pLeft->addWidget(pGlobal);
    pLeft->addStretch(1);
}

// Qt calls the slots of one signal in the order in which they were connected. The storing slots
// are connected before the emitting ones, so by the time the window's own signals go out the sonar
// already holds the new value.
void TovixExoSonarOperator::connectControls()
{
    connect(qStartButton, &QPushButton::clicked, this, &TovixExoSonarOperator::startTovixProcessing);
    connect(qStopButton, &QPushButton::clicked, this, &TovixExoSonarOperator::stopTovixProcessing);
    connect(qTxAngleResDial, &QDial::valueChanged, this, &TovixExoSonarOperator::setNewTxbfAngleRes);
    // The direction is fitted to a new resolution on release, not for every value the dial passes
    // on the way; otherwise a short turn through coarse steps would lose the direction.
    connect(qTxAngleResDial, &QDial::sliderReleased, this, &TovixExoSonarOperator::updateTxbfSteerDirWidgets);
    connect(qTxSteerDirDial, &QDial::valueChanged, this, &TovixExoSonarOperator::setNewTxbfSteerDir);
    for (int t = 0; t < 4; ++t)
        connect(pqTypeButtons[t], &QRadioButton::clicked, this, &TovixExoSonarOperator::setNewTxBfMode);
    connect(qRxFanwidthDial, &QDial::valueChanged, this, &TovixExoSonarOperator::setNewRxbfFanwidth);
    connect(qRxFanwidthDial, &QDial::sliderReleased, this, &TovixExoSonarOperator::updateRxbfWidgets);
    connect(qCognitiveModeCheckBox, &QCheckBox::stateChanged, this, &TovixExoSonarOperator::setNewCognitiveFlag);
    // The combo box has its new index before it reports it. Moving the dial here runs
    // setNewTxbfSteerDir, which writes to the current signal, so the direction goes back to the
    // signal it was read from and not to the previous one.
    connect(qTxSignalComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int i) {
        if (const int* piEntry = steerEntry(i))
            updateTxbfSteerDirWidgetsFromGui(TovixAlgCoreFieldLoad(piEntry));
    });
    connect(qTxAngleResDial, &QDial::valueChanged, this, &TovixExoSonarOperator::emitSignalTxbfAngleResChanged);
    connect(qTxSteerDirDial, &QDial::valueChanged, this, &TovixExoSonarOperator::emitSignalTxbfSteerDirChanged);
    for (int t = 0; t < 4; ++t)
        connect(pqTypeButtons[t], &QRadioButton::clicked, this, [this, t]() { emitSignalTxbfSteerTypeChanged(t); });
    connect(qTxSignalComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixExoSonarOperator::emitSignalTxbfActiveSignalChanged);
}

// Read from the sonar at each call and not kept in the window, so that the enabling of the
// controls follows the type actually in force.
int TovixExoSonarOperator::storedType() const
{
    return TovixAlgCoreFieldLoad(&psSonar->iBeamformerType);
}

float TovixExoSonarOperator::txResolution()
{
    tTovixAlgCoreSonarTransmitBeamformer* psTxbf = operatorTxbf(psSonar);
    const float fRes = psTxbf != nullptr ? TovixAlgCoreFieldLoad(&psTxbf->fAngularResolution) : 1.0f;
    // Written as a negated comparison so that a value that is not a number is caught too. The flag
    // limits the message to one per window, since this method runs on each move of the steering
    // dial.
    if (!(fRes >= 1.0f) && !bResolutionWarned)
    {
        bResolutionWarned = true;
        TovixAlgCoreMessage("Sonar operator: transmit angular resolution below 1 degree, steering snaps to 1 degree.",
                            2);
    }
    return sonar_txbf::usableResolution(fRes);
}

// Gives the address of one signal's entry in the sonar's own array, so callers go through the
// field load and store functions and do not keep plain copies. A missing array yields null without
// a message, an index out of range yields null with one; -1 from a combo box without a selection
// is among the latter.
int* TovixExoSonarOperator::steerEntry(int i)
{
    if (psSonar == nullptr || psSonar->piSteerDir == nullptr)
        return nullptr;
    if (i < 0 || i >= psSonar->iNumberProcessedSignals)
    {
        TovixAlgCoreMessage("Sonar operator: no steering direction for this signal.", 2);
        return nullptr;
    }
    return &psSonar->piSteerDir[i];
}

// Types 2 and 3 have no steering direction, so the two dials and the signal choice go off together
// for them, as they do without signal generation.
void TovixExoSonarOperator::enableTxControlsForStoredType()
{
    const bool bSteerable = bSigGenEnabled && storedType() < 2;
    qTxAngleResDial->setEnabled(bSteerable);
    qTxSteerDirDial->setEnabled(bSteerable);
    qTxSignalComboBox->setEnabled(bSteerable);
}

// Sends the request and sets the buttons at once, without waiting for an answer. The refresh timer
// is left alone here: it begins in onProcessingStarted.
void TovixExoSonarOperator::startTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Start");
    qStartButton->setEnabled(false);
    qStopButton->setEnabled(true);
    qTxAngleResDial->setEnabled(false);
}

// Counterpart of startTovixProcessing. The resolution dial comes back only for the steerable
// types; the timer runs on until onProcessingStopped ends it.
void TovixExoSonarOperator::stopTovixProcessing()
{
    TovixAlgCoreNotifyGui("Tovix.System.Stop");
    qStartButton->setEnabled(true);
    qStopButton->setEnabled(false);
    qTxAngleResDial->setEnabled(bSigGenEnabled && storedType() < 2);
}

void TovixExoSonarOperator::onProcessingStarted()
{
    // The constructor may have started the timer already for a running system. A second one would
    // double the refresh rate, and its number would overwrite the first, which could then no
    // longer be stopped.
    if (iTimerId == 0)
        iTimerId = startTimer(iTimerIntervalMs, Qt::CoarseTimer);
    qStartButton->setEnabled(false);
    qStopButton->setEnabled(true);
}

void TovixExoSonarOperator::onProcessingStopped()
{
    if (iTimerId != 0)
        killTimer(iTimerId);
    // Zero stands for \"no timer\"; applySettings and the destructor rely on it to tell whether
    // there is one to stop.
    iTimerId = 0;
    qStartButton->setEnabled(true);
    qStopButton->setEnabled(false);
}

void TovixExoSonarOperator::applySettings()
{
    ++iSettingsApplied;
    // Changed map settings reach the map, with the rotations of the page.
    if (qRotateMapSpinBox != nullptr)
        applyMapRotation();
    bool bClamped = false;
    const int iMs = exoSonarOperatorIntervalMs(psSettings->DesiredFps, &bClamped);
    if (bClamped)
        TovixAlgCoreMessage("Sonar operator: \"DesiredFps\" outside 1 ... 120, clamped.", 2);
    // An unchanged interval leaves the timer running, so applying unrelated settings does not
    // delay the next tick.
    if (iMs == iTimerIntervalMs)
        return;
    iTimerIntervalMs = iMs;
    // The interval of a running timer cannot be changed, so it is stopped and started again.
    // Without a running timer the new interval is merely kept, and onProcessingStarted uses it.
    if (iTimerId != 0)
    {
        killTimer(iTimerId);
        iTimerId = startTimer(iTimerIntervalMs, Qt::CoarseTimer);
    }
}

void TovixExoSonarOperator::timerEvent(QTimerEvent*)
{
    refreshTick();
}

// One step of the display. The order goes from what needs no sonar result (predictor settings,
// decision map) to what does, so those two stay up to date even without a display copy or a new
// result.
void TovixExoSonarOperator::refreshTick()
{
    if (psSonar->psDetection == nullptr)
    {
        TovixAlgCoreMessageLimited(
            &sOperatorPlotLimiter,
            "Cannot plot data in SONAR operator exo-window as detector is not enabled or activated.", 2);
        return;
    }
    ++iTicks;
    // The time-stamp interval has no signal of its own: the tick carries it.
    updatePredictor2DRangeAzimuth();
    refreshDecision();
    if (pDisplayCopy == nullptr)
        return;
    // The prediction cones come from the unit's own published set.
    const bool bCones = qPredPlot2D != nullptr && psSonar->psMctrlUnit != nullptr &&
                        pDisplayCopy->takeCones(psSonar->psMctrlUnit);
    // False means there is nothing new to show, and the PPI plots keep their picture.
    if (!pDisplayCopy->take(psSonar))
    {
        if (bCones)
            qPredPlot2D->update();
        return;
    }
    if (qPredPlot2D != nullptr)
        qPredPlot2D->update();
    if (psSimChannel != nullptr)
        exoFillSonarSimScene(psSimChannel, &sSimScene);
    if (qPpiPlot != nullptr)
        qPpiPlot->refreshOverlays(false, iNumSpreads);
    for (int k = 0; k < iNumMultiPpi; ++k)
        if (qMultiPpiPlot[k] != nullptr)
            qMultiPpiPlot[k]->refreshOverlays(true, iNumSpreads);
}

void TovixExoSonarOperator::clearWholeScene()
{
    if (!qStartButton->isEnabled())
    {
        qStartButton->setEnabled(true);
        qStopButton->setEnabled(false);
    }
}

void TovixExoSonarOperator::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    // Accepted so that the double click is not passed on to the parent widget as well.
    pEvent->accept();
}

// The resolution is held in two places, the beamformer's own field and the sonar's. Both are
// written here so that they agree; the sonar's field is written even if there is no beamformer.
void TovixExoSonarOperator::setNewTxbfAngleRes(int iValue)
{
    updateTxbfAngleResWidgets(iValue);
    if (tTovixAlgCoreSonarTransmitBeamformer* psTxbf = operatorTxbf(psSonar))
        TovixAlgCoreFieldStore(&psTxbf->fAngularResolution, static_cast<float>(iValue));
    TovixAlgCoreFieldStore(&psSonar->fTxBfAngularResolution, static_cast<float>(iValue));
}

// The steering dial's steps follow the resolution, so a key press or a page step moves by one
// whole angular step. The direction itself is not altered here.
void TovixExoSonarOperator::updateTxbfAngleResWidgets(int iValue)
{
    qTxAngleResLabel->setText(operatorDegrees(iValue));
    qTxSteerDirDial->setSingleStep(iValue);
    qTxSteerDirDial->setPageStep(iValue);
}

// Setting the dial runs setNewTxbfAngleRes only if the value differs, so label and steps are also
// brought up to date directly. The direction must be fitted by hand, because a dial moved from
// code emits no sliderReleased.
void TovixExoSonarOperator::updateTxbfAngleResWidgetsFromGui(int iValue)
{
    qTxAngleResDial->setValue(iValue);
    updateTxbfAngleResWidgets(iValue);
    updateTxbfSteerDirWidgets();
}

// Moves the dial to the nearest direction allowed by the new resolution. If that differs from the
// present one, the dial's own signal runs setNewTxbfSteerDir, which stores it and writes the
// label.
void TovixExoSonarOperator::updateTxbfSteerDirWidgets()
{
    qTxSteerDirDial->setValue(sonar_txbf::snapNearest(qTxSteerDirDial->value(), txResolution()));
}

// Runs inside the dial's valueChanged and moves the dial again. If 7 snaps to 5, setValue(5) calls
// this method a second time; 5 snaps to itself, so the dial stays put and the nesting ends there.
// This needs a snapping rule that leaves its own results unchanged.
void TovixExoSonarOperator::setNewTxbfSteerDir(int iValue)
{
    const int s = sonar_txbf::snapTowardZero(iValue, txResolution());
    qTxSteerDirLabel->setText(operatorDegrees(s));
    qTxSteerDirDial->setValue(s);
    if (psSonar->piSteerDir != nullptr)
        if (int* piEntry = steerEntry(qTxSignalComboBox->currentIndex()))
            TovixAlgCoreFieldStore(piEntry, s);
}

void TovixExoSonarOperator::updateTxbfSteerDirWidgetsFromGui(int iValue)
{
    qTxSteerDirDial->setValue(iValue);
    // Written here too, because the dial emits nothing when it already stands at iValue, for
    // example after changing to a signal with the same direction.
    qTxSteerDirLabel->setText(operatorDegrees(iValue));
}

// The index is checked first, so an unknown signal leaves the combo box as it is. The dial is
// updated explicitly because setCurrentIndex emits nothing when that signal is already chosen.
void TovixExoSonarOperator::updateTxbfActiveSignalWidgetsFromGui(int iIndex)
{
    const int* piEntry = steerEntry(iIndex);
    if (piEntry == nullptr)
        return;
    qTxSignalComboBox->setCurrentIndex(iIndex);
    updateTxbfSteerDirWidgetsFromGui(TovixAlgCoreFieldLoad(piEntry));
}

void TovixExoSonarOperator::setNewTxBfMode()
{
    // Type 3 is the answer when none of the first three buttons is checked, so some valid type is
    // stored even if no button is on.
    int iType = 3;
    for (int t = 0; t < 3; ++t)
        if (pqTypeButtons[t]->isChecked())
        {
            iType = t;
            break;
        }
    TovixAlgCoreFieldStore(&psSonar->iBeamformerType, iType);
    enableTxControlsForStoredType();
}

void TovixExoSonarOperator::updateTxbfType(int tBfType)
{
    // Checked from code: no clicked(), so nothing goes back to the tab.
    pqTypeButtons[tBfType >= 0 && tBfType < 3 ? tBfType : 3]->setChecked(true);
}

void TovixExoSonarOperator::updateTxbfTypeFromGui(int tBfType)
{
    updateTxbfType(tBfType);
    // The steering controls follow the type stored in the sonar and not the argument, and this
    // method stores nothing. The caller must have stored the new type beforehand, or the controls
    // are set for the old one.
    enableTxControlsForStoredType();
}

void TovixExoSonarOperator::setNewRxbfFanwidth(int) {}

void TovixExoSonarOperator::updateRxbfWidgets() {}

void TovixExoSonarOperator::setNewCognitiveFlag(int iValue)
{
    TovixAlgCoreFieldStore(&psSonar->bEnableCognitiveMode, iValue != 0 ? 1 : 0);
}

void TovixExoSonarOperator::emitSignalTxbfAngleResChanged(int iValue)
{
    emit signalTxbfAngleResChanged(iValue);
}

// Reads the dial instead of taking the signal's argument: setNewTxbfSteerDir has run before and
// may have moved the dial, so listeners get the snapped direction. For a turn to 7 that snaps to
// 5, the signal goes out twice, each time with 5.
void TovixExoSonarOperator::emitSignalTxbfSteerDirChanged()
{
    emit signalTxbfSteerDirChanged(qTxSteerDirDial->value());
}

void TovixExoSonarOperator::emitSignalTxbfSteerTypeChanged(int iBfType)
{
    emit signalTxbfSteerTypeChanged(iBfType);
}

void TovixExoSonarOperator::emitSignalTxbfActiveSignalChanged(int iIndex)
{
    emit signalTxbfActiveSignalChanged(iIndex);
}
