#ifndef TOVIX_GUI_COMMON_CALIBPOWER_H
#define TOVIX_GUI_COMMON_CALIBPOWER_H

// Page "Calibration" of a device page: levels the device's input channels
// against each other with a 1 kHz test tone.  The user switches the gain
// application and the measurement on, watches each channel's state, applies
// the suggested gains and tunes the detector.  Every control writes its field
// of the power calibration at once (no lock); the device thread reads it in
// its next frame.  The module belongs to the device and outlives the page.
// GUI thread only.

#include <QObject>
#include <QString>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonCalibpower;

// One channel row of the page: gain in dB, state and "Apply".
class TovixSoundcardCalibrationChannel : public QObject
{
    Q_OBJECT
public:
    // Places its widgets in row iChannel of pGrid (which owns them).
    TovixSoundcardCalibrationChannel(tTovixAlgCoreCommonCalibpower* psCalibpower, int iChannel, QGridLayout* pGrid);

    // Shows the channel's calibration state; a value outside the known states
    // leaves text and colour as they were.  State 3 enables "Apply".
    void updateState();

    QLabel* stateLabel() const { return m_pStateLabel; }
    TovixGuiSpinBox* gainSpinBox() const { return m_pGainSpinBox; }
    QPushButton* applyButton() const { return m_pApplyButton; }

public slots:
    // Multiplies the channel's gain by its suggestion and marks it applied;
    // the gains file is written at once when saving is on (a failed write is
    // reported by the module with the file name).
    void applySuggestedGain();

private:
    tTovixAlgCoreCommonCalibpower* m_psCalibpower;  // not owned
    int m_iChannel;
    QLabel* m_pStateLabel;
    TovixGuiSpinBox* m_pGainSpinBox;
    QPushButton* m_pApplyButton;
};

class TovixAlgstructCommonCalibpowerGui : public QWidget
{
    Q_OBJECT
public:
    explicit TovixAlgstructCommonCalibpowerGui(tTovixAlgCoreCommonCalibpower* psCalibpower);
    ~TovixAlgstructCommonCalibpowerGui() override;

    int channelCount() const { return static_cast<int>(m_channels.size()); }
    // Null outside 0 .. channelCount() - 1.
    TovixSoundcardCalibrationChannel* channel(int c) const;
    TovixGuiCheckBox* gainApplicationBox() const { return m_pGainApplicationBox; }
    TovixGuiCheckBox* calibrationBox() const { return m_pCalibrationBox; }
    QScrollArea* channelScrollArea() const { return m_pChannelScrollArea; }
    QScrollArea* settingsScrollArea() const { return m_pSettingsScrollArea; }
    QGridLayout* channelGrid() const { return m_pChannelGrid; }
    QGridLayout* settingsGrid() const { return m_pSettingsGrid; }

public slots:
    // Shows every channel's state again; the module path of the update
    // request is not needed.
    void updateChannelStates(const QString& qModulePath);

private:
    tTovixAlgCoreCommonCalibpower* m_psCalibpower;  // not owned
    std::vector<TovixSoundcardCalibrationChannel*> m_channels;  // owned
    TovixGuiCheckBox* m_pGainApplicationBox;
    TovixGuiCheckBox* m_pCalibrationBox;
    QScrollArea* m_pChannelScrollArea;
    QScrollArea* m_pSettingsScrollArea;
    QGridLayout* m_pChannelGrid;
    QGridLayout* m_pSettingsGrid;
};

#endif
