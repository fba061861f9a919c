#ifndef TOVIX_GUI_IO_IO_ASYNC_ABSTRACT_GUI_H
#define TOVIX_GUI_IO_IO_ASYNC_ABSTRACT_GUI_H

// Base of the pages of the asynchronous devices in the "IO manager" tab: a
// tab widget with a "Parameter" page whose "General parameters" group shows
// the device's channel counts (written once).  A device page adds its own
// groups to parameterLayout and its own tabs to tabWidget.  The device
// outlives the page.  GUI thread only.

#include <QMargins>
#include <QString>

#include "app/widgets/tovix_widget.h"

class IOAsyncAbstract;
class QGridLayout;
class QGroupBox;

class IOAsyncAbstractGui : public TovixWidget
{
    Q_OBJECT
public:
    IOAsyncAbstractGui(IOAsyncAbstract* pDevice, TovixWidget* pParentTovixWidget, QWidget* pParent,
                       const QString& qInfoPage);

    IOAsyncAbstract* device() const { return m_pDevice; }
    TovixTabWidget* tabs() const { return tabWidget; }
    TovixWidget* parameterWidget() const { return parameterPage; }
    QGridLayout* parameterGrid() const { return parameterLayout; }
    QGroupBox* generalParameters() const { return generalGroup; }

protected:
    IOAsyncAbstract* m_pDevice;         // not owned
    TovixWidget* m_pParentTovixWidget;  // not owned
    TovixTabWidget* tabWidget;
    TovixWidget* parameterPage;
    QGridLayout* parameterLayout;
    QGroupBox* generalGroup;
    QMargins generalMargins{10, 15, 10, 15};
};

#endif
