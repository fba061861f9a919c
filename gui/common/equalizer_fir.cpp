/*
 * Assembles the equaliser's page from ready-made parts and wires them together. The check box
 * writes straight into the equaliser. The plots and load pages exist only with an active
 * convolution, whereas the design page is added in either case. Signals run one way: new responses
 * from the load and design pages redraw the plots, and new file names from the design page reach
 * the load page.
 */
#include "gui/common/equalizer_fir.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/common/equalizer_fir.h"
#include "gui/common/conv_diag.h"
#include "gui/common/equalizer_fir_design.h"

TabAlgstructCommonEqualizerFir::TabAlgstructCommonEqualizerFir(tTovixAlgCoreCommonEqualizerFir* psEqualizer,
                                                               TovixWidget* pParentTovixWidget, QWidget* pParent,
                                                               const QString& qPageName)
    : TovixWidget(pParent, pParentTovixWidget, qPageName), m_psEqualizer(psEqualizer)
{
    auto* pLayout = new QVBoxLayout(this);
    m_pActive = new TovixGuiCheckBox(tr("Equalizer active"), &psEqualizer->bActive, this);
    m_pActive->setObjectName(QStringLiteral("equalizerActive"));
    pLayout->addWidget(m_pActive);
    m_pTabs = new QTabWidget(this);
    pLayout->addWidget(m_pTabs);
    if (psEqualizer->bConvEnabled && psEqualizer->psConv != nullptr)
    {
        m_pPlots = new TabAlgstructCommonConvOlsDiagPlots(psEqualizer->psConv, this);
        m_pTabs->addTab(m_pPlots, tr("Plots"));
        m_pLoad = new TabAlgstructCommonConvOlsDiagLoad(psEqualizer->psConv, this);
        m_pTabs->addTab(m_pLoad, tr("Load"));
        connect(m_pLoad, &TabAlgstructCommonConvOlsDiagLoad::impulseResponsesChanged, m_pPlots,
                &TabAlgstructCommonConvOlsDiagPlots::updatePlots);
    }
    m_pDesign = new TabAlgstructCommonEqualizerFirDesign(psEqualizer, this);
    m_pTabs->addTab(m_pDesign, tr("Filter design"));
    // The plots and load pages are created in the same branch, so this one test covers both
    // pointers used below.
    if (m_pPlots != nullptr)
    {
        connect(m_pDesign, &TabAlgstructCommonEqualizerFirDesign::impulseResponsesChanged, m_pPlots,
                &TabAlgstructCommonConvOlsDiagPlots::updatePlots);
        connect(m_pDesign, &TabAlgstructCommonEqualizerFirDesign::fileNamesChanged, m_pLoad,
                &TabAlgstructCommonConvOlsDiagLoad::fileNamesChanged);
    }
}
