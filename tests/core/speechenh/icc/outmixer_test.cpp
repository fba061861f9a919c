// Output mixer of the additional outputs: the selection table read at init
// (valid values kept, invalid ones replaced with 0 and their warning) and
// the sources that a selection reaches.
#include "../speechenh_fixture.h"

#include <vector>

#include "core/runtime/config.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/outmixer.h"

namespace core_speechenh_icc_outmixer_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

// 4 internal microphones, seat rows of 2 and 3 talkers, 2 loudspeakers.
const T_INT kTalkers[2] = {2, 3};

struct SelectionCase
{
    const char* pcLines;
    int iPlane;
    int iOutput;
    int iInput;
    int iExpected;
    const char* pcWarning;  // "" when none
};

class OutmixerTest : public SpeechenhTest
{
protected:
    // The additional outputs read from the lines: 2 phone and 1 recognizer
    // outputs, 2 mixer inputs by default.  Null when the file or the module
    // could not be made.
    tTovixAlgCoreSpeechenhIccAddoutput* readFrom(const char* pcLines)
    {
        writeConfigFile("mixer.ini", pcLines);
        tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad("mixer.ini");
        if (psConfig == nullptr)
            return nullptr;
        tTovixAlgCoreSpeechenhIccAddoutput* ps = TovixAlgCoreSpeechenhIccAddoutputInit(
            psRoot, psRootProfiler, psConfig, 256, 129, 16000.0f, 64, 0, 1, 4, 2, kTalkers, 2, 2, 1, nullptr);
        TovixAlgCoreConfigFree(psConfig);
        return ps;
    }
};

class OutmixerSelectionTest : public OutmixerTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(OutmixerSelectionTest, ValuesOutsideTheirRangeBecomeZeroWithAWarning)
{
    const SelectionCase& c = GetParam();
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccAddoutput* ps = readFrom(c.pcLines);
    ASSERT_NE(ps, nullptr) << messages.dump();
    EXPECT_EQ(ps->ppiAllSelectionParams[c.iPlane][c.iOutput][c.iInput], c.iExpected);
    if (c.pcWarning[0] != '\0')
        EXPECT_TRUE(messages.contains(c.pcWarning, 2)) << messages.dump();
    else
        EXPECT_FALSE(messages.contains("ICC additional outputs:", 2)) << messages.dump();
    EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutmixerSelectionTest,
    ::testing::Values(
        SelectionCase{"AddOutSelectionMicNumberPhone0In0 = 3\r\n", 3, 0, 0, 3, ""},
        SelectionCase{"AddOutSelectionMicNumberPhone0In0 = 4\r\n", 3, 0, 0, 0,
                      "ICC additional outputs: microphone number 4 for Phone 0 Input 0 not available. Reset to 0. "},
        SelectionCase{"AddOutSignalPhone1In1 = 5\r\n", 1, 1, 1, 0,
                      "ICC additional outputs: input type 5 for Phone 1 Input 1 not available. Reset to 0. "},
        SelectionCase{"AddOutSignalPhone1In1 = -1\r\n", 1, 1, 1, -1, ""},
        SelectionCase{"AddOutSignalRecog0In0 = 3\r\n", 1, 2, 0, 3, ""},
        SelectionCase{"AddOutSelectionModeRecog0In1 = 3\r\n", 2, 2, 1, 0,
                      "ICC additional outputs: selection mode 3 for Recog 0 Input 1 not available. Reset to 0. "},
        SelectionCase{"AddOutSelectionTalkerRowPhone0In1 = 1\r\nAddOutSelectionTalkerPosPhone0In1 = 2\r\n", 5, 0, 1,
                      2, ""},
        // The row is reset first; the position is then tested against row 0's 2 talkers.
        SelectionCase{"AddOutSelectionTalkerRowPhone0In1 = 2\r\nAddOutSelectionTalkerPosPhone0In1 = 2\r\n", 5, 0, 1,
                      0, "ICC additional outputs: talker position 2 for Phone 0 Input 1 not available. Reset to 0. "},
        SelectionCase{"AddOutSelectionTalkerRowPhone0In1 = 2\r\n", 4, 0, 1, 0,
                      "ICC additional outputs: talker row 2 for Phone 0 Input 1 not available. Reset to 0. "},
        SelectionCase{"AddOutSelectionLspNumberRecog0In1 = 1\r\n", 6, 2, 1, 1, ""},
        SelectionCase{"AddOutSelectionLspNumberRecog0In1 = 2\r\n", 6, 2, 1, 0,
                      "ICC additional outputs: loudspeaker number 2 for Recog 0 Input 1 not available. Reset to 0. "},
        SelectionCase{"AddOutActivePhone1In0 = false\r\n", 0, 1, 0, 0, ""},
        SelectionCase{"AddOutActivePhone1In0 = true\r\n", 0, 1, 0, 1, ""},
        // The switch is an integer of the plane, read as a bool: 1 for "1"
        // and "True", 0 for "0"; missing it stays on.
        SelectionCase{"AddOutActiveRecog0In1 = 0\r\n", 0, 2, 1, 0, ""},
        SelectionCase{"AddOutActiveRecog0In1 = 1\r\n", 0, 2, 1, 1, ""},
        SelectionCase{"AddOutActiveRecog0In1 = True\r\n", 0, 2, 1, 1, ""},
        SelectionCase{"AddOutActiveRecog0In0 = false\r\n", 0, 2, 1, 1, ""}));

// Each input is read and checked before the next, plane after plane: the
// warnings of a file with faults in several inputs come in the order of the
// outputs, the inputs and the planes (a number that cannot be parsed is
// refused where its input is read, and its input keeps 0).
TEST_F(OutmixerTest, SelectionWarningsComeInputByInput)
{
    MessageCapture messages;
    tTovixAlgCoreSpeechenhIccAddoutput* ps = readFrom("AddOutSignalPhone1In0 = 9\r\n"
                                                      "AddOutSelectionLspNumberPhone0In1 = 5\r\n"
                                                      "AddOutSignalPhone0In1 = x\r\n"
                                                      "AddOutSelectionModePhone0In0 = 3\r\n"
                                                      "AddOutSelectionTalkerPosPhone0In0 = 7\r\n");
    ASSERT_NE(ps, nullptr) << messages.dump();
    std::vector<std::string> warnings;
    for (const MessageCapture::Entry& e : messages.entries())
        if ((e.level == 2 && e.text.find("ICC additional outputs:") != std::string::npos) ||
            (e.level == 3 && e.text.find("Could not parse") != std::string::npos))
            warnings.push_back(e.text);
    const std::vector<std::string> expected = {
        "ICC additional outputs: selection mode 3 for Phone 0 Input 0 not available. Reset to 0. ",
        "ICC additional outputs: talker position 7 for Phone 0 Input 0 not available. Reset to 0. ",
        "Key AddOutSignalPhone0In1 in",
        "ICC additional outputs: loudspeaker number 5 for Phone 0 Input 1 not available. Reset to 0. ",
        "ICC additional outputs: input type 9 for Phone 1 Input 0 not available. Reset to 0. "};
    ASSERT_EQ(warnings.size(), expected.size()) << messages.dump();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(warnings[i].find(expected[i]), std::string::npos) << i << ": " << warnings[i];
    EXPECT_EQ(ps->ppiInputType[0][1], 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
}

TEST_F(SpeechenhTest, MixerNeverReadsOutsideTheSelectedSource)
{
    // A hand-edited table: type 3 in mode 0 with a microphone number beyond
    // the loudspeakers, a negative type and a talker position beyond its
    // row.  Those inputs add nothing; the valid one is summed.
    tTovixAlgCoreSpeechenhIccAddoutput* ps = TovixAlgCoreSpeechenhIccAddoutputInit(
        psRoot, psRootProfiler, nullptr, 16, 9, 16000.0f, 8, 0, 1, 4, 2, kTalkers, 2, 1, 0, nullptr);
    ASSERT_NE(ps, nullptr);
    ps->ppiInputType[0][0] = 3;
    ps->ppiSelectionMode[0][0] = 0;
    ps->ppiSelectionMicNumber[0][0] = 3;  // only 2 loudspeakers
    ps->ppiInputType[0][1] = 0;
    ps->ppiSelectionMicNumber[0][1] = 2;
    const int K = 9;
    std::vector<std::vector<Cx>> mic(4, std::vector<Cx>(K, Cx{1.0f, 2.0f}));
    std::vector<std::vector<Cx>> lsp(2, std::vector<Cx>(K, Cx{100.0f, 100.0f}));
    std::vector<Cx*> micRows, lspRows;
    for (auto& r : mic)
        micRows.push_back(r.data());
    for (auto& r : lsp)
        lspRows.push_back(r.data());
    std::vector<Cx> out(K);
    Cx* outRow = out.data();
    TovixAlgCoreSpeechenhIccAddoutputMixerProcess(ps, 1, micRows.data(), micRows.data(), nullptr, lspRows.data(),
                                                  &outRow);
    for (const Cx& c : out)
    {
        EXPECT_EQ(c.re, 1.0f);
        EXPECT_EQ(c.im, 2.0f);
    }
    ps->ppiInputType[0][1] = -1;
    ps->ppiInputType[0][0] = 2;
    ps->ppiSelectionTalkerRow[0][0] = 0;
    ps->ppiSelectionTalkerPos[0][0] = 2;  // row 0 has 2 talkers
    TovixAlgCoreSpeechenhIccAddoutputMixerProcess(ps, 1, micRows.data(), micRows.data(), nullptr, lspRows.data(),
                                                  &outRow);
    for (const Cx& c : out)
        EXPECT_EQ(c.re, 0.0f);
    EXPECT_EQ(TovixAlgCoreSpeechenhIccAddoutputFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_icc_outmixer_test
