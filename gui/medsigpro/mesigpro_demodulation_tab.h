#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_DEMODULATION_TAB_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_DEMODULATION_TAB_H
// Tab of the ME pre-processing's time-domain demodulation: the anti-alias
// switch, the number of post filters that run, the post filters' sections
// and cutoff, and each channel's demodulation type; with a rate conversion
// also the in-phase converter and its anti-alias filter.  The type boxes and
// switches write their fields at once (read by the module in its next
// frame); a new section count or cutoff goes through the module's builder-
// side redesign, which hands the filters over at the next frame boundary.

#include <QComboBox>
#include <QList>

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class QScrollArea;
class TabAlgoStructureTovixCommonBiquadPlot;
class TabAlgoStructureTovixSampleRateConversion;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
struct tTovixAlgCoreMedsigproMesigproPreproDemodulation;

// The demodulation type of one channel; the index is the type code.
// Building the box writes nothing.
class DemodulationComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DemodulationComboBox(int* peDemodulationType);

public slots:
    void handleDemodType(int iIndex);

private:
    int* m_peDemodulationType;  // not owned
};

class TabAlgoStructureTovixMedsigproMesigproPreproDemodulation : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproMesigproPreproDemodulation(tTovixAlgCoreMedsigproMesigproPreproDemodulation* psDemod,
                                                             TovixWidget* pParentTovixWidget, QWidget* pParent);

    QGroupBox* generalGroup() const { return m_pGeneral; }
    TovixGuiCheckBox* preFilterBox() const { return m_pPreFilter; }
    TovixGuiSpinBox* activePostFiltersBox() const { return m_pActivePostFilters; }
    TovixGuiSpinBox* biquadsBox() const { return m_pBiquads; }
    TovixGuiSpinBox* cutoffBox() const { return m_pCutoff; }
    const QList<DemodulationComboBox*>& typeBoxes() const { return m_typeBoxes; }
    // Null without a rate conversion.
    QGroupBox* conversionGroup() const { return m_pConversionGroup; }
    QGroupBox* preFilterGroup() const { return m_pPreFilterGroup; }
    TabAlgoStructureTovixSampleRateConversion* conversionPage() const { return m_pConversion; }
    TabAlgoStructureTovixCommonBiquadPlot* preFilterPage() const { return m_pPreFilterPlot; }

private:
    // Hands the shown section count and cutoff to the module's redesign;
    // a pair it refuses is shown back as the module keeps it.
    void applyLowpass();

    tTovixAlgCoreMedsigproMesigproPreproDemodulation* m_ps;  // not owned
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pContent = nullptr;
    QGroupBox* m_pGeneral = nullptr;
    TovixGuiCheckBox* m_pPreFilter = nullptr;
    TovixGuiSpinBox* m_pActivePostFilters = nullptr;
    TovixGuiSpinBox* m_pBiquads = nullptr;
    TovixGuiSpinBox* m_pCutoff = nullptr;
    QList<DemodulationComboBox*> m_typeBoxes;
    QGroupBox* m_pConversionGroup = nullptr;
    QGroupBox* m_pPreFilterGroup = nullptr;
    TabAlgoStructureTovixSampleRateConversion* m_pConversion = nullptr;
    TabAlgoStructureTovixCommonBiquadPlot* m_pPreFilterPlot = nullptr;
    // The values shown for the post filters; the module's fields change only
    // through its redesign.
    int m_iBiquadsShown = 0;
    float m_fCutoffShown = 0.0f;
};

#endif
