#ifndef TOVIX_PLOTTER_PLOTTER_GUI_CONTROL_H
#define TOVIX_PLOTTER_PLOTTER_GUI_CONTROL_H

// Control side of a plotter window: the tree of plot categories and
// scenarios, and the control panel with "Add channel", the common controls
// (frequency of the subband plots, common element selectors) and one
// channel panel per plot channel.
//
// Every control writes into the current scenario through the window's
// settings; the panel is rebuilt from the scenario whenever the window
// switches or re-activates a scenario, and building flags keep the
// rebuild's own value changes from being written back.
//
// Threads: GUI thread.  The capture reads what the controls write under the
// plot mutex the scenario's setters take.

#include <QComboBox>
#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSplitter>
#include <QWidget>
#include <functional>

class QCheckBox;
class QColorDialog;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TovixPlotterCategory;
class TovixPlotterGui;
class TovixPlotterSettings;

// A combo box of the entries "0" .. count - 1 bound to an integer.
class TovixbQComboBoxSelector : public QComboBox
{
    Q_OBJECT
public:
    explicit TovixbQComboBoxSelector(QWidget* parent = nullptr) : QComboBox(parent) {}
    // target may be null; count 0 shows the single entry "-" and ignores
    // picks.
    void setup(int* target, int count, int data);
    // Writes a pick instead of storing it into the target directly (for
    // targets the capture reads, which change under the plot mutex).
    void setWriter(std::function<void(int)> writer) { m_writer = std::move(writer); }
    int* target() const { return m_target; }
    int count() const { return m_count; }
    int data() const { return m_data; }

signals:
    void signalValueChanged(int iData, int iIndex);

public slots:
    void slotValueChanged(int iIndex);
    void updateValue();

private:
    int* m_target = nullptr;
    std::function<void(int)> m_writer;
    int m_count = 0;
    int m_data = 0;
    bool m_updating = false;
};

// Controls of one plot channel.
class TovixPlotterGuiControlPanelChannel : public QWidget
{
    Q_OBJECT
public:
    enum
    {
        NumDimSelectors = 3
    };
    // grid: the control panel's wide grid (used when not compact).
    TovixPlotterGuiControlPanelChannel(TovixPlotterSettings* settings, int channel, bool compact, QGridLayout* grid);

    void refreshFromScenario();
    void refreshDimSelectors();
    void refreshSelectorPositions();

    QCheckBox* activeBox() const { return m_active; }
    QComboBox* signalBox() const { return m_signal; }
    QLabel* gainLabel() const { return m_gainLabel; }
    QDoubleSpinBox* gainBox() const { return m_gain; }
    QDoubleSpinBox* offsetBox() const { return m_offset; }
    QLineEdit* labelField() const { return m_label; }
    QPushButton* colorButton() const { return m_color; }
    QDoubleSpinBox* lineWidthBox() const { return m_lineWidth; }
    QPushButton* freezeButton() const { return m_freeze; }
    QPushButton* removeButton() const { return m_remove; }
    QColorDialog* colorDialog() const { return m_colorDialog; }
    TovixbQComboBoxSelector* dimSelector(int d) const { return m_dimSelectors.value(d); }
    QLabel* dimLabel(int d) const { return m_dimLabels.value(d); }

signals:
    void removeThisChannel(int);

public slots:
    void slotSetChannelActive(bool bValue);
    void slotSelectSignal(int iIndex);
    void slotSetColor(QColor qCol);
    void slotSetGaindB(double dValue);
    void slotSetOffset(double dValue);
    void slotSetLabel(QString qText);
    void slotSetLineFactor(double dValue);
    void slotStartSetColor();
    void slotRemoveThisChannel();
    void slotFreezeChannel();

private:
    bool m_compact;
    bool m_updating = true;
    int m_channel;
    int m_numDimSelectors = NumDimSelectors;
    TovixPlotterSettings* m_settings;
    QCheckBox* m_active = nullptr;
    QComboBox* m_signal = nullptr;
    QLabel* m_gainLabel = nullptr;
    QDoubleSpinBox* m_gain = nullptr;
    QDoubleSpinBox* m_offset = nullptr;
    QList<TovixbQComboBoxSelector*> m_dimSelectors;
    QList<QLabel*> m_dimLabels;
    QLineEdit* m_label = nullptr;
    QPushButton* m_color = nullptr;
    QDoubleSpinBox* m_lineWidth = nullptr;
    QColorDialog* m_colorDialog = nullptr;
    QPushButton* m_freeze = nullptr;
    QPushButton* m_remove = nullptr;
};

class TovixPlotterGuiControlPanel : public QScrollArea
{
    Q_OBJECT
public:
    enum
    {
        NumCommonSelectors = 4
    };
    TovixPlotterGuiControlPanel(TovixPlotterSettings* settings, bool compact);

    // Channel panels for the current scenario.
    void rebuild();

    QPushButton* addButton() const { return m_addButton; }
    QDoubleSpinBox* frequencyBox() const { return m_frequency; }
    int numChannelPanels() const { return m_channels.size(); }
    TovixPlotterGuiControlPanelChannel* channelPanel(int c) const { return m_channels.value(c); }
    TovixbQComboBoxSelector* commonSelector(int k) const { return m_commonSelectors.value(k); }
    QLabel* commonLabel(int k) const { return m_commonLabels.value(k); }

signals:
    void reselect();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void selectCommonFrequency(double dFreq);
    void slotSelectCommonChannel(int iIndexType, int iChannelIndex);
    void onAddChannel();
    void onRemoveChannel(int);

private:
    bool m_building = true;
    int m_numCommonSelectors = NumCommonSelectors;
    TovixPlotterSettings* m_settings;
    QList<TovixPlotterGuiControlPanelChannel*> m_channels;
    QDoubleSpinBox* m_frequency = nullptr;
    QList<TovixbQComboBoxSelector*> m_commonSelectors;
    QList<QLabel*> m_commonLabels;
    int m_initialChannels = 0;
    QVBoxLayout* m_compactContainer = nullptr;
    QGridLayout* m_wideContainer = nullptr;
    bool m_compact;
    QPushButton* m_addButton = nullptr;
    bool m_refitQueued = false;
};

class TovixPlotterGuiControl : public QSplitter
{
    Q_OBJECT
public:
    TovixPlotterGuiControl(TovixPlotterGui* window, TovixPlotterSettings* settings, bool compact);

    // The panel's channel panels for the window's current scenario.
    void rebuildPanel();

    QTreeWidget* tree() const { return m_tree; }
    TovixPlotterGuiControlPanel* panel() const { return m_panel; }
    // The node an item of the tree shows (null for other items).
    TovixPlotterCategory* nodeOf(QTreeWidgetItem* item) const { return m_items.value(item, nullptr); }

public slots:
    void slotSwitchToPlotScenario(QTreeWidgetItem* qTreeWidgetItem, int);
    void slotReselect();

private:
    QHash<QTreeWidgetItem*, TovixPlotterCategory*> m_items;
    TovixPlotterGuiControlPanel* m_panel = nullptr;
    TovixPlotterSettings* m_settings;
    TovixPlotterGui* m_window;
    QTreeWidget* m_tree = nullptr;
};

#endif
