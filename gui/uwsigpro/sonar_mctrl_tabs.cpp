/*
 * Builds the pages of the sonar's main control unit: a top diagram, an extraction diagram with
 * three settings pages, a decision page and a read-only parameter summary. Edits go from the
 * widgets straight into fields of the shared sonar structure, either through a float connection or
 * through a mode handler that also enables the boxes belonging to the mode. Constructors first
 * fill the widgets from the stored values, then normalise the stored mode, and only then connect
 * handlers, so that opening a page does not rewrite the other values. The two diagram pages create
 * their sub-pages before drawing, since the blocks link to them.
 */
#include "gui/uwsigpro/sonar_mctrl_tabs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/maths.h"
#include "core/runtime/message.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mctrl_unit.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "core/uwsigpro/sonar/signal_generation.h"
#include "core/uwsigpro/sonar/tx_beamformer.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_stage_tabs.h"

using namespace sonar_tab;

namespace sonar_mctrl
{

// Gives the number of map cells that an extent covers, rounded to the nearest cell and limited to
// the map's size in both directions. An extent of 47 with a resolution of 10 gives 4.7 and so 5
// cells; with a map of only 4 cells it gives 4.
T_INT cellsOfExtent(T_FLOAT fExtent, T_FLOAT fResolution, T_INT iMapCells)
{
    // The negated comparison also catches a NaN resolution, for which a plain test for "not above
    // zero" written as <= would be false. An infinite resolution or a non-finite extent takes the
    // same way out, with a count of 1.
    if (!(fResolution > 0.0f) || !std::isfinite(fResolution) || !std::isfinite(fExtent))
    {
        TovixAlgCoreMessage("Sonar main control unit: a decision-map cell size that is not above 0 counts the area "
                            "of interest as one cell.",
                            2);
        return 1;
    }
    // Two finite operands can still overflow to infinity here when the resolution is tiny; the
    // limit tests below turn that into a bounded count.
    const float fCells = fExtent / fResolution;
    // Beyond the map's size the count is the map's size (and no float
    // outside the int range reaches the rounding).
    const float fLimit = iMapCells > 0 ? float(iMapCells) : 2.0e9f;
    // With a known map the limit is its cell count. Without one it is 2.0e9, which a float holds
    // exactly and which lies below the largest 32-bit int, so the conversion cannot overflow.
    if (fCells >= fLimit)
        return iMapCells > 0 ? iMapCells : T_INT(fLimit);
    // The lower side mirrors the upper one because the extent may be negative: the spin boxes
    // accept values from the map's start, which can lie below zero. For example, -47 at a
    // resolution of 10 in a map of 4 cells gives -4.
    if (fCells <= -fLimit)
        return iMapCells > 0 ? -iMapCells : -T_INT(fLimit);
    return TovixAlgCoreMathRound(fCells);
}

// Turns a stored beamformer code into its display text. The code is the index into the table, so
// the order of the names is fixed, and a new name also needs a higher bound in the range check.
QString beamformerModeName(int iType)
{
    static const char* const apcNames[] = {"Steered notch", "Steered beam", "Pseudo omnidirectional",
                                           "Omnidirectional"};
    return iType >= 0 && iType < 4 ? QString::fromLatin1(apcNames[iType]) : QStringLiteral("UNKNOWN");
}

// Works like beamformerModeName with seven codes. A negative code is valid input and yields the
// error text; the parameter summary passes -1 on purpose when there is no array of signal types.
QString signalTypeName(int iType)
{
    static const char* const apcNames[] = {"Noise",        "CW-Signal",
                                           "FM-Signal",    "SFM-Signal",
                                           "CutFM-Signal", "HFM (LPM) down - Signal",
                                           "HFM (LPM) up - Signal"};
    return iType >= 0 && iType < 7 ? QString::fromLatin1(apcNames[iType])
                                   : QStringLiteral("ERROR DETECTING SIGNAL TYPE");
}

}  // namespace sonar_mctrl

namespace
{

tTovixAlgCoreSonar* mctrlSonar(tTovixAlgCoreUwsigpro* ps)
{
    return ps->psSonar;
}

// The frame of the parameter pages: a scroll area, in it the group box
// "Settings:" at the top left.  Returns the group box's vertical layout.
QVBoxLayout* mctrlSettingsFrame(QWidget* pPage)
{
    QWidget* pInner = addScrollArea(pPage, true);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);
    QGroupBox* pSettings = new QGroupBox(QObject::tr("Settings:"), pInner);
    pRow->addWidget(pSettings, 0, Qt::AlignTop);
    pRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QVBoxLayout* pColumn = new QVBoxLayout(pSettings);
    return pColumn;
}

// The settings frame holding one grid, kept at the top of the frame.
QGridLayout* mctrlSettingsGrid(QWidget* pPage)
{
    QVBoxLayout* pColumn = mctrlSettingsFrame(pPage);
    QGridLayout* pGrid = new QGridLayout;
    pColumn->addLayout(pGrid);
    // The expanding spacer below the grid takes up spare height, so the rows stay together at the
    // top instead of spreading over the page.
    pColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    return pGrid;
}

// A spin box with its limits set in the order minimum, maximum, step, value.
QDoubleSpinBox* mctrlLimitedBox(double dMin, double dMax, double dStep, double dValue, const QString& qSuffix)
{
    // The limits precede the value because a new box only accepts 0 to 99.99: a value of 250 set
    // first would be cut to 99.99. The box keeps the default of two decimals, so the shown value
    // may be a rounded or clamped form of the stored one. No handler is connected yet, so this
    // difference is not written back.
    QDoubleSpinBox* p = new QDoubleSpinBox;
    p->setMinimum(dMin);
    p->setMaximum(dMax);
    p->setSingleStep(dStep);
    p->setValue(dValue);
    p->setSuffix(qSuffix);
    return p;
}

// A group box of radio buttons in a vertical layout joined in an exclusive
// button group with the ids 0, 1, ...
QGroupBox* mctrlRadioGroup(const QString& qTitle, const char* const* apcTexts, int iCount, QButtonGroup* pGroup)
{
    QGroupBox* pBox = new QGroupBox(qTitle);
    QVBoxLayout* pColumn = new QVBoxLayout(pBox);
    // Choosing a button in an exclusive group toggles two of them, the old one off and the new one
    // on. That is why the handlers of idToggled act only when bChecked is true.
    pGroup->setExclusive(true);
    for (int i = 0; i < iCount; ++i)
    {
        QRadioButton* pButton = new QRadioButton(QObject::tr(apcTexts[i]), pBox);
        pColumn->addWidget(pButton);
        // The explicit id makes the position in the text table the mode number, so reordering the
        // texts would change which mode a button stores.
        pGroup->addButton(pButton, i);
    }
    return pBox;
}

// Checks the button of a stored mode; a mode without a button shows the
// button of 0, the value it is normalised to.
void mctrlCheckMode(QButtonGroup* pGroup, int iMode)
{
    // The group returns null for an id it does not hold, for instance a stored mode of 7 in a
    // group of three buttons. Button 0 is then used, so the group must have at least one button.
    QAbstractButton* pButton = pGroup->button(iMode);
    if (pButton == nullptr)
        pButton = pGroup->button(0);
    // Checking a button emits idToggled, so callers run this before they connect their mode
    // handler.
    pButton->setChecked(true);
}

// The box works in double and the field in float, so the value is narrowed once here and then
// stored through the shared-field helper.
void mctrlWriteFloat(T_FLOAT* pfField, double v)
{
    TovixAlgCoreFieldStore(pfField, static_cast<float>(v));
}

// Connect only after the box has its initial value, otherwise setting it would already write to
// the field. The handler keeps the raw field address, so the sonar structure has to outlive the
// box.
void mctrlConnectFloat(QDoubleSpinBox* pBox, T_FLOAT* pfField)
{
    // The box is also the context object, which ends the connection together with the box and lets
    // this helper work without a page pointer.
    QObject::connect(pBox, qOverload<double>(&QDoubleSpinBox::valueChanged), pBox,
                     [pfField](double v) { mctrlWriteFloat(pfField, v); });
}

// The active byte of a child when its flag is set and it exists.
template <typename T>
T_BOOL* mctrlActiveOf(bool bEnabled, T* psChild)
{
    // The null test runs before the member is touched, so a missing module gives a null pointer
    // instead of an invalid address. The diagrams pass the result on as the field behind a block's
    // check box.
    return bEnabled && psChild != nullptr ? &psChild->bActive : nullptr;
}

}  // namespace

// ------------------------------------------------------------------ decision

TabAlgStructTovixMainCtrlDecision::TabAlgStructTovixMainCtrlDecision(tTovixAlgCoreUwsigpro* ps,
                                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_decision_overview.html")),
      psUwsigpro(ps)
{
    tTovixAlgCoreSonar* S = mctrlSonar(ps);
    QGridLayout* pGrid = mctrlSettingsGrid(this);
    qModeGroup = new QButtonGroup(this);
    static const char* const apcModes[] = {"Fixed volume around maximum", "Automatic volume around maximum",
                                           "Biggest volume around tracks"};
    pGrid->addWidget(mctrlRadioGroup(tr("Decision mode"), apcModes, 3, qModeGroup), 0, 0);
    const QString qDegree = QStringLiteral(" \u00B0");
    // The box runs from the map's start to its stop with the cell size as step, so one click moves
    // the extent by one map cell. The same holds for azimuth and elevation below.
    qRangeOfInterestSpinBox = mctrlLimitedBox(S->fDecisionMapRangeStart, S->fDecisionMapRangeStop,
                                         S->fDecisionMapRangeResolution, S->fRangeOfInterest, QStringLiteral(" m"));
    qAzimuthOfInterestSpinBox = mctrlLimitedBox(S->fDecisionMapAzimuthStart, S->fDecisionMapAzimuthStop,
                                           S->fDecisionMapAzimuthResolution, S->fAzimuthOfInterest, qDegree);
    qElevationOfInterestSpinBox = mctrlLimitedBox(S->fDecisionMapElevationStart, S->fDecisionMapElevationStop,
                                             S->fDecisionMapElevationResolution, S->fElevationOfInterest, qDegree);
    // A weighting between 0 and 1; it is connected directly to its field because no cell count has
    // to follow it.
    qThresholdSpinBox = mctrlLimitedBox(0, 1, 0.01, S->fWeightingOfThresholdOfSearchArea, QString());
    pGrid->addWidget(new QLabel(tr("Area of interest: range")), 1, 0);
    pGrid->addWidget(qRangeOfInterestSpinBox, 2, 0);
    pGrid->addWidget(new QLabel(tr("Area of interest: azimuth")), 3, 0);
    pGrid->addWidget(qAzimuthOfInterestSpinBox, 4, 0);
    pGrid->addWidget(new QLabel(tr("Area of interest: elevation")), 5, 0);
    pGrid->addWidget(qElevationOfInterestSpinBox, 6, 0);
    pGrid->addWidget(new QLabel(tr("Threshold of search area:")), 7, 0);
    pGrid->addWidget(qThresholdSpinBox, 8, 0);

    // The stored mode is shown and applied before the handlers exist, so
    // building the page writes nothing but the mode.
    const int iMode = TovixAlgCoreFieldLoad(&S->iDecisionMode);
    // Shows button 0 for an unknown stored mode. The call after it writes the matching 0 to the
    // field, so display and stored value agree afterwards.
    mctrlCheckMode(qModeGroup, iMode);
    applyMode(iMode);
    // Without the bChecked test the handler would also run for the button being released, and the
    // mode just left could be stored again.
    connect(qModeGroup, &QButtonGroup::idToggled, this, [this](int iId, bool bChecked) {
        if (bChecked)
            applyMode(iId);
    });
    // The index passed to areaChanged is the row in its table: 0 for range, 1 for azimuth, 2 for
    // elevation. The cell counts are computed only on an edit; building the page leaves the stored
    // ones as they are.
    connect(qRangeOfInterestSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { areaChanged(0, v); });
    connect(qAzimuthOfInterestSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { areaChanged(1, v); });
    connect(qElevationOfInterestSpinBox, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            [this](double v) { areaChanged(2, v); });
    mctrlConnectFloat(qThresholdSpinBox, &S->fWeightingOfThresholdOfSearchArea);
    bConstructed = true;
}

// Stores the decision mode and enables just the inputs that belong to it. Modes 1 and 2 use the
// threshold, and mode 0 uses the three extents. It is called once during construction and then for
// each newly checked button, so all four boxes must exist before the first call.
void TabAlgStructTovixMainCtrlDecision::applyMode(int iId)
{
    tTovixAlgCoreSonar* S = mctrlSonar(psUwsigpro);
    const bool bSearch = iId == 1 || iId == 2;
    // An id other than 1 or 2 is stored as 0: a stored 7 becomes 0, while 2 stays 2.
    TovixAlgCoreFieldStore(&S->iDecisionMode, bSearch ? iId : 0);
    qRangeOfInterestSpinBox->setEnabled(!bSearch);
    qAzimuthOfInterestSpinBox->setEnabled(!bSearch);
    qElevationOfInterestSpinBox->setEnabled(!bSearch);
    qThresholdSpinBox->setEnabled(bSearch);
}

// Writes an edited extent and the cell count derived from it. One table serves the three
// dimensions, so they share the same conversion and the same order of stores. The index is not
// checked here; the callers pass 0, 1 or 2.
void TabAlgStructTovixMainCtrlDecision::areaChanged(int iDimension, double v)
{
    tTovixAlgCoreSonar* S = mctrlSonar(psUwsigpro);
    struct Dimension
    {
        T_FLOAT* pfExtent;
        T_INT* piCells;
        T_FLOAT fResolution;
        T_INT iMapCells;
    };
    // The resolutions and map sizes are read again at each edit, so the count follows the map as
    // it is now and not as it was when the page was built. The order of the rows must match the
    // indices used in the constructor's connections.
    const Dimension aDims[] = {
        {&S->fRangeOfInterest, &S->iRangeCellsOfInterest, S->fDecisionMapRangeResolution,
         S->iDecisionMapNumRangeCells},
        {&S->fAzimuthOfInterest, &S->iAzimuthCellsOfInterest, S->fDecisionMapAzimuthResolution,
         S->iDecisionMapNumAzimuthCells},
        {&S->fElevationOfInterest, &S->iElevationCellsOfInterest, S->fDecisionMapElevationResolution,
         S->iDecisionMapNumElevationCells},
    };
    const Dimension& d = aDims[iDimension];
    // The value is narrowed once and used for both stores, so the cell count is computed from
    // exactly the number that is stored as the extent.
    const float fExtent = static_cast<float>(v);
    // The extent before its cell count.
    TovixAlgCoreFieldStore(d.pfExtent, fExtent);
    TovixAlgCoreFieldStore(d.piCells, sonar_mctrl::cellsOfExtent(fExtent, d.fResolution, d.iMapCells));
}

// ---------------------------------------------------------------- extraction

TabAlgStructTovixMainCtrlExtractionPrediction::TabAlgStructTovixMainCtrlExtractionPrediction(
    tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_ExtractionPrediction_overview.html")),
      psUwsigpro(ps)
{
    tTovixAlgCoreSonar* S = mctrlSonar(ps);
    QVBoxLayout* pColumn = mctrlSettingsFrame(this);
    qWeighting = mctrlLimitedBox(0, 1, 0.01, S->fWeightingOfPredictionModule, QString());
    pColumn->addWidget(new QLabel(tr("Prediction weighting factor:")));
    pColumn->addWidget(qWeighting);
    pColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // Connected last, after the box has been filled, so only a user's edit reaches the weighting
    // field.
    mctrlConnectFloat(qWeighting, &S->fWeightingOfPredictionModule);
    bConstructed = true;
}

TabAlgStructTovixMainCtrlExtractionModeOffset::TabAlgStructTovixMainCtrlExtractionModeOffset(
    tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_mode_offset_overview.html")),
      psUwsigpro(ps)
{
    tTovixAlgCoreSonar* S = mctrlSonar(ps);
    QVBoxLayout* pColumn = mctrlSettingsFrame(this);
    qWeighting = mctrlLimitedBox(0, 1, 0.01, S->fWeightingOfModeOffsetModule, QString());
    // The deviation may go from 0 to 360 in steps of 1, and typed values can have two decimals.
    qDeviation = mctrlLimitedBox(0, 360, 1, S->fStandardDeviationOfModeOffsetModule, QString());
    qModeGroup = new QButtonGroup(this);
    static const char* const apcModes[] = {"No offset",          "Forward",           "Short range uniform",
                                           "Short range forward", "Long range uniform", "Long range forward"};
    pColumn->addWidget(new QLabel(tr("Mode offset weighting factor:")));
    pColumn->addWidget(qWeighting);
    pColumn->addWidget(mctrlRadioGroup(tr("Mode"), apcModes, 6, qModeGroup));
    pColumn->addWidget(new QLabel(tr("Mode offset standard deviation:")));
    pColumn->addWidget(qDeviation);
    pColumn->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    const int iMode = TovixAlgCoreFieldLoad(&S->iExtractionMode);
    mctrlCheckMode(qModeGroup, iMode);
    // Modes 1 to 5 keep their number and anything else becomes 0, the id of "No offset". The
    // bounds belong to the six button texts above and have to change together with them.
    const auto normalised = [](int iId) { return iId >= 1 && iId <= 5 ? iId : 0; };
    // Writes back the same mode that the checked button shows: a stored 9 checks "No offset" and
    // becomes 0, while a stored 3 is written again unchanged.
    TovixAlgCoreFieldStore(&S->iExtractionMode, normalised(iMode));
    mctrlConnectFloat(qWeighting, &S->fWeightingOfModeOffsetModule);
    // This page has no boxes that depend on the mode, so the handler only stores the number and
    // needs no applyMode. The lambda copies the sonar pointer and the small conversion function,
    // since both are locals of the constructor.
    connect(qModeGroup, &QButtonGroup::idToggled, this, [S, normalised](int iId, bool bChecked) {
        if (bChecked)
            TovixAlgCoreFieldStore(&S->iExtractionMode, normalised(iId));
    });
    mctrlConnectFloat(qDeviation, &S->fStandardDeviationOfModeOffsetModule);
    bConstructed = true;
}

TabAlgStructTovixMainCtrlExtractionReduction::TabAlgStructTovixMainCtrlExtractionReduction(
    tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_reduction_overview.html")),
      psUwsigpro(ps)
{
    tTovixAlgCoreSonar* S = mctrlSonar(ps);
    QGridLayout* pGrid = mctrlSettingsGrid(this);
    qWeighting = mctrlLimitedBox(0, 1, 0.01, S->fWeightingOfReductionModule, QString());
    qModeGroup = new QButtonGroup(this);
    static const char* const apcModes[] = {"Manual(user defined error corvariance)",
                                           "Automatic(volume dependent error covariance)"};
    // Both value boxes are created whatever the mode is; applyMode then enables the one that the
    // mode uses. Covariance allows 0 to 100000 in steps of 100, volume weighting 0 to 1000 in
    // steps of 10.
    qErrorCovarianceSpinBox = mctrlLimitedBox(0, 100000, 100, S->fErrorCovarianceValue, QString());
    qVolumeWeightingSpinBox = mctrlLimitedBox(0, 1000, 10, S->fReductionVolumeWeighting, QString());
    pGrid->addWidget(new QLabel(tr("Reduction weighting factor:")), 0, 0);
    pGrid->addWidget(qWeighting, 1, 0);
    pGrid->addWidget(mctrlRadioGroup(tr("Reduction mode"), apcModes, 2, qModeGroup), 2, 0);
    pGrid->addWidget(new QLabel(tr("Error covariance:")), 3, 0);
    pGrid->addWidget(qErrorCovarianceSpinBox, 4, 0);
    pGrid->addWidget(new QLabel(tr("Volume weighting factor:")), 5, 0);
    pGrid->addWidget(qVolumeWeightingSpinBox, 6, 0);
    const int iMode = TovixAlgCoreFieldLoad(&S->iReductionMode);
    mctrlCheckMode(qModeGroup, iMode);
    // Runs after both boxes exist and before the group is connected: it needs the boxes to set
    // their state, and it should run once here, not twice.
    applyMode(iMode);
    mctrlConnectFloat(qWeighting, &S->fWeightingOfReductionModule);
    connect(qModeGroup, &QButtonGroup::idToggled, this, [this](int iId, bool bChecked) {
        if (bChecked)
            applyMode(iId);
    });
    mctrlConnectFloat(qErrorCovarianceSpinBox, &S->fErrorCovarianceValue);
    mctrlConnectFloat(qVolumeWeightingSpinBox, &S->fReductionVolumeWeighting);
    bConstructed = true;
}

// Mode 1 takes the error covariance from the volume, so only the volume weighting can be edited;
// in the other mode the user gives the covariance. The disabled box keeps its value and its field,
// so switching back restores the earlier setting.
void TabAlgStructTovixMainCtrlExtractionReduction::applyMode(int iId)
{
    const bool bAutomatic = iId == 1;
    // Only 1 counts as automatic, so an unknown stored mode such as 4 is replaced by 0, in line
    // with the button that mctrlCheckMode falls back to.
    TovixAlgCoreFieldStore(&mctrlSonar(psUwsigpro)->iReductionMode, bAutomatic ? 1 : 0);
    qErrorCovarianceSpinBox->setEnabled(!bAutomatic);
    qVolumeWeightingSpinBox->setEnabled(bAutomatic);
}

TabAlgStructTovixMainCtrlExtraction::TabAlgStructTovixMainCtrlExtraction(tTovixAlgCoreUwsigpro* ps,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_extraction_overview.html"))
{
    // The unit and its extraction module are used without a test. The main control page meets this
    // by asking for this page only when psExtraction is not null.
    tTovixAlgCoreSonarMainCtrlExtraction* E = mctrlSonar(ps)->psMctrlUnit->psExtraction;
    makeTabs();
    // A page is requested only when the module's flag is set and the module exists. The three
    // requests come in the order in which the tabs are meant to appear.
    qPredictionTab = addStagePage<TabAlgStructTovixMainCtrlExtractionPrediction>(
        E->bPrediction && E->psPrediction != nullptr, ps, this, qTabs, tr("Prediction"));
    qModeOffsetTab = addStagePage<TabAlgStructTovixMainCtrlExtractionModeOffset>(
        E->bModeOffset && E->psModeOffset != nullptr, ps, this, qTabs, tr("Mode offset"));
    qReductionTab = addStagePage<TabAlgStructTovixMainCtrlExtractionReduction>(E->bReduction && E->psReduction != nullptr,
                                                                          ps, this, qTabs, tr("Reduction"));
    // Comes after the three requests because the diagram reads the resulting page pointers for its
    // buttons.
    buildMainPage();
    finishTabs();
}

void TabAlgStructTovixMainCtrlExtraction::buildMainPage()
{
    tTovixAlgCoreSonarMainCtrlExtraction* E = mctrlSonar(psUwsigpro)->psMctrlUnit->psExtraction;
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(2, 3);
    // Button and switch have separate conditions: the button depends on the page, the switch on
    // the module's own bActive byte. The blocks use rows 0, 2 and 4, which leaves an empty row
    // between neighbours.
    addSwitchedBlock(o, tr("Prediction"), tr("Prediction"), qPredictionTab != nullptr, qPredictionTab,
                     mctrlActiveOf(E->bPrediction, E->psPrediction), 0, 0, 1, 1);
    addSwitchedBlock(o, tr("Mode offset"), tr("Mode offset"), qModeOffsetTab != nullptr, qModeOffsetTab,
                     mctrlActiveOf(E->bModeOffset, E->psModeOffset), 0, 2, 1, 1);
    addSwitchedBlock(o, tr("Reduction"), tr("Reduction"), qReductionTab != nullptr, qReductionTab,
                     mctrlActiveOf(E->bReduction, E->psReduction), 0, 4, 1, 1);
    o->addLabel(tr("Tracks"), tr("Tracks"), Qt::AlignTop | Qt::AlignHCenter, -0.5, 0.5, 0, -1);
    o->addLabel(tr("Mode"), tr("Mode"), Qt::AlignTop | Qt::AlignHCenter, -0.5, 2.5, 0, -1);
    addLinePair(o, tr("Old reduction"), tr("Old reduction"), tr("map"), tr("map"), -0.5, 4.5, 0, false);
    addLinePair(o, tr("Prediction"), tr("Prediction"), tr("map"), tr("map"), 1.25, 0.5, 0, false);
    addLinePair(o, tr("Mode offset"), tr("Mode offset"), tr("map"), tr("map"), 1.25, 2.5, 0, false);
    addLinePair(o, tr("Reduction"), tr("Reduction"), tr("map"), tr("map"), 1.25, 4.5, 0, false);
    addLinePair(o, tr("Decision"), tr("Decision"), tr("map"), tr("map"), 1.75, 0.5, 0, false);
    // Three inputs enter from the left at heights 0.5, 2.5 and 4.5. Behind the blocks, the outputs
    // meet at 1.5: the reduction map rises to the height of the mode offset, both rise to the
    // prediction, and one line continues to 2 as the decision map.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, -1, 0.5, 0, 0.5},  {kLineHorizontal, kArrowRight, 1, 0.5, 1.5, 0.5},
        {kLineHorizontal, kArrowRight, -1, 2.5, 0, 2.5},  {kLineHorizontal, kArrowRight, 1, 2.5, 1.5, 2.5},
        {kLineHorizontal, kArrowRight, -1, 4.5, 0, 4.5},  {kLineHorizontal, kNoArrow, 1, 4.5, 1.5, 4.5},
        {kLineHorizontal, kArrowRight, 1.5, 0.5, 2, 0.5}, {kLineVertical, kArrowUp, 1.5, 2.5, 1.5, 0.5},
        {kLineVertical, kArrowUp, 1.5, 4.5, 1.5, 2.5},
    };
    // The count comes from the size of the table, so a line added above is drawn without a second
    // change.
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
}

// ------------------------------------------------------ parameter adjustment

namespace
{

// One name and value pair of a summary box.
QLabel* mctrlAddPair(QGridLayout* pGrid, int iRow, const QString& qName, const QString& qValue)
{
    // The new labels have no parent at first; the layout gives them to the widget it is installed
    // on, which then deletes them. The value label is returned for callers that want to keep it.
    pGrid->addWidget(new QLabel(qName), iRow, 0);
    QLabel* pValue = new QLabel(qValue);
    pGrid->addWidget(pValue, iRow, 1);
    return pValue;
}

// A summary box: its grid, or the one text of a switched-off module.
QGroupBox* mctrlSummaryBox(const QString& qTitle, bool bOn, const QString& qOffText, QGridLayout** ppGrid)
{
    // The grid is handed back in both cases, but a box that is switched off already has its text
    // in row 0. Callers therefore add rows only under the same condition that they passed as bOn.
    QGroupBox* pBox = new QGroupBox(qTitle);
    QVBoxLayout* pColumn = new QVBoxLayout(pBox);
    QGridLayout* pGrid = new QGridLayout;
    pColumn->addLayout(pGrid);
    if (!bOn)
    {
        pGrid->addWidget(new QLabel(qOffText), 0, 0);
        pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    }
    *ppGrid = pGrid;
    return pBox;
}

void mctrlCloseSummary(QGridLayout* pGrid, int iRow)
{
    // The spacer goes into the unused column 2, in the row below the last pair. It expands both
    // ways and so pushes names and values to the top left; iRow must be the first free row.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), iRow, 2);
}

QString mctrlTabbed(const QString& q)
{
    return QLatin1Char('\t') + q;
}

}  // namespace

TabAlgStructTovixMainCtrlParameterAdjustment::TabAlgStructTovixMainCtrlParameterAdjustment(
    tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_parameter_adjustment_overview.html")),
      psUwsigpro(ps)
{
    // The sonar is taken as const because this page only displays. Its texts are made once, so
    // they show the state at the time of construction.
    const tTovixAlgCoreSonar* S = mctrlSonar(ps);
    QWidget* pInner = addScrollArea(this, false);
    QGridLayout* pFrame = new QGridLayout(pInner);
    const QString qHz = QStringLiteral(" Hz");
    const QString qDeg = QStringLiteral("°");
    const QString qDegStep = QStringLiteral("°/step");
    const QString qM = QStringLiteral(" m");
    const QString qMs = QStringLiteral(" m/s");

    // Receive beamformer.
    const tTovixAlgCoreSonarReceiveBeamformer* R = S->psReceiveBeamformer;
    // The flag says that the module is wanted, the pointer that it was created. Both are needed
    // because the rows below read through R.
    const bool bRx = S->bEnableReceiveBeamformer && R != nullptr;
    QGridLayout* g = nullptr;
    pFrame->addWidget(mctrlSummaryBox(tr("RX beamformer:"), bRx, tr("The beamformer module has been disabled!"), &g), 0, 0,
                      1, 1);
    if (bRx)
    {
        // Counting rows as they are added keeps the grid free of gaps when a row is optional: with
        // the stave distance the spacer lands in row 8, without it in row 7.
        int r = 0;
        mctrlAddPair(g, r++, tr("Number of input hydrophones:"), mctrlTabbed(QString::number(R->iNumHydrophones)));
        mctrlAddPair(g, r++, tr("Number of beams:"), mctrlTabbed(QString::number(R->iNumBeams)));
        mctrlAddPair(g, r++, tr("Processed frequency bandwidth:"), mctrlTabbed(fixed2(S->fFseBandwidth, qHz)));
        mctrlAddPair(g, r++, tr("Center frequency:"), mctrlTabbed(fixed2(S->fFseCenterFrequency, qHz)));
        mctrlAddPair(g, r++, tr("Fanwidth:"), mctrlTabbed(fixed2(R->fFanWidth, qDeg)));
        mctrlAddPair(g, r++, tr("Angle resolution:"), mctrlTabbed(fixed2(R->fAngularResolution, qDegStep)));
        const bool bLinear = S->psRxArray != nullptr && S->psRxArray->Params.eArrayType == TOVIX_UWSIGPRO_ARRAY_ULA;
        if (bLinear)
        {
            // An array without its linear parameters shows a dash.
            const tTovixAlgCoreUwsigproCommonUlaParams* U = R->psArray != nullptr ? R->psArray->ptULAParams : nullptr;
            // The array type was read from the sonar's receive array, but the distance comes from
            // the beamformer's own array pointer, so each link of that second path is tested
            // separately.
            mctrlAddPair(g, r++, tr("Distance between staves:"),
                    mctrlTabbed(U != nullptr ? fixed2(U->fInterStaveDistance, qM) : QStringLiteral("–")));
        }
        mctrlAddPair(g, r++, tr("Filtering window:"), mctrlTabbed(TabAlgStructTovixSonarReceiveBf::windowName(S->iRxBfWindowType)));
        mctrlCloseSummary(g, r);
    }

    // Transmit beamformer.
    const tTovixAlgCoreSonarTransmitBeamformer* T =
        S->psSignalGeneration != nullptr ? S->psSignalGeneration->psTransmitBeamformer : nullptr;
    // T is also null when there is no signal generation at all, because the transmit beamformer
    // belongs to it. The enable flag alone would not protect the reads through T below.
    const bool bTx = S->bEnableTransmitBeamformer && T != nullptr;
    pFrame->addWidget(mctrlSummaryBox(tr("TX beamformer:"), bTx, tr("The tx beamformer module has been disabled!"), &g), 1,
                      0, 1, 1);
    if (bTx)
    {
        int r = 0;
        mctrlAddPair(g, r++, tr("Number of output projectors:"), mctrlTabbed(QString::number(S->iNumProjectors)));
        mctrlAddPair(g, r++, tr("Number of beams:"), mctrlTabbed(QString::number(T->iNumSteerDirections)));
        mctrlAddPair(g, r++, tr("Processed frequency bandwidth:"), mctrlTabbed(fixed2(S->fFseBandwidth, qHz)));
        mctrlAddPair(g, r++, tr("Center frequency:"), mctrlTabbed(fixed2(S->fFseCenterFrequency, qHz)));
        mctrlAddPair(g, r++, tr("Fanwidth:"), mctrlTabbed(fixed2(T->fFanWidth, qDeg)));
        mctrlAddPair(g, r++, tr("Angle resolution:"), mctrlTabbed(fixed2(T->fAngularResolution, qDegStep)));
        mctrlAddPair(g, r++, tr("Distance between staves:"), mctrlTabbed(fixed2(T->fInterStaveDistance, qM)));
        mctrlAddPair(g, r++, tr("Filtering window:"), mctrlTabbed(TabAlgStructTovixSonarReceiveBf::windowName(S->iTxBfWindowType)));
        // The mode is loaded once and turned into text, so a later change of the beamformer type
        // is not shown in this row. A code outside 0 to 3 appears as "UNKNOWN".
        mctrlAddPair(g, r++, tr("Beamformer mode:"),
                mctrlTabbed(sonar_mctrl::beamformerModeName(TovixAlgCoreFieldLoad(&S->iBeamformerType))));
        mctrlCloseSummary(g, r);
    }

    // Multichannel correlator.
    const bool bCorr = S->bEnableMultichannelCorrelation != 0;
    // Column 0 holds the two beamformer boxes one above the other. This box and those to its right
    // span both rows, so they are as tall as that pair.
    pFrame->addWidget(
        mctrlSummaryBox(tr("Multichannel correlator:"), bCorr, tr("The correlation module has been disabled!"), &g), 0, 1, 2,
        1);
    // The flag is sufficient here because the rows read the sonar structure itself and not a
    // correlator object.
    if (bCorr)
    {
        int r = 0;
        mctrlAddPair(g, r++, tr("Number of spreads:"), mctrlTabbed(QString::number(S->iNumberSpreads)));
        mctrlAddPair(g, r++, tr("Minimum doppler velocity:"), mctrlTabbed(QString::number(S->fMinTargetSpeed, 'g', 2) + qMs));
        mctrlAddPair(g, r++, tr("Maximum doppler velocity:"), mctrlTabbed(QString::number(S->fMaxTargetSpeed, 'g', 2) + qMs));
        mctrlAddPair(g, r++, tr("Velocity of SONAR:"), mctrlTabbed(fixed2(S->fSpeedOfSonar, qMs)));
        mctrlAddPair(g, r++, tr("Oversampling factor of sinc-function:"), mctrlTabbed(QString::number(S->iOversamplingFactorSI)));
        mctrlAddPair(g, r++, tr("Number of superimposed sinc-functions:"), mctrlTabbed(QString::number(S->iNumSuperimposedSI)));
        mctrlAddPair(g, r++, tr("Processed frequency bandwidth:"), mctrlTabbed(fixed2(S->fFseBandwidth, qHz)));
        mctrlAddPair(g, r++, tr("Center frequency:"), mctrlTabbed(fixed2(S->fFseCenterFrequency, qHz)));
        mctrlAddPair(g, r++, tr("Maximum number of different correlation signals:"),
                mctrlTabbed(QString::number(S->iMaximumNumberProcessedSignals)));
        mctrlAddPair(g, r++, tr("Max. number of processed different correlation signals:"),
                mctrlTabbed(QString::number(S->iNumberProcessedSignals)));
        mctrlCloseSummary(g, r);
    }

    // Signal generator: the values without a leading tab.
    const bool bGen = S->bEnableSignalGeneration != 0;
    pFrame->addWidget(
        mctrlSummaryBox(tr("Signal generator:"), bGen, tr("The signal generation module has been disabled!"), &g), 0, 2, 2,
        1);
    if (bGen)
    {
        // The signal arrays hold TOVIX_SONAR_MAX_SIGNALS entries.
        int n = S->iNumberProcessedSignals;
        // Limits the loop to the entries the arrays can hold: a negative count gives no signal
        // blocks, and one above the maximum gives exactly TOVIX_SONAR_MAX_SIGNALS. The label below
        // shows the stored count before this limit.
        n = n < 0 ? 0 : (n > TOVIX_SONAR_MAX_SIGNALS ? TOVIX_SONAR_MAX_SIGNALS : n);
        mctrlAddPair(g, 0, tr("Number of transmitted signals:"), QString::number(S->iNumberProcessedSignals));
        const Qt::Alignment eLeft = Qt::AlignLeft | Qt::AlignVCenter;
        for (int i = 0; i < n; ++i)
        {
            // Each signal takes four rows, a heading and three values: signal 0 uses rows 1 to 4
            // and signal 1 rows 5 to 8. Row 0 holds the number of signals.
            const int t = 1 + 4 * i;
            g->addWidget(new QLabel(tr("Transmitted Signal ") + QString::number(i) + QLatin1Char(':')), t, 0);
            // Each row names its text, its value and the list that keeps its label. A missing
            // array does not stop the page: the type becomes the error text and a frequency reads
            // "0 Hz". Six significant digits show 37500 in full, but 1234567 as "1.23457e+06".
            const struct
            {
                const char* pcName;
                QString qValue;
                QList<QLabel*>* pList;
            } aRows[] = {
                {"\tType:", sonar_mctrl::signalTypeName(S->peSigType != nullptr ? S->peSigType[i] : -1),
                 &qSignalTypeLabels},
                {"\tCenter frequency:",
                 QString::number(S->pfTransmSigCenterfreq != nullptr ? S->pfTransmSigCenterfreq[i] : 0.0f, 'g', 6) +
                     qHz,
                 &qCenterFrequencyLabels},
                {"\tBandwidth:",
                 QString::number(S->pfTransmSigBdwdth != nullptr ? S->pfTransmSigBdwdth[i] : 0.0f, 'g', 6) + qHz,
                 &qBandwidthLabels},
            };
            for (int k = 0; k < 3; ++k)
            {
                QLabel* pName = new QLabel(tr(aRows[k].pcName));
                pName->setAlignment(eLeft);
                g->addWidget(pName, t + 1 + k, 0);
                QLabel* pValue = new QLabel(aRows[k].qValue);
                g->addWidget(pValue, t + 1 + k, 1);
                // Signals are visited in ascending order and each adds one label to each list, so
                // entry i of a list belongs to signal i.
                aRows[k].pList->append(pValue);
            }
        }
        // The first row after the signal blocks. With two signals it is 9, so the pulse length is
        // in row 9, the Doppler velocity in row 10 and the closing spacer in row 11.
        const int T0 = 1 + 4 * n;
        mctrlAddPair(g, T0, tr("Puls length:"), fixed2(S->fPulseLength, QStringLiteral(" s")));
        // The fastest target speed the correlator looks for.
        mctrlAddPair(g, T0 + 1, tr("Doppler velocity:"), fixed2(S->fMaxTargetSpeed, qMs));
        mctrlCloseSummary(g, T0 + 2);
    }

    // Cognitive mode.
    QGroupBox* pCognitive = new QGroupBox(tr("Cognitive mode:"));
    QVBoxLayout* pCognitiveColumn = new QVBoxLayout(pCognitive);
    g = new QGridLayout;
    pCognitiveColumn->addLayout(g);
    g->addWidget(new QLabel(tr("Cognitive Mode:")), 0, 0);
    qCognitiveModeComboBox = new QComboBox;
    qCognitiveModeComboBox->addItem(tr("On"));
    qCognitiveModeComboBox->addItem(tr("Off"));
    qCognitiveModeComboBox->setCurrentIndex(0);
    g->addWidget(qCognitiveModeComboBox, 0, 1);
    if (S->bEnableCognitiveMode)
    {
        // The active mode leads the cognitive parameter block (an int).
        int iActiveMode = -1;
        // Copying the leading bytes reads the int without needing the block's type here. Without a
        // block the value stays -1, which is neither of the two known modes.
        if (S->psCognitiveParams != nullptr)
            std::memcpy(&iActiveMode, S->psCognitiveParams, sizeof(iActiveMode));
        // The spacer goes below the rows in use: row 2 when a mode text stands beside "Active
        // Mode:", otherwise row 1.
        int iSpacerRow = 1;
        g->addWidget(new QLabel(tr("Active Mode:")), 1, 0);
        // Only 0 and 1 have a text. For another value the caption stands alone and
        // qActiveModeLabel is not assigned.
        if (iActiveMode == 0 || iActiveMode == 1)
        {
            qActiveModeLabel = new QLabel(iActiveMode == 0 ? tr("Scan mode") : tr("Adaptive mode"));
            g->addWidget(qActiveModeLabel, 1, 1);
            iSpacerRow = 2;
        }
        mctrlCloseSummary(g, iSpacerRow);
    }
    else
    {
        g->addWidget(new QLabel(tr("The Cognitive Mode module has been disabled!")), 1, 0);
        g->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    }
    pFrame->addWidget(pCognitive, 0, 3, 2, 1);
    bConstructed = true;
}

// -------------------------------------------------------- main control unit

TabAlgStructTovixSonarMainCtrl::TabAlgStructTovixSonarMainCtrl(tTovixAlgCoreUwsigpro* ps,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_mainctrl_overview.html"))
{
    // The unit must exist, as its flags and module pointers are read directly for the three
    // requests below.
    const tTovixAlgCoreSonarMctrlUnit* U = mctrlSonar(ps)->psMctrlUnit;
    makeTabs();
    // The existence test also protects the extraction page, whose constructor reads through
    // psExtraction before doing anything else.
    qExtractionTab = addStagePage<TabAlgStructTovixMainCtrlExtraction>(U->bExtraction && U->psExtraction != nullptr, ps,
                                                                   this, qTabs, tr("Extraction"));
    qDecisionTab = addStagePage<TabAlgStructTovixMainCtrlDecision>(U->bDecision && U->psDecision != nullptr, ps, this,
                                                               qTabs, tr("Decision"));
    qParameterAdjustmentTab = addStagePage<TabAlgStructTovixMainCtrlParameterAdjustment>(
        U->bParameterAdjustment && U->psParameterAdjustment != nullptr, ps, this, qTabs, tr("Parameter adjustment"));
    // Drawn last so that the three blocks can refer to pages that already exist.
    buildMainPage();
    finishTabs();
}

void TabAlgStructTovixSonarMainCtrl::buildMainPage()
{
    tTovixAlgCoreSonarMctrlUnit* U = mctrlSonar(psUwsigpro)->psMctrlUnit;
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(3, 3);
    // The extraction block spans five rows; its box sits beside its middle row.
    T_BOOL* pbExtraction = mctrlActiveOf(U->bExtraction, U->psExtraction);
    // The block spans five rows to cover the three inputs at heights 0.5, 2.5 and 4.5. Because of
    // this height, its button and check box are placed separately and not through
    // addSwitchedBlock.
    o->addPushButton(o, tr("Extraction"), tr("Extraction"), qExtractionTab != nullptr, qExtractionTab, 0, 0, 0, 0, 1,
                     5);
    // A null field means that the module is switched off or missing; the check box is still drawn
    // to keep the picture complete, but it cannot be operated.
    o->addCheckBox(o, pbExtraction, 1, 2, 0, 0, tr("On"), QString())->setEnabled(pbExtraction != nullptr);
    addSwitchedBlock(o, tr("Decision"), tr("Decision"), qDecisionTab != nullptr, qDecisionTab,
                     mctrlActiveOf(U->bDecision, U->psDecision), 2, 2, 1, 1);
    addSwitchedBlock(o, tr("Parameter\nadjustment"), tr("Parameter\nadjustment"), qParameterAdjustmentTab != nullptr,
                     qParameterAdjustmentTab, mctrlActiveOf(U->bParameterAdjustment, U->psParameterAdjustment), 4, 2, 1, 1);
    const int iTop = Qt::AlignTop | Qt::AlignHCenter;
    o->addLabel(tr("Tracks"), tr("Tracks"), iTop, -0.5, 0.5, 0, -1);
    o->addLabel(tr("Mode"), tr("Mode"), iTop, -0.5, 2.5, 0, -1);
    addLinePair(o, tr("Old reduction"), tr("Old reduction"), tr("map"), tr("map"), -0.5, 4.5, 0, false);
    addLinePair(o, tr("Decision"), tr("Decision"), tr("map"), tr("map"), 1.5, 2.5, 0, false);
    addLinePair(o, tr("Area of"), tr("Area of"), tr("interest"), tr("interest"), 3.5, 2.5, 0, false);
    addLinePair(o, tr("Updated"), tr("Updated"), tr("parameters"), tr("parameters"), 5.5, 2.5, 0, false);
    // The three inputs end at the tall extraction block. From there a single chain at height 2.5
    // leads through the decision in columns 2 to 3 and the adjustment in columns 4 to 5, and
    // leaves at 6 with the updated parameters.
    const DiagramLine aLines[] = {
        {kLineHorizontal, kArrowRight, -1, 0.5, 0, 0.5}, {kLineHorizontal, kArrowRight, -1, 2.5, 0, 2.5},
        {kLineHorizontal, kArrowRight, -1, 4.5, 0, 4.5}, {kLineHorizontal, kArrowRight, 1, 2.5, 2, 2.5},
        {kLineHorizontal, kArrowRight, 3, 2.5, 4, 2.5},  {kLineHorizontal, kArrowRight, 5, 2.5, 6, 2.5},
    };
    addLines(o, aLines, int(sizeof(aLines) / sizeof(aLines[0])));
}

// Since no widget is refreshed here whatever path arrives, a mode or value changed by something
// other than these pages becomes visible only when the page is built again.
void TabAlgStructTovixSonarMainCtrl::handleUpdateRequest(const QString& qModulePath)
{
    // The unit posts after each write-back; its pages show the values of
    // their construction and the user's own edits, so nothing is re-read.
    (void)firstNameSection(qModulePath);
}
