/*
 * Checks the combined signal generator's GUI side: the INI section that covers the generator with
 * its sources and mixing matrix, the tab with one page per source, and the block diagram on the
 * tab's first page. Each test loads a small config that fixes channel counts, builds the core
 * generator from it and compares the GUI objects with the generator's own fields. Sources with a
 * count of zero get no page, no matrix input and no block, so the expected lists follow from the
 * config. The tabs live in inner blocks because they point into the generator, which is freed
 * after them.
 */
#include "gui/common/siggen.h"
#include "gui/common/siggen_singen.h"

#include <cmath>

#include <QTabWidget>

#include "app/widgets/overview_page.h"
#include "app/widgets/tovix_widget.h"

#include <vector>

#include "core/common/siggen.h"
#include "estimators_gui_fixture.h"

namespace gui_common_siggen_test {

namespace
{

// Adds nothing to the base fixture but gives these tests a suite name of their own.
class SiggenGui : public EstimatorsGui
{
};

}  // namespace

// The one section of the generator and all its children comes back through
// the generator's init: counts, switches, the sources' values, the noise
// filters, the wave reader's settings and the mixing pairs with their gains.
TEST_F(SiggenGui, SectionRoundTripsThroughTheChildrensInits)
{
    // The counts add up to eight matrix inputs: 1 wave, 2 sine, 2 noise, 1 DC, 1 trigger, 1 chirp
    // and no coloured noise. The keys are written here without the blank that the generated
    // section puts after "Sg"; the reader accepts both spellings.
    tTovixAlgCoreConfig* psConfig = load(QStringLiteral(
        "SgiNumChannelsWaveread = 1\nSgiNumChannelsSinegen = 2\nSgiNumChannelsNoise = 2\nSgiNumChannelsDcgen = 1\n"
        "SgiNumChannelsTriggen = 1\nSgiNumChannelsChirpgen = 1\nSgiNumChannelsColoredNoise = 0\n"));
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64, 44100.0f, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ps->bActive = 0;
    // The noise generators are kept as an array and share this one switch in the parent, whereas
    // sources such as the DC generator carry their own bActive.
    ps->bNoiseActive = 1;
    ps->psSingen->pfFreq[1] = 1234.5f;
    ps->psSingen->pfAmplitude[0] = 0.25f;
    ps->psDcgen->bActive = 1;
    ps->psDcgen->pfValue[0] = -0.5f;
    ps->psDcgen->pbActive[0] = 1;
    ps->psTriggen->fPulseRate = 7.0f;
    ps->psWavreader->bSignalsLoop = 0;
    ps->psWavreader->fGlobalGain = 0.5f;
    // The first index is the matrix input, the second the output channel. Inputs count through the
    // sources in the order wave, sine, noise, DC, so with 1, 2 and 2 channels ahead of it DC 0 is
    // input 5, and input 3 is noise 0. The two pairs thus connect noise 0 to output 2 and DC 0 to
    // output 0.
    ps->psMixmatrix->ppbActivationMatrix[3][2] = 1;
    ps->psMixmatrix->ppfGainMatrix[3][2] = 0.25f;
    ps->psMixmatrix->ppbActivationMatrix[5][0] = 1;
    ps->psMixmatrix->bActive = 0;

    TovixAlgstructCommonSiggen object(ps, nullptr);
    const QString text = object.generateIniText();
    EXPECT_TRUE(text.contains(QStringLiteral("    % Signalgenerator: Sg- general parameter\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("    Sg iNumChannelsNoise        = 2\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("    Sg bNoiseActive       = true\r\n")));
    psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    // The channel counts are not arguments of init, so they have to come from the section. The
    // name "Sg" and the 3 outputs are repeated so that the keys match and the matrix has the same
    // number of outputs.
    tTovixAlgCoreCommonSiggen* psBack =
        TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64, 44100.0f, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psBack, nullptr);
    EXPECT_EQ(psBack->bActive, 0);
    EXPECT_EQ(psBack->bNoiseActive, 1);
    EXPECT_EQ(psBack->iNumChannelsWaveread, 1);
    EXPECT_EQ(psBack->iNumChannelsSinegen, 2);
    EXPECT_EQ(psBack->iNumChannelsNoise, 2);
    EXPECT_EQ(psBack->iNumChannelsColoredNoise, 0);
    EXPECT_EQ(psBack->psSingen->pfFreq[1], 1234.5f);
    EXPECT_EQ(psBack->psSingen->pfAmplitude[0], 0.25f);
    EXPECT_EQ(psBack->psDcgen->bActive, 1);
    EXPECT_EQ(psBack->psDcgen->pfValue[0], -0.5f);
    EXPECT_EQ(psBack->psDcgen->pbActive[0], 1);
    EXPECT_EQ(psBack->psTriggen->fPulseRate, 7.0f);
    EXPECT_EQ(psBack->psWavreader->bSignalsLoop, 0);
    EXPECT_NEAR(psBack->psWavreader->fGlobalGain, 0.5f, 0.003f);  // 0.05 dB: 0.5 * (10^(0.05/20) - 1)
    EXPECT_EQ(psBack->psMixmatrix->bActive, 0);
    EXPECT_EQ(psBack->psMixmatrix->ppbActivationMatrix[3][2], 1);
    EXPECT_NEAR(psBack->psMixmatrix->ppfGainMatrix[3][2], 0.25f, 1e-6f);
    EXPECT_EQ(psBack->psMixmatrix->ppbActivationMatrix[5][0], 1);
    // A pair that was never switched on must stay off, which a reader that activates everything
    // would fail.
    EXPECT_EQ(psBack->psMixmatrix->ppbActivationMatrix[0][0], 0);
    // The filters are compared by their number of biquads alone, not by coefficients. The bound 2
    // is the noise channel count checked above.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(psBack->ppsNoise[i]->iNumBiquads, ps->ppsNoise[i]->iNumBiquads) << i;
    TovixAlgCoreCommonSiggenFree(psBack);
    TovixAlgCoreCommonSiggenFree(ps);
}

// Tab: a generator with only sine and DC channels shows Main, the sine and
// DC pages and the mixing matrix; three noise channels give three pages
// "Generator 0..2"; one channel per source names the matrix inputs in row
// order; a path that does not start with the sine key is ignored.
TEST_F(SiggenGui, TabShowsOnePagePerSourceAndNamesTheInputs)
{
    // One sine and two DC channels: the DC generator adds two matrix inputs but a single page.
    tTovixAlgCoreConfig* psConfig = load(QStringLiteral(
        "SgiNumChannelsWaveread = 0\nSgiNumChannelsSinegen = 1\nSgiNumChannelsNoise = 0\nSgiNumChannelsDcgen = 2\n"
        "SgiNumChannelsTriggen = 0\nSgiNumChannelsChirpgen = 0\nSgiNumChannelsColoredNoise = 0\n"));
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64, 44100.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonSiggen tab(ps, nullptr, nullptr);
        QStringList titles;
        for (int i = 0; i < tab.tabs()->count(); ++i)
            titles << tab.tabs()->tabText(i);
        EXPECT_EQ(titles, (QStringList{"Main", "Sine generator", "DC generator", "Mixing matrix"}));
        EXPECT_EQ(tab.tabs()->currentIndex(), 0);
        EXPECT_EQ(tab.inputNames(), (QStringList{"Sine 0", "DC 0", "DC 1"}));
        // Refresh requests: the core's values change behind the tab's back;
        // only a path whose first section is the sine generator's key brings
        // them to the sine page.
        TabAlgoStructureTovixCommonSiggenSingen* sine = tab.singenTab();
        ASSERT_NE(sine, nullptr);
        // The key is asked from the module's memory management, so the paths below follow whatever
        // key the module was given.
        const QString key = QString::fromUtf8(TovixAlgCoreMemmanGetModuleKey(ps->psSingen->psMemManagement));
        // With an empty key the empty path and the key itself would be the same case with opposite
        // expectations.
        ASSERT_FALSE(key.isEmpty());
        // What the page displays before any refresh; the rejected paths must leave exactly this.
        const double shown = sine->amplitudeBoxes()[0]->value();
        const QString oscillator = sine->oscillatorLabels()[0]->text();
        struct Case
        {
            QString path;
            bool reaches;
        };
        // The rejected paths have to stay ahead of the accepted ones, because they are compared
        // with the values displayed before the loop. They cover a foreign section, an empty path,
        // a section that merely begins with the key, the key in second place and a different
        // letter case. The lower-case path is a separate case as long as the key has a capital
        // letter. The accepted paths are the bare key and the key followed by a further section.
        const Case cases[] = {
            {QStringLiteral("Other.Path"), false}, {QString(), false},          {key + QStringLiteral("X.Sub"), false},
            {QStringLiteral("X.") + key, false},   {key.toLower() + ".", false}, {key, true},
            {key + QStringLiteral(".Anything"), true},
        };
        float fAmplitude = 0.25f;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.path.toStdString());
            // A new amplitude per case, from 0.375 in the first to 1.125 in the seventh, which the
            // box shows as about 1.02 dB. The steps of 0.125 are exact in binary.
            fAmplitude += 0.125f;
            ps->psSingen->pfAmplitude[0] = fAmplitude;
            // The 5 is a marker: if it turned up in the label, a rejected path would have
            // refreshed the page.
            ps->psSingen->piOscIdx[0] = c.reaches ? 0 : 5;
            tab.handleUpdateRequest(c.path);
            // Rounding to two decimals shifts the value by up to 0.005, so the tolerance of 0.006
            // leaves a little room for the conversion.
            if (c.reaches)
            {
                // The box shows the amplitude in dB with two decimals.
                EXPECT_NEAR(sine->amplitudeBoxes()[0]->value(), 20.0 * std::log10(double(fAmplitude)), 0.006);
                EXPECT_EQ(sine->oscillatorLabels()[0]->text(), QStringLiteral("0"));
            }
            else
            {
                EXPECT_EQ(sine->amplitudeBoxes()[0]->value(), shown);
                EXPECT_EQ(sine->oscillatorLabels()[0]->text(), oscillator);
            }
        }
        ps->psSingen->pfAmplitude[0] = 1.0f;
        ps->psSingen->piOscIdx[0] = 0;
    }
    TovixAlgCoreCommonSiggenFree(ps);

    // The other counts are left to their defaults, which give one channel per source, as the names
    // checked below show.
    psConfig = load(QStringLiteral("SgiNumChannelsNoise = 3\n"));
    ps = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64, 44100.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonSiggen tab(ps, nullptr, nullptr);
        // The nine pages and the nine input names agree by coincidence. Three noise channels share
        // one outer page with tabs of its own, but take three matrix inputs beside the six other
        // sources.
        EXPECT_EQ(tab.tabs()->count(), 9);  // Main, seven sources, the matrix
        ASSERT_NE(tab.noiseTab(), nullptr);
        ASSERT_EQ(tab.noiseTab()->tabs()->count(), 3);
        EXPECT_EQ(tab.noiseTab()->tabs()->tabText(2), QStringLiteral("Generator 2"));
        EXPECT_EQ(tab.inputNames(), (QStringList{"Wave 0", "Sine 0", "Noise 0", "Noise 1", "Noise 2", "DC 0",
                                                 "Trigger 0", "Chirp 0", "Colored noise 0"}));
    }
    TovixAlgCoreCommonSiggenFree(ps);
}

// The "Main" page's block diagram in grid cells: one block per present
// source at (0, r) with r = 0, 2, 4 ... in the order sine, wave reader,
// noise, DC, chirp, trigger, coloured noise, its "On" box at (1, r) bound to
// the source's switch (the noise's is the generator's bNoiseActive) and a
// line from (0.5, r + 0.5) to (2, r + 0.5); the matrix block at (2, 0),
// 2 m - 1 cells high for m sources, its box at (3, 0), the lines (1, 0.5) to
// (2, 0.5) and (2.5, 0.5) to (4, 0.5); all lines horizontal, of kind 6, with
// no junctions.  8 rows with all seven sources, else 6.  A block switches
// to its source's page.
TEST_F(SiggenGui, BlockDiagramGeometry)
{
    // One generator configuration with the captions expected for its source blocks, in block
    // order. The matrix block is left out of both lists and checked separately.
    struct Case
    {
        const char* config;
        QStringList wide;
        QStringList narrow;
        // Compared with the page's rows(), which is not the height in grid cells: with seven
        // sources the last block ends at 13 while rows() is 8.
        int rows;
    };
    const Case cases[] = {
        {"SgiNumChannelsWaveread = 0\nSgiNumChannelsSinegen = 1\nSgiNumChannelsNoise = 0\nSgiNumChannelsDcgen = 2\n"
         "SgiNumChannelsTriggen = 0\nSgiNumChannelsChirpgen = 0\nSgiNumChannelsColoredNoise = 0\n",
         {"Sine\ngenerator", "DC\ngenerator"},
         {"Sin.\ngen.", "DC\ngen."},
         6},
        {"SgiNumChannelsNoise = 3\n",
         {"Sine\ngenerator", "Wave\nreader", "Noise\ngenerator", "DC\ngenerator", "Chirp\ngenerator",
          "Trigger\ngenerator", "Colored n.\ngenerator"},
         {"Sin.\ngen.", "Wav.\nread.", "N.\ngen.", "DC\ngen.", "Chirp\ngen.", "Trig\ngen.", "Col. n.\ngen."},
         8},
    };
    for (const Case& c : cases)
    {
        tTovixAlgCoreConfig* psConfig = load(QString::fromLatin1(c.config));
        tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64,
                                                                     44100.0f, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        {
            TabAlgoStructureTovixCommonSiggen tab(ps, nullptr, nullptr);
            TabAlgoStructureCommonOverviewGui* pMain = tab.overview();
            ASSERT_NE(pMain, nullptr);
            // The number of sources comes from the expected captions, not from the generator, so a
            // missing block cannot lower the expectation with it.
            const int m = c.wide.size();
            SCOPED_TRACE(m);
            EXPECT_EQ(pMain->columns(), 2);
            EXPECT_EQ(pMain->rows(), c.rows);
            // One button and one box more than sources, for the matrix, and two lines more, for
            // its input and output. These are ASSERTs because the lists are indexed up to those
            // sizes below.
            ASSERT_EQ(int(pMain->pushButtons().size()), m + 1);
            ASSERT_EQ(int(pMain->checkBoxes().size()), m + 1);
            ASSERT_EQ(int(pMain->connectors().size()), m + 2);
            EXPECT_TRUE(pMain->splitters().empty());
            EXPECT_TRUE(pMain->adders().empty());
            // The switch each source's box is bound to, in block order.
            std::vector<T_BOOL*> flags;
            // Block order differs from matrix input order: sine comes before the wave reader and
            // chirp before trigger. Changing the order of these tests would pair boxes with the
            // wrong switches.
            if (ps->psSingen != nullptr)
                flags.push_back(&ps->psSingen->bActive);
            if (ps->psWavreader != nullptr)
                flags.push_back(&ps->psWavreader->bActive);
            // The noise has no single child module to test for null, so its channel count decides
            // whether the block is present.
            if (ps->iNumChannelsNoise > 0)
                flags.push_back(&ps->bNoiseActive);
            if (ps->psDcgen != nullptr)
                flags.push_back(&ps->psDcgen->bActive);
            if (ps->psChirpgen != nullptr)
                flags.push_back(&ps->psChirpgen->bActive);
            if (ps->psTriggen != nullptr)
                flags.push_back(&ps->psTriggen->bActive);
            if (ps->psColoredNoisegen != nullptr)
                flags.push_back(&ps->psColoredNoisegen->bActive);
            // Ties the generator to the expected captions: 2 switches for sine and DC, 7 when
            // every source is present.
            ASSERT_EQ(int(flags.size()), m);
            for (int i = 0; i < m; ++i)
            {
                // Blocks are one cell high with one free cell between them. With all sources the
                // DC block has i = 3 and r = 6: it spans (0, 6) to (1, 7), its box sits at (1, 6)
                // and its line runs at height 6.5.
                const double r = 2.0 * i;
                const TovixGuiCommonOverviewPushButton* pBlock = pMain->pushButtons()[size_t(i)];
                EXPECT_EQ(pBlock->qWideText, c.wide[i]);
                EXPECT_EQ(pBlock->qNarrowText, c.narrow[i]);
                EXPECT_EQ(pBlock->x1, 0.0);
                EXPECT_EQ(pBlock->y1, r);
                EXPECT_EQ(pBlock->x2, 1.0);
                EXPECT_EQ(pBlock->y2, r + 1.0);
                const TovixGuiCommonOverviewCheckBox* pBox = pMain->checkBoxes()[size_t(i)];
                EXPECT_EQ(pBox->x, 1.0);
                EXPECT_EQ(pBox->y, r);
                EXPECT_EQ(pBox->qWideText, QStringLiteral("On"));
                // Compares addresses, not values, so a box bound to another switch that happens to
                // have the same state still fails.
                EXPECT_EQ(pBox->flag(), flags[size_t(i)]);
                const TovixGuiCommonOverviewConnector* pLine = pMain->connectors()[size_t(i)];
                EXPECT_EQ(pLine->x1(), 0.5);
                EXPECT_EQ(pLine->y1(), r + 0.5);
                EXPECT_EQ(pLine->x2(), 2.0);
                EXPECT_EQ(pLine->y2(), r + 0.5);
                // The block switches to its page.
                const_cast<TovixGuiCommonOverviewPushButton*>(pBlock)->click();
                EXPECT_EQ(tab.tabs()->currentWidget(), pBlock->pTargetPage);
                EXPECT_EQ(tab.tabs()->tabText(tab.tabs()->currentIndex()).isEmpty(), false);
            }
            const TovixGuiCommonOverviewPushButton* pMix = pMain->pushButtons()[size_t(m)];
            EXPECT_EQ(pMix->qWideText, QStringLiteral("Mix\nmatrix"));
            EXPECT_EQ(pMix->qNarrowText, QStringLiteral("Mix.\nmat."));
            EXPECT_EQ(pMix->x1, 2.0);
            EXPECT_EQ(pMix->y1, 0.0);
            EXPECT_EQ(pMix->x2, 3.0);
            // The last source block starts at 2 (m - 1) and is one cell high, so the matrix ends
            // level with it: at 3 for two sources and at 13 for seven.
            EXPECT_EQ(pMix->y2, 2.0 * m - 1.0);
            const_cast<TovixGuiCommonOverviewPushButton*>(pMix)->click();
            EXPECT_EQ(tab.tabs()->tabText(tab.tabs()->currentIndex()), QStringLiteral("Mixing matrix"));
            EXPECT_EQ(pMain->checkBoxes()[size_t(m)]->x, 3.0);
            EXPECT_EQ(pMain->checkBoxes()[size_t(m)]->y, 0.0);
            EXPECT_EQ(pMain->checkBoxes()[size_t(m)]->flag(), &ps->psMixmatrix->bActive);
            // The matrix lines follow the m source lines in the list, first the input side, then
            // the output. The input line runs over the right part of the first source's line,
            // which already spans 0.5 to 2 at the same height.
            const TovixGuiCommonOverviewConnector* pIn = pMain->connectors()[size_t(m)];
            const TovixGuiCommonOverviewConnector* pOut = pMain->connectors()[size_t(m + 1)];
            EXPECT_EQ(std::vector<double>({pIn->x1(), pIn->y1(), pIn->x2(), pIn->y2()}),
                      std::vector<double>({1.0, 0.5, 2.0, 0.5}));
            EXPECT_EQ(std::vector<double>({pOut->x1(), pOut->y1(), pOut->x2(), pOut->y2()}),
                      std::vector<double>({2.5, 0.5, 4.0, 0.5}));
            for (const TovixGuiCommonOverviewConnector* pLine : pMain->connectors())
            {
                EXPECT_EQ(pLine->orientation(), 0);
                EXPECT_EQ(pLine->kind(), 6);
                EXPECT_TRUE(pLine->isActive());
            }
        }
        TovixAlgCoreCommonSiggenFree(ps);
    }
}

}  // namespace gui_common_siggen_test
