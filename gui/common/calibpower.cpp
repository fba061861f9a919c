/*
 * Shows a soundcard calibration module as a page: one row per input channel on the left and the
 * module's settings on the right. The editing controls are bound to fields of the module's struct
 * by address, so the struct must stay in place as long as the page exists. A row turns the
 * channel's calibration state into a coloured text and offers the suggested gain through its Apply
 * button. State changes in the module reach the rows when updateChannelStates is called; a row
 * also refreshes itself when it is built and after Apply.
 */
#include "gui/common/calibpower.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "core/common/calibpower.h"
#include "core/runtime/shared_field.h"

namespace
{

// States shown beyond those the module sets: a measurement spoiled by
// clipping.
enum
{
    STATE_CLIPPING = 6,
    STATE_CLIPPING_AGAIN = 7
};

const int kChannelAreaMinimumWidth = 730;  // pixels
const int kStateLabelMinimumWidth = 300;   // pixels
const int kGapHeight = 10;                 // pixels between groups of settings

QSpacerItem* expandingSpacer()
{
    // The layout that the spacer is added to takes ownership of it.
    return new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QScrollArea* resizableScrollArea(QWidget* pInner)
{
    QScrollArea* pArea = new QScrollArea;
    // Lets the inner widget grow with the viewport; without this it would keep its own size and
    // the expanding spacers in its grid would have no room to fill.
    pArea->setWidgetResizable(true);
    pArea->setWidget(pInner);
    return pArea;
}

// A value fixed at start-up, with two decimals.
QLabel* valueLabel(float fValue)
{
    // Takes a copy of the value as text, so a later change of the field does not show.
    QLabel* pLabel = new QLabel(QString::number(static_cast<double>(fValue), 'f', 2));
    pLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pLabel;
}

}  // namespace

// ------------------------------------------------------------ channel row

TovixSoundcardCalibrationChannel::TovixSoundcardCalibrationChannel(tTovixAlgCoreCommonCalibpower* psCalib,
                                                                   int iChannel, QGridLayout* pGrid)
    : m_psCalibpower(psCalib), m_iChannel(iChannel)
{
    // The channel index is also the grid row, so the rows of all channels line up in the columns 0
    // to 4 of the one shared grid.
    pGrid->addWidget(new QLabel(QStringLiteral(" Soundcard input channel %1   ").arg(iChannel)), iChannel, 0);
    m_pGainSpinBox = new TovixGuiSpinBox(&psCalib->pfCorrectionGain[iChannel], TOVIX_SCALE_AMPLITUDE_DB,
                                         psCalib->iFrameshift, psCalib->fSampleRate, -100.0f, 100.0f, 0.5f);
    pGrid->addWidget(m_pGainSpinBox, iChannel, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Gain in dB   ")), iChannel, 2);
    m_pStateLabel = new QLabel;
    m_pStateLabel->setMinimumWidth(kStateLabelMinimumWidth);
    pGrid->addWidget(m_pStateLabel, iChannel, 3);
    m_pApplyButton = new QPushButton(QStringLiteral("Apply"));
    // There is nothing to apply until updateState finds the channel off target.
    m_pApplyButton->setEnabled(false);
    pGrid->addWidget(m_pApplyButton, iChannel, 4);
    connect(m_pApplyButton, &QPushButton::clicked, this, &TovixSoundcardCalibrationChannel::applySuggestedGain);
    // Comes last because it writes to the label and may enable the button, so both must exist by
    // now.
    updateState();
}

void TovixSoundcardCalibrationChannel::updateState()
{
    const tTovixAlgCoreCommonCalibpower* ps = m_psCalibpower;
    // Read once into a local, so that the whole switch works on a single value even if the field
    // changes meanwhile.
    const int iState = TovixAlgCoreFieldLoad(&ps->peCalibState[m_iChannel]);
    // The suggestion is a linear amplitude factor, shown in dB: a factor of 2 gives 6.02 and a
    // factor of 0.5 gives -6.02. It is worked out for every state but appears only in the
    // off-target and on-target texts.
    const double dSuggestedDb =
        20.0 * std::log10(static_cast<double>(TovixAlgCoreFieldLoad(&ps->pfCorrectionGainSuggested[m_iChannel])));
    const QString g = QString::number(dSuggestedDb, 'f', 2);
    QString text;
    QString style;
    switch (iState)
    {
    case CALIBPOWER_WAITING:
        text = QStringLiteral(" State: Waiting for signal.");
        style = QStringLiteral("background-color: #AAAAAA;");
        break;
    case CALIBPOWER_DETECTED:
        text = QStringLiteral(" State: Starting calibration...");
        style = QStringLiteral("background-color: #AADDDD;");
        break;
    case CALIBPOWER_MEASURING:
        text = QStringLiteral(" State: Calibrating...");
        style = QStringLiteral("background-color: #AAAADD;");
        break;
    case CALIBPOWER_OFF_TARGET:
        text = QStringLiteral(" State: Suggested gain: ") + g + QStringLiteral(" dB.");
        style = QStringLiteral("background-color: #DDDDAA;");
        // This is the one state that enables the button; applySuggestedGain disables it again.
        m_pApplyButton->setEnabled(true);
        break;
    case CALIBPOWER_ON_TARGET:
        text = QStringLiteral(" State: Calibration successful! (") + g + QStringLiteral(" dB aberration)");
        style = QStringLiteral("background-color: #AADDAA;");
        break;
    case CALIBPOWER_APPLIED:
        text = QStringLiteral(" Gain applied. Repeat calibration for verification.");
        style = QStringLiteral("background-color: #DDDDAA;");
        break;
    case STATE_CLIPPING:
    case STATE_CLIPPING_AGAIN:
        text = QStringLiteral(" State: Calibration failed! Clipping detected.");
        style = QStringLiteral("background-color: #DDAAAA;");
        break;
    // A state without a text of its own leaves the label as it was, both words and colour.
    default:
        return;
    }
    m_pStateLabel->setText(text);
    m_pStateLabel->setStyleSheet(style);
}

void TovixSoundcardCalibrationChannel::applySuggestedGain()
{
    TovixAlgCoreCommonCalibpowerApplySuggestion(m_psCalibpower, m_iChannel);
    // The gain is changed by the module here and not through the spin box, so the box has to be
    // told to refresh.
    m_pGainSpinBox->updateValue();
    // Disabled before updateState, not after it, so that a state that is still off target can
    // enable the button again.
    m_pApplyButton->setEnabled(false);
    updateState();
}

// ------------------------------------------------------------------ page

TovixAlgstructCommonCalibpowerGui::TovixAlgstructCommonCalibpowerGui(tTovixAlgCoreCommonCalibpower* psCalib)
    : QWidget(nullptr), m_psCalibpower(psCalib)
{
    tTovixAlgCoreCommonCalibpower* ps = psCalib;
    const int F = ps->iFrameshift;
    const float fs = ps->fSampleRate;
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    m_pGainApplicationBox = new TovixGuiCheckBox(tr("Gain application active"), &ps->bActive);
    pLayout->addWidget(m_pGainApplicationBox);
    m_pCalibrationBox = new TovixGuiCheckBox(tr("Calibration active"), &ps->bCalibrationActive);
    pLayout->addWidget(m_pCalibrationBox);

    QHBoxLayout* pAreas = new QHBoxLayout;
    pLayout->addLayout(pAreas);
    QWidget* pChannelWidget = new QWidget;
    m_pChannelGrid = new QGridLayout(pChannelWidget);
    // The rows are created without a parent, so the page keeps them in m_channels and deletes them
    // itself. Their controls belong to the widget that carries the grid.
    for (int c = 0; c < ps->iNumChannels; c++)
        m_channels.push_back(new TovixSoundcardCalibrationChannel(ps, c, m_pChannelGrid));
    // Sits one row below the last channel and one column right of the buttons, and takes up the
    // spare space so that the rows stay together at the top left.
    m_pChannelGrid->addItem(expandingSpacer(), ps->iNumChannels, 5);
    m_pChannelScrollArea = resizableScrollArea(pChannelWidget);
    m_pChannelScrollArea->setMinimumWidth(kChannelAreaMinimumWidth);
    pAreas->addWidget(m_pChannelScrollArea);

    QWidget* pSettingsWidget = new QWidget;
    QGridLayout* g = new QGridLayout(pSettingsWidget);
    m_pSettingsGrid = g;
    // These helpers fill one settings row each: text in column 0, control or value in column 1,
    // unit in column 2. They capture locals by reference, so they may be used only within this
    // constructor.
    auto text = [&](int r, const char* pcText) { g->addWidget(new QLabel(QString::fromUtf8(pcText)), r, 0); };
    auto unit = [&](int r, const char* pcUnit) { g->addWidget(new QLabel(QString::fromUtf8(pcUnit)), r, 2); };
    // The check box has no text of its own because the label in column 0 carries it.
    auto flag = [&](int r, const char* pcText, T_BOOL* pb) {
        text(r, pcText);
        g->addWidget(new TovixGuiCheckBox(QString(), pb), r, 1);
    };
    // The frame shift and sample rate go to every spin box, but matter for the scales that convert
    // between per-frame and per-second values.
    auto spin = [&](int r, const char* pcText, float* pf, int iScale, float fMin, float fMax, float fStep,
                    const char* pcUnit) {
        text(r, pcText);
        g->addWidget(new TovixGuiSpinBox(pf, iScale, F, fs, fMin, fMax, fStep), r, 1);
        unit(r, pcUnit);
    };
    auto value = [&](int r, const char* pcText, float fValue, const char* pcUnit) {
        text(r, pcText);
        g->addWidget(valueLabel(fValue), r, 1);
        unit(r, pcUnit);
    };
    flag(0, "Make active on start-up", &ps->bMakeActiveOnStartup);
    flag(1, "Load gains from file at start-up", &ps->bLoadGainsFromFile);
    flag(2, "Save gains to file at quit", &ps->bSaveGainsToFile);
    // Row numbers are given by hand, and rows 3, 5, 9 and 16 stay empty as gaps. A setting
    // inserted in between needs all later rows moved up by one, or two controls share a cell.
    g->setRowMinimumHeight(3, kGapHeight);
    spin(4, "Target level", &ps->fTargetLevelLinear, TOVIX_SCALE_AMPLITUDE_DB, -100.0f, 100.0f, 1.0f, "dB");
    g->setRowMinimumHeight(5, kGapHeight);
    value(6, "Filter center frequency", ps->fFilterCenterFrequency, "Hz");
    value(7, "Filter bandwidth", ps->fFilterBandwidth, "Hz");
    value(8, "Filter gain", ps->fFilterGaindB, "dB");
    g->setRowMinimumHeight(9, kGapHeight);
    // Smoothing constants and tracker steps are per-frame factors, shown as
    // the level change they make per second.
    const int iRate = TOVIX_SCALE_FACTOR_DB_PER_S;
    spin(10, "Smoothing notch-filtered signal power", &ps->fSmoothingBetaNotch, iRate, -2000.0f, 200.0f, 10.0f, "dB/s");
    spin(11, "Smoothing peak-filtered signal power", &ps->fSmoothingBetaPeak, iRate, -2000.0f, 200.0f, 10.0f, "dB/s");
    // The smoothing of the measured tone power.
    spin(12, "Smoothing maximum power", &ps->fSmoothingBetaMeasurement, iRate, -2000.0f, 200.0f, 10.0f, "dB/s");
    spin(13, "Power estimate increase", &ps->fIncSlow, iRate, -2000.0f, 200.0f, 10.0f, "dB/s");
    spin(14, "Notch-filtered power estimate decrease", &ps->fDecSlow, iRate, -2000.0f, 200.0f, 10.0f, "dB/s");
    spin(15, "Peak-filtered power estimate decrease", &ps->fDecFast, iRate, -2000.0f, 200.0f, 10.0f, "dB/s");
    g->setRowMinimumHeight(16, kGapHeight);
    spin(17, "Activity threshold", &ps->fThreshold, TOVIX_SCALE_AMPLITUDE_DB, -50.0f, 50.0f, 1.0f, "dB");
    value(18, "Activity before calibration", ps->fThresholdCounterMaxS, "s");
    // Taken at the start of each measurement.
    spin(19, "Calibration duration", &ps->fMeasurementTimeS, TOVIX_SCALE_FLOAT, 0.0f, 20.0f, 0.5f, "s");
    spin(20, "Max. tolerated aberration", &ps->fToleratedAberrationdB, TOVIX_SCALE_FLOAT, -50.0f, 50.0f, 0.1f,
         "dB");
    // Row 21 follows the last setting, so the spare height collects below the settings instead of
    // between them.
    g->addItem(expandingSpacer(), 21, 5);
    m_pSettingsScrollArea = resizableScrollArea(pSettingsWidget);
    pAreas->addWidget(m_pSettingsScrollArea);

    pLayout->addItem(expandingSpacer());
}

TovixAlgstructCommonCalibpowerGui::~TovixAlgstructCommonCalibpowerGui()
{
    // This body runs before QWidget's destructor deletes the child widgets, so the row objects go
    // while the controls they point to still exist.
    for (TovixSoundcardCalibrationChannel* pChannel : m_channels)
        delete pChannel;
}

TovixSoundcardCalibrationChannel* TovixAlgstructCommonCalibpowerGui::channel(int c) const
{
    // An index out of range gives null, which callers have to check; the range test comes before
    // the cast, which would turn a negative index into a huge one.
    return c >= 0 && c < channelCount() ? m_channels[static_cast<size_t>(c)] : nullptr;
}

// The module path is ignored: each call refreshes all rows, whichever module it was sent for.
void TovixAlgstructCommonCalibpowerGui::updateChannelStates(const QString& /*qModulePath*/)
{
    for (TovixSoundcardCalibrationChannel* pChannel : m_channels)
        pChannel->updateState();
}
