#ifndef TOVIX_GUI_SPEECHENH_BREATHMASK_BREATHMASK_TAB_H
#define TOVIX_GUI_SPEECHENH_BREATHMASK_BREATHMASK_TAB_H

// Tabs of the breathing mask: the mask's tab (overview "Main" and one page
// per stage), the pre-processing, signal-enhancement and post-processing
// tabs with their own overviews and pages, the post-processing gain tab and
// the TTS enhancement's tab.  Pages exist only for modules that exist; an
// overview block of a missing module is disabled and its "On" box unbound.
// Every control writes the core struct directly (GUI thread; the processing
// thread reads the switches once per frame).

#include <QList>
#include <QString>

#include "app/widgets/tovix_widget.h"

class TabAlgoStructureCommonOverviewGui;
class TovixGuiSpinBox;
struct tTovixAlgCoreSpeechenhBreathmask;
struct tTovixAlgCoreSpeechenhBreathmaskPostproc;
struct tTovixAlgCoreSpeechenhBreathmaskPostprocGain;
struct tTovixAlgCoreSpeechenhBreathmaskPreproc;
struct tTovixAlgCoreSpeechenhBreathmaskSigenh;
struct tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh;

// What every stage tab shares: its tab widget and overview.
class TabAlgoStructureTovixSpeechEnhBreathmaskStage : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskStage(TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                  const QString& qInfoPage);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    // The page with this title, or null.
    QWidget* page(const QString& qTitle) const;

protected:
    // Inserts the overview at index 0 as "Main" and makes it current.
    void finishOverview(TabAlgoStructureCommonOverviewGui* pOverview);

    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

class TabAlgoStructureTovixSpeechEnhBreathmaskPostprocGain : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskPostprocGain(tTovixAlgCoreSpeechenhBreathmaskPostprocGain* ps,
                                                         TovixWidget* pParentTovixWidget, QWidget* pParent);
    // Row r's spin box (rows: loudspeaker 0, loudspeaker 1, radio 0, those
    // that exist), or null.
    TovixGuiSpinBox* spinBox(int iRow) const { return m_boxes.value(iRow); }
    QString label(int iRow) const { return m_labels.value(iRow); }

private:
    QList<TovixGuiSpinBox*> m_boxes;
    QList<QString> m_labels;
};

class TabAlgoStructureTovixSpeechEnhBreathmaskSigenhTtssigenh : public TabAlgoStructureTovixSpeechEnhBreathmaskStage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenhTtssigenh(tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh* ps,
                                                            TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhBreathmaskPreproc : public TabAlgoStructureTovixSpeechEnhBreathmaskStage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskPreproc(tTovixAlgCoreSpeechenhBreathmaskPreproc* ps,
                                                    TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhBreathmaskSigenh : public TabAlgoStructureTovixSpeechEnhBreathmaskStage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskSigenh(tTovixAlgCoreSpeechenhBreathmaskSigenh* ps,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhBreathmaskPostproc : public TabAlgoStructureTovixSpeechEnhBreathmaskStage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmaskPostproc(tTovixAlgCoreSpeechenhBreathmaskPostproc* ps,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent);
};

class TabAlgoStructureTovixSpeechEnhBreathmask : public TabAlgoStructureTovixSpeechEnhBreathmaskStage
{
    Q_OBJECT
public:
    TabAlgoStructureTovixSpeechEnhBreathmask(tTovixAlgCoreSpeechenhBreathmask* ps, TovixWidget* pParentTovixWidget,
                                             QWidget* pParent);

public slots:
    // Bound controls are refreshed through the flag container: nothing to do.
    void handleUpdateRequest(QString qModulePath);
};

#endif
