/*
 * Builds the tabs of both compressors and carries edits from the controls into the module struct.
 * The base constructor makes one group of controls from a set of field pointers; the derived
 * classes supply those pointers and decide what switching the automatic threshold does. Attack,
 * release and ratio are plain boxes whose slots store a configured value and a derived one, while
 * the other controls are bound to a field address. The time-domain class stores a threshold
 * directly, the frequency-domain class sends requests instead.
 */
#include "gui/common/compressor.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/common/compressor.h"
#include "core/common/compressor_fd.h"
#include "core/runtime/shared_field.h"

namespace
{

QDoubleSpinBox* plainBox(double dMin, double dMax, int iDecimals, double dValue)
{
    // Decimals and limits come before the value because setValue rounds and clamps to what holds
    // at that moment: a release of 3000 ms set first would be cut to Qt's default maximum of
    // 99.99.
    QDoubleSpinBox* p = new QDoubleSpinBox;
    p->setDecimals(iDecimals);
    p->setMinimum(dMin);
    // A maximum not above the minimum means that the caller sets no upper limit. The ratio box
    // passes 1 and 0, so the test fails and Qt's default maximum stays.
    if (dMax > dMin)
        p->setMaximum(dMax);
    p->setValue(dValue);
    return p;
}

// Hands back through ppRow the layout that takes the channel groups. The inner widget gets its
// layout before setWidget, as Qt requires for it to show, and then belongs to the scroll area.
void buildTab(QWidget* pTab, QScrollArea** ppScroll, QHBoxLayout** ppRow)
{
    QHBoxLayout* pLayout = new QHBoxLayout(pTab);
    *ppScroll = new QScrollArea(pTab);
    pLayout->addWidget(*ppScroll);
    // The row is the scroll area's scrolled content, so channels that do not
    // fit can be reached.
    QWidget* pInner = new QWidget;
    *ppRow = new QHBoxLayout(pInner);
    (*ppScroll)->setWidget(pInner);
    (*ppScroll)->setWidgetResizable(true);
}

}  // namespace

// The channel object has no parent and is not placed in the row itself: it holds pointers and
// slots, and the visible part is m_pGroup. iChannel must be a valid index into the arrays of
// sFields.
WidgetCompressorChannelBase::WidgetCompressorChannelBase(const Fields& sFields, QHBoxLayout* pRow, int iChannel)
    : m_iChannel(iChannel), m_s(sFields)
{
    m_pGroup = new QGroupBox(QStringLiteral("Channel %1").arg(iChannel));
    m_pGroup->setMinimumWidth(200);
    QGridLayout* pGrid = new QGridLayout(m_pGroup);
    const int c = iChannel;

    m_pAttack = plainBox(0, 1000, 2, m_s.pfAttackMs[c]);
    m_pRelease = plainBox(0, 5000, 2, m_s.pfReleaseMs[c]);
    m_pRatio = plainBox(1, 0, 0, m_s.pfRatioX[c]);
    // A ratio such as 2.5 from the file is kept as it is until the user
    // changes the control (the box shows whole numbers).
    m_pAuto = new TovixGuiCheckBox(QStringLiteral("Auto-threshold"), &m_s.pbAuto[c]);
    m_pOffsetLabel = new QLabel(QStringLiteral("Threshold offset [dB]"));
    m_pOffset = new TovixGuiSpinBox(&m_s.pfThresholdOffset[c], TOVIX_SCALE_FLOAT, m_s.iFrameshift, m_s.fSampleRate,
                                    0.0f, 20.0f, 1.0f);
    m_pSmoothingLabel = new QLabel(QStringLiteral("Smoothing constant [dB/s]"));
    m_pSmoothing = new TovixGuiSpinBox(&m_s.pfSmooth[c], TOVIX_SCALE_SMOOTHING_DB_PER_S, m_s.iFrameshift,
                                       m_s.fSampleRate, 0.1f, 10.0f, 0.1f);
    m_pThresholdLabel = new QLabel(QStringLiteral("Threshold [dB]"));
    // pfThreshold already points at this channel's element, so it takes no index, unlike the other
    // arrays. With [c] added, channel 1 would edit the element of channel 2.
    m_pThreshold = new TovixGuiSpinBox(m_s.pfThreshold, TOVIX_SCALE_FLOAT, m_s.iFrameshift, m_s.fSampleRate,
                                       m_s.fMinimumLevel, 0.0f, 1.0f);
    m_pMakeup = new TovixGuiSpinBox(&m_s.pfMakeUpGain[c], TOVIX_SCALE_AMPLITUDE_DB, m_s.iFrameshift,
                                    m_s.fSampleRate, 0.0f, 100.0f, 1.0f);

    pGrid->addWidget(new QLabel(QStringLiteral("Attack [ms]")), 0, 0);
    pGrid->addWidget(m_pAttack, 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Release [ms]")), 1, 0);
    pGrid->addWidget(m_pRelease, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Ratio X:1")), 2, 0);
    pGrid->addWidget(m_pRatio, 2, 1);
    pGrid->addWidget(m_pAuto, 3, 0, 1, 2);
    pGrid->addWidget(m_pOffsetLabel, 4, 0);
    pGrid->addWidget(m_pOffset, 4, 1);
    pGrid->addWidget(m_pSmoothingLabel, 5, 0);
    pGrid->addWidget(m_pSmoothing, 5, 1);
    pGrid->addWidget(m_pThresholdLabel, 6, 0);
    pGrid->addWidget(m_pThreshold, 6, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Makeup gain [dB]")), 7, 0);
    pGrid->addWidget(m_pMakeup, 7, 1);
    // This makes the row's widget the Qt parent of the group, so the controls are freed with the
    // tab's widgets and not by this object.
    pRow->addWidget(m_pGroup);

    connect(m_pAttack, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetCompressorChannelBase::updateAttack);
    connect(m_pRelease, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetCompressorChannelBase::updateRelease);
    connect(m_pRatio, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetCompressorChannelBase::updateRatio);
    // The bound box writes the flag first (its own connection is older).
    connect(m_pAuto, &QCheckBox::toggled, this, &WidgetCompressorChannelBase::onAutoThresholdClicked);
    // The smoothing box writes the constant; the rate the writers use
    // follows it.
    connect(m_pSmoothing, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double dRate) {
        TovixAlgCoreFieldStore(&m_s.pfSmoothingdBps[m_iChannel], float(dRate));
    });
    // toggled has not fired yet, so the starting state is set by hand. onAutoThresholdClicked
    // cannot serve here: it calls a pure virtual method, and the derived part does not exist yet.
    enableThresholdControls(m_s.pbAuto[c] != 0);
}

void WidgetCompressorChannelBase::enableThresholdControls(bool bAuto)
{
    m_pThresholdLabel->setEnabled(!bAuto);
    m_pThreshold->setEnabled(!bAuto);
    m_pOffsetLabel->setEnabled(bAuto);
    m_pOffset->setEnabled(bAuto);
    m_pSmoothingLabel->setEnabled(bAuto);
    m_pSmoothing->setEnabled(bAuto);
}

// Stores the time in ms, which the ini text is written from, and the step derived from it. The
// level, frame shift and sample rate used are the copies taken when the channel was built.
void WidgetCompressorChannelBase::updateAttack(double dMs)
{
    const int c = m_iChannel;
    TovixAlgCoreFieldStore(&m_s.pfAttackMs[c], float(dMs));
    TovixAlgCoreFieldStore(&m_s.pfAttack[c], TovixAlgCoreCommonCompressorStepFromMs(float(dMs), m_s.fMinimumLevel,
                                                                                   m_s.iFrameshift, m_s.fSampleRate));
}

// Without the first store the ini text would keep the old release time; without the second the old
// step would stay in force.
void WidgetCompressorChannelBase::updateRelease(double dMs)
{
    const int c = m_iChannel;
    TovixAlgCoreFieldStore(&m_s.pfReleaseMs[c], float(dMs));
    TovixAlgCoreFieldStore(&m_s.pfRelease[c], TovixAlgCoreCommonCompressorStepFromMs(float(dMs), m_s.fMinimumLevel,
                                                                                    m_s.iFrameshift, m_s.fSampleRate));
}

void WidgetCompressorChannelBase::updateRatio(double dRatio)
{
    if (dRatio < 1.0)  // the box's minimum; a ratio below 1 would expand without bound
        return;
    // The ratio is kept as entered and as its reciprocal: 4 gives pfRatioX 4 and pfRatio 0.25. The
    // check above also keeps zero out of the division.
    TovixAlgCoreFieldStore(&m_s.pfRatioX[m_iChannel], float(dRatio));
    TovixAlgCoreFieldStore(&m_s.pfRatio[m_iChannel], float(1.0 / dRatio));
}

void WidgetCompressorChannelBase::onAutoThresholdClicked(bool bOn)
{
    autoThresholdSwitched(bOn);
    enableThresholdControls(bOn);
}

// ------------------------------------------------------------ time domain

WidgetCompressorChannel::WidgetCompressorChannel(tTovixAlgCoreCommonCompressor* ps, QHBoxLayout* pRow, int iChannel)
    : WidgetCompressorChannelBase(Fields{ps->pfAttack, ps->pfAttackMs, ps->pfRelease, ps->pfReleaseMs, ps->pfRatio,
                                         ps->pfRatioX, ps->pfSmooth, ps->pfSmoothingdBps, ps->pfThresholdOffset,
                                         ps->pfMakeUpGain, &ps->pfThreshold[iChannel], ps->pbAutoThreshold,
                                         ps->fMinimumLevel, ps->iFrameshift, ps->fSampleRate},
                                  pRow, iChannel),
      m_psCompressor(ps)
{
}

// On starts pfAutoThreshold at the present side-chain level, off writes the box's value back: with
// the side chain at -32 and the box at -20, they store -32 and -20. The write on switching off is
// needed because the box itself has not changed, so no valueChanged signal would bring it.
void WidgetCompressorChannel::autoThresholdSwitched(bool bOn)
{
    const int c = m_iChannel;
    if (bOn)
        TovixAlgCoreFieldStore(&m_psCompressor->pfAutoThreshold[c],
                               TovixAlgCoreFieldLoad(&m_psCompressor->pfSideChaindB[c]));
    else
        TovixAlgCoreFieldStore(&m_psCompressor->pfThreshold[c], float(thresholdBox()->value()));
}

// ------------------------------------------------------- frequency domain

WidgetCompressorFdChannel::WidgetCompressorFdChannel(tTovixAlgCoreCommonCompressorFd* ps, QHBoxLayout* pRow,
                                                     int iChannel)
    : WidgetCompressorChannelBase(Fields{ps->pfAttack, ps->pfAttackMs, ps->pfRelease, ps->pfReleaseMs, ps->pfRatio,
                                         ps->pfRatioX, ps->pfSmooth, ps->pfSmoothingdBps, ps->pfThresholdOffset,
                                         ps->pfMakeUpGain,
                                         // The row belongs to the processing thread
                                         // (updateThreshold asks for it): the box shows
                                         // and keeps the channel's manual threshold.
                                         &ps->pfThresholdChannel[iChannel],
                                         ps->pbAutoThreshold, ps->fMinimumLevel, ps->iFrameshift, ps->fSampleRate},
                                  pRow, iChannel),
      m_psCompressor(ps)
{
    // Works beside the box's own binding: the box keeps pfThresholdChannel, this slot asks for the
    // row. The value was set in the base constructor, so building sends no request.
    connect(thresholdBox(), QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetCompressorFdChannel::updateThreshold);
}

void WidgetCompressorFdChannel::updateThreshold(double dThreshold)
{
    TovixAlgCoreCommonCompressorFdRequestThreshold(m_psCompressor, m_iChannel, float(dThreshold));
}

// Unlike the time-domain class, this one copies no level itself. Switching off sends the shown
// threshold again, since an unchanged box emits nothing.
void WidgetCompressorFdChannel::autoThresholdSwitched(bool bOn)
{
    // Both take effect at the next frame (the rows are the processing
    // thread's).
    if (bOn)
        TovixAlgCoreCommonCompressorFdRequestAutoSeed(m_psCompressor, m_iChannel);
    else
        updateThreshold(thresholdBox()->value());
}

// ------------------------------------------------------------------ tabs

TabAlgoStructureTovixCommonAudioEffectsCompressor::TabAlgoStructureTovixCommonAudioEffectsCompressor(
    tTovixAlgCoreCommonCompressor* psCompressor, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_audio_effects_compressor.html")),
      m_psCompressor(psCompressor)
{
    // psCompressor must not be null, as its channel count is read below. buildTab has to run
    // before the loop because it supplies pRow; zero channels leave an empty scroll area.
    QHBoxLayout* pRow = nullptr;
    buildTab(this, &m_pScroll, &pRow);
    for (int c = 0; c < psCompressor->iNumChannels; ++c)
        m_channels.append(new WidgetCompressorChannel(psCompressor, pRow, c));
}

TabAlgoStructureTovixCommonAudioEffectsCompressor::~TabAlgoStructureTovixCommonAudioEffectsCompressor()
{
    // The channel objects have no Qt parent, so they are deleted here, before the QWidget base
    // frees the groups. Qt drops a channel's connections with it, so later control signals cannot
    // reach it.
    qDeleteAll(m_channels);
}

TabAlgoStructureTovixCommonCompressor::TabAlgoStructureTovixCommonCompressor(
    tTovixAlgCoreCommonCompressorFd* psCompressor, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_compressor.html")),
      m_psCompressor(psCompressor)
{
    QHBoxLayout* pRow = nullptr;
    buildTab(this, &m_pScroll, &pRow);
    // Subbands get no controls of their own; the one threshold box of a channel serves its whole
    // row.
    for (int c = 0; c < psCompressor->iNumChannels; ++c)
        m_channels.append(new WidgetCompressorFdChannel(psCompressor, pRow, c));
}

TabAlgoStructureTovixCommonCompressor::~TabAlgoStructureTovixCommonCompressor()
{
    qDeleteAll(m_channels);
}
