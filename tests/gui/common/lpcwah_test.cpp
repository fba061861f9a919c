// LPC wah-wah tab and section: the writer's layout and round trip, names the
// file cannot hold, the sliders' positions and labels, and the plotted
// response.

#include "gui/common/lpcwah.h"

#include <QLabel>
#include <QSlider>
#include <QStringList>

#include <cmath>
#include <complex>
#include <cstdio>
#include <sstream>

#include "core/common/biquad.h"
#include "core/common/lpcwah.h"
#include "core/runtime/message.h"
#include "ini/ini_text.h"
#include "modulation_gui_fixture.h"
#include "plotter/static_plot_vector.h"
#include "test_support.h"

namespace gui_common_lpcwah_test {

namespace
{

class LpcwahGui : public ModulationGuiTest
{
protected:
    // Empty text builds the module without a configuration, which gives the default 3 x 3 space
    // with 6 poles. The configuration is freed before returning, and the caller frees the module.
    tTovixAlgCoreCommonLpcwah* create(const QString& text, const char* pcPrefix = "X")
    {
        tTovixAlgCoreConfig* psConfig = text.isEmpty() ? nullptr : load(text);
        tTovixAlgCoreCommonLpcwah* ps = TovixAlgCoreCommonLpcwahInit(psRoot, nullptr, psConfig, pcPrefix, 64, 16000.0f, 1);
        if (psConfig != nullptr)
            TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

// Prototypes whose every value differs: pole m of (y, x) at
// (0.1 + 0.01 (x + 3y), +-0.05 (m + 1)), gains 0.5 + 0.125 (x + 3y).
QString prototypes(int D1, int D2, int P)
{
    std::ostringstream s;
    s << "X NumPoles = " << P << "\nX VowelspaceDim1 = " << D1 << "\nX VowelspaceDim2 = " << D2 << "\n";
    for (int y = 0; y < D1; ++y)
        for (int x = 0; x < D2; ++x)
        {
            // The factor 3 keeps the index unique for up to three columns, the widest space used
            // here. For x = 2, y = 1 it is 5, which gives the name v5, the gain 1.125 and the real
            // part 0.15.
            const int i = x + 3 * y;
            s << "X Vowelx" << x << "y" << y << "Gain = " << 0.5 + 0.125 * i << "\n";
            s << "X Vowelx" << x << "y" << y << "Name = v" << i << "\n";
            // The imaginary parts alternate in sign and grow: 0.05, -0.1, 0.15, -0.2 and so on.
            // Neighbours are therefore not conjugates, and a pole written or read in the wrong
            // place shows up.
            for (int m = 0; m < P; ++m)
                s << "X Vowelx" << x << "y" << y << "Pole" << m << "Real = " << 0.1 + 0.01 * i << "\n"
                  << "X Vowelx" << x << "y" << y << "Pole" << m << "Imag = " << (m % 2 ? -0.05 : 0.05) * (m + 1)
                  << "\n";
        }
    return QString::fromStdString(s.str());
}

}  // namespace

// Pins the text down line by line with the default module. The second argument names the switch:
// empty gives the prefix and "Active", "noactive" leaves the line out, and other text serves as
// the key itself.
TEST_F(LpcwahGui, SectionLayout)
{
    tTovixAlgCoreCommonLpcwah* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    const QString text = writeLpcwahIniSection(ps, QString(), QStringLiteral("Fx "), QStringLiteral(" "));
    const QString head = QStringLiteral(" Fx Active = true\r\n\r\n"
                                        " % --- Number of poles and vowel space dimensions\r\n"
                                        " Fx Num Poles       = 6\r\n"
                                        " Fx Vowelspace Dim1 = 3\r\n"
                                        " Fx Vowelspace Dim2 = 3\r\n\r\n") +
                         iniSectionHeader(QStringLiteral("    "), QStringLiteral("Poles of LP filters"));
    // This must hold before going on, because the rest of the text is cut off at the length of the
    // head.
    ASSERT_TRUE(text.startsWith(head)) << text.toStdString();
    QStringList lines = text.mid(head.size()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.takeLast(), QString());  // the text ends with CR LF
    // 9 blocks: comment, name, gain, empty, 12 pole lines, empty.
    ASSERT_EQ(lines.size(), 9 * 17);
    // Line n of block b is lines[17 * b + n]. Within a block pole m has its real part at 4 + 2m
    // and its imaginary part one line later, so Pole5 Imag is at 15.
    EXPECT_EQ(lines[0], QStringLiteral("    % --- Vowel at position (x,y)=(0,0)"));
    EXPECT_EQ(lines[1], QStringLiteral("    Fx Vowel x0 y0 Name = nov"));
    EXPECT_EQ(lines[2], QStringLiteral("    Fx Vowel x0 y0 Gain = 1.00000000"));
    EXPECT_EQ(lines[3], QString());
    // Pole values are padded to 11 characters, one more than the gain, which leaves room for a
    // minus sign and keeps the columns aligned; hence the second blank.
    EXPECT_EQ(lines[4], QStringLiteral("    Fx Vowel x0 y0 Pole0 Real =  0.00000000"));
    EXPECT_EQ(lines[5], QStringLiteral("    Fx Vowel x0 y0 Pole0 Imag =  0.00000000"));
    EXPECT_EQ(lines[15], QStringLiteral("    Fx Vowel x0 y0 Pole5 Imag =  0.00000000"));
    EXPECT_EQ(lines[16], QString());
    EXPECT_EQ(lines[17], QStringLiteral("    % --- Vowel at position (x,y)=(1,0)"));
    // Three blocks later x is back at 0 and y has moved on, so x runs fastest.
    EXPECT_EQ(lines[3 * 17], QStringLiteral("    % --- Vowel at position (x,y)=(0,1)"));
    EXPECT_TRUE(writeLpcwahIniSection(ps, QStringLiteral("noactive"), QString(), QString())
                    .startsWith(QStringLiteral("% --- Number of poles")));
    EXPECT_TRUE(writeLpcwahIniSection(ps, QStringLiteral("Wah On"), QString(), QString())
                    .startsWith(QStringLiteral("Wah On = true\r\n\r\n")));
    TovixAlgCoreCommonLpcwahFree(ps);
}

// In a space wider than high each prototype's block names its own values,
// the x index first in every key.
TEST_F(LpcwahGui, EachVowelBlockWritesItsOwnValuesXBeforeY)
{
    // Two rows by three columns: with unequal sizes, mixing up x and y would change the keys or
    // run past a row, which a square space could hide.
    tTovixAlgCoreCommonLpcwah* ps = create(prototypes(2, 3, 2));
    ASSERT_NE(ps, nullptr);
    const QString text = writeLpcwahIniSection(ps, QStringLiteral("noactive"), QStringLiteral("X "), QString());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            const QString v = QStringLiteral("   X Vowel x%1 y%2 ").arg(x).arg(y);
            QString block = QStringLiteral("   % --- Vowel at position (x,y)=(%1,%2)\r\n").arg(x).arg(y) + v +
                            QStringLiteral("Name = v%1\r\n").arg(x + 3 * y) + v + QStringLiteral("Gain = ") +
                            iniFixedText(0.5 + 0.125 * (x + 3 * y), 10, 8) + QStringLiteral("\r\n\r\n");
            // The module stores floats, so the expected text must come from a float too. At index
            // 5 the float nearest to 0.15 prints as 0.15000001 with eight decimals, while the
            // double would print as 0.15000000.
            const float fRe = float(0.1 + 0.01 * (x + 3 * y));
            for (int m = 0; m < 2; ++m)
                block += v + QStringLiteral("Pole%1 Real = ").arg(m) + iniFixedText(fRe, 11, 8) +
                         QStringLiteral("\r\n") + v + QStringLiteral("Pole%1 Imag = ").arg(m) +
                         iniFixedText(float(m == 0 ? 0.05 : -0.1), 11, 8) + QStringLiteral("\r\n");
            // The added line end is the empty line that closes a block, so a block with further
            // poles would not match. A count of 1 also rules out a block written twice.
            EXPECT_EQ(text.count(block + QStringLiteral("\r\n")), 1) << block.toStdString() << text.toStdString();
        }
    TovixAlgCoreCommonLpcwahFree(ps);
}

// Writes a section, reads it into a second module and compares the two. The sizes cover a square
// space, one wider than high with an odd number of poles, and a single row.
TEST_F(LpcwahGui, SectionRoundTripsThroughInit)
{
    struct Case
    {
        int D1, D2, P;
    };
    for (const Case& c : {Case{3, 3, 6}, Case{2, 3, 7}, Case{1, 2, 4}})
    {
        // Packs the sizes into one number for the failure message: 2, 3 and 7 give 237.
        SCOPED_TRACE(c.D1 * 100 + c.D2 * 10 + c.P);
        tTovixAlgCoreCommonLpcwah* psWriter = create(prototypes(c.D1, c.D2, c.P));
        ASSERT_NE(psWriter, nullptr);
        // The switch is on by default, so an inactive reader proves that the value came through
        // the text.
        psWriter->bActive = 0;
        tTovixAlgCoreConfig* psConfig =
            load(writeLpcwahIniSection(psWriter, QString(), QStringLiteral("Postproc Row0 Col2 "), QStringLiteral("  ")));
        // The section was written with the prefix "Postproc Row0 Col2 " and is looked up without
        // blanks, since the keys match only once the blanks are dropped.
        tTovixAlgCoreCommonLpcwah* psReader =
            TovixAlgCoreCommonLpcwahInit(psRoot, nullptr, psConfig, "PostprocRow0Col2", 64, 16000.0f, 1);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psReader, nullptr);
        EXPECT_EQ(psReader->bActive, 0);
        // The sizes are asserted first because the loops below index the reader's arrays with the
        // writer's bounds.
        ASSERT_EQ(psReader->iNumPoles, c.P);
        ASSERT_EQ(psReader->iVowelspaceDim1, c.D1);
        ASSERT_EQ(psReader->iVowelspaceDim2, c.D2);
        for (int y = 0; y < c.D1; ++y)
            for (int x = 0; x < c.D2; ++x)
            {
                EXPECT_STREQ(psReader->pppchVowelName[y][x], psWriter->pppchVowelName[y][x]);
                // Eight decimals of values below 10: float precision kept.
                EXPECT_FLOAT_EQ(psReader->ppfPrototypeGain[y][x], psWriter->ppfPrototypeGain[y][x]);
                for (int m = 0; m < c.P; ++m)
                {
                    EXPECT_FLOAT_EQ(psReader->pppcPrototypePoles[y][x][m].re, psWriter->pppcPrototypePoles[y][x][m].re);
                    EXPECT_FLOAT_EQ(psReader->pppcPrototypePoles[y][x][m].im, psWriter->pppcPrototypePoles[y][x][m].im);
                }
            }
        TovixAlgCoreCommonLpcwahFree(psReader);
        TovixAlgCoreCommonLpcwahFree(psWriter);
    }
}

// A name with characters a bare value cannot carry (a line break would start
// a key of its own, '%' and ';' end the value) is written with '_' instead,
// so the file still reads back key by key.
TEST_F(LpcwahGui, NamesTheFileCannotHoldAreWrittenSafely)
{
    tTovixAlgCoreCommonLpcwah* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    // The doubled percent sign is printf's way to put one '%' in the name. The six characters and
    // the terminator fit into the 8 bytes allowed, so nothing is cut off and each bad character
    // can be matched to one '_'.
    std::snprintf(ps->pppchVowelName[0][1], 8, "a\r\nX%%;");
    std::snprintf(ps->pppchVowelName[1][0], 8, "e i");
    MessageCapture capture;
    const QString text = writeLpcwahIniSection(ps, QString(), QStringLiteral("X "), QString());
    // One warning for each changed name, not for each replaced character; the default names raise
    // none.
    EXPECT_EQ(capture.count("vowel name", TOVIX_MESSAGE_WARNING), 2) << capture.dump();
    EXPECT_TRUE(text.contains(QStringLiteral("X Vowel x1 y0 Name = a__X__\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("X Vowel x0 y1 Name = e_i\r\n")));
    tTovixAlgCoreConfig* psConfig = load(text);
    tTovixAlgCoreCommonLpcwah* psReader = TovixAlgCoreCommonLpcwahInit(psRoot, nullptr, psConfig, "X", 64, 16000.0f, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_STREQ(psReader->pppchVowelName[0][1], "a__X__");
    EXPECT_STREQ(psReader->pppchVowelName[1][0], "e_i");
    TovixAlgCoreCommonLpcwahFree(psReader);
    TovixAlgCoreCommonLpcwahFree(ps);
}

// A slider runs from 0 to 256 and its position is value / 256 * (size - 1). With three prototypes
// per axis 128 gives 1.00, 256 gives 2.00 and 64 gives 0.50. The filter is checked right after
// each move, so a move must update the coefficients at once.
TEST_F(LpcwahGui, SlidersSetThePosition)
{
    tTovixAlgCoreCommonLpcwah* ps = create(prototypes(3, 3, 6));
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsLpcwah tab(ps, nullptr, nullptr);
    // Middle position: exactly the prototype (1, 1) (index 4).
    EXPECT_EQ(tab.xLabel()->text(), QStringLiteral("x = 1.00"));
    EXPECT_EQ(tab.yLabel()->text(), QStringLiteral("y = 1.00"));
    const tTovixAlgCoreCommonBiquad* psB = ps->psBiquad;
    const float r = 0.1f + 0.04f, i0 = 0.05f, i1 = -0.1f;
    // The first numerator coefficient is the fourth root of the gain: gain 1 gives 1 here, and
    // gain 1.125 in the last column gives about 1.030.
    EXPECT_FLOAT_EQ(psB->ppfBiquadNumerator[0][0], std::sqrt(std::sqrt(ps->ppfPrototypeGain[1][1])));
    EXPECT_FLOAT_EQ(psB->ppfBiquadDenominator[0][0], -(ps->pppcPrototypePoles[1][1][0].re +
                                                       ps->pppcPrototypePoles[1][1][1].re));
    // Poles 0 and 1 share the first section, whose denominator is 1 - (p0 + p1) z^-1 + p0 p1 z^-2;
    // the leading 1 is not stored. The real part of the product is 0.14 * 0.14 - 0.05 * -0.1 =
    // 0.0246. These poles are not conjugates, so the product also has an imaginary part, which the
    // real coefficient leaves out.
    EXPECT_FLOAT_EQ(psB->ppfBiquadDenominator[0][1], r * r - i0 * i1);
    // The right end: the last column.
    tab.xSlider()->setValue(256);
    EXPECT_EQ(tab.xLabel()->text(), QStringLiteral("x = 2.00"));
    EXPECT_FLOAT_EQ(psB->ppfBiquadNumerator[0][0], std::sqrt(std::sqrt(ps->ppfPrototypeGain[1][2])));
    tab.ySlider()->setValue(0);
    EXPECT_EQ(tab.yLabel()->text(), QStringLiteral("y = 0.00"));
    // Only y was moved, so x must still be in the last column: prototype (2, 0) with gain 0.75.
    EXPECT_FLOAT_EQ(psB->ppfBiquadNumerator[0][0], std::sqrt(std::sqrt(ps->ppfPrototypeGain[0][2])));
    tab.ySlider()->setValue(64);
    EXPECT_EQ(tab.yLabel()->text(), QStringLiteral("y = 0.50"));
    TovixAlgCoreCommonLpcwahFree(ps);
}

// With one row the y range is (1 - 1) = 0 wide, so each slider position has to map to row 0 and
// not to a row that does not exist.
TEST_F(LpcwahGui, ASingleRowKeepsYAtZero)
{
    tTovixAlgCoreCommonLpcwah* ps = create(prototypes(1, 3, 4));
    ASSERT_NE(ps, nullptr);
    TabAlgoStructureTovixCommonAudioEffectsLpcwah tab(ps, nullptr, nullptr);
    for (int v : {0, 100, 256})
    {
        tab.ySlider()->setValue(v);
        EXPECT_EQ(tab.yLabel()->text(), QStringLiteral("y = 0.00"));
    }
    TovixAlgCoreCommonLpcwahFree(ps);
}

// The default prototypes pass the signal: a flat 0 dB response.  Another
// position plots the cascade's magnitude in dB.
TEST_F(LpcwahGui, PlotShowsTheResponseInDecibels)
{
    tTovixAlgCoreCommonLpcwah* ps = create(QString());
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsLpcwah tab(ps, nullptr, nullptr);
        TovixStaticPlotVector* pPlot = tab.responsePlot();
        ASSERT_EQ(pPlot->getDataSize(), 256);
        for (int i = 0; i < 256; ++i)
            EXPECT_NEAR(pPlot->getYDataOfCurve(0, i), 0.0f, 1e-5f) << i;
        // 256 points from 0 Hz in steps of fs / 2 / 256.
        EXPECT_FLOAT_EQ(pPlot->getXDataOfCurve(0, 255), 7968.75f);
    }
    TovixAlgCoreCommonLpcwahFree(ps);

    ps = create(prototypes(3, 3, 6));
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonAudioEffectsLpcwah tab(ps, nullptr, nullptr);
        TovixStaticPlotVector* pPlot = tab.responsePlot();
        // Steps of 51 take six points and include both ends, 0 and 255.
        for (int i = 0; i < 256; i += 51)
        {
            // Converts the plotted frequency to radians per sample; point 51 lies at 1593.75 Hz,
            // which gives about 0.626.
            const double w = 2.0 * M_PI * pPlot->getXDataOfCurve(0, i) / 16000.0;
            std::complex<double> h = 1.0;
            // Six poles make three sections of two, and the response of the cascade is the product
            // of the three.
            for (int k = 0; k < 3; ++k)
            {
                const float* b = ps->psBiquad->ppfBiquadNumerator[k];
                const float* a = ps->psBiquad->ppfBiquadDenominator[k];
                const std::complex<double> z1 = std::polar(1.0, -w);
                // The sections have poles only, so b[0] is the whole numerator, while a[0] and
                // a[1] belong to z^-1 and z^-2.
                h *= double(b[0]) / (1.0 + double(a[0]) * z1 + double(a[1]) * z1 * z1);
            }
            EXPECT_NEAR(pPlot->getYDataOfCurve(0, i), 20.0 * std::log10(std::abs(h)), 1e-3) << i;
        }
    }
    TovixAlgCoreCommonLpcwahFree(ps);
}

}  // namespace gui_common_lpcwah_test
