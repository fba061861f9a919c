#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_H
// The multi-sensor analysis of the ME window: the result views, the sensor
// mapping, the parameters and the averaging view on four tabs, wired so
// that a grid placed on the mapping reaches the parameters first (they build
// the sensors' data handlers) and then the views.  GUI thread only.

#include <QString>
#include <QWidget>

#include "ini/config_ini.h"

class QMouseEvent;
class TovixExoMe;
class TovixExoMeMsaFading;
class TovixExoMeMsaMapping;
class TovixExoMeMsaParams;
class TovixExoMeMsaResult;
class TovixTabWidget;
struct tTovixAlgCoreCardioAveraging;

class TovixExoMeMsa : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    TovixExoMeMsa(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot, QWidget* pParent = nullptr);
    // The views go first, the parameters they read last.
    ~TovixExoMeMsa() override;

    // Parameters, mapping, result views (the averaging view writes nothing).
    QString generateIniText() const override;

    tTovixAlgCoreCardioAveraging* mpCore;
    TovixExoMe** mppWindowSlot;
    TovixExoMeMsaParams* mpParams = nullptr;
    TovixExoMeMsaResult* mpResult = nullptr;
    TovixExoMeMsaMapping* mpMapping = nullptr;
    TovixExoMeMsaFading* mpFading = nullptr;
    TovixTabWidget* mpTabs = nullptr;

signals:
    void toggleFullscreen();

public slots:
    void startProcessing() {}
    void stopProcessing() {}
    // The window's "Reset": the same request as the averaging view's button.
    void performFadingReset();
    // A sensor of the grid was routed to another channel: the averaging
    // view's sensor markers of that grid follow.
    void newChannelRouting(int gridType);

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
};

#endif
