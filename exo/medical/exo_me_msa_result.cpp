/*
 * Builds the result views and the archive of the multi-sensor analysis and wires them together.
 * The constructor loads exo.ini once, reads the two view switches from it and hands the same list
 * to each view it creates. Afterwards grid, angle, picture and data signals run from this widget
 * to the views, and each view's newResult runs into the archive. generateIniText collects the
 * switches and the views' texts again.
 */
#include "exo/medical/exo_me_msa_result.h"

#include "app/widgets/tovix_widget.h"
#include "core/runtime/config.h"
#include "core/runtime/param_table.h"
#include "exo/medical/exo_me_msa_results_current.h"
#include "exo/medical/exo_me_msa_results_storage.h"
#include "ini/ini_param_text.h"

#include <QLayout>

const tTovixAlgCoreParamTable* exoMeMsaResultSettingsTable()
{
    typedef TovixExoMeMsaResultSettings T;
    // Each entry ties a key to a field of TovixExoMeMsaResultSettings, and both the reading and
    // the writing go through this one table, so a new switch needs an entry here.
    static const tTovixAlgCoreParam kParams[] = {
        TOVIX_PARAM(T, mb3DVisualization, "mb3DVisualization").column(20),
        TOVIX_PARAM(T, mbPCAM, "mbPCAM").column(20),
    };
    static const tTovixAlgCoreParamTable kTable = TOVIX_PARAM_TABLE("Multi-sensor analysis result views", kParams);
    return &kTable;
}

void exoMeMsaReadResultSettings(const tTovixAlgCoreConfig* psList, TovixExoMeMsaResultSettings* ps)
{
    *ps = TovixExoMeMsaResultSettings();
    // The defaults are assigned first, so a null list leaves both switches on.
    if (psList != nullptr)
        TovixAlgCoreParamTableRead(exoMeMsaResultSettingsTable(), ps, "", psList, 1, 1.0f);
}

TovixExoMeMsaResult::TovixExoMeMsaResult(tTovixAlgCoreCardioAveraging*, TovixExoMe**, TovixExoMeMsaParams* pParams,
                                         QWidget* pParent)
    : QWidget(pParent)
{
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    exoMeMsaReadResultSettings(psList, &mSettings);
    mp2D = new TovixExoMeMsaResultsCurrent(pParams, this, false, false, psList);
    if (mSettings.mb3DVisualization)
        mp3D = new TovixExoMeMsaResultsCurrent(pParams, this, true, false, psList);
    if (mSettings.mbPCAM)
        mpCam = new TovixExoMeMsaResultsCurrent(pParams, this, false, true, psList);
    // The list is released as soon as the last view is built, so a view must take what it needs
    // from it in its constructor.
    TovixAlgCoreConfigFree(psList);

    mpStorage = new TovixExoMeMsaResultsStorage(this);
    TovixExoMeMsaResultsCurrent* const views[] = {mp2D, mp3D, mpCam};
    for (TovixExoMeMsaResultsCurrent* pView : views)
    {
        // mp3D and mpCam stay null when their switch is off.
        if (pView == nullptr)
            continue;
        connect(this, &TovixExoMeMsaResult::newGridPos, pView, &TovixExoMeMsaResultsCurrent::performNewGridPos);
        connect(this, &TovixExoMeMsaResult::newAngle, pView, &TovixExoMeMsaResultsCurrent::performNewAngle);
        connect(this, &TovixExoMeMsaResult::newBackgroundImage, pView,
                &TovixExoMeMsaResultsCurrent::performNewBackground);
        connect(this, &TovixExoMeMsaResult::newGrid, pView, &TovixExoMeMsaResultsCurrent::performNewGrid);
        connect(this, &TovixExoMeMsaResult::updateData, pView, &TovixExoMeMsaResultsCurrent::updateData);
        connect(pView, &TovixExoMeMsaResultsCurrent::newResult, mpStorage,
                &TovixExoMeMsaResultsStorage::addStorageItem);
    }

    // The tab widget puts itself into a horizontal layout of this widget.
    mpTabs = new TovixTabWidget(this);
    // This must follow the creation of the tab widget, since layout() returns null while the
    // widget has no layout.
    layout()->setContentsMargins(0, 0, 0, 0);
    if (mpCam != nullptr)
        mpTabs->addTab(mpCam, QStringLiteral("Pseudo current arrow map"));
    if (mp3D != nullptr)
        mpTabs->addTab(mp3D, QStringLiteral("3D magnetic flux density plots"));
    mpTabs->addTab(mp2D, QStringLiteral("2D magnetic flux density plots"));
    mpTabs->addTab(mpStorage, QStringLiteral("Archive"));
}

QString TovixExoMeMsaResult::generateIniText() const
{
    const IniParamWriter w(exoMeMsaResultSettingsTable(), &mSettings);
    // The switches come from mSettings as read at construction, and a view that was not built adds
    // no text of its own.
    QString t = w.line(&mSettings.mb3DVisualization) + w.line(&mSettings.mbPCAM) + QStringLiteral("\r\n");
    if (mp2D != nullptr)
        t += mp2D->generateIniText();
    if (mp3D != nullptr)
        t += mp3D->generateIniText();
    if (mpCam != nullptr)
        t += mpCam->generateIniText();
    return t;
}
