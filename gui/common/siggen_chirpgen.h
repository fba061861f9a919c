#ifndef TOVIX_GUI_COMMON_SIGGEN_CHIRPGEN_H
#define TOVIX_GUI_COMMON_SIGGEN_CHIRPGEN_H
// Chirp generator tab ("Chirp generator" of the signal generator's tab), one
// row per channel, and parameter object with the INI section.  The controls
// write the running module; a new mode restarts every channel at the next
// frame.  GUI thread only; the module must outlive both.

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

class QComboBox;
class QGridLayout;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreCommonSiggenChirpgen;

// One channel's controls, placed into the tab's group grid (the widget
// itself is not shown).
class TabAlgoStructureTovixCommonSiggenChirpgenChannel : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggenChirpgenChannel(tTovixAlgCoreCommonSiggenChirpgen* psChirp, int iChannel,
                                                     TovixWidget* pTab, QWidget* pParent, QGridLayout* pGrid);
    TovixGuiCheckBox* activeBox() const { return m_pActive; }
    QComboBox* modeBox() const { return m_pMode; }
    TovixGuiSpinBox* amplitudeBox() const { return m_pAmplitude; }
    TovixGuiSpinBox* startBox() const { return m_pStart; }
    TovixGuiSpinBox* stopBox() const { return m_pStop; }
    TovixGuiSpinBox* riseTimeBox() const { return m_pRiseTime; }

public slots:
    // The channel's mode, and a restart of the whole generator.
    void readComboBoxMode(int iSel);

private:
    tTovixAlgCoreCommonSiggenChirpgen* m_psChirp;  // not owned
    int m_iChannel;
    TovixGuiCheckBox* m_pActive = nullptr;
    QComboBox* m_pMode = nullptr;
    TovixGuiSpinBox* m_pAmplitude = nullptr;
    TovixGuiSpinBox* m_pStart = nullptr;
    TovixGuiSpinBox* m_pStop = nullptr;
    TovixGuiSpinBox* m_pRiseTime = nullptr;
};

class TabAlgoStructureTovixCommonSiggenChirpgen : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonSiggenChirpgen(tTovixAlgCoreCommonSiggenChirpgen* psChirp,
                                              TovixWidget* pParentTovixWidget, QWidget* pParent);
    const QList<TabAlgoStructureTovixCommonSiggenChirpgenChannel*>& channels() const { return m_channels; }

private:
    tTovixAlgCoreCommonSiggenChirpgen* m_psChirp;  // not owned
    QList<TabAlgoStructureTovixCommonSiggenChirpgenChannel*> m_channels;
};

class TovixAlgstructCommonSiggenChirpgen : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructCommonSiggenChirpgen(tTovixAlgCoreCommonSiggenChirpgen* psChirp) : m_psChirp(psChirp) {}
    // Section header "Chirp generator: <key>", the switch, six keys per
    // channel (the mode as its text), an empty line; read back by init.
    QString generateIniText() const override;

private:
    tTovixAlgCoreCommonSiggenChirpgen* m_psChirp;  // not owned
};

#endif
