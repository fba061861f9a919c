#ifndef TOVIX_GUI_AMBSIM_SMALL_PAGES_H
#define TOVIX_GUI_AMBSIM_SMALL_PAGES_H
// The smaller pages of the ambience simulation: pre- and post-processing
// (their filterbank pages), signal splitting (an empty diagram), the video
// player's state, the virtual sources with their overview, and the page of
// one scenario.  GUI thread; the records must outlive the pages.

#include <QString>

#include "app/widgets/tovix_widget.h"

struct tTovixAlgCoreAmbsim;
struct tTovixAlgCoreAmbsimPostproc;
struct tTovixAlgCoreAmbsimPreproc;
struct tTovixAlgCoreAmbsimSigsplit;
struct tTovixAlgCoreAmbsimVidplay;
struct tTovixAlgCoreAmbsimVsources;
class Connector;
class QLabel;
class QPushButton;
class QTextEdit;
class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonWavreader;
class TovixGuiCheckBox;

class TabAlgstructAmbsimPreproc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimPreproc(tTovixAlgCoreAmbsimPreproc* psPreproc, TovixWidget* pParentTovixWidget,
                              QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureTovixCommonFilterbank* filterbankPage() const { return m_pFilterbank; }

private:
    tTovixAlgCoreAmbsimPreproc* m_psPreproc;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFilterbank = nullptr;
};

class TabAlgstructAmbsimPostproc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimPostproc(tTovixAlgCoreAmbsimPostproc* psPostproc, TovixWidget* pParentTovixWidget,
                               QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureTovixCommonFilterbank* filterbankPage() const { return m_pFilterbank; }

private:
    tTovixAlgCoreAmbsimPostproc* m_psPostproc;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFilterbank = nullptr;
};

class TabAlgstructAmbsimSigsplit : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimSigsplit(tTovixAlgCoreAmbsimSigsplit* psSigsplit, TovixWidget* pParentTovixWidget,
                               QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }

private:
    tTovixAlgCoreAmbsimSigsplit* m_psSigsplit;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

class TabAlgstructAmbsimVidPlay : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimVidPlay(tTovixAlgCoreAmbsimVidplay* psVidplay, TovixWidget* pParentTovixWidget,
                              QWidget* pParent);
    void handleUpdateRequest(const QString& qPath);
    // The text of a player state word.
    static QString stateText(int iState);
    // File, state, start, stop.
    QLabel* valueLabel(int i) const { return m_apValues[i]; }

private:
    tTovixAlgCoreAmbsimVidplay* m_psVidplay;  // not owned
    QLabel* m_apCaptions[4] = {};
    QLabel* m_apValues[4] = {};
};

// The virtual sources' diagram: the wave reader and the analysis filterbank
// with their "On" boxes, laid out by hand at every resize (narrower blocks
// below 1200 pixels).
class TabAlgstructAmbsimVsourcesOverview : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimVsourcesOverview(tTovixAlgCoreAmbsimVsources* psVsources, TovixWidget* pParentTovixWidget,
                                       QWidget* pParent);
    bool isNarrow() const { return m_bNarrow; }
    // Times the narrow mode changed since construction.
    int narrowModeChanges() const { return m_iModeChanges; }
    QPushButton* button(int i) const { return m_apButtons[i]; }
    TovixGuiCheckBox* onBox(int i) const { return m_apOn[i]; }
    QLabel* label(int i) const { return m_apLabels[i]; }
    Connector* connector(int i) const { return m_apConnectors[i]; }

signals:
    void switchToTabWavreader();
    void switchToTabPreproc();

public slots:
    // The wave reader's global gain, given in dB.
    void selectGlobalGain(double dValue);

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    void showTexts();

    tTovixAlgCoreAmbsimVsources* m_psVsources;  // not owned
    bool m_bNarrow = false;  // wide until the first layout says otherwise
    int m_iModeChanges = 0;
    QPushButton* m_apButtons[2] = {};
    TovixGuiCheckBox* m_apOn[2] = {};
    Connector* m_apConnectors[2] = {};
    QLabel* m_apLabels[2] = {};
};

class TabAlgstructAmbsimVsources : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimVsources(tTovixAlgCoreAmbsimVsources* psVsources, TovixWidget* pParentTovixWidget,
                               QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgstructAmbsimVsourcesOverview* overview() const { return m_pOverview; }
    TabAlgoStructureTovixCommonWavreader* wavreaderPage() const { return m_pWavreader; }
    TabAlgoStructureTovixCommonFilterbank* filterbankPage() const { return m_pFilterbank; }

public slots:
    void switchToTabWavreader();
    void switchToTabPreproc();

private:
    tTovixAlgCoreAmbsimVsources* m_psVsources;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgstructAmbsimVsourcesOverview* m_pOverview = nullptr;
    TabAlgoStructureTovixCommonWavreader* m_pWavreader = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pFilterbank = nullptr;
};

class TabAlgstructAmbsimScenesScenario : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgstructAmbsimScenesScenario(tTovixAlgCoreAmbsim* psAmbsim, int iScenario, TovixWidget* pParentTovixWidget,
                                     QWidget* pParent);
    QLabel* nameLabel() const { return m_pName; }
    QTextEdit* notes() const { return m_pNotes; }

private:
    tTovixAlgCoreAmbsim* m_psAmbsim;  // not owned
    int m_iScenario;
    QLabel* m_pName = nullptr;
    QTextEdit* m_pNotes = nullptr;
};

#endif
