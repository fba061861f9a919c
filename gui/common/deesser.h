#ifndef TOVIX_GUI_COMMON_DEESSER_H
#define TOVIX_GUI_COMMON_DEESSER_H
// Tabs of the time-domain and the frequency-domain de-esser: an overview
// page ("Main"), the per-channel band choice ("Control"), the compressor's
// tab ("Compressor") and, in the time domain, the two band-pass cascades
// ("Bandpass female", "Bandpass male").  The band choice writes pbMale of
// its channel (one byte) from the GUI thread; the processing thread uses the
// new band on its next frame.
#include <QList>
#include <QWidget>

#include "app/widgets/tovix_widget.h"

class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QScrollArea;
class TabAlgoStructureCommonOverviewGui;
struct tTovixAlgCoreCommonDeEsser;
struct tTovixAlgCoreCommonDeEsserFd;

// The band choice of one channel; pbMale is the channel's flag.
class WidgetMaleFemaleBase : public TovixWidget
{
    Q_OBJECT
public:
    QGroupBox* group() const { return m_pGroup; }
    QRadioButton* femaleButton() const { return m_pFemale; }
    QRadioButton* maleButton() const { return m_pMale; }

public slots:
    void onFemaleToggled(bool bChecked);

protected:
    WidgetMaleFemaleBase(unsigned char* pbMale, int iChannel, QHBoxLayout* pRow, TovixWidget* pParentTovixWidget,
                         QWidget* pParent);

private:
    unsigned char* m_pbMale;  // not owned
    QGroupBox* m_pGroup = nullptr;
    QRadioButton* m_pFemale = nullptr;
    QRadioButton* m_pMale = nullptr;
};

class WidgetMaleFemale : public WidgetMaleFemaleBase
{
    Q_OBJECT
public:
    WidgetMaleFemale(tTovixAlgCoreCommonDeEsser* psDeEsser, int iChannel, QHBoxLayout* pRow,
                     TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class WidgetMaleFemaleFd : public WidgetMaleFemaleBase
{
    Q_OBJECT
public:
    WidgetMaleFemaleFd(tTovixAlgCoreCommonDeEsserFd* psDeEsser, int iChannel, QHBoxLayout* pRow,
                       TovixWidget* pParentTovixWidget, QWidget* pParent);
};

// The "Control" page: one band choice per channel in a scrolled row.
class WidgetDeEsserControl : public TovixWidget
{
    Q_OBJECT
public:
    WidgetDeEsserControl(tTovixAlgCoreCommonDeEsser* psDeEsser, TovixWidget* pParentTovixWidget, QWidget* pParent);
    WidgetDeEsserControl(tTovixAlgCoreCommonDeEsserFd* psDeEsser, TovixWidget* pParentTovixWidget, QWidget* pParent);
    const QList<WidgetMaleFemaleBase*>& channels() const { return m_channels; }

private:
    QHBoxLayout* buildRow();
    QList<WidgetMaleFemaleBase*> m_channels;
};
typedef WidgetDeEsserControl WidgetDeEsserFdControl;

class TabAlgoStructureTovixCommonAudioEffectsDeEsser : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonAudioEffectsDeEsser(tTovixAlgCoreCommonDeEsser* psDeEsser,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    QTabWidget* tabs() const { return m_pTabs; }
    WidgetDeEsserControl* control() const { return m_pControl; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    tTovixAlgCoreCommonDeEsser* m_psDeEsser;  // not owned
    QTabWidget* m_pTabs = nullptr;
    WidgetDeEsserControl* m_pControl = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

class TabAlgoStructureTovixCommonDeEsser : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonDeEsser(tTovixAlgCoreCommonDeEsserFd* psDeEsser, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    QTabWidget* tabs() const { return m_pTabs; }
    WidgetDeEsserControl* control() const { return m_pControl; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

private:
    tTovixAlgCoreCommonDeEsserFd* m_psDeEsser;  // not owned
    QTabWidget* m_pTabs = nullptr;
    WidgetDeEsserControl* m_pControl = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

#endif
