#ifndef TOVIX_GUI_COMMON_EQUALIZER_FIR_H
#define TOVIX_GUI_COMMON_EQUALIZER_FIR_H

// Tab of the FIR equaliser (core/common/equalizer_fir.h): the equaliser's
// switch and, in sub-tabs, its convolution selector's "Plots" and "Load"
// pages (only when the equaliser convolves) and the "Filter design" page.  The switch is a bound check
// box (a single byte the processing thread reads once per frame); loading a
// response goes through the selector's builder calls, which hand the new
// filters over at a frame boundary.  A filter handed over by the design page
// redraws the "Plots" page and its file name shows on the "Load" page.  The section
// writer is in ini/equalizer_sections.h.  GUI thread only.

#include "app/widgets/tovix_widget.h"

class QTabWidget;
class TabAlgstructCommonConvOlsDiagLoad;
class TabAlgstructCommonConvOlsDiagPlots;
class TabAlgstructCommonEqualizerFirDesign;
class TovixGuiCheckBox;
struct tTovixAlgCoreCommonEqualizerFir;

class TabAlgstructCommonEqualizerFir : public TovixWidget
{
    Q_OBJECT
public:
    // Owners pass the page "qrc:/res/gui_pc_common_equalizer_fir.html"; the
    // equaliser must outlive the tab.
    TabAlgstructCommonEqualizerFir(tTovixAlgCoreCommonEqualizerFir* psEqualizer, TovixWidget* pParentTovixWidget,
                                   QWidget* pParent, const QString& qPageName);

    tTovixAlgCoreCommonEqualizerFir* equalizer() const { return m_psEqualizer; }
    TovixGuiCheckBox* activeBox() const { return m_pActive; }
    QTabWidget* subTabs() const { return m_pTabs; }
    TabAlgstructCommonConvOlsDiagPlots* plotsPage() const { return m_pPlots; }  // null without convolution
    TabAlgstructCommonConvOlsDiagLoad* loadPage() const { return m_pLoad; }     // null without convolution
    TabAlgstructCommonEqualizerFirDesign* designPage() const { return m_pDesign; }

private:
    tTovixAlgCoreCommonEqualizerFir* m_psEqualizer;  // not owned
    TovixGuiCheckBox* m_pActive;
    QTabWidget* m_pTabs;
    TabAlgstructCommonConvOlsDiagPlots* m_pPlots = nullptr;
    TabAlgstructCommonConvOlsDiagLoad* m_pLoad = nullptr;
    TabAlgstructCommonEqualizerFirDesign* m_pDesign = nullptr;
};

#endif
