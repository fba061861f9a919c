/*
 * Turns the breathing mask's equaliser and mixer parameters into ini text and builds the Qt pages
 * that edit them. The text side goes from the equaliser object to the mixer object, which walks
 * the input/output matrix twice, first for the switches and then for the gains. On the GUI side,
 * bound controls write straight into the core struct, and the mixer page then calls commitMatrix
 * to publish the result. Pages are built before the overview, because the overview's buttons take
 * the page pointers. Inputs are the first matrix index and outputs the second, with loudspeakers
 * placed before radio uplinks.
 */
#include "gui/speechenh/breathmask/eq.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "app/widgets/scroll_page.h"
#include "core/runtime/module_type.h"
#include "core/runtime/types.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/eqmixer.h"
#include "gui/common/fd_equalizer.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

typedef tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer tMix;

// The key of the element with its last number n left-justified to w
// characters.
QString keyWithNumber(const IniParamWriter& w, const void* pvElement, int n, int iWidth)
{
    // The padding goes behind the key and depends on the digits of n: with a width of 6, n = 3
    // gets five blanks and n = 12 gets four. When the number already fills the width, as 12 does
    // with a width of 1, the key comes back unchanged.
    const int iBlanks = iWidth - QString::number(n).size();
    return iBlanks > 0 ? w.key(pvElement) + QString(iBlanks, QLatin1Char(' ')) : w.key(pvElement);
}

QString gainText(float fLinear)
{
    // Gains are amplitudes, hence the factor 20: 1.0 becomes "0.00" and 0.5 becomes "-6.02".
    // QString::number ignores the locale, so the decimal sign stays a point.
    return QString::number(20.0 * std::log10(static_cast<double>(fLinear)), 'f', 2);
}

}  // namespace

// ------------------------------------------------------------ mixer object

QString TovixAlgstructSpeechenhBreathmaskSigenhEqMixer::generateIniText() const
{
    // The text reflects the struct at the moment of the call. Every key is looked up by the
    // address of its field, so the pointers handed to the writer must point into this struct's own
    // arrays and not to copies of the values.
    const tMix* ps = m_ps;
    const QString I = QStringLiteral("      ");
    const QString crlf = iniLineBreaks(1);
    // These counts also give the index offsets used below. Radio uplink u sits at output L + u,
    // radio downlink r at input M + r and TTS input t at input M + R + t.
    const int L = ps->iNumLspOut, U = ps->iNumRadioOut, M = ps->iNumMicIn, R = ps->iNumRadioIn, T = ps->iNumTtsIn;
    auto flag = [](T_BOOL b) { return iniBoolText(b != 0); };
    QString text;
    // 1.
    const IniParamWriter w(TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerGetType()->ppsTables[0], ps);
    text += iniSectionHeader(I, QStringLiteral("Mixer module activation"));
    text += w.line(I, &ps->bActive) + crlf;
    // 2.
    text += iniSectionHeader(I, QStringLiteral("Activations of the output channels (set to 'true' or 'false'"));
    text += crlf;
    // 3.
    for (int i = 0; i < L; ++i)
        text += I + keyWithNumber(w, &ps->pbOutActive[i], i, 2) +
                (i == 0 ? QStringLiteral("           = ") : QStringLiteral("            = ")) +
                flag(ps->pbOutActive[i]) + crlf;
    // 4.
    for (int u = 0; u < U; ++u)
        text += I + keyWithNumber(w, &ps->pbOutActive[L + u], u, 5) + QStringLiteral("        = ") +
                flag(ps->pbOutActive[L + u]) + crlf + crlf;
    // 5. / 7.  Six groups, input by input, output by output.
    struct Group
    {
        // The first index and the count describe one contiguous run of inputs; a count of zero
        // makes the group write no lines.
        int iFirstIn, iNumIn;   // inputs of the group
        int iKind;              // 0 microphone, 1 radio downlink, 2 TTS
        bool bUplink;           // outputs: loudspeakers or radio uplinks
    };
    // The order of the entries is the order of the text: all loudspeaker pairs first, by kind of
    // input, then the radio uplink pairs in the same order. With M = 2, R = 1 and T = 1 the input
    // runs start at 0, 2 and 3.
    const Group groups[6] = {{0, M, 0, false},     {M, R, 1, false}, {M + R, T, 2, false},
                             {0, M, 0, true},      {M, R, 1, true},  {M + R, T, 2, true}};
    // One routine writes both matrices, so switches and gains come out in the same pair order. The
    // flag selects the field, the value format and small differences in the blanks.
    auto matrix = [&](bool bGain) {
        QString lines;
        for (const Group& g : groups)
            for (int n = 0; n < g.iNumIn; ++n)
            {
                // Here j and i are indices over the whole matrix, while n and o count within the
                // group. The key is padded by n, but the fields are addressed with j and i; mixing
                // them up would pair a key with another channel's value.
                const int j = g.iFirstIn + n;
                const int iFirstOut = g.bUplink ? L : 0, iNumOut = g.bUplink ? U : L;
                for (int o = 0; o < iNumOut; ++o)
                {
                    const int i = iFirstOut + o;
                    int iWidth = 0;
                    QString sep;
                    const bool bRadio = g.iKind == 1;
                    if (g.bUplink)
                    {
                        // The padding mostly shrinks by one once the output number has two digits,
                        // which makes up for the longer key. The microphone switches are the
                        // exception and keep 6 for every uplink.
                        if (bRadio)
                            iWidth = o >= 10 ? 1 : 2;
                        else if (g.iKind == 0)
                            iWidth = (bGain && o >= 10) ? 5 : 6;
                        else
                            iWidth = o >= 10 ? 5 : 6;
                        sep = bGain ? QStringLiteral("= ") : QStringLiteral(" = ");
                    }
                    else if (i == 0)
                    {
                        // The blanks are fixed per output and kind of input, not measured from the
                        // key, so a renamed key in the parameter table moves its equals sign.
                        // Microphone 0 to loudspeaker 0, for example, gets five blanks after the
                        // key and then two more before the sign in the switch section.
                        iWidth = bRadio ? 2 : 6;
                        sep = bGain ? QStringLiteral(" = ") : QStringLiteral("  = ");
                    }
                    else if (i == 1)
                    {
                        iWidth = bRadio ? 2 : 6;
                        sep = bGain ? QStringLiteral("  = ") : QStringLiteral("   = ");
                    }
                    else
                    {
                        iWidth = bRadio ? (i >= 10 ? 1 : 2) : (i >= 10 ? 5 : 6);
                        if (bGain)
                            sep = bRadio ? QStringLiteral("    = ") : QStringLiteral("  = ");
                        else
                            sep = bRadio ? QStringLiteral("     = ") : QStringLiteral("   = ");
                    }
                    // Only the address is needed here, to find the key; the value itself is read
                    // separately below. Both arrays are indexed input first.
                    const void* pv = bGain ? static_cast<const void*>(&ps->ppfInToOutGain[j][i])
                                           : static_cast<const void*>(&ps->ppbInToOutActive[j][i]);
                    const QString value =
                        bGain ? gainText(ps->ppfInToOutGain[j][i]) : flag(ps->ppbInToOutActive[j][i]);
                    lines += I + keyWithNumber(w, pv, n, iWidth) + sep + value + crlf;
                }
            }
        return lines;
    };
    text += matrix(false);
    // 6.
    text += iniSectionHeader(I, QStringLiteral("Gain of each input / output channel combination"));
    text += crlf;
    text += matrix(true);
    return text;
}

// ---------------------------------------------------- equaliser object

TovixAlgstructSpeechenhBreathmaskSigenhEq::TovixAlgstructSpeechenhBreathmaskSigenhEq(
    tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps)
{
    // Flag and pointer must both be set. Otherwise no mixer object exists, mixer() returns null
    // and the ini text is empty.
    if (ps->bMixerEnabled && ps->psMixer != nullptr)
        m_pMixer.reset(new TovixAlgstructSpeechenhBreathmaskSigenhEqMixer(ps->psMixer));
}

TovixAlgstructSpeechenhBreathmaskSigenhEq::~TovixAlgstructSpeechenhBreathmaskSigenhEq() = default;

QString TovixAlgstructSpeechenhBreathmaskSigenhEq::generateIniText() const
{
    return m_pMixer != nullptr ? m_pMixer->generateIniText() : QString();
}

// --------------------------------------------------------------- mixer tab

TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer(
    tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    // 1.
    QWidget* pInner = nullptr;
    // The helper supplies both the scrollable inner widget and its layout, so the group box must
    // be parented to pInner and not to the page itself.
    QGridLayout* pInnerGrid = flushScrollPageLayout<QGridLayout>(this, &pInner);
    QGroupBox* pGroup = new QGroupBox(QStringLiteral("Mixing matrix"), pInner);
    pInnerGrid->addWidget(pGroup, 0, 0);
    // Grid plan: row 1 holds the output boxes, rows 3 onwards one input each, column 1 the input
    // names and columns 2 onwards the outputs. Rows 0 and 2 are spacing. The offsets j + 3 and i +
    // 2 below depend on this.
    QGridLayout* G = new QGridLayout(pGroup);
    G->setRowMinimumHeight(0, 10);
    G->setRowMinimumHeight(2, 10);
    G->setColumnMinimumWidth(1, 10);
    // 2.
    for (int i = 0; i < ps->iNumOut; ++i)
    {
        // The uplink test comes first, so with no loudspeakers output 0 is still named as a radio
        // output. With two loudspeakers and one uplink the heads read "Mask Lsp", "Ear Lsp" and
        // "Radio Up".
        QString qText;
        if (i >= ps->iNumLspOut)
            qText = QStringLiteral("Radio Up");
        else if (i == 0)
            qText = QStringLiteral("Mask Lsp");
        else if (i == 1)
            qText = QStringLiteral("Ear Lsp");
        else
            qText = QStringLiteral("Lsp %1").arg(i);
        TovixGuiCheckBox* pBox = new TovixGuiCheckBox(qText, &ps->pbOutActive[i], pGroup);
        G->addWidget(pBox, 1, 2 + i, Qt::AlignHCenter);
        // Qt runs directly connected slots in the order of connection, so this connection has to
        // follow the one that writes the field; a commit that ran first would publish the old
        // value.
        connect(pBox, &QCheckBox::toggled, this, &TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::commitMatrix);
        m_outputs.append(pBox);
    }
    // 3.
    for (int j = 0; j < ps->iNumIn; ++j)
    {
        // The core function splits the flat input index into a group and an index within it. The
        // group is used directly as an index into kLabels, so it has to stay within 0 to 2.
        T_INT iGroup = 0, iIndex = 0;
        TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInput(ps, j, &iGroup, &iIndex);
        static const char* const kLabels[3] = {"Microphone %1", "Radio Down %1", "Tts In %1"};
        G->addWidget(new QLabel(QString::fromLatin1(kLabels[iGroup]).arg(iIndex), pGroup), j + 3, 1);
        for (int i = 0; i < ps->iNumOut; ++i)
        {
            QWidget* pCell = new QWidget(pGroup);
            QHBoxLayout* pBox = new QHBoxLayout(pCell);
            pBox->setContentsMargins(0, 0, 0, 0);
            pBox->addSpacing(10);
            TovixGuiCheckBox* pOn = new TovixGuiCheckBox(QString(), &ps->ppbInToOutActive[j][i], pCell);
            // The user sees -30 to 30 dB in steps of 0.5, while the field holds the linear factor;
            // 6 dB, for instance, stands for a factor of about 2.
            TovixGuiSpinBox* pGain = new TovixGuiSpinBox(&ps->ppfInToOutGain[j][i], TOVIX_SCALE_AMPLITUDE_DB,
                                                         ps->iFrameshift, ps->fSampleRate, -30.0f, 30.0f, 0.5f);
            pGain->setParent(pCell);
            // The present gain is shown before valueChanged is connected, so filling the page does
            // not commit the matrix once per pair.
            pGain->updateValue();
            pBox->addWidget(pOn);
            pBox->addWidget(pGain);
            pBox->addSpacing(10);
            G->addWidget(pCell, j + 3, i + 2, Qt::AlignHCenter);
            // After the bound control has written its field.
            connect(pOn, &QCheckBox::toggled, this,
                    &TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::commitMatrix);
            connect(pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                    &TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::commitMatrix);
            // Both lists grow input by input with the outputs inside, which is the order that
            // pairBox and gainBox compute their index from.
            m_pairs.append(pOn);
            m_gains.append(pGain);
        }
    }
    // 4.
    G->setRowMinimumHeight(ps->iNumIn + 3, 10);
    G->addWidget(new QLabel(QStringLiteral("All channel gains are in dB."), pGroup), ps->iNumIn + 4, 0, 1, 3);
    G->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Expanding), ps->iNumIn + 5,
               2 + ps->iNumOut);
}

TovixGuiCheckBox* TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::pairBox(int j, int i) const
{
    // With three outputs, pair (1, 2) is entry 5. QList::value gives null beyond the end of the
    // list, but i must stay below the number of outputs: with j = 0, i = 3 would return the box of
    // pair (1, 0).
    return m_pairs.value(j * m_ps->iNumOut + i);
}

TovixGuiSpinBox* TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::gainBox(int j, int i) const
{
    return m_gains.value(j * m_ps->iNumOut + i);
}

// One slot serves every switch and gain, because the commit takes the whole struct and need not
// know which control changed. The signals' own arguments are simply dropped.
void TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer::commitMatrix()
{
    // A failed allocation keeps the old matrix running; the next edit
    // publishes the whole present state again.
    TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerCommit(m_ps);
}

// ----------------------------------------------------------- equaliser tab

TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEq::TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEq(
    tTovixAlgCoreSpeechenhBreathmaskSigenhEq* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_ps(ps)
{
    // 1.
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new TovixTabWidget(this);
    pLayout->addWidget(m_pTabs);
    // 2.
    struct Page
    {
        int e;
        const char* pcTitle;
    };
    // The recognizer's equaliser is left out here, so its entry in apPages stays null although the
    // overview still draws its block.
    const Page pages[] = {{TOVIX_BREATHMASK_EQ_LSP, "Enhanced microphone equalizer"},
                          {TOVIX_BREATHMASK_EQ_RADIOOUT, "Radio uplink equalizer"},
                          {TOVIX_BREATHMASK_EQ_RADIOIN, "Radio downlink equalizer"},
                          {TOVIX_BREATHMASK_EQ_TTS, "Tts equalizer"}};
    QWidget* apPages[TOVIX_BREATHMASK_EQ_COUNT] = {};
    for (const Page& p : pages)
    {
        // The slot function returns the address of the equaliser pointer, hence the dereference. A
        // page needs both the enabled flag and an existing equaliser, since the page is built on
        // the struct itself.
        tTovixAlgCoreCommonFdEqualizer* psEq = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps, p.e);
        if (!*TovixAlgCoreSpeechenhBreathmaskSigenhEqEnabled(ps, p.e) || psEq == nullptr)
            continue;
        apPages[p.e] = new TabAlgoStructureTovixCommonFdEqualizer(this, psEq, m_pTabs);
        m_pTabs->addTab(apPages[p.e], QString::fromLatin1(p.pcTitle));
    }
    if (ps->bMixerEnabled && ps->psMixer != nullptr)
    {
        m_pMixer = new TabAlgoStructureTovixSpeechEnhBreathmaskSigEnhEqMixer(ps->psMixer, this, m_pTabs);
        m_pTabs->addTab(m_pMixer, QStringLiteral("Mixer"));
    }
    // 3.
    TabAlgoStructureCommonOverviewGui* o = new TabAlgoStructureCommonOverviewGui(4, 5, m_pTabs, QString(), this, this);
    m_pOverview = o;
    struct Block
    {
        int e;  // equaliser, or -1 for the mixer
        double x, y, h;
    };
    // Coordinates are overview grid cells. The equalisers stand in column 2 on every second row,
    // and the mixer in column 4 covers rows 0 to 3 through its height of 4.
    const Block blocks[] = {{TOVIX_BREATHMASK_EQ_LSP, 2, 0, 1},   {TOVIX_BREATHMASK_EQ_RADIOOUT, 2, 2, 1},
                            {TOVIX_BREATHMASK_EQ_RECOG, 2, 8, 1}, {TOVIX_BREATHMASK_EQ_RADIOIN, 2, 4, 1},
                            {TOVIX_BREATHMASK_EQ_TTS, 2, 6, 1},   {-1, 4, 0, 4}};
    for (const Block& b : blocks)
    {
        if (b.e >= 0)
        {
            tTovixAlgCoreCommonFdEqualizer* psEq = *TovixAlgCoreSpeechenhBreathmaskSigenhEqSlot(ps, b.e);
            // The button follows the enabled flag, whereas the box below follows the pointer,
            // because it needs a field to bind to. The box sits in column 3, directly right of its
            // block.
            o->addPushButton(o, QStringLiteral("Equalizer"), QStringLiteral("Equal."),
                             *TovixAlgCoreSpeechenhBreathmaskSigenhEqEnabled(ps, b.e) != 0, apPages[b.e], b.x, b.y, 0,
                             0, 1, b.h);
            o->addCheckBox(o, psEq != nullptr ? &psEq->bActive : nullptr, 3, b.y, 0, 0, QStringLiteral("On"),
                           QString());
        }
        else
        {
            o->addPushButton(o, QStringLiteral("Mixer"), QStringLiteral("Mixer"), ps->bMixerEnabled != 0, m_pMixer,
                             b.x, b.y, 0, 0, 1, b.h);
            o->addCheckBox(o, ps->psMixer != nullptr ? &ps->psMixer->bActive : nullptr, 5, 0, 0, 0,
                           QStringLiteral("On"), QString());
        }
    }
    // Downlink and TTS run right at y = 4.5 and 6.5 and then up to y = 4, the lower edge of the
    // mixer block. Their columns 4.2 and 4.8 differ so that the two vertical lines stay apart. The
    // recognizer's line at 8.5 passes below the mixer to the right edge.
    const tTovixOverviewLine lines[] = {{0, 6, -1, 0.5, 2, 0.5}, {0, 6, -1, 2.5, 2, 2.5}, {0, 6, -1, 4.5, 2, 4.5},
                          {0, 6, -1, 6.5, 2, 6.5}, {0, 6, -1, 8.5, 2, 8.5}, {0, 6, 3, 8.5, 8, 8.5},
                          {0, 6, 3, 0.5, 4, 0.5},  {0, 6, 3, 2.5, 4, 2.5},  {0, 6, 5, 0.5, 8, 0.5},
                          {0, 6, 5, 2.5, 8, 2.5},  {0, 8, 3, 4.5, 4.2, 4.5}, {1, 0, 4.2, 4, 4.2, 4.5},
                          {0, 8, 3, 6.5, 4.8, 6.5}, {1, 0, 4.8, 4, 4.8, 6.5}};
    addOverviewLines(o, lines);
    struct Label
    {
        const char* pcUpperWide;
        const char* pcUpperNarrow;
        const char* pcLowerWide;
        const char* pcLowerNarrow;
        bool bRight;
        double y;
    };
    // The y values repeat those of the connector lines, so a moved line needs its label moved as
    // well.
    const Label labels[] = {{"Enhanced microphone", "Enh. mic", "spectrum", "spectrum", false, 0.5},
                            {"Radio uplink", "Radio", "spectrum", "uplink", false, 2.5},
                            {"Recognition", "Recog.", "spectrum", "spectrum", false, 8.5},
                            {"Radio down-", "Radio", "link spectrum", "downlink", false, 4.5},
                            {"Dialog(TTS)", "Dialog", "spectrum", "spectrum", false, 6.5},
                            {"Loudspeaker", "Loudsp.", "spectrum", "spectrum", true, 0.5},
                            {"Radio uplink", "Radio", "spectrum", "uplink", true, 2.5},
                            {"Recognition", "Recog.", "spectrum", "spectrum", true, 8.5}};
    for (const Label& l : labels)
    {
        const int h = l.bRight ? Qt::AlignRight : Qt::AlignLeft;
        const double x = l.bRight ? 7.93 : -1.0;
        // Both labels share one anchor point; top and bottom alignment put the two words on either
        // side of the signal line.
        o->addLabel(QString::fromLatin1(l.pcUpperWide), QString::fromLatin1(l.pcUpperNarrow), h | Qt::AlignTop, x,
                    l.y, 0, 0);
        o->addLabel(QString::fromLatin1(l.pcLowerWide), QString::fromLatin1(l.pcLowerNarrow), h | Qt::AlignBottom, x,
                    l.y, 0, 0);
    }
    // The geometry and junction updates come after the last connector has been added, so that they
    // cover the complete set of lines.
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Inserting at index 0 does not change which tab is current once pages exist, so the overview
    // is selected explicitly.
    m_pTabs->insertTab(0, o, QStringLiteral("Main"));
    m_pTabs->setCurrentWidget(o);
}
