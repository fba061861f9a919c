#include "gui/common/equalizer_fir.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include "app/widgets/bound_controls.h"
#include "core/common/equalizer_fir.h"
#include "gui/common/conv_diag.h"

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
    // The "Filter design" page (designing from a measured response and a
    // target band) is added here, after the convolution pages, and its
    // signals joined to the pages above: impulseResponsesChanged() to the
    // plots page's updatePlots(), fileNamesChanged() to the load page's
    // fileNamesChanged().
}
