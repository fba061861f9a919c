#ifndef TOVIX_GUI_MEDSIGPRO_MESIGPRO_PAGE_PARTS_H
#define TOVIX_GUI_MEDSIGPRO_MESIGPRO_PAGE_PARTS_H
// Parts the pages and parameter objects of the ME signal processing share:
// a page's resizable scroll area, a bound spin box set up without writing
// its field, the equalization page of a stage that ends in gain and delay,
// and a list of buffers registered in order.

#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include "app/widgets/bound_controls.h"
#include "core/runtime/sal.h"
#include "gui/common/gain_delay.h"

// The page's scroll area (resizable, filling the page) and the widget it
// scrolls, which the caller fills.
inline QWidget* mesigproScrollContent(QWidget* pPage, QScrollArea** ppScroll = nullptr)
{
    QHBoxLayout* pOuter = new QHBoxLayout(pPage);
    QScrollArea* pScroll = new QScrollArea(pPage);
    pScroll->setWidgetResizable(true);
    pOuter->addWidget(pScroll);
    QWidget* pContent = new QWidget(pScroll);
    pScroll->setWidget(pContent);
    if (ppScroll != nullptr)
        *ppScroll = pScroll;
    return pContent;
}

// Decimals, range, suffix and prefix set with the signals blocked (a value
// rounded to them must not write the field), then the field shown.
inline TovixGuiSpinBox* mesigproSpinBoxSetUp(TovixGuiSpinBox* p, double dMin, double dMax, int iDecimals,
                                             const QString& suffix = QString(), const QString& prefix = QString())
{
    {
        const QSignalBlocker block(p);
        p->setDecimals(iDecimals);
        p->setRange(dMin, dMax);
        p->setSuffix(suffix);
        p->setPrefix(prefix);
    }
    p->updateValue();
    return p;
}

template <class T>
TovixGuiSpinBox* mesigproSpinBox(T* pField, int iScale, int iFrameshift, float fSampleRate, double dMin, double dMax,
                                 double dStep, int iDecimals, const QString& suffix = QString(),
                                 const QString& prefix = QString())
{
    TovixGuiSpinBox* p = new TovixGuiSpinBox(pField, iScale, iFrameshift, fSampleRate, static_cast<T>(dMin),
                                             static_cast<T>(dMax), static_cast<float>(dStep));
    return mesigproSpinBoxSetUp(p, dMin, dMax, iDecimals, suffix, prefix);
}

// The "Equalization" page of a stage's gain and delay, added to pTabs when
// the stage enables and built them; null otherwise.
template <class Stage>
TabAlgoStructureTovixCommonGainDelay* mesigproEqualizationPage(Stage* ps, TovixWidget* pOwner, QTabWidget* pTabs)
{
    if (!ps->bGainAndDelayEnabled || ps->psGainAndDelay == nullptr)
        return nullptr;
    auto* p = new TabAlgoStructureTovixCommonGainDelay(ps->psGainAndDelay, pOwner, pOwner);
    pTabs->addTab(p, QObject::tr("Equalization"));
    return p;
}

// One buffer of a module for the plotter.
struct MesigproSignal
{
    void* pvData;
    const char* pcName;
    const char* pcDescription;
    TovixAlgCoreSalDataType eType;
    int iNumDims;
    const tTovixAlgCoreSalDim* psDims;
    TovixAlgCoreSalScale eScale;
};

// Registers the buffers in order (kind signal) and stops at the first
// failure; the number registered.
inline int mesigproRegisterSignals(const MesigproSignal* pSignals, int iCount, tTovixAlgCoreMemManagement* psMem,
                                   float fSampleRate, int iFrameshift, TovixAlgCoreSalDomain eDomain)
{
    for (int n = 0; n < iCount; ++n)
    {
        const MesigproSignal& s = pSignals[n];
        if (TovixAlgCoreSalAddSignal(s.pvData, psMem, s.pcName, s.pcDescription, fSampleRate, iFrameshift,
                                     TOVIX_SAL_KIND_SIGNAL, s.eType, s.eScale, eDomain, s.iNumDims, s.psDims) != 0)
            return n;
    }
    return iCount;
}

#endif
