/*
 * Builds the control rows beside a polar sonar plot and ties them to the plots and the settings.
 * Most builders take the next free grid row and return the one after their last, so a caller
 * chains them and an absent block takes no space. Stored values go into the widgets, and signals
 * then carry the user's changes on to the plots and, for the simulation switches and the
 * transparency, back into the settings. Handlers hold raw pointers to the caller's arrays and
 * settings, which must outlive the connections. The remaining functions copy settings into a plot
 * or read the sonar's detection state.
 */
#include "exo/exo_ppi_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpacerItem>

#include <cmath>

#include "core/runtime/shared_field.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/cfar.h"
#include "core/uwsigpro/sonar/detection.h"
#include "exo/exo_ppi_map.h"
#include "exo/exo_sonar_settings.h"
#include "plotter/plot_polar_spectrogram.h"

namespace
{
// The "Data to plot:" items in the order of the detection's display modes.
const char* const kapcDataToPlot[4] = {"Correlated sonar data [lin.]", "Correlated sonar data [dB]",
                                       "CFAR filtered data [dB]", "Modified squared input data [dB]"};
}  // namespace

// A one-time copy: later changes to S reach the plot only through another call or through the
// handlers of the individual controls. The path style comes in as an argument rather than from S.
void exoPpiConfigurePlot(TovixPlotPolarSpectrogram* pPlot, const TovixExoSonarCommonSettings& S, int iPathStyle)
{
    pPlot->bShowTrackingMarkers = S.TrackingPPIShowTargetMarker;
    pPlot->setShowContacts(S.PPIEnableDetMarkers);
    pPlot->setContactMarkerSize(S.PPIDetMarkersWidth, S.PPIDetMarkersHeigth);
    pPlot->setShowTargetLabels(S.PPISimLabelsEnabled);
    pPlot->setShowTargetLabelBoxes(S.PPISimLabelsBoxEnabled);
    pPlot->setShowTargetHeadings(S.PPISimHeadingEnabled);
    pPlot->setShowTargetPaths(S.PPISimTargetPathsEnabled);
    pPlot->setShowSimulationTargets(S.PPISimMarkersEnabled);
    pPlot->qSimLabelsTextColor = S.PPISimLabelsTextColor;
    pPlot->setTargetLabelBoxColor(S.PPISimLabelsBoxColor);
    pPlot->setTargetLabelBackgroundColor(S.PPISimLabelBackgroundColor);
    pPlot->setTargetHeadingVelColor(S.PPISimHeadingVelColor);
    pPlot->setTargetHeadingLongColor(S.PPISimHeadingLongColor);
    pPlot->setTargetPathColor(S.PPISimTargetPathsColor);
    pPlot->setTargetMarkerSize(S.PPISimMarkersWidth, S.PPISimMarkersHeigth);
    pPlot->setTargetLabelBoxWidth(S.PPISimLabelsBoxWidth);
    pPlot->setTargetHeadingVelWidth(S.PPISimHeadingVelWidth);
    pPlot->setTargetHeadingLongWidth(S.PPISimHeadingLongWidth);
    pPlot->setTargetPathWidth(S.PPISimTargetPathsWidth);
    pPlot->setTargetPathStyle(iPathStyle);
    pPlot->setAxesVisible(S.PPIGeneralAxisLeftEnabled, S.PPIGeneralAxisRightEnabled, S.PPIGeneralAxisTopEnabled);
    pPlot->setAutoIntensityScaling(S.GlobalPPIAutoIntensityScale);
}

// Fills nine grid rows, iRow to iRow + 8, and hands the widgets back through *pC. The lower slider
// runs from the total minimum to iMinSliderMax, the upper one from one above that minimum to the
// total maximum. The automatic-scaling box is only created and set here; its signal is not
// connected, and bAuto does not enable or disable the other widgets.
int exoPpiBuildIntensityControls(QGridLayout* pGrid, QWidget* pParent, int iRow, const TovixExoSonarCommonSettings& S,
                                 int iMinSliderMax, bool bAuto, const QString& minCaption, const QString& maxCaption,
                                 TovixExoSonarIntensityControls* pC, TovixPlotPolarSpectrogram** pPlots,
                                 TovixPlotPolarSpectrogramColorMapScale** pBars, int n)
{
    TovixExoSonarIntensityControls& C = *pC;
    // The stored maximum is rounded up, so a fraction is not cut off: 80.2 becomes 81.
    const int iInitialMax = static_cast<int>(std::ceil(S.GlobalPPIInitialIntensityMax));
    // Only whole numbers reach the bounds; a garbled edit is not finished.
    QIntValidator* pValidator = new QIntValidator(pParent);

    C.qAutoCheckBox = new QCheckBox(QObject::tr("Auto intensity scaling"), pParent);
    C.qAutoCheckBox->setChecked(bAuto);
    pGrid->addWidget(C.qAutoCheckBox, iRow, 0, 1, 4);
    C.qMinLabel = new QLabel(minCaption, pParent);
    pGrid->addWidget(C.qMinLabel, iRow + 1, 0, 1, 4);
    C.qMinSlider = new QSlider(Qt::Horizontal, pParent);
    // The range comes before the value, because a slider clamps to the range it has at that
    // moment, 0 to 99 by default.
    C.qMinSlider->setRange(S.GlobalPPIIntensityTotalMin, iMinSliderMax);
    C.qMinSlider->setValue(S.GlobalPPIInitialIntensityMin);
    pGrid->addWidget(C.qMinSlider, iRow + 2, 0, 1, 4);
    // Each slider has one editable bound and one shown as a label: the lower slider's minimum and
    // the upper slider's maximum are the editable ones.
    C.qMinMinEdit = new QLineEdit(QString::number(C.qMinSlider->minimum()), pParent);
    // Wide enough for seven digits and a sign at the font in use (a fixed
    // 25 x 15 or 50 x 15 box would cut the number).
    const int iEditWidth = pParent->fontMetrics().horizontalAdvance(QStringLiteral("-0000000")) + 16;
    C.qMinMinEdit->setMaximumWidth(iEditWidth);
    C.qMinMinEdit->setValidator(pValidator);
    pGrid->addWidget(C.qMinMinEdit, iRow + 3, 0);
    C.qMinMaxLabel = new QLabel(QString::number(C.qMinSlider->maximum()), pParent);
    C.qMinMaxLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pGrid->addWidget(C.qMinMaxLabel, iRow + 3, 3);
    pGrid->addItem(new QSpacerItem(5, 20), iRow + 4, 0, 1, 4);
    C.qMaxLabel = new QLabel(maxCaption, pParent);
    pGrid->addWidget(C.qMaxLabel, iRow + 5, 0, 1, 4);
    C.qMaxSlider = new QSlider(Qt::Horizontal, pParent);
    // Starting one step higher keeps the upper slider's lowest position above the lower slider's:
    // for a total minimum of -100 it starts at -99.
    C.qMaxSlider->setRange(S.GlobalPPIIntensityTotalMin + 1, S.GlobalPPIIntensityTotalMax);
    C.qMaxSlider->setValue(iInitialMax);
    pGrid->addWidget(C.qMaxSlider, iRow + 6, 0, 1, 4);
    C.qMaxMinLabel = new QLabel(QString::number(C.qMaxSlider->minimum()), pParent);
    C.qMaxMinLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pGrid->addWidget(C.qMaxMinLabel, iRow + 7, 0);
    C.qMaxMaxEdit = new QLineEdit(QString::number(C.qMaxSlider->maximum()), pParent);
    C.qMaxMaxEdit->setMaximumWidth(iEditWidth);
    C.qMaxMaxEdit->setAlignment(Qt::AlignRight);
    C.qMaxMaxEdit->setValidator(pValidator);
    pGrid->addWidget(C.qMaxMaxEdit, iRow + 7, 3);
    pGrid->addItem(new QSpacerItem(5, 20), iRow + 8, 0, 1, 4);

    // The widgets are children of pParent: the connections end with them.
    QSlider* pMin = C.qMinSlider;
    QSlider* pMax = C.qMaxSlider;
    QLabel* pMaxMin = C.qMaxMinLabel;
    QLabel* pMinMax = C.qMinMaxLabel;
    QLineEdit* pMinEdit = C.qMinMinEdit;
    QLineEdit* pMaxEdit = C.qMaxMaxEdit;
    QObject::connect(pMin, &QSlider::valueChanged, pMin, [=](int) {
        TovixPlotPolarSpectrogram::onIntensityMinSlider(pPlots, pBars, pMin, pMax, pMaxMin, n);
    });
    QObject::connect(pMax, &QSlider::valueChanged, pMax, [=](int) {
        TovixPlotPolarSpectrogram::onIntensityMaxSlider(pPlots, pBars, pMin, pMax, pMinMax, n);
    });
    // editingFinished comes on Return or loss of focus, and only with text the validator accepts,
    // so a half-typed number does not move the bound.
    QObject::connect(pMinEdit, &QLineEdit::editingFinished, pMinEdit,
                     [=]() { TovixPlotPolarSpectrogram::setSliderMinimumFromText(pMin, pMinEdit); });
    QObject::connect(pMaxEdit, &QLineEdit::editingFinished, pMaxEdit,
                     [=]() { TovixPlotPolarSpectrogram::setSliderMaximumFromText(pMax, pMaxEdit); });
    return iRow + 9;
}

// Switches manual intensity setting on or off and, when switching on, starts the sliders from the
// range iMin to iMax. The values pass through the sliders' signals, so the handlers connected by
// exoPpiBuildIntensityControls bring the plots into line. Switching off leaves bounds and
// positions as they were.
void exoPpiEnableIntensityControls(const TovixExoSonarIntensityControls& C, bool bEnable, int iMin, int iMax)
{
    // The automatic-scaling box is not in the list, so it stays usable while the manual controls
    // are disabled.
    QWidget* const apWidgets[] = {C.qMinSlider, C.qMinMinEdit, C.qMinMaxLabel, C.qMinLabel,
                                  C.qMaxSlider, C.qMaxMinLabel, C.qMaxMaxEdit, C.qMaxLabel};
    for (QWidget* pWidget : apWidgets)
        pWidget->setEnabled(bEnable);
    if (!bEnable)
        return;
    // Widen the bounds so that the measured range fits.
    if (C.qMaxMaxEdit->text().toInt() < iMax)
    {
        C.qMaxMaxEdit->setText(QString::number(iMax));
        // setText does not emit editingFinished, so it is emitted by hand to run the handler that
        // moves the slider's bound.
        emit C.qMaxMaxEdit->editingFinished();
    }
    if (iMin < C.qMinMinEdit->text().toInt())
    {
        C.qMinMinEdit->setText(QString::number(iMin));
        emit C.qMinMinEdit->editingFinished();
    }
    // A minimum below -500 is replaced by 0 as the starting position: -300 is used as it is, -800
    // gives 0.
    C.qMinSlider->setValue(iMin < -500 ? 0 : iMin);
    C.qMaxSlider->setValue(iMax);
}

// Takes four rows and returns both boxes through the pointers; no signal is connected here.
int exoPpiAddMarkerRows(QGridLayout* pGrid, QWidget* pParent, int iRow, QCheckBox** pqTarget, QCheckBox** pqDet,
                        bool bTargetOn, bool bDetOn)
{
    pGrid->addWidget(new QLabel(QObject::tr("Target markers (Tracking):"), pParent), iRow, 0, 1, 4);
    *pqTarget = new QCheckBox(QObject::tr("enable Marker"), pParent);
    (*pqTarget)->setChecked(bTargetOn);
    pGrid->addWidget(*pqTarget, iRow + 1, 0, 1, 4, Qt::AlignLeft);
    pGrid->addWidget(new QLabel(QObject::tr("Contact markers (Detection):"), pParent), iRow + 2, 0, 1, 4);
    *pqDet = new QCheckBox(QObject::tr("enable Marker"), pParent);
    (*pqDet)->setChecked(bDetOn);
    pGrid->addWidget(*pqDet, iRow + 3, 0, 1, 4, Qt::AlignLeft);
    return iRow + 4;
}

// The first box is the master switch for the other four, so the order of apbSetting and apcText
// must match the order of apOp below. pqBoxes must have room for five entries. The handlers read
// that array again on later clicks, so it must outlive pContext's connections, as must pPlots and
// the settings.
int exoPpiBuildSimSwitches(QGridLayout* pGrid, QWidget* pParent, int iRow, QObject* pContext,
                           bool* const apbSetting[5], const char* const apcText[5], QCheckBox** pqBoxes,
                           TovixPlotPolarSpectrogram** pPlots, int n)
{
    pGrid->addWidget(new QLabel(QObject::tr("Target markers (Simulation):"), pParent), iRow, 0, 1, 4);
    for (int i = 0; i < 5; ++i)
    {
        pqBoxes[i] = new QCheckBox(QObject::tr(apcText[i]), pParent);
        pqBoxes[i]->setChecked(*apbSetting[i]);
        // A dependent box keeps its stored tick while the master is off; it is merely greyed out.
        pqBoxes[i]->setEnabled(i == 0 || *apbSetting[0]);
        pGrid->addWidget(pqBoxes[i], iRow + 1 + i, 0, 1, 4, Qt::AlignLeft);
    }
    using Op = void (*)(bool, uint8_t*, TovixPlotPolarSpectrogram**, int);
    // Entry 0 is null because the master box takes its own branch in the handler. The table is
    // static, so the lambda can use it without a capture after this function has returned.
    static const Op apOp[5] = {nullptr, &TovixPlotPolarSpectrogram::setShowSimLabelsAll,
                               &TovixPlotPolarSpectrogram::setShowSimLabelBoxesAll,
                               &TovixPlotPolarSpectrogram::setShowSimHeadingsAll,
                               &TovixPlotPolarSpectrogram::setShowSimTargetPathsAll};
    for (int i = 0; i < 5; ++i)
    {
        bool* pbSetting = apbSetting[i];
        // Using pContext as the receiver ends the connection when that object is destroyed, even
        // if the box still exists.
        QObject::connect(pqBoxes[i], &QCheckBox::stateChanged, pContext,
                         [pqBoxes, pPlots, n, pbSetting, i](int iState) {
                             *pbSetting = iState != 0;
                             if (i == 0)
                                 TovixPlotPolarSpectrogram::setShowSimTargetsAll(iState != 0, nullptr, pPlots,
                                                                                 pqBoxes[1], pqBoxes[2], pqBoxes[3],
                                                                                 pqBoxes[4], n);
                             else
                                 apOp[i](iState != 0, nullptr, pPlots, n);
                         });
    }
    return iRow + 6;
}

// Returns null when any link of the chain from sonar to detection to CFAR is missing, so callers
// need a single test.
tTovixAlgCoreSonarCfar* exoSonarCfar(tTovixAlgCoreSonar* psSonar)
{
    if (psSonar == nullptr || psSonar->psDetection == nullptr)
        return nullptr;
    return psSonar->psDetection->psCfar;
}

// Any mode outside 0 ... 2 shows the CFAR's display curve, as the
// detection treats it.
int exoSonarDataIndex(const tTovixAlgCoreSonarDetection* psDetection)
{
    // The mode is loaded once into a local, so the range test and the result use the same value.
    // Mode 2 gives 2, while -1 and 7 both give 3. psDetection must not be null.
    const int iMode = TovixAlgCoreFieldLoad(&psDetection->iDisplayMode);
    return iMode >= 0 && iMode <= 2 ? iMode : 3;
}

int exoPpiBuildDataToPlotRows(QGridLayout* pGrid, QWidget* pParent, int iRow, tTovixAlgCoreSonar* psSonar,
                              QComboBox** ppCombo, QCheckBox** ppSetMin)
{
    // Without a CFAR no row is added and *ppCombo and *ppSetMin stay unwritten, so the caller
    // should set them to null beforehand. A non-null result also proves psSonar and its detection
    // present for the reads below.
    tTovixAlgCoreSonarCfar* psCfar = exoSonarCfar(psSonar);
    if (psCfar == nullptr)
        return iRow;
    QComboBox* pCombo = new QComboBox(pParent);
    // Item index, item data and the result of exoSonarDataIndex share one numbering, which lets
    // the index select the current item directly.
    for (int i = 0; i < 4; ++i)
        pCombo->addItem(QObject::tr(kapcDataToPlot[i]), i);
    const int iIndex = exoSonarDataIndex(psSonar->psDetection);
    pCombo->setCurrentIndex(iIndex);
    QCheckBox* pSetMin = new QCheckBox(QObject::tr("Set min. value to plot:"), pParent);
    pSetMin->setLayoutDirection(Qt::LeftToRight);
    pSetMin->setChecked(TovixAlgCoreFieldLoad(&psCfar->bClipDisplay) != 0);
    // The minimum applies to the last entry only, so the box is enabled just for that one. Its
    // tick shows the stored state either way.
    pSetMin->setEnabled(iIndex == 3);
    pGrid->addWidget(new QLabel(QObject::tr("Data to plot:"), pParent), iRow, 0, 1, 4);
    pGrid->addWidget(pCombo, iRow + 1, 0, 1, 4);
    pGrid->addWidget(pSetMin, iRow + 2, 0, 1, 4, Qt::AlignLeft);
    *ppCombo = pCombo;
    *ppSetMin = pSetMin;
    return iRow + 3;
}

// Unlike the other builders this one has no iRow: it always fills rows 0 to 3 and returns 4, so it
// belongs at the top of the grid.
int exoPpiBuildSpreadRows(QGridLayout* pGrid, QWidget* pParent, const tTovixAlgCoreSonar* psSonar, int iSpreads,
                          QComboBox** ppCombo)
{
    pGrid->addItem(new QSpacerItem(5, 10), 0, 0, 1, 4);
    pGrid->addWidget(new QLabel(QObject::tr("Active spread:"), pParent), 1, 0);
    QComboBox* pCombo = new QComboBox(pParent);
    // One placeholder per spread puts "Combined" at index iSpreads. All items must exist before
    // updateSpreadComboBox is handed the box.
    for (int k = 0; k < iSpreads; ++k)
        pCombo->addItem(QStringLiteral("-"));
    pCombo->addItem(QObject::tr("Combined"));
    TovixPlotPolarSpectrogram::updateSpreadComboBox(psSonar, pCombo, QString());
    pCombo->setCurrentIndex(0);
    pGrid->addWidget(pCombo, 2, 0, 1, 4);
    pGrid->addItem(new QSpacerItem(5, 20), 3, 0, 1, 4);
    *ppCombo = pCombo;
    return 4;
}

// Takes two rows but returns the box instead of the next row, so the caller adds 2 itself.
QDoubleSpinBox* exoPpiAddDegreesRows(QGridLayout* pGrid, QWidget* pParent, int iRow, const QString& caption,
                                     double dMin, double dMax, double dValue)
{
    pGrid->addWidget(new QLabel(caption, pParent), iRow, 0, 1, 4);
    QDoubleSpinBox* pBox = new QDoubleSpinBox(pParent);
    // The range is set first because setValue clamps to it; the default upper limit of 99.99 would
    // cut an angle such as 270.
    pBox->setRange(dMin, dMax);
    pBox->setSuffix(QStringLiteral("\u00b0"));
    pBox->setValue(dValue);
    pGrid->addWidget(pBox, iRow + 1, 0, 1, 4, Qt::AlignLeft);
    return pBox;
}

int exoPpiBuildPingReaderRotation(QGridLayout* pGrid, QWidget* pParent, int iRow, tTovixAlgCore* psCore,
                                  QDoubleSpinBox** ppBox)
{
    // When there is no ping reader the row comes back unchanged and *ppBox is not written.
    tTovixAlgCoreUwsigproPelmaron* psReader = exoSonarPingReader(psCore);
    if (psReader == nullptr)
        return iRow;
    *ppBox = exoPpiAddDegreesRows(pGrid, pParent, iRow, QObject::tr("Pelmaron rotation:"), 0.0, 360.0,
                                  TovixAlgCoreFieldLoad(&psReader->dCompass));
    return iRow + 2;
}

QSlider* exoPpiBuildTransparency(QGridLayout* pGrid, QWidget* pParent, int iRow, QObject* pContext,
                                 TovixPlotPolarSpectrogram* pPlot, TovixExoSonarCommonSettings* ps)
{
    pGrid->addWidget(new QLabel(QObject::tr("Transparency:"), pParent), iRow, 0, 1, 4);
    QSlider* pSlider = new QSlider(Qt::Horizontal, pParent);
    pSlider->setRange(0, 255);
    pSlider->setValue(0);
    pGrid->addWidget(pSlider, iRow + 1, 0, 1, 4);
    // The slider counts 0 to 255 while the setting holds percent, so 255 is stored as 100. pPlot
    // and ps are captured as plain pointers and must live as long as the connection to pContext.
    QObject::connect(pSlider, &QSlider::valueChanged, pContext, [pPlot, ps](int v) {
        pPlot->setColorMapTransparency(v);
        ps->PPIGeneralTransparencyinpercent = static_cast<float>(v) / 2.55f;
    });
    // Connected first, so that a stored transparency reaches the plot.
    pSlider->setValue(static_cast<int>(ps->PPIGeneralTransparencyinpercent * 2.55f));
    return pSlider;
}
