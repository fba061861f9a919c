/*
 * Builds the four pages and connects them; the one piece of work done here is the refresh after a
 * routing change. Grid, position and angle signals come from the mapping page, background images
 * and new data from the parameters page. A changed routing carries just the grid type, so it
 * passes through this widget, which reads the geometry back from the mapping and replays it to the
 * averaging page. The pages share the core pointer, the window slot and the parameters page, which
 * has to outlive the other three.
 */
#include "exo/medical/exo_me_msa.h"

#include "app/widgets/tovix_widget.h"
#include "exo/medical/exo_me_msa_fading.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result.h"

#include <QLayout>
#include <QMouseEvent>

TovixExoMeMsa::TovixExoMeMsa(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mppWindowSlot(ppWindowSlot)
{
    // The tab widget puts itself into a horizontal layout of this widget.
    mpTabs = new TovixTabWidget(this);
    layout()->setSpacing(6);

    // Built first because the three other pages take this pointer in their constructors.
    mpParams = new TovixExoMeMsaParams(psCore, ppWindowSlot, this);
    mpResult = new TovixExoMeMsaResult(psCore, ppWindowSlot, mpParams, this);
    mpMapping = new TovixExoMeMsaMapping(psCore, ppWindowSlot, mpParams, this);
    mpFading = new TovixExoMeMsaFading(psCore, ppWindowSlot, mpParams, this);

    connect(mpMapping, &TovixExoMeMsaMapping::newGridPos, mpResult, &TovixExoMeMsaResult::newGridPos);
    connect(mpMapping, &TovixExoMeMsaMapping::newGridPos, mpFading, &TovixExoMeMsaFading::performNewGridPos);
    connect(mpParams, &TovixExoMeMsaParams::newChannelRouting, this, &TovixExoMeMsa::newChannelRouting);
    connect(mpMapping, &TovixExoMeMsaMapping::newAngle, mpResult, &TovixExoMeMsaResult::newAngle);
    connect(mpMapping, &TovixExoMeMsaMapping::newAngle, mpFading, &TovixExoMeMsaFading::performNewAngle);
    connect(mpParams, &TovixExoMeMsaParams::newBackgroundImage, mpResult, &TovixExoMeMsaResult::newBackgroundImage);
    connect(mpParams, &TovixExoMeMsaParams::newBackgroundImage, mpMapping, &TovixExoMeMsaMapping::performNewBackground);
    connect(mpParams, &TovixExoMeMsaParams::newBackgroundImage, mpFading, &TovixExoMeMsaFading::performNewBackground);
    // The parameters build the sensors' data handlers before the views look
    // for them: their connection comes first.
    connect(mpMapping, &TovixExoMeMsaMapping::newGrid, mpParams, &TovixExoMeMsaParams::performNewGrid);
    connect(mpMapping, &TovixExoMeMsaMapping::newGrid, mpResult, &TovixExoMeMsaResult::newGrid);
    connect(mpMapping, &TovixExoMeMsaMapping::newGrid, mpFading, &TovixExoMeMsaFading::performNewGrid);
    connect(mpParams, &TovixExoMeMsaParams::newData, mpResult, &TovixExoMeMsaResult::updateData);

    mpTabs->addTab(mpResult, QStringLiteral("Result"));
    mpTabs->addTab(mpMapping, QStringLiteral("Mapping"));
    mpTabs->addTab(mpParams, QStringLiteral("Parameters"));
    mpTabs->addTab(mpFading, QStringLiteral("Averaging process"));
}

TovixExoMeMsa::~TovixExoMeMsa()
{
    // Qt would delete these children later and in the order of its own lists. The explicit deletes
    // fix the order, and a deleted widget leaves its parent, so none is deleted twice.
    delete mpResult;
    delete mpMapping;
    delete mpFading;
    delete mpParams;
}

QString TovixExoMeMsa::generateIniText() const
{
    return mpParams->generateIniText() + mpMapping->generateIniText() + mpResult->generateIniText() +
           mpFading->generateIniText();
}

void TovixExoMeMsa::performFadingReset()
{
    emit mpFading->clickReset();
}

void TovixExoMeMsa::newChannelRouting(int gridType)
{
    // A type outside 0 to 2, or one whose grid entry is still null, has no geometry to replay, so
    // nothing changes.
    if (gridType < 0 || gridType > 2 || mpMapping->mvGrids[static_cast<size_t>(gridType)] == nullptr)
        return;
    mpFading->performNewGrid(mpMapping->getGridDistanceX(gridType), mpMapping->getGridDistanceY(gridType),
                             mpMapping->getGridNumSensorX(gridType), mpMapping->getGridNumSensorY(gridType),
                             gridType);
    // The rebuild above leaves the new markers at the scene origin, so the position has to be sent
    // after it.
    mpFading->performNewGridPos(mpMapping->getGridCentreX(gridType), mpMapping->getGridCentreY(gridType), gridType);
}

void TovixExoMeMsa::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    emit toggleFullscreen();
    QWidget::mouseDoubleClickEvent(pEvent);
}
