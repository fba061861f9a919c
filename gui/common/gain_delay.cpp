/*
 * Lets a user view and edit per-channel gain, delay and inversion of a running module, and writes
 * the same settings out as INI text. The page builds one group box per gain channel; each box
 * reads its start values through refresh() and from then on stores every edit straight into the
 * module's arrays. Nothing is cached between the two sides: a later update request makes the boxes
 * read the arrays again. The INI writer reads the module directly and does not need the page. The
 * module structures are borrowed, so they must outlive the widgets that point at them.
 */
#include "gui/common/gain_delay.h"
#include "ini/ini_line_break.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/common/delay.h"
#include "core/common/gain.h"
#include "core/common/gain_delay.h"
#include "core/runtime/maths.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_param_text.h"

namespace
{

// Numbers of the section: two decimals right-aligned in six characters.
const int kWidth = 6, kDecimals = 2;

// The delay and gain sub-modules have their per-channel arrays looked up in the first table of
// their type, whereas the enclosing module's writer below is given two tables.
const tTovixAlgCoreParamTable* firstTable(const tTovixAlgCoreModuleType* psType)
{
    return psType->ppsTables[0];
}

}  // namespace

// ---------------------------------------------------------------- INI section

QString TovixAlgstructCommonGainDelay::writeGainDelayIniSection(QString qIndent, QString qPrefix) const
{
    const tTovixAlgCoreCommonGainDelay* ps = m_psGainDelay;
    // Without a module the section is an empty string, so a caller can append the result
    // unconditionally.
    if (ps == nullptr)
        return QString();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString qKey = QString::fromUtf8(pcKey != nullptr ? pcKey : "unknown");
    const QString P = qPrefix.isEmpty() ? qKey : qPrefix + QLatin1Char(' ') + qKey;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonGainDelayGetType();
    // Parameters are identified by the address of the field, so each call below has to pass a
    // pointer into the structure that its writer was built with, or into an array belonging to it.
    // That is why the delay and gain lines need writers of their own, with the same prefix P.
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, ps, P);
    // Channel lines: the key (index right-justified to two places), six
    // blanks, then "= ".
    const QString channelEquals = QStringLiteral("      = ");

    QString text;
    text += qIndent + QStringLiteral("% --- Module activation ") + kCrLf;
    text += w.line(qIndent, &ps->bActive) + kCrLf;
    text += qIndent + QStringLiteral("% --- Gain enabled") + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bGainEnabled, 6) + kCrLf;
    text += qIndent + QStringLiteral("% --- Delay enabled") + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->bDelayEnabled, 5) + kCrLf;
    text += qIndent + QStringLiteral("% --- Inversion enabled") + kCrLf;
    text += w.line(qIndent, &ps->bInversionEnabled) + kCrLf;
    text += qIndent + QStringLiteral("% --- Maximum delay in ms") + kCrLf;
    text += iniPaddedLine(w, qIndent, &ps->fMaxDelayInMs, 2, w.fixed(&ps->fMaxDelayInMs, kWidth, kDecimals)) + kCrLf;

    text += qIndent + QStringLiteral("% --- Delays per channel in ms") + kCrLf;
    // The per-channel delays depend only on the delay line being there, not on bDelayEnabled, so a
    // delay that is switched off keeps its values in the text. Without a delay line the heading
    // stands alone.
    if (ps->psDelay != nullptr)
    {
        const IniParamWriter wDelay(firstTable(TovixAlgCoreCommonDelayGetType()), ps->psDelay, P);
        for (int c = 0; c < ps->psDelay->iNumChannels; ++c)
            text += qIndent + wDelay.key(&ps->psDelay->pfChannelSpecDelayInMs[c]) + channelEquals +
                    wDelay.fixed(&ps->psDelay->pfChannelSpecDelayInMs[c], kWidth, kDecimals) + kCrLf;
    }
    text += kCrLf;
    // Unlike the delays, the gains are left out together with their heading when the gain is
    // disabled.
    if (ps->bGainEnabled && ps->psGain != nullptr)
    {
        const IniParamWriter wGain(firstTable(TovixAlgCoreCommonGainGetType()), ps->psGain, P);
        text += qIndent + QStringLiteral("% --- Gains per channel in dB") + kCrLf;
        for (int c = 0; c < ps->psGain->iNumChannels; ++c)
            text += qIndent + wGain.key(&ps->psGain->pfGains[c]) + channelEquals +
                    wGain.fixed(&ps->psGain->pfGains[c], kWidth, kDecimals) + kCrLf;
        text += kCrLf;
    }
    // The flag array may be missing even when inversion is enabled, so both are checked. This loop
    // runs over the module's own channel count, not that of a sub-module.
    if (ps->bInversionEnabled && ps->pbInversionActive != nullptr)
    {
        for (int c = 0; c < ps->iNumChannels; ++c)
            text += qIndent + w.key(&ps->pbInversionActive[c]) + channelEquals + w.value(&ps->pbInversionActive[c]) +
                    kCrLf;
        text += kCrLf;
    }
    return text;
}

// ---------------------------------------------------------------- channel

WidgetCommonGainDelay::WidgetCommonGainDelay(int iChannel, float fSampleRate, tTovixAlgCoreCommonGain* psGain,
                                             tTovixAlgCoreCommonDelay* psDelay, unsigned char* pbInversion,
                                             QWidget* pParent)
    : QGroupBox(QStringLiteral("Output %1").arg(iChannel), pParent),
      m_iChannel(iChannel),
      m_fSampleRate(fSampleRate),
      m_psGain(psGain),
      m_psDelay(psDelay)
{
    setObjectName(QStringLiteral("GainDelayChannel%1").arg(iChannel));
    QGridLayout* pGrid = new QGridLayout(this);
    // Counts the columns actually used, so leaving out the delay or the inversion leaves no gap,
    // and the expanding spacer at the end lands in the first free column and keeps the controls to
    // the left.
    int iColumn = 0;
    QLabel* pGainLabel = new QLabel(QStringLiteral("Gain in dB: "), this);
    pGainLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pGrid->addWidget(pGainLabel, 0, iColumn++);
    m_pGain = new QDoubleSpinBox(this);
    m_pGain->setObjectName(QStringLiteral("Gain"));
    m_pGain->setRange(-300.0, 300.0);
    m_pGain->setSingleStep(1.0);
    m_pGain->setDecimals(2);
    pGrid->addWidget(m_pGain, 0, iColumn++);
    if (m_psDelay != nullptr)
    {
        QLabel* pDelayLabel = new QLabel(QStringLiteral("Delay in ms: "), this);
        pDelayLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pGrid->addWidget(pDelayLabel, 0, iColumn++);
        m_pDelay = new QDoubleSpinBox(this);
        m_pDelay->setObjectName(QStringLiteral("Delay"));
        m_pDelay->setSingleStep(1.0);
        m_pDelay->setDecimals(2);
        // The upper limit is the line's capacity in ms: 4800 samples at 48000 Hz give 100 ms. The
        // range is set before the size is fixed because the size hint depends on the longest text
        // the range allows.
        m_pDelay->setRange(0.0, double(m_psDelay->iMaxDelay) / double(fSampleRate) * 1000.0);
        m_pDelay->setFixedSize(m_pDelay->sizeHint());
        pGrid->addWidget(m_pDelay, 0, iColumn++);
    }
    if (pbInversion != nullptr)
    {
        QLabel* pInversionLabel = new QLabel(QStringLiteral("Inversion: "), this);
        pInversionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pGrid->addWidget(pInversionLabel, 0, iColumn++);
        // The check box receives the address of the flag itself, so no slot is connected for it
        // here and refresh() does not touch it.
        m_pInversion = new TovixGuiCheckBox(QString(), pbInversion, this);
        m_pInversion->setObjectName(QStringLiteral("Inversion"));
        pGrid->addWidget(m_pInversion, 0, iColumn++);
    }
    pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, iColumn);
    // Values first, connections after: building the page writes nothing.
    refresh();
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &WidgetCommonGainDelay::updateGain);
    if (m_pDelay != nullptr)
        connect(m_pDelay, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &WidgetCommonGainDelay::updateDelay);
}

// The delay is shown from the samples in use, not from the ms value as typed. At 48000 Hz an entry
// of 2.10 ms becomes 100 samples, which a refresh shows as 2.08.
void WidgetCommonGainDelay::refresh()
{
    // The boxes round to two decimals: a refresh that wrote its shown values
    // back would change the module's values slightly, so it writes nothing.
    const QSignalBlocker gainBlocker(m_pGain);
    // m_pDelay may be null here; QSignalBlocker accepts a null object and then does nothing.
    const QSignalBlocker delayBlocker(m_pDelay);
    // The stored gain is a linear factor: 1 shows as 0 dB and 0.5 as -6.02 dB. A factor of 0 gives
    // minus infinity, which the box limits to its minimum of -300.
    m_pGain->setValue(20.0 * std::log10(double(m_psGain->pfGains[m_iChannel])));
    if (m_pDelay != nullptr)
        m_pDelay->setValue(double(m_psDelay->piChannelSpecDelayInSamples[m_iChannel]) / double(m_fSampleRate) *
                           1000.0);
}

void WidgetCommonGainDelay::updateGain(double dGainInDb)
{
    // Inverse of the conversion in refresh(): -20 dB is stored as 0.1.
    TovixAlgCoreFieldStore(&m_psGain->pfGains[m_iChannel], TovixAlgCoreMathDbToLinear(float(dGainInDb)));
}

void WidgetCommonGainDelay::updateDelay(double dDelayInMs)
{
    if (m_psDelay == nullptr)
        return;
    // Truncated to whole samples, below the capacity.
    int iSamples = int(m_fSampleRate * float(dDelayInMs) / 1000.0f);
    if (iSamples < 0)
        iSamples = 0;
    // The largest usable delay is one sample less than the capacity, while the box's range reaches
    // the full capacity. With 4800 samples at 48000 Hz an entry of 100 ms gives 4800 and is stored
    // as 4799.
    if (iSamples >= m_psDelay->iMaxDelay)
        iSamples = m_psDelay->iMaxDelay - 1;
    // Two separate stores: the samples are what refresh() shows, the ms value is what the INI
    // section writes. Both must be kept up to date here.
    TovixAlgCoreFieldStore(&m_psDelay->piChannelSpecDelayInSamples[m_iChannel], iSamples);
    TovixAlgCoreFieldStore(&m_psDelay->pfChannelSpecDelayInMs[m_iChannel], float(dDelayInMs));
}

// ---------------------------------------------------------------- page

TabAlgoStructureTovixCommonGainDelay::TabAlgoStructureTovixCommonGainDelay(tTovixAlgCoreCommonGain* psGain,
                                                                           tTovixAlgCoreCommonDelay* psDelay,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_gaindelay.html")),
      m_psGain(psGain),
      m_psDelay(psDelay),
      m_psGainDelay(nullptr),
      m_fSampleRate(psDelay != nullptr ? psDelay->fSampleRate : 0.0f),
      m_bInversion(false)
{
    // Without a delay line the sample rate is 0; it is never divided by, since the channels then
    // create no delay box.
    build();
}

// psGainDelay is read in the initialiser list and must not be null, though its gain and delay
// pointers may be. The pointers and the inversion choice are taken once, so the page keeps the
// layout it was built with.
TabAlgoStructureTovixCommonGainDelay::TabAlgoStructureTovixCommonGainDelay(tTovixAlgCoreCommonGainDelay* psGainDelay,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_gaindelay.html")),
      m_psGain(psGainDelay->psGain),
      m_psDelay(psGainDelay->psDelay),
      m_psGainDelay(psGainDelay),
      m_fSampleRate(psGainDelay->fSampleRate),
      m_bInversion(psGainDelay->bInversionEnabled != 0 && psGainDelay->pbInversionActive != nullptr)
{
    build();
}

void TabAlgoStructureTovixCommonGainDelay::build()
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pLayout->addWidget(pScroll);
    QWidget* pContent = new QWidget(pScroll);
    m_pContentLayout = new QVBoxLayout(pContent);
    pScroll->setWidget(pContent);

    // A missing gain module and one with no channels end the same way: a single label, and an
    // empty channel list for later updates to walk over.
    if (m_psGain == nullptr || m_psGain->iNumChannels < 1)
    {
        m_pNoChannels = new QLabel(QStringLiteral("- No output channels available -"), pContent);
        m_pContentLayout->addWidget(m_pNoChannels);
    }
    else
    {
        for (int c = 0; c < m_psGain->iNumChannels; ++c)
        {
            // A delay line of fewer channels has no controls for the others.
            tTovixAlgCoreCommonDelay* psDelay =
                (m_psDelay != nullptr && c < m_psDelay->iNumChannels) ? m_psDelay : nullptr;
            // Indexed by the gain's channel number, so the flag array needs at least as many
            // entries as the gain has channels.
            unsigned char* pbInversion = m_bInversion ? &m_psGainDelay->pbInversionActive[c] : nullptr;
            WidgetCommonGainDelay* pChannel =
                new WidgetCommonGainDelay(c, m_fSampleRate, m_psGain, psDelay, pbInversion, pContent);
            m_pContentLayout->addWidget(pChannel);
            m_channels.append(pChannel);
        }
    }
    // Takes up the spare height, so a few channels stay at the top instead of being stretched.
    m_pContentLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void TabAlgoStructureTovixCommonGainDelay::handleUpdateRequest(QString)
{
    for (WidgetCommonGainDelay* pChannel : m_channels)
        pChannel->refresh();
}
