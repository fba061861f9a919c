#include "gui/common/siggen.h"

#include <cmath>

#include <QTabWidget>

#include "app/widgets/tovix_widget.h"

#include "core/common/siggen.h"
#include "estimators_gui_fixture.h"

namespace
{

class SiggenGui : public EstimatorsGui
{
};

}  // namespace

// The one section of the generator and all its children comes back through
// the generator's init: counts, switches, the sources' values, the noise
// filters, the wave reader's settings and the mixing pairs with their gains.
TEST_F(SiggenGui, SectionRoundTripsThroughTheChildrensInits)
{
    tTovixAlgCoreConfig* psConfig = load(QStringLiteral(
        "SgiNumChannelsWaveread = 1\nSgiNumChannelsSinegen = 2\nSgiNumChannelsNoise = 2\nSgiNumChannelsDcgen = 1\n"
        "SgiNumChannelsTriggen = 1\nSgiNumChannelsChirpgen = 1\nSgiNumChannelsColoredNoise = 0\n"));
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonSiggen* ps = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64, 44100.0f, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    ps->bActive = 0;
    ps->bNoiseActive = 1;
    ps->psSingen->pfFreq[1] = 1234.5f;
    ps->psSingen->pfAmplitude[0] = 0.25f;
    ps->psDcgen->bActive = 1;
    ps->psDcgen->pfValue[0] = -0.5f;
    ps->psDcgen->pbActive[0] = 1;
    ps->psTriggen->fPulseRate = 7.0f;
    ps->psWavreader->bSignalsLoop = 0;
    ps->psWavreader->fGlobalGain = 0.5f;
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
    EXPECT_EQ(psBack->psMixmatrix->ppbActivationMatrix[0][0], 0);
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
        tab.handleUpdateRequest(QStringLiteral("Other.Path"));
    }
    TovixAlgCoreCommonSiggenFree(ps);

    psConfig = load(QStringLiteral("SgiNumChannelsNoise = 3\n"));
    ps = TovixAlgCoreCommonSiggenInit(psRoot, nullptr, psConfig, "Sg", "", 64, 44100.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonSiggen tab(ps, nullptr, nullptr);
        EXPECT_EQ(tab.tabs()->count(), 9);  // Main, seven sources, the matrix
        ASSERT_NE(tab.noiseTab(), nullptr);
        ASSERT_EQ(tab.noiseTab()->tabs()->count(), 3);
        EXPECT_EQ(tab.noiseTab()->tabs()->tabText(2), QStringLiteral("Generator 2"));
        EXPECT_EQ(tab.inputNames(), (QStringList{"Wave 0", "Sine 0", "Noise 0", "Noise 1", "Noise 2", "DC 0",
                                                 "Trigger 0", "Chirp 0", "Colored noise 0"}));
    }
    TovixAlgCoreCommonSiggenFree(ps);
}
