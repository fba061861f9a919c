/*
 * Each page here copies values out of its calibration record once, while it is built, and
 * afterwards data flows the other way: an edited spin box is converted from dB to a linear factor
 * and stored in the equaliser record. The calibration page creates the pages of the sub-modules
 * that are enabled and have a record, then draws the block diagram, which needs those page
 * pointers, and puts it in front. Refresh requests enter at the calibration page, which passes
 * them on to the room estimation only and updates the diagram every time.
 */
#include "gui/ambsim/calib_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpacerItem>

#include <algorithm>
#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/ambsim/calib.h"
#include "core/runtime/shared_field.h"
#include "gui/ambsim/ambsim_blocks.h"
#include "gui/ambsim/roomest_tab.h"

namespace
{

const char* const kCalibInfo = "qrc:/res/gui_pc_ambsim_calib_overview.html";

}  // namespace

// ------------------------------------------------------------------ delay

TabAlgstructAmbsimCalibDelay::TabAlgstructAmbsimCalibDelay(tTovixAlgCoreAmbsimCalibDelay* psDelay,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kCalibInfo)), m_psDelay(psDelay)
{
    // The tab widget gets no pages here.
    m_pTabs = new TovixTabWidget(this);
}

// -------------------------------------------------------------- equaliser

TabAlgstructAmbsimCalibEqual::TabAlgstructAmbsimCalibEqual(tTovixAlgCoreAmbsimCalibEqual* psEqual,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kCalibInfo)), m_psEqual(psEqual)
{
    tTovixAlgCoreAmbsimCalibEqual* ps = psEqual;
    m_pGrid = new QGridLayout(this);
    m_pGroup = new QGroupBox(tr("Equalizer parameters"), this);
    m_pGrid->addWidget(m_pGroup, 0, 0);
    m_pGroupGrid = new QGridLayout(m_pGroup);
    // The range is set before the value because a spin box clamps to the range in force, by
    // default 0 to 99.99, which would cut a negative or large value. With no decimals the boxes
    // show whole dB.
    auto spinBox = [&](double dMin, double dMax, double dValue) {
        QDoubleSpinBox* p = new QDoubleSpinBox(m_pGroup);
        p->setDecimals(0);
        p->setSingleStep(1.0);
        p->setRange(dMin, dMax);
        p->setValue(dValue);
        // 60 pixels cut "-5000" short with the application's font.
        p->setMaximumWidth(std::max(60, p->minimumSizeHint().width()));
        return p;
    };
    // Frames per second, which turns a gain per frame into a gain per second: 16000 Hz with a
    // frame shift of 160 gives 100. A frame shift of 0 gives 0 instead of a division by zero.
    const double dRate = ps->iFrameshift > 0 ? double(ps->fSampleRate) / ps->iFrameshift : 0.0;
    m_pAdaptationLabel = new QLabel(tr("Adaptation factor in dB/s:"), m_pGroup);
    // The record holds a linear factor per frame. At 100 frames per second a factor of 1.0471 is
    // 0.4 dB per frame, shown as 40 dB/s; factors below 1 show as negative rates.
    m_pAdaptation = spinBox(-5000.0, 5000.0, 20.0 * std::log10(double(ps->fAdaptationFactor)) * dRate);
    m_pMaxAmplificationLabel = new QLabel(tr("Maximal amplification in dB:"), m_pGroup);
    // An amplitude ratio with no reference to time: 10 shows as 20 dB. The lower limit of 0 dB
    // means that no factor below 1 can be entered here.
    m_pMaxAmplification = spinBox(0.0, 100.0, 20.0 * std::log10(double(ps->fMaxAmplification)));
    m_pGroupGrid->addWidget(m_pAdaptationLabel, 0, 0);
    m_pGroupGrid->addWidget(m_pAdaptation, 0, 1);
    m_pGroupGrid->addWidget(m_pMaxAmplificationLabel, 1, 0);
    m_pGroupGrid->addWidget(m_pMaxAmplification, 1, 1);
    // The stretching item in the otherwise empty cell takes the spare room, which keeps the labels
    // and boxes together at the top left.
    m_pGroupGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), 2, 2);
    // This signal comes on Enter or loss of focus, not on each keystroke, so half-typed numbers
    // never reach the record. Setting the value from code does not emit it either.
    connect(m_pAdaptation, &QDoubleSpinBox::editingFinished, this,
            &TabAlgstructAmbsimCalibEqual::readSpinBoxAdaptationFactor);
    connect(m_pMaxAmplification, &QDoubleSpinBox::editingFinished, this,
            &TabAlgstructAmbsimCalibEqual::readSpinBoxMaxAmplification);
}

void TabAlgstructAmbsimCalibEqual::readSpinBoxAdaptationFactor()
{
    tTovixAlgCoreAmbsimCalibEqual* ps = m_psEqual;
    // The sample rate is the divisor below; without a positive one the stored factor stays as it
    // is.
    if (ps->fSampleRate <= 0.0f)
        return;
    // Inverse of the conversion in the constructor: 40 dB/s at 16000 Hz and a frame shift of 160
    // gives 10^(2 * 160 / 16000) = 10^0.02, about 1.0471 per frame. Frame shift and rate must
    // match those used there, or the box and the record disagree.
    const float fFactor = std::pow(10.0f, static_cast<float>(m_pAdaptation->value()) / 20.0f *
                                              static_cast<float>(ps->iFrameshift) / ps->fSampleRate);
    TovixAlgCoreFieldStore(&ps->fAdaptationFactor, fFactor);
}

void TabAlgstructAmbsimCalibEqual::readSpinBoxMaxAmplification()
{
    // 0 dB stores 1, 20 dB stores 10 and the box's upper limit of 100 dB stores 100000.
    TovixAlgCoreFieldStore(&m_psEqual->fMaxAmplification,
                           std::pow(10.0f, static_cast<float>(m_pMaxAmplification->value()) / 20.0f));
}

// ------------------------------------------------------------ calibration

TabAlgstructAmbsimCalib::TabAlgstructAmbsimCalib(tTovixAlgCoreAmbsimCalib* psCalib, TovixWidget* pParentTovixWidget,
                                                 QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kCalibInfo)), m_psCalib(psCalib)
{
    tTovixAlgCoreAmbsimCalib* ps = psCalib;
    m_pTabs = new TovixTabWidget(this);
    // A page needs both the enable flag and the record. Otherwise its pointer stays null, and the
    // accessors hand that null to their callers.
    if (ps->bRoomestEnabled && ps->psRoomest != nullptr)
    {
        m_pRoomest = new TabAlgstructAmbsimCalibRoomest(ps->psRoomest, this, nullptr);
        m_pTabs->addTab(m_pRoomest, tr("Room estimation"));
    }
    if (ps->bDelayEnabled && ps->psDelay != nullptr)
    {
        m_pDelay = new TabAlgstructAmbsimCalibDelay(ps->psDelay, this, nullptr);
        m_pTabs->addTab(m_pDelay, tr("Delay"));
    }
    if (ps->bEqualEnabled && ps->psEqual != nullptr)
    {
        m_pEqual = new TabAlgstructAmbsimCalibEqual(ps->psEqual, this, nullptr);
        m_pTabs->addTab(m_pEqual, tr("Equalizer"));
    }
    // Must follow the creation of the pages, whose pointers, null or not, are handed to the
    // blocks.
    buildOverview();
    // The diagram is made last but shown first. Inserting a tab in front leaves the formerly
    // current page selected, hence the explicit selection afterwards.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgstructAmbsimCalib::buildOverview()
{
    tTovixAlgCoreAmbsimCalib* ps = m_psCalib;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(
        5, 6, m_pTabs, QStringLiteral("qrc:/res/gui_pc_ambsim_overview.html"), this, nullptr);
    m_pOverview = o;
    // The four numbers are x, y, width and height in the units of the lines below. The delay at 2,
    // 4, 1, 3 spans y 4 to 7 and so meets the lines at 4.5 and 6.5; moving a block means moving
    // its line ends too.
    addAmbsimBlock(o, tr("Room\nestimation"), tr("Room\nest."), ps->bRoomestEnabled, m_pRoomest, 2, 0, 1, 1,
                   ambsimSwitchOf(ps->bRoomestEnabled, ps->psRoomest));
    addAmbsimBlock(o, tr("Delay"), tr("Delay"), ps->bDelayEnabled, m_pDelay, 2, 4, 1, 3,
                   ambsimSwitchOf(ps->bDelayEnabled, ps->psDelay));
    addAmbsimBlock(o, tr("Equalizer"), tr("Equal."), ps->bEqualEnabled, m_pEqual, 6, 2, 1, 8,
                   ambsimSwitchOf(ps->bEqualEnabled, ps->psEqual));
    const int iTop = Qt::AlignTop, iBottom = Qt::AlignBottom;
    const int iTopRight = Qt::AlignTop | Qt::AlignRight, iBottomRight = Qt::AlignBottom | Qt::AlignRight;
    o->addLabel(tr("Ref. microphone"), tr("Ref. mic."), iTop, -1, 4.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottom, -1, 4.5, 0, 0);
    o->addLabel(tr("Aux. loudspeaker"), tr("Aux. lsp."), iTop, -1, 6.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottom, -1, 6.5, 0, 0);
    // The output label keeps clear of its arrowhead.
    o->addLabel(tr("Aux. loudspeaker"), tr("Aux. lsp."), iTopRight, 10, 8.5, -20, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottomRight, 10, 8.5, -20, 0);
    o->addLabel(tr("Aux. microphone"), tr("Aux. mic."), iTop, -1, 0.5, 0, 0);
    o->addLabel(tr("spectra"), tr("spectra"), iBottom, -1, 0.5, 0, 0);
    // Each entry is 0 for a horizontal or 1 for a vertical line, the head, then start x, y and end
    // x, y. Branches start on another line: the one at x 0 from y 6.5 to 8.5 leads the auxiliary
    // loudspeaker spectra past the delay to the equaliser. The room estimation's line runs over
    // the equaliser and comes down on its output at 8, 8.5.
    const tTovixOverviewLine aLines[] = {
        {0, kAmbsimArrowRight, -1, 0.5, 2, 0.5}, {1, kAmbsimNoHead, 0, 2.5, 0, 0.5},
        {0, kAmbsimArrowRight, 0, 2.5, 6, 2.5},  {0, kAmbsimNoHead, 3, 0.5, 8, 0.5},
        {1, kAmbsimArrowDown, 8, 0.5, 8, 8.5},   {0, kAmbsimArrowRight, -1, 4.5, 2, 4.5},
        {0, kAmbsimArrowRight, 3, 4.5, 6, 4.5},  {0, kAmbsimArrowRight, -1, 6.5, 2, 6.5},
        {1, kAmbsimNoHead, 0, 6.5, 0, 8.5},      {0, kAmbsimArrowRight, 0, 8.5, 6, 8.5},
        {0, kAmbsimArrowRight, 7, 8.5, 10, 8.5},
    };
    addOverviewLines(o, aLines);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}

void TabAlgstructAmbsimCalib::handleUpdateRequest(const QString& qPath)
{
    const QString first = firstNameSection(qPath);
    // An empty path means everything and reaches the room estimation with an empty rest. The page
    // exists only if the sub-module was enabled at construction, hence the null check.
    if (m_pRoomest != nullptr && (first.isEmpty() || first == QLatin1String("Roomest")))
        m_pRoomest->handleUpdateRequest(remainingNameSections(qPath));
    m_pOverview->updateWidgets();
}
