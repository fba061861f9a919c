// Page 3 of the sonar simulator window: the plan position indicator over
// the street map, its colour bar and the "Specific controls" beside them.
// With the sonar processing of the underwater family the plot shows a copy
// of the sonar's latest result (renewed per refresh tick), its contacts and
// the simulated targets; without it an empty picture as large as the
// simulated sea, with the simulated targets only.

#include "exo/sonarsimulator/exo_sonar_simulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QQuickWidget>
#include <QSlider>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

#include "core/runtime/shared_field.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/system.h"
#include "core/syssim/sonar/target.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "exo/exo_sonar_settings.h"
#include "exo/exo_sonar_sim_scene.h"
#include "plotter/map_marker_model.h"
#include "plotter/sonar_display_snapshot.h"

namespace
{
// The simulated-target switches in the order of the settings below.
const char* const kapcSimSwitches[5] = {"enable Marker", "enable Label", "enable Label Boxes", "enable Heading",
                                        "enable Paths"};
}  // namespace

// Order matters here: buildSpecificControls() asks qPpiPlot for its scaling state, so
// buildPpiPlot() has to run first. The signals are connected separately in connectPpiControls(),
// which needs the widgets of both builders.
void TovixExoSonarSimulator::buildPpiPage(QWidget* pPage)
{
    QHBoxLayout* pLayout = new QHBoxLayout(pPage);
    pLayout->setSpacing(6);
    pLayout->setContentsMargins(0, 0, 0, 0);
    QGroupBox* pPpi = new QGroupBox(tr("Plan position indicator (PPI) plot"), pPage);
    pPpi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    qPpiGrid = new QGridLayout(pPpi);
    pLayout->addWidget(pPpi, 1);
    buildPpiPlot(qPpiGrid);
    qSpecificControls = new QGroupBox(tr("Specific controls"), pPage);
    qSpecificControls->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    pLayout->addWidget(qSpecificControls);
    buildSpecificControls(qSpecificControls);
}

// The scene is filled before the plot is constructed, because the plot receives the address of
// sSimScene. Which constructor call runs depends on pDisplayCopy: it stays null without sonar
// processing, and also when the sonar reports no range cells, no beams or no spreads.
void TovixExoSonarSimulator::buildPpiPlot(QGridLayout* pGrid)
{
    const TovixExoSonarSimulatorSettings& S = *psSettings;
    fillSimScene();
    // The copy gets one frame more than there are spreads: 3 spreads give 4 frames, with indices 0
    // to 3.
    if (bSonarProcessing && psSonar->iNumRangeCells > 0 && psSonar->iNumBeams > 0 && iNumberOfSpreads > 0)
        pDisplayCopy.reset(
            new TovixSonarDisplaySnapshot(iNumberOfSpreads + 1, psSonar->iNumRangeCells, psSonar->iNumBeams));
    // Frames, contacts and the contact count are handed over as addresses inside the display copy,
    // so replacing pDisplayCopy while this plot exists would leave it with stale pointers.
    if (pDisplayCopy != nullptr)
        qPpiPlot = new TovixPlotPolarSpectrogram(&sSimScene, pDisplayCopy->frames(), pDisplayCopy->contacts(),
                                                 pDisplayCopy->numContactsAddress(), pDisplayCopy->numRangeCells(),
                                                 pDisplayCopy->numBeams(), psSonar->fRxBfFanWidth,
                                                 psSonar->fDetectionRange, S.GlobalPPIInitialIntensityMax,
                                                 S.GlobalPPIGridLineWidth);
    else
    {
        // Two layers of 2 x 2 zeros, no cells drawn: the plot spans the sea.
        afEmptyValues.assign(8, 0.0f);
        // Value c of row r in frame f lies at index 4f + 2r + c, so frame 1, row 0, value 1 is
        // element 5. The row and frame tables point into vector storage; resizing one of these
        // vectors later would invalidate the pointers.
        apfEmptyRows = {&afEmptyValues[0], &afEmptyValues[2], &afEmptyValues[4], &afEmptyValues[6]};
        appfEmptyFrames = {&apfEmptyRows[0], &apfEmptyRows[2]};
        const float* pfSize = psEnvironment->pfEnvSize;
        // With sonar processing on, this branch still takes the range from the sonar. Otherwise
        // the largest of the three environment extents counts: 500, 800 and 100 give 800.
        const float fRange = bSonarProcessing ? psSonar->fDetectionRange : *std::max_element(pfSize, pfSize + 3);
        qPpiPlot = new TovixPlotPolarSpectrogram(&sSimScene, appfEmptyFrames.data(), nullptr, nullptr, 0, 0, 0.0f,
                                                 fRange, S.GlobalPPIInitialIntensityMax, S.GlobalPPIGridLineWidth);
    }
    exoPpiConfigurePlot(qPpiPlot, S, S.iFurtherWidth);
    qPpiPlot->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    pGrid->addWidget(qPpiPlot, 0, 0);
    qPpiColorMapScale = new TovixPlotPolarSpectrogramColorMapScale(qPpiPlot);
    pGrid->addWidget(qPpiColorMapScale, 0, 1);
    sPpiMap.attach(qPpiPlot, pGrid, qMarkerModel);
}

// iRow carries the next free grid row from helper to helper and stays 0 when the sonar rows are
// left out. The pointers of those skipped controls then remain null, which connectPpiControls()
// and the intensity slots test for.
void TovixExoSonarSimulator::buildSpecificControls(QGroupBox* pGroup)
{
    TovixExoSonarSimulatorSettings& S = *psSettings;
    QGridLayout* pGrid = new QGridLayout(pGroup);
    int iRow = 0;
    if (bSonarProcessing)
    {
        iRow = exoPpiBuildSpreadRows(pGrid, pGroup, psSonar, iNumberOfSpreads, &qSpreadComboBox);
        // The integer limit is the rounded-up maximum less one: 10.0 gives 9, while 10.2 is
        // rounded up to 11 and gives 10. Plot and colour bar are passed as pointers to their
        // members with a count of 1.
        iRow = exoPpiBuildIntensityControls(pGrid, pGroup, iRow, S,
                                            static_cast<int>(std::ceil(S.GlobalPPIInitialIntensityMax)) - 1,
                                            qPpiPlot->autoIntensityScaling(), tr("Minimum intensity [lin.]: "),
                                            tr("Maximum intensity [lin.]: "), &sIntensity, &qPpiPlot,
                                            &qPpiColorMapScale, 1);
        iRow = exoPpiBuildDataToPlotRows(pGrid, pGroup, iRow, psSonar, &qDataToPlotComboBox, &qSetMinValueCheckBox);
        iRow = exoPpiAddMarkerRows(pGrid, pGroup, iRow, &qTrackingMarkerCheckBox, &qDetMarkerCheckBox,
                                   S.TrackingPPIShowTargetMarker, S.PPIEnableDetMarkers);
        iRow = exoPpiBuildPingReaderRotation(pGrid, pGroup, iRow, psAlgCore, &qPelmaronRotationSpinBox);
    }
    // Entry i here, caption i in kapcSimSwitches and box i in pqSimCheckBoxes belong together, so
    // a change of order has to be made in both tables and for the callers of simCheckBox().
    bool* const apbSim[5] = {&S.PPISimMarkersEnabled, &S.PPISimLabelsEnabled, &S.PPISimLabelsBoxEnabled,
                             &S.PPISimHeadingEnabled, &S.PPISimTargetPathsEnabled};
    iRow = exoPpiBuildSimSwitches(pGrid, pGroup, iRow, this, apbSim, kapcSimSwitches, pqSimCheckBoxes, &qPpiPlot, 1);
    // From here on rows are fixed offsets from iRow. The rotation helper starts at +2 and the
    // transparency helper at +6, each with two rows before the next widget, so an inserted control
    // means shifting the later offsets.
    pGrid->addWidget(new QLabel(tr("Activate map:"), pGroup), iRow, 0, 1, 4);
    qShowMapCheckBox = new QCheckBox(tr("Show map"), pGroup);
    // The box shows the record's state; the map itself waits for a click.
    qShowMapCheckBox->setChecked(S.bShowMap);
    pGrid->addWidget(qShowMapCheckBox, iRow + 1, 0, 1, 4, Qt::AlignLeft);
    qRotateMapSpinBox = exoPpiAddDegreesRows(pGrid, pGroup, iRow + 2, tr("Rotate map:"), -360.0, 360.0, 0.0);
    pGrid->addWidget(new QLabel(tr("Map marker:"), pGroup), iRow + 4, 0, 1, 4);
    qRemoveMarkersButton = new QPushButton(tr("Remove all"), pGroup);
    pGrid->addWidget(qRemoveMarkersButton, iRow + 5, 0, 1, 4, Qt::AlignLeft);
    qTransparencySlider = exoPpiBuildTransparency(pGrid, pGroup, iRow + 6, this, qPpiPlot, psSettings);
    qTopHalfViewButton = new QPushButton(tr("Set top half view"), pGroup);
    pGrid->addWidget(qTopHalfViewButton, iRow + 8, 0, 1, 4, Qt::AlignLeft);
    // The expanding spacer takes up the spare height, which keeps the controls together at the top
    // of the group.
    pGrid->addItem(new QSpacerItem(5, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), iRow + 9, 0, 1, 4);
    if (bSonarProcessing)
        enableDisableIntensityWidgets(!qPpiPlot->autoIntensityScaling(), false);
}

// Call this after buildPpiPage(), since the plot, the map controls and the buttons are used
// without a null test. Connecting this late also means that the initial states set while building
// run none of these handlers.
void TovixExoSonarSimulator::connectPpiControls()
{
    if (qSpreadComboBox != nullptr)
        connect(qSpreadComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int iIndex) {
            // A combo box reports index -1 when it has no selection, and without a display copy
            // there are no frames to choose from; both cases leave the plot as it is.
            if (pDisplayCopy != nullptr && iIndex >= 0 && iIndex < pDisplayCopy->numFrames())
                qPpiPlot->selectSpread(iIndex);
        });
    if (sIntensity.qAutoCheckBox != nullptr)
        connect(sIntensity.qAutoCheckBox, &QCheckBox::stateChanged, this,
                [this](int iState) { updateAutoIntensityscalingState(iState, false); });
    if (qSetMinValueCheckBox != nullptr)
    {
        // The CFAR pointer is fetched once and captured by value, so this connection keeps writing
        // to that object. The switch goes through the shared-field store because it belongs to the
        // sonar's live data, not to the window.
        tTovixAlgCoreSonarCfar* psCfar = exoSonarCfar(psSonar);
        connect(qSetMinValueCheckBox, &QCheckBox::stateChanged, this,
                [psCfar](int iState) { TovixAlgCoreFieldStore(&psCfar->bClipDisplay, iState != 0 ? 1 : 0); });
    }
    // One test covers both marker boxes, because a single exoPpiAddMarkerRows() call creates them.
    if (qTrackingMarkerCheckBox != nullptr)
    {
        // Stored only: the plot draws no tracking markers.
        connect(qTrackingMarkerCheckBox, &QCheckBox::stateChanged, this, [this](int iState) {
            psSettings->TrackingPPIShowTargetMarker = iState != 0;
            qPpiPlot->bShowTrackingMarkers = iState != 0;
        });
        // The settings value determines the box's state when the page is next built, while the
        // plot call changes the picture now on show.
        connect(qDetMarkerCheckBox, &QCheckBox::stateChanged, this, [this](int iState) {
            psSettings->PPIEnableDetMarkers = iState != 0;
            qPpiPlot->setShowContacts(iState != 0);
        });
    }
    // The colour bar is a separate widget, so it has to be told when automatic scaling has
    // finished an update.
    connect(qPpiPlot, &TovixPlotPolarSpectrogram::autoIntensityUpdateDone, this,
            [this]() { TovixPlotPolarSpectrogram::updateColorMapScale(qPpiColorMapScale); });
    // The ping reader rotation box is null here when the sonar processing is missing.
    sPpiMap.connectControls(this, qShowMapCheckBox, qRotateMapSpinBox, qPelmaronRotationSpinBox,
                            [this]() { applySettings(); });
    connect(qRemoveMarkersButton, &QPushButton::clicked, qMarkerModel, &MarkerModel::removeAllMarkers);
    // The extent is read at the click, not at connection time. An extent of 1000 zooms to a range
    // of 500.
    connect(qTopHalfViewButton, &QPushButton::clicked, this,
            [this]() { qPpiPlot->zoomAtRange(psEnvironment->pfEnvSize[0] * 0.5f); });
    updateMapCenter(qPpiPlot, sPpiMap.view().pWidget, 0, 0);
    // The simulated targets are drawn from the start, before the first tick;
    // the picture, empty until then, is not measured for the colour scale.
    const bool bAuto = qPpiPlot->bAutoIntensityScale;
    qPpiPlot->bAutoIntensityScale = false;
    qPpiPlot->refreshOverlays(false, iNumberOfSpreads);
    // Putting the saved value back makes the plot agree with the automatic scaling box again.
    qPpiPlot->bAutoIntensityScale = bAuto;
}

// The null test makes this callable when the intensity controls were not built. Callers pass the
// opposite of the automatic scaling state, so that manual sliders are usable only in manual mode.
void TovixExoSonarSimulator::enableDisableIntensityWidgets(bool bEnableState, bool bMultiPpiCase)
{
    if (bMultiPpiCase || sIntensity.qMinSlider == nullptr)
        return;
    exoPpiEnableIntensityControls(sIntensity, bEnableState, qPpiPlot->dataIntensityMin(),
                                  qPpiPlot->dataIntensityMax());
}

// Runs from the check box and can also be called directly. A direct call with a new state makes
// setChecked() emit, which enters this method once more through the connection; that inner call
// finds the box already set and goes no deeper.
void TovixExoSonarSimulator::updateAutoIntensityscalingState(int iState, bool bMultiPpiCase)
{
    if (sIntensity.qAutoCheckBox == nullptr)
        return;
    const bool bAuto = iState > 0;
    sIntensity.qAutoCheckBox->setChecked(bAuto);  // the same state again emits nothing
    qPpiPlot->setAutoIntensityScaling(bAuto);
    enableDisableIntensityWidgets(!bAuto, bMultiPpiCase);
    // Switching to automatic applies the range of the present data at once instead of waiting for
    // a refresh tick.
    if (bAuto && !bMultiPpiCase)
        TovixPlotPolarSpectrogram::applyDataIntensityRange(qPpiPlot, qPpiColorMapScale, false);
}

// Refills the same sSimScene object whose address the plot was given, so the plot needs no new
// pointer afterwards.
void TovixExoSonarSimulator::fillSimScene()
{
    exoFillSonarSimScene(psChanSim, &sSimScene);
}
