/*
 * Builds nested grids of Qt controls, a row per output and a column per mixer input, presets them
 * from the additional-output struct and stores edits back one field at a time. The page creates
 * the output channels, each channel creates its input modules, and a module keeps the indexes n
 * and j that address its entry in the tables. Within a module the source type governs:
 * applyTypeRule enables the matching selector and checks its radio, whose toggled signal then
 * stores the selection mode. Counts and tables must be filled before construction, because the
 * controls are sized and preset from them there.
 */
#include "gui/speechenh/icc/outmixer_tab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/scroll_page.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/addout.h"

// ------------------------------------------------------------ input module

WidgetInputModule::WidgetInputModule(tTovixAlgCoreSpeechenhIccAddoutput* ps, QGridLayout* pOutputGrid, int n, int j,
                                     int iColumn)
    : QWidget(nullptr), m_ps(ps), m_n(n), m_j(j)
{
    QGridLayout* g = new QGridLayout(this);
    g->setColumnMinimumWidth(0, 15);
    m_pCheck = new QCheckBox(this);
    m_pCheck->setChecked(ps->ppiInputActive[n][j] == 1);
    m_pType = new QComboBox(this);
    m_pType->addItems({tr("Microphone input"), tr("Mic echo and feedback cancelled"), tr("Enhanced talker signal"),
                       tr("Uncorrelated loudspeaker signal")});
    // The item order is the stored code: index 0 is the microphone input and index 3 the
    // loudspeaker signal. Reordering the texts would change the meaning of stored values.
    m_pType->setCurrentIndex(ps->ppiInputType[n][j]);
    m_pRadioChannel = new QRadioButton(tr("Micropone channel"), this);
    m_pRadioTalker = new QRadioButton(tr("Talker"), this);
    m_pRadioLsp = new QRadioButton(tr("Loudspeaker channel"), this);
    QButtonGroup* pGroup = new QButtonGroup(this);
    pGroup->setExclusive(true);
    pGroup->addButton(m_pRadioChannel);
    pGroup->addButton(m_pRadioTalker);
    pGroup->addButton(m_pRadioLsp);
    m_pMic = new QComboBox(this);
    for (int i = 0; i < ps->iNumMicInternal; ++i)
        m_pMic->addItem(tr("Microphone %1").arg(i));
    m_pMic->setCurrentIndex(ps->ppiSelectionMicNumber[n][j]);
    m_pRow = new QComboBox(this);
    for (int i = 0; i < ps->iNumRows; ++i)
        m_pRow->addItem(tr("Row %1").arg(i));
    m_pRow->setCurrentIndex(ps->ppiSelectionTalkerRow[n][j]);
    m_pPos = new QComboBox(this);
    // The positions depend on the row, so the list has to be filled before the stored position can
    // be selected in it.
    fillPositions(ps->ppiSelectionTalkerRow[n][j]);
    m_pPos->setCurrentIndex(ps->ppiSelectionTalkerPos[n][j]);
    m_pLsp = new QComboBox(this);
    for (int i = 0; i < ps->iNumLspOut; ++i)
        m_pLsp->addItem(tr("Loudspeaker %1").arg(i));
    m_pLsp->setCurrentIndex(ps->ppiSelectionLspNumber[n][j]);

    g->addWidget(m_pCheck, 0, 1);
    g->addWidget(m_pType, 0, 2, 1, 4);
    g->addWidget(m_pRadioChannel, 1, 2, 1, 2);
    g->addWidget(m_pMic, 1, 4, 1, 2);
    g->addWidget(m_pRadioTalker, 2, 2, 1, 2);
    g->addWidget(m_pRow, 2, 4);
    g->addWidget(m_pPos, 2, 5);
    g->addWidget(m_pRadioLsp, 3, 2, 1, 2);
    g->addWidget(m_pLsp, 3, 4, 1, 2);

    // The check box and the combo boxes report user actions only (clicked, activated), so
    // presetting them from code stores nothing. The radios use toggled instead, because
    // applyTypeRule checks them from code and the mode must follow.
    connect(m_pCheck, &QCheckBox::clicked, this, &WidgetInputModule::readCheckInputActive);
    connect(m_pType, QOverload<int>::of(&QComboBox::activated), this, &WidgetInputModule::readComboBoxInputType);
    // A switch between radios toggles two of them; the one being unchecked is ignored, so a single
    // mode is stored.
    connect(m_pRadioChannel, &QRadioButton::toggled, this, [this](bool b) {
        if (b)
            readRadioButtonSelectChannel();
    });
    connect(m_pRadioTalker, &QRadioButton::toggled, this, [this](bool b) {
        if (b)
            readRadioButtonSelectTalker();
    });
    connect(m_pRadioLsp, &QRadioButton::toggled, this, [this](bool b) {
        if (b)
            readRadioButtonSelectLsp();
    });
    connect(m_pMic, QOverload<int>::of(&QComboBox::activated), this, &WidgetInputModule::readComboBoxMicNumber);
    connect(m_pRow, QOverload<int>::of(&QComboBox::activated), this, &WidgetInputModule::readComboBoxTalkerRow);
    connect(m_pPos, QOverload<int>::of(&QComboBox::activated), this, &WidgetInputModule::readComboBoxTalkerPos);
    connect(m_pLsp, QOverload<int>::of(&QComboBox::activated), this, &WidgetInputModule::readComboBoxLspNumber);
    // Connected first: setting the initial radio writes the mode as well.
    const int iMode = ps->ppiSelectionMode[n][j];
    if (iMode == 0)
        m_pRadioChannel->setChecked(true);
    else if (iMode == 1)
        m_pRadioTalker->setChecked(true);
    else if (iMode == 2)
        m_pRadioLsp->setChecked(true);
    // The type overrides a stored mode that does not fit it. With type 2 and mode 0, the channel
    // radio is checked first, then this call checks the talker radio and the stored mode becomes
    // 1.
    applyTypeRule(ps->ppiInputType[n][j]);
    // The module was created without a parent; adding it to the grid of the group box makes it
    // that box's child.
    pOutputGrid->addWidget(this, 1, iColumn, 3, 1);
}

void WidgetInputModule::fillPositions(int iRow)
{
    m_pPos->clear();
    // A row outside 0..iNumRows-1 gives an empty list instead of a read beyond piNumTalkersPerRow.
    const int iCount = iRow >= 0 && iRow < m_ps->iNumRows ? m_ps->piNumTalkersPerRow[iRow] : 0;
    for (int i = 0; i < iCount; ++i)
        m_pPos->addItem(tr("Pos %1").arg(i));
}

// Ties the type to the mode: types 0 and 1 give mode 0 (channel), type 2 gives mode 1 (talker),
// type 3 gives mode 2 (loudspeaker).
void WidgetInputModule::applyTypeRule(int iType)
{
    const bool bChannel = iType == 0 || iType == 1;
    const bool bTalker = iType == 2;
    const bool bLsp = iType == 3;
    // An unknown type, such as -1 from an empty selection, leaves the radios, selectors and stored
    // mode as they are.
    if (!bChannel && !bTalker && !bLsp)
        return;
    m_pRadioChannel->setEnabled(bChannel);
    m_pMic->setEnabled(bChannel);
    m_pRadioTalker->setEnabled(bTalker);
    m_pRow->setEnabled(bTalker);
    m_pPos->setEnabled(bTalker);
    m_pRadioLsp->setEnabled(bLsp);
    m_pLsp->setEnabled(bLsp);
    // The mode is stored by the radio's toggled handler, so nothing is written when the right
    // radio is already checked, as on a change from type 0 to type 1.
    if (bChannel)
        m_pRadioChannel->setChecked(true);
    else if (bTalker)
        m_pRadioTalker->setChecked(true);
    else
        m_pRadioLsp->setChecked(true);
}

void WidgetInputModule::readCheckInputActive(bool bChecked)
{
    TovixAlgCoreFieldStore(&m_ps->ppiInputActive[m_n][m_j], bChecked ? 1 : 0);
}

void WidgetInputModule::readComboBoxInputType(int iIndex)
{
    TovixAlgCoreFieldStore(&m_ps->ppiInputType[m_n][m_j], iIndex);
    applyTypeRule(iIndex);
}

void WidgetInputModule::readRadioButtonSelectChannel()
{
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionMode[m_n][m_j], 0);
}

void WidgetInputModule::readRadioButtonSelectTalker()
{
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionMode[m_n][m_j], 1);
}

void WidgetInputModule::readRadioButtonSelectLsp()
{
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionMode[m_n][m_j], 2);
}

void WidgetInputModule::readComboBoxMicNumber(int iIndex)
{
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionMicNumber[m_n][m_j], iIndex);
}

void WidgetInputModule::readComboBoxTalkerRow(int iIndex)
{
    // The position goes to 0 first: no frame sees the new row with a
    // position beyond it.
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionTalkerPos[m_n][m_j], 0);
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionTalkerRow[m_n][m_j], iIndex);
    // The new row may have fewer talkers, so the list is rebuilt. The selection of position 0
    // matches the value stored above and does not emit activated.
    fillPositions(iIndex);
    m_pPos->setCurrentIndex(0);
}

void WidgetInputModule::readComboBoxTalkerPos(int iIndex)
{
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionTalkerPos[m_n][m_j], iIndex);
}

void WidgetInputModule::readComboBoxLspNumber(int iIndex)
{
    TovixAlgCoreFieldStore(&m_ps->ppiSelectionLspNumber[m_n][m_j], iIndex);
}

// ------------------------------------------------------------ output channel

WidgetOutputChannel::WidgetOutputChannel(tTovixAlgCoreSpeechenhIccAddoutput* ps, QGridLayout* pPageGrid, int n,
                                         int iRow)
    : QWidget(nullptr), m_ps(ps), m_n(n)
{
    QVBoxLayout* pOuter = new QVBoxLayout(this);
    pOuter->setContentsMargins(0, 0, 0, 0);
    // Network uplinks come first and the number is not restarted: with two phone outputs, n = 2 is
    // titled "Recognizer output 2".
    const QString qTitle =
        n < ps->iNumPhoneOut ? tr("Network uplink %1").arg(n) : tr("Recognizer output %1").arg(n);
    m_pGroup = new QGroupBox(qTitle, this);
    // Unchecking a checkable group box also disables the controls inside it; their stored settings
    // stay untouched.
    m_pGroup->setCheckable(true);
    m_pGroup->setChecked(ps->pbOutputActive[n] != 0);
    pOuter->addWidget(m_pGroup);
    connect(m_pGroup, &QGroupBox::clicked, this, &WidgetOutputChannel::readCheckOutputActive);
    QGridLayout* g = new QGridLayout(m_pGroup);
    g->setRowMinimumHeight(0, 10);
    QLabel* pLabel = new QLabel(tr("Channel gain (dB)"), m_pGroup);
    g->addWidget(pLabel, 1, 1, Qt::AlignTop | Qt::AlignHCenter);
    m_pGain = new QDoubleSpinBox(m_pGroup);
    m_pGain->setSingleStep(0.1);
    // The range must be set before the value, since the default minimum of 0 would cut off
    // negative gains.
    m_pGain->setRange(-30.0, 30.0);
    // The struct holds a linear factor and the box shows dB: 1.0 gives 0 dB, 2.0 about 6.02 dB. As
    // the signal is connected later, a value rounded or clamped for display is not written back; a
    // factor of 100 (40 dB) shows as 30 but stays 100 until the box is changed.
    m_pGain->setValue(20.0 * std::log10(double(ps->pfOutputGain[n])));
    g->addWidget(m_pGain, 2, 1, Qt::AlignTop | Qt::AlignHCenter);
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &WidgetOutputChannel::readSpinBoxOutputGain);
    // Column 1 holds the gain, so input j goes to column j + 2.
    for (int j = 0; j < ps->iNumMixerInputs; ++j)
        m_inputs.append(new WidgetInputModule(ps, g, n, j, j + 2));
    pPageGrid->addWidget(this, iRow, 0);
}

// The list holds plain pointers; the modules are children of the group box and are deleted with it
// by Qt.
WidgetOutputChannel::~WidgetOutputChannel() = default;

void WidgetOutputChannel::readCheckOutputActive(bool bChecked)
{
    TovixAlgCoreFieldStore(&m_ps->pbOutputActive[m_n], static_cast<T_BOOL>(bChecked ? 1 : 0));
}

void WidgetOutputChannel::readSpinBoxOutputGain(double dGaindB)
{
    // Inverse of the conversion in the constructor: -30 dB stores about 0.0316 and 30 dB about
    // 31.6. The box cannot reach a factor of zero; an output is switched off through
    // pbOutputActive.
    TovixAlgCoreFieldStore(&m_ps->pfOutputGain[m_n], static_cast<T_FLOAT>(std::pow(10.0, dGaindB / 20.0)));
}

// ------------------------------------------------------------ page

TabAlgoStructureTovixSpeechEnhIccAddOutputMixer::TabAlgoStructureTovixSpeechEnhIccAddOutputMixer(
    tTovixAlgCoreSpeechenhIccAddoutput* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_add_out_mixer.html")),
      m_ps(ps)
{
    QWidget* pInner = nullptr;
    QGridLayout* g = scrollPageLayout<QGridLayout>(this, &pInner);
    for (int n = 0; n < ps->iNumOutputs; ++n)
        m_outputs.append(new WidgetOutputChannel(ps, g, n, n + 1));
    // The stretching spacer sits below the last output and takes up spare height, keeping the
    // boxes together at the top. With three outputs they use rows 1 to 3 and the spacer row 4.
    g->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), ps->iNumOutputs + 1, 2);
}

TabAlgoStructureTovixSpeechEnhIccAddOutputMixer::~TabAlgoStructureTovixSpeechEnhIccAddOutputMixer() = default;
