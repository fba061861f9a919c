// Control side of a plotter window: scenario tree, control panel, channel
// panels and the combo-box selector.

#include "plotter/plotter_gui_control.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "core/runtime/sal.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_gui.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{
QString axisShortName(int kind)
{
    // A kind for which the name lookup returns null is shown as "?".
    const char* name = TovixAlgCoreSalGetAxisShortName(kind);
    return QString::fromUtf8(name ? name : "?");
}

// Takes every item out of a layout and deletes its widget.
void clearLayout(QLayout* layout)
{
    // Deletes the direct entries only. A spacer or a nested layout has no widget, so the first
    // delete gets null and does nothing.
    while (QLayoutItem* item = layout->takeAt(0))
    {
        delete item->widget();
        delete item;
    }
}
}  // namespace

// -------------------------------------------------------------- selector

void TovixbQComboBoxSelector::setup(int* target, int count, int data)
{
    // Fills the box with the element numbers 0 to count - 1 and selects *target: count 3 with
    // *target 1 gives "0", "1", "2" with "1" selected. The pointer is kept and read again by
    // updateValue(), so it must stay valid until the next setup(). The flag keeps
    // slotValueChanged() from taking the refill for a choice of the user.
    m_updating = true;
    m_target = target;
    m_count = count;
    m_data = data;
    clear();
    // A single "-" stands for "nothing to choose"; slotValueChanged() ignores it because m_count
    // is 0.
    if (count == 0)
        addItem(QStringLiteral("-"));
    for (int i = 0; i < count; i++)
        addItem(QString::number(i));
    if (count > 0 && target != nullptr)
        setCurrentIndex(*target);
    m_updating = false;
}

void TovixbQComboBoxSelector::slotValueChanged(int iIndex)
{
    if (m_updating || m_count == 0)
        return;
    // The writer takes precedence, and the target is then only read. With neither, as in the
    // common selectors, the choice travels by the signal alone, with m_data telling which selector
    // it came from.
    if (m_writer)
        m_writer(iIndex);
    else if (m_target != nullptr)
        *m_target = iIndex;
    emit signalValueChanged(m_data, iIndex);
}

void TovixbQComboBoxSelector::updateValue()
{
    // Shows a selection that was changed elsewhere, by reading the target again; the entries stay
    // as they are.
    m_updating = true;
    if (m_count > 0 && m_target != nullptr)
        setCurrentIndex(*m_target);
    m_updating = false;
}

// --------------------------------------------------------- channel panel

TovixPlotterGuiControlPanelChannel::TovixPlotterGuiControlPanelChannel(TovixPlotterSettings* settings, int channel,
                                                                       bool compact, QGridLayout* grid)
    : m_compact(compact), m_channel(channel), m_settings(settings)
{
    // Held until the end of the constructor, so that no slot writes a start value back to the
    // settings.
    m_updating = true;
    const int c = channel;
    // Channels count from 0 inside and from 1 on screen: channel 0 is titled "Signal 1" in the
    // compact form and "1" in the wide table.
    QLabel* title = new QLabel(compact ? QStringLiteral("Signal %1").arg(c + 1) : QStringLiteral("%1").arg(c + 1));
    // The text names what a click will do, not the present state.
    m_freeze = new QPushButton(settings->isChannelFrozen(c) ? QStringLiteral("Continue") : QStringLiteral("Freeze"));
    connect(m_freeze, &QPushButton::clicked, this, &TovixPlotterGuiControlPanelChannel::slotFreezeChannel);
    m_remove = new QPushButton(QStringLiteral("Remove"));
    connect(m_remove, &QPushButton::clicked, this, &TovixPlotterGuiControlPanelChannel::slotRemoveThisChannel);
    m_active = new QCheckBox();
    // clicked and, for the signal box, activated are sent for user actions only, so setting these
    // controls from code calls no slot.
    connect(m_active, &QCheckBox::clicked, this, &TovixPlotterGuiControlPanelChannel::slotSetChannelActive);
    m_signal = new QComboBox();
    m_signal->setEditable(false);
    m_signal->addItem(QStringLiteral("Please select a plot scenario"));
    m_signal->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(m_signal, QOverload<int>::of(&QComboBox::activated), this,
            &TovixPlotterGuiControlPanelChannel::slotSelectSignal);
    m_label = new QLineEdit(settings->getChannelLabel(c));
    // Unlike clicked, textChanged is also sent when code sets the text, as is valueChanged of the
    // spin boxes below; their slots therefore depend on m_updating.
    connect(m_label, &QLineEdit::textChanged, this, &TovixPlotterGuiControlPanelChannel::slotSetLabel);
    const QColor colour = settings->getChannelColor(c);
    m_color = new QPushButton();
    m_color->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
    // The width is set to the preferred height, which makes the colour button a square.
    m_color->setFixedWidth(m_color->sizeHint().height());
    connect(m_color, &QPushButton::clicked, this, &TovixPlotterGuiControlPanelChannel::slotStartSetColor);
    // One dialog per panel, owned by it and opened again for each choice; colorSelected arrives
    // only when the user accepts a colour.
    m_colorDialog = new QColorDialog(colour, this);
    connect(m_colorDialog, &QColorDialog::colorSelected, this, &TovixPlotterGuiControlPanelChannel::slotSetColor);
    m_lineWidth = new QDoubleSpinBox();
    m_lineWidth->setSuffix(QStringLiteral(" %"));
    m_lineWidth->setSingleStep(1.0);
    m_lineWidth->setRange(0.0, 1000.0);
    // The settings hold a factor, the box shows percent: 1.5 appears as 150 %. slotSetLineFactor()
    // divides by 100 again.
    m_lineWidth->setValue(settings->getChannelLineFactor(c) * 100.0);
    connect(m_lineWidth, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixPlotterGuiControlPanelChannel::slotSetLineFactor);
    m_gain = new QDoubleSpinBox();
    m_gain->setSingleStep(1.0);
    m_gain->setRange(-100.0, 100.0);
    m_gain->setSuffix(QStringLiteral(" dB"));
    // Gain and offset start at 0 here; refreshFromScenario(), called by rebuild() right after
    // construction, puts in the channel's values.
    m_gain->setValue(0.0);
    connect(m_gain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixPlotterGuiControlPanelChannel::slotSetGaindB);
    m_gainLabel = new QLabel(QStringLiteral("Gain"));
    m_offset = new QDoubleSpinBox();
    m_offset->setSingleStep(1.0);
    m_offset->setRange(-100000.0, 100000.0);
    m_offset->setValue(0.0);
    connect(m_offset, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixPlotterGuiControlPanelChannel::slotSetOffset);
    for (int d = 0; d < m_numDimSelectors; d++)
    {
        QLabel* label = new QLabel(QStringLiteral("Channel"));
        label->hide();
        TovixbQComboBoxSelector* selector = new TovixbQComboBoxSelector();
        // No target and no elements yet: the selector stays hidden until refreshDimSelectors()
        // finds a dimension for it.
        selector->setup(nullptr, 0, 0);
        selector->hide();
        connect(selector, QOverload<int>::of(&QComboBox::activated), selector,
                &TovixbQComboBoxSelector::slotValueChanged);
        // The capture reads the selection: changed through the scenario,
        // under the plot mutex.
        selector->setWriter([this, d](int element) {
            // The scenario is looked up at each choice, so no pointer to a former one is kept;
            // without a scenario the choice changes nothing.
            if (TovixPlotterScenario* scenario = m_settings->getCurrentScenario())
                scenario->setChannelDimSelection(m_channel, d, element);
        });
        m_dimLabels.append(label);
        m_dimSelectors.append(selector);
    }

    // In the compact form the panel is a visible widget with its own layout. In the wide form its
    // controls go into the grid shared by all channels, and the panel remains as the hidden object
    // that has the slots.
    if (compact)
    {
        QVBoxLayout* column = new QVBoxLayout(this);
        QHBoxLayout* top = new QHBoxLayout();
        top->addWidget(title, 1);
        top->addWidget(m_freeze);
        top->addWidget(m_remove);
        top->addWidget(m_active);
        column->addLayout(top);
        QHBoxLayout* signalRow = new QHBoxLayout();
        signalRow->addWidget(m_signal);
        column->addLayout(signalRow);
        QGridLayout* look = new QGridLayout();
        look->addWidget(m_label, 0, 0, 1, 2);
        look->addWidget(m_color, 0, 2);
        look->addWidget(m_lineWidth, 0, 3);
        column->addLayout(look);
        QGridLayout* values = new QGridLayout();
        values->addWidget(m_gainLabel, 0, 0, Qt::AlignHCenter);
        values->addWidget(m_gain, 1, 0, Qt::AlignHCenter);
        values->addWidget(new QLabel(QStringLiteral("Offset")), 0, 1, Qt::AlignHCenter);
        values->addWidget(m_offset, 1, 1, Qt::AlignHCenter);
        for (int d = 0; d < m_numDimSelectors; d++)
        {
            values->addWidget(m_dimLabels[d], 0, 2 + d, Qt::AlignHCenter);
            values->addWidget(m_dimSelectors[d], 1, 2 + d, Qt::AlignHCenter);
        }
        values->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
        column->addLayout(values);
    }
    else if (grid != nullptr)
    {
        // The gain label has no place in a row of the wide table; the
        // panel keeps it.
        m_gainLabel->setParent(this);
        m_gainLabel->hide();
        // Row 0 holds the headers, so channel c uses row c + 1. The position in the array below is
        // the grid column; the header columns in TovixPlotterGuiControlPanel::rebuild() must match
        // it, for example 5 for the label and 8 for the gain.
        const int r = c + 1;
        QWidget* const row[] = {title, m_freeze, m_remove, m_active, m_signal, m_label, m_color, m_lineWidth,
                                m_gain, m_offset};
        for (int col = 0; col < 10; col++)
            grid->addWidget(row[col], r, col);
        for (int d = 0; d < m_numDimSelectors; d++)
        {
            // Label and selector take turns after the ten fixed columns: dimension 0 uses columns
            // 10 and 11, dimension 1 uses 12 and 13.
            grid->addWidget(m_dimLabels[d], r, 10 + 2 * d);
            grid->addWidget(m_dimSelectors[d], r, 11 + 2 * d);
        }
    }
    m_updating = false;
}

void TovixPlotterGuiControlPanelChannel::refreshFromScenario()
{
    const int c = m_channel;
    // Without the flag, setValue() and setText() would run the slots and store what the controls
    // show. A spin box rounds to its two decimals and clamps to its range, so a gain of 3.456
    // would come back as 3.46.
    m_updating = true;
    m_active->setChecked(m_settings->isChannelActive(c));
    // Filled in signal order, so that an entry's index is the signal index slotSelectSignal()
    // passes on.
    m_signal->clear();
    for (int i = 0; i < m_settings->getNumSignals(); i++)
        m_signal->addItem(m_settings->getSignalDescription(i));
    m_signal->setCurrentIndex(m_settings->getChannelSignalId(c));
    m_gain->setValue(m_settings->getChannelGainDb(c));
    const int kind = m_settings->getPlotSetting();
    // Other values leave the text alone; in a newly built panel it is "Gain".
    if (kind == 1 || kind == 3)
        m_gainLabel->setText(QStringLiteral("Gain"));
    else if (kind == 6)
        m_gainLabel->setText(QStringLiteral("Zoom"));
    m_offset->setValue(m_settings->getChannelOffset(c));
    m_label->setText(m_settings->getChannelLabel(c));
    m_lineWidth->setValue(m_settings->getChannelLineFactor(c) * 100.0);
    m_updating = false;
    // Called after the flag is cleared, because this method sets and clears the same flag itself;
    // called earlier, it would end the protection of the lines after it.
    refreshDimSelectors();
}

// Decides for each dimension whether the user has an element to pick. Dimensions that the plot
// itself spreads out along an axis get no selector; of the others, one element at a time is
// chosen.
void TovixPlotterGuiControlPanelChannel::refreshDimSelectors()
{
    const int c = m_channel;
    m_updating = true;
    const int nd = m_settings->getChannelNumDims(c);
    const int domain = m_settings->getChannelDomain(c);
    for (int d = 0; d < m_numDimSelectors; d++)
    {
        bool shown = d < nd;
        // The axis kind is asked only for dimensions the channel has; the remaining selectors are
        // just hidden.
        const int axis = shown ? m_settings->getChannelAxisKind(c, d) : TOVIX_SAL_AXIS_NONE;
        if (shown)
        {
            switch (domain)
            {
            // Over time the samples form the x axis, so the sample dimension is not offered.
            case TOVIX_SAL_DOMAIN_TIME: shown = axis != TOVIX_SAL_AXIS_SAMPLE; break;
            // Both domains draw along the subband dimension, so that one is left out.
            case TOVIX_SAL_DOMAIN_FREQUENCY:
            case TOVIX_SAL_DOMAIN_SUBBAND: shown = axis != TOVIX_SAL_AXIS_SUBBAND; break;
            case TOVIX_SAL_DOMAIN_COLOR:
                // The picture uses up the last dimension in a spectrogram and the last two in the
                // other colour plots. With three dimensions, a spectrogram offers 0 and 1, the
                // others only 0.
                shown = m_settings->getPlotSetting() == TOVIX_PLOT_KIND_SPECTROGRAM ? d < nd - 1 : d < nd - 2;
                break;
            default: shown = false; break;
            }
            // A dimension without an axis kind and with fewer than two elements leaves nothing to
            // choose. One with a named axis is shown even at size 1.
            if (axis == TOVIX_SAL_AXIS_NONE && m_settings->getChannelDimSize(c, d) < 2)
                shown = false;
        }
        if (shown)
        {
            m_dimLabels[d]->setText(axisShortName(axis));
            // The selector keeps the pointer to the channel's selection for updateValue(). It only
            // reads through it, as choices go through the writer set in the constructor.
            m_dimSelectors[d]->setup(m_settings->getChannelDimSelection(c, d), m_settings->getChannelDimSize(c, d), 0);
        }
        m_dimLabels[d]->setVisible(shown);
        m_dimSelectors[d]->setVisible(shown);
    }
    m_updating = false;
}

// Lighter than refreshDimSelectors(): used after a common selector moved the channels' selections,
// when entries and visibility are still right and only the positions need reading again.
void TovixPlotterGuiControlPanelChannel::refreshSelectorPositions()
{
    m_updating = true;
    const int nd = m_settings->getChannelNumDims(m_channel);
    // The last dimension is left out, as in the count for the common selectors in rebuild(): with
    // three dimensions only 0 and 1 are read again.
    for (int d = 0; d < m_numDimSelectors && d < nd - 1; d++)
        m_dimSelectors[d]->updateValue();
    m_updating = false;
}

void TovixPlotterGuiControlPanelChannel::slotSetChannelActive(bool bValue)
{
    if (m_updating)
        return;
    m_settings->setChannelActive(m_channel, bValue);
    m_settings->updateVisibility();
    m_settings->updateLabels();
}

void TovixPlotterGuiControlPanelChannel::slotSelectSignal(int iIndex)
{
    if (m_updating || m_settings->getCurrentScenario() == nullptr)
        return;
    // The order counts: the label and the dimensions read below belong to the newly assigned
    // signal.
    m_settings->setChannelSignal(m_channel, iIndex);
    m_settings->updateLabels();
    // The flag is not set here, so a changed text also runs slotSetLabel(), which stores the same
    // label again and updates the labels once more.
    m_label->setText(m_settings->getChannelLabel(m_channel));
    // The new signal may differ in number, kind or size of its dimensions, so the selectors are
    // set up from scratch.
    refreshDimSelectors();
}

void TovixPlotterGuiControlPanelChannel::slotSetColor(QColor qCol)
{
    if (m_updating)
        return;
    m_color->setStyleSheet(QStringLiteral("background-color: %1").arg(qCol.name()));
    m_settings->setChannelColor(m_channel, qCol);
    m_settings->updateLabels();
}

void TovixPlotterGuiControlPanelChannel::slotSetGaindB(double dValue)
{
    if (m_updating || m_settings->getCurrentScenario() == nullptr)
        return;
    // Goes to the scenario directly and needs no label update; the flag test above keeps out the
    // values set by refreshFromScenario().
    m_settings->getCurrentScenario()->setChannelGainDb(m_channel, dValue);
}

void TovixPlotterGuiControlPanelChannel::slotSetOffset(double dValue)
{
    if (m_updating || m_settings->getCurrentScenario() == nullptr)
        return;
    m_settings->getCurrentScenario()->setChannelOffset(m_channel, dValue);
}

void TovixPlotterGuiControlPanelChannel::slotSetLabel(QString qText)
{
    if (m_updating)
        return;
    m_settings->setChannelLabel(m_channel, qText);
    m_settings->updateLabels();
}

void TovixPlotterGuiControlPanelChannel::slotSetLineFactor(double dValue)
{
    if (m_updating)
        return;
    // Percent back to a factor: 150 becomes 1.5.
    m_settings->setChannelLineFactor(m_channel, static_cast<float>(dValue / 100.0));
    m_settings->updateLabels();
}

void TovixPlotterGuiControlPanelChannel::slotFreezeChannel()
{
    if (m_updating)
        return;
    const bool frozen = !m_settings->isChannelFrozen(m_channel);
    m_settings->setChannelFrozen(m_channel, frozen);
    m_settings->updateLabels();
    // Read back from the settings, not taken from the local value, so the button follows the state
    // that was really stored.
    m_freeze->setText(m_settings->isChannelFrozen(m_channel) ? QStringLiteral("Continue") : QStringLiteral("Freeze"));
}

void TovixPlotterGuiControlPanelChannel::slotStartSetColor()
{
    // open() returns at once; a chosen colour arrives later through slotSetColor().
    m_colorDialog->open();
}

void TovixPlotterGuiControlPanelChannel::slotRemoveThisChannel()
{
    // Only reports the channel number. The control panel that owns this one does the removal,
    // since all panels have to be rebuilt afterwards.
    emit removeThisChannel(m_channel);
}

// --------------------------------------------------------- control panel

TovixPlotterGuiControlPanel::TovixPlotterGuiControlPanel(TovixPlotterSettings* settings, bool compact)
    : m_settings(settings), m_compact(compact)
{
    // Keeps selectCommonFrequency() from passing values on to the scenario while the controls are
    // set up.
    m_building = true;
    setWidgetResizable(true);
    m_initialChannels = settings->getNumChannels();
    QWidget* inner = new QWidget();
    QVBoxLayout* column = new QVBoxLayout(inner);
    setWidget(inner);
    // The panels' content changes after the area sized it (a rebuild, the
    // style sheet's fonts): it is sized again then, so that nothing is
    // squeezed below the room it needs.
    inner->installEventFilter(this);

    m_addButton = new QPushButton(QStringLiteral("Add channel"));
    connect(m_addButton, &QPushButton::clicked, this, &TovixPlotterGuiControlPanel::onAddChannel);
    column->addWidget(m_addButton);

    QGroupBox* common = new QGroupBox(QStringLiteral("Common controls"));
    QVBoxLayout* commonColumn = new QVBoxLayout(common);
    QHBoxLayout* frequencyRow = new QHBoxLayout();
    frequencyRow->addWidget(new QLabel(QStringLiteral("Frequency: ")));
    frequencyRow->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_frequency = new QDoubleSpinBox();
    m_frequency->setMaximumWidth(80);
    m_frequency->setMinimum(0.0);
    m_frequency->setMaximum(settings->getFrequencyLength());
    m_frequency->setSingleStep(0.5);
    m_frequency->setDecimals(1);
    m_frequency->setValue(settings->getSelectedFrequency());
    frequencyRow->addWidget(m_frequency);
    frequencyRow->addWidget(new QLabel(QStringLiteral("[Hz]")));
    connect(m_frequency, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &TovixPlotterGuiControlPanel::selectCommonFrequency);
    commonColumn->addLayout(frequencyRow);
    QGridLayout* selectors = new QGridLayout();
    for (int k = 0; k < m_numCommonSelectors; k++)
    {
        QLabel* label = new QLabel(QStringLiteral("Channel"));
        label->hide();
        TovixbQComboBoxSelector* selector = new TovixbQComboBoxSelector();
        // The common selectors have no target and no writer, since one choice applies to several
        // channels; it leaves through signalValueChanged.
        selector->setup(nullptr, 0, 0);
        selector->hide();
        // Five selectors per line, each label above its box: selector 0 uses rows 0 and 1 of
        // column 0, selector 7 uses rows 2 and 3 of column 2.
        selectors->addWidget(label, (k / 5) * 2, k % 5, Qt::AlignHCenter);
        selectors->addWidget(selector, (k / 5) * 2 + 1, k % 5);
        // A choice runs from activated through the selector's own slot, which adds the axis kind
        // given in setup(), to slotSelectCommonChannel().
        connect(selector, QOverload<int>::of(&QComboBox::activated), selector,
                &TovixbQComboBoxSelector::slotValueChanged);
        connect(selector, &TovixbQComboBoxSelector::signalValueChanged, this,
                &TovixPlotterGuiControlPanel::slotSelectCommonChannel);
        m_commonLabels.append(label);
        m_commonSelectors.append(selector);
    }
    selectors->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    commonColumn->addLayout(selectors);
    column->addWidget(common);

    QGroupBox* individual = new QGroupBox(QStringLiteral("Individual controls"));
    individual->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // Just one of the two containers is created; all later code picks it by m_compact.
    if (compact)
        m_compactContainer = new QVBoxLayout(individual);
    else
        m_wideContainer = new QGridLayout(individual);
    column->addWidget(individual);
    m_building = false;
}

bool TovixPlotterGuiControlPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The flag folds a burst of layout requests into one refit.
    if (watched == widget() && event->type() == QEvent::LayoutRequest && !m_refitQueued)
    {
        m_refitQueued = true;
        // Queued, so that the refit runs once the present event is done; with this as context, Qt
        // drops the call if the panel is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this]() {
                m_refitQueued = false;
                // The value is already true; the call is made because QScrollArea works out the
                // size of its widget again on it.
                setWidgetResizable(true);
            },
            Qt::QueuedConnection);
    }
    // The event is passed on, so the inner widget still handles its own layout request.
    return QScrollArea::eventFilter(watched, event);
}

// Throws away all channel panels and builds them anew from the current scenario, then sets the
// frequency range and the common selectors. It runs from switchScenario(), after the current
// scenario was set.
void TovixPlotterGuiControlPanel::rebuild()
{
    m_building = true;
    const int n = m_settings->getNumChannels();
    if (m_compact)
        clearLayout(m_compactContainer);  // the channel panels with it
    else
    {
        clearLayout(m_wideContainer);  // the rows' controls
        // In the wide form the panels are not in the grid, so clearing it deletes their controls
        // but not the panels themselves.
        qDeleteAll(m_channels);
    }
    m_channels.clear();
    if (!m_compact)
    {
        // The second text is the grid column and has to agree with the order of the row array in
        // the channel panel's constructor. "Signal" heads the channel number in column 0.
        const char* const headers[][2] = {{"Signal", "0"}, {"Label", "5"},  {"Color", "6"},
                                          {"Line width", "7"}, {"Gain", "8"}, {"Offset", "9"}};
        for (const auto& h : headers)
        {
            QLabel* label = new QLabel(QString::fromLatin1(h[0]));
            label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
            m_wideContainer->addWidget(label, 0, QString::fromLatin1(h[1]).toInt());
        }
    }
    for (int i = 0; i < n; i++)
    {
        TovixPlotterGuiControlPanelChannel* panel =
            new TovixPlotterGuiControlPanelChannel(m_settings, i, m_compact, m_compact ? nullptr : m_wideContainer);
        if (m_compact)
            m_compactContainer->addWidget(panel);
        else
        {
            // Its controls sit in row i + 1; the panel itself stays hidden.
            panel->setParent(m_wideContainer->parentWidget());
            panel->hide();
        }
        connect(panel, &TovixPlotterGuiControlPanelChannel::removeThisChannel, this,
                &TovixPlotterGuiControlPanel::onRemoveChannel);
        m_channels.append(panel);
        panel->refreshFromScenario();
    }
    // Placed after the last channel, it takes up the spare room, so that the rows above are not
    // stretched.
    QSpacerItem* spacer = new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (m_compact)
        m_compactContainer->addItem(spacer);
    else
        m_wideContainer->addItem(spacer, n + 1, 0);
    // The maximum comes first, because the spin box clamps: with an old maximum of 4000, a
    // frequency of 8000 set first would end up as 4000.
    m_frequency->setMaximum(m_settings->getFrequencyLength());
    m_frequency->setValue(m_settings->getSelectedFrequency());

    // Common selectors: axis kinds that occur at least twice among the
    // channels' selectable dimensions (all but the last), lowest first.
    std::map<int, std::pair<int, int>> kinds;  // kind -> (count, largest size)
    for (int c = 0; c < n; c++)
    {
        const int nd = m_settings->getChannelNumDims(c);
        for (int d = 0; d < nd - 1; d++)
        {
            const int k = m_settings->getChannelAxisKind(c, d);
            if (k < 0 || k == TOVIX_SAL_AXIS_NONE)
                continue;
            std::pair<int, int>& entry = kinds[k];
            entry.first++;
            // The widest channel sets the number of entries: two channels with sizes 2 and 4 on
            // the same kind give (2, 4) and a selector from 0 to 3. Two such dimensions within one
            // channel count twice as well.
            entry.second = std::max(entry.second, m_settings->getChannelDimSize(c, d));
        }
    }
    int k = 0;
    // The map is sorted by kind, so when there are more shared kinds than selectors, the highest
    // ones get none.
    for (const auto& kind : kinds)
    {
        if (k >= m_numCommonSelectors)
            break;
        if (kind.second.first < 2)
            continue;
        m_commonLabels[k]->setText(axisShortName(kind.first));
        m_commonLabels[k]->show();
        // Having no target, the box starts at element 0 whatever the channels have selected. The
        // kind is handed over as data and comes back as iIndexType in slotSelectCommonChannel().
        m_commonSelectors[k]->setup(nullptr, kind.second.second, kind.first);
        m_commonSelectors[k]->show();
        k++;
    }
    for (; k < m_numCommonSelectors; k++)
    {
        m_commonLabels[k]->hide();
        m_commonSelectors[k]->hide();
    }
    m_building = false;
}

void TovixPlotterGuiControlPanel::selectCommonFrequency(double dFreq)
{
    // Setting range or value in rebuild() also sends valueChanged, and the box rounds to one
    // decimal; the flag keeps such values from the scenario.
    if (m_building || m_settings->getCurrentScenario() == nullptr)
        return;
    m_settings->getCurrentScenario()->setSelectedFrequency(dFreq);
}

void TovixPlotterGuiControlPanel::slotSelectCommonChannel(int iIndexType, int iChannelIndex)
{
    for (int c = 0; c < m_settings->getNumChannels(); c++)
    {
        // iIndexType is the axis kind, iChannelIndex the chosen element. Each channel is told of
        // the choice by kind, then its own selectors show the result.
        m_settings->setChannelDimSelectionByKind(c, iIndexType, iChannelIndex);
        if (c < m_channels.size())
            m_channels[c]->refreshSelectorPositions();
    }
}

void TovixPlotterGuiControlPanel::onAddChannel()
{
    m_settings->addChannel();
    // The control answers by switching to the current scenario again, which stops the views and
    // rebuilds the panels with the new channel count.
    emit reselect();
}

void TovixPlotterGuiControlPanel::onRemoveChannel(int i)
{
    // A panel keeps the channel number it was built with, so after a removal the whole set is
    // built anew instead of deleting a single panel.
    m_settings->removeChannel(i);
    emit reselect();
}

// --------------------------------------------------------------- control

TovixPlotterGuiControl::TovixPlotterGuiControl(TovixPlotterGui* window, TovixPlotterSettings* settings,
                                               bool compact)
    : QSplitter(Qt::Horizontal), m_settings(settings), m_window(window)
{
    QHeaderView* header = new QHeaderView(Qt::Horizontal);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tree = new QTreeWidget();
    m_tree->setHeader(header);
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabel(QStringLiteral("Plot scenario"));
    m_tree->setColumnWidth(0, compact ? 298 : 400);
    // Mirrors the active nodes of the window's category tree. A node is hung below its parent only
    // if the parent is active and already has an item; otherwise it goes to the top level. Parents
    // therefore have to come before their children in the list.
    for (TovixPlotterCategory* node = window->tree(); node != nullptr; node = node->getNext())
    {
        if (!node->isActive())
            continue;
        QTreeWidgetItem* item = node->createTreeItem();
        item->setForeground(0, QColor(node->isScenario() ? "#00007F" : "#000000"));
        TovixPlotterCategory* parent = node->getParent();
        if (parent != nullptr && parent->isActive() && parent->getTreeItem() != nullptr)
            parent->getTreeItem()->addChild(item);
        else
            m_tree->addTopLevelItem(item);
        // The way back from a clicked item to its node, used by slotSwitchToPlotScenario().
        m_items.insert(item, node);
    }
    m_tree->expandAll();
    // Sorted after all items are in place, so the order on screen is alphabetical and not that of
    // the category list.
    m_tree->sortItems(0, Qt::AscendingOrder);
    m_tree->setMaximumWidth(compact ? 302 : 600);
    addWidget(m_tree);
    connect(m_tree, &QTreeWidget::itemClicked, this, &TovixPlotterGuiControl::slotSwitchToPlotScenario);

    m_panel = new TovixPlotterGuiControlPanel(settings, compact);
    if (compact)
        m_panel->setMaximumWidth(450);
    else
        m_panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addWidget(m_panel);
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
    connect(m_panel, &TovixPlotterGuiControlPanel::reselect, this, &TovixPlotterGuiControl::slotReselect);
}

void TovixPlotterGuiControl::rebuildPanel()
{
    m_panel->rebuild();
}

void TovixPlotterGuiControl::slotSwitchToPlotScenario(QTreeWidgetItem* qTreeWidgetItem, int)
{
    TovixPlotterCategory* node = m_items.value(qTreeWidgetItem, nullptr);
    // A click on a plain category, or on an item not in the map, switches nothing; the test also
    // makes the downcast valid.
    if (node != nullptr && node->isScenario())
        m_window->switchScenario(static_cast<TovixPlotterScenario*>(node));
}

void TovixPlotterGuiControl::slotReselect()
{
    // Switching to the scenario already shown is what brings panels and views in line with its
    // changed channels.
    m_window->switchScenario(m_settings->getCurrentScenario());
}
