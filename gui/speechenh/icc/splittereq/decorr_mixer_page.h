#ifndef TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_MIXER_PAGE_H
#define TOVIX_GUI_SPEECHENH_ICC_SPLITTEREQ_DECORR_MIXER_PAGE_H
// "Mixer" page of the decorrelation: the mixing type with one group of
// settings per type (only the group of the chosen type is shown), the
// divergence noise injection, and per loudspeaker the band types and upper
// limits, the weighted-addition gains and the copy type.  Switches and
// single values are written at once (relaxed stores); band edges and gain
// triples are committed together, so a frame uses either the old or the new
// table.  The plain combo boxes and spin boxes show the values of
// construction time; the bound controls re-read theirs on refresh.  GUI
// thread only.

#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class TovixGuiCheckBox;
class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorr;
struct tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer;

// The decorrelation-type lists offer only the branches that exist; these
// map between a stored type and its item index.
int decorrTypeToIndex(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer, int iType);
int decorrIndexToType(const tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer, int iIndex);

// What the mixer page's rows share: the page, the structs they edit, the
// loudspeaker and the place in the page's list of rows of their kind (the
// neighbours' bounds follow a band limit through it).  The controls live in
// the page's grid; the row widget stays hidden.
class WidgetDecorrMixerRow : public QWidget
{
protected:
    WidgetDecorrMixerRow(TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer* pPage,
                         tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer,
                         tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, int iLoudspeaker, int iListPosition);

    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer* m_pPage;
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* m_psMixer;  // not owned
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* m_psDecorr;      // not owned
    int m_iLoudspeaker;
    int m_iListPosition;
};

// One loudspeaker and mixing band of the frequency-selective combining.
class WidgetFreqSelMixControl : public WidgetDecorrMixerRow
{
    Q_OBJECT
public:
    WidgetFreqSelMixControl(TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer* pPage,
                            tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer,
                            tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, int iLoudspeaker, int iBand,
                            int iListPosition, QGridLayout* pGrid);

    QComboBox* typeBox() const { return m_pType; }
    QDoubleSpinBox* limitBox() const { return m_pLimit; }

public slots:
    void readComboBoxDecorrType(int iIndex);
    void readSpinBoxFreqMax(double dValue);

private:
    int m_iBand;
    QComboBox* m_pType = nullptr;
    QDoubleSpinBox* m_pLimit = nullptr;
};

// One loudspeaker of the weighted addition.
class WidgetGainMixControl : public WidgetDecorrMixerRow
{
    Q_OBJECT
public:
    WidgetGainMixControl(TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer* pPage,
                         tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer,
                         tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, int iLoudspeaker, int iListPosition,
                         QGridLayout* pGrid, int iRow);

    // Null for a branch that does not exist.
    QDoubleSpinBox* freqshiftBox() const { return m_pFreqshift; }
    QDoubleSpinBox* nonlinBox() const { return m_pNonlin; }
    QDoubleSpinBox* noiseBox() const { return m_pNoise; }
    QLabel* unprocessedLabel() const { return m_pUnprocessed; }

public slots:
    void readSpinBoxFreqshiftGain(double dValue);
    void readSpinBoxNonlinGain(double dValue);
    void readSpinBoxNoiseGain(double dValue);

private:
    // Maxima of the three boxes from the stored gains, the unprocessed gain
    // shown, and the triple committed.
    void gainsChanged();

    QDoubleSpinBox* m_pFreqshift = nullptr;
    QDoubleSpinBox* m_pNonlin = nullptr;
    QDoubleSpinBox* m_pNoise = nullptr;
    QLabel* m_pUnprocessed = nullptr;
};

// One loudspeaker of the signal copy.
class WidgetSignalCopyControl : public WidgetDecorrMixerRow
{
    Q_OBJECT
public:
    WidgetSignalCopyControl(TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer* pPage,
                            tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* psMixer,
                            tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr, int iLoudspeaker, int iListPosition,
                            QGridLayout* pGrid, int iRow);

    QComboBox* typeBox() const { return m_pType; }

public slots:
    void readComboBoxCopyDecorrType(int iIndex);

private:
    QComboBox* m_pType = nullptr;
};

class TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer : public TovixWidget
{
    Q_OBJECT
public:
    enum Group
    {
        GroupFreqsel,
        GroupWeighted,
        GroupCopy,
        GroupUnweighted,
        GroupVadControlled,
        NumGroups
    };

    TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer(tTovixAlgCoreSpeechenhIccSplitterEqDecorr* psDecorr,
                                                           TovixWidget* pParentTovixWidget, QWidget* pParent);
    ~TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer() override;

    QComboBox* mixTypeBox() const { return m_pMixType; }
    TovixGuiCheckBox* injectionBox() const { return m_pInjection; }
    QGroupBox* group(int iGroup) const { return m_apGroups[iGroup]; }
    // Rows in creation order (frequency-selective: loudspeaker by
    // loudspeaker, band by band).
    const QList<WidgetFreqSelMixControl*>& freqSelRows() const { return m_freqSelRows; }
    const QList<WidgetGainMixControl*>& gainRows() const { return m_gainRows; }
    const QList<WidgetSignalCopyControl*>& copyRows() const { return m_copyRows; }
    QComboBox* unweightedSignalTypeBox() const { return m_pUaSignalType; }
    TovixGuiCheckBox* unweightedBox(int i) const { return m_apUaBoxes[i]; }  // noise, signal, only when active
    QComboBox* vcaModeNoiseBox() const { return m_pVcaModeNoise; }
    QComboBox* vcaModeFreqshiftBox() const { return m_pVcaModeFreqshift; }
    QDoubleSpinBox* vcaOverestBox(int i) const { return m_apVcaOverest[i]; }  // noise, frequency shift

public slots:
    void readComboBoxMixTypeSelection(int iIndex);
    void readComboBoxUaSignalType(int iIndex);
    void readComboBoxVcaModeNoise(int iIndex);
    void readComboBoxVcaModeFreqshift(int iIndex);

private:
    tTovixAlgCoreSpeechenhIccSplitterEqDecorr* m_psDecorr;  // not owned
    tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer* m_psMixer;  // not owned
    QComboBox* m_pMixType = nullptr;
    TovixGuiCheckBox* m_pInjection = nullptr;
    QGroupBox* m_apGroups[NumGroups] = {};
    QList<WidgetFreqSelMixControl*> m_freqSelRows;
    QList<WidgetGainMixControl*> m_gainRows;
    QList<WidgetSignalCopyControl*> m_copyRows;
    QComboBox* m_pUaSignalType = nullptr;
    TovixGuiCheckBox* m_apUaBoxes[3] = {};
    QComboBox* m_pVcaModeNoise = nullptr;
    QComboBox* m_pVcaModeFreqshift = nullptr;
    QDoubleSpinBox* m_apVcaOverest[2] = {};
};

#endif
