// The signal selection's tab (offscreen, driven by keys as a user does) and
// its INI section (literal lines and a round trip through the module's init).

#include "gui/common/sigsel.h"

#include "core/common/sigsel.h"
#include "core/runtime/config.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "ini/ini_text.h"
#include "test_support.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace gui_common_sigsel_test {

namespace
{

// Keeps its own memory root and a list of the modules made from it, so that every test ends with a
// leak check. Tests leave the freeing to TearDown; a module freed in a test as well would be freed
// twice.
class SigselGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
        ASSERT_NE(psRoot, nullptr);
    }
    void TearDown() override
    {
        // The modules go before the root, since one that is still alive would count as allocated
        // when the root is closed. The message capture starts after this loop and so sees the
        // messages of the root's shutdown.
        for (tTovixAlgCoreCommonSigsel* ps : modules)
            EXPECT_EQ(TovixAlgCoreCommonSigselFree(ps), 0);
        MessageCapture capture;
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
        EXPECT_FALSE(capture.contains("still allocated")) << capture.dump();
    }
    // The vectors hold the channel count of each input and output signal; a zero stands for a
    // signal without channels. The fixed 4 matches the four-sample buffers that the first test
    // passes to the process call.
    tTovixAlgCoreCommonSigsel* create(const std::vector<int>& in, const std::vector<int>& out,
                                      const tTovixAlgCoreConfig* psConfig = nullptr)
    {
        tTovixAlgCoreCommonSigsel* ps =
            TovixAlgCoreCommonSigselInit(psRoot, nullptr, psConfig, "Sel", "Aux", 64, 48000.0f, 4, int(in.size()),
                                         in.data(), int(out.size()), out.data());
        // A failed init is returned to the test as null but not recorded, so TearDown frees real
        // modules only.
        if (ps != nullptr)
            modules.push_back(ps);
        return ps;
    }
    tTovixAlgCoreMemManagement* psRoot = nullptr;
    std::vector<tTovixAlgCoreCommonSigsel*> modules;
};

// Moves the combo box to an item with the keys a user presses.
void choose(QComboBox* pCombo, int iIndex)
{
    pCombo->setFocus();
    // Home makes the result independent of the current item. Each Down then moves one item on, so
    // the items in between are selected on the way and the module passes through their pairs
    // before the last one stays.
    QTest::keyClick(pCombo, Qt::Key_Home);
    for (int k = 0; k < iIndex; ++k)
        QTest::keyClick(pCombo, Qt::Key_Down);
}

// Joins the two mapping tables into one (signal, channel) pair, so that a single comparison covers
// both.
std::pair<int, int> pairOf(const tTovixAlgCoreCommonSigsel* ps, int i, int j)
{
    return {ps->ppiSignalMapping[i][j], ps->ppiChannelMapping[i][j]};
}

}  // namespace

// Inputs "Generated signal" (1 channel) and "Reference signal" (2 channels):
// five fixed items, then one item per input channel; index 7 stores signal
// 1, channel 1, "Random noise (-50 dBov)" stores -2 with channel -2 and
// "Zeros" -1 with -1.  An output without channels has no group box.
TEST_F(SigselGui, ComboBoxesChooseTheSourceOfEachChannel)
{
    tTovixAlgCoreCommonSigsel* ps = create({1, 2}, {2, 0, 1});
    ASSERT_NE(ps, nullptr);
    // Set before the tab is built, so the second combo box has to take its first item from the
    // module.
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, 1, TOVIX_SIGSEL_NOISE_M30DB, -1), 0);
    TabAlgoStructureTovixCommonSigsel tab(nullptr, nullptr, ps,
                                          {"Auxiliary loudspeakers", "Unused", "Headphones"},
                                          {"Generated signal", "Reference signal"}, {"Lsp. output", "", "Phone"});
    tab.resize(900, 500);
    // The visibility checks and the key presses below need a tab that is really on screen.
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // Building the tab wrote nothing.
    EXPECT_EQ(pairOf(ps, 0, 0), std::make_pair(0, 0));
    EXPECT_EQ(pairOf(ps, 0, 1), std::make_pair(int(TOVIX_SIGSEL_NOISE_M30DB), -1));
    // The default mapping counts through the channels of all signals: this is the third output
    // channel, and it starts on the third input channel, which is signal 1, channel 1.
    EXPECT_EQ(pairOf(ps, 2, 0), std::make_pair(1, 1));

    // Group indices are not output indices: output 1 has no channels and is skipped, so
    // groups()[1] belongs to output 2.
    ASSERT_EQ(tab.groups().size(), 2);
    EXPECT_EQ(tab.groups()[0]->groupBox()->title(), "Auxiliary loudspeakers");
    EXPECT_EQ(tab.groups()[1]->groupBox()->title(), "Headphones");
    EXPECT_TRUE(tab.groups()[0]->groupBox()->isVisible());
    // The group object itself stays hidden while its box is visible. In Qt a child of a hidden
    // widget cannot be visible, so the box must sit under another parent.
    EXPECT_FALSE(tab.groups()[0]->isVisible());
    ASSERT_EQ(tab.groups()[0]->channels().size(), 2);
    ASSERT_EQ(tab.groups()[1]->channels().size(), 1);
    EXPECT_EQ(tab.groups()[0]->channels()[1]->label()->text(), "Lsp. output 1:");
    EXPECT_EQ(tab.groups()[1]->channels()[0]->label()->text(), "Phone 0:");

    QComboBox* pCombo = tab.groups()[0]->channels()[0]->comboBox();
    const QStringList texts = {"Do nothing",         "Random noise (0 dBov)", "Random noise (-30 dBov)",
                               "Random noise (-50 dBov)", "Zeros",         "Generated signal 0",
                               "Reference signal 0", "Reference signal 1"};
    // The item data holds the signal alone. The last two items both carry 1, so the data cannot
    // tell the reference channels apart.
    const int piData[] = {-5, -4, -3, -2, -1, 0, 1, 1};
    ASSERT_EQ(pCombo->count(), texts.size());
    for (int k = 0; k < pCombo->count(); ++k)
    {
        EXPECT_EQ(pCombo->itemText(k), texts[k]);
        EXPECT_EQ(pCombo->itemData(k).toInt(), piData[k]);
    }
    // Current indices from the module's pairs.
    EXPECT_EQ(pCombo->currentIndex(), 5);
    // The noise code set above is the third fixed item, index 2. The default (1, 1) of the other
    // group gives 5 fixed items + 1 generated channel + 1 = index 7.
    EXPECT_EQ(tab.groups()[0]->channels()[1]->comboBox()->currentIndex(), 2);
    EXPECT_EQ(tab.groups()[1]->channels()[0]->comboBox()->currentIndex(), 7);

    struct Choice
    {
        int index, signal, channel;
    };
    // Indices 6 and 7 differ in the channel alone, which shows that the channel is stored along
    // with the signal.
    const Choice choices[] = {{7, 1, 1}, {3, -2, -2}, {4, -1, -1}, {6, 1, 0}, {0, -5, -1}, {5, 0, 0}, {1, -4, -1}};
    for (const Choice& c : choices)
    {
        choose(pCombo, c.index);
        EXPECT_EQ(pCombo->currentIndex(), c.index);
        EXPECT_EQ(pairOf(ps, 0, 0), std::make_pair(c.signal, c.channel)) << c.index;
    }
    // The processing side follows: index 7 copies channel 1 of the reference.
    choose(pCombo, 7);
    std::vector<std::vector<float>> in = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    std::vector<float> out0(4, 0.0f), out1(4, 0.0f), out2(4, 0.0f);
    // The process call takes signals, then channels, then samples. The reference signal uses the
    // second and third buffer, so its channel 1 is in[2]. Output 1 has no channels and gets a null
    // entry.
    float* ppfIn0[] = {in[0].data()};
    float* ppfIn1[] = {in[1].data(), in[2].data()};
    float** pppfIn[] = {ppfIn0, ppfIn1};
    float* ppfOut0[] = {out0.data(), out1.data()};
    float* ppfOut2[] = {out2.data()};
    float** pppfOut[] = {ppfOut0, nullptr, ppfOut2};
    TovixAlgCoreCommonSigselProcess(ps, pppfIn, pppfOut);
    EXPECT_EQ(out0, in[2]);
    EXPECT_NE(out1, std::vector<float>(4, 0.0f));  // noise at -30 dB
    for (float f : out1)
        EXPECT_LE(std::fabs(f), 0.054815028f);
    EXPECT_EQ(out2, in[2]);
    // Other channels are untouched by the choice.
    EXPECT_EQ(pairOf(ps, 0, 1), std::make_pair(int(TOVIX_SIGSEL_NOISE_M30DB), -1));
}

// The section's literal lines: right-justified indices, a comment line also
// for an output without channels, CR LF after every line.
TEST_F(SigselGui, SectionLinesAreRightJustified)
{
    // Eleven outputs bring in the two-digit index 10, while nine of them without channels keep the
    // section short.
    std::vector<int> out(11, 0);
    out[0] = 2;
    out[10] = 1;
    tTovixAlgCoreCommonSigsel* ps = create({1, 2}, out);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(ps, 0, 1, TOVIX_SIGSEL_NOISE_M50DB, -2), 0);
    TovixAlgstructCommonSigsel object(ps);
    // Text that is already there must survive: the section is appended, and the return value
    // equals the extended string.
    QString text = QStringLiteral("before\r\n");
    const QString result = writeSigselIniSection(&object, text, QStringLiteral("   "));
    EXPECT_EQ(result, text);
    // Outputs 1 and 2 have no channels, so their comment lines follow each other without a blank
    // line. A blank line closes each pair of signal and channel lines.
    const QString expectedStart = QStringLiteral(
        "before\r\n"
        "   Sel Active = true\r\n"
        "\r\n"
        "   % --- Settings for output signal  0\r\n"
        "   Sel Select Signal   0_ 0 = 0\r\n"
        "   Sel Select Channel  0_ 0 = 0\r\n"
        "\r\n"
        "   Sel Select Signal   0_ 1 = -2\r\n"
        "   Sel Select Channel  0_ 1 = -2\r\n"
        "\r\n"
        "   % --- Settings for output signal  1\r\n"
        "   % --- Settings for output signal  2\r\n");
    EXPECT_TRUE(text.startsWith(expectedStart)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("   % --- Settings for output signal 10\r\n"
                                             "   Sel Select Signal  10_ 0 = 1\r\n"
                                             "   Sel Select Channel 10_ 0 = 1\r\n"
                                             "\r\n"
                                             "\r\n")))
        << text.toStdString();
}

// A written section reads back to the same selection through the module's
// init: the blanks of the right-justified indices leave the keys.  Negative
// codes read back with channel -1.
TEST_F(SigselGui, SectionRoundTripsThroughInit)
{
    // Input 1 has no channels, and none of the choices below selects it. Twelve outputs give
    // indices with one and with two digits.
    const std::vector<int> in = {2, 0, 3};
    std::vector<int> out = {3, 0, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2};
    tTovixAlgCoreCommonSigsel* psWriter = create(in, out);
    ASSERT_NE(psWriter, nullptr);
    psWriter->bActive = 0;
    const int piChoices[][2] = {{2, 2}, {-5, -1}, {0, 1}, {-2, -2}, {-3, -1}, {-4, -1}, {-1, -1}, {2, 0}};
    int k = 0;
    // k runs on across the outputs, so their 15 channels go through the eight choices almost twice
    // and each choice is used at least once.
    for (int i = 0; i < int(out.size()); ++i)
        for (int j = 0; j < out[size_t(i)]; ++j, ++k)
            ASSERT_EQ(TovixAlgCoreCommonSigselSetSelection(psWriter, i, j, piChoices[k % 8][0], piChoices[k % 8][1]), 0);
    TovixAlgstructCommonSigsel object(psWriter);
    QString text = iniFileHeader(QStringLiteral("Signal selection test"));
    writeSigselIniSection(&object, text, QString());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("sigsel.ini"));
    ASSERT_TRUE(writeIniFile(path, text));
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(path.toUtf8().constData());
    ASSERT_NE(psConfig, nullptr);
    // Opened after the config has been loaded, so the warnings counted are those of the reader's
    // init.
    MessageCapture capture;
    tTovixAlgCoreCommonSigsel* psReader = create(in, out, psConfig);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psReader, nullptr);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    EXPECT_EQ(psReader->bActive, 0);
    for (int i = 0; i < int(out.size()); ++i)
        for (int j = 0; j < out[size_t(i)]; ++j)
        {
            const auto written = pairOf(psWriter, i, j);
            // The pair (-2, -2) comes back as (-2, -1), while a real source such as (2, 2) keeps
            // its channel.
            const int iChannel = written.first < 0 ? -1 : written.second;
            EXPECT_EQ(pairOf(psReader, i, j), std::make_pair(written.first, iChannel)) << i << " " << j;
        }
}

}  // namespace gui_common_sigsel_test
