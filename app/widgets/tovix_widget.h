#ifndef TOVIX_APP_WIDGETS_TOVIX_WIDGET_H
#define TOVIX_APP_WIDGETS_TOVIX_WIDGET_H

// Base of every tab page (TovixWidget) and the tab widget of every level of
// sub-tabs (TovixTabWidget).
//
// A page added to a TovixTabWidget that lays out its controls scrolls when
// the tab tree gives it less room than they need: before it is first shown,
// its layout and controls move into a frameless, widget-resizable scroll
// area that fills the page, so that its minimum no longer forces the tab
// widget's (and the window's).  Pages that place their elements themselves
// (block diagrams, which fit or scroll on their own) stay as they are.
//
// A TovixWidget knows the TovixWidget that owns it in the tab tree and may name
// a compiled-in information page.  When pages become visible, the innermost
// visible tab whose page exists puts it into the information view; tabs
// without a page hand over to their owner.  Pages take the contents margins
// and layout spacing of the GUI layout metrics.  GUI thread only.

#include <QString>
#include <QTabWidget>
#include <QWidget>

class InfoTab;
class QShowEvent;
class QHideEvent;

class TovixWidget : public QWidget
{
    Q_OBJECT
public:
    TovixWidget(QWidget* pParent, TovixWidget* pParentTovixWidget, const QString& qPageName);
    ~TovixWidget() override;

    // Switch for information pages; affects only widgets constructed later.
    static void setInfoTabsEnabled(bool bEnabled);
    static bool infoTabsEnabled();

    TovixWidget* parentTovixWidget() const { return m_pParentTovixWidget; }
    // Descriptor of the page (null without a page name or with pages off).
    const InfoTab* infoTab() const { return m_pInfoTab; }
    bool isRootWidget() const { return m_bRoot; }

public slots:
    // Subclasses that override these do their own work first and then call
    // TovixWidget::showEvent with the same event.
    void showEvent(QShowEvent* pEvent) override;
    void hideEvent(QHideEvent* pEvent) override;

private:
    TovixWidget* m_pParentTovixWidget; // not owned
    InfoTab* m_pInfoTab = nullptr;     // owned
    bool m_bRoot = false;
};

class TovixTabWidget : public QTabWidget
{
    Q_OBJECT
public:
    // Movable tabs; added to the parent's layout (a horizontal box layout is
    // created on a parent without one).
    explicit TovixTabWidget(QWidget* pParent = nullptr);

    bool animationEnabled() const { return m_bAnimationEnabled; }
    int animationDuration() const { return m_iAnimationDuration; }

    // Title colour of the current tab, of all other enabled ones and of a
    // disabled tab (lighter than the others, so that it looks disabled).
    static QColor currentTitleColor();
    static QColor otherTitleColor();
    static QColor disabledTitleColor();

    // Enables or disables the tab and recolours the titles (the colours
    // are also put right whenever the widget is shown, for a tab switched
    // through the base class).
    void setTabEnabled(int iIndex, bool bEnabled);

public slots:
    // Recolours the titles with the tab as current and runs the page animation.
    void changeTovixSlot(int iIndex);
    void setCurrentIndex(int iIndex);
    void setCurrentWidget(QWidget* pPage);
    int addTab(QWidget* pPage, const QString& qTitle);

public:
    // The widget that holds a page's controls: the content of its scroll
    // area when the page scrolls, otherwise the page itself.
    static QWidget* pageContent(QWidget* pPage);

    // Whether pages added from now on may scroll (on by default).  A tab
    // widget among the controls of a page that scrolls already turns it off:
    // its pages take their room from that page's scroll area instead of
    // scrolling again in the tab widget's own.
    void setPagesScroll(bool bScroll) { m_bPagesScroll = bScroll; }
    bool pagesScroll() const { return m_bPagesScroll; }

    // The most height it asks for (0: no limit; never below its minimum).
    // A splitter that starts from the size hints gives it no more at first,
    // while a user who drags the splitter can still give it any height.
    void setPreferredHeightCap(int iHeight);
    QSize sizeHint() const override;

protected:
    // Lets the page scroll (see above) once it is complete.
    void tabInserted(int iIndex) override;
    void showEvent(QShowEvent* pEvent) override;

private:
    // Current tab (iCurrent) black, the other enabled tabs gray, disabled
    // tabs light gray.
    void recolourTitles(int iCurrent);

    bool m_bAnimationEnabled = false;
    int m_iAnimationDuration = 300; // ms
    bool m_bPagesScroll = true;
    int m_iPreferredHeightCap = 0;
};

#endif
