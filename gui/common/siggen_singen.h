#ifndef TOVIX_GUI_COMMON_SIGGEN_SINGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_SINGEN_H
// Sine generator tab ("Sine generator" of the signal generator's tab) and
// parameter object with its INI section.  The tab edits the running
// module's fields through bound controls, shows which channels are driven
// from outside (their controls disabled) and which phase counter a channel
// shares, and restarts all oscillators with "Reset".  GUI thread only; the
// module must outlive both.

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixTabWidget;
struct tTovixAlgCoreCommonSiggenSingen;

class TabAlgoStructureTovixCommonSiggenSingen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggenSingen(tTovixAlgCoreCommonSiggenSingen* psSingen,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Re-reads the fields and the outside-control state of every channel.
    void handleUpdateRequest(const QString& path);

    QCheckBox* recursionBox() const { return m_pRecursion; }
    QCheckBox* framebasedBox() const { return m_pFramebased; }
    TovixTabWidget* pages() const { return m_pPages; }
    QPushButton* resetButton() const { return m_pReset; }
    const QList<TovixGuiCheckBox*>& fftBaseBoxes() const { return m_fftBase; }
    const QList<TovixGuiSpinBox*>& amplitudeBoxes() const { return m_amplitude; }
    const QList<TovixGuiSpinBox*>& phaseBoxes() const { return m_phase; }
    const QList<TovixGuiSpinBox*>& frequencyBoxes() const { return m_frequency; }
    const QList<TovixGuiSpinBox*>& binBoxes() const { return m_bin; }
    const QList<TovixGuiSpinBox*>& orderBoxes() const { return m_order; }
    const QList<QLabel*>& frequencyLabels() const { return m_frequencyLabel; }
    const QList<QLabel*>& oscillatorLabels() const { return m_oscillator; }

public slots:
    void valueChangedFreqBin();
    void stateChangedRecursionEnabled(int iState);
    void stateChangedFramebasedEnabled(int iState);
    void stateChangedFftbaseEnabled(int iState);
    void resetCounter();

private:
    QString binFrequencyText(int i) const;
    void enableChannel(int i);

    tTovixAlgCoreCommonSiggenSingen* m_psSingen;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    TovixTabWidget* m_pPages = nullptr;
    QCheckBox* m_pRecursion = nullptr;
    QCheckBox* m_pFramebased = nullptr;
    QPushButton* m_pReset = nullptr;
    QList<TovixGuiCheckBox*> m_fftBase;
    QList<TovixGuiSpinBox*> m_amplitude;
    QList<TovixGuiSpinBox*> m_phase;
    QList<TovixGuiSpinBox*> m_frequency;
    QList<TovixGuiSpinBox*> m_bin;
    QList<TovixGuiSpinBox*> m_order;
    QList<QLabel*> m_frequencyLabel;
    QList<QLabel*> m_oscillator;
};

class TovixAlgstructCommonSiggenSingen : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonSiggenSingen(tTovixAlgCoreCommonSiggenSingen* psSingen) : m_psSingen(psSingen) {}
    tTovixAlgCoreCommonSiggenSingen* singen() const { return m_psSingen; }
    // Section header "Sinegenerator: <key>", the three switches and six keys
    // per channel, four blanks before every line, CR LF; read back by the
    // sine generator's init under its key.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonSiggenSingen* m_psSingen;  // not owned
};

#endif
