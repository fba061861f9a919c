// The I/O layer's enumerations and text tables: every row belongs to its
// value, keys are found exactly and only exactly, NI option texts follow
// their driver codes.

#include "io/io_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

// The text arrays decay to plain pointers here and lose their length, so the number of rows has to
// travel with them.
struct KeyTable
{
    // Used for the failure trace alone, so that a failing row can be told from the same index in
    // another table.
    const char* name;
    const char* const* rows;
    int count;
};

// A text table added to the I/O layer is covered by the reverse lookup test once it has a line
// here. The NI tables are searched by driver code instead of by text and have their own test
// below.
const KeyTable kKeyTables[] = {
    {"IOChannelGroupInKeys", IOChannelGroupInKeys, IO_NUM_CHANNEL_GROUPS},
    {"IOChannelGroupOutKeys", IOChannelGroupOutKeys, IO_NUM_CHANNEL_GROUPS},
    {"IOChannelGroupInNames", IOChannelGroupInNames, IO_NUM_CHANNEL_GROUPS},
    {"IOChannelGroupOutNames", IOChannelGroupOutNames, IO_NUM_CHANNEL_GROUPS},
    {"IOTypeNames", IOTypeNames, IO_NUM_TYPES},
    {"IOTypeNameKeys", IOTypeNameKeys, IO_NUM_TYPES},
    {"IOTypeKeys", IOTypeKeys, IO_NUM_TYPES},
    {"IOAsyncTypeKeys", IOAsyncTypeKeys, IO_NUM_ASYNC_TYPES},
    {"IOEqualizerTypeKeys", IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES},
};

}  // namespace

// A reverse lookup of every row finds that row, in both the C-string and the
// QString form; rows are distinct, so no lookup can land on another value.
TEST(IOTypes, EveryRowIsFoundByItsOwnTextAndRowsAreDistinct)
{
    for (const KeyTable& t : kKeyTables)
    {
        // A fresh set for each table: a text may occur in two tables, as "Soundcard" does in
        // IOTypeNames and IOTypeNameKeys, but not twice within one.
        std::set<std::string> seen;
        for (int i = 0; i < t.count; i++)
        {
            SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(i));
            // Must come before the insert, which builds a std::string from the row and may not be
            // given a null pointer. A null row ends the whole test.
            ASSERT_NE(t.rows[i], nullptr);
            EXPECT_TRUE(seen.insert(t.rows[i]).second);
            // The fallback -5 lies outside the row indices, so a lookup that misses cannot pass
            // for a hit. With a fallback such as 0, a miss on row 0 would go unnoticed.
            EXPECT_EQ(IOLookupKey(t.rows, t.count, t.rows[i], -5), i);
            EXPECT_EQ(IOLookupKey(t.rows, t.count, QString::fromLatin1(t.rows[i]), -5), i);
        }
    }
}

TEST(IOTypes, RowsBelongToTheirValues)
{
    struct Row
    {
        int value;
        const char* typeName;
        const char* nameKey;
        const char* typeKey;
    };
    // The tables are indexed by the enumeration value, so the order of these lines is free.
    // IO_GTEC shows why three texts are kept apart: "G.tec", "Gtec" and "GTEC".
    const Row rows[] = {
        {IO_PA, "Soundcard", "Soundcard", "PA"},       {IO_FILE, "File", "File", "FILE"},
        {IO_GTEC, "G.tec", "Gtec", "GTEC"},            {IO_NI, "NI", "NI", "NI"},
        {IO_UDP, "UDP", "UDP", "UDP"},                 {IO_DEMETEC, "DEMETEC", "DEMETEC", "DEMETEC"},
        {IO_ECG, "ECG", "ECG", "ECG"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.typeKey);
        EXPECT_STREQ(IOTypeNames[r.value], r.typeName);
        EXPECT_STREQ(IOTypeNameKeys[r.value], r.nameKey);
        EXPECT_STREQ(IOTypeKeys[r.value], r.typeKey);
    }
    // Every channel group in both directions: display name and key.  The
    // dialog group is shown as text-to-speech in but keyed as the recogniser.
    struct Group
    {
        int value;
        const char* inName;
        const char* inKey;
        const char* outName;
        const char* outKey;
    };
    const Group groups[] = {
        {IO_GROUP_EXT, "Ext. lsp. in", "ExtLspIn", "Ext. mic. out", "ExtMicOut"},
        {IO_GROUP_AUDIO, "Audio in", "AudioIn", "Headphone out", "HpOut"},
        {IO_GROUP_HYDRO, "Hydrophone in", "HydrIn", "Projector out", "ProjOut"},
        {IO_GROUP_PHONE, "Phone in", "PhoneIn", "Phone out", "PhoneOut"},
        {IO_GROUP_DIALOG, "TTS in", "RecogIn", "Recogizer out", "RecogOut"},
        {IO_GROUP_STD, "Std. mic. in", "StdMicIn", "Std. lsp. out", "StdLspOut"},
        {IO_GROUP_AUX, "Aux. mic. in", "AuxMicIn", "Aux. lsp. out", "AuxLspOut"},
        {IO_GROUP_MED, "Medical in", "MedIn", "Medical out", "MedOut"},
    };
    // The loop below reads groups[i] up to IO_NUM_CHANNEL_GROUPS, so a shorter list would be read
    // past its end. A new channel group stops the test here until it gets its line above.
    ASSERT_EQ(int(sizeof groups / sizeof groups[0]), IO_NUM_CHANNEL_GROUPS);
    for (int i = 0; i < IO_NUM_CHANNEL_GROUPS; i++)
    {
        const Group& g = groups[i];
        SCOPED_TRACE(g.inKey);
        // Together with the size check this pins the group values to 0, 1, 2 and so on without
        // gaps, in the order listed.
        EXPECT_EQ(g.value, i);
        EXPECT_STREQ(IOChannelGroupInNames[g.value], g.inName);
        EXPECT_STREQ(IOChannelGroupInKeys[g.value], g.inKey);
        EXPECT_STREQ(IOChannelGroupOutNames[g.value], g.outName);
        EXPECT_STREQ(IOChannelGroupOutKeys[g.value], g.outKey);
    }
    EXPECT_STREQ(IOAsyncTypeKeys[IO_AGPS], "AGPS");
    EXPECT_STREQ(IOEqualizerTypeKeys[IO_EQ_BIQUAD], "BIQUAD");
    EXPECT_STREQ(IOEqualizerTypeKeys[IO_EQ_FIR], "FIR");
}

// Values read from io.ini that equal no row leave the value as it was.
TEST(IOTypes, KeysInAnotherFormSelectNothing)
{
    struct Case
    {
        const char* const* table;
        int count;
        const char* key;
    };
    // "Gtec" and "G.tec" are rows of the two name tables, but IOTypeKeys holds "GTEC", so a text
    // from a sibling table does not match. The others differ by case, a trailing blank, being
    // empty or being no type at all.
    const Case cases[] = {
        {IOTypeKeys, IO_NUM_TYPES, "pa"},       {IOTypeKeys, IO_NUM_TYPES, "Gtec"},
        {IOTypeKeys, IO_NUM_TYPES, "G.tec"},    {IOTypeKeys, IO_NUM_TYPES, "PA "},
        {IOTypeKeys, IO_NUM_TYPES, ""},         {IOTypeKeys, IO_NUM_TYPES, "TIMER"},
        {IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES, "fir"},
        {IOEqualizerTypeKeys, IO_NUM_EQUALIZER_TYPES, "Biquad"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        // None of the keys above is "FILE", so IO_FILE can come back only as the fallback passed
        // in.
        EXPECT_EQ(IOLookupKey(c.table, c.count, c.key, IO_FILE), IO_FILE);
        EXPECT_EQ(IOLookupKey(c.table, c.count, QString::fromLatin1(c.key), IO_FILE), IO_FILE);
    }
    // The cast gives the null pointer a type and so selects the C-string overload. A null key also
    // yields the fallback, here a different one from the loop's.
    EXPECT_EQ(IOLookupKey(IOTypeKeys, IO_NUM_TYPES, static_cast<const char*>(nullptr), IO_ECG), IO_ECG);
}

TEST(IOTypes, NiTextFollowsTheCodeAndIsEmptyForUnknownCodes)
{
    struct Case
    {
        const char* const* names;
        const int32_t* codes;
        int count;
        int32_t code;
        const char* text;
    };
    // Names and codes are parallel arrays: the position of a code gives the position of its text.
    // A code counts only within its own table, so 10050 is "DC" as a coupling but unknown as a
    // terminal type. The blank at the end of "NRSE " belongs to the text.
    const Case cases[] = {
        {IONiTermCouplingNames, IONiTermCouplingCodes, IO_NI_NUM_COUPLINGS, 10050, "DC"},
        {IONiTermCouplingNames, IONiTermCouplingCodes, IO_NI_NUM_COUPLINGS, 10045, "AC"},
        {IONiTermCouplingNames, IONiTermCouplingCodes, IO_NI_NUM_COUPLINGS, 10066, "GND"},
        {IONiTermCfgNames, IONiTermCfgCodes, IO_NI_NUM_TERM_CFGS, 10106, "Differential"},
        {IONiTermCfgNames, IONiTermCfgCodes, IO_NI_NUM_TERM_CFGS, 12529, "Pseudodifferential"},
        {IONiTermCfgNames, IONiTermCfgCodes, IO_NI_NUM_TERM_CFGS, 10078, "NRSE "},
        {IONiTermCfgNames, IONiTermCfgCodes, IO_NI_NUM_TERM_CFGS, 10083, "RSE"},
        {IONiTermTypeNames, IONiTermTypeCodes, IO_NI_NUM_TERM_TYPES, 10322, "Voltage"},
        {IONiTermTypeNames, IONiTermTypeCodes, IO_NI_NUM_TERM_TYPES, 10134, "Current"},
        {IONiTermTypeNames, IONiTermTypeCodes, IO_NI_NUM_TERM_TYPES, -1, ""},
        {IONiTermTypeNames, IONiTermTypeCodes, IO_NI_NUM_TERM_TYPES, 10050, ""},  // a coupling code
        {IONiTermCfgNames, IONiTermCfgCodes, IO_NI_NUM_TERM_CFGS, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // EXPECT_STREQ tells a null pointer from an empty string, so an unknown code has to yield
        // "" and not null.
        EXPECT_STREQ(IONiTextByCode(c.names, c.codes, c.count, c.code), c.text);
    }
}
