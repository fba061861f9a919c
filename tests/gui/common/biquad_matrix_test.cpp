// The biquad matrix's INI section (layout and the round trip through the
// real reader and the matrix's init) and its overview page (element
// buttons, switches, focus), also while a processing thread filters.

#include "gui/common/biquad_matrix.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/common/biquad.h"
#include "core/common/biquad_matrix.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/shared_field.h"
#include "gui/common/biquad.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"
#include "test_support_gui.h"

namespace gui_common_biquad_matrix_test {

namespace
{

// Gives gtest a std::string, which it compares and prints as readable text in failure messages.
std::string s(const QString& q)
{
    return q.toStdString();
}

class BiquadMatrixGui : public ::testing::Test
{
protected:
    // Each test gets its own memory root, so a module left allocated shows up in the TearDown of
    // the very test that forgot it. The ASSERTs keep the test body from running without a
    // directory or a root.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The capture has to exist before the deinit call, since it must record what that call
        // reports. Tests free their matrices before this point; one still registered would fail
        // the message check.
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("has not been de-initialized")) << capture.dump();
    }

    // Elements start as 1000 Hz lowpasses at 16 kHz unless psConfig overrides them. The caller
    // checks for nullptr and frees the matrix.
    tTovixAlgCoreCommonBiquadMatrix* make(int R, int C, const char* pcKey, const tTovixAlgCoreConfig* psConfig = nullptr)
    {
        return TovixAlgCoreCommonBiquadMatrixInit(psRoot, nullptr, psConfig, pcKey, 16, 16000.0f, R, C, 2,
                                                  TOVIX_BIQUAD_LOWPASS, 1000.0f, 0.0f);
    }

    tTovixAlgCoreConfig* load(const QString& text)
    {
        // The counter gives each call its own file name, so a second load in one test does not
        // overwrite the first. The check below is an EXPECT because ASSERT cannot be used in a
        // function that returns a value. The caller frees the returned config.
        const QString file = dir.filePath(QString("matrix%1.ini").arg(iFile++));
        EXPECT_TRUE(writeIniFile(file, text));
        return TovixAlgCoreConfigLoad(file.toUtf8().constData());
    }

    QTemporaryDir dir;
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    int iFile = 0;
};

QString rule(const QString& indent)
{
    // An indent of three blanks gives 3 + 1 + 113 = 117 characters before the CR LF.
    return indent + "%" + QString(113, '-') + "\r\n";
}

// Grid cell (row, column, row span, column span) of a widget.
std::vector<int> cellOf(QGridLayout* pGrid, QWidget* pWidget)
{
    // A widget that is not in the grid has index -1 and keeps these start values. {-1, -1, 0, 0}
    // equals no expected cell, so the comparison in the test fails with a clear message.
    int r = -1, c = -1, rs = 0, cs = 0;
    const int i = pGrid->indexOf(pWidget);
    if (i >= 0)
        pGrid->getItemPosition(i, &r, &c, &rs, &cs);
    return {r, c, rs, cs};
}

}  // namespace

// ------------------------------------------------------------- INI section

TEST_F(BiquadMatrixGui, SectionOfOneElementLineByLine)
{
    tTovixAlgCoreCommonBiquadMatrix* ps = make(1, 1, "Cpl");
    ASSERT_NE(ps, nullptr);
    TovixAlgstructCommonBiquadMatrix section(ps);
    // The indent goes before every line with text, while blank lines stay bare; the empty indent
    // alone could not show that.
    for (const QString& indent : {QString(), QString("   ")})
    {
        SCOPED_TRACE(s("indent '" + indent + "'"));
        TovixAlgstructCommonBiquad element(ps->pppsBiquadMatrix[0][0]);
        // The element's part comes from the cascade's own writer, so this test pins only what the
        // matrix adds: its activation line, the two rules with the heading, and the closing blank
        // lines. The switch reads false because a matrix made without a config starts inactive.
        const QString expected = indent + "Cpl Active     = false\r\n" + "\r\n" + rule(indent) + indent +
                                 "% Biquad filter in matrix element [0][0] \r\n" + rule(indent) +
                                 element.writeBiquadIniSection("", "Cpl Channel0_0 ", indent, true, false) + "\r\n" +
                                 "\r\n";
        const QStringList got = section.writeBiquadMatrixIniSection(indent, true, false).split("\r\n");
        const QStringList want = expected.split("\r\n");
        // Equal line counts are asserted first, so the loop can index both lists with the same i.
        ASSERT_EQ(got.size(), want.size()) << s(got.join('\n'));
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(s(got[i]), s(want[i])) << "line " << i;
        // The element's activation reads back under "Active" + its prefix.
        EXPECT_TRUE(got.contains(indent + "Active Cpl Channel0_0 = true") ||
                    got.join('\n').contains("Active Cpl Channel0_0"))
            << s(got.join('\n'));
    }
    TovixAlgCoreCommonBiquadMatrixFree(ps);
}

TEST_F(BiquadMatrixGui, SectionWrittenReadAndInitialisedGivesTheSameMatrix)
{
    // Unequal row and column counts make swapped indices show up.
    tTovixAlgCoreCommonBiquadMatrix* psWriter = make(2, 3, "Cpl");
    ASSERT_NE(psWriter, nullptr);
    // Differs from the inactive default, so a 1 in the reader can only come from the text.
    psWriter->bActive = 1;
    // Every element differs: types, cutoffs, counts, switches, edited sections.
    TovixAlgCoreCommonBiquadDesignHighpass(psWriter->pppsBiquadMatrix[0][1], 250.5f, 16000.0f);
    // Type and cutoff are set to match the designed coefficients, because the text of a highpass
    // holds the cutoff and no coefficients; the reader designs the filter again from these two
    // values. 250.5 is exact both as a float and with two decimals.
    psWriter->pppsBiquadMatrix[0][1]->iFilterType = TOVIX_BIQUAD_HIGHPASS;
    psWriter->pppsBiquadMatrix[0][1]->fCutoff = 250.5f;
    psWriter->pppsBiquadMatrix[1][0]->bActive = 0;
    tTovixAlgCoreCommonBiquad* psCustom = psWriter->pppsBiquadMatrix[1][2];
    // Only a type such as custom has its coefficients written out, which the edited section below
    // needs to survive the trip.
    psCustom->iFilterType = TOVIX_BIQUAD_CUSTOM;
    // All five values are binary fractions (0.0625 is 1/16), so neither float nor decimal text
    // rounds them.
    ASSERT_EQ(TovixAlgCoreCommonBiquadMatrixSetCoefficients(psWriter, 1, 2, 1, 0.125f, -0.25f, 0.5f, -0.75f, 0.0625f),
              0);

    TovixAlgstructCommonBiquadMatrix section(psWriter);
    const QString text = section.writeBiquadMatrixIniSection("      ", true, false);
    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    MessageCapture capture;
    // The reader starts from the same defaults as the writer did before its edits, so each edit
    // has to arrive through psConfig. The config is freed right afterwards, and the comparisons
    // then run on the matrix alone.
    tTovixAlgCoreCommonBiquadMatrix* psReader = make(2, 3, "Cpl", psConfig);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    EXPECT_EQ(psReader->bActive, 1);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreCommonBiquadGetType();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
        {
            SCOPED_TRACE(::testing::Message() << "element " << r << "," << c);
            const tTovixAlgCoreCommonBiquad* w = psWriter->pppsBiquadMatrix[r][c];
            const tTovixAlgCoreCommonBiquad* g = psReader->pppsBiquadMatrix[r][c];
            EXPECT_EQ(g->bActive, w->bActive);
            EXPECT_EQ(g->iFilterType, w->iFilterType);
            EXPECT_EQ(g->iNumBiquads, w->iNumBiquads);
            EXPECT_EQ(g->fCutoff, w->fCutoff);
            // The tables come from the module type, so a parameter added to one of them is
            // compared here without a change to this test.
            for (int t = 0; t < psType->iNumTables; ++t)
            {
                const QStringList differences = paramDifferences(psType->ppsTables[t], w, g, 16000.0f, 16);
                EXPECT_TRUE(differences.isEmpty()) << s(differences.join('\n')) << "\n" << s(text);
            }
        }
    TovixAlgCoreCommonBiquadMatrixFree(psReader);
    TovixAlgCoreCommonBiquadMatrixFree(psWriter);
}

// -------------------------------------------------------------------- page

TEST_F(BiquadMatrixGui, OverviewPlacesButtonsAndSwitchesPerElement)
{
    // The key stands without blanks, and only element [1][0] has one; the other three keep their
    // default and start switched on.
    tTovixAlgCoreConfig* psConfig = load("ActiveMxChannel1_0 = false\r\n");
    tTovixAlgCoreCommonBiquadMatrix* ps = make(2, 2, "Mx", psConfig);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    {
        // The inner scope destroys the page before the matrix it works on is freed.
        TabAlgoStructureTovixCommonBiMatrixPlot page(ps, nullptr, nullptr);
        auto* pGrid = qobject_cast<QGridLayout*>(page.overviewGroup()->layout());
        ASSERT_NE(pGrid, nullptr);
        EXPECT_EQ(cellOf(pGrid, page.deactivateAllBox()), (std::vector<int>{0, 0, 1, 4}));
        auto* pLabel = qobject_cast<QLabel*>(pGrid->itemAtPosition(1, 0)->widget());
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->text(), QString::fromUtf8("X \u21D2Y: Influence on sensor X through sensor Y"));
        EXPECT_EQ(cellOf(pGrid, pLabel), (std::vector<int>{1, 0, 1, 4}));
        const struct
        {
            int r, c;
            const char* pcText;
            bool bOn;
        } elements[] = {{0, 0, "0 \u21D20", true}, {0, 1, "0 \u21D21", true}, {1, 0, "1 \u21D20", false},
                        {1, 1, "1 \u21D21", true}};
        ASSERT_EQ(page.elementButtons().size(), 4);
        ASSERT_EQ(page.elementTabs().size(), 4);
        for (const auto& e : elements)
        {
            // Row-major index: element (1, 1) is number 3. Rows 0 and 1 of the grid hold the box
            // and the label, and each element takes two columns, so its button sits at (3, 2) and
            // its switch at (3, 3).
            const int i = e.r * 2 + e.c;
            SCOPED_TRACE(i);
            EXPECT_EQ(page.elementButtons()[i]->text(), QString::fromUtf8(e.pcText));
            EXPECT_EQ(cellOf(pGrid, page.elementButtons()[i]), (std::vector<int>{e.r + 2, 2 * e.c, 1, 1}));
            EXPECT_EQ(cellOf(pGrid, page.elementSwitches()[i]), (std::vector<int>{e.r + 2, 2 * e.c + 1, 1, 1}));
            EXPECT_EQ(page.elementSwitches()[i]->isChecked(), e.bOn);
            EXPECT_EQ(page.elementButtons()[i]->isEnabled(), e.bOn);
            // The page is never shown, so isVisible() would be false for every tab; isHidden()
            // still tells which one was hidden explicitly.
            EXPECT_EQ(page.elementTabs()[i]->isHidden(), i != 0);
        }
        EXPECT_EQ(page.focusIndex(), 0);
        EXPECT_EQ(page.elementButtons()[0]->styleSheet(),
                  QString(TabAlgoStructureTovixCommonBiMatrixPlot::kFocusStyle));

        // A switched-off element cannot come into focus.
        QTest::mouseClick(page.elementButtons()[2], Qt::LeftButton);
        // Button 2 is disabled because its element started switched off, and a disabled button
        // ignores the mouse click.
        EXPECT_EQ(page.focusIndex(), 0);
        // Clicking the element in focus changes nothing.
        QTest::mouseClick(page.elementButtons()[0], Qt::LeftButton);
        EXPECT_EQ(page.focusIndex(), 0);
        EXPECT_FALSE(page.elementTabs()[0]->isHidden());
        // Another element: its tab shows, the old button loses the focus style.
        QTest::mouseClick(page.elementButtons()[3], Qt::LeftButton);
        EXPECT_EQ(page.focusIndex(), 3);
        EXPECT_TRUE(page.elementTabs()[0]->isHidden());
        EXPECT_FALSE(page.elementTabs()[3]->isHidden());
        EXPECT_EQ(page.elementButtons()[0]->styleSheet(), QString("background-color:lightgrey"));
        // After a click the focus is marked with kFocusStyleShort, while the first focus, set when
        // the page was built, carries kFocusStyle.
        EXPECT_EQ(page.elementButtons()[3]->styleSheet(),
                  QString(TabAlgoStructureTovixCommonBiMatrixPlot::kFocusStyleShort));

        // Switching element 2 on enables its button and its cascade.
        page.elementSwitches()[2]->click();
        // click() toggles, and this switch was off, so it is on now. The focus stays on element 3,
        // hence the plain grey of button 2.
        EXPECT_TRUE(page.elementButtons()[2]->isEnabled());
        EXPECT_EQ(ps->pppsBiquadMatrix[1][0]->bActive, 1);
        EXPECT_EQ(page.elementButtons()[2]->styleSheet(), QString("background-color:lightgrey"));

        // Deactivate all: every switch off, every cascade off, every button
        // but the one in focus grey; unchecking reverses it.
        page.deactivateAllBox()->click();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FALSE(page.elementSwitches()[i]->isChecked());
            EXPECT_FALSE(page.elementButtons()[i]->isEnabled());
            // i / 2 and i % 2 turn the flat index back into row and column: 2 becomes [1][0].
            EXPECT_EQ(ps->pppsBiquadMatrix[i / 2][i % 2]->bActive, 0);
            if (i != 3)
            {
                EXPECT_EQ(page.elementButtons()[i]->styleSheet(), QString("background-color:#ececec"));
            }
        }
        // The button in focus keeps its focus style even while it is disabled, which is why the
        // loop leaves it out.
        EXPECT_EQ(page.elementButtons()[3]->styleSheet(),
                  QString(TabAlgoStructureTovixCommonBiMatrixPlot::kFocusStyleShort));
        page.deactivateAllBox()->click();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_TRUE(page.elementSwitches()[i]->isChecked());
            EXPECT_EQ(ps->pppsBiquadMatrix[i / 2][i % 2]->bActive, 1);
        }
        // grab() renders the page without showing it. The result of save() is not checked, so a
        // picture that cannot be written does not fail the test.
        page.grab().save(reviewPicture(QStringLiteral("biquad_matrix_page.png")));
    }
    TovixAlgCoreCommonBiquadMatrixFree(ps);
}

// Switches flipped from the page while a thread runs the matrix frame by
// frame: the element switches are shared fields (run under ThreadSanitizer).
TEST_F(BiquadMatrixGui, SwitchesChangeWhileAThreadFilters)
{
    tTovixAlgCoreCommonBiquadMatrix* ps = make(2, 2, "Mx");
    ASSERT_NE(ps, nullptr);
    // Without a config the matrix starts inactive. This plain write comes before the thread
    // exists, so nothing reads the field at the same time.
    ps->bActive = 1;
    {
        TabAlgoStructureTovixCommonBiMatrixPlot page(ps, nullptr, nullptr);
        std::atomic<bool> bStop{false};
        std::atomic<int> iFrames{0};
        std::thread worker([&] {
            // One buffer of 16 samples per element, the length given to the matrix's init.
            std::vector<std::vector<float>> data(4, std::vector<float>(16, 0.5f));
            std::vector<float*> cells(4);
            std::vector<float**> rows(2);
            for (int e = 0; e < 4; ++e)
                cells[e] = data[e].data();
            // rows[r][c] points to the samples of element (r, c). The cells lie row by row, so row
            // 1 begins at cells[2]. No vector is resized later, which keeps the pointers valid.
            rows[0] = &cells[0];
            rows[1] = &cells[2];
            while (!bStop.load())
            {
                TovixAlgCoreCommonBiquadMatrixProcess(ps, rows.data());
                iFrames.fetch_add(1);
            }
        });
        for (int k = 0; k < 40; ++k)
        {
            // Each round waits until two more frames are finished: with 7 done it waits for 9. The
            // clicks thus stay spread over the filtering instead of all falling between two
            // frames.
            const int iTarget = iFrames.load() + 2;
            page.deactivateAllBox()->click();
            // k % 4 goes round the switches, ten clicks for each in 40 rounds.
            page.elementSwitches()[k % 4]->click();
            // The timeout turns a stalled thread into a failure instead of a hang. It must stay an
            // EXPECT: an early return would destroy a joinable std::thread and end the whole
            // program.
            EXPECT_TRUE(QTest::qWaitFor([&] { return iFrames.load() >= iTarget; }, 5000));
        }
        bStop = true;
        // The thread uses ps and the local atomics, so it has to end before the scope closes and
        // the matrix is freed.
        worker.join();
    }
    TovixAlgCoreCommonBiquadMatrixFree(ps);
}

}  // namespace gui_common_biquad_matrix_test
