#ifndef TOVIX_TESTS_GUI_MEDSIGPRO_NEURO_NERVE_GUI_FIXTURE_H
#define TOVIX_TESTS_GUI_MEDSIGPRO_NEURO_NERVE_GUI_FIXTURE_H
// Shared set-up of the nerve-analysis GUI tests: nerve-analysis trees built
// by the real init from a "neuro_nerve_analysis.ini" of the temporary
// configuration folder (22.05 kHz, 32 samples per frame), freed at the end
// with nothing left in the memory manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/medsigpro/neuro/nerve_analysis.h"
#include "core_root_fixture.h"

class TovixPlotterCategory;

// Every switch of the tree on: pre-processing with all three stages (two
// low-pass sections at 300 Hz), the generator at 9.573 Hz, fMinFrequency
// 12.5, the correlation page.
extern const char kNerveAllOn[];

class NerveTreeTest : public CoreRootTest
{
protected:
    void TearDown() override;
    // The tree from the text (null: no file), 2 ENG rows, 1 MNG row and one
    // medical output unless given; null when the init failed.
    tTovixAlgCoreNeuroNerveAnalysis* make(const char* pcIni, int iEng = 2, int iMng = 1, int iMedOut = 1);

    // Head of a plot tree for the parameter objects of one test, deleted
    // (with every node made after it) in the teardown.
    TovixPlotterCategory* plotRoot();

    static const int kF = 32;
    static constexpr float kFs = 22050.0f;
    std::vector<tTovixAlgCoreNeuroNerveAnalysis*> m_trees;
    TovixPlotterCategory* m_pPlotRoot = nullptr;
};

#endif
