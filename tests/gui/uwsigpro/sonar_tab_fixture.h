#ifndef TOVIX_TESTS_GUI_UWSIGPRO_SONAR_TAB_FIXTURE_H
#define TOVIX_TESTS_GUI_UWSIGPRO_SONAR_TAB_FIXTURE_H
// The sonar stage pages' tests: a real sonar made by its own init from a
// "sonar.ini" in a temporary configuration folder, hung into an otherwise
// empty underwater top struct (the pages reach the sonar only through it).
#include "core_root_fixture.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uwsigpro/sonar.h"
#include "core/uwsigpro/uwsigpro.h"

class SonarTabTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // A sonar from the text (frameshift 64, two projectors); also put into
    // m_uw.psSonar.  Null on failure.  Freed at the teardown.
    tTovixAlgCoreSonar* make(const std::string& sonarIni, float fSampleRate = 48000.0f, int iHydrophones = 4);

    tTovixAlgCoreUwsigpro m_uw{};
    std::vector<tTovixAlgCoreSonar*> m_sonars;
};

class QTabWidget;
class TabAlgoStructureCommonOverviewGui;
class TovixGuiCommonOverviewCheckBox;
class TovixGuiCommonOverviewPushButton;

// The blocks of a stage diagram in the order they were added, each with the
// check box added after it.
struct DiagramBlock
{
    TovixGuiCommonOverviewPushButton* pButton;
    TovixGuiCommonOverviewCheckBox* pBox;
};
std::vector<DiagramBlock> diagramBlocks(TabAlgoStructureCommonOverviewGui* pPage);
// The titles of a tab widget's pages, in order.
std::vector<std::string> tabTitles(QTabWidget* pTabs);

// A CFAR-sized map with some structure: a gently varying background and a
// few strong cells.
std::vector<float> cfarTestMap(int iRangeCells, int iBeams, int iSeed);

#endif
