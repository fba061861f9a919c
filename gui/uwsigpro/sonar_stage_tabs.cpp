/*
 * Builds three pages for stages of the sonar chain from the core state that psSonar holds at
 * construction. The preprocessing page is a set of sub-tabs, with a block diagram in front of the
 * analysis filterbank's page, so the filterbank page has to be made before the diagram that links
 * to it. The normalization page has two spin boxes whose handlers write to the core module and to
 * the sonar's own copies, and keep the lower bound equal to amplitude minus hysteresis. The
 * beamformer page fills a grid of labels once and writes nothing back to the core.
 */
#include "gui/uwsigpro/sonar_stage_tabs.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/widgets/overview_page.h"
#include "core/runtime/shared_field.h"
#include "core/uwsigpro/common/array.h"
#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/sonar/filterbanks.h"
#include "core/uwsigpro/sonar/output_normalization.h"
#include "core/uwsigpro/sonar/rx_beamformer.h"
#include "core/uwsigpro/uwsigpro.h"
#include "gui/common/filterbank.h"
#include "gui/uwsigpro/sonar_tab_support.h"

// ------------------------------------------------------------ preprocessing

TabAlgStructTovixSonarPreproc::TabAlgStructTovixSonarPreproc(tTovixAlgCoreUwsigpro* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent, QStringLiteral("qrc:/res/gui_pc_sonar_preproc_overview.html"))
{
    tTovixAlgCoreSonarPreprocFilterbank* P = ps->psSonar->psPreprocFilterbank;
    makeTabs();
    // Without this filterbank qFilterbank stays null, and buildMainPage then shows the analysis
    // block disabled like the others.
    if (P != nullptr && P->psAnalysis != nullptr)
    {
        qFilterbank = new TabAlgoStructureTovixCommonFilterbank(P->psAnalysis, P->fSampleRate, this, nullptr);
        qTabs->addTab(qFilterbank, tr("Analysis filterbank"));
    }
    // The order matters: buildMainPage reads qFilterbank to decide whether its block is live, and
    // finishTabs needs the qMain created there. finishTabs inserts the diagram at index 0, which
    // moves the filterbank page to index 1.
    buildMainPage();
    finishTabs();
}

// Draws the diagram from two tables, blocks and lines, that share one coordinate system. A block
// is one unit wide and high, so a line meets it half a unit below its y: 0.5 for the blocks in row
// 0, 2.5 for the one in row 2.
void TabAlgStructTovixSonarPreproc::buildMainPage()
{
    tTovixAlgCoreSonarPreprocFilterbank* P = psUwsigpro->psSonar->psPreprocFilterbank;
    TabAlgoStructureCommonOverviewGui* o = makeMainPage(4, 4);
    struct Block
    {
        const char* pcText;
        double x, y;
        bool bExists;
    };
    // Only the analysis filterbank exists in this system.
    const Block aBlocks[] = {
        {"Bandpass\nfilter", 0, 0, false},   {"Signal\nanalysis", 0, 2, false},
        {"Time domain\nEQ", 2, 0, false},    {"Analysis\nfilterbank", 4, 0, true},
        {"Freq. domain\nEQ", 6, 0, false},
    };
    for (const Block& b : aBlocks)
    {
        // P may be null here. It is dereferenced only when bOn holds, and bOn needs qFilterbank,
        // which the constructor sets only after finding P non-null.
        const bool bOn = b.bExists && qFilterbank != nullptr;
        o->addPushButton(o, tr(b.pcText), tr(b.pcText), bOn, bOn ? qFilterbank : nullptr, b.x, b.y, 0, 0, 1, 1);
        T_BOOL* pbFlag = bOn ? &P->bActive : nullptr;
        // The box sits at the block's right edge, at x 5 for the analysis filterbank at x 4. A
        // block without a flag still gets its box, but disabled.
        o->addCheckBox(o, pbFlag, b.x + 1, b.y, 0, 0, tr("On"), QString())->setEnabled(pbFlag != nullptr);
    }
    sonar_tab::addLinePair(o, tr("Hydrophone"), tr("Hydrophone"), tr("signals"), tr("signals"), -1, 0.5, 0, false);
    sonar_tab::addLinePair(o, tr("Hydrophone"), tr("Hydrophone"), tr("spectra"), tr("spectra"), 8, 0.5, -20, true);
    const int kHorizontal = 0, kVertical = 1, kArrowRight = 6, kNoArrow = 8;
    struct Line
    {
        int iOrientation, iKind;
        double x1, y1, x2, y2;
    };
    // The input splits at x -0.5: one branch enters the bandpass filter at y 0.5, the other drops
    // to y 2.5 and enters the signal analysis. The remaining arrows follow row 0 and span the gaps
    // between blocks, such as x 1 to 2.
    const Line aLines[] = {
        {kHorizontal, kArrowRight, -1, 0.5, 0, 0.5}, {kHorizontal, kArrowRight, -0.5, 2.5, 0, 2.5},
        {kVertical, kNoArrow, -0.5, 0.5, -0.5, 2.5}, {kHorizontal, kArrowRight, 1, 0.5, 2, 0.5},
        {kHorizontal, kArrowRight, 3, 0.5, 4, 0.5},  {kHorizontal, kArrowRight, 5, 0.5, 6, 0.5},
        {kHorizontal, kArrowRight, 7, 0.5, 8, 0.5},
    };
    for (const Line& l : aLines)
        o->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, 0, 0, l.x2, l.y2, 0, 0, true);
}

// ------------------------------------------------------ output normalisation

TabAlgStructTovixSonarNormout::TabAlgStructTovixSonarNormout(tTovixAlgCoreUwsigpro* ps,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent, QStringLiteral("qrc:/res/gui_pc_sonar_normout_overview.html"))
{
    const tTovixAlgCoreSonar* S = ps->psSonar;
    const tTovixAlgCoreSonarOutputNormalization* N = S->psOutputNormalization;
    QWidget* pInner = sonar_tab::addScrollArea(this, false);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);
    QGridLayout* pGrid = nullptr;
    pRow->addWidget(sonar_tab::newInfoGroup(tr("Output normalization setup:"), &pGrid));
    pRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The boxes and their connections exist only in this branch. Both handlers rely on that, since
    // they dereference psOutputNormalization without testing it.
    if (S->bEnableOutputNormalization && N != nullptr)
    {
        // The value first, then the limits: a stored value below the
        // minimum is shown clamped without being written.
        pGrid->addWidget(new QLabel(tr("Desired max. amplitude:")), 0, 0);
        qAmplitude = new QDoubleSpinBox;
        qAmplitude->setAlignment(Qt::AlignRight);
        // A new QDoubleSpinBox has a range of 0 to 99.99 and two decimals, so the value is rounded
        // and limited to that range before the minimum below applies.
        qAmplitude->setValue(N->fDesiredMaxAmplitude);
        qAmplitude->setMinimum(0.1);
        pGrid->addWidget(qAmplitude, 0, 1);
        pGrid->addWidget(new QLabel(tr("Hysteresis:")), 1, 0);
        qHysteresis = new QDoubleSpinBox;
        qHysteresis->setAlignment(Qt::AlignRight);
        qHysteresis->setValue(N->fOutputHysteresis);
        qHysteresis->setMinimum(0.0);
        qHysteresis->setSingleStep(0.1);
        pGrid->addWidget(qHysteresis, 1, 1);
        pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
        // Connected last because setValue and setMinimum can both emit valueChanged. A stored 0.05
        // is thus displayed as 0.10 while the module keeps 0.05 until the box is changed.
        connect(qAmplitude, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgStructTovixSonarNormout::amplitudeChanged);
        connect(qHysteresis, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
                &TabAlgStructTovixSonarNormout::hysteresisChanged);
    }
    else
    {
        pGrid->addWidget(new QLabel(tr("The output normalization module has been disabled!")), 0, 0);
        pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    }
    // Set by hand because this page has no sub-tabs and so does not go through finishTabs.
    bConstructed = true;
}

// Stores the new amplitude in the module and in the sonar's copy, then derives the bound from the
// hysteresis the module holds: amplitude 1.0 with hysteresis 0.2 gives 0.8.
void TabAlgStructTovixSonarNormout::amplitudeChanged(double v)
{
    tTovixAlgCoreSonar* S = psUwsigpro->psSonar;
    tTovixAlgCoreSonarOutputNormalization* N = S->psOutputNormalization;
    TovixAlgCoreFieldStore(&N->fDesiredMaxAmplitude, T_FLOAT(v));
    TovixAlgCoreFieldStore(&S->fDesiredMaxAmplitude, T_FLOAT(v));
    TovixAlgCoreFieldStore(&N->fLowerBound, T_FLOAT(v) - TovixAlgCoreFieldLoad(&N->fOutputHysteresis));
}

// Counterpart of amplitudeChanged. Either value can change alone, so both handlers recompute the
// bound: with amplitude 1.0, raising the hysteresis from 0.2 to 0.3 moves it from 0.8 to 0.7.
void TabAlgStructTovixSonarNormout::hysteresisChanged(double v)
{
    tTovixAlgCoreSonar* S = psUwsigpro->psSonar;
    tTovixAlgCoreSonarOutputNormalization* N = S->psOutputNormalization;
    TovixAlgCoreFieldStore(&N->fOutputHysteresis, T_FLOAT(v));
    TovixAlgCoreFieldStore(&S->fOutputHysteresis, T_FLOAT(v));
    TovixAlgCoreFieldStore(&N->fLowerBound, TovixAlgCoreFieldLoad(&N->fDesiredMaxAmplitude) - T_FLOAT(v));
}

// --------------------------------------------------------- receive beamformer

QString TabAlgStructTovixSonarReceiveBf::windowName(int iType)
{
    // The cases must match the numbering of the sonar's iRxBfWindowType, which the constructor
    // below passes in.
    switch (iType)
    {
    case 0:
        return QStringLiteral("Rectangular");
    case 1:
        return QStringLiteral("Hann");
    case 2:
        return QStringLiteral("Hamming");
    case 3:
        return QStringLiteral("Blackman");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

TabAlgStructTovixSonarReceiveBf::TabAlgStructTovixSonarReceiveBf(tTovixAlgCoreUwsigpro* ps,
                                                                 TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixSonarStagePage(ps, pParentTovixWidget, pParent,
                          QStringLiteral("qrc:/res/gui_pc_sonar_receivel_bf_overview.html"))
{
    const tTovixAlgCoreSonar* S = ps->psSonar;
    const tTovixAlgCoreSonarReceiveBeamformer* B = S->psReceiveBeamformer;
    QWidget* pInner = sonar_tab::addScrollArea(this, true);
    QHBoxLayout* pRow = new QHBoxLayout(pInner);
    QGridLayout* pGrid = nullptr;
    pRow->addWidget(sonar_tab::newInfoGroup(tr("Info:"), &pGrid));
    pRow->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    int iRow = 0;
    // addInfoRow returns only the value label, so the name label is fetched back from column 0 of
    // the row just filled. Pushing both keeps the two vectors parallel: the same index means the
    // same row.
    auto add = [&](const QString& qName, const QString& qValue) {
        QLabel* pValue = sonar_tab::addInfoRow(pGrid, iRow, qName, qValue);
        pqNames.push_back(qobject_cast<QLabel*>(pGrid->itemAtPosition(iRow, 0)->widget()));
        pqValues.push_back(pValue);
        ++iRow;
    };
    add(tr("Number of input hydrophones:"), QString::number(B->iNumHydrophones));
    add(tr("Sound velocity:"), sonar_tab::fixed2(B->fSoundVelocity, QStringLiteral(" m/s")));
    add(tr("Number of beams:"), QString::number(B->iNumBeams));
    add(tr("Processed frequency bandwidth:"), sonar_tab::fixed2(S->fFseBandwidth, QStringLiteral(" Hz")));
    add(tr("Center frequency:"), sonar_tab::fixed2(S->fFseCenterFrequency, QStringLiteral(" Hz")));
    add(tr("Fanwidth:"), sonar_tab::fixed2(B->fFanWidth, QStringLiteral("°")));
    add(tr("Angle resolution:"), sonar_tab::fixed2(B->fAngularResolution, QStringLiteral("°/step")));
    // The stave distance of a linear array; an array without its linear
    // parameters shows a dash.
    const bool bLinear = S->psRxArray != nullptr && S->psRxArray->Params.eArrayType == TOVIX_UWSIGPRO_ARRAY_ULA;
    // This row is conditional, so the window row that follows has index 8 for a linear array and 7
    // otherwise. Code that reads the label vectors can't assume a fixed index for it.
    if (bLinear)
    {
        const tTovixAlgCoreUwsigproCommonUlaParams* U = B->psArray != nullptr ? B->psArray->ptULAParams : nullptr;
        add(tr("Distance between staves:"),
            U != nullptr ? sonar_tab::fixed2(U->fInterStaveDistance, QStringLiteral(" m")) : QStringLiteral("–"));
    }
    add(tr("Filtering window:"), windowName(S->iRxBfWindowType));
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    // iRow now points one past the last row, so this spacer takes the spare height and keeps the
    // rows packed at the top.
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), iRow, 2);
    bConstructed = true;
}
