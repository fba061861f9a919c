/*
 * Presents the sonar's multichannel correlation stage as a block diagram with sub-pages for its
 * two modules. An edited speed travels from a spin box through a second signal that adds the box's
 * index, and setSpreadfactor converts it to a Doppler factor and stores it in the spread table.
 * updateSpreadSpinBoxes goes the opposite way, from table to boxes, with signals blocked so that
 * showing a factor never changes it. The page constructor makes the tabs first, then the
 * sub-pages, then the diagram, because the diagram's buttons need the sub-page pointers.
 */
#include "gui/uwsigpro/sonar_mchcorr_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/common/interpolation.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/mch_corr.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/uwsigpro/sonar_tab_support.h"

// ------------------------------------------------------- spin box with index

ownQDoubleSpinbox::ownQDoubleSpinbox(QWidget* pParent) : QDoubleSpinBox(pParent)
{
    // valueChanged has more than one overload in some Qt versions, so the double one is picked
    // explicitly. Forwarding it inside the box lets one slot serve a whole column of boxes.
    connect(this, qOverload<double>(&QDoubleSpinBox::valueChanged), this, &ownQDoubleSpinbox::emitValueChangedID);
}

void ownQDoubleSpinbox::emitValueChangedID(double dValue)
{
    // iID is read when the signal goes out, not when the connection is made, so the index must be
    // in place before anyone listens to valueChangedID.
    emit valueChangedID(dValue, iID);
}

// ------------------------------------------------------------ interpolation

TabAlgStructTovixSonarMultichannelCorrInterpolation::TabAlgStructTovixSonarMultichannelCorrInterpolation(
    tTovixAlgCoreCommonInterpolation* psInterp, tTovixAlgCoreSonar* ps, TovixWidget* pParentTovixWidget,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_interpolation.html")),
      psInterpolation(psInterp),
      psSonar(ps)
{
    QWidget* pInner = sonar_tab::addScrollArea(this, true);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);
    QGridLayout* pInfo = nullptr;
    pRow->addWidget(sonar_tab::newInfoGroup(tr("Info:"), &pInfo));
    const QString qMs = QStringLiteral(" m/s");
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 0, tr("Number of spreads:"),
                                                 QString::number(psInterp->iNumSpreads)));
    // Format 'g' with 2 keeps two significant digits, not two decimals: 0.25 stays "0.25", 12.34
    // becomes "12" and 123 becomes "1.2e+02". The text is made once here and does not follow later
    // changes of the limits.
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 1, tr("Minimum doppler velocity:"),
                                                 QString::number(ps->fMinTargetSpeed, 'g', 2) + qMs));
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 2, tr("Maximum doppler velocity:"),
                                                 QString::number(ps->fMaxTargetSpeed, 'g', 2) + qMs));
    pqInfoValues.push_back(
        sonar_tab::addInfoRow(pInfo, 3, tr("Velocity of SONAR:"), sonar_tab::fixed2(ps->fSpeedOfSonar, qMs)));
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 4, tr("Oversampling factor of sinc-function:"),
                                                 QString::number(ps->iOversamplingFactorSI)));
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 5, tr("Number of superimposed sinc-functions:"),
                                                 QString::number(ps->iNumSuperimposedSI)));

    QGroupBox* pSetup = new QGroupBox(tr("Setup:"));
    QVBoxLayout* pColumn = new QVBoxLayout(pSetup);
    QGridLayout* pHeading = new QGridLayout;
    pHeading->addWidget(new QLabel(tr("Doppler velocities [m/s]:")), 0, 0, 1, 2);
    pColumn->addLayout(pHeading);
    QGridLayout* pBoxes = new QGridLayout;
    pColumn->addLayout(pBoxes);
    pColumn->addStretch();
    pRow->addWidget(pSetup);
    pRow->addStretch();
    // One row for each spread in the table; a count of 0 leaves the group with its heading only.
    // Labels count from 1 and indices from 0, so "Spread No.1: " sits in grid row 1 and edits
    // pfSpreads[0].
    for (int i = 0; i < psInterp->iNumSpreads; ++i)
    {
        pBoxes->addWidget(new QLabel(tr("Spread No.") + QString::number(i + 1) + QStringLiteral(": ")), i + 1, 0);
        ownQDoubleSpinbox* pBox = new ownQDoubleSpinbox;
        pBox->iID = i;
        // The decimals come before the range because the box rounds its limits to them: a maximum
        // of 12.346 becomes 12.35. Speeds are therefore shown and edited in steps of 0.01 m/s at
        // best.
        pBox->setDecimals(2);
        pBox->setRange(ps->fMinTargetSpeed, ps->fMaxTargetSpeed);
        pBox->setSingleStep(0.01);
        pBoxes->addWidget(pBox, i + 1, 1);
        pqSpreadBoxes.push_back(pBox);
    }
    // The boxes are filled before the slot is connected, so opening the page stores no factor.
    updateSpreadSpinBoxes();
    for (ownQDoubleSpinbox* pBox : pqSpreadBoxes)
        connect(pBox, &ownQDoubleSpinbox::valueChangedID, this,
                &TabAlgStructTovixSonarMultichannelCorrInterpolation::setSpreadfactor);
    bConstructed = true;
}

void TabAlgStructTovixSonarMultichannelCorrInterpolation::updateSpreadSpinBoxes()
{
    for (ownQDoubleSpinbox* pBox : pqSpreadBoxes)
    {
        // Without the blocker, setValue would reach setSpreadfactor and replace the stored factor
        // by one computed from the displayed speed, which has been rounded to two decimals and
        // clamped to the box's range.
        const QSignalBlocker block(pBox);
        // The box's own iID selects the table entry, so the result does not depend on the order of
        // pqSpreadBoxes.
        pBox->setValue(TovixAlgCoreSonarDopplerFactorToSpeed(
            psSonar, TovixAlgCoreFieldLoad(&psInterpolation->pfSpreads[pBox->iID])));
    }
}

void TabAlgStructTovixSonarMultichannelCorrInterpolation::setSpreadfactor(T_DOUBLE fSpeed, T_INT iID)
{
    // The number of boxes is fixed at construction while iNumSpreads is read again at each edit,
    // so an index beyond the present count is dropped instead of being written past the table.
    if (iID < 0 || iID >= psInterpolation->iNumSpreads)
        return;
    // The speed is narrowed to float before the conversion, and the factor is written with a
    // single store, so the other spreads stay untouched.
    TovixAlgCoreFieldStore(&psInterpolation->pfSpreads[iID],
                           TovixAlgCoreSonarSpeedToDopplerFactor(psSonar, T_FLOAT(fSpeed)));
}

// -------------------------------------------------------------- correlation

TabAlgStructTovixSonarMultichannelCorrCorrelation::TabAlgStructTovixSonarMultichannelCorrCorrelation(
    tTovixAlgCoreUwsigpro* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_sonar_correlation.html"))
{
    const tTovixAlgCoreSonar* S = ps->psSonar;
    QWidget* pInner = sonar_tab::addScrollArea(this, true);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);
    QGridLayout* pInfo = nullptr;
    pRow->addWidget(sonar_tab::newInfoGroup(tr("Info:"), &pInfo));
    pRow->addStretch();
    const QString qHz = QStringLiteral(" Hz");
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 0, tr("Processed frequency bandwidth:"),
                                                 sonar_tab::fixed2(S->fFseBandwidth, qHz)));
    pqInfoValues.push_back(
        sonar_tab::addInfoRow(pInfo, 1, tr("Center frequency:"), sonar_tab::fixed2(S->fFseCenterFrequency, qHz)));
    pqInfoValues.push_back(sonar_tab::addInfoRow(pInfo, 2, tr("Maximum number of different correlation signals:"),
                                                 QString::number(S->iMaximumNumberProcessedSignals)));
    pqInfoValues.push_back(
        sonar_tab::addInfoRow(pInfo, 3, tr("Max. number of processed different correlation signals:"),
                              QString::number(S->iNumberProcessedSignals)));
    // This count is taken from the sonar's own iNumberSpreads, whereas the interpolation page
    // shows iNumSpreads of the interpolation module.
    pqInfoValues.push_back(
        sonar_tab::addInfoRow(pInfo, 4, tr("Number of spreads:"), QString::number(S->iNumberSpreads)));
    bConstructed = true;
}

// --------------------------------------------------------------------- page

TabAlgStructTovixSonarMultichannelCorr::TabAlgStructTovixSonarMultichannelCorr(tTovixAlgCoreUwsigpro* ps,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_multichannel_corr_overview.html"))
{
    tTovixAlgCoreSonarMultichannelCorrelation* M = ps->psSonar->psMchCorr;
    makeTabs();
    // The flag alone is not enough, as the sub-page dereferences the module at once. If either
    // test fails, qInterpolation stays null and the diagram's button is passed as disabled.
    if (M->bInterpolationEnabled && M->psInterpolation != nullptr)
    {
        qInterpolation =
            new TabAlgStructTovixSonarMultichannelCorrInterpolation(M->psInterpolation, ps->psSonar, this, nullptr);
        qTabs->addTab(qInterpolation, tr("Interpolation"));
    }
    // The correlation page reads its values from the sonar structure rather than from a module of
    // its own, so the flag is the only condition.
    if (M->bCorrelatorEnabled)
    {
        qCorrelation = new TabAlgStructTovixSonarMultichannelCorrCorrelation(ps, this, nullptr);
        qTabs->addTab(qCorrelation, tr("Correlation"));
    }
    // The diagram is built after both sub-pages because it tests their pointers and hands them to
    // its buttons as targets.
    buildMainPage();
    finishTabs();
}

void TabAlgStructTovixSonarMultichannelCorr::buildMainPage()
{
    tTovixAlgCoreSonarMultichannelCorrelation* M = psUwsigpro->psSonar->psMchCorr;
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(6, 5);
    const int kHorizontal = 0, kVertical = 1, kArrowUp = 0, kArrowRight = 6, kNoArrow = 8;
    o->addPushButton(o, tr("Interpolation"), tr("Interpol."), qInterpolation != nullptr, qInterpolation, 0, 0, 0, 0, 1,
                     1);
    // Both check boxes get the address of the same bActive byte, so interpolation and correlation
    // share one switch and cannot be turned off separately.
    o->addCheckBox(o, &M->bActive, 1, 0, 0, 0, tr("On"), QString());
    o->addPushButton(o, tr("Correlation"), tr("Corr."), qCorrelation != nullptr, qCorrelation, 10, 0, 0, 0, 1, 1);
    o->addCheckBox(o, &M->bActive, 11, 0, 0, 0, tr("On"), QString());
    sonar_tab::addLinePair(o, tr("Signal generation"), tr("Siggen."), tr("signal"), tr("sig."), -1, 0.5, 0, false);
    sonar_tab::addLinePair(o, tr("Multichannel beamformer"), tr("Mult.beamfr."), tr("signal"), tr("sig."), -1, 2.5, 0,
                           false);
    sonar_tab::addLinePair(o, tr("Correlation"), tr("Corr."), tr("signal"), tr("sig."), 11.9, 0.5, 0, true);
    o->addConnector(kHorizontal, kArrowRight, -1, 0.5, 0, 0, 0, 0.5, 0, 0, true);
    o->addConnector(kHorizontal, kArrowRight, 1, 0.5, 0, 0, 10, 0.5, 0, 0, true);
    // The beamformer signal passes under the interpolation block at height 2.5 without an arrow
    // head, then turns at 10.5, the middle of the correlation block, and the next line runs up to
    // the block's lower edge at height 1.
    o->addConnector(kHorizontal, kNoArrow, -1, 2.5, 0, 0, 10.5, 2.5, 0, 0, true);
    o->addConnector(kVertical, kArrowUp, 10.5, 2.5, 0, 0, 10.5, 1, 0, 0, true);
    o->addConnector(kHorizontal, kArrowRight, 11, 0.5, 0, 0, 12, 0.5, 0, 0, true);
}
