/*
 * Builds nerve-analysis trees from ini text written to the test's configuration folder and frees
 * them after each test. make() enters every tree it gets in m_trees and the teardown frees what
 * that list holds, so a test that frees a tree itself must also take it off the list, or it is
 * freed twice.
 */
#include "nerve_gui_fixture.h"

#include <cstdio>

#include "core/medsigpro/neuro/nerve_analysis_ini.h"
#include "plotter/plotter_category.h"

const char kNerveAllOn[] =
    "bActive = true\r\nbNeuroPrepro = true\r\nbNeuroAverage = true\r\nbNeuroFilterbank = true\r\n"
    "bNeuroNerveconsp = true\r\nbNeuroSiggen = true\r\nbNeuroNerveloca = true\r\niNumSiggenOut = 1\r\n"
    "Prepro.bActive = true\r\nbDetrendEnabled = true\r\nbLowpassEnabled = true\r\nPrepro.NumBiquads = 2\r\n"
    "Prepro.Cutoff = 300\r\nbNotchEnabled = true\r\nfCenterNotch = 50\r\nfWidthNotch = 2.5\r\n"
    "fDamplingNotch = 0.05\r\nfMinFrequency = 12.5\r\nfMaxFrequency = 10\r\nbXCorrNCSEnabled = true\r\n"
    "Nerv_ana.TriggenbActive = true\r\nNerv_ana.TriggenfPulseRate = 9.573\r\n";

TovixPlotterCategory* NerveTreeTest::plotRoot()
{
    if (m_pPlotRoot == nullptr)
        m_pPlotRoot = new TovixPlotterCategory(QStringLiteral("Nerve tests"), nullptr, true, nullptr);
    return m_pPlotRoot;
}

void NerveTreeTest::TearDown()
{
    delete m_pPlotRoot;
    m_pPlotRoot = nullptr;
    // Freed before the base teardown, because the trees were initialised from psRoot.
    for (tTovixAlgCoreNeuroNerveAnalysis* ps : m_trees)
        EXPECT_EQ(TovixAlgCoreNeuroNerveAnalysisFree(ps), 0);
    m_trees.clear();
    CoreRootTest::TearDown();
}

tTovixAlgCoreNeuroNerveAnalysis* NerveTreeTest::make(const char* pcIni, int iEng, int iMng, int iMedOut)
{
    // Without the removal, a file written by an earlier make() of the same test would still be
    // there for the init.
    if (pcIni != nullptr)
        writeConfigFile(kTovixNerveAnalysisIniFile, pcIni);
    else
        std::remove((m_folder + kTovixNerveAnalysisIniFile).c_str());
    tTovixAlgCoreNeuroNerveAnalysis* ps =
        TovixAlgCoreNeuroNerveAnalysisInit(psRoot, psRootProfiler, kF, kFs, iEng, iMng, iMedOut);
    if (ps != nullptr)
        m_trees.push_back(ps);
    return ps;
}
