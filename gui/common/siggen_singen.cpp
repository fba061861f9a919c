/*
 * Builds the sine generator's settings page over the fields of a module structure and writes the
 * same fields out as an INI section. Both work directly on that structure: bound controls receive
 * the addresses of its fields, while the slots store the switches and derive ranges, labels and
 * visibility from it. The constructor creates one grid row per channel and appends its controls to
 * lists, so index i means the same channel in each list and in the module's arrays. Slots and
 * handleUpdateRequest loop over iNumChannels, which must therefore stay at the count the page was
 * built with.
 */
#include "gui/common/siggen_singen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "core/common/siggen_singen.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "gui/common/siggen_page.h"
#include "ini/ini_param_text.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

namespace
{

const tTovixAlgCoreParamTable* singenTable(int iIndex)
{
    return TovixAlgCoreCommonSiggenSingenGetType()->ppsTables[iIndex];
}

// A null from the memory manager is replaced by the type's own key; QString::fromUtf8 would turn
// it into an empty string and leave the section without a name.
QString moduleKey(const tTovixAlgCoreCommonSiggenSingen* ps)
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    return QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSiggenSingenGetType()->pcKey);
}

}  // namespace

// Puts the section together in a fixed order: header, switches, then one block per channel. Each
// parameter is handed to the writer as the address of its field, which is why the writer also gets
// the structure and both tables. With a key of 10 characters the switches' values start at 4 + 10
// + 23 = 37.
QString TovixAlgstructCommonSiggenSingen::generateIniText() const
{
    const tTovixAlgCoreCommonSiggenSingen* ps = m_psSingen;
    const QString indent = QStringLiteral("    ");
    const IniParamWriter w({singenTable(0), singenTable(1)}, ps, moduleKey(ps));
    const QString lineEnd = iniLineBreaks(1);
    QString text = iniSectionHeader(indent, QStringLiteral("Sinegenerator: ") + moduleKey(ps));
    // The settings' values start 23 places after the module key.
    const int iColumn = (indent + moduleKey(ps)).length() + 23;
    text += w.line(indent, &ps->bActive, iColumn);
    text += w.line(indent, &ps->bRecursionEnabled, iColumn);
    text += w.line(indent, &ps->bFramebasedEnabled, iColumn);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // The blanks after the channel index, whatever its width.
        text += iniPaddedLine(w, indent, &ps->pfPhase[i], 10);
        text += iniPaddedLine(w, indent, &ps->pfAmplitude[i], 6);
        text += iniPaddedLine(w, indent, &ps->pbFftBase[i], 8);
        text += iniPaddedLine(w, indent, &ps->pfFreq[i], 11);
        text += iniPaddedLine(w, indent, &ps->piFreqBin[i], 8);
        text += iniPaddedLine(w, indent, &ps->piFftOrder[i], 7);
        text += lineEnd;
    }
    text += lineEnd;
    return text;
}

// ------------------------------------------------------------ tab

TabAlgoStructureTovixCommonSiggenSingen::TabAlgoStructureTovixCommonSiggenSingen(
    tTovixAlgCoreCommonSiggenSingen* psSingen, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_siggen_singen.html")),
      m_psSingen(psSingen)
{
    tTovixAlgCoreCommonSiggenSingen* ps = psSingen;
    const float fs = ps->fSampleRate;
    QGridLayout* pGroupGrid = siggenGroupPage(this, tr("Sine wave"), &m_pScroll, &m_pContent);
    m_pPages = new TovixTabWidget;
    m_pPages->setPagesScroll(false);  // the page around it scrolls already
    pGroupGrid->addWidget(m_pPages, 0, 0);

    // Page "Parameters".
    QWidget* pParameters = new QWidget;
    QGridLayout* pParamGrid = new QGridLayout(pParameters);
    m_pRecursion = new QCheckBox;
    // Both boxes get their state before their signals are connected, so building the page stores
    // nothing in the module. Connected earlier, a set frame-based flag would already run its slot
    // and overwrite the old bins with -1.
    m_pRecursion->setChecked(ps->bRecursionEnabled != 0);
    m_pFramebased = new QCheckBox;
    m_pFramebased->setChecked(ps->bFramebasedEnabled != 0);
    // Can be operated only while recursion is on; stateChangedRecursionEnabled keeps to this rule
    // later.
    m_pFramebased->setEnabled(ps->bRecursionEnabled != 0);
    pParamGrid->addWidget(new QLabel(tr("Recursion:")), 0, 0);
    pParamGrid->addWidget(m_pRecursion, 0, 1);
    pParamGrid->addWidget(new QLabel(tr("Framebased recursion:")), 1, 0);
    pParamGrid->addWidget(m_pFramebased, 1, 1);
    pParamGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    connect(m_pRecursion, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCommonSiggenSingen::stateChangedRecursionEnabled);
    connect(m_pFramebased, &QCheckBox::stateChanged, this,
            &TabAlgoStructureTovixCommonSiggenSingen::stateChangedFramebasedEnabled);

    // Page "Channels".
    QWidget* pChannels = new QWidget;
    QGridLayout* pChannelGrid = new QGridLayout(pChannels);
    // These go to columns 1 to 8, since column 0 holds the channel names. "Frequency" stands
    // twice: column 4 is the editable value, column 7 the one computed from bin and order.
    const char* const pcHeaders[] = {"Fft base",      "Amplitude", "Phase",     "Frequency",
                                     "Frequency bin", "FFT Order", "Frequency", "Oscillator"};
    for (int c = 0; c < 8; ++c)
        pChannelGrid->addWidget(new QLabel(tr(pcHeaders[c])), 0, c + 1);
    const int n = ps->iNumChannels;
    for (int i = 0; i < n; ++i)
    {
        const int r = i + 1;
        pChannelGrid->addWidget(new QLabel(tr("Channel ") + QString::number(i)), r, 0);
        TovixGuiCheckBox* pFft = new TovixGuiCheckBox(QString(), &ps->pbFftBase[i]);
        connect(pFft, &QCheckBox::stateChanged, this,
                &TabAlgoStructureTovixCommonSiggenSingen::stateChangedFftbaseEnabled);
        auto floatBox = [&](float* pf, int iScale, float fMin, float fMax, const QString& suffix) {
            TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, iScale, ps->iFrameshift, fs, fMin, fMax, 0.1f);
            p->setDecimals(2);
            p->setSuffix(suffix);
            p->updateValue();
            return p;
        };
        TovixGuiSpinBox* pAmplitude =
            floatBox(&ps->pfAmplitude[i], TOVIX_SCALE_AMPLITUDE_DB, -300.0f, 300.0f, QStringLiteral(" dB"));
        TovixGuiSpinBox* pPhase = floatBox(&ps->pfPhase[i], TOVIX_SCALE_FLOAT, -360.0f, 360.0f, QStringLiteral(" deg"));
        // The limit is half the sample rate, e.g. 24000 Hz at 48000 Hz, taken once while the page
        // is built.
        TovixGuiSpinBox* pFreq = floatBox(&ps->pfFreq[i], TOVIX_SCALE_FLOAT, 0.0f, fs * 0.5f, QStringLiteral(" Hz"));
        // An order of 512 gives bins 0 to 255, so the highest bin stays just below half the sample
        // rate. valueChangedFreqBin moves this limit when the order changes.
        TovixGuiSpinBox* pBin = new TovixGuiSpinBox(&ps->piFreqBin[i], TOVIX_SCALE_INT, ps->iFrameshift, fs, 0,
                                                    ps->piFftOrder[i] / 2 - 1, 1.0f);
        pBin->updateValue();
        // Orders from 2: an order of 0 would have no bins (the module keeps
        // such a channel silent).
        TovixGuiSpinBox* pOrder = new TovixGuiSpinBox(&ps->piFftOrder[i], TOVIX_SCALE_POWER_OF_TWO, ps->iFrameshift,
                                                      fs, 2, 1048576, 1.0f);
        pOrder->updateValue();
        // Connected only after updateValue: the slot visits all channels in m_bin and
        // m_frequencyLabel, which are still incomplete inside this loop, so a signal arriving now
        // would index past their ends.
        connect(pBin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonSiggenSingen::valueChangedFreqBin);
        connect(pOrder, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                &TabAlgoStructureTovixCommonSiggenSingen::valueChangedFreqBin);
        QLabel* pFreqLabel = new QLabel(binFrequencyText(i));
        QLabel* pOsc = new QLabel(QString::number(ps->piOscIdx[i]));
        pChannelGrid->addWidget(pFft, r, 1);
        pChannelGrid->addWidget(pAmplitude, r, 2);
        pChannelGrid->addWidget(pPhase, r, 3);
        pChannelGrid->addWidget(pFreq, r, 4);
        pChannelGrid->addWidget(pBin, r, 5);
        pChannelGrid->addWidget(pOrder, r, 6);
        pChannelGrid->addWidget(pFreqLabel, r, 7);
        pChannelGrid->addWidget(pOsc, r, 8);
        m_fftBase.append(pFft);
        m_amplitude.append(pAmplitude);
        m_phase.append(pPhase);
        m_frequency.append(pFreq);
        m_bin.append(pBin);
        m_order.append(pOrder);
        m_frequencyLabel.append(pFreqLabel);
        m_oscillator.append(pOsc);
        // The label must already sit in the grid: setVisible(true) on a widget without a parent
        // would open it as a window of its own.
        pOsc->setVisible(ps->bRecursionEnabled == 0);
        // Uses the lists at index i, so it has to follow the appends.
        enableChannel(i);
    }
    m_pReset = new QPushButton(tr("Reset"));
    connect(m_pReset, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonSiggenSingen::resetCounter);
    pChannelGrid->addWidget(m_pReset, n + 1, 0);
    pChannelGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), n + 2, 0);
    // The argument is ignored. This sets the initial visibility in all rows and needs the complete
    // lists.
    stateChangedFftbaseEnabled(0);

    m_pPages->addTab(pParameters, tr("Parameters"));
    m_pPages->addTab(pChannels, tr("Channels"));
    m_pPages->setCurrentIndex(1);
}

// The frequency is bin * sample rate / order: bin 10 of order 512 at 48000 Hz gives "937.5 Hz". An
// order of 0 yields "0 Hz" instead of a division by zero.
QString TabAlgoStructureTovixCommonSiggenSingen::binFrequencyText(int i) const
{
    const tTovixAlgCoreCommonSiggenSingen* ps = m_psSingen;
    const int iOrder = ps->piFftOrder[i];
    const float f = iOrder != 0 ? static_cast<float>(ps->piFreqBin[i]) * ps->fSampleRate / static_cast<float>(iOrder)
                                : 0.0f;
    return QString::number(static_cast<double>(f), 'g', 6) + QStringLiteral(" Hz");
}

// A non-zero pbExtConActive locks the channel's value boxes, as something else drives them. The
// FFT base box is left usable.
void TabAlgoStructureTovixCommonSiggenSingen::enableChannel(int i)
{
    const bool bFree = TovixAlgCoreFieldLoad(&m_psSingen->pbExtConActive[i]) == 0;
    m_amplitude[i]->setEnabled(bFree);
    m_phase[i]->setEnabled(bFree);
    m_frequency[i]->setEnabled(bFree);
    m_bin[i]->setEnabled(bFree);
    m_order[i]->setEnabled(bFree);
}

// Reloads the oscillator labels and value boxes whatever the path says, and renews the locks,
// since outside control can begin or end while the page is open. The check boxes are not touched
// here.
void TabAlgoStructureTovixCommonSiggenSingen::handleUpdateRequest(const QString& path)
{
    (void)path;
    for (int i = 0; i < m_psSingen->iNumChannels; ++i)
    {
        m_oscillator[i]->setText(QString::number(TovixAlgCoreFieldLoad(&m_psSingen->piOscIdx[i])));
        m_amplitude[i]->updateValue();
        m_phase[i]->updateValue();
        m_frequency[i]->updateValue();
        m_bin[i]->updateValue();
        m_order[i]->updateValue();
        enableChannel(i);
    }
}

// Serves bin and order boxes alike. The signal does not tell which channel changed, so all are
// refreshed, from the module's fields and not from the boxes.
void TabAlgoStructureTovixCommonSiggenSingen::valueChangedFreqBin()
{
    for (int i = 0; i < m_psSingen->iNumChannels; ++i)
    {
        // Lowering the maximum can clamp the bin: going from order 1024 to 256 turns bin 300 into
        // 127. That emits valueChanged and enters this slot again, which ends because the new
        // limit already holds. The label comes afterwards so that it follows the clamped bin.
        m_bin[i]->setMaximum(static_cast<double>(m_psSingen->piFftOrder[i] / 2 - 1));
        m_frequencyLabel[i]->setText(binFrequencyText(i));
    }
}

void TabAlgoStructureTovixCommonSiggenSingen::stateChangedRecursionEnabled(int iState)
{
    // Qt reports a checked box as 2, so the state is reduced to 0 or 1 before it is stored.
    TovixAlgCoreFieldStore(&m_psSingen->bRecursionEnabled, iState != 0 ? 1 : 0);
    m_pFramebased->setEnabled(iState != 0);
    for (QLabel* pLabel : m_oscillator)
        pLabel->setVisible(iState == 0);
}

void TabAlgoStructureTovixCommonSiggenSingen::stateChangedFramebasedEnabled(int iState)
{
    // The mode goes in before the old bins are invalidated; the other way round, a frame in
    // between could rebuild for the previous mode. The value -1 differs from any bin the boxes
    // offer, as those start at 0.
    TovixAlgCoreFieldStore(&m_psSingen->bFramebasedEnabled, iState != 0 ? 1 : 0);
    // A changed bin makes the next frame in recursion mode rebuild the
    // oscillators for the new mode.
    for (int i = 0; i < m_psSingen->iNumChannels; ++i)
        TovixAlgCoreFieldStore(&m_psSingen->piFreqBinOld[i], -1);
}

// Each row shows either bin, order and computed frequency, or the directly editable frequency.
// Hidden controls keep their values, so switching back loses nothing.
void TabAlgoStructureTovixCommonSiggenSingen::stateChangedFftbaseEnabled(int iState)
{
    (void)iState;
    // The boxes' states: their flags are written after this signal.
    for (int i = 0; i < m_psSingen->iNumChannels; ++i)
    {
        const bool bFft = m_fftBase[i]->isChecked();
        m_bin[i]->setVisible(bFft);
        m_order[i]->setVisible(bFft);
        m_frequencyLabel[i]->setVisible(bFft);
        m_frequency[i]->setVisible(!bFft);
    }
}

// Only raises the request flag; nothing here clears it or waits for the restart.
void TabAlgoStructureTovixCommonSiggenSingen::resetCounter()
{
    TovixAlgCoreFieldStore(&m_psSingen->bReset, 1);
}
