/*
 * Builds the control's settings page from editors that are bound to fields of the control struct
 * by address. For each ME channel the constructor creates the editors, places them in a grid and
 * puts their detail boxes into one of three scrolling areas. The editor lists are filled in
 * channel order, which lets copy() find source and targets by index. Edits of a noise estimation
 * and copies both end in publish(), which passes the fields on as one set.
 */
#include "gui/medsigpro/mesigpro_noisered_control_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "gui/medsigpro/mesigpro_page_parts.h"
#include "core/medsigpro/mesigpro_noisered_control.h"
#include "gui/medsigpro/mesigpro_noisered_control_widgets.h"

namespace
{

// Keeps a detail area usable in width even while none of its boxes is shown.
const int kAreaMinWidth = 500;

}  // namespace

// The channel and reference counts are read once, here, so the page does not follow a later change
// of them. psControl must be valid, because addresses of its fields are handed to the editors.
TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl(
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* psControl, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psControl)
{
    tTovixAlgCoreMedsigproMesigproSigproNoiseredControl* ps = psControl;
    QWidget* pContent = mesigproScrollContent(this);
    QGridLayout* pMain = new QGridLayout(pContent);

    // Smoothing.
    QGroupBox* pParameters = new QGroupBox(tr("Parameters"), pContent);
    pParameters->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QGridLayout* g = new QGridLayout(pParameters);
    struct Row
    {
        const char* pcLabel;
        float* pfField;
        int iScale;
        const char* pcSuffix;
    };
    // The row order defines the index of smoothingBox(). Labels are only marked for translation
    // here and translated by tr() when the row is built. The scale decides the conversion between
    // field and display: dB per second for the two times, amplitude in dB for the threshold.
    const Row aRows[] = {
        {QT_TR_NOOP("Smoothing time (slow)"), &ps->fSmoothingTimeSlow, TOVIX_SCALE_SMOOTHING_DB_PER_S, " dB / s"},
        {QT_TR_NOOP("Smoothing time (fast)"), &ps->fSmoothingTimeFast, TOVIX_SCALE_SMOOTHING_DB_PER_S, " dB / s"},
        {QT_TR_NOOP("Smoothing time (threshold)"), &ps->fSmoothingThreshold, TOVIX_SCALE_AMPLITUDE_DB, " dB"},
    };
    for (int r = 0; r < 3; ++r)
    {
        g->addWidget(new QLabel(tr(aRows[r].pcLabel), pParameters), r + 1, 0);
        TovixGuiSpinBox* p = mesigproSpinBox(aRows[r].pfField, aRows[r].iScale, ps->iFrameshift, ps->fSampleRate, 0.0,
                                             300.0, 1.0, 2, QString::fromLatin1(aRows[r].pcSuffix));
        p->setParent(pParameters);
        g->addWidget(p, r + 1, 1);
        m_apSmoothing[r] = p;
    }
    // The settings occupy rows 1 to 3; the empty row 4 takes the spare height and keeps them
    // together at the top.
    g->setRowStretch(4, 1);
    pMain->addWidget(pParameters, 0, 0);

    // The three detail areas.
    const char* aAreaTitles[3] = {QT_TR_NOOP("ME parameters"), QT_TR_NOOP("Reference parameter"),
                                  QT_TR_NOOP("Noise estimation parameters")};
    for (int a = 0; a < 3; ++a)
    {
        QGroupBox* pArea = new QGroupBox(tr(aAreaTitles[a]), pContent);
        pArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QVBoxLayout* v = new QVBoxLayout(pArea);
        QScrollArea* pAreaScroll = new QScrollArea(pArea);
        pAreaScroll->setWidgetResizable(true);
        pAreaScroll->setMinimumWidth(kAreaMinWidth);
        QWidget* pRowWidget = new QWidget(pAreaScroll);
        m_apAreas[a] = new QHBoxLayout(pRowWidget);
        // Holds the row at the minimum size its visible boxes need. The scroll area then scrolls
        // when more detail boxes are opened, instead of squeezing them.
        m_apAreas[a]->setSizeConstraint(QLayout::SetMinimumSize);
        // The layout is already installed at this point, as a scroll area expects of the widget it
        // is given.
        pAreaScroll->setWidget(pRowWidget);
        v->addWidget(pAreaScroll);
        pMain->addWidget(pArea, 0, a + 1);
    }

    // The channel grid.
    QGroupBox* pChannels = new QGroupBox(tr("Individual channel parameters"), pContent);
    pChannels->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Row 0 holds the channel headings, row 1 the channel boxes and the rows from 2 on the
    // references; column 0 is kept for the reference labels. Channel 1 with reference 2 therefore
    // sits in row 4, column 2.
    m_pChannelGrid = new QGridLayout(pChannels);
    const int K = ps->iNumSubbands;
    for (int i = 0; i < ps->iNumMe; ++i)
    {
        m_pChannelGrid->addWidget(new QLabel(tr("ME Channel %1").arg(i), pChannels), 0, i + 1, Qt::AlignCenter);
        // The reference index -1 says that this editor belongs to the channel itself, in line with
        // the negative iRef that copy() accepts.
        ControlParametersNoiseEst* pOwn = new ControlParametersNoiseEst(
            &ps->peMENoiseEstType[i], &ps->pfNoiseScalingFactorME[i], &ps->pfNoiseScalingFactorME2[i],
            &ps->pfNoiseQMe[i], &ps->pfNoisefrMe[i], &ps->piMinFreqBinMe[i], &ps->piMaxFreqBinMe[i], K, i, -1,
            QString());
        m_own << pOwn;
        connect(pOwn, &ControlParametersNoiseEst::copy, this,
                &TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::copy);
        connect(pOwn, &ControlParametersNoiseEst::edited, this,
                &TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::publish);
        m_apAreas[2]->addWidget(pOwn->detailBox());

        ControlParametersME* pChannel = new ControlParametersME(ps, this, pChannels, i);
        m_channels << pChannel;
        m_apAreas[0]->addWidget(pChannel->parameterBox());
        pChannel->addNoiseEst(pOwn);

        ControlParametersNoiseEst* pSigRef = new ControlParametersNoiseEst(
            &ps->peSigRefNoiseEstType[i], &ps->pfNoiseScalingFactorSigRef[i], &ps->pfNoiseScalingFactorSigRef2[i],
            &ps->pfNoiseQSigRef[i], &ps->pfNoisefrSigRef[i], &ps->piMinFreqBinSigRef[i], &ps->piMaxFreqBinSigRef[i], K,
            i, -1, tr(" (sigref)"));
        m_sigRef << pSigRef;
        // The copy signal is not connected for the signal reference: copy() covers m_own and
        // m_ref, so these settings stay with their channel.
        connect(pSigRef, &ControlParametersNoiseEst::edited, this,
                &TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::publish);
        m_apAreas[2]->addWidget(pSigRef->detailBox());
        pChannel->addNoiseEst(pSigRef);
        m_pChannelGrid->addWidget(pChannel, 1, i + 1);

        QList<ControlParametersNoiseEst*> refs;
        for (int j = 0; j < ps->iNumRef; ++j)
        {
            // The reference labels are shared by all columns, so they are added with the first
            // channel; repeating them would stack labels in the same cell.
            if (i == 0)
                m_pChannelGrid->addWidget(new QLabel(tr("Ref. #%1").arg(j), pChannels), j + 2, 0);
            ControlParametersRef* pRef = new ControlParametersRef(ps, this, pChannels, i, j);
            // This list is flat, with the references of one channel next to each other: with three
            // references, channel 1 and reference 2 are at 1 * 3 + 2 = 5.
            m_refBoxes << pRef;
            m_pChannelGrid->addWidget(pRef, j + 2, i + 1);
            m_apAreas[1]->addWidget(pRef->detailBox());
            ControlParametersNoiseEst* pEst = new ControlParametersNoiseEst(
                &ps->ppeRefNoiseEstType[i][j], &ps->ppfNoiseScalingFactorRef[i][j],
                &ps->ppfNoiseScalingFactorRef2[i][j], &ps->ppfNoiseQRef[i][j], &ps->ppfNoisefrRef[i][j],
                &ps->ppiMinFreqBin[i][j], &ps->ppiMaxFreqBin[i][j], K, i, j, QString());
            refs << pEst;
            pRef->addNoiseEst(pEst);
            connect(pEst, &ControlParametersNoiseEst::copy, this,
                    &TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::copy);
            connect(pEst, &ControlParametersNoiseEst::edited, this,
                    &TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::publish);
            m_apAreas[2]->addWidget(pEst->detailBox());
        }
        // Appended even when there are no references, so that m_ref has one entry per channel, as
        // copy() needs.
        m_ref << refs;
    }
    // The last used row is iNumRef + 1, so the row after it takes the spare height.
    m_pChannelGrid->setRowStretch(ps->iNumRef + 2, 1);
    pMain->addWidget(pChannels, 0, 4, 3, 1);
    pMain->setColumnStretch(5, 1);
}

void TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::copy(int iMe, int iRef)
{
    // An unknown channel is ignored and nothing is published.
    if (iMe < 0 || iMe >= m_own.size())
        return;
    for (int k = 0; k < m_own.size(); ++k)
    {
        if (k == iMe)
            continue;
        // A reference index beyond the list copies nothing, but the publish after the loop still
        // takes place.
        if (iRef < 0)
            m_own[k]->copySettingsFrom(m_own[iMe]);
        else if (iRef < m_ref[k].size() && iRef < m_ref[iMe].size())
            m_ref[k][iRef]->copySettingsFrom(m_ref[iMe][iRef]);
    }
    // Every channel's copy reaches the same frame.
    publish();
}

void TabAlgoStructureTovixMedsigproMesigproSigproNoiseredControl::publish()
{
    TovixAlgCoreMedsigproMesigproSigproNoiseredControlPublish(m_ps);
}
