#include "exo/medical/exo_me_msa.h"

#include "app/widgets/tovix_widget.h"
#include "exo/medical/exo_me_msa_fading.h"
#include "exo/medical/exo_me_msa_mapping.h"
#include "exo/medical/exo_me_msa_params.h"
#include "exo/medical/exo_me_msa_result.h"

#include <QLayout>

TovixExoMeMsa::TovixExoMeMsa(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot, QWidget* pParent)
    : QWidget(pParent), mpCore(psCore), mppWindowSlot(ppWindowSlot)
{
    // The tab widget puts itself into a horizontal layout of this widget.
    mpTabs = new TovixTabWidget(this);
    layout()->setSpacing(6);

    mpParams = new TovixExoMeMsaParams(psCore, ppWindowSlot, this);
    mpResult = new TovixExoMeMsaResult(psCore, ppWindowSlot, mpParams, this);
    mpMapping = new TovixExoMeMsaMapping(psCore, ppWindowSlot, mpParams, this);
    mpFading = new TovixExoMeMsaFading(psCore, ppWindowSlot, mpParams, this);

    connect(mpParams, &TovixExoMeMsaParams::newBackgroundImage, mpMapping, &TovixExoMeMsaMapping::performNewBackground);
    // The parameters build the sensors' data handlers before the views look
    // for them: their connection comes first.
    connect(mpMapping, &TovixExoMeMsaMapping::newGrid, mpParams, &TovixExoMeMsaParams::performNewGrid);
    connect(mpMapping, &TovixExoMeMsaMapping::newGrid, mpResult, &TovixExoMeMsaResult::newGrid);
    connect(mpParams, &TovixExoMeMsaParams::newData, mpResult, &TovixExoMeMsaResult::updateData);

    mpTabs->addTab(mpResult, QStringLiteral("Result"));
    mpTabs->addTab(mpMapping, QStringLiteral("Mapping"));
    mpTabs->addTab(mpParams, QStringLiteral("Parameters"));
    mpTabs->addTab(mpFading, QStringLiteral("Averaging process"));
}

TovixExoMeMsa::~TovixExoMeMsa()
{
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
