#ifndef TOVIX_GUI_MEDSIGPRO_LOC_TAB_H
#define TOVIX_GUI_MEDSIGPRO_LOC_TAB_H
// Tabs of the localisation: the block diagram "Main" with a page per
// sub-module that exists when the tab is built (selection, equaliser,
// analysis filterbank, band-pass conversion, array geometry, position
// estimation, Kalman filter), the read-only array geometry, the band-pass
// conversion's coefficient edits with the cascade's response, and the
// Kalman filter's page.
//
// The "On" boxes write the sub-module's bActive as a relaxed atomic store,
// read once per frame.  The boxes of the conversion and of the array
// geometry are shown disabled: the localisation converts whenever the
// conversion exists and reads the geometry once at init, so those switches
// would change nothing.  A finished coefficient edit sets its section through
// the cascade's own function, which publishes the whole table for the next
// frame (frame swap); a section that would not be stable is refused with a
// message and the edits show the section as it stays.  GUI thread; the
// structs must outlive the tabs.

#include <QGroupBox>
#include <QList>

#include "app/widgets/tovix_widget.h"
#include "core/runtime/types.h"
#include "gui/common/sampleratecon.h"

class TabAlgoStructureCommonOverviewGui;
class TabAlgoStructureTovixCommonFilterbank;
class TabAlgoStructureTovixCommonSigsel;
class TabAlgoStructureTovixMedsigproLocPosest;
class TabAlgstructCommonEqualizerFir;
struct tTovixAlgCoreMedsigproLoc;
struct tTovixAlgCoreMedsigproLocArraygeometry;
struct tTovixAlgCoreMedsigproLocBpsrc;
struct tTovixAlgCoreMedsigproLocKalman;

// One section of the conversion's cascade: its difference equation and its
// five coefficients, y(n) = b0 x(n) + b1 x(n-1) + b2 x(n-2) - a1 y(n-1) -
// a2 y(n-2).
class WidgetBpSrcBiQuadFilter : public QGroupBox
{
    Q_OBJECT
public:
    // The widget joins pLayout; its parent is pParent.
    WidgetBpSrcBiQuadFilter(QWidget* pParent, QVBoxLayout* pLayout, PlotBiQuadSrc* pPlot, int iSection,
                            const QString& qTitle, float fSampleRate, tTovixAlgCoreMedsigproLocBpsrc* psBpsrc);

    int section() const { return m_iSection; }
    // 0 b0, 1 b1, 2 b2, 3 a1, 4 a2.
    QLineEdit* coefficientEdit(int iIndex) const { return m_pEdits[iIndex]; }

    // A section y(n) = ... - a1 y(n-1) - a2 y(n-2) is stable when both poles
    // lie inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
    static bool isStable(float fA1, float fA2);

public slots:
    void updateParametersBiQuadFilter();

private:
    // The section's coefficients as the cascade's editing table holds them.
    void showSection();

    int m_iSection;
    PlotBiQuadSrc* m_pPlot;                      // the tab's
    tTovixAlgCoreMedsigproLocBpsrc* m_psBpsrc;   // not owned
    float m_fSampleRate;                         // Hz, of the cascade
    QLineEdit* m_pEdits[5];
};

// The converters' page with this cascade's own sections.
class TabAlgoStructureTovixMedsigproLocBpsrc : public TabSampleRateConversionBase
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocBpsrc(tTovixAlgCoreMedsigproLocBpsrc* psBpsrc, TovixWidget* pParentTovixWidget,
                                           QWidget* pParent);
    const QList<WidgetBpSrcBiQuadFilter*>& sections() const { return m_sections; }

protected:
    void addSection(int iSection, const QString& qTitle) override;

private:
    tTovixAlgCoreMedsigproLocBpsrc* m_ps;  // not owned
    QList<WidgetBpSrcBiQuadFilter*> m_sections;  // children of the tab
};

class TabAlgoStructureTovixMedsigproLocArraygeometry : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocArraygeometry(tTovixAlgCoreMedsigproLocArraygeometry* psGeometry,
                                                   TovixWidget* pParentTovixWidget, QWidget* pParent);
    QGroupBox* elementsGroup() const { return m_pElements; }
    QGroupBox* gridGroup() const { return m_pGrid; }
    QGroupBox* leadfieldGroup() const { return m_pLeadfield; }

private:
    tTovixAlgCoreMedsigproLocArraygeometry* m_ps;  // not owned, read only
    QGroupBox* m_pElements = nullptr;
    QGroupBox* m_pGrid = nullptr;
    QGroupBox* m_pLeadfield = nullptr;
};

class TabAlgoStructureTovixMedsigproLocKalman : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLocKalman(tTovixAlgCoreMedsigproLocKalman* psKalman,
                                            TovixWidget* pParentTovixWidget, QWidget* pParent);

private:
    tTovixAlgCoreMedsigproLocKalman* m_ps;  // not owned
};

class TabAlgoStructureTovixMedsigproLoc : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixMedsigproLoc(tTovixAlgCoreMedsigproLoc* psLoc, TovixWidget* pParentTovixWidget,
                                      QWidget* pParent);
    // Nothing below this tab takes refresh requests: the path is dropped.
    void handleUpdateRequest(const QString& qModulePath);

    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }
    TabAlgoStructureTovixMedsigproLocArraygeometry* arraygeometryPage() const { return m_pArraygeometry; }
    TabAlgoStructureTovixMedsigproLocBpsrc* bpsrcPage() const { return m_pBpsrc; }
    TabAlgoStructureTovixMedsigproLocKalman* kalmanPage() const { return m_pKalman; }
    TabAlgoStructureTovixMedsigproLocPosest* posestPage() const { return m_pPosest; }

private:
    void buildOverview();

    tTovixAlgCoreMedsigproLoc* m_ps;  // not owned
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
    TabAlgoStructureTovixMedsigproLocArraygeometry* m_pArraygeometry = nullptr;
    TabAlgoStructureTovixMedsigproLocBpsrc* m_pBpsrc = nullptr;
    TabAlgoStructureTovixMedsigproLocKalman* m_pKalman = nullptr;
    TabAlgoStructureTovixMedsigproLocPosest* m_pPosest = nullptr;
    TabAlgstructCommonEqualizerFir* m_pEqualizer = nullptr;
    TabAlgoStructureTovixCommonFilterbank* m_pSigana = nullptr;
    TabAlgoStructureTovixCommonSigsel* m_pSigsel = nullptr;
};

#endif
