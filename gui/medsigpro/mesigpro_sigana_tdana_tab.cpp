/*
 * Lays out a form whose spin boxes are created on the addresses of the module's fields, while the
 * delay labels hold text copied from the measured values. The labels therefore change only when
 * handleUpdateRequest reads the delays again. The button stores a trigger flag for the module and
 * does no tuning itself. Rows are created once from the channel count, and the position in each
 * list is the channel index.
 */
#include "gui/medsigpro/mesigpro_sigana_tdana_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/medsigpro/mesigpro_sigana_tdana.h"
#include "core/runtime/shared_field.h"
#include "gui/medsigpro/mesigpro_page_parts.h"

namespace
{

// Six significant digits: 0.00125 gives "0.00125 s", while very small delays switch to an
// exponent, 0.00001 giving "1e-05 s".
QString tdAnaDelayText(float fDelay)
{
    return QString::number(double(fDelay), 'g', 6) + QStringLiteral(" s");
}

}  // namespace

TabAlgoStructureTovixMedsigproMesigproSiganaTdana::TabAlgoStructureTovixMedsigproMesigproSiganaTdana(
    tTovixAlgCoreMedsigproMesigproSiganaTdana* psTdana, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(psTdana)
{
    tTovixAlgCoreMedsigproMesigproSiganaTdana* ps = psTdana;
    const int F = ps->iFrameshift, C = ps->iNumChannels;
    const float fs = ps->fSampleRate;
    m_pContent = mesigproScrollContent(this, &m_pScroll);
    QGridLayout* pOuter = new QGridLayout(m_pContent);
    QGroupBox* pGroup = new QGroupBox(tr("Parameters"), m_pContent);
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pOuter->addWidget(pGroup, 0, 0, Qt::AlignTop);
    pOuter->setColumnStretch(0, 30);
    // Column 1 holds nothing; its share of 70 against 30 takes up the free width beside the
    // fixed-width group.
    pOuter->setColumnStretch(1, 70);
    QGridLayout* g = new QGridLayout(pGroup);
    g->setAlignment(Qt::AlignTop);

    g->addWidget(new QLabel(tr("Smoothing constant over time"), pGroup), 0, 0);
    m_pSmoothing = mesigproSpinBox(&ps->fTimeSmooth, TOVIX_SCALE_SMOOTHING_DB_PER_S, F, fs, -300, 300, 1, 3,
                                   QStringLiteral(" dB/s"));
    g->addWidget(m_pSmoothing, 0, 1);
    g->addWidget(new QLabel(tr("Target amplitude"), pGroup), 1, 0);
    m_pTarget = mesigproSpinBox(&ps->fTargetAmplitude, TOVIX_SCALE_FLOAT, F, fs, 1e-5, 1e6, 0.1, 3,
                                QStringLiteral(" pT"));
    g->addWidget(m_pTarget, 1, 1);
    for (int i = 0; i < C; ++i)
    {
        g->addWidget(new QLabel(tr("Channel ") + QString::number(i), pGroup), 2 + i, 0);
        TovixGuiSpinBox* pTime = mesigproSpinBox(&ps->piChannel[i], TOVIX_SCALE_INT, F, fs, -1, C, 1, 0,
                                                 QStringLiteral(" time"), QStringLiteral("# "));
        // The upper limit is the last spectrum channel's index: with four spectrum channels the
        // box runs from -1 to 3. This count is separate from C, which sets the number of rows.
        TovixGuiSpinBox* pSpec = mesigproSpinBox(&ps->piSpecChannel[i], TOVIX_SCALE_INT, F, fs, -1,
                                                 ps->iNumSpecChannels - 1, 1, 0, QStringLiteral(" spectrum"),
                                                 QStringLiteral("# "));
        QLabel* pDelay = new QLabel(tdAnaDelayText(ps->pfDelay[i]), pGroup);
        g->addWidget(pTime, 2 + i, 1);
        g->addWidget(pSpec, 2 + i, 2);
        g->addWidget(pDelay, 2 + i, 3);
        // Appended in channel order, so entry i of all three lists belongs to channel i;
        // handleUpdateRequest relies on this for the delays.
        m_channels.append(pTime);
        m_specChannels.append(pSpec);
        m_delays.append(pDelay);
    }
    m_pSet = new QPushButton(tr("Set EQ"), pGroup);
    // The first row below the channels: with two channels these use rows 2 and 3 and the button
    // row 4. It spans the three columns of captions and boxes, not the delay column.
    g->addWidget(m_pSet, C + 2, 0, 1, 3);
    connect(m_pSet, &QPushButton::clicked, this, &TabAlgoStructureTovixMedsigproMesigproSiganaTdana::handleSet);
}

// Returns without waiting for the tuning, so the labels keep their old delays until the next
// refresh request.
void TabAlgoStructureTovixMedsigproMesigproSiganaTdana::handleSet()
{
    // A flag, not a count: the module tunes once at its next frame however
    // often this was asked for, and clears it.
    TovixAlgCoreFlagStore(&m_ps->bAutotuneTrigger, T_BOOL(1));
}

void TabAlgoStructureTovixMedsigproMesigproSiganaTdana::handleUpdateRequest(const QString& qModulePath)
{
    (void)qModulePath;
    // Runs over the labels made at construction, not the current channel count, so pfDelay must
    // keep at least that many entries. The values are read through the shared-field helper because
    // the module writes them.
    for (int i = 0; i < m_delays.size(); ++i)
        m_delays[i]->setText(tdAnaDelayText(TovixAlgCoreFieldLoad(&m_ps->pfDelay[i])));
}
