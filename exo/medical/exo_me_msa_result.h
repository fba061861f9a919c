#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULT_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULT_H
// The result container of the multi-sensor analysis: the 2D flux-map view,
// the 3D view and the pseudo-current arrow-map view (the last two can be
// switched off in exo.ini) and the archive their snapshots go into, each on
// a tab.  It forwards the grid and data signals of its owner to every view
// and writes the views' part of exo.ini.  GUI thread only.

#include <QString>
#include <QWidget>

#include "ini/config_ini.h"

class TovixExoMe;
class TovixExoMeMsaParams;
class TovixExoMeMsaResultsCurrent;
class TovixExoMeMsaResultsStorage;
class TovixTabWidget;
struct tTovixAlgCoreCardioAveraging;
struct tTovixAlgCoreConfig;
struct tTovixAlgCoreParamTable;

// Which of the optional result views are built.
struct TovixExoMeMsaResultSettings
{
    bool mb3DVisualization = true;
    bool mbPCAM = true;
};
const tTovixAlgCoreParamTable* exoMeMsaResultSettingsTable();
// Reads both switches from the open exo.ini (null: defaults).
void exoMeMsaReadResultSettings(const tTovixAlgCoreConfig* psList, TovixExoMeMsaResultSettings* ps);

class TovixExoMeMsaResult : public QWidget, public TovixAlgstructConfigIni
{
    Q_OBJECT
public:
    // Reads exo.ini (in the configuration folder) itself; a missing file
    // leaves every view switched on.
    TovixExoMeMsaResult(tTovixAlgCoreCardioAveraging* psCore, TovixExoMe** ppWindowSlot, TovixExoMeMsaParams* pParams,
                        QWidget* pParent = nullptr);

    // The two switches, a blank line, then the texts of the existing views.
    QString generateIniText() const override;

    TovixExoMeMsaResultSettings mSettings;
    TovixExoMeMsaResultsCurrent* mp2D = nullptr;
    TovixExoMeMsaResultsCurrent* mp3D = nullptr;   // null when switched off
    TovixExoMeMsaResultsCurrent* mpCam = nullptr;  // null when switched off
    TovixExoMeMsaResultsStorage* mpStorage = nullptr;
    TovixTabWidget* mpTabs = nullptr;

signals:
    void newGridPos(int iX, int iY, int gridType);
    void newAngle(int iAngle, int gridType);
    void newBackgroundImage();
    void newGrid(int iLX, int iLY, int iNSenX, int iNSenY, int gridType);
    void updateData();
};

#endif
