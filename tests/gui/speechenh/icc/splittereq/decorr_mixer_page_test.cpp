// Mixer page of the decorrelation over a real mixer: the type lists and
// their index mapping for every set of branches, the chained band limits,
// the gain triples and the unprocessed gain shown, the groups per mixing
// type, and what the processing does after an edit (the committed band
// table and gains, the type, the switches).

#include "gui/speechenh/icc/splittereq/decorr_mixer_page.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QtTest/QTest>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "decorr_gui_fixture.h"

namespace gui_speechenh_icc_splittereq_decorr_mixer_page_test {

namespace
{
using MixerPage = TabAlgoStructureTovixSpeechEnhIccSplitterEqDecorrMixer;

// The user picks item i of a combo box.
void choose(QComboBox* p, int i)
{
    p->setCurrentIndex(i);
    emit p->activated(i);
}

QStringList items(const QComboBox* p)
{
    QStringList list;
    for (int i = 0; i < p->count(); ++i)
        list << p->itemText(i);
    return list;
}
}  // namespace

class DecorrMixerPage : public DecorrGuiTest
{
protected:
    static constexpr double kBin = 16000.0 / 256.0;  // b, Hz per bin
};

// Type lists and the index mapping for every set of branches: the list
// offers the existing branches only, every offered type maps to its own
// item and back, and the page stores what the list shows.
TEST_F(DecorrMixerPage, TypeListsOfferTheBranchesThatExist)
{
    const struct
    {
        bool fs, nl, nz;
        const char* items;
        int indexOfType[4];  // -1: not offered
    } cases[] = {
        {true, true, true, "Unprocessed signal|Frequency shifting|Nonlinear processing|Noise signal", {0, 1, 2, 3}},
        {true, false, true, "Unprocessed signal|Frequency shifting|Noise signal", {0, 1, -1, 2}},
        {true, false, false, "Unprocessed signal|Frequency shifting", {0, 1, -1, -1}},
        {false, true, true, "Unprocessed signal|Nonlinear processing|Noise signal", {0, -1, 1, 2}},
        {false, false, true, "Unprocessed signal|Noise signal", {0, -1, -1, 1}},
        {false, true, false, "Unprocessed signal|Nonlinear processing", {0, -1, 1, -1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        Keys keys = {{"EnabledDecorrelationFrequencyShift", c.fs ? "1" : "0"},
                     {"EnabledDecorrelationNonlinearProcessing", c.nl ? "1" : "0"},
                     {"EnabledDecorrelationNoiseGenerator", c.nz ? "1" : "0"},
                     {"DecorrelationMixType", "0"}};
        // The last type offered, stored in the file for band 1 and the copy.
        int iLastType = 0;
        for (int t = 0; t < 4; ++t)
            if (c.indexOfType[t] >= 0)
                iLastType = t;
        keys.push_back({"DecorrelationTypeLsp1MSbb1", std::to_string(iLastType)});
        keys.push_back({"DecorrelationCopyTypeLsp1", std::to_string(iLastType)});
        ASSERT_NE(make(keys), nullptr);
        {
            MixerPage page(ps, nullptr, nullptr);
            const int iRow = 1 * ps->psMixer->iNumMixBands + 1;  // loudspeaker 1, band 1
            QComboBox* pType = page.freqSelRows()[iRow]->typeBox();
            EXPECT_EQ(items(pType).join('|').toStdString(), c.items);
            EXPECT_EQ(pType->currentIndex(), c.indexOfType[iLastType]);
            EXPECT_EQ(page.copyRows()[1]->typeBox()->currentIndex(), c.indexOfType[iLastType]);
            for (int t = 0; t < 4; ++t)
            {
                if (c.indexOfType[t] < 0)
                    continue;
                EXPECT_EQ(decorrTypeToIndex(ps->psMixer, t), c.indexOfType[t]) << t;
                EXPECT_EQ(decorrIndexToType(ps->psMixer, c.indexOfType[t]), t) << t;
                choose(pType, c.indexOfType[t]);
                EXPECT_EQ(ps->psMixer->ppeDecorrType[1][1], t);
                choose(page.copyRows()[1]->typeBox(), c.indexOfType[t]);
                EXPECT_EQ(ps->psMixer->peCopyDecorrType[1], t);
                EXPECT_EQ(ps->psMixer->peCopyDecorrType[0], 0);
            }
            // Weighted addition: a gain column only for an existing branch.
            const auto* pGains = page.gainRows()[0];
            EXPECT_EQ(pGains->freqshiftBox() != nullptr, c.fs);
            EXPECT_EQ(pGains->nonlinBox() != nullptr, c.nl);
            EXPECT_EQ(pGains->noiseBox() != nullptr, c.nz);
        }
        EXPECT_EQ(TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(ps), 0);
        ps = nullptr;
    }
}

// Band 1's upper limit to 2000 Hz: ceil(2000 / b) is stored, band 0's box
// may go up to 1999 Hz and band 2's box starts at 2001 Hz; the next frame
// combines with the new edge.  The last band ends at the last processed bin
// (K - 1) b, which is below fs / 2 when K < N / 2 + 1.
TEST_F(DecorrMixerPage, BandLimitsAreChainedAndApplyFromTheNextFrame)
{
    Keys keys = allBranches(false);
    keys.push_back({"DecorrelationTypeLsp0MSbb1", "3"});  // band 1 noise, the others unprocessed
    ASSERT_NE(make(keys, 2, 100), nullptr);
    MixerPage page(ps, nullptr, nullptr);
    const auto& rows = page.freqSelRows();
    ASSERT_EQ(rows.size(), 2 * 5);
    const T_INT* piLim = ps->psMixer->ppiFreqselFreqlimits[0];
    // Limits from the file's defaults: fmax = int(99 x 62.5) = 6187 Hz, bw 1238 Hz.
    EXPECT_DOUBLE_EQ(rows[1]->limitBox()->value(), piLim[2] * kBin);
    EXPECT_DOUBLE_EQ(rows[1]->limitBox()->minimum(), piLim[1] * kBin + 1.0);
    EXPECT_DOUBLE_EQ(rows[1]->limitBox()->maximum(), (piLim[3] - 1) * kBin);
    EXPECT_DOUBLE_EQ(rows[4]->limitBox()->maximum(), 99 * kBin);
    EXPECT_DOUBLE_EQ(rows[0]->limitBox()->minimum(), 0.0);

    const T_INT iOtherRow = ps->psMixer->ppiFreqselFreqlimits[1][2];
    frame();
    // Band 1 (noise) covers bins 20 .. 39 before the edit.
    EXPECT_EQ(m_out1->data[0][33].re, ps->ppcDecorrNoiseOut[0][33].re);
    rows[1]->limitBox()->setValue(2000.0);
    EXPECT_EQ(piLim[2], static_cast<T_INT>(std::ceil(2000.0 / kBin)));
    EXPECT_EQ(ps->psMixer->ppiFreqselFreqMaxHz[0][1], 2000);
    EXPECT_DOUBLE_EQ(rows[0]->limitBox()->maximum(), 1999.0);
    EXPECT_DOUBLE_EQ(rows[2]->limitBox()->minimum(), 2001.0);
    EXPECT_EQ(ps->psMixer->ppiFreqselFreqlimits[1][2], iOtherRow);
    frame();
    // Bins 20 .. 31 stay in band 1 (noise), bins from 32 on are band 2's.
    EXPECT_EQ(m_out1->data[0][31].re, ps->ppcDecorrNoiseOut[0][31].re);
    EXPECT_EQ(m_out1->data[0][32].re, m_in->data[0][32].re);
    EXPECT_EQ(m_out1->data[0][33].re, m_in->data[0][33].re);
    // Types: band 2 to noise as well.
    choose(rows[2]->typeBox(), 3);
    frame();
    EXPECT_EQ(m_out1->data[0][33].re, ps->ppcDecorrNoiseOut[0][33].re);
}

// Gains: each box's maximum keeps the sum at most 1, the unprocessed gain is
// shown (0 below 0.008), and the next weighted frame uses the new triple.
TEST_F(DecorrMixerPage, GainTriplesShowTheUnprocessedGain)
{
    Keys keys = allBranches(false);
    keys.push_back({"DecorrelationMixType", "1"});
    ASSERT_NE(make(keys), nullptr);
    MixerPage page(ps, nullptr, nullptr);
    auto* row = page.gainRows()[1];
    EXPECT_EQ(row->unprocessedLabel()->text(), QStringLiteral("1"));
    const struct
    {
        double fs, nl, nz;
        const char* shown;
    } cases[] = {
        {0.3, 0.3, 0.4, "0"}, {0.2, 0.3, 0.495, "0"}, {0.2, 0.3, 0.49, "0.01"}, {0.1, 0.0, 0.25, "0.65"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown);
        // Lower first so that no maximum clamps the next value.
        row->nonlinBox()->setValue(0.0);
        row->noiseBox()->setValue(0.0);
        row->freqshiftBox()->setValue(c.fs);
        row->nonlinBox()->setValue(c.nl);
        row->noiseBox()->setValue(c.nz);
        EXPECT_FLOAT_EQ(ps->psMixer->pfGainFreqshift[1], float(c.fs));
        EXPECT_FLOAT_EQ(ps->psMixer->pfGainNonlin[1], float(c.nl));
        EXPECT_FLOAT_EQ(ps->psMixer->pfGainNoise[1], float(c.nz));
        EXPECT_EQ(QString::number(row->unprocessedLabel()->text().toDouble(), 'g', 3).toStdString(), c.shown);
        EXPECT_NEAR(row->freqshiftBox()->maximum(), 1.0 - c.nl - c.nz, 1e-6);
        EXPECT_NEAR(row->nonlinBox()->maximum(), 1.0 - c.fs - c.nz, 1e-6);
        EXPECT_NEAR(row->noiseBox()->maximum(), 1.0 - c.fs - c.nl, 1e-6);
        // Loudspeaker 0 keeps its gains.
        EXPECT_EQ(ps->psMixer->pfGainFreqshift[0], 0.0f);
    }
    // The next frame mixes with the last triple (float arithmetic of the
    // mixer, checked per bin within 1e-6).
    frame();
    const float gFs = 0.1f, gN = 0.25f, g0 = 1.0f - gFs - 0.0f - gN;
    for (int k = 0; k < kK; ++k)
    {
        const float fExpect =
            gFs * ps->ppcDecorrFreqshiftOut[1][k].re + gN * ps->ppcDecorrNoiseOut[1][k].re + g0 * m_in->data[1][k].re;
        ASSERT_NEAR(m_out1->data[1][k].re, fExpect, 1e-6f) << k;
    }
}

// The mixing-type combo shows exactly its group and the mixer uses the type
// from the next frame; the other settings reach their fields.
TEST_F(DecorrMixerPage, MixingTypeAndSettingsReachTheMixer)
{
    ASSERT_NE(make(allBranches(false)), nullptr);
    MixerPage page(ps, nullptr, nullptr);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(items(page.mixTypeBox()).join('|'),
              QStringLiteral("Frequency selective|Weighted addition|Signal copy|Unweighted addition|"
                             "VAD-controlled addition"));
    for (int t = 0; t < MixerPage::NumGroups; ++t)
    {
        choose(page.mixTypeBox(), t);
        EXPECT_EQ(ps->psMixer->eMixType, t);
        for (int g = 0; g < MixerPage::NumGroups; ++g)
            EXPECT_EQ(page.group(g)->isVisible(), g == t) << t << " " << g;
    }
    page.grab().save(reviewPicture(QStringLiteral("decorr_mixer_vad.png")));
    // Signal copy of the noise on loudspeaker 0.
    choose(page.mixTypeBox(), 2);
    choose(page.copyRows()[0]->typeBox(), 3);
    frame();
    for (int k = 0; k < kK; ++k)
        ASSERT_EQ(m_out1->data[0][k].re, ps->ppcDecorrNoiseOut[0][k].re) << k;
    // Unweighted and VAD-controlled settings.
    choose(page.unweightedSignalTypeBox(), 1);
    EXPECT_EQ(ps->psMixer->iUnweightedAddSignalType, 1);
    page.unweightedBox(1)->click();
    EXPECT_EQ(ps->psMixer->bUnweightedAddSignal, 1);
    page.unweightedBox(0)->click();
    EXPECT_EQ(ps->psMixer->bUnweightedAddNoise, 0);
    page.unweightedBox(2)->click();
    EXPECT_EQ(ps->psMixer->bUnweightedAddSignalOnlyWhenVad, 1);
    page.vcaModeNoiseBox()->setCurrentIndex(3);
    EXPECT_EQ(ps->psMixer->iVadControlledModeNoise, 3);
    page.vcaModeFreqshiftBox()->setCurrentIndex(2);
    EXPECT_EQ(ps->psMixer->iVadControlledModeFreqshift, 2);
    page.vcaOverestBox(0)->setValue(-20.0);
    EXPECT_NEAR(ps->psMixer->fVadControlledUncorrOverestNoise, 0.1f, 1e-6f);
    page.vcaOverestBox(1)->setValue(6.0);
    EXPECT_NEAR(ps->psMixer->fVadControlledUncorrOverestFreqshift, std::pow(10.0, 6.0 / 20.0), 1e-6);
    page.injectionBox()->click();
    EXPECT_EQ(ps->psMixer->bActiveDivDetNoiseInjection, 1);
}

}  // namespace gui_speechenh_icc_splittereq_decorr_mixer_page_test
