/*
 * Builds real sonars for the page tests and supplies the helpers that read diagrams, tab titles
 * and test maps. A test calls make(), which writes the ini text, runs the sonar's init and hooks
 * the result into m_uw, from where the pages pick it up. Every sonar made is also kept in a list,
 * and the teardown frees them before the base class takes down the root they were created with.
 */
#include "sonar_tab_fixture.h"

#include <cmath>

#include <QTabWidget>

#include "app/widgets/overview_page.h"
#include "plotter/plotter_category.h"

void SonarTabTest::TearDown()
{
    for (tTovixAlgCoreSonar* ps : m_sonars)
        EXPECT_EQ(TovixAlgCoreSonarFree(ps), 0);
    m_sonars.clear();
    delete getPlotterCategoryRoot();
    CoreRootTest::TearDown();
}

tTovixAlgCoreSonar* SonarTabTest::make(const std::string& sonarIni, float fSampleRate, int iHydrophones)
{
    // Must come before the init, which reads the file. A later call replaces the file and
    // m_uw.psSonar, while earlier sonars stay alive until the teardown.
    writeConfigFile("sonar.ini", sonarIni);
    tTovixAlgCoreSonar* ps = TovixAlgCoreSonarInit(psRoot, psRootProfiler, 64, fSampleRate, iHydrophones, 2, 0.0f);
    if (ps != nullptr)
    {
        m_sonars.push_back(ps);
        m_uw.psSonar = ps;
        m_uw.bSonarEnabled = 1;
    }
    return ps;
}

std::vector<float> cfarTestMap(int iRangeCells, int iBeams, int iSeed)
{
    std::vector<float> map(size_t(iRangeCells) * size_t(iBeams));
    // A fixed starting state makes the map repeatable: equal sizes and seed give equal values.
    uint32_t state = 2463534242u + uint32_t(iSeed) * 7919u;
    for (int j = 0; j < iRangeCells; ++j)
        for (int b = 0; b < iBeams; ++b)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const float u = float(state % 100000u) / 100000.0f;
            float v = 0.5f + 0.4f * std::sin(0.01f * float(j) + 0.2f * float(b)) + 0.3f * u;
            // Within one beam every 97th range cell is strong. The background lies between about
            // 0.1 and 1.2, so those cells reach roughly 4 to 48.
            if ((j * 7 + b * 13 + iSeed) % 97 == 0)
                v *= 40.0f;
            map[size_t(j) * size_t(iBeams) + size_t(b)] = v;
        }
    return map;
}

std::vector<DiagramBlock> diagramBlocks(TabAlgoStructureCommonOverviewGui* pPage)
{
    const QList<TovixGuiCommonOverviewPushButton*> buttons =
        pPage->findChildren<TovixGuiCommonOverviewPushButton*>();
    const QList<TovixGuiCommonOverviewCheckBox*> boxes =
        pPage->findChildren<TovixGuiCommonOverviewCheckBox*>();
    std::vector<DiagramBlock> blocks;
    // Pairs by position, the first button with the first box and so on; a button beyond the last
    // box gets null.
    for (int i = 0; i < buttons.size(); ++i)
        blocks.push_back({buttons[i], i < boxes.size() ? boxes[i] : nullptr});
    return blocks;
}

std::vector<std::string> tabTitles(QTabWidget* pTabs)
{
    std::vector<std::string> titles;
    for (int i = 0; i < pTabs->count(); ++i)
        titles.push_back(pTabs->tabText(i).toStdString());
    return titles;
}
