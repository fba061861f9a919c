/*
 * Assembles the noise-reduction page as a set of tabs: one for each sub-module that is enabled and
 * present, and in front of them a block diagram that links to those tabs. The sub-pages are
 * created first, because the diagram uses their pointers to decide which blocks are available and
 * which activity flag each one gets. The cancellation page binds its controls directly to the
 * module's fields and arrays, which therefore have to outlive it, and keeps the per-channel
 * controls in lists for the index-based accessors.
 */
#include "gui/medsigpro/mesigpro_noisered_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "app/widgets/overview_page.h"
#include "core/medsigpro/mesigpro_noisered.h"
#include "gui/medsigpro/loc_overview.h"
#include "gui/medsigpro/mesigpro_noisered_control_tab.h"


// ------------------------------------------------------ cancellation page

TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan::TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* psCan, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psCan)
{
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisecan* ps = psCan;
    QWidget* pContent = mesigproScrollContent(this, &m_pScroll);
    QGridLayout* pMain = new QGridLayout(pContent);
    // Nothing is placed in column 2; it takes up 40 of the 100 stretch parts as free space to the
    // right of the two groups.
    pMain->setColumnStretch(0, 30);
    pMain->setColumnStretch(1, 30);
    pMain->setColumnStretch(2, 40);

    QGroupBox* pParameters = new QGroupBox(tr("Parameters"), pContent);
    pParameters->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QGridLayout* g = new QGridLayout(pParameters);
    g->addWidget(new QLabel(tr("Filter order"), pParameters), 1, 0);
    // The order is read once while the page is built and shown as plain text, so it cannot be
    // edited and does not follow later changes.
    m_pFilterOrder = new QLabel(QString::number(ps->iFilterOrder), pParameters);
    g->addWidget(m_pFilterOrder, 1, 1);
    g->addWidget(new QLabel(tr("Maximum stepsize (if control is not active)"), pParameters), 2, 0);
    m_pMaxStepsize = mesigproSpinBox(&ps->fMaxStepsize, TOVIX_SCALE_FLOAT, ps->iFrameshift, ps->fSampleRate, 0.0f, 1.0f,
                                     0.0001f, 5, QString());
    m_pMaxStepsize->setParent(pParameters);
    g->addWidget(m_pMaxStepsize, 2, 1);
    g->setRowStretch(3, 1);
    pMain->addWidget(pParameters, 0, 0, Qt::AlignTop);

    QGroupBox* pOptions = new QGroupBox(tr("Options"), pContent);
    pOptions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QGridLayout* o = new QGridLayout(pOptions);
    // Entry r is shown in grid row r + 1, and the row numbers used per channel below rely on this
    // order: check boxes in rows 1, 2, 5, 6 and 7, spin boxes in rows 3 and 4. Moving a text means
    // moving its control too.
    const char* aLabels[] = {QT_TR_NOOP("Stepsize estimation"), QT_TR_NOOP("Instability"),
                             QT_TR_NOOP("Instability tolerance"), QT_TR_NOOP("Forgottenness factor"),
                             QT_TR_NOOP("No adaption"), QT_TR_NOOP("Difference"), QT_TR_NOOP("Weight output")};
    for (int r = 0; r < 7; ++r)
        o->addWidget(new QLabel(tr(aLabels[r]), pOptions), r + 1, 0);
    // Channel i fills column i + 1, since column 0 holds the row names. With no channels only
    // those names remain.
    for (int i = 0; i < ps->iNumMe; ++i)
    {
        o->addWidget(new QLabel(tr("Ch. %1").arg(i), pOptions), 0, i + 1, Qt::AlignCenter);
        // Captures the loop variable by reference, so it is meant for use within this pass of the
        // loop only.
        const auto check = [&](T_BOOL* pb, int r) {
            TovixGuiCheckBox* p = new TovixGuiCheckBox(QString(), pb, pOptions);
            o->addWidget(p, r, i + 1, Qt::AlignCenter);
            return p;
        };
        QList<TovixGuiCheckBox*> checks;
        // The order in the list, not the grid row, is the index for optionBox(): 0 stepsize
        // estimation, 1 instability, 2 no adaption, 3 difference, 4 weight output.
        checks << check(&ps->pbStepsizeEstActive[i], 1) << check(&ps->pbInstabilityCheck[i], 2)
               << check(&ps->pbNoAdaption[i], 5) << check(&ps->pbJustDifference[i], 6)
               << check(&ps->pbWeightFilterOutput[i], 7);
        m_options << checks;
        TovixGuiSpinBox* pTolerance =
            mesigproSpinBox(&ps->pfInstabilityTolerance[i], TOVIX_SCALE_AMPLITUDE_DB, ps->iFrameshift, ps->fSampleRate,
                            -300.0f, 300.0f, 0.1f, 1, QStringLiteral(" dB"));
        TovixGuiSpinBox* pForget =
            mesigproSpinBox(&ps->pfForgottennessFactor[i], TOVIX_SCALE_FACTOR_DB_PER_S, ps->iFrameshift,
                            ps->fSampleRate, -300.0f, 300.0f, 0.1f, 1, QStringLiteral(" dB/s"));
        pTolerance->setParent(pOptions);
        pForget->setParent(pOptions);
        o->addWidget(pTolerance, 3, i + 1);
        o->addWidget(pForget, 4, i + 1);
        // Index 0 is the tolerance and 1 the forgottenness factor, as channelSpinBox() expects.
        m_spinBoxes << QList<TovixGuiSpinBox*>({pTolerance, pForget});
    }
    o->setRowStretch(8, 1);
    pMain->addWidget(pOptions, 0, 1, Qt::AlignTop);
    pMain->setRowStretch(1, 1);
}

// Returns null for a channel or index out of range. The limit of 5 must equal the number of check
// boxes listed per channel in the constructor.
TovixGuiCheckBox* TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan::optionBox(int iChannel, int i) const
{
    return iChannel >= 0 && iChannel < m_options.size() && i >= 0 && i < 5 ? m_options[iChannel][i] : nullptr;
}

// Null outside the range, like optionBox(), here with two boxes per channel.
TovixGuiSpinBox* TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan::channelSpinBox(int iChannel, int i) const
{
    return iChannel >= 0 && iChannel < m_spinBoxes.size() && i >= 0 && i < 2 ? m_spinBoxes[iChannel][i] : nullptr;
}

// ------------------------------------------------------ suppression page

TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp::TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredNoisesupp* psSupp, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psSupp)
{
    QWidget* pContent = mesigproScrollContent(this, &m_pScroll);
    QVBoxLayout* v = new QVBoxLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(tr("Dummy"), pContent);
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QVBoxLayout* g = new QVBoxLayout(pGroup);
    g->addWidget(new QLabel(tr("Test String"), pGroup));
    v->addWidget(pGroup);
}

// ------------------------------------------------------ noise reduction

TabAlgoStructureTovixMedsigproMesigproSigproNoisered::TabAlgoStructureTovixMedsigproMesigproSigproNoisered(
    tTovixAlgCoreMedsigproMesigproSigproNoisered* psNoisered, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psNoisered)
{
    tTovixAlgCoreMedsigproMesigproSigproNoisered* ps = psNoisered;
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pOuter->addWidget(m_pTabs);
    // Both the flag and the pointer are needed. A page that exists thus proves that its module
    // pointer was not null, which buildOverview() depends on when it takes the address of bActive.
    if (ps->bSuppEnabled && ps->psNoisesupp != nullptr)
    {
        m_pSupp = new TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisesupp(ps->psNoisesupp, this, nullptr);
        m_pTabs->addTab(m_pSupp, tr("Noise suppression"));
    }
    if (ps->bControlEnabled && ps->psControl != nullptr)
    {
        m_pControl = new TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl(ps->psControl, this, nullptr);
        m_pTabs->addTab(m_pControl, tr("Control"));
    }
    if (ps->bCanEnabled && ps->psNoisecan != nullptr)
    {
        m_pCan = new TabAlgoStructureTovixMedsigproMesigproSigproNoiseredNoisecan(ps->psNoisecan, this, nullptr);
        m_pTabs->addTab(m_pCan, tr("Noise cancellation"));
    }
    // Has to follow the creation of the pages. The overview goes in at position 0, and since
    // inserting a tab before the current one does not select it, it is made current explicitly.
    buildOverview();
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixMedsigproMesigproSigproNoisered::buildOverview()
{
    tTovixAlgCoreMedsigproMesigproSigproNoisered* ps = m_ps;
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 2, m_pTabs, QString(), this, nullptr);
    o->setNarrowWidthThreshold(kLocNarrowThreshold);
    m_pOverview = o;
    // The labels come in pairs at the same position, one aligned to the top and one to the bottom,
    // so "ME sensor" and "signals" form two lines around the signal line at y 0.5. The x values -1
    // and 8 lie outside the blocks, which span 0 to 7.
    const int kLeftTop = Qt::AlignLeft | Qt::AlignTop, kLeftBottom = Qt::AlignLeft | Qt::AlignBottom;
    const int kRightTop = Qt::AlignRight | Qt::AlignTop, kRightBottom = Qt::AlignRight | Qt::AlignBottom;
    o->addLabel(tr("ME sensor"), tr("ME"), kLeftTop, -1, 0.5, 0, 0);
    o->addLabel(tr("signals"), tr("sig."), kLeftBottom, -1, 0.5, 0, 0);
    o->addLabel(tr("Suppl. sensor"), tr("Suppl."), kLeftTop, -1, 2.5, 0, 0);
    o->addLabel(tr("input signals"), tr("in"), kLeftBottom, -1, 2.5, 0, 0);
    o->addLabel(tr("Enhanced"), tr("Enh."), kRightTop, 8, 0.5, 0, 0);
    o->addLabel(tr("ME signal"), tr("ME sig."), kRightBottom, 8, 0.5, 0, 0);

    // The reference equaliser has no module here: its block stays disabled.
    locOverviewBlock(o, tr("Equalizer"), tr("EQ"), false, nullptr, nullptr, 0, 2, 1, 1);
    // The last four numbers are column, row, width and height, so this block covers x 2 to 3 and y
    // 0 to 1. The flag's address is formed only if the page exists, as psNoisecan may be null
    // otherwise.
    locOverviewBlock(o, tr("Noise\ncancellation"), tr("Noise\ncal."), m_pCan != nullptr, m_pCan,
                     m_pCan != nullptr ? &ps->psNoisecan->bActive : nullptr, 2, 0, 1, 1);
    locOverviewBlock(o, tr("Control"), tr("Cont."), m_pControl != nullptr, m_pControl,
                     m_pControl != nullptr ? &ps->psControl->bActive : nullptr, 4, 2, 1, 1);
    locOverviewBlock(o, tr("Noise\nsuppression"), tr("Noise\nsupp."), m_pSupp != nullptr, m_pSupp,
                     m_pSupp != nullptr ? &ps->psNoisesupp->bActive : nullptr, 6, 0, 1, 1);

    // Direction (0 horizontal, 1 vertical), head (6 right, 8 none, 0 up),
    // from, to.
    struct Connector
    {
        int iDir, iHead;
        double x1, y1, x2, y2;
    };
    // Coordinates are in block units with y growing downwards, so an end point on a block's edge
    // touches it. A path with bends is split into straight pieces, and only its last piece has an
    // arrow head. The control output, for example, leaves at (5, 2.7), runs to x 6.5 without a
    // head and then goes up to y 1, the lower edge of the suppression block. Moving a block means
    // adjusting every piece that ends on it.
    const Connector aConnectors[] = {
        {0, 6, -1, 0.5, 2, 0.5},     {1, 8, 1.75, 0.5, 1.75, 2.5}, {0, 6, 1.75, 2.5, 4, 2.5},
        {0, 6, -1, 2.5, 0, 2.5},     {0, 8, 1, 2.5, 1.5, 2.5},     {1, 8, 1.5, 2.5, 1.5, 2.7},
        {0, 6, 1.5, 2.7, 4, 2.7},    {0, 6, 3, 0.5, 6, 0.5},       {1, 8, 3.75, 0.5, 3.75, 2.3},
        {0, 6, 3.75, 2.3, 4, 2.3},   {0, 8, 5, 2.7, 6.5, 2.7},     {1, 0, 6.5, 2.7, 6.5, 1},
        {0, 8, 5, 2.5, 5.5, 2.5},    {1, 8, 5.5, 2.5, 5.5, 1.5},   {0, 8, 5.5, 1.5, 1.8, 1.5},
        {1, 8, 1.8, 1.5, 1.8, 0.7},  {0, 6, 1.8, 0.7, 2, 0.7},     {0, 6, 7, 0.5, 8, 0.5},
    };
    for (const Connector& c : aConnectors)
        o->addConnector(c.iDir, c.iHead, c.x1, c.y1, 0, 0, c.x2, c.y2, 0, 0, true);
    // Called once after the loop, so that both updates cover the complete set of connectors.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
}
