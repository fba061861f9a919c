#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_INPUT_ANALYSER_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_INPUT_ANALYSER_H
// Parameter object and tab of the ME chain's input spectrum analyser.
//
// The object registers the analyser's spectra for the plotter (category
// "Input spectrum" with the scenarios "Complete spectrum" and "Sub
// spectrum") and writes its lines of "medsigpro_mesigpro.ini" from the live
// struct.  The tab edits the smoothing (in dB/s), the input channel of each
// analysis and the centre bin of each band, with the bins' frequencies
// beside them.  Both follow the analysis and band counts of the init; GUI
// thread; the struct must outlive them.

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreMagsigenhInputspec;
class QGroupBox;
class QLabel;
class QScrollArea;
class TovixGuiSpinBox;
class TovixPlotterCategory;

class TovixAlgstructMagsigenhInputspec final : public TovixAlgstructConfigIni
{
public:
    TovixAlgstructMagsigenhInputspec(tTovixAlgCoreMagsigenhInputspec* psInputspec, TovixPlotterCategory* pParent);

    // The switch, the counts and settings, then per analysis its channel
    // and centre bins; no banner.
    QString generateIniText() const override;
    // False when a buffer could not be registered (the later ones are not
    // tried).
    bool signalsRegistered() const { return m_bSignals; }
    TovixPlotterCategory* category() const { return m_pCategory; }

private:
    tTovixAlgCoreMagsigenhInputspec* m_psInputspec;  // not owned
    TovixPlotterCategory* m_pCategory = nullptr;
    bool m_bSignals = false;
};

class TabAlgoStructureTovixMagsigenhInputspec : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMagsigenhInputspec(tTovixAlgCoreMagsigenhInputspec* psInputspec,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

    QGroupBox* parameters() const { return m_pGroup; }
    TovixGuiSpinBox* smoothingBox() const { return m_pSmoothing; }
    QLabel* bandwidthLabel() const { return m_pBandwidth; }
    QLabel* enbwLabel() const { return m_pEnbw; }
    const QList<TovixGuiSpinBox*>& channelBoxes() const { return m_channelBoxes; }
    // [analysis][band].
    const QList<QList<TovixGuiSpinBox*>>& binBoxes() const { return m_binBoxes; }
    const QList<QList<QLabel*>>& binLabels() const { return m_binLabels; }

public slots:
    // Rewrites every band's frequency label from the current centre bins.
    void valueChangedFreqBin();

private:
    tTovixAlgCoreMagsigenhInputspec* m_psInputspec;  // not owned
    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pContent = nullptr;
    QGroupBox* m_pGroup = nullptr;
    TovixGuiSpinBox* m_pSmoothing = nullptr;
    QLabel* m_pBandwidth = nullptr;
    QLabel* m_pEnbw = nullptr;
    QList<TovixGuiSpinBox*> m_channelBoxes;
    QList<QList<TovixGuiSpinBox*>> m_binBoxes;
    QList<QList<QLabel*>> m_binLabels;
};

#endif
