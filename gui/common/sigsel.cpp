/*
 * Lets the user choose a source for each output channel of a signal selection and writes the
 * chosen mapping as INI text. The tab creates a group per output, the group a channel module per
 * channel, and each channel module passes its combo box's choice to the core. Combo positions are
 * the link between the two: sigselComboIndex turns a stored pair into a position, and
 * readComboBoxSelOut turns a position back into a pair, so both must agree on the order in which
 * the items are added.
 */
#include "gui/common/sigsel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "core/common/sigsel.h"
#include "core/runtime/memman.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

namespace
{

// Items before the input channels, in combo order, with their codes.
struct tFixedItem
{
    const char* pcText;
    int iCode;
};
// An entry's position must equal its code plus the number of entries, as sigselComboIndex
// calculates it that way. The codes therefore have to run upwards without gaps and end at -1.
const tFixedItem kFixedItems[] = {
    {"Do nothing", TOVIX_SIGSEL_DO_NOTHING},
    {"Random noise (0 dBov)", TOVIX_SIGSEL_NOISE_0DB},
    {"Random noise (-30 dBov)", TOVIX_SIGSEL_NOISE_M30DB},
    {"Random noise (-50 dBov)", TOVIX_SIGSEL_NOISE_M50DB},
    {"Zeros", TOVIX_SIGSEL_ZEROS},
};
const int kNumFixedItems = static_cast<int>(sizeof(kFixedItems) / sizeof(kFixedItems[0]));

// With inputs of 2, 4 and 1 channels, signal 2 gives 2 + 4 = 6. Signal 0 gives 0, and a signal
// beyond the last input gives the total instead of reading past the array.
int channelsBefore(const tTovixAlgCoreCommonSigsel* ps, int iSignal)
{
    int n = 0;
    for (int k = 0; k < iSignal && k < ps->iNumSignalsIn; ++k)
        n += ps->piNumChannelsIn[k];
    return n;
}

const tTovixAlgCoreParamTable* sigselTable(int iIndex)
{
    return TovixAlgCoreCommonSigselGetType()->ppsTables[iIndex];
}

// Pads with a blank on the left: 3 becomes " 3", while 12 stays as it is.
QString number2(int i)
{
    return QStringLiteral("%1").arg(i, 2);
}

}  // namespace

// With inputs of 2 and 4 channels, signal 1, channel 3 gives 5 + 2 + 3 = 10. For a negative code
// the channel plays no part: -1 gives 4. The result is not checked against the item count; that is
// up to the caller.
int sigselComboIndex(const tTovixAlgCoreCommonSigsel* ps, int iSignal, int iChannel)
{
    if (iSignal < 0)
        return iSignal + kNumFixedItems;
    return kNumFixedItems + channelsBefore(ps, iSignal) + iChannel;
}

QString writeSigselIniSection(const TovixAlgstructCommonSigsel* pObject, QString& text, const QString& lead)
{
    const tTovixAlgCoreCommonSigsel* ps = pObject->sigsel();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSigselGetType()->pcKey);
    const QString lineEnd = iniLineBreaks(1);
    const IniParamWriter w({sigselTable(0), sigselTable(1)}, ps, key);
    text += w.line(lead, &ps->bActive);
    text += lineEnd;
    for (int i = 0; i < ps->iNumSignalsOut; ++i)
    {
        // Written even for an output without channels, for which the tab shows no group.
        text += lead + QStringLiteral("% --- Settings for output signal ") + number2(i) + lineEnd;
        for (int j = 0; j < ps->piNumChannelsOut[i]; ++j)
        {
            // The keys write both indices two places wide.
            text += w.line(lead, &ps->ppiSignalMapping[i][j]);
            text += w.line(lead, &ps->ppiChannelMapping[i][j]);
            text += lineEnd;
        }
    }
    text += lineEnd;
    return text;
}

// ------------------------------------------------------------ channel

WidgetSigselChannelModule::WidgetSigselChannelModule(tTovixAlgCoreCommonSigsel* psSigsel, QGridLayout* pGroupLayout,
                                                     int iChannel, int iOutput, const QString& channelLabel,
                                                     const QStringList& inputNames, QWidget* pParent)
    : QWidget(pParent), m_psSigsel(psSigsel), m_iChannel(iChannel), m_iOutput(iOutput)
{
    // Hides only this object, which would otherwise appear as an empty child of its parent. Label
    // and combo box become children of the group box once their layout is added to the group's.
    hide();
    m_pLabel = new QLabel(QStringLiteral("%1 %2:").arg(channelLabel).arg(iChannel));
    m_pComboBox = new QComboBox;
    for (const tFixedItem& item : kFixedItems)
        m_pComboBox->addItem(QString::fromLatin1(item.pcText), item.iCode);
    // Only the signal index is stored with an item; the channel is recovered from the item's
    // position.
    for (int k = 0; k < psSigsel->iNumSignalsIn; ++k)
        for (int c = 0; c < psSigsel->piNumChannelsIn[k]; ++c)
            m_pComboBox->addItem(QStringLiteral("%1 %2").arg(inputNames.value(k)).arg(c), k);
    const int iIndex = sigselComboIndex(psSigsel, psSigsel->ppiSignalMapping[iOutput][iChannel],
                                        psSigsel->ppiChannelMapping[iOutput][iChannel]);
    // A mapping outside the list leaves the combo box on its first item, while the module keeps
    // its values.
    if (iIndex >= 0 && iIndex < m_pComboBox->count())
        m_pComboBox->setCurrentIndex(iIndex);
    // Connected after the initial index: building the tab writes nothing.
    connect(m_pComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &WidgetSigselChannelModule::readComboBoxSelOut);
    m_pLayout = new QGridLayout;
    m_pLayout->addWidget(m_pLabel, 0, 0);
    m_pLayout->addWidget(m_pComboBox, 0, 1);
    // Row 0 is the group's top gap, so channel 0 goes to row 1.
    pGroupLayout->addLayout(m_pLayout, iChannel + 1, 0);
}

// Reverses sigselComboIndex: with inputs of 2 and 4 channels, index 10 carries signal 1 and gives
// channel 10 - 5 - 2 = 3. Fixed items pass their negative code with channel -1, or -2 for the -50
// dBov noise. An index below 0 means that nothing is selected and is ignored.
void WidgetSigselChannelModule::readComboBoxSelOut(int iIndex)
{
    if (iIndex < 0)
        return;
    const int m = m_pComboBox->itemData(iIndex).toInt();
    int c = -1;
    if (m == TOVIX_SIGSEL_NOISE_M50DB)
        c = -2;
    else if (m >= 0)
        c = iIndex - kNumFixedItems - channelsBefore(m_psSigsel, m);
    TovixAlgCoreCommonSigselSetSelection(m_psSigsel, m_iOutput, m_iChannel, m, c);
}

// -------------------------------------------------------------- group

WidgetSigselGroupModule::WidgetSigselGroupModule(tTovixAlgCoreCommonSigsel* psSigsel, QGridLayout* pTabLayout,
                                                 int iOutput, const QString& title, const QStringList& inputNames,
                                                 const QString& channelLabel, QWidget* pParent)
    : QWidget(pParent), m_psSigsel(psSigsel), m_iOutput(iOutput)
{
    hide();
    m_pGroupBox = new QGroupBox(title);
    m_pLayout = new QGridLayout(m_pGroupBox);
    m_pLayout->setColumnMinimumWidth(0, 400);
    m_pLayout->setColumnMinimumWidth(1, 400);
    m_pLayout->setRowMinimumHeight(0, 10);
    const int iChannels = psSigsel->piNumChannelsOut[iOutput];
    for (int j = 0; j < iChannels; ++j)
        m_channels.append(
            new WidgetSigselChannelModule(psSigsel, m_pLayout, j, iOutput, channelLabel, inputNames, this));
    m_pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), iChannels + 1, 4);
    // The row is the output's index, so groups keep the output order even where an output was left
    // out.
    pTabLayout->addWidget(m_pGroupBox, iOutput, 0);
}

// ---------------------------------------------------------------- tab

TabAlgoStructureTovixCommonSigsel::TabAlgoStructureTovixCommonSigsel(TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                                     tTovixAlgCoreCommonSigsel* psSigsel,
                                                                     const QStringList& outputNames,
                                                                     const QStringList& inputNames,
                                                                     const QStringList& channelLabels)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_signal_selection.html"))
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    m_pScrollArea = new QScrollArea;
    m_pScrollArea->setWidgetResizable(true);
    m_pContent = new QWidget;
    m_pGridLayout = new QGridLayout(m_pContent);
    // Outputs without channels are skipped, so a position in m_groups need not equal the output's
    // index.
    for (int i = 0; i < psSigsel->iNumSignalsOut; ++i)
        if (psSigsel->piNumChannelsOut[i] != 0)
            m_groups.append(new WidgetSigselGroupModule(psSigsel, m_pGridLayout, i, outputNames.value(i), inputNames,
                                                        channelLabels.value(i), this));
    // The content already has its layout here; QScrollArea would not show a widget that received
    // its layout only afterwards.
    m_pScrollArea->setWidget(m_pContent);
    pLayout->addWidget(m_pScrollArea);
}
