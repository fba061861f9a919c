// FDN reverberation tab and section: the length fields and their labels,
// the one-shot setters, a refresh that keeps values the fields cannot
// show, and edits that survive writing and reading back.

#include "gui/common/reverberation_fdn.h"

#include <QLabel>

#include "app/widgets/bound_controls.h"
#include "core/common/reverberation_fdn.h"
#include "modulation_gui_fixture.h"

namespace gui_common_reverberation_fdn_test {

namespace
{

// Helpers for a stereo module with eight delay lines and an 8 by 8 matrix; the tests free the
// modules they create.
class FdnGui : public ModulationGuiTest
{
protected:
    // Empty text leads to a null configuration and thus to the module's defaults. The
    // configuration is released right after init.
    tTovixAlgCoreCommonReverberationFdn* create(const QString& text = QString(), const char* pcPrefix = "X")
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonReverberationFdn* ps =
            TovixAlgCoreCommonReverberationFdnInit(psRoot, nullptr, psConfig, pcPrefix, 64, 2, 44100.0f);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }

    // Puts a nonzero mark into two seconds of each line (88200 samples at 44100 Hz), so that a
    // later clearing can be seen. It relies on the buffers being at least that long.
    static void fill(tTovixAlgCoreCommonReverberationFdn* ps)
    {
        for (int k = 0; k < 8; ++k)
            for (int i = 0; i < 2 * 44100; ++i)
                ps->psDelayLines[k].pfData[i] = 0.5f;
    }
    // True only if the whole two seconds are zero, not just the part within the current delay.
    static bool cleared(const tTovixAlgCoreCommonReverberationFdn* ps, int k)
    {
        for (int i = 0; i < 2 * 44100; ++i)
            if (ps->psDelayLines[k].pfData[i] != 0.0f)
                return false;
        return true;
    }
};

}  // namespace

TEST_F(FdnGui, BuildingWritesNothingAndRefreshKeepsEveryElement)
{
    tTovixAlgCoreCommonReverberationFdn* ps = create();
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonReverberationFdn tab(ps, nullptr, nullptr);
    // Neither 0.2 / 7 nor the gain of 0.4 may change through building or refreshing, hence the
    // exact comparisons.
    EXPECT_EQ(ps->psScatteringMatrix->pfMatrix[1], 0.2f / 7.0f);
    EXPECT_EQ(tab.delayField(7)->value(), 128.0);
    // 128 samples / 44100 Hz = 2.9 ms.
    EXPECT_EQ(tab.delayField(7)->label()->text(), QStringLiteral("(2.9 ms)"));
    // The one-shot fields start at fixed values that do not mirror the module: the loss shows 0.5
    // although the gains are 0.4.
    EXPECT_DOUBLE_EQ(tab.lossField()->value(), 0.5);
    EXPECT_DOUBLE_EQ(tab.stayField()->value(), 0.5);
    EXPECT_DOUBLE_EQ(tab.maxDelayField()->value(), 10000.0);
    tab.refresh();
    // 0.028571427 shows as 0.03 and is not written back.
    EXPECT_EQ(ps->psScatteringMatrix->pfMatrix[1], 0.2f / 7.0f);
    EXPECT_EQ(ps->psGains->pfGains[0], 0.4f);
    TovixAlgCoreCommonReverberationFdnFree(ps);
}

TEST_F(FdnGui, DelayFieldClearsOnlyItsLine)
{
    tTovixAlgCoreCommonReverberationFdn* ps = create();
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonReverberationFdn tab(ps, nullptr, nullptr);
    // Filled after the tab is built, so only the edit below can be what clears a line.
    fill(ps);
    // 441 samples are exactly 10 ms at 44100 Hz.
    tab.delayField(3)->setValue(441.0);
    EXPECT_EQ(ps->psDelayLines[3].iDelay, 441);
    EXPECT_EQ(tab.delayField(3)->label()->text(), QStringLiteral("(10.0 ms)"));
    EXPECT_TRUE(cleared(ps, 3));
    EXPECT_FALSE(cleared(ps, 2));
    TovixAlgCoreCommonReverberationFdnFree(ps);
}

TEST_F(FdnGui, OneShotSetters)
{
    tTovixAlgCoreCommonReverberationFdn* ps = create();
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonReverberationFdn tab(ps, nullptr, nullptr);
    tab.lossField()->setValue(0.25);
    for (int k = 0; k < 8; ++k)
    {
        // One loss sets all eight gains to 1 - loss, here 1 - 0.25 = 0.75, and the gain fields
        // must follow.
        EXPECT_EQ(ps->psGains->pfGains[k], 0.75f);
        EXPECT_DOUBLE_EQ(tab.gainField(k)->value(), 0.75);
    }
    // s goes on the diagonal and the rest of the row is shared by the other seven elements: (1 -
    // 0.3) / 7 = 0.1, and (1 - 2.0) / 7 = -1/7.
    struct Stay
    {
        double s;
        float fOff;
    };
    for (const Stay& st : {Stay{0.3, 0.1f}, Stay{2.0, -1.0f / 7.0f}})
    {
        tab.stayField()->setValue(st.s);
        for (int p = 0; p < 8; ++p)
        {
            float fRow = 0.0f;
            for (int q = 0; q < 8; ++q)
            {
                const float f = ps->psScatteringMatrix->pfMatrix[p * 8 + q];
                EXPECT_FLOAT_EQ(f, p == q ? float(st.s) : st.fOff);
                fRow += f;
            }
            // This is the rule the setter keeps: every row adds up to 1, even when s is above 1
            // and the other elements turn negative.
            EXPECT_NEAR(fRow, 1.0f, 1e-6f);
        }
        EXPECT_NEAR(tab.matrixField(0, 0)->value(), st.s, 1e-9);
    }
    fill(ps);
    // 10000 is the field's starting value: the slot itself, as a change to it.
    tab.maxDelayField()->setMaxDelay(10000.0);
    // The delays grow geometrically from 1 to the maximum, line k getting 10000^(k/7) cut to an
    // integer: 10000^(1/7) is about 3.728, its square 13.9 gives 13 and its cube 51.8 gives 51.
    const int piExpected[7] = {1, 3, 13, 51, 193, 719, 2682};
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(ps->psDelayLines[k].iDelay, piExpected[k]) << k;
    // The last power may come out just below 10000 in floating point and be cut to 9999, so both
    // values are accepted.
    EXPECT_GE(ps->psDelayLines[7].iDelay, 9999);
    EXPECT_LE(ps->psDelayLines[7].iDelay, 10000);
    for (int k = 0; k < 8; ++k)
    {
        EXPECT_TRUE(cleared(ps, k)) << k;
        EXPECT_EQ(tab.delayField(k)->value(), ps->psDelayLines[k].iDelay);
    }
    TovixAlgCoreCommonReverberationFdnFree(ps);
}

// What the tab changed is written and read back exactly, under a prefix
// with blanks; a second writing is identical.
TEST_F(FdnGui, EditsSurviveTheSection)
{
    tTovixAlgCoreCommonReverberationFdn* psWriter = create();
    ASSERT_NE(psWriter, nullptr);
    {
        TabAlgoStructureTovixCommonReverberationFdn tab(psWriter, nullptr, nullptr);
        tab.delayField(2)->setValue(777.0);
        // Must come before the matrix edit below, because it rewrites all 64 elements and would
        // wipe out a single one set earlier.
        tab.stayField()->setValue(0.7);
        tab.gainField(5)->setValue(-0.35);
        tab.matrixField(1, 6)->setValue(1.45);
        // Set directly in the module, not through the tab.
        psWriter->bActive = 0;
    }
    // This prefix has no trailing blank; the writer puts one between it and the key.
    const QString text =
        writeReverberationFdnIniSection(psWriter, QString(), QStringLiteral("Postproc Row0 Col2"), QStringLiteral("   "));
    EXPECT_TRUE(text.startsWith(QStringLiteral("   Postproc Row0 Col2 Active = false\r\n\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("   Postproc Row0 Col2 DelayLine2 Delay = 777\r\n")));
    tTovixAlgCoreConfig* psConfig = load(text);
    tTovixAlgCoreCommonReverberationFdn* psReader =
        TovixAlgCoreCommonReverberationFdnInit(psRoot, nullptr, psConfig, "PostprocRow0Col2", 64, 2, 44100.0f);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(psReader->bActive, 0);
    for (int k = 0; k < 8; ++k)
    {
        // Delays, gains and matrix are compared without tolerance, so the text must carry enough
        // digits to restore values such as 0.3 / 7 exactly.
        EXPECT_EQ(psReader->psDelayLines[k].iDelay, psWriter->psDelayLines[k].iDelay);
        EXPECT_EQ(psReader->psGains->pfGains[k], psWriter->psGains->pfGains[k]);
    }
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(psReader->psScatteringMatrix->pfMatrix[i], psWriter->psScatteringMatrix->pfMatrix[i]) << i;
    // Confirms that field (1, 6) means row 1, column 6, index 14; swapped indices would have hit
    // element 49.
    EXPECT_EQ(psReader->psScatteringMatrix->pfMatrix[1 * 8 + 6], 1.45f);
    EXPECT_EQ(writeReverberationFdnIniSection(psReader, QString(), QStringLiteral("Postproc Row0 Col2"),
                                              QStringLiteral("   ")),
              text);
    EXPECT_TRUE(writeReverberationFdnIniSection(psReader, QStringLiteral("noactive"), QString(), QString())
                    .startsWith(QStringLiteral("% --- Delay lines")));
    TovixAlgCoreCommonReverberationFdnFree(psReader);
    TovixAlgCoreCommonReverberationFdnFree(psWriter);
}

}  // namespace gui_common_reverberation_fdn_test
