// Parameter tables on the writer side: each value's text is the text the INI
// text functions give, and every declared parameter of every module survives
// writing and reading back through the module's own init.

#include "ini/ini_param_text.h"
#include "ini/ini_read.h"
#include "ini/ini_text.h"
#include "core/ambsim/ambsig.h"
#include "core/ambsim/siggen.h"
#include "core/ambsim/calib.h"
#include "core/ambsim/calib_delay.h"
#include "core/ambsim/calib_equal.h"
#include "core/ambsim/roomest.h"
#include "core/ambsim/sigsplit.h"
#include "core/ambsim/vidplay.h"
#include "core/syssim/acoustic.h"
#include "core/syssim/medical_converters.h"
#include "core/syssim/syssim.h"
#include "core/audioenh/audioenh.h"
#include "core/audioenh/spatialpanning.h"
#include "core/common/aagc.h"
#include "core/common/agc.h"
#include "core/common/biquad.h"
#include "core/common/biquad_matrix.h"
#include "core/common/calibpower.h"
#include "core/common/channelstrip.h"
#include "core/common/chorus.h"
#include "core/common/combiner.h"
#include "core/common/compressor.h"
#include "core/common/compressor_fd.h"
#include "core/common/conv_diag.h"
#include "core/common/conv_fir.h"
#include "core/common/conv_matrix.h"
#include "core/common/conv_nonuniform.h"
#include "core/common/conv_ola.h"
#include "core/common/conv_ols.h"
#include "core/common/conv_ols_cpu.h"
#include "core/common/conv_params.h"
#include "core/common/deesser.h"
#include "core/common/deesser_fd.h"
#include "core/common/delay.h"
#include "core/common/distmeas.h"
#include "core/common/equalizer_fir.h"
#include "core/common/equalizer_peak.h"
#include "core/common/fd_equalizer.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/filterbank_synthesis.h"
#include "core/common/fir_convolution.h"
#include "core/common/fixedbf.h"
#include "core/common/flange.h"
#include "core/common/freqmod.h"
#include "core/common/freqshiftbasic.h"
#include "core/common/gain.h"
#include "core/common/gain_delay.h"
#include "core/common/histogram.h"
#include "core/common/limiter.h"
#include "core/common/lpcwah.h"
#include "core/common/mixmatrix.h"
#include "core/common/nerve_siggen.h"
#include "core/common/noiseest.h"
#include "core/common/nonlinearity.h"
#include "core/common/noiseest_advanced_robust.h"
#include "core/common/noiseest_basic.h"
#include "core/common/offset_removal.h"
#include "core/common/siggen_chirpgen.h"
#include "core/common/siggen_colorednoisegen.h"
#include "core/common/siggen_dcgen.h"
#include "core/common/siggen.h"
#include "core/common/wavreader.h"
#include "core/common/trajectory.h"
#include "core/common/siggen_singen.h"
#include "core/common/timer.h"
#include "core/common/siggen_triggen.h"
#include "core/common/reverberation_fdn.h"
#include "core/common/sigsel.h"
#include "core/common/smoothing.h"
#include "core/common/snrest.h"
#include "core/common/spectralwgt.h"
#include "core/mixer/mixer.h"
#include "core/speechenh/breathmask/breathdet.h"
#include "core/speechenh/breathmask/breathmask.h"
#include "core/speechenh/breathmask/eq.h"
#include "core/speechenh/breathmask/eqmixer.h"
#include "core/speechenh/breathmask/feedbackest.h"
#include "core/speechenh/breathmask/noisefeedbsupp.h"
#include "core/speechenh/breathmask/micsigenh.h"
#include "core/speechenh/breathmask/postproc.h"
#include "core/speechenh/breathmask/preproc.h"
#include "core/speechenh/breathmask/radiosigenh.h"
#include "core/speechenh/breathmask/sigenh.h"
#include "core/speechenh/icc/addout.h"
#include "core/speechenh/icc/buttons.h"
#include "core/speechenh/icc/spksep.h"
#include "core/speechenh/breathmask/specshift.h"
#include "core/speechenh/icc/phonepostproc.h"
#include "core/speechenh/icc/phonesigenh.h"
#include "core/speechenh/icc/postproc.h"
#include "core/speechenh/icc/preproc.h"
#include "core/speechenh/icc/sigenh/combpf.h"
#include "core/speechenh/icc/sigenh/headori.h"
#include "core/speechenh/icc/sigenh/instatdet.h"
#include "core/speechenh/icc/sigenh/loc.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "core/speechenh/icc/sigenh/miccomb.h"
#include "core/speechenh/icc/sigenh/miccomb_adaptc.h"
#include "core/speechenh/icc/sigenh/miccomb_beam.h"
#include "core/speechenh/icc/sigenh/miccomb_calib.h"
#include "core/speechenh/icc/sigenh/miccomb_gsc.h"
#include "core/speechenh/icc/sigenh/post.h"
#include "core/speechenh/icc/sigenh/sigenh.h"
#include "core/speechenh/icc/sigenh/snrcomb.h"
#include "core/speechenh/icc/sigenh/vad.h"
#include "core/speechenh/icc/feedbackest/combcanc.h"
#include "core/speechenh/icc/feedbackest/couplfac.h"
#include "core/speechenh/icc/feedbackest/couplfactest.h"
#include "core/speechenh/icc/feedbackest/echocanc.h"
#include "core/speechenh/icc/feedbackest/feedbackest.h"
#include "core/speechenh/icc/feedbackest/feedbcanc.h"
#include "core/speechenh/icc/feedbackest/residual_feedback.h"
#include "core/speechenh/icc/fctest.h"
#include "core/speechenh/icc/icc.h"
#include "core/speechenh/icc/splittereq/decorr.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "core/speechenh/pas/noisered.h"
#include "core/speechenh/pas/postproc.h"
#include "core/speechenh/pas/preproc.h"
#include "core/speechenh/pas/vad.h"
#include "core/measrec/measrec.h"
#include "core/measrec/measrec_complexity.h"
#include "core/measrec/measrec_impres.h"
#include "core/measrec/measrec_meas.h"
#include "core/runtime/config.h"
#include "core/runtime/deviceparameters.h"
#include "core/ctc/chunk.h"
#include "core/ctc/post_channel_splitter.h"
#include "core/ctc/pre_comb_delay_correction.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "core/runtime/module_type.h"
#include "core/runtime/wavfile.h"
#include "core/uwsigpro/gps.h"
#include "core/uwsigpro/pelmaron.h"
#include "core/uwsigpro/uwsigpro.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace ini_ini_param_text_test {

namespace
{

// Most module cases run at this rate and at the frame shift below, which is 48000 / 64 = 750
// frames per second. Values kept per frame but written in seconds or dB/s are converted with
// exactly this pair, so writer text, reader call and comparison must get the same two numbers or
// the round trip compares different units.
const float kFs = 48000.0f;
const int kF = 64;

// One field for each kind of storage the parameter tables are tried with: T_BOOL and plain bool,
// integer, float, double, text in a fixed array, four converted numbers, a complex value and a
// counted array behind a pointer. Two tests share it: one compares the text of single values, the
// other sends the whole record through a file.
struct tOwner
{
    T_BOOL bOn;
    bool bFlag;
    T_INT iCount;
    T_FLOAT fCutoff;
    double dScale;
    char pcName[32];
    T_FLOAT fGain;       // linear, written in dB
    T_INT iHoldFrames;   // written in seconds
    T_FLOAT fSmoothing;  // written in dB/s
    T_FLOAT fIncrement;  // written in dB/s
    tTovixAlgCoreComplex cWeight;
    // The record does not own this storage. Each test points it at a local array of three and sets
    // iNumDelays to match, and both have to be in place before the table is walked, because the
    // table takes its row count from iNumDelays.
    T_FLOAT* pfDelays;   // [3]
    T_INT iNumDelays;
};

// The order here is the order of the lines when the whole table is written. "%p" marks a place for
// the owner's prefix inside the key and "%d" the row; a key without "%p" gets the prefix in front.
// Calls such as db() or seconds() leave the stored field as it is and change only how its text is
// made and read.
const tTovixAlgCoreParam kOwnerParams[] = {
    TOVIX_PARAM(tOwner, bOn, "bOn"),
    TOVIX_PARAM(tOwner, bFlag, "Flag%p"),
    TOVIX_PARAM(tOwner, iCount, "iCount"),
    TOVIX_PARAM(tOwner, fCutoff, "fCutoff"),
    TOVIX_PARAM(tOwner, dScale, "dScale"),
    TOVIX_PARAM(tOwner, pcName, "pcName"),
    TOVIX_PARAM(tOwner, fGain, "fGain").db(),
    TOVIX_PARAM(tOwner, iHoldFrames, "iHold").seconds(),
    TOVIX_PARAM(tOwner, fSmoothing, "fSmoothing").smoothing(),
    TOVIX_PARAM(tOwner, fIncrement, "fIncrement").factor(),
    TOVIX_PARAM(tOwner, cWeight, "cWeight"),
    TOVIX_PARAM_ARRAY(tOwner, pfDelays, "Delay%d", ps->iNumDelays),
};
// The first string names the owner in messages and is not part of a key. One constant table serves
// every tOwner: the count of the Delay rows is an expression over ps, the owner at hand, so
// records with different counts can share it.
const tTovixAlgCoreParamTable kOwnerTable = TOVIX_PARAM_TABLE("test owner", kOwnerParams);

// A configuration of one key, for writers that must start from a setting
// their init reads (a list needs no file).
const tTovixAlgCoreConfig* oneKey(tTovixAlgCoreConfig* psEntry, const char* pcKey, const char* pcValue)
{
    *psEntry = tTovixAlgCoreConfig{};
    // The entry was cleared just before, so with key and value filled in it stands as a list of
    // one. snprintf cuts a text that is too long and still terminates it. The entry belongs to the
    // caller, on the stack or static, so the returned list must not go to TovixAlgCoreConfigFree
    // and must not outlive the entry.
    std::snprintf(psEntry->pcKey, sizeof(psEntry->pcKey), "%s", pcKey);
    std::snprintf(psEntry->pcValue, sizeof(psEntry->pcValue), "%s", pcValue);
    return psEntry;
}

// Puts a text into the test's folder in the byte form INI files have and returns the full path.
// Writing the same name twice replaces the file, since QFile opened with WriteOnly truncates, and
// several tests depend on this when they first write start values and later the real file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A file that cannot be opened is not reported here; the path comes back all the same. Most
    // callers load the file next and assert that the list is not null, so the failure shows there.
    if (file.open(QIODevice::WriteOnly))
        file.write(iniFileBytes(text));
    return path;
}

// Path pattern of response files the convolution stores load, "%d" the
// row: three of them (rows 0 .. 2) of a few samples each, made once in a
// folder that lives as long as the test program.
std::string responseFilePattern()
{
    // The folder must outlive every module that loads a response from it, hence a static:
    // QTemporaryDir deletes its contents when destroyed. It is constructed before the pattern that
    // uses it, and function statics are destroyed in reverse order at program end.
    static QTemporaryDir dir;
    // The lambda runs once, on the first call, and its result is kept. Later calls return the same
    // pattern without writing the three files again.
    static const std::string pattern = [] {
        for (int r = 0; r < 3; ++r)
        {
            const QByteArray path = dir.filePath(QStringLiteral("response%1.fir").arg(r)).toUtf8();
            // The middle sample depends on the row, 0.0, 0.5 and 1.0 for rows 0, 1 and 2, so the
            // three responses differ from each other while the first and last sample stay the
            // same.
            const float pfSamples[3] = {1.0f, 0.5f * float(r), -0.25f};
            // An empty pattern stands for "the files could not be written". It is remembered like
            // a good one, because the static is initialised only once, and the cases that use it
            // would then be given an empty file name.
            if (TovixAlgCoreFloatFileWrite(path.constData(), pfSamples, 3) != 0)
                return std::string();
        }
        // QStringLiteral leaves "%d" alone, since only arg() with "%1" replaces anything. The row
        // is filled in later, when the test texts are applied to the elements of a table, so row 1
        // names response1.fir.
        return dir.filePath(QStringLiteral("response%d.fir")).toStdString();
    }();
    return pattern;
}

// A module made for writing from the given lines (parts that exist only
// when enabled, so that the writer's file carries their keys), for reading
// from the reader's list.
void* madeFrom(const char* pcWriterLines, const tTovixAlgCoreConfig* psConfig, bool bWriter,
               const std::function<void*(const tTovixAlgCoreConfig*)>& make)
{
    // The reader must see nothing but the file under test. Giving it the writer's lines as well
    // would switch its parts on without the file having said so, and a key that is not read back
    // would go unnoticed.
    if (!bWriter)
        return make(psConfig);
    QTemporaryDir dir;
    const QByteArray path = writeFile(dir, "writer.ini", QString::fromLatin1(pcWriterLines)).toUtf8();
    tTovixAlgCoreConfig* psLines = TovixAlgCoreConfigLoad(path.constData());
    // The module is built while the list is still loaded, and the list is freed right after.
    // Should loading fail, make gets a null list, which leaves the module with init's own values;
    // its optional parts would then be absent.
    void* pv = make(psLines);
    TovixAlgCoreConfigFree(psLines);
    return pv;
}

}  // namespace

// Sets one known value per kind and compares the text of each entry with what the matching INI
// text function gives for the same number. The expected texts are mostly calculated, not typed in,
// so the check is that the table picks the right function and passes on the right rate and frame
// shift.
TEST(IniParamText, ValuesAreWrittenByTheIniTextFunctions)
{
    T_FLOAT pfDelays[3] = {1.5f, 2.0f, 0.25f};
    tOwner s{};
    s.bOn = 1;
    s.bFlag = false;
    s.iCount = -17;
    s.fCutoff = 1234.5f;
    s.dScale = 1e-06;
    std::snprintf(s.pcName, sizeof(s.pcName), "left mic");
    s.fGain = 0.5f;
    // In seconds this is 689 * 64 / 44100 = 0.9999, the whole frame count closest to one second at
    // the rate used below (44100 / 64 = 689.06).
    s.iHoldFrames = 689;
    s.fSmoothing = 0.01f;
    s.fIncrement = 1.001f;
    s.cWeight = {0.5f, -0.25f};
    s.pfDelays = pfDelays;
    s.iNumDelays = 3;
    // These differ from the file's usual 48000 Hz on purpose of the call: rate and frame shift are
    // handed to iniParamValueText, and the seconds and dB/s entries come out right only if those
    // arguments are used and not some default.
    const float fs = 44100.0f;
    const int F = 64;
    struct Case
    {
        const char* key;
        int row;
        QString expected;
    };
    // The row matters only for the array entry, where row 2 has to pick the third delay, 0.25.
    // Text in a char array is expected between quotes, while numbers and switches stand bare.
    const Case cases[] = {
        {"bOn", 0, iniBoolText(true)},
        {"Flag%p", 0, iniBoolText(false)},
        {"iCount", 0, QStringLiteral("-17")},
        {"fCutoff", 0, iniFloatText(1234.5f)},
        {"dScale", 0, iniDoubleText(1e-06)},
        {"pcName", 0, QStringLiteral("\"left mic\"")},
        {"fGain", 0, iniDbText(0.5f)},
        {"iHold", 0, iniSecondsText(689, fs, F)},
        {"fSmoothing", 0, iniSmoothingConstantText(0.01f, fs, F)},
        {"fIncrement", 0, iniIncrementFactorText(1.001f, fs, F)},
        {"Delay%d", 2, iniFloatText(0.25f)},
    };
    // The fourth argument is the row and the fifth the column, which is 0 for every entry of this
    // table. The key is appended to the failure message because all the cases share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(iniParamValueText(&kOwnerTable, c.key, &s, c.row, 0, fs, F), c.expected) << c.key;

    // Key texts: a leading prefix is followed by a blank, a placed one is not.
    EXPECT_EQ(iniParamKeyText(TovixAlgCoreParamTableFind(&kOwnerTable, "iCount"), "Icc"), "Icc iCount");
    EXPECT_EQ(iniParamKeyText(TovixAlgCoreParamTableFind(&kOwnerTable, "Flag%p"), "Icc"), "FlagIcc");
    // Row and prefix together: the prefix "Icc" goes in front with its blank, and the row replaces
    // "%d" directly, which gives "Icc Delay2".
    EXPECT_EQ(iniParamKeyText(TovixAlgCoreParamTableFind(&kOwnerTable, "Delay%d"), "Icc", 2), "Icc Delay2");

    // Fixed-point texts of numeric entries, in the file's unit; others as
    // their plain text.
    EXPECT_EQ(iniParamFixedText(&kOwnerTable, "fCutoff", &s, 8, 2), " 1234.50");
    // Width and decimals act as in printf("%6.1f"): "-17.0" has five characters and is filled with
    // one blank on the left to reach six. An integer field gets decimals as well, so that columns
    // of mixed numbers line up.
    EXPECT_EQ(iniParamFixedText(&kOwnerTable, "iCount", &s, 6, 1), " -17.0");
    // Here the arguments are width 18, 15 decimals and row 2. "0.250000000000000" has 17
    // characters, so one leading blank completes the width.
    EXPECT_EQ(iniParamFixedText(&kOwnerTable, "Delay%d", &s, 18, 15, 2), " 0.250000000000000");
    EXPECT_EQ(iniParamFixedText(&kOwnerTable, "fGain", &s, 8, 3), "  -6.021");  // dB
    EXPECT_EQ(iniParamFixedText(&kOwnerTable, "bOn", &s, 8, 2), iniBoolText(true));
    // The array has rows 0 to 2, so row 3 is the first one outside. The answer is an empty text,
    // not a read beyond pfDelays.
    EXPECT_EQ(iniParamFixedText(&kOwnerTable, "Delay%d", &s, 8, 2, 3), "");  // outside the array

    // Created only now, so that what it catches belongs to the lookup that follows. An unknown key
    // is a programming mistake in a writer and is answered twice: with an empty text, and with an
    // error message that names the key.
    MessageCapture capture;
    EXPECT_TRUE(iniParamValueText(&kOwnerTable, "NoSuchKey", &s).isEmpty());
    EXPECT_TRUE(capture.contains("NoSuchKey", TOVIX_MESSAGE_ERROR));
}

// Writers name what they write by its address; the key comes from the table
// with its written spelling (blanks, the prefix in front or inside), the
// value at the entry's column and its comment, and the lines read back.
TEST(IniParamText, WriterLinesTakeTheKeyFromTheEntry)
{
    // A section as a writer meets it, with single values, an array behind a pointer and one field
    // no entry describes. It is local to the test, so the table below must be local too; being
    // static, the table does not depend on any particular record.
    struct tSection
    {
        T_BOOL bActive;
        T_FLOAT fCouplFac;
        T_INT iNumBiquads;
        T_FLOAT fGain;
        T_BOOL* pbChannelActive;  // [iNumChannels]
        T_INT iNumChannels;
        // Left out of the table on purpose, for the last check of the test: a writer asked for
        // this address has no key to write.
        T_FLOAT fUnlisted;
    };
    // Each entry has the key the reader looks for and, where it differs, the spelling the file
    // shows. The two may differ in blanks only in these entries: "FC CouplFac LspMicInit" is read
    // as FCCouplFacLspMicInit. In the last entry "%p" stands directly before "Channel", so no
    // blank separates prefix and key there.
    static const tTovixAlgCoreParam kSection[] = {
        TOVIX_PARAM(tSection, bActive, "Active%p").written("Active %p"),
        TOVIX_PARAM(tSection, fCouplFac, "FCCouplFacLspMicInit").written("FC CouplFac LspMicInit").column(44),
        TOVIX_PARAM(tSection, iNumBiquads, "NumBiquads").comment("   % sections of the cascade"),
        TOVIX_PARAM(tSection, fGain, "Gain").db(),
        TOVIX_PARAM_ARRAY(tSection, pbChannelActive, "Channel%dActive", ps->iNumChannels)
            .written("%pChannel%d Active"),
    };
    static const tTovixAlgCoreParamTable kSectionTable = TOVIX_PARAM_TABLE("writer section", kSection);
    T_BOOL pbChannels[2] = {1, 0};
    tSection s{0, 0.25f, 3, 0.5f, pbChannels, 2, 0.0f};
    // A writer is bound to one table, one owner and one prefix. Later calls hand over only an
    // address inside s, and the entry, row and column are found from it, so the record must stay
    // where it is while the writer is in use.
    const IniParamWriter w(&kSectionTable, &s, QStringLiteral("HighpassMic"));
    // Only channel 1 is written, not channel 0, and the second line carries an indent of three
    // blanks that counts towards the column. After reading back, exactly these five values may
    // have changed.
    const QString text = w.line(&s.bActive) + w.line(QStringLiteral("   "), &s.fCouplFac) + w.line(&s.iNumBiquads) +
                         w.line(&s.fGain) + w.line(&s.pbChannelActive[1]);
    // The column counts characters from the start of the line, indent included. Indent, prefix,
    // blank and key take 3 + 11 + 1 + 22 = 37 characters, five blanks lead to 42, and "= " fills
    // 42 and 43, so the value starts at offset 44 as the entry asks.
    EXPECT_EQ(text.toStdString(),
              "Active HighpassMic = false\r\n"
              "   HighpassMic FC CouplFac LspMicInit     = 0.25\r\n"
              "HighpassMic NumBiquads = 3   % sections of the cascade\r\n"
              "HighpassMic Gain = -6.0206 % dB\r\n"
              "HighpassMicChannel1 Active = false\r\n");
    // A value the writer formats itself, at a column of its own.
    EXPECT_EQ(w.lineWithValue(QString(), &s.fCouplFac, w.fixed(&s.fCouplFac, 6, 3), 40).toStdString(),
              "HighpassMic FC CouplFac LspMicInit    =  0.250\r\n");
    // Key and value can be had separately, for a writer that builds its own line. The value of the
    // gain below comes with its unit comment attached, since " % dB" is part of the text and not
    // something line() adds.
    EXPECT_EQ(w.key(&s.pbChannelActive[0]).toStdString(), "HighpassMicChannel0 Active");
    EXPECT_EQ(w.value(&s.fGain).toStdString(), "-6.0206 % dB");

    // Back through the reader: every key is the table's.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = writeFile(dir, QStringLiteral("section.ini"), text).toUtf8();
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
    ASSERT_NE(psList, nullptr);
    // Every target starts from something other than the written value, so a key that is silently
    // skipped leaves a visible difference. The first channel has no line in the file and is not
    // checked.
    T_BOOL pbRead[2] = {0, 1};
    tSection r{1, 0.0f, 0, 1.0f, pbRead, 2, 0.0f};
    // The result is the number of lines that could not be used, 0 here; a later test with one text
    // too long for its field expects 1. The prefix is given separately and is matched wherever the
    // entry puts it, in front of the key or inside it.
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kSectionTable, &r, "HighpassMic", psList, kF, kFs), 0);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(r.bActive, 0);
    EXPECT_FLOAT_EQ(r.fCouplFac, 0.25f);
    EXPECT_EQ(r.iNumBiquads, 3);
    // The file holds -6.0206 dB, a rounded decimal, so the linear value returns close to 0.5 but
    // not necessarily bit for bit. The rounding of the text is below 1e-7 dB, far inside this
    // tolerance.
    EXPECT_NEAR(r.fGain, 0.5f, 1e-6f);
    EXPECT_EQ(pbRead[1], 0);

    // A value no entry holds is a fault of the writer: no text, an error.
    MessageCapture capture;
    EXPECT_TRUE(w.line(&s.fUnlisted).isEmpty());
    // The message names the table's owner, "writer section", and not a key, because an address
    // that matches no entry has no key to report.
    EXPECT_TRUE(capture.contains("no parameter table of writer section holds", TOVIX_MESSAGE_ERROR)) << capture.dump();
}

// Keys whose names the owner gives (a routing of named groups): the writer
// pads inside the key to the marked widths and writes dB without its unit
// comment where the entry says so; a cell the owner gives no key for has no
// line, here and in the table's lines, which come back whole through the
// reader.
TEST(IniParamText, KeysNamedByTheirOwnerAreWrittenPaddedInside)
{
    // A small routing matrix of two outputs by two inputs, stored flat. Cell i belongs to output i
    // / 2 and input i % 2, so cells 0 and 2 are the ones that have keys, and cells 1 and 3 lie on
    // the input without a group.
    struct tRouting
    {
        T_BOOL pbActive[4];  // [output * 2 + input]; input 1 belongs to no group
        T_FLOAT pfGain[4];
    };
    // The table calls this for each item to learn the names and numbers that fill "%s" and "%d" in
    // its key. A negative result means that the item has no key at all; the writer then leaves it
    // out and the reader leaves the field as it was.
    static const auto keyParts = [](const void*, int i, int, const char** ppcNames, int* piIndices) -> int {
        if (i % 2 == 1)
            return -1;
        // The parts are taken in the order of the pattern. Item 2 gives Soundcard, 0, StdMicIn and
        // 2 / 2 = 1, so its switch is read as bActiveSoundcard0StdMicIn1.
        ppcNames[0] = "Soundcard";
        ppcNames[1] = "StdMicIn";
        piIndices[0] = 0;
        piIndices[1] = i / 2;
        return 0;
    };
    // "%{32}" fills the key with blanks up to 32 characters. "Input bActive    Soundcard 0" has
    // 28, so four blanks follow and the second group starts at the same place in each line;
    // "%{44}" does the same before the "=". The blanks are for the eye only, since the reader
    // finds the keys without them.
    static const tTovixAlgCoreParam kRouting[] = {
        TOVIX_PARAM_ITEMS(tRouting, pbActive, "bActive%s%d%s%d", 4)
            .written("%p bActive    %s %d%{32}%s %d%{44}")
            .keyParts(keyParts),
        TOVIX_PARAM_ITEMS(tRouting, pfGain, "fGain%s%d%s%d", 4)
            .dbWithoutUnit()
            .written("%p fGain      %s %d%{32}%s %d%{44}")
            .keyParts(keyParts),
    };
    static const tTovixAlgCoreParamTable kRoutingTable = TOVIX_PARAM_TABLE("writer routing", kRouting);
    // The third gain is chosen small, 20 * log10(1e-15) = -300 dB, to show that such a value is
    // written as a finite number. Cells 1 and 3 hold values unlike those the reader starts with
    // where that can show a leak: the gain 2.0 and the switch 1 must not arrive.
    tRouting s{{1, 1, 0, 1}, {0.5f, 2.0f, 1e-15f, 1.0f}};
    const IniParamWriter w(&kRoutingTable, &s, QStringLiteral("Input"));
    EXPECT_EQ((w.line(&s.pbActive[0]) + w.line(&s.pfGain[0]) + w.line(&s.pfGain[2])).toStdString(),
              "Input bActive    Soundcard 0    StdMicIn 0   = true\r\n"
              "Input fGain      Soundcard 0    StdMicIn 0   = -6.0206\r\n"
              "Input fGain      Soundcard 0    StdMicIn 1   = -300\r\n");
    // Unlike an address outside the table, a cell without a key is a normal case. It yields an
    // empty line, so a writer can loop over all cells without asking first which of them have a
    // name.
    EXPECT_TRUE(w.line(&s.pfGain[1]).isEmpty());
    EXPECT_TRUE(w.key(&s.pbActive[3]).isEmpty());

    const QString lines = iniParamLines(&kRoutingTable, &s, QStringLiteral("Input"), 50);
    // Two entries with four cells each would give eight lines; two cells of each have no key,
    // which leaves four.
    EXPECT_EQ(lines.count(QStringLiteral("\r\n")), 4) << lines.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = writeFile(dir, QStringLiteral("routing.ini"), lines).toUtf8();
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
    ASSERT_NE(psList, nullptr);
    // The starting values are set against the written ones: switches 0 and 2 are the opposite of
    // what the file says, and both written gains start at 1. Cells 1 and 3 start from values that
    // can be recognised as kept.
    tRouting r{{0, 0, 1, 0}, {1.0f, 1.0f, 1.0f, 1.0f}};
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kRoutingTable, &r, "Input", psList, kF, kFs), 0);
    TovixAlgCoreConfigFree(psList);
    const T_BOOL pbExpected[] = {1, 0, 0, 0};  // the cells without a key keep their values
    const float pfExpected[] = {0.5f, 1.0f, 1e-15f, 1.0f};
    // The tolerance is relative, 1e-5 of the expected gain. For the cell with 1e-15 that means
    // 1e-20, whereas a fixed tolerance such as 1e-6 would have accepted zero as well.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(r.pbActive[i], pbExpected[i]) << i;
        EXPECT_NEAR(r.pfGain[i], pfExpected[i], 1e-5f * pfExpected[i]) << i;
    }
}

// The forms a writer of many lines uses: lines appended to the text it
// builds, a line with the "=" a fixed number of blanks after the key, and
// writers kept per owner; each gives the text line() gives, and the padded
// lines read back.
TEST(IniParamText, AppendedPaddedAndKeptWritersWriteTheSameLines)
{
    // Mixes the three cases a line can meet: a cell with key parts of which one has no key, a
    // value with a column and a comment of its own, and a plain value.
    struct tSeat
    {
        T_BOOL pbOn[2];  // element 1 has no key
        T_FLOAT fRate;
        T_INT iCount;
    };
    static const auto keyParts = [](const void*, int i, int, const char** ppcNames, int* piIndices) -> int {
        if (i == 1)
            return -1;
        ppcNames[0] = "Mic";
        piIndices[0] = i;
        return 0;
    };
    // The comment " % dB/s" is plain text behind the value; unlike smoothing() it converts
    // nothing, so fRate is stored and written as the same number. The column 40 applies to line()
    // and is replaced when the caller names a column or a number of blanks.
    static const tTovixAlgCoreParam kSeat[] = {
        TOVIX_PARAM_ITEMS(tSeat, pbOn, "On%s%d", 2).written("%p On %s %d").keyParts(keyParts),
        TOVIX_PARAM(tSeat, fRate, "SmoothingRate").written("Smoothing Rate").column(40).comment(" % dB/s"),
        TOVIX_PARAM(tSeat, iCount, "Count"),
    };
    static const tTovixAlgCoreParamTable kSeatTable = TOVIX_PARAM_TABLE("writer seat", kSeat);
    tSeat s{{1, 0}, 2.5f, 7};
    const QString indent = QStringLiteral("   ");
    // The prefix is written with blanks, as in a file meant for reading, while the reader below is
    // asked for "Row1Pos0". Blanks in a prefix are therefore as free as those in a key.
    const IniParamWriter w(&kSeatTable, &s, QStringLiteral("Row 1 Pos 0"));
    const QString head = QStringLiteral("% head\r\n");
    // The addresses in table order, with the cell without a key among them, so that each way of
    // writing is also tried on a line that does not exist.
    const void* const apv[] = {&s.pbOn[0], &s.pbOn[1], &s.fRate, &s.iCount};
    for (const void* pv : apv)
    {
        QString text = head;
        // appendLine adds to a text that already has content. Starting from the head line shows
        // both that the earlier content stays and that the added part equals line() for the same
        // address.
        w.appendLine(text, indent, pv);
        EXPECT_EQ(text, head + w.line(indent, pv)) << w.key(pv).toStdString();
        text = head;
        // Same comparison for a value and a column supplied by the caller. The value "x" has no
        // meaning for the field, which shows that the caller's text is used as it is.
        w.appendLineWithValue(text, indent, pv, QStringLiteral("x"), 30);
        EXPECT_EQ(text, head + w.lineWithValue(indent, pv, QStringLiteral("x"), 30)) << w.key(pv).toStdString();
    }
    QString keyless = head;
    w.appendLine(keyless, indent, &s.pbOn[1]);
    // For a cell without a key not even an indent or a line end may be added, otherwise the file
    // would get lines of blanks.
    EXPECT_EQ(keyless, head);

    // Blanks after the key instead of a column (none: " = ").
    const QString value = QStringLiteral("2.50");
    // Three forms in one text: a value given by the caller with four blanks, the table's own value
    // with none, and a switch with two. The number counts the blanks before "="; zero still leaves
    // the usual single one. A comment of the entry is appended also when the caller supplied the
    // value.
    const QString padded = w.paddedLine(indent, &s.fRate, 4, &value) + w.paddedLine(QString(), &s.iCount, 0) +
                           w.paddedLine(QString(), &s.pbOn[0], 2);
    EXPECT_EQ(padded.toStdString(),
              "   Row 1 Pos 0 Smoothing Rate    = 2.50 % dB/s\r\n"
              "Row 1 Pos 0 Count = 7\r\n"
              "Row 1 Pos 0 On Mic 0  = true\r\n");
    EXPECT_TRUE(w.paddedLine(indent, &s.pbOn[1], 4).isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = writeFile(dir, QStringLiteral("padded.ini"), padded).toUtf8();
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
    ASSERT_NE(psList, nullptr);
    // The first switch starts off and the second on. The file sets the first; nothing in it names
    // the second, so finding it still on later shows that the missing key changed nothing.
    tSeat r{{0, 1}, 0.0f, 0};
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kSeatTable, &r, "Row1Pos0", psList, kF, kFs), 0);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(r.pbOn[0], 1);
    EXPECT_EQ(r.pbOn[1], 1);  // no key: kept
    EXPECT_FLOAT_EQ(r.fRate, 2.5f);
    EXPECT_EQ(r.iCount, 7);

    // A kept writer per owner and spelling: its prefix is made once, and it
    // writes what a new writer writes.
    tSeat other{{0, 0}, 1.0f, 3};
    IniParamWriterCache cache;
    // Counts how often a prefix is really built. The cache takes a function and not a text, so
    // that the work of putting a prefix together is spent only when a new writer has to be made.
    int nPrefixes = 0;
    // Makes such a prefix function for a given text. The text is captured by value and the counter
    // by reference, because the returned function is called later, inside the cache.
    auto prefix = [&](const char* pc) {
        return [&nPrefixes, pc] {
            ++nPrefixes;
            return QString::fromLatin1(pc);
        };
    };
    const IniParamWriter& kept = cache.get(&kSeatTable, &s, prefix("Row 1 Pos 0"));
    // Same table, same owner and same spelling give back the same object, and the second function
    // is not called. The text "unused" would otherwise show up in the lines compared below.
    EXPECT_EQ(&cache.get(&kSeatTable, &s, prefix("unused")), &kept);
    const IniParamWriter& keptOther = cache.get(&kSeatTable, &other, prefix("Row 0 Pos 1"));
    // The spelling name is part of what the cache looks up, so one owner can have two writers side
    // by side with prefixes of their own. This holds even though no entry of this table has a
    // spelling called "seat"; for those the usual one is written.
    const IniParamWriter& keptSpelling = cache.get(&kSeatTable, &s, prefix("Spelled"), "seat");
    EXPECT_NE(&keptOther, &kept);
    EXPECT_NE(&keptSpelling, &kept);
    // Four calls of get() so far and three different writers, hence three prefixes. The
    // comparisons above also need the references handed out earlier to stay valid while the cache
    // grows.
    EXPECT_EQ(nPrefixes, 3);
    for (int round = 0; round < 2; ++round)  // after the first look-ups the writer finds entries by their places
        for (const void* pv : apv)
            EXPECT_EQ(cache.get(&kSeatTable, &s, prefix("unused")).line(indent, pv), w.line(indent, pv));
    // The writer of the other seat keeps its own owner and prefix: it writes the count 3 of that
    // record, not the 7 of s.
    EXPECT_EQ(keptOther.line(&other.iCount).toStdString(), "Row 0 Pos 1 Count = 3\r\n");
    // The eight look-ups of the two rounds added no prefix, which is the point of keeping the
    // writers.
    EXPECT_EQ(nPrefixes, 3);
}

// An entry with a second spelling: the writer that asks for it by name
// writes it, every other writer the usual one, and both read back into the
// same field.
TEST(IniParamText, AWriterChoosesTheSecondSpellingByItsName)
{
    struct tRates
    {
        T_FLOAT fSmoothing;
        T_FLOAT fIncrease;
    };
    // Only the first entry has a second spelling, registered under the name "seat". The second
    // entry shows the other half of the rule: a writer that asks for "seat" falls back to the
    // usual spelling where an entry has none of that name.
    static const tTovixAlgCoreParam kRates[] = {
        TOVIX_PARAM(tRates, fSmoothing, "SmoothingTimeCostantMagnitude")
            .alsoWritten("Smoothing Time Costant Magnitude", "seat"),
        TOVIX_PARAM(tRates, fIncrease, "NoiseestIncrease"),
    };
    static const tTovixAlgCoreParamTable kRatesTable = TOVIX_PARAM_TABLE("rates", kRates);
    const tRates s{250.0f, 4.5f};
    const QString prefix = QStringLiteral("Combpf Row 1 Pos 0 Post Noiseest Basic");
    IniParamWriter seat(&kRatesTable, &s, prefix);
    // The choice belongs to the writer and holds for every line it writes afterwards, so it is
    // made before the first one. The second writer is the same in everything else and does not
    // make it.
    seat.spelling("seat");
    const IniParamWriter usual(&kRatesTable, &s, prefix);
    // One line to be written: by which writer, for which field, and the exact text. The field's
    // address serves a second time after reading, to decide which member has to be compared.
    struct Case
    {
        const IniParamWriter* pw;
        const void* pv;
        const char* pcExpected;
    };
    const Case cases[] = {
        {&seat, &s.fSmoothing, "Combpf Row 1 Pos 0 Post Noiseest Basic Smoothing Time Costant Magnitude = 250\r\n"},
        {&seat, &s.fIncrease, "Combpf Row 1 Pos 0 Post Noiseest Basic NoiseestIncrease = 4.5\r\n"},
        {&usual, &s.fSmoothing, "Combpf Row 1 Pos 0 Post Noiseest Basic SmoothingTimeCostantMagnitude = 250\r\n"},
        {&usual, &s.fIncrease, "Combpf Row 1 Pos 0 Post Noiseest Basic NoiseestIncrease = 4.5\r\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case& c : cases)
    {
        const QString line = c.pw->line(c.pv);
        EXPECT_EQ(line.toStdString(), c.pcExpected);
        // Each line gets a file of its own, rates0.ini to rates3.ini, so both spellings of one key
        // never meet in the same file and each must be understood alone.
        const QByteArray path = writeFile(dir, QStringLiteral("rates%1.ini").arg(n++), line).toUtf8();
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
        ASSERT_NE(psList, nullptr);
        tRates r{0.0f, 0.0f};
        // The prefix of the file has blanks and the one given here has none; what the reader sees
        // is CombpfRow1Pos0PostNoiseestBasic followed by the key, for both spellings.
        EXPECT_EQ(TovixAlgCoreParamTableRead(&kRatesTable, &r, "CombpfRow1Pos0PostNoiseestBasic", psList, kF, kFs), 0);
        TovixAlgCoreConfigFree(psList);
        // The record starts at zero and the file holds one line, so only the field that was
        // written can be compared.
        if (c.pv == &s.fSmoothing)
            EXPECT_FLOAT_EQ(r.fSmoothing, 250.0f) << c.pcExpected;
        else
            EXPECT_FLOAT_EQ(r.fIncrease, 4.5f) << c.pcExpected;
    }
}

// Sends a whole tOwner through a file: the fixture fills it with test values, the table writes its
// lines, and the reader puts them into a second record. Finally both are compared entry by entry
// through the same table, so a new entry in kOwnerParams is covered without a change here.
TEST(IniParamText, EveryKindRoundTripsThroughTheReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    T_FLOAT pfA[3] = {1.5f, 2.0f, 0.25f};
    // The target needs storage of its own. If both records pointed at one array, the delays would
    // agree even if no line had been read.
    T_FLOAT pfB[3] = {0.0f, 0.0f, 0.0f};
    tOwner a{};
    a.fGain = 1.0f;
    a.fSmoothing = 0.5f;
    a.fIncrement = 1.0f;
    a.pfDelays = pfA;
    a.iNumDelays = 3;
    tOwner b{};
    b.pfDelays = pfB;
    // The count has to be set before reading, since the table asks the record itself how many
    // Delay rows there are. With a count of zero the reader would have no rows to fill.
    b.iNumDelays = 3;
    // Runs after the fields of a have been prepared and before the text is made. Rate and frame
    // shift are passed here, to the writer and to the comparison alike, because converted entries
    // depend on them.
    setParamTestValues(&kOwnerTable, &a, kFs, kF);
    const QString text = iniParamLines(&kOwnerTable, &a, QStringLiteral("Owner"), 24, kFs, kF);
    const QByteArray path = writeFile(dir, "owner.ini", text).toUtf8();
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
    ASSERT_NE(psList, nullptr);
    // Captures from here to the end of the test. The empty search text in the count below matches
    // every message, so any warning during reading makes the test fail, even if the values come
    // out right.
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kOwnerTable, &b, "Owner", psList, kF, kFs), 0);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    const QStringList differences = paramDifferences(&kOwnerTable, &a, &b, kFs, kF);
    // Each difference is one text in the list. They are shown together with the complete file, so
    // a failure can be traced to its line without running the test again.
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
}

namespace
{

// An element of a record array. Its two members get their keys from two different entries of the
// table, which is what the tests with this record are about.
struct tPoint
{
    T_FLOAT fX;
    T_INT iTag;
};

// Application-side fields (QString through custom storage), bare texts,
// members of records and rows packed in one block.
struct tTextOwner
{
    QString qPage;   // written bare
    QString qTitle;  // written between quotes
    char pcWord[16]; // written bare
    // One block of five records seen in two ways. For the coordinate they are points 0 to 4; for
    // the tag they are rows of 2 and 3, taken from piRows. The tag in row 1, column 2 is record 2
    // + 2 = 4.
    tPoint* psPoints;  // [2 + 3]: row 0 two points, row 1 three
    // The row lengths have to add up to the number of records behind psPoints: 2 + 3 = 5. They are
    // read each time the table is walked, so they must be set before the record is written or
    // read.
    T_INT piRows[2];
};

// Custom entries bring their own pair of functions to parse and format, here for QString; bare()
// leaves out the quotes that a text gets otherwise. The last two entries reach into the same
// records, one by a running index with a fixed count of 5, the other by row and column with the
// row's length taken from the owner.
const tTovixAlgCoreParam kTextParams[] = {
    TOVIX_PARAM_CUSTOM(tTextOwner, qPage, "qPage", iniParseQString, iniFormatQString).bare(),
    TOVIX_PARAM_CUSTOM(tTextOwner, qTitle, "qTitle", iniParseQString, iniFormatQString),
    TOVIX_PARAM(tTextOwner, pcWord, "pcWord").bare(),
    TOVIX_PARAM_ARRAY_MEMBER(tTextOwner, psPoints, fX, "Point%dX", 5),
    TOVIX_PARAM_PACKED_MEMBER(tTextOwner, psPoints, iTag, "Row%dPoint%dTag", 2, ps->piRows[row]),
};
const tTovixAlgCoreParamTable kTextTable = TOVIX_PARAM_TABLE("text owner", kTextParams);

// A writer names each value by its address: for every element of the
// table it finds the entry, row and column the table's own search finds
// (the first entry in table order that holds the address), whether the
// writer is asked in table order or backwards.
void expectWriterFindsEveryElementAsTheTableDoes(const tTovixAlgCoreParamTable* psTable, const void* pvOwner)
{
    // One element of the table together with the address a writer would be given. Entry, row and
    // column are noted only for the failure messages; the expected place comes from the table's
    // own search.
    struct Element
    {
        const void* pv;
        const tTovixAlgCoreParam* p;
        int r, c;
    };
    // Collected first and checked afterwards, so that the same list can be walked in both
    // directions.
    std::vector<Element> elements;
    for (int k = 0; k < psTable->iNumParams; ++k)
    {
        const tTovixAlgCoreParam* p = &psTable->psParams[k];
        // The number of rows depends on the owner, and for packed arrays the number of columns on
        // the row as well, which is why both are asked for again inside the loops.
        const int iRows = TovixAlgCoreParamRows(p, pvOwner);
        for (int r = 0; r < iRows; ++r)
            for (int c = 0; c < TovixAlgCoreParamColumns(p, pvOwner, r); ++c)
            {
                const void* pv = TovixAlgCoreParamElementConst(p, pvOwner, r, c);
                // An element without storage has no address a writer could name, so there is
                // nothing to find and it is left out.
                if (pv != nullptr)
                    elements.push_back({pv, p, r, c});
            }
    }
    // A writer remembers where it found earlier addresses, so the order of questions could
    // influence its answers. Walking the list forwards and then backwards, each time with a new
    // writer, shows that it does not.
    for (bool bBackwards : {false, true})
    {
        if (bBackwards)
            std::reverse(elements.begin(), elements.end());
        const IniParamWriter w(psTable, pvOwner);
        for (const Element& e : elements)
        {
            // The two pairs start from different values, -1 and -2. If one of the searches left
            // its outputs untouched, the comparison would fail instead of finding equal leftovers.
            int iRowWanted = -1, iColWanted = -1, iRow = -2, iCol = -2;
            // The table's search decides what is right, not the entry the address was collected
            // from. One address may be held by two entries, and the first in table order is then
            // the expected answer for both.
            const tTovixAlgCoreParam* psWanted =
                TovixAlgCoreParamFindElement(psTable, pvOwner, e.pv, &iRowWanted, &iColWanted);
            EXPECT_EQ(w.entry(e.pv, &iRow, &iCol), psWanted) << psTable->pcName << ": " << e.p->pcKey;
            EXPECT_EQ(iRow, iRowWanted) << psTable->pcName << ": " << e.p->pcKey << " " << e.r << "," << e.c;
            EXPECT_EQ(iCol, iColWanted) << psTable->pcName << ": " << e.p->pcKey << " " << e.r << "," << e.c;
        }
    }
}

}  // namespace

// Covers the entries that do not hold plain numbers: QString fields through custom functions,
// texts without quotes, and members of an array of records. After the single values it tries a
// text that cannot be kept, then the fixture's handling of custom entries, and finally the
// complete round trip.
TEST(IniParamText, BareTextsQtTextsAndRecordMembersRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tPoint asA[5] = {}, asB[5] = {};
    // Title and page differ in quoting only. The title has letters outside ASCII, so it also
    // checks that encoding on writing and decoding on reading agree.
    tTextOwner a{QStringLiteral("console"), QStringLiteral("Grüße aus Köln"), "word", asA, {2, 3}};
    tTextOwner b{QString(), QString(), "", asB, {2, 3}};
    EXPECT_EQ(iniParamValueText(&kTextTable, "qPage", &a), "console");
    EXPECT_EQ(iniParamValueText(&kTextTable, "qTitle", &a), QStringLiteral("\"Grüße aus Köln\""));
    EXPECT_EQ(iniParamValueText(&kTextTable, "pcWord", &a), "word");
    // A carriage return inside the line could not be written back: the text
    // keeps its value, with the reader's warning.
    {
        const std::string path = dir.path().toStdString() + "/carriage_return.ini";
        // The bytes are written directly, without iniFileBytes, because the carriage return in the
        // middle of the value has to reach the reader as it is.
        writeFileBytes(path, "qPage = news\rx\n");
        // The record starts with a page of its own, "about", so that "the value is kept" can be
        // told apart from "the value was emptied". It borrows the points of b; the file has no key
        // for them, so they stay as they are.
        tTextOwner d{QStringLiteral("about"), QString(), "", asB, {2, 3}};
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.c_str());
        ASSERT_NE(psList, nullptr);
        MessageCapture messages;
        TovixAlgCoreParamTableRead(&kTextTable, &d, "", psList, kF, kFs);
        TovixAlgCoreConfigFree(psList);
        EXPECT_EQ(d.qPage, QStringLiteral("about"));
        // The warning names the key, so that the user can find the line. Keeping the old value
        // alone would hide that a setting of the file had no effect.
        EXPECT_TRUE(messages.contains("qPage", TOVIX_MESSAGE_WARNING)) << messages.dump();
    }
    setParamTestValues(&kTextTable, &a, kFs, kF);
    EXPECT_EQ(a.qPage, "console") << "custom storage is left as it is";
    // The first pair of braces is the empty map of fixed numbers, the second the texts by key. A
    // custom field receives a test value only this way, since the fixture cannot invent a text its
    // parser accepts.
    setParamTestValues(&kTextTable, &a, kFs, kF, {}, {{"qPage", "about"}});
    EXPECT_EQ(a.qPage, "about");
    // Row 1, column 2 of the packed entry must be the record at 2 + 2 = 4, the last of the block.
    // This pins the order of the indices before the whole table is compared.
    EXPECT_EQ(iniParamValueText(&kTextTable, "Row%dPoint%dTag", &a, 1, 2), QString::number(asA[4].iTag));
    // Two entries share the records: each member is found in its own.
    expectWriterFindsEveryElementAsTheTableDoes(&kTextTable, &a);

    const QString text = iniParamLines(&kTextTable, &a, QString(), 24);
    // The key of 13 characters is followed by nine blanks, "=" and one blank, so the value starts
    // at offset 24. The line end in front makes sure that the key begins the line, as it must with
    // an empty prefix.
    EXPECT_TRUE(text.contains("\r\nRow1Point2Tag         = ")) << text.toStdString();
    const QByteArray path = writeFile(dir, "text.ini", text).toUtf8();
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
    ASSERT_NE(psList, nullptr);
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kTextTable, &b, "", psList, kF, kFs), 0);
    TovixAlgCoreConfigFree(psList);
    const QStringList differences = paramDifferences(&kTextTable, &a, &b, kFs, kF);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    // Checked directly and not only through the comparison by the table, so that a mistake made
    // equally in writing and in comparing cannot hide a damaged umlaut.
    EXPECT_EQ(b.qTitle, QStringLiteral("Grüße aus Köln"));
}

// The format function gets a buffer and its size and must not leave an incomplete UTF-8 sequence
// at the end when the text does not fit.
TEST(IniParamText, QtTextsAreCutAtACharacterBoundary)
{
    const QString text = QStringLiteral("aäb");  // 'ä' is two bytes
    // Room for two bytes and the terminator. The letter 'a' and the first byte of 'ä' would fit,
    // but the second byte would not, so the cut has to fall before the 'ä'.
    char pcShort[3];
    iniFormatQString(&text, pcShort, sizeof(pcShort));
    EXPECT_STREQ(pcShort, "a");  // not half of the 'ä'
    char pcLong[8];
    iniFormatQString(&text, pcLong, sizeof(pcLong));
    // With eight bytes everything fits: one for 'a', two for 'ä', one for 'b' and the terminator
    // make five. This shows that the shortening above comes from the size and not from the letter.
    EXPECT_EQ(QString::fromUtf8(pcLong), text);
}

namespace
{

// Items of containers: texts of the owner's own type in a list, short codes
// in char arrays, counts in a vector.
struct tSourceList
{
    // Three containers with different ways to store an item: QString objects in a list that shares
    // its data between copies, fixed char arrays, and integers in a vector. The numbers of names
    // and channels are those of the containers at the time the table is walked.
    QStringList qNames;
    // Five characters and the terminator fit. The test uses "xyz12" for exactly that limit.
    char pcCodes[3][6];
    std::vector<int> viChannels;
};

// Counts are taken from the owner's containers. Reading therefore fills items that exist and does
// not make a list longer; the owner must have its final sizes before the reader is called.
const tTovixAlgCoreParam kSourceListParams[] = {
    TOVIX_PARAM_ITEMS_CUSTOM(tSourceList, qNames, "Name%d", ps->qNames.size(), iniParseQString, iniFormatQString)
        .written("Name %d "),
    TOVIX_PARAM_ITEMS(tSourceList, pcCodes, "Code%d", 3).bare(),
    TOVIX_PARAM_ITEMS(tSourceList, viChannels, "Channels%d", ps->viChannels.size()).written("Channels       %d"),
};
const tTovixAlgCoreParamTable kSourceListTable = TOVIX_PARAM_TABLE("source list", kSourceListParams);

// The names read into char arrays of eight bytes, as an owner that keeps
// them in fixed fields does.
struct tShortNames
{
    // The second name ends where the next field begins. A copy without a limit would write into
    // pcAfterNames, which is why that field is given a known text and checked.
    char pcNames[2][8];
    char pcAfterNames[8];
};

// Uses the key "Name%d" like the table of the list, so a file written from one owner can be read
// into the other although they store the names differently.
const tTovixAlgCoreParam kShortNameParams[] = {
    TOVIX_PARAM_ITEMS(tShortNames, pcNames, "Name%d", 2),
};
const tTovixAlgCoreParamTable kShortNameTable = TOVIX_PARAM_TABLE("short names", kShortNameParams);

// Writes a text into the given folder and loads it as a list of settings. The caller frees the
// list and has to expect null; the folder need only exist during the call.
tTovixAlgCoreConfig* loadText(const QTemporaryDir& dir, const QString& name, const QString& text)
{
    const QByteArray path = writeFile(dir, name, text).toUtf8();
    return TovixAlgCoreConfigLoad(path.constData());
}

}  // namespace

// Writers name items by their address and take the key from the entry;
// every item comes back through the reader, and a list shared with another
// is neither copied by the writer nor changed in the other by the reader.
TEST(IniParamText, ItemsOfAContainerAreWrittenAndReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tSourceList a{{QStringLiteral("Köln"), QStringLiteral("front left"), QString()}, {"ab", "", "xyz12"}, {2, 0, 16}};
    // A copy of a QStringList shares its data with the original until one of the two is changed.
    // Keeping this copy makes it visible when some access to a.qNames is not constant and forces a
    // copy.
    const QStringList shared = a.qNames;
    const IniParamWriter w(&kSourceListTable, &a, QStringLiteral("Src"));
    // The items are named with at(), which does not detach the list; operator[] on a list that is
    // not const would. After a detach the addresses given to the writer would no longer be those
    // the table sees.
    const QString lines = w.line(&a.qNames.at(1)) + w.line(QStringLiteral("   "), &a.qNames.at(2)) +
                          w.line(a.pcCodes[2]) + w.line(&a.viChannels[2]);
    // The trailing blank in the written form "Name %d " stays in the key, so two blanks stand
    // before "=". The third name is empty and is written as a pair of quotes, while the bare code
    // has none.
    EXPECT_EQ(lines.toStdString(),
              "Src Name 1  = \"front left\"\r\n"
              "   Src Name 2  = \"\"\r\n"
              "Src Code2 = xyz12\r\n"
              "Src Channels       2 = 16\r\n");
    // Equal addresses mean that both lists still use the same data, so neither the writer nor the
    // table's walk asked for write access.
    EXPECT_EQ(&shared.at(1), &a.qNames.at(1)) << "the writer made the list its own";

    const QString text = iniParamLines(&kSourceListTable, &a, QStringLiteral("Src"), 24);
    tTovixAlgCoreConfig* psList = loadText(dir, QStringLiteral("sources.ini"), text);
    ASSERT_NE(psList, nullptr);
    // Three placeholders of each kind, because the number of items is that of the reader's
    // containers. All of them differ from what the file says, except the second code, which is
    // empty on both sides.
    tSourceList b{{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}, {"", "", ""}, {9, 9, 9}};
    // Shares the data of b.qNames before reading. The reader has to detach b when it stores the
    // new names, or this copy would change as well.
    const QStringList kept = b.qNames;
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kSourceListTable, &b, "Src", psList, kF, kFs), 0);
    TovixAlgCoreConfigFree(psList);
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    const QStringList differences = paramDifferences(&kSourceListTable, &a, &b, kFs, kF);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(b.qNames, a.qNames);
    EXPECT_STREQ(b.pcCodes[2], "xyz12");
    // The copy still has the old texts although b now has the new ones: storing an item made a
    // separate list first.
    EXPECT_EQ(kept, (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    // Written again: the same text.
    EXPECT_EQ(iniParamLines(&kSourceListTable, &b, QStringLiteral("Src"), 24), text);
}

// Names written from a list and read into char arrays that cannot hold one
// of them: that one keeps its text, with the reader's warning, and nothing
// beyond the arrays is touched.
TEST(IniParamText, AnItemTextTooLongForItsArrayIsRefusedWithTheReadersWarning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // "seven77" has seven characters and just fits into eight bytes with its terminator;
    // "eight888" has eight and is one too long. The vector is empty, so the file has no channel
    // lines.
    tSourceList a{{QStringLiteral("seven77"), QStringLiteral("eight888")}, {"", "", ""}, {}};
    tTovixAlgCoreConfig* psList =
        loadText(dir, QStringLiteral("names.ini"), iniParamLines(&kSourceListTable, &a, QString(), 16));
    ASSERT_NE(psList, nullptr);
    tShortNames b{{"one", "two"}, "guard"};
    MessageCapture capture;
    // One line could not be used, and that is the number returned. The lines for the codes, which
    // this table has no entry for, do not count as refused.
    EXPECT_EQ(TovixAlgCoreParamTableRead(&kShortNameTable, &b, "", psList, kF, kFs), 1);
    TovixAlgCoreConfigFree(psList);
    EXPECT_STREQ(b.pcNames[0], "seven77");
    // The text is refused as a whole. A shortened "eight88" would look like a valid name, so the
    // field keeps "two" instead.
    EXPECT_STREQ(b.pcNames[1], "two");
    // The field directly behind the names is untouched, which shows that the length was checked
    // before anything was stored.
    EXPECT_STREQ(b.pcAfterNames, "guard");
    // The message gives the key and the text as the file has them, so the line can be found even
    // when many names are read.
    EXPECT_TRUE(capture.contains("Name1 = \"eight888\" cannot be used, keeping the present value.",
                                 TOVIX_MESSAGE_WARNING))
        << capture.dump();
}

// ---------------------------------------------------------------- modules

namespace
{

// One landed module: how to create it from a configuration (null: init's
// own values) and free it, and the key prefix its owner gives it.
struct ModuleCase
{
    // Used three times by the round trip: as the name of the module's INI file, in the header of
    // its text and as the trace that marks failures. It should therefore be unique and fit for a
    // file name.
    const char* name;
    // Describes the module through its parameter tables. The test walks all of them, so a table
    // added to a module is covered without a new case, provided its prefix and timing are right.
    const tTovixAlgCoreModuleType* type;
    // Makes the writer with bWriter set and a null list, and the reader with the list loaded from
    // the file. A case uses the flag when a part exists only if enabled, or when the two sides
    // have to start differently so that the file has something to change.
    std::function<void*(tTovixAlgCoreMemManagement*, const tTovixAlgCoreConfig*, bool bWriter)> create;
    // Must release all that create made, including stores and result records the module only
    // refers to. The memory root reports leftovers at the end of the test, for all cases together.
    std::function<void(void*)> destroy;
    // Has to be the complete prefix the module builds from the names its init receives, such as
    // "Out" and its own "Equalizer" as OutEqualizer. If it is wrong, the reader does not find the
    // keys and keeps its defaults.
    const char* prefix;
    // Numbers by key pattern that replace the fixture's own choice. They are needed where init
    // corrects a value after reading, since a corrected value would no longer equal the written
    // one.
    std::map<std::string, double> fixed;  // test values that keep the module's reading path
    // Tables read under another prefix than `prefix` (by table index).
    std::map<int, std::string> tablePrefixes = {};
    // Tables whose converted values take another frame shift and rate than
    // the module's (by table index).
    std::function<void(const void* pvModule, int iTable, int* piFrameshift, float* pfSampleRate)> timing = nullptr;
    // Texts of the test by key pattern (custom values, files the reader
    // opens; "%d": the element's row).
    std::map<std::string, std::string> texts = {};

    // Gives the prefix for one table: the special one if the case names it, otherwise the
    // module's. Tables that describe a single seat or group need their own, because the module
    // reads them once per seat under changing prefixes.
    QString prefixOf(int iTable) const
    {
        const auto it = tablePrefixes.find(iTable);
        return QString::fromLatin1(it != tablePrefixes.end() ? it->second.c_str() : prefix);
    }
    // Fills in the usual 64 and 48000 first and then lets the case change them. A timing function
    // can thus return early for the tables it has nothing to say about, or set just one of the two
    // values.
    void timingOf(const void* pvModule, int iTable, int* piFrameshift, float* pfSampleRate) const
    {
        *piFrameshift = kF;
        *pfSampleRate = kFs;
        if (timing)
            timing(pvModule, iTable, piFrameshift, pfSampleRate);
    }
};

// Selectors of the hybrid and cubic limiters under test, by limiter.
std::map<void*, tTovixAlgCoreCommonLimiter*>& limiterOwners()
{
    // The cases for the two limiter parts give the test a pointer to the part, but only the
    // selector that owns it can be freed. The map leads from the part back to its selector; a
    // static inside a function is there for lambdas that capture nothing.
    static std::map<void*, tTovixAlgCoreCommonLimiter*> owners;
    return owners;
}

// The feedback-cancellation test works inside an ICC that has what it
// needs (the feedback canceller, decorrelation with its noise generator, the
// filterbanks): one such ICC from a file of its own serves every test
// module built on it and goes with the last of them.
struct FctestHost
{
    // Writer and reader of the Fctest case share this ICC. It is made with the first test module
    // and freed with the last, so between cases the pointer is null and the count zero.
    tTovixAlgCoreSpeechenhIcc* psIcc = nullptr;
    int iModules = 0;
};

FctestHost& fctestHost()
{
    static FctestHost host;
    return host;
}

// Creates one test module inside the shared ICC and makes the ICC first if there is none. The
// writer is called with a null list and gets init's values, the reader with the file's list. A
// null result means that the folder, the ICC or the module could not be made.
tTovixAlgCoreSpeechenhIccFctest* makeFctest(tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig)
{
    FctestHost& h = fctestHost();
    if (h.psIcc == nullptr)
    {
        QTemporaryDir dir;
        // The path ends with a slash because ScopedConfigPath and the file name are simply put
        // together.
        const std::string folder = dir.path().toStdString() + "/";
        QFile file(dir.filePath(QStringLiteral("speechenh_icc.ini")));
        if (!dir.isValid() || !file.open(QIODevice::WriteOnly))
            return nullptr;
        // The ICC must be complete enough to host a test module but has its own such test switched
        // off, since the module is made here separately. The phone parts are switched off as well;
        // the decorrelation with its noise generator is on.
        file.write("EnabledFeedbackCancellationTest = false\r\nEnabledPhonesigenh = false\r\n"
                   "EnabledPostProcPhone = false\r\nEnabledDecorrelation = true\r\n"
                   "EnabledDecorrelationNoiseGenerator = true\r\n");
        // Closing writes out what QFile still holds in its buffer. Without it the init below could
        // read a file that is empty or incomplete.
        file.close();
        // The folder is the configuration path only until the end of this block. The files are
        // read during init, so the folder may vanish afterwards while the ICC lives on.
        ScopedConfigPath path(folder);
        h.psIcc = TovixAlgCoreSpeechenhIccInit(psMem, nullptr, 64, 16000.0f, 2, 1, 1, 2, 1, 1);
        if (h.psIcc == nullptr)
            return nullptr;
    }
    T_BOOL bStatus = 1;
    tTovixAlgCoreSpeechenhIccFctest* ps = TovixAlgCoreSpeechenhIccFctestInit(psMem, nullptr, psConfig, h.psIcc, &bStatus);
    // Only modules that exist are counted, because freeFctest is called for those alone. Counting
    // a failed one would keep the ICC alive for ever and show up as a leak.
    if (ps != nullptr)
        ++h.iModules;
    return ps;
}

void freeFctest(void* pv)
{
    FctestHost& h = fctestHost();
    // The module goes first, since it works inside the ICC and must not be left with a host that
    // is already freed.
    TovixAlgCoreSpeechenhIccFctestFree(static_cast<tTovixAlgCoreSpeechenhIccFctest*>(pv));
    // With writer and reader alive the count is 2; freeing the reader leaves 1 and the ICC stays,
    // freeing the writer leads to 0 and takes the ICC along. Resetting the pointer lets a later
    // makeFctest build a new one.
    if (--h.iModules == 0)
    {
        TovixAlgCoreSpeechenhIccFree(h.psIcc);
        h.psIcc = nullptr;
    }
}

// The configuration a writer of the generic round trip starts from (its
// sizes and parts), or null when it cannot be written.
tTovixAlgCoreConfig* writerConfig(const char* pcText)
{
    // The file exists as long as this object, which is until the function returns. That is enough,
    // as the list is loaded into memory before.
    QTemporaryFile file;
    if (!file.open())
        return nullptr;
    file.write(pcText);
    // Needed before loading: the text may still be in the buffer, and the loader opens the file by
    // name on its own.
    file.close();
    // The caller frees the list. The cases call TovixAlgCoreConfigFree without a check, also on
    // the reader's side, where no list was made and the pointer is null.
    return TovixAlgCoreConfigLoad(file.fileName().toUtf8().constData());
}

// Builds the list of all modules with constructors of their own. The lambdas run long after this
// function has returned and capture nothing from it, so every array they name is static; a local
// one would be gone by then.
std::vector<ModuleCase> moduleCases()
{
    std::vector<ModuleCase> cases;
    // Writer and reader start as different filters, four sections against one. The reader can
    // equal the writer only if the section count and the type are taken from the file and the
    // coefficients of all sections are read after that.
    cases.push_back(ModuleCase{
        "Biquad", TovixAlgCoreCommonBiquadGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer starts as a pre-emphasis; the reader from a
            // different type and section count that the file must override.
            return TovixAlgCoreCommonBiquadInit(psMem, nullptr, psConfig, "HighpassMic", kF, kFs, 3,
                                                bWriter ? 4 : 1, bWriter ? TOVIX_BIQUAD_PREEMPHASIS : 1, 1000.0f,
                                                2000.0f);
        },
        [](void* pv) { TovixAlgCoreCommonBiquadFree(static_cast<tTovixAlgCoreCommonBiquad*>(pv)); }, "HighpassMic",
        // Custom coefficients are read back from the keys; designed ones
        // would replace them.
        {{"FilterType", TOVIX_BIQUAD_CUSTOM}}});
    // Both sides get the same arguments, as in most cases. The difference comes from the test
    // values the round trip puts into the writer, so a key that is not read shows as a value still
    // at init's default.
    cases.push_back(ModuleCase{
        "BiquadMatrix", TovixAlgCoreCommonBiquadMatrixGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonBiquadMatrixInit(psMem, nullptr, psConfig, "Cpl", kF, kFs, 2, 3, 2,
                                                      TOVIX_BIQUAD_LOWPASS, 1000.0f, 2000.0f);
        },
        [](void* pv) { TovixAlgCoreCommonBiquadMatrixFree(static_cast<tTovixAlgCoreCommonBiquadMatrix*>(pv)); },
        "Cpl", {}});
    // The convolution family: the stores, each engine on a store of its own
    // (keys under the selector's prefix "Conv" and the engine's key), the
    // selectors (under the owner's prefix and "Conv"), the FIR module and the
    // FIR equaliser.
    // The stores keep the path of the file they loaded: their file names
    // are responses that exist, one per row (the systems folder is empty, so
    // the name read is the path).
    ModuleCase convParams{
        "ConvParams", TovixAlgCoreCommonConvParamsGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonConvParamsInit(psMem, psConfig, "SimConv", kF, kFs, 3);
        },
        [](void* pv) { TovixAlgCoreCommonConvParamsFree(static_cast<tTovixAlgCoreCommonConvParams*>(pv)); },
        "SimConv", {}};
    // The pattern is filled with the row of each element, so the three channels of this store load
    // response0.fir to response2.fir. The common path is emptied because the names are complete
    // paths already, and a folder in front would make them wrong.
    convParams.texts = {{"ImpRes%d", responseFilePattern()}, {"CommonPath", ""}};
    cases.push_back(convParams);
    ModuleCase convMatrixParams{
        "ConvMatrixParams", TovixAlgCoreCommonConvMatrixParamsGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonConvMatrixParamsInit(psMem, psConfig, "SimConv", kF, kFs, 2, 3);
        },
        [](void* pv) {
            TovixAlgCoreCommonConvMatrixParamsFree(static_cast<tTovixAlgCoreCommonConvMatrixParams*>(pv));
        },
        "SimConv", {}};
    // Only the row is put into the pattern. With two rows, all responses of row 0 come from
    // response0.fir and those of row 1 from response1.fir; the three columns share the file of
    // their row.
    convMatrixParams.texts = {{"ImpRes%dTo%d", responseFilePattern()}, {"CommonPath", ""}};
    cases.push_back(convMatrixParams);
    cases.push_back(ModuleCase{
        "ConvOls", TovixAlgCoreCommonConvOlsGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The store is made from a null list, since this case is about the engine's keys and
            // the store has a case of its own. The engine only refers to it, so it has to exist
            // first.
            tTovixAlgCoreCommonConvParams* psParams = TovixAlgCoreCommonConvParamsInit(psMem, nullptr, "Conv", kF, kFs, 2);
            return TovixAlgCoreCommonConvOlsInit(psMem, nullptr, psConfig, psParams, "Conv", kF, kFs, 2);
        },
        [](void* pv) {
            tTovixAlgCoreCommonConvOls* ps = static_cast<tTovixAlgCoreCommonConvOls*>(pv);
            // The pointer to the store is fetched before the engine is freed, because afterwards
            // the engine's memory must not be read. The store goes last, as the engine may use it
            // until its own free is done.
            tTovixAlgCoreCommonConvParams* psParams = ps->psParams;
            TovixAlgCoreCommonConvOlsFree(ps);
            TovixAlgCoreCommonConvParamsFree(psParams);
        },
        "ConvOls", {}});
    cases.push_back(ModuleCase{
        "ConvOlsCpu", TovixAlgCoreCommonConvOlsCpuGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // This engine works on a matrix of two inputs and two outputs and thus needs the
            // matrix store, not the one with one response per channel. The pairs of store and
            // engine must match in size as well: both get 2, 2.
            tTovixAlgCoreCommonConvMatrixParams* psParams =
                TovixAlgCoreCommonConvMatrixParamsInit(psMem, nullptr, "Conv", kF, kFs, 2, 2);
            return TovixAlgCoreCommonConvOlsCpuInit(psMem, nullptr, psConfig, psParams, "Conv", kF, kFs, 2, 2);
        },
        [](void* pv) {
            tTovixAlgCoreCommonConvOlsCpu* ps = static_cast<tTovixAlgCoreCommonConvOlsCpu*>(pv);
            tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
            TovixAlgCoreCommonConvOlsCpuFree(ps);
            TovixAlgCoreCommonConvMatrixParamsFree(psParams);
        },
        "ConvOlsCpu", {}});
    cases.push_back(ModuleCase{
        "ConvOla", TovixAlgCoreCommonConvOlaGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // As for the other matrix engines, the store is a separate object that the destroy
            // function below has to release after the engine.
            tTovixAlgCoreCommonConvMatrixParams* psParams =
                TovixAlgCoreCommonConvMatrixParamsInit(psMem, nullptr, "Conv", kF, kFs, 2, 2);
            return TovixAlgCoreCommonConvOlaInit(psMem, nullptr, psConfig, psParams, "Conv", kF, kFs, 2, 2);
        },
        [](void* pv) {
            tTovixAlgCoreCommonConvOla* ps = static_cast<tTovixAlgCoreCommonConvOla*>(pv);
            tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
            TovixAlgCoreCommonConvOlaFree(ps);
            TovixAlgCoreCommonConvMatrixParamsFree(psParams);
        },
        "ConvOla", {}});
    cases.push_back(ModuleCase{
        "ConvFir", TovixAlgCoreCommonConvFirGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The store and the engine get the same name "Conv", from which the engine builds its
            // prefix ConvFir. The case's prefix must be this combined one.
            tTovixAlgCoreCommonConvMatrixParams* psParams =
                TovixAlgCoreCommonConvMatrixParamsInit(psMem, nullptr, "Conv", kF, kFs, 2, 2);
            return TovixAlgCoreCommonConvFirInit(psMem, nullptr, psConfig, psParams, "Conv", kF, kFs, 2, 2);
        },
        [](void* pv) {
            tTovixAlgCoreCommonConvFir* ps = static_cast<tTovixAlgCoreCommonConvFir*>(pv);
            tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
            TovixAlgCoreCommonConvFirFree(ps);
            TovixAlgCoreCommonConvMatrixParamsFree(psParams);
        },
        "ConvFir", {}});
    cases.push_back(ModuleCase{
        "ConvNonuniform", TovixAlgCoreCommonConvNonuniformGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The version for single channels takes the plain store again; its matrix counterpart
            // follows in the next case.
            tTovixAlgCoreCommonConvParams* psParams = TovixAlgCoreCommonConvParamsInit(psMem, nullptr, "Conv", kF, kFs, 2);
            return TovixAlgCoreCommonConvNonuniformInit(psMem, nullptr, psConfig, psParams, "Conv", kF, kFs, 2);
        },
        [](void* pv) {
            tTovixAlgCoreCommonConvNonuniform* ps = static_cast<tTovixAlgCoreCommonConvNonuniform*>(pv);
            tTovixAlgCoreCommonConvParams* psParams = ps->psParams;
            TovixAlgCoreCommonConvNonuniformFree(ps);
            TovixAlgCoreCommonConvParamsFree(psParams);
        },
        "ConvNonuniform", {}});
    // A separate module type but the same key prefix as the previous case, ConvNonuniform. The
    // name of the case differs, so each still has a file of its own.
    cases.push_back(ModuleCase{
        "ConvNonuniformMatrix", TovixAlgCoreCommonConvNonuniformMatrixGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            tTovixAlgCoreCommonConvMatrixParams* psParams =
                TovixAlgCoreCommonConvMatrixParamsInit(psMem, nullptr, "Conv", kF, kFs, 2, 2);
            return TovixAlgCoreCommonConvNonuniformMatrixInit(psMem, nullptr, psConfig, psParams, "Conv", kF, kFs, 2,
                                                              2);
        },
        [](void* pv) {
            tTovixAlgCoreCommonConvNonuniformMatrix* ps = static_cast<tTovixAlgCoreCommonConvNonuniformMatrix*>(pv);
            tTovixAlgCoreCommonConvMatrixParams* psParams = ps->psParams;
            TovixAlgCoreCommonConvNonuniformMatrixFree(ps);
            TovixAlgCoreCommonConvMatrixParamsFree(psParams);
        },
        "ConvNonuniform", {}});
    cases.push_back(ModuleCase{
        "ConvDiag", TovixAlgCoreCommonConvDiagGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The selector gets "Sim" as the owner's name and adds "Conv", hence the prefix
            // SimConv. The two empty texts are paths, so no folder is put in front of file names.
            return TovixAlgCoreCommonConvDiagInit(psMem, nullptr, psConfig, "", "", "Sim", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonConvDiagFree(static_cast<tTovixAlgCoreCommonConvDiag*>(pv)); }, "SimConv",
        {}});
    cases.push_back(ModuleCase{
        "ConvMatrix", TovixAlgCoreCommonConvMatrixGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonConvMatrixInit(psMem, nullptr, psConfig, "", "", "Sim", kF, kFs, 2, 2);
        },
        [](void* pv) { TovixAlgCoreCommonConvMatrixFree(static_cast<tTovixAlgCoreCommonConvMatrix*>(pv)); },
        "SimConv", {}});
    // The order stays within the 100 taps; the channels keep the built-in
    // impulse, which any common path gives back.
    ModuleCase firConvolution{
        "FirConvolution", TovixAlgCoreCommonFirConvolutionGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The filter is made with room for 100 taps, and the order fixed below, 50, stays
            // inside that. A larger one would be corrected by init and come back different from
            // what was written.
            return TovixAlgCoreCommonFirConvolutionInit(psMem, nullptr, psConfig, "Strip", kF, kFs, 2, 100);
        },
        [](void* pv) {
            TovixAlgCoreCommonFirConvolutionFree(static_cast<tTovixAlgCoreCommonFirConvolution*>(pv));
        },
        "Strip", {{"FirConvolutionNumFilterOrder", 50}}};
    // The built-in impulse is asked for by name instead of a file, so neither side has to load
    // anything and the text returns as written for every channel.
    firConvolution.texts = {{"FirConvolutionImpResFileName_%d", "dirac"}};
    cases.push_back(firConvolution);
    cases.push_back(ModuleCase{
        "EqualizerFir", TovixAlgCoreCommonEqualizerFirGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The owner's name "Out" becomes the prefix OutEqualizer for all tables. The second
            // table, the one with index 1, additionally converts its values with a rate along
            // frequency instead of time.
            return TovixAlgCoreCommonEqualizerFirInit(psMem, nullptr, psConfig, "", "", "Out", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonEqualizerFirFree(static_cast<tTovixAlgCoreCommonEqualizerFir*>(pv)); },
        "OutEqualizer", {}, {},
        // The smoothing keys: one kHz of the spectrum counts as one second.
        [](const void* pv, int iTable, int* piFrameshift, float* pfSampleRate) {
            // Other tables keep the usual frame shift and rate that were filled in before this
            // call. For table 1 the rate depends on the module, which is why the function is given
            // the instance and not just the index.
            if (iTable != 1)
                return;
            *piFrameshift = 1;
            *pfSampleRate = TovixAlgCoreCommonEqualizerFirSmoothingRate(
                static_cast<const tTovixAlgCoreCommonEqualizerFir*>(pv));
        }});
    // With a line of 40 and a delay of 15 the depth may be at most min(15, 40 - 15) = 15. The
    // value 5 lies inside, so init has nothing to correct.
    cases.push_back(ModuleCase{
        "Chorus", TovixAlgCoreCommonChorusGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonChorusInit(psMem, nullptr, psConfig, "Row0Col1", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonChorusFree(static_cast<tTovixAlgCoreCommonChorus*>(pv)); }, "Row0Col1",
        // A delay inside the line and a depth within min(D, L - D): init
        // keeps them as read.
        {{"DelayLineLength", 40}, {"DelaymodDelay", 15}, {"DelaymodDepth", 5}}});
    cases.push_back(ModuleCase{
        "Delay", TovixAlgCoreCommonDelayGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // One second of delay holds every test value in ms.
            tTovixAlgCoreCommonDelay* ps = TovixAlgCoreCommonDelayInit(psMem, kF, kFs, 3, int(kFs));
            // The init of this module takes no settings; they are applied by a second call under
            // the prefix "Dl". For the writer the list is null and the call leaves the start
            // values. It is skipped if init failed, and the null goes back to the test.
            if (ps != nullptr)
                TovixAlgCoreCommonDelaySetParameters(ps, psConfig, 0.0f, "Dl");
            return ps;
        },
        [](void* pv) { TovixAlgCoreCommonDelayFree(static_cast<tTovixAlgCoreCommonDelay*>(pv)); }, "Dl", {}});
    cases.push_back(ModuleCase{
        "Compressor", TovixAlgCoreCommonCompressorGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonCompressorInit(psMem, nullptr, psConfig, "Row0Col1", kF, kFs, 3);
        },
        [](void* pv) { TovixAlgCoreCommonCompressorFree(static_cast<tTovixAlgCoreCommonCompressor*>(pv)); },
        "Row0Col1", {}});
    cases.push_back(ModuleCase{
        "CompressorFd", TovixAlgCoreCommonCompressorFdGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonCompressorFdInit(psMem, nullptr, psConfig, "DsCompressor", kF, kFs, 2, 9);
        },
        [](void* pv) { TovixAlgCoreCommonCompressorFdFree(static_cast<tTovixAlgCoreCommonCompressorFd*>(pv)); },
        "DsCompressor", {}});
    // Both bands have their lower edge below the upper one, 3000 to 4000 and 3500 to 4500 Hz, and
    // lie well under half the sample rate of 24000 Hz. Test values chosen without regard to each
    // other could swap the edges.
    cases.push_back(ModuleCase{
        "DeEsser", TovixAlgCoreCommonDeEsserGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonDeEsserInit(psMem, nullptr, psConfig, "Row1Col0", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonDeEsserFree(static_cast<tTovixAlgCoreCommonDeEsser*>(pv)); }, "Row1Col0",
        // band edges the cascades accept, a small section count
        {{"NumBiquads", 4},
         {"CutoffMaleLow", 3000},
         {"CutoffMaleHigh", 4000},
         {"CutoffFemaleLow", 3500},
         {"CutoffFemaleHigh", 4500}}});
    cases.push_back(ModuleCase{
        "DeEsserFd", TovixAlgCoreCommonDeEsserFdGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonDeEsserFdInit(psMem, nullptr, psConfig, "DeEsserFd", kF, kFs, 3, 9, 16);
        },
        [](void* pv) { TovixAlgCoreCommonDeEsserFdFree(static_cast<tTovixAlgCoreCommonDeEsserFd*>(pv)); },
        "DeEsserFd", {}});
    cases.push_back(ModuleCase{
        "Equalizer", TovixAlgCoreCommonEqualizerPeakGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // Channel 0 of the writer is then given 2 peak filters and channel 1 gets 3. The
            // per-channel counts also decide how many filter rows the table has, so the reader
            // must take over the counts before the filter values of the file can find a place.
            tTovixAlgCoreCommonEqualizerPeak* ps =
                TovixAlgCoreCommonEqualizerPeakInit(psMem, psConfig, "Out", "Channel", kF, 2, kFs);
            // Peak counts other than the reader's default of one, which the
            // file must set.
            for (int c = 0; bWriter && ps != nullptr && c < 2; ++c)
                TovixAlgCoreCommonEqualizerPeakSetNumPeakFilters(ps, c, c + 2);
            return ps;
        },
        [](void* pv) { TovixAlgCoreCommonEqualizerPeakFree(static_cast<tTovixAlgCoreCommonEqualizerPeak*>(pv)); },
        "Out", {},
        // The switch takes the name, the channels name and channel prefix.
        {{1, "OutChannel"}, {2, "OutChannel"}}});
    // The phase part is created only when enabled at init. Setting the switch later with a test
    // value would not bring the part's own keys into the file, so the writer is started with the
    // switch on.
    cases.push_back(ModuleCase{
        "FdEqualizer", TovixAlgCoreCommonFdEqualizerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer has a phase equaliser, so that its channel switches
            // exist; the file must switch the reader's on.
            tTovixAlgCoreConfig sEntry;
            // The entry lives on the stack of this call. That suffices because init is done with
            // the list when it returns, just as the reader's list is freed directly after its
            // creation.
            return TovixAlgCoreCommonFdEqualizerInit(
                bWriter ? oneKey(&sEntry, "bEqnEnabledPhaseEq", "1") : psConfig, psMem, kF, kFs, 2, 9, 16, "Eqn");
        },
        [](void* pv) { TovixAlgCoreCommonFdEqualizerFree(static_cast<tTovixAlgCoreCommonFdEqualizer*>(pv)); }, "Eqn",
        {}});
    cases.push_back(ModuleCase{
        "FilterbankAnalysis", TovixAlgCoreCommonFilterbankAnalysisGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonFilterbankAnalysisInit(psMem, nullptr, psConfig, "Mic", nullptr, nullptr, 0, 512,
                                                            128, 16000.0f, 1, 0);
        },
        [](void* pv) {
            TovixAlgCoreCommonFilterbankAnalysisFree(static_cast<tTovixAlgCoreCommonFilterbankAnalysis*>(pv));
        },
        "Mic",
        // Without decimation the test values need no grid; with it the demo
        // mode switches it off again and the cutoff moves into the grid's
        // range.  The synthesis case reads the same table with decimation.
        {{"FbDecEnabled", 0}}});
    cases.push_back(ModuleCase{
        "FilterbankSynthesis", TovixAlgCoreCommonFilterbankSynthesisGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Analysis and synthesis use a transform of 512 at 16000 Hz, so the spectrum ends at
            // 8000 Hz. The cutoff of 6000 Hz fixed for the synthesis fits below that.
            return TovixAlgCoreCommonFilterbankSynthesisInit(psMem, nullptr, psConfig, "Spk", nullptr, nullptr, 0,
                                                             512, 512, 128, 16000.0f, 1, 0);
        },
        [](void* pv) {
            TovixAlgCoreCommonFilterbankSynthesisFree(static_cast<tTovixAlgCoreCommonFilterbankSynthesis*>(pv));
        },
        // The decimation keys are bare keys.
        "",
        // A grid that fits the spectrum (else decimation is switched off),
        // each value away from the synthesis defaults.
        {{"FbDecEnabled", 1}, {"MainCutoffFreq", 6000.0}, {"DecFactor", 3.37}, {"NumNeighboringBins", 1}}});
    cases.push_back(ModuleCase{
        "Fixedbf", TovixAlgCoreCommonFixedbfGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The two arrays have 2 and 4 sensors, which makes the 6 microphones passed to init,
            // and form 1 and 3 beams. Uneven sizes make a mix-up of rows visible, because an array
            // indexed with the wrong length would give other elements.
            static const T_INT piSensors[] = {2, 4};
            static const T_INT piBeams[] = {1, 3};
            return TovixAlgCoreCommonFixedbfInit(psMem, nullptr, psConfig, "IccPreProcBeam", kF, kFs, 343.0f, 17, 32,
                                                 6, 2, piSensors, 2, piBeams);
        },
        [](void* pv) { TovixAlgCoreCommonFixedbfFree(static_cast<tTovixAlgCoreCommonFixedbf*>(pv)); },
        "IccPreProcBeam", {}});
    cases.push_back(ModuleCase{
        "Flange", TovixAlgCoreCommonFlangeGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonFlangeInit(psMem, nullptr, psConfig, "Row1Col0", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonFlangeFree(static_cast<tTovixAlgCoreCommonFlange*>(pv)); }, "Row1Col0",
        {}});
    cases.push_back(ModuleCase{
        "Channelstrip", TovixAlgCoreCommonChannelstripGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonChannelstripInit(psMem, nullptr, psConfig, "PostprocAudioEffects", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonChannelstripFree(static_cast<tTovixAlgCoreCommonChannelstrip*>(pv)); },
        "PostprocAudioEffects", {}});
    // The rate entries are converted per sample here. With the usual frame shift of 64 the writer
    // would produce numbers that the module, which reads with a shift of 1, turns into other
    // coefficients.
    cases.push_back(ModuleCase{
        "Nonlinearity", TovixAlgCoreCommonNonlinearityGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonNonlinearityInit(psMem, nullptr, psConfig, "Row0Col2", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonNonlinearityFree(static_cast<tTovixAlgCoreCommonNonlinearity*>(pv)); },
        "Row0Col2", {}, {},
        // Both rates are per-sample coefficients.
        [](const void*, int, int* piFrameshift, float*) { *piFrameshift = 1; }});
    cases.push_back(ModuleCase{
        "ReverberationFdn", TovixAlgCoreCommonReverberationFdnGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonReverberationFdnInit(psMem, nullptr, psConfig, "Row1Col1", kF, 2, kFs);
        },
        [](void* pv) {
            TovixAlgCoreCommonReverberationFdnFree(static_cast<tTovixAlgCoreCommonReverberationFdn*>(pv));
        },
        "Row1Col1", {}});
    cases.push_back(ModuleCase{
        "Freqmod", TovixAlgCoreCommonFreqmodGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The argument order is not the same for all modules: here the sample rate comes
            // before the frame shift. Both are plain numbers, so exchanging them would still
            // compile.
            return TovixAlgCoreCommonFreqmodInit(psMem, nullptr, psConfig, "Fm", kFs, kF, 2);
        },
        [](void* pv) { TovixAlgCoreCommonFreqmodFree(static_cast<tTovixAlgCoreCommonFreqmod*>(pv)); }, "Fm", {}, {},
        // The module reads its tables with a frameshift of 1.
        [](const void*, int, int* piFrameshift, float*) { *piFrameshift = 1; }});
    cases.push_back(ModuleCase{
        "Freqshiftbasic", TovixAlgCoreCommonFreqshiftbasicGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer has three bands, which the file must give the reader.
            tTovixAlgCoreConfig sEntry;
            // Three bands are a count the reader does not start with. The keys for the bands exist
            // in the writer's file only because the writer was made with them, and the reader has
            // to size its arrays from the file before it reads them.
            return TovixAlgCoreCommonFreqshiftbasicInit(
                bWriter ? oneKey(&sEntry, "ModulationFreqShiftNumPMShiftSubbands", "3") : psConfig, "Modulation", psMem,
                nullptr, 2, 512, 257, kFs, kF);
        },
        [](void* pv) { TovixAlgCoreCommonFreqshiftbasicFree(static_cast<tTovixAlgCoreCommonFreqshiftbasic*>(pv)); },
        "Modulation", {}});
    cases.push_back(ModuleCase{
        "Gain", TovixAlgCoreCommonGainGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            tTovixAlgCoreCommonGain* ps = TovixAlgCoreCommonGainInit(psMem, kF, 3);
            // Like the delay, the gain gets its settings in a call after init. The round trip
            // still sees one create function, so both steps have to be done here.
            if (ps != nullptr)
                TovixAlgCoreCommonGainSetParameters(ps, psConfig, 0.0f, "Amp");
            return ps;
        },
        [](void* pv) { TovixAlgCoreCommonGainFree(static_cast<tTovixAlgCoreCommonGain*>(pv)); }, "Amp", {}});
    cases.push_back(ModuleCase{
        "Aagc", TovixAlgCoreCommonAagcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonAagcInit(psMem, nullptr, psConfig, "PAAagc", "Analog automatic gain control", kF,
                                              kFs, 3);
        },
        [](void* pv) { TovixAlgCoreCommonAagcFree(static_cast<tTovixAlgCoreCommonAagc*>(pv)); }, "PAAagc", {}});
    cases.push_back(ModuleCase{
        "Calibpower", TovixAlgCoreCommonCalibpowerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonCalibpowerInit(psMem, nullptr, psConfig, "PACalibpower", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonCalibpowerFree(static_cast<tTovixAlgCoreCommonCalibpower*>(pv)); },
        "PACalibpower",
        // No gains file is read or written by the round trip.
        {{"bLoadGainsFromFile", 0}, {"bSaveGainsToFile", 0}}});
    cases.push_back(ModuleCase{
        "GainDelay", TovixAlgCoreCommonGainDelayGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer has inversion flags (they exist only when enabled
            // at init), so that the file carries them.
            tTovixAlgCoreConfig* psInversion = nullptr;
            // The folder is made for the reader too, where it stays empty. It has to exist until
            // the list is loaded, and it disappears when the lambda returns.
            QTemporaryDir dir;
            if (bWriter)
            {
                const QByteArray path =
                    writeFile(dir, "inversion.ini", "RtGainDelayInversionEnabled = true\r\n").toUtf8();
                psInversion = TovixAlgCoreConfigLoad(path.constData());
            }
            // The prefix is made of the owner's "Rt" and the name "GainDelay". The same
            // combination is used in the line written above, otherwise the writer would not find
            // its switch and would have no inversion flags.
            tTovixAlgCoreCommonGainDelay* ps = TovixAlgCoreCommonGainDelayInit(
                psMem, nullptr, bWriter ? psInversion : psConfig, "GainDelay", "Round trip", "Rt", kF, kFs, 3);
            // Only the list made here is freed. The reader's list belongs to the test, which frees
            // it itself.
            if (psInversion != nullptr)
                TovixAlgCoreConfigFree(psInversion);
            return ps;
        },
        [](void* pv) { TovixAlgCoreCommonGainDelayFree(static_cast<tTovixAlgCoreCommonGainDelay*>(pv)); },
        "RtGainDelay", {{"InversionEnabled", 1}}});
    // The default limiter is checked against the ones that exist, so both are enabled and the
    // choice 2 can stay. Were one of them off, init could replace the default and the comparison
    // would report it.
    cases.push_back(ModuleCase{
        "Limiter", TovixAlgCoreCommonLimiterGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonLimiterInit(psMem, nullptr, psConfig, kF, 2, kFs, "Post");
        },
        [](void* pv) { TovixAlgCoreCommonLimiterFree(static_cast<tTovixAlgCoreCommonLimiter*>(pv)); }, "Post",
        // Both limiters built, so that the default is kept as written.
        {{"bCubicLimiterEnabled", 1}, {"bHybridLimiterEnabled", 1}, {"iDefaultLimiter", 2}}});
    // The hybrid limiter's thresholds and the cubic limiter's scales belong
    // to them; their selector reads them under its prefix.
    const auto limiterPart = [](const char* pcName, const tTovixAlgCoreModuleType* psType, bool bHybrid) {
        // Makes the case for one of the two limiter parts. The flag is captured by value because
        // the stored function is called long after this lambda has returned.
        return ModuleCase{
            pcName, psType,
            [bHybrid](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
                tTovixAlgCoreCommonLimiter* ps =
                    TovixAlgCoreCommonLimiterInit(psMem, nullptr, psConfig, kF, 2, kFs, "Out");
                // Without a selector there is no part to look up. The null goes back to the test,
                // whose assertion reports it, before anything is entered in the map.
                if (ps == nullptr)
                    return nullptr;
                // The two parts have different types, so each is cast to void* for the conditional
                // expression to have one type. The same pointer is what the module's table
                // functions receive as owner.
                void* pvPart = bHybrid ? static_cast<void*>(ps->psHybridLimiter) : static_cast<void*>(ps->psCubicLimiter);
                limiterOwners()[pvPart] = ps;
                return pvPart;
            },
            [](void* pv) {
                // The selector has to be read from the map before the entry is erased. Freeing it
                // also ends the life of the part, so afterwards the old address serves only as a
                // key to remove.
                TovixAlgCoreCommonLimiterFree(limiterOwners()[pv]);
                limiterOwners().erase(pv);
            },
            "Out", {}};
    };
    cases.push_back(limiterPart("LimiterHybrid", TovixAlgCoreCommonLimiterHybridGetType(), true));
    cases.push_back(limiterPart("LimiterCubic", TovixAlgCoreCommonLimiterCubicGetType(), false));
    cases.push_back(ModuleCase{
        "Agc", TovixAlgCoreCommonAgcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Three pieces make the prefix: "Postproc" from the owner, "AGC" from the module and
            // "Radio" from the channel, together PostprocAGCRadio.
            return TovixAlgCoreCommonAgcInit(psMem, nullptr, psConfig, "Postproc", "Radio", kF, kFs, 129, 2, 1, 0);
        },
        [](void* pv) { TovixAlgCoreCommonAgcFree(static_cast<tTovixAlgCoreCommonAgc*>(pv)); }, "PostprocAGCRadio",
        {}});
    cases.push_back(ModuleCase{
        "Combiner", TovixAlgCoreCommonCombinerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonCombinerInit(psMem, nullptr, psConfig, "MeCombiner", "Combiner", kF, kFs, 3, 2,
                                                  17);
        },
        [](void* pv) { TovixAlgCoreCommonCombinerFree(static_cast<tTovixAlgCoreCommonCombiner*>(pv)); },
        "MeCombiner", {}});
    cases.push_back(ModuleCase{
        "Mixmatrix", TovixAlgCoreCommonMixmatrixGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonMixmatrixInit(psMem, nullptr, psConfig, "GenMixmatrix", kF, kFs, 2, 3);
        },
        [](void* pv) { TovixAlgCoreCommonMixmatrixFree(static_cast<tTovixAlgCoreCommonMixmatrix*>(pv)); },
        "GenMixmatrix", {}});
    // The writer's events, one of each data type a value can take (the
    // types and scales are written as they are).
    cases.push_back(ModuleCase{
        "Timer", TovixAlgCoreCommonTimerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // Stays null for the reader and also if the temporary file cannot be opened. The
            // writer would then be made without events.
            tTovixAlgCoreConfig* psEvents = nullptr;
            QTemporaryFile file;
            if (bWriter && file.open())
            {
                // Five events, one per type. The type decides how the new value is stored and
                // which keys it has, so each needs an example of its own.
                const char* const pcTypes[] = {"char", "int", "float", "bool", "complex"};
                QByteArray events;
                for (int n = 0; n < 5; ++n)
                {
                    const QByteArray key = "MeTimer" + QByteArray::number(n);
                    // Builds the lines of one event, for n = 0 under MeTimer0. The complex type, n
                    // = 4, has two lines for its value, NewValue.re and NewValue.im; the other
                    // four have the single NewValue. Name and scale are the same for all.
                    events += key + "Active = true\r\n" + key + "TimeInSeconds = 1\r\n" + key +
                              "ValueToBeChanged = x\r\n" + key + "DataType = " + pcTypes[n] + "\r\n" + key +
                              "Scale = scale_db\r\n" + key + (n == 4 ? "NewValue.re = 1\r\n" + key + "NewValue.im = 2"
                                                                       : QByteArray("NewValue = 1")) +
                              "\r\n";
                }
                file.write(events);
                file.close();
                psEvents = TovixAlgCoreConfigLoad(file.fileName().toUtf8().constData());
            }
            // The prefix MeTimer is made of "Me" and "Timer" and is the one used in the keys
            // above. The reader takes number and types of the events from the file under test.
            void* pv = TovixAlgCoreCommonTimerInit(psMem, nullptr, bWriter ? psEvents : psConfig, "Timer", "Test",
                                                   "Me", kF, kFs);
            TovixAlgCoreConfigFree(psEvents);
            return pv;
        },
        [](void* pv) { TovixAlgCoreCommonTimerFree(static_cast<tTovixAlgCoreCommonTimer*>(pv)); }, "MeTimer", {}});
    cases.push_back(ModuleCase{
        "Lpcwah", TovixAlgCoreCommonLpcwahGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonLpcwahInit(psMem, nullptr, psConfig, "Wah", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonLpcwahFree(static_cast<tTovixAlgCoreCommonLpcwah*>(pv)); }, "Wah", {}});
    // Two of the four estimators are switched on, the extended and the robust one, and the active
    // type is the robust one. An active type that is not built could not be selected, and the
    // written value would not return.
    cases.push_back(ModuleCase{
        "Noiseest", TovixAlgCoreCommonNoiseestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonNoiseestInit(psMem, nullptr, psConfig, "Sigenh", kFs, 33, kF, 2, 1, 1, 1, 1, 1);
        },
        [](void* pv) { TovixAlgCoreCommonNoiseestFree(static_cast<tTovixAlgCoreCommonNoiseest*>(pv)); }, "Sigenh",
        // A set the reader can build, other than its defaults, and an active
        // type among it (flipping every flag would enable nothing).
        {{"Enabled%pNoiseestBasic", 0},
         {"Enabled%pNoiseestBasicExtended", 1},
         {"Enabled%pNoiseestAdvanced", 0},
         {"Enabled%pNoiseestAdvancedRobust", 1},
         {"NoiseestActiveType", NOISEEST_ADVANCED_ROBUST}}});
    cases.push_back(ModuleCase{
        "NoiseestBasic", TovixAlgCoreCommonNoiseestBasicGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonNoiseestBasicInit(psMem, psConfig, "SigenhNoiseestBasic", 1, kFs, 33, kF, 2);
        },
        [](void* pv) { TovixAlgCoreCommonNoiseestBasicFree(static_cast<tTovixAlgCoreCommonNoiseestBasic*>(pv)); },
        "SigenhNoiseestBasic", {}});
    cases.push_back(ModuleCase{
        "NoiseestAdvancedRobust", TovixAlgCoreCommonNoiseestAdvancedRobustGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer has two initialisation regions (they exist only
            // through a configuration), whose keys the file must carry.
            tTovixAlgCoreConfig* psRegions =
                bWriter ? writerConfig("UwcNoiseestAdvancedRobustNumOfRegions = 2\r\n") : nullptr;
            // The writer gets the small list with two regions and the reader the file's. Since
            // regions exist only by configuration, a writer with a null list would have no region
            // keys and the test would pass without having tried them.
            void* pv = TovixAlgCoreCommonNoiseestAdvancedRobustInit(psMem, nullptr, bWriter ? psRegions : psConfig,
                                                                    "UwcNoiseestAdvancedRobust", kFs, 33, kF, 1);
            // On the reader's side there is nothing to free and the pointer is null. The reader's
            // own list must not be freed here; the caller does that.
            TovixAlgCoreConfigFree(psRegions);
            return pv;
        },
        [](void* pv) {
            TovixAlgCoreCommonNoiseestAdvancedRobustFree(static_cast<tTovixAlgCoreCommonNoiseestAdvancedRobust*>(pv));
        },
        "UwcNoiseestAdvancedRobust", {}});
    cases.push_back(ModuleCase{
        "OffsetRemoval", TovixAlgCoreCommonOffsetRemovalGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The keys stand without any prefix, which is why the case has an empty one. Such
            // modules need to be alone in a file, as they are here.
            return TovixAlgCoreCommonOffsetRemovalInit(psMem, nullptr, psConfig, kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonOffsetRemovalFree(static_cast<tTovixAlgCoreCommonOffsetRemoval*>(pv)); },
        "", {}});
    cases.push_back(ModuleCase{
        "Sigsel", TovixAlgCoreCommonSigselGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Two input signals with 2 and 3 channels, and three outputs with 3, 0 and 2. The
            // middle output has no channels, so its row in the tables is empty and has to be
            // passed over without disturbing the rows after it.
            static const int piIn[] = {2, 3};
            static const int piOut[] = {3, 0, 2};
            // The fixed choice of signal 1 and channel 2 is the last channel of the second input,
            // which has channels 0 to 2. Input 0 has only two channels, so the same number there
            // would be out of range.
            return TovixAlgCoreCommonSigselInit(psMem, nullptr, psConfig, "Sel", "Round trip", kF, kFs, kF, 2, piIn, 3,
                                                piOut);
        },
        [](void* pv) { TovixAlgCoreCommonSigselFree(static_cast<tTovixAlgCoreCommonSigsel*>(pv)); }, "Sel",
        // One input channel that exists for every output channel (the
        // limits depend on the signals; the section writer's test varies
        // the pairs).
        {{"SelectSignal%d_%d", 1}, {"SelectChannel%d_%d", 2}}});
    cases.push_back(ModuleCase{
        "Smoothing", TovixAlgCoreCommonSmoothingGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonSmoothingInit(psMem, psConfig, nullptr, nullptr, "", kF, kFs, 1, 129);
        },
        [](void* pv) { TovixAlgCoreCommonSmoothingFree(static_cast<tTovixAlgCoreCommonSmoothing*>(pv)); },
        "Smoothing", {}, {},
        // Rates along frequency: one bin per frame.
        [](const void* pv, int iTable, int* piFrameshift, float* pfSampleRate) {
            // Just the second table counts along frequency. The rate is asked from the writer's
            // instance, since it depends on the transform the module was made for.
            if (iTable != 1)
                return;
            *piFrameshift = 1;
            *pfSampleRate =
                TovixAlgCoreCommonSmoothingFrequencyRate(static_cast<const tTovixAlgCoreCommonSmoothing*>(pv));
        }});
    cases.push_back(ModuleCase{
        "Spectralwgt", TovixAlgCoreCommonSpectralwgtGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonSpectralwgtInit(psMem, nullptr, psConfig, kF, 2, kFs, 129, "Ear");
        },
        [](void* pv) { TovixAlgCoreCommonSpectralwgtFree(static_cast<tTovixAlgCoreCommonSpectralwgt*>(pv)); },
        "EarSpectralwgt", {}});
    // The bandwidth limit is set to 48000 / 2 = 24000 Hz, so that all 129 subbands stay in use and
    // writer and reader have arrays of the same length. Subband 5 for the shadow filter is inside
    // any such range.
    cases.push_back(ModuleCase{
        "Echocanc", TovixAlgCoreSpeechenhIccEchocancGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccEchocancInit(psConfig, psMem, nullptr, kFs, 256, kF, 129, 2, 2);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccEchocancFree(static_cast<tTovixAlgCoreSpeechenhIccEchocanc*>(pv)); },
        "",
        // The bandwidth decides the subband count: keep it at fs/2.  The
        // shadow-filter subbands lie inside the subbands.
        {{"ECOperationBandwidth", kFs / 2}, {"ECSubbandShadowFilter%d", 5}}});
    cases.push_back(ModuleCase{
        "Hwbuttons", TovixAlgCoreSpeechenhIccHwbuttonsGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer has two buttons (without pins yet: none is
            // exported).
            tTovixAlgCoreConfig* psSizes = bWriter ? writerConfig("IccHwbuttonsNumButtons = 2\r\n") : nullptr;
            // For the writer the list holds nothing but the number of buttons. Pins and names come
            // from the test values set afterwards, so creating the writer does not touch a button.
            void* pv = TovixAlgCoreSpeechenhIccHwbuttonsInit(psMem, nullptr, bWriter ? psSizes : psConfig, kF, kFs, 2);
            TovixAlgCoreConfigFree(psSizes);
            return pv;
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccHwbuttonsFree(static_cast<tTovixAlgCoreSpeechenhIccHwbuttons*>(pv));
        },
        "IccHwbuttons",
        // Two buttons under a root folder that does not exist: their pins
        // and names come back, and exporting them fails without a file.
        {{"NumButtons", 2}},
        {},
        nullptr,
        {{"GpioRoot", "/nonexistent/tovix_gpio/"}}});
    cases.push_back(ModuleCase{
        "PasNoiseRed", TovixAlgCoreSpeechenhPasNoiseRedGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhPasNoiseRedInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) { TovixAlgCoreSpeechenhPasNoiseRedFree(static_cast<tTovixAlgCoreSpeechenhPasNoiseRed*>(pv)); },
        "", {}});
    cases.push_back(ModuleCase{
        "PasVad", TovixAlgCoreSpeechenhPasVadGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhPasVadInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) { TovixAlgCoreSpeechenhPasVadFree(static_cast<tTovixAlgCoreSpeechenhPasVad*>(pv)); }, "", {}});
    // Both parts of each with their switches (enabled by default).
    cases.push_back(ModuleCase{
        "PasPreproc", TovixAlgCoreSpeechenhPasPreprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhPasPreprocInit(psMem, nullptr, psConfig, 256, 129, kF, kFs, 2, 0, 1);
        },
        [](void* pv) { TovixAlgCoreSpeechenhPasPreprocFree(static_cast<tTovixAlgCoreSpeechenhPasPreproc*>(pv)); },
        "", {}});
    cases.push_back(ModuleCase{
        "PasPostproc", TovixAlgCoreSpeechenhPasPostprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhPasPostprocInit(psMem, nullptr, psConfig, 256, 129, kF, 2, kFs, 0, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhPasPostprocFree(static_cast<tTovixAlgCoreSpeechenhPasPostproc*>(pv));
        },
        "", {}});
    static const T_INT piIccTalkers[] = {2, 3};
    static const T_INT piIccListeners[] = {2, 1};
    // The minimum of 6 dB stays below the maximum of 50 dB. With test values in the wrong order
    // the reader would raise the maximum, and the comparison would report the corrected number.
    cases.push_back(ModuleCase{
        "Losscontrol", TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolInit(psConfig, psMem, nullptr, kFs, kF, 2,
                                                                            piIccTalkers);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrol*>(pv));
        },
        "",
        // The reader raises a maximum below the minimum.
        {{"LossControlMinAtt", 6.0}, {"LossControlMaxAtt", 50.0}}});
    // One listener seat with one loudspeaker slot and one accumulation band:
    // the seat's microphone table and the group's point table (read under
    // their prefixes) then cover every microphone and every point.
    static const T_INT piNdgcListeners[] = {1};
    static T_INT piNdgcLsps[] = {3};
    // The seat has one loudspeaker, listed in the array above. The lists of a row are reached
    // through an array of pointers, one per row, although there is only one row here.
    static tTovixAlgCoreSpeechenhIccLspsForListener sNdgcSeat = {1, piNdgcLsps};
    static tTovixAlgCoreSpeechenhIccLspsForListener* ppsNdgcLsps[] = {&sNdgcSeat};
    // The tables with index 4 and 5 show one seat and one group at a time, and this case cannot
    // move the view. One seat, one slot and one band therefore have to be all there is: the points
    // are 1 * 1 * 2 = 2. Layouts with several groups have a test of their own below.
    cases.push_back(ModuleCase{
        "Ndgc", TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psMem, nullptr, ppsNdgcLsps, 2, 256, 129, kFs,
                                                             kF, 1, piNdgcListeners, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEqNDGC*>(pv));
        },
        "",
        // The counts size the writer's arrays; the music part is read only
        // when enabled; each minimum of a pair stays below its maximum.
        {{"NDGCNumAccumulationBands", 1},
         {"NDGCNumMelBands", 1},
         {"NDGCNumMappingPoints", 2},
         {"NDGCbEnabledMDGC", 1},
         {"NDGCMDGCMusicHystLevelMaxdB", 5},
         {"NDGCMDGCMusicHystLevelMindB", -7},
         {"NDGCMDGCMusicLevelMaxdB", -2},
         {"NDGCMDGCMusicLevelMindB", -30},
         {"NDGCMDGCGainMaxdB", 15},
         {"NDGCMDGCGainMindB", -12},
         // The writer's microphone count (it sizes the seat's list), an
         // index within the two microphone inputs, a band below its upper
         // limit.
         {"ListenerRow%dPos%dNumMicrophones", 1},
         {"%pMicrophone%d", 1},
         {"NDGCCutoffFrequencyLow%d", 300},
         {"NDGCCutoffFrequencyHigh%d", 2000}},
        {{4, "ListenerRow0Pos0"}, {5, "NDGCRow0Pos0Loudspeaker0AccBand0"}}});
    cases.push_back(ModuleCase{
        "Splitter", TovixAlgCoreSpeechenhIccSplitterEqSplitterGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The four loudspeakers and the two rows match the talker and listener arrays above.
            // The null pointers are connections to other parts of the ICC that writing and reading
            // settings do not need.
            return TovixAlgCoreSpeechenhIccSplitterEqSplitterInit(psConfig, psMem, nullptr, nullptr, nullptr, 129, kFs,
                                                                 kF, 4, 2, piIccTalkers, piIccListeners);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqSplitterFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEqSplitter*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "Fseqcomb", TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqFseqcombInit(psConfig, psMem, nullptr, 2, piIccTalkers, 256, 129,
                                                                 kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEqFseqcomb*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "Aeqc", TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Called with the same arguments as the combination it belongs to; as a module of its
            // own it is made without its owner, and its keys have no prefix either way.
            return TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcInit(psConfig, psMem, nullptr, 2, piIccTalkers, 256,
                                                                     129, kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqc*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "Eqbfs", TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsInit(psConfig, psMem, nullptr, 2, piIccTalkers, 256,
                                                                      129, kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfs*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "Freqeq", TovixAlgCoreSpeechenhIccSplitterEqFreqeqGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(psConfig, psMem, nullptr, kF, kFs, 3, 129, 256);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEqFreqeq*>(pv));
        },
        // The per-loudspeaker switches exist with the magnitude equaliser.
        "", {{"EnabledMagnitudeEq", 1}}});
    // The phase equaliser's switches exist with the phase part.
    static tTovixAlgCoreConfig sPhaseEqOn;
    cases.push_back(ModuleCase{
        "FreqeqPhase", TovixAlgCoreSpeechenhIccSplitterEqFreqeqGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer has the phase part from the start, the reader only if the file says so.
            // The entry is static and is filled anew for each writer, so its content does not
            // depend on earlier calls.
            return TovixAlgCoreSpeechenhIccSplitterEqFreqeqInit(
                bWriter ? oneKey(&sPhaseEqOn, "EnabledPhaseEq", "1") : psConfig, psMem, nullptr, kF, kFs, 3, 129, 256);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqFreqeqFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEqFreqeq*>(pv));
        },
        "", {}});
    // Writer and reader look at listener seat (1, 0) and talker seat (1, 2):
    // their lists are read under the seats' prefixes; the entries stay
    // within the four loudspeakers and the one listener seat of row 1.
    cases.push_back(ModuleCase{
        "Splittereq", TovixAlgCoreSpeechenhIccSplitterEqGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            tTovixAlgCoreSpeechenhIccSplitterEq* ps = TovixAlgCoreSpeechenhIccSplitterEqInit(
                psConfig, psMem, nullptr, kF, kFs, 256, 129, 2, 4, 2, piIccTalkers, piIccListeners, 1);
            if (ps != nullptr)
            {
                // The first flag tells listener seats (false) from talker seats (true). Listener
                // row 1 has a single seat, position 0, and talker row 1 has three, of which
                // position 2 is the last. Table 4 then shows the list of the first seat and table
                // 5 that of the second.
                TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(ps, false, 1, 0, false, nullptr, 0);
                // Both sides make the same selection after init. Without it the comparison could
                // look at different seats of writer and reader, or at none.
                TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(ps, true, 1, 2, false, nullptr, 0);
            }
            return ps;
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEq*>(pv));
        },
        "",
        {{"%pLoudspeaker%d", 3}, {"%pListener%dRow", 1}, {"%pListener%dPos", 0}},
        {{4, "ListenerRow1Pos0"}, {5, "TalkerRow1Pos2"}}});
    // The loudspeaker decorrelation and its branches (2 loudspeakers, 129
    // subbands).  Values that the readers check against their neighbours
    // (increasing band limits, gains summing to at most 1) are fixed.
    cases.push_back(ModuleCase{
        "Decorr", TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The owner of the branches that follow. It is made with the same 2 loudspeakers and
            // 129 subbands as they are, and each branch appears again as a case of its own, so its
            // keys are tried alone and not only through the owner.
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrInit(psConfig, psMem, nullptr, 2, 256, 129, kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFree(static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorr*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "DecorrNonlin", TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinInit(psConfig, psMem, nullptr, 2, 256, 129, kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrNonlinFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorrNonlin*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "DecorrVadNoiseest", TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestInit(psConfig, psMem, nullptr, 2, 129, kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseest*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "DecorrNoisegen", TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Takes the transform length in addition to the number of subbands, unlike the noise
            // estimation in the case before. The two numbers belong together: 256 / 2 + 1 = 129.
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenInit(psConfig, psMem, nullptr, 2, 256, 129, kFs,
                                                                        kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegen*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "DecorrFreqshiftbasic", TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicInit(psConfig, psMem, nullptr, 2, 256, 129,
                                                                              kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasic*>(pv));
        },
        "", {{"FreqShiftPMShiftFreqLimitLsp%dPMSbb%d", 1000.0}}});
    cases.push_back(ModuleCase{
        "DecorrFreqshift", TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftInit(psConfig, psMem, nullptr, 2, 256, 129, kFs,
                                                                         kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshift*>(pv));
        },
        "", {{"PMShiftFreqLimitLsp%dPMSbb%d", 1000.0}}});
    cases.push_back(ModuleCase{
        "DecorrMixer", TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The three branch gains are fixed at 0.25 each, which adds up to 0.75 and stays under
            // the permitted sum of 1. Larger test values would be scaled or refused by the check
            // and come back changed.
            return TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerInit(psConfig, psMem, nullptr, 1, 1, 1, 2, 256, 129,
                                                                     kFs, kF);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerFree(
                static_cast<tTovixAlgCoreSpeechenhIccSplitterEqDecorrMixer*>(pv));
        },
        "",
        {{"DecorrelationFrequencyMaxLsp%dMSbb%d", 1000.0},
         {"DecorrelationGainFreqshiftLsp%d", 0.25},
         {"DecorrelationGainNonlinLsp%d", 0.25},
         {"DecorrelationGainNoiseLsp%d", 0.25}}});
    cases.push_back(ModuleCase{
        "Couplfac", TovixAlgCoreSpeechenhIccCouplfacGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccCouplfacInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 2, 3);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccCouplfacFree(static_cast<tTovixAlgCoreSpeechenhIccCouplfac*>(pv)); },
        "FCCouplFac", {}});
    cases.push_back(ModuleCase{
        "CouplfacTest", TovixAlgCoreSpeechenhIccCouplfacTestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Pre and post window are fixed to 15 and 5, which init accepts as they are. The
            // prefix is the same as in the case before, since both modules read keys of the
            // FCCouplFac group.
            return TovixAlgCoreSpeechenhIccCouplfacTestInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 2, 3);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccCouplfacTestFree(static_cast<tTovixAlgCoreSpeechenhIccCouplfacTest*>(pv));
        },
        "FCCouplFac",
        // Windows within their maxima (init would repair them).
        {{"TimePre", 15.0}, {"TimePost", 5.0}}});
    cases.push_back(ModuleCase{
        "Fctest", TovixAlgCoreSpeechenhIccFctestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The memory root and the list are passed on; everything about the shared ICC is
            // hidden in makeFctest. The matching freeFctest must be used for destroying, because
            // it keeps the count.
            return makeFctest(psMem, psConfig);
        },
        // The reset timer serves references loaded from files only: with
        // loading off (a shape switch here) init clears it.
        freeFctest, "", {{"FCTestUseResetTimer", 0.0}}});
    cases.push_back(ModuleCase{
        "Feedbcanc", TovixAlgCoreSpeechenhIccFeedbcancGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccFeedbcancInit(psConfig, psMem, nullptr, nullptr, nullptr, 256, 129, kFs, kF,
                                                         2, 3);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccFeedbcancFree(static_cast<tTovixAlgCoreSpeechenhIccFeedbcanc*>(pv)); },
        "", {}});
    cases.push_back(ModuleCase{
        "CombCanc", TovixAlgCoreSpeechenhIccCombCancGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccCombCancInit(psConfig, psMem, nullptr, nullptr, 256, 129, kFs, kF, 2, 3, 2);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccCombCancFree(static_cast<tTovixAlgCoreSpeechenhIccCombCanc*>(pv)); },
        "", {}});
    cases.push_back(ModuleCase{
        "Feedbackest", TovixAlgCoreSpeechenhIccFeedbackestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The whole feedback estimation with 2 microphones, 2 loudspeakers and 2 references as
            // plain counts. Its parts have cases of their own, so what is tried here is the table
            // of the top module, with its switches.
            return TovixAlgCoreSpeechenhIccFeedbackestInit(psMem, nullptr, psConfig, 256, 129, kFs, kF, 2, 2, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccFeedbackestFree(static_cast<tTovixAlgCoreSpeechenhIccFeedbackest*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "ResidualFeedback", TovixAlgCoreSpeechenhIccResidualFeedbackGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The number of points for the line fit, 4, is below its maximum of 10, and both
            // additive corrections are negative. The init has no canceller to take responses from,
            // as the two null pointers show, so the adaptive estimation has to be off.
            return TovixAlgCoreSpeechenhIccResidualFeedbackInit(psConfig, psMem, nullptr, nullptr, nullptr, 256, 129,
                                                                kFs, kF, 2, 2, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccResidualFeedbackFree(static_cast<tTovixAlgCoreSpeechenhIccResidualFeedback*>(pv));
        },
        "",
        // Without the canceller's responses there is no adaptive estimation;
        // counts and corrections inside what init keeps.
        {{"ResFeedbEnabledParameterEstimation", 0},
         {"ResFeedbNumUpdatedSubbandsPerFrameAndIr", 16},
         {"ResFeedbNumLineFittingPointsMax", 10},
         {"ResFeedbNumLineFittingPoints", 4},
         {"ResFeedbOverestFixedPredlayAdditive", -2.0},
         {"ResFeedbOverestAdaptPredlayAdditive", -3.0},
         {"FCImpRespSubsamplingFactor", 2}}});
    cases.push_back(ModuleCase{
        "Distmeas", TovixAlgCoreCommonDistmeasGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // This init takes the settings as an argument, which lets the test hand over a list of
            // its own. The dimension 3 and at least one active algorithm are required for the
            // module to be made at all.
            return TovixAlgCoreCommonDistmeasInitWith(psMem, nullptr, psConfig, kF, kFs, 4);
        },
        [](void* pv) { TovixAlgCoreCommonDistmeasFree(static_cast<tTovixAlgCoreCommonDistmeas*>(pv)); }, "DISTMEAS",
        // Settings init refuses (no algorithm, no noise estimation) and a
        // band that the band-pass design accepts.
        {{"iNumDim", 3},
         {"bNoiseestimationEnabled", 1},
         {"bLevelAlgorithmEnabled", 1},
         {"bGpsAlgorithmEnabled", 1},
         {"fBiquadBandpassCutoffLow", 300.0},
         {"fBiquadBandpassCutoffHigh", 8000.0}}});
    cases.push_back(ModuleCase{
        "Histogram", TovixAlgCoreCommonHistogramGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonHistogramInit(psMem, nullptr, psConfig, "RrHist", "RR durations", kF, kFs, 1,
                                                   "RR in s", 8, 2000, 100, 2.0f, 0.25f, 0.0125f);
        },
        [](void* pv) { TovixAlgCoreCommonHistogramFree(static_cast<tTovixAlgCoreCommonHistogram*>(pv)); }, "RrHist",
        {}});
    cases.push_back(ModuleCase{
        "Snrest", TovixAlgCoreCommonSnrestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // This module adds its own name to "Acs", so its keys start with AcsSnrest. The
            // calculation part in the next case is given the complete prefix and adds nothing.
            return TovixAlgCoreCommonSnrestInit(psMem, nullptr, psConfig, kF, 2, kFs, "Acs");
        },
        [](void* pv) { TovixAlgCoreCommonSnrestFree(static_cast<tTovixAlgCoreCommonSnrest*>(pv)); }, "AcsSnrest",
        {{"iFftOrder", 256}}});
    cases.push_back(ModuleCase{
        "SnrestCalc", TovixAlgCoreCommonSnrestCalcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonSnrestCalcInit(psMem, nullptr, psConfig, kF, 2, kFs, 129, "AcsSnrest");
        },
        [](void* pv) { TovixAlgCoreCommonSnrestCalcFree(static_cast<tTovixAlgCoreCommonSnrestCalc*>(pv)); },
        "AcsSnrest", {}});
    // The signal generator's sources.
    cases.push_back(ModuleCase{
        "SiggenSingen", TovixAlgCoreCommonSiggenSingenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Three channels, so the per-channel keys of the sine source have three rows. The
            // empty text after the name is the owner's prefix, which leaves SiggenSingen alone in
            // front of the keys.
            return TovixAlgCoreCommonSiggenSingenInit(psMem, nullptr, psConfig, "SiggenSingen", "", kF, kFs, 3);
        },
        [](void* pv) { TovixAlgCoreCommonSiggenSingenFree(static_cast<tTovixAlgCoreCommonSiggenSingen*>(pv)); },
        "SiggenSingen", {}});
    cases.push_back(ModuleCase{
        "SiggenDcgen", TovixAlgCoreCommonSiggenDcgenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonSiggenDcgenInit(psMem, nullptr, psConfig, "SiggenDcgen", "", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonSiggenDcgenFree(static_cast<tTovixAlgCoreCommonSiggenDcgen*>(pv)); },
        "SiggenDcgen", {}});
    cases.push_back(ModuleCase{
        "SiggenTriggen", TovixAlgCoreCommonSiggenTriggenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonSiggenTriggenInit(psMem, nullptr, psConfig, "SiggenTriggen", "", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonSiggenTriggenFree(static_cast<tTovixAlgCoreCommonSiggenTriggen*>(pv)); },
        "SiggenTriggen", {}});
    cases.push_back(ModuleCase{
        "SiggenChirpgen", TovixAlgCoreCommonSiggenChirpgenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The mode is a text the module has to recognise. "linear recursive" is given for
            // every channel, since a text invented by the fixture would be refused and the old
            // mode kept.
            return TovixAlgCoreCommonSiggenChirpgenInit(psMem, nullptr, psConfig, "SiggenChirpgen", "", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonSiggenChirpgenFree(static_cast<tTovixAlgCoreCommonSiggenChirpgen*>(pv)); },
        "SiggenChirpgen", {}, {}, nullptr, {{"piMode%d", "linear recursive"}}});
    cases.push_back(ModuleCase{
        "SiggenColoredNoisegen", TovixAlgCoreCommonSiggenColoredNoisegenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer starts from a small design (the sizes are written
            // as they are and shape the reader).
            tTovixAlgCoreConfig* psSizes =
                bWriter ? writerConfig("SiggenColorednoisegeniFftOrderSupPoints = 1024\r\n"
                                       "SiggenColorednoisegeniFilterLength = 64\r\n"
                                       "SiggenColorednoisegeniNumSuppoints = 3\r\n")
                        : nullptr;
            // The sizes the writer starts from, 1024, 64 and 3, shape its arrays and are written
            // to the file unchanged. The reader begins without them and has to build the same
            // arrays from what the file says.
            void* pv = TovixAlgCoreCommonSiggenColoredNoisegenInit(psMem, nullptr, bWriter ? psSizes : psConfig,
                                                                   "SiggenColorednoisegen", "", kF, kFs, 2);
            TovixAlgCoreConfigFree(psSizes);
            return pv;
        },
        [](void* pv) {
            TovixAlgCoreCommonSiggenColoredNoisegenFree(static_cast<tTovixAlgCoreCommonSiggenColoredNoisegen*>(pv));
        },
        "SiggenColorednoisegen", {}});
    cases.push_back(ModuleCase{
        "NerveSiggen", TovixAlgCoreCommonNerveSiggenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonNerveSiggenInit(psMem, nullptr, psConfig, "Nervesiggen", "", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonNerveSiggenFree(static_cast<tTovixAlgCoreCommonNerveSiggen*>(pv)); },
        "Nervesiggen", {}});
    // The wave reader, under its owner's key prefix: the file names come
    // back as written (relative names, an empty common path; the files need
    // not exist); the loop section as the file gives it (no file is long
    // enough for it to be set).
    cases.push_back(ModuleCase{
        "Wavreader", TovixAlgCoreCommonWavreaderGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The name "Gen" and the module's own "Wavreader" make the prefix. As no wave file
            // needs to exist, the names are only carried through and compared as text.
            return TovixAlgCoreCommonWavreaderInit(psMem, nullptr, psConfig, "", "", "Gen", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonWavreaderFree(static_cast<tTovixAlgCoreCommonWavreader*>(pv)); },
        "GenWavreader", {}, {}, nullptr, {{"CommonPath", ""}}});
    // Trajectories of two sources with three and two points (the counts are
    // written as they are and shape the reader).
    cases.push_back(ModuleCase{
        "Trajectory", TovixAlgCoreCommonTrajectoryGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            tTovixAlgCoreConfig* psCounts = nullptr;
            QTemporaryFile file;
            // The file is opened only for the writer, as the condition is evaluated from the left.
            // If it cannot be opened, the counts stay null and the writer has the number of
            // positions init chooses itself.
            if (bWriter && file.open())
            {
                // Three positions for the first source and two for the second. Different counts
                // make sure that the reader uses each source's own number and not that of the
                // first for both.
                file.write("TrajectMovingSource0NumPos = 3\r\nTrajectMovingSource1NumPos = 2\r\n");
                file.close();
                psCounts = TovixAlgCoreConfigLoad(file.fileName().toUtf8().constData());
            }
            void* pv = TovixAlgCoreCommonTrajectoryInit(psMem, nullptr, bWriter ? psCounts : psConfig, "", "", "", kF,
                                                        kFs, 2);
            // Done after init, which has taken the counts over by then. For the reader the pointer
            // is null.
            TovixAlgCoreConfigFree(psCounts);
            return pv;
        },
        [](void* pv) { TovixAlgCoreCommonTrajectoryFree(static_cast<tTovixAlgCoreCommonTrajectory*>(pv)); },
        "Traject", {}});
    cases.push_back(ModuleCase{
        "Siggen", TovixAlgCoreCommonSiggenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCommonSiggenInit(psMem, nullptr, psConfig, "Siggen", "", kF, kFs, 2);
        },
        [](void* pv) { TovixAlgCoreCommonSiggenFree(static_cast<tTovixAlgCoreCommonSiggen*>(pv)); },
        "Siggen", {}});
    // The channel splitter of CTC post and its phone splitters (ctc_post.ini,
    // keys without prefix; the family's own keys and the chunk table round-
    // trip through its writer, tests/gui/ctc).
    cases.push_back(ModuleCase{
        "CtcPostChannelSplitter", TovixAlgCoreCtcPostChannelSplitterGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The band from 500 to 3500 Hz is handed over as an argument and is not read from the
            // file, so both sides must be called with the same limits.
            return TovixAlgCoreCtcPostChannelSplitterInit(psConfig, psMem, nullptr, kF, kFs, 2, 1, 256, 2, 500.0f,
                                                          3500.0f, 0, nullptr);
        },
        [](void* pv) {
            TovixAlgCoreCtcPostChannelSplitterFree(static_cast<tTovixAlgCoreCtcPostChannelSplitter*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "CtcPostPhoneChannelSplitter", TovixAlgCoreCtcPostPhoneChannelSplitterGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCtcPostPhoneChannelSplitterInit(psConfig, psMem, nullptr, 256, kF, 1, 2, 2, kFs, 500.0f,
                                                               3500.0f);
        },
        [](void* pv) {
            TovixAlgCoreCtcPostPhoneChannelSplitterFree(static_cast<tTovixAlgCoreCtcPostPhoneChannelSplitter*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "CtcPostChunkBasedPhoneSplitter", TovixAlgCoreCtcPostChunkBasedPhoneSplitterGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCtcPostChunkBasedPhoneSplitterInit(psConfig, psMem, nullptr, 256, kF, 1, 2, kFs, 0,
                                                                  nullptr);
        },
        [](void* pv) {
            TovixAlgCoreCtcPostChunkBasedPhoneSplitterFree(
                static_cast<tTovixAlgCoreCtcPostChunkBasedPhoneSplitter*>(pv));
        },
        "", {}});
    // One record of the chunk table of both CTC families, its keys under its
    // own index.
    cases.push_back(ModuleCase{
        "CtcChunk", TovixAlgCoreCtcChunkGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Reads one record by its index. Index 3 leads to keys that start with Chunk3, and the
            // prefix of this case has to name the same number. With a null list, as for the
            // writer, the record has its default content.
            return TovixAlgCoreCtcChunkRead(psMem, psConfig, 3, 256, kFs);
        },
        [](void* pv) {
            tTovixAlgCoreCtcChunk* ps = static_cast<tTovixAlgCoreCtcChunk*>(pv);
            // This free function wants the address of the pointer, hence the local variable in
            // between. Passing the address of pv itself would not fit the type.
            TovixAlgCoreCtcChunkFree(nullptr, &ps);
        },
        "Chunk3", {}});
    // The combiner of CTC pre and its children (ctc_pre.ini, keys without
    // prefix; the family's own keys and the chunk table round-trip through
    // its writer, tests/gui/ctc).
    cases.push_back(ModuleCase{
        "CtcPreCombDelayCorrection", TovixAlgCoreCtcPreCombDelayCorrectionGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // All limits of the delay search are arguments and thus equal on both sides. Only what
            // the table declares is written and compared.
            return TovixAlgCoreCtcPreCombDelayCorrectionInit(psConfig, psMem, nullptr, kF, kFs, 2, 1, 2, 256, 500.0f,
                                                             3500.0f, -2.99f, 2.0f, 500.0f, 50.0f, 0, nullptr);
        },
        [](void* pv) {
            TovixAlgCoreCtcPreCombDelayCorrectionFree(static_cast<tTovixAlgCoreCtcPreCombDelayCorrection*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "CtcPreDelayEst", TovixAlgCoreCtcPreCombDelayCorrectionDelayEstGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCtcPreCombDelayCorrectionDelayEstInit(psConfig, nullptr, psMem, kF, kFs, 256, 2, 3, 20,
                                                                     -2.99f, 2.0f, 500.0f, 6);
        },
        [](void* pv) {
            TovixAlgCoreCtcPreCombDelayCorrectionDelayEstFree(
                static_cast<tTovixAlgCoreCtcPreCombDelayCorrectionDelayEst*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "CtcPreSigAlign", TovixAlgCoreCtcPreCombDelayCorrectionSigAlignGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCtcPreCombDelayCorrectionSigAlignInit(psConfig, psMem, nullptr, kF, kFs, 256, 2, 1, 2,
                                                                     500.0f, 50.0f);
        },
        [](void* pv) {
            TovixAlgCoreCtcPreCombDelayCorrectionSigAlignFree(
                static_cast<tTovixAlgCoreCtcPreCombDelayCorrectionSigAlign*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "CtcPreSignalCombination", TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The last three numbers, 3, 20 and 6, repeat those the delay estimation got above.
            // The parts are made here one by one, so nothing but equal arguments keeps their sizes
            // in agreement.
            return TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationInit(psConfig, psMem, nullptr, 256, kF, kFs, 2,
                                                                              1, 2, 3, 20, 6);
        },
        [](void* pv) {
            TovixAlgCoreCtcPreCombDelayCorrectionSignalCombinationFree(
                static_cast<tTovixAlgCoreCtcPreCombDelayCorrectionSignalCombination*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "CtcPreChunkBasedPhoneCombiner", TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerInit(psConfig, psMem, nullptr, 256, kF,
                                                                                    2, 1, kFs, 0, nullptr);
        },
        [](void* pv) {
            TovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombinerFree(
                static_cast<tTovixAlgCoreCtcPreCombDelayCorrectionChunkBasedPhoneCombiner*>(pv));
        },
        "", {}});
    // The measurements (measrec.ini, keys without prefix).
    cases.push_back(ModuleCase{
        "MeasComplexity", TovixAlgCoreMeasrecMeasComplexityGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The variant of init that takes a list instead of opening measrec.ini. The module's
            // other entry is tried in the test of the whole measurement top further down.
            return TovixAlgCoreMeasrecMeasComplexityInitFrom(psMem, nullptr, kFs, kF, psConfig);
        },
        [](void* pv) {
            TovixAlgCoreMeasrecMeasComplexityFree(static_cast<tTovixAlgCoreMeasrecMeasComplexity*>(pv));
        },
        "",
        // Counts within their maximum (NumCyclesMax and NumTapsFIRMax keep theirs).
        {{"NumCyclesFFT", 3}, {"NumCyclesFIR", 4}, {"NumCyclesISQRT", 5}, {"NumCyclesDIV", 6}, {"NumTapsFIR", 7}}});
    cases.push_back(ModuleCase{
        "MeasImpres", TovixAlgCoreMeasrecMeasImpresGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreMeasrecMeasImpresInit(psMem, nullptr, kFs, kF, 1, 1, 1, 1, nullptr, psConfig);
        },
        [](void* pv) { TovixAlgCoreMeasrecMeasImpresFree(static_cast<tTovixAlgCoreMeasrecMeasImpres*>(pv)); }, "",
        {}});
    cases.push_back(ModuleCase{
        "Meas", TovixAlgCoreMeasrecMeasGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The description of the channels is a local variable, so init has to be finished with
            // it on return. One channel each is given for the first and the third kind.
            const tTovixAlgCoreMeasrecChannels channels = {1, 0, 1, 0, nullptr};
            return TovixAlgCoreMeasrecMeasInitFrom(psMem, nullptr, nullptr, kF, kFs, &channels, psConfig);
        },
        [](void* pv) { TovixAlgCoreMeasrecMeasFree(static_cast<tTovixAlgCoreMeasrecMeas*>(pv)); }, "", {}});
    // The mixer (mixer.ini) with every input group and output kind and the
    // generator; it always starts active.
    cases.push_back(ModuleCase{
        "Mixer", TovixAlgCoreMixerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Every kind of input and output is present at least once, so no entry of the mixer's
            // tables is without rows. The active switch is fixed at 1, because a mixer starts
            // active whatever the file says.
            return TovixAlgCoreMixerInitFrom(psMem, nullptr, kF, kFs, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, psConfig);
        },
        [](void* pv) { TovixAlgCoreMixerFree(static_cast<tTovixAlgCoreMixer*>(pv)); }, "", {{"bMixerActive", 1}}});
    // ICC pre-processing and its children, post-processing, phone
    // post-processing.  Fixed: the settings whose reading path depends on
    // others (enables a measure needs, block times, counts that size arrays,
    // the gain range).
    static const T_INT piRefInternal[2] = {1, 1};
    cases.push_back(ModuleCase{
        "Sigana", TovixAlgCoreSpeechenhIccSiganaGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The module writes its results into a record that somebody else owns. The test
            // creates it here with new, filled with zeros, and the destroy function has to delete
            // it.
            return TovixAlgCoreSpeechenhIccSiganaInit(psConfig, psMem, nullptr,
                                                      new tTovixAlgCoreSpeechenhIccSiganaResults(), "Sigana mic",
                                                      "Signal analysis microphone", 2, kFs, kF, 0);
        },
        [](void* pv) {
            auto* ps = static_cast<tTovixAlgCoreSpeechenhIccSigana*>(pv);
            // The pointer to the results is read before the module is freed, since it is stored in
            // the module. The record is deleted last, when nothing refers to it any more.
            tTovixAlgCoreSpeechenhIccSiganaResults* psResults = ps->psResults;
            TovixAlgCoreSpeechenhIccSiganaFree(ps);
            delete psResults;
        },
        "Mic",
        {{"EnabledPreprocSignalAna%pMinMax", 1},
         {"EnabledPreprocSignalAna%pMagnitudeEst", 1},
         {"EnabledPreprocSignalAna%pCrestFac", 1},
         {"EnabledPreprocSignalAna%pClipping", 1},
         {"EnabledPreprocSignalAna%pNoiseEst", 1},
         {"EnabledPreprocSignalAna%pVAD", 1},
         {"SignalAna%pMinAndMaxTrackingResolutionTime", 0.1},
         {"SignalAna%pMinAndMaxTrackingTime", 4},
         {"SignalAna%pClippingTrackingResolutionTime", 0.1},
         {"SignalAna%pClippingTrackingTime", 4}}});
    cases.push_back(ModuleCase{
        "Calibration", TovixAlgCoreSpeechenhIccCalibrationGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Needs a results record of its own, as the signal analysis does. The single reference
            // group and microphone 0 are within the counts given to init for any test.
            return TovixAlgCoreSpeechenhIccCalibrationInit(psMem, nullptr, psConfig,
                                                           new tTovixAlgCoreSpeechenhIccSiganaResults(), 2, kFs, kF,
                                                           33, 0);
        },
        [](void* pv) {
            auto* ps = static_cast<tTovixAlgCoreSpeechenhIccCalibration*>(pv);
            tTovixAlgCoreSpeechenhIccSiganaResults* psResults = ps->psResults;
            TovixAlgCoreSpeechenhIccCalibrationFree(ps);
            delete psResults;
        },
        "",
        {{"PreProcCalibrationNumReferenceGroups", 1}, {"PreProcCalibrationGroupMicrophone%d", 0}}});
    // Two arrays with one microphone each use the two microphones passed to init, and each forms
    // one beam. The table with index 2 belongs to the embedded beamformer, which reads its keys
    // under IccPreProcBeam instead of no prefix.
    cases.push_back(ModuleCase{
        "IccFixedbf", TovixAlgCoreSpeechenhIccFixedbfGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccFixedbfInit(psMem, nullptr, psConfig, 256, 129, kFs, kF, 2, 2);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccFixedbfFree(static_cast<tTovixAlgCoreSpeechenhIccFixedbf*>(pv)); },
        "",
        {{"PreprocFixedbfNumArrays", 2}, {"FixedbfNumMicPerArray%d", 1}, {"%pFixedbfNumBeamsPerArray%d", 1}},
        {{2, "IccPreProcBeam"}}});
    cases.push_back(ModuleCase{
        "Preproc", TovixAlgCoreSpeechenhIccPreprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The writer, as the reader, without the beamformer (whose run
            // switch is then in neither).
            tTovixAlgCoreConfig* psParts = bWriter ? writerConfig("EnabledBeamform = false\r\n") : nullptr;
            // Two results records, one for the microphones and one for the references. Both are
            // made in the argument list and are known afterwards only through the module, which is
            // why the destroy function looks them up there.
            void* pv = TovixAlgCoreSpeechenhIccPreprocInit(psMem, nullptr, bWriter ? psParts : psConfig,
                                                           new tTovixAlgCoreSpeechenhIccSiganaResults(),
                                                           new tTovixAlgCoreSpeechenhIccSiganaResults(), 256, 129, kF,
                                                           kFs, 2, 2, 1, 1, 1, 1, piRefInternal);
            TovixAlgCoreConfigFree(psParts);
            return pv;
        },
        [](void* pv) {
            auto* ps = static_cast<tTovixAlgCoreSpeechenhIccPreproc*>(pv);
            // Both pointers are saved before the module is freed and deleted after it. Reading
            // them later would mean reading freed memory.
            tTovixAlgCoreSpeechenhIccSiganaResults* psMic = ps->psMicAnalysis;
            tTovixAlgCoreSpeechenhIccSiganaResults* psRef = ps->psRefAnalysis;
            TovixAlgCoreSpeechenhIccPreprocFree(ps);
            delete psMic;
            delete psRef;
        },
        "",
        {{"EnabledPhonesigenh", 1},
         {"EnabledBeamform", 0},
         {"HighpassMicNumBiquads", 1},
         {"HighpassRefNumBiquads", 1},
         {"HighpassPhoneNumBiquads", 1},
         {"PreEmphaseNumBiquads", 1},
         // One reference input: every reference output maps to it.
         {"PreProcRefSigSelFbEcRefOut%dInMap", 0},
         {"PreProcRefSigSelMusicRefOut%dInMap", 0}}});
    cases.push_back(ModuleCase{
        "PostPreproc", TovixAlgCoreSpeechenhIccPostprocPreprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPostprocPreprocInit(psMem, nullptr, psConfig, 256, 129, kF, kFs, 2, 1, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPostprocPreprocFree(static_cast<tTovixAlgCoreSpeechenhIccPostprocPreproc*>(pv));
        },
        "",
        {{"NumBiquadsHighpassMic", 1}}});
    // The gain range from -40 to 40 dB holds every gain the fixture sets, and a maximum delay of
    // 10 is kept as given. Gains outside their range would be limited after reading.
    cases.push_back(ModuleCase{
        "Postproc", TovixAlgCoreSpeechenhIccPostprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPostprocInit(psMem, nullptr, psConfig, 256, 129, kF, 2, kFs, 1, 1, 1);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccPostprocFree(static_cast<tTovixAlgCoreSpeechenhIccPostproc*>(pv)); },
        "",
        {{"PostprocMaxGain", 40}, {"PostprocMinGain", -40}, {"PostprocMaxDelay", 10}}});
    cases.push_back(ModuleCase{
        "Phonepostproc", TovixAlgCoreSpeechenhIccPhonepostprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonepostprocInit(psMem, nullptr, psConfig, kF, kFs, 256, 1, 1, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonepostprocFree(static_cast<tTovixAlgCoreSpeechenhIccPhonepostproc*>(pv));
        },
        "",
        {}});
    // ICC phone signal enhancement and its parts.
    cases.push_back(ModuleCase{
        "Phonesigenh", TovixAlgCoreSpeechenhIccPhonesigenhGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonesigenhInit(psMem, nullptr, psConfig, kF, kFs, 33, 2, 2);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccPhonesigenhFree(static_cast<tTovixAlgCoreSpeechenhIccPhonesigenh*>(pv)); },
        "", {}});
    cases.push_back(ModuleCase{
        "PhoneMixer", TovixAlgCoreSpeechenhIccPhonesigenhMixerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Prefix "Mixer" is the module's own and does not come from an argument. The initial
            // state is fixed to 0, one that exists with any layout.
            return TovixAlgCoreSpeechenhIccPhonesigenhMixerInit(psMem, nullptr, psConfig, kF, kFs, 2, 2, 33);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhMixerFree(static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhMixer*>(pv));
        },
        "Mixer", {{"InitialState", 0}}});
    cases.push_back(ModuleCase{
        "PhoneSpatialProc", TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcInit(psMem, nullptr, psConfig, kF, kFs, 33, 2, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhSpatialProcFree(
                static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhSpatialProc*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "PhoneStatedet", TovixAlgCoreSpeechenhIccPhonesigenhStatedetGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The two null pointers stand for the parent and for the connection to another part of
            // the phone enhancement. The detection then runs on its own, which is enough for its
            // settings.
            return TovixAlgCoreSpeechenhIccPhonesigenhStatedetInit(psMem, nullptr, psConfig, nullptr, kF, kFs, 33, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetFree(static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhStatedet*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "PhoneVad", TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadInit(psMem, nullptr, psConfig, kF, kFs, 33, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetVadFree(
                static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVad*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "PhoneVaana", TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaInit(psMem, nullptr, psConfig, kF, kFs, 33, 2,
                                                                        nullptr);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetVaanaFree(
                static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhStatedetVaana*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "PhoneNoiseana", TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaInit(psMem, nullptr, psConfig, kF, kFs, 33, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseanaFree(
                static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhStatedetNoiseana*>(pv));
        },
        "", {}});
    cases.push_back(ModuleCase{
        "PhoneStateana", TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaInit(psMem, nullptr, psConfig, nullptr, kF, kFs,
                                                                           33, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccPhonesigenhStatedetStateanaFree(
                static_cast<tTovixAlgCoreSpeechenhIccPhonesigenhStatedetStateana*>(pv));
        },
        "", {}});
    // Four microphones, rows of 2 and 3 talkers, two loudspeakers: the
    // mixer's numbers take values its checks keep, and every input is
    // switched off (the default is on).
    static const T_INT kAddoutTalkers[2] = {2, 3};
    // The fixed numbers are the last valid ones: microphone 3 of four, row 1 of two, position 2 of
    // the three talkers in that row, loudspeaker 1 of two. One higher in any of them would be out
    // of range.
    ModuleCase addoutput{
        "Addoutput", TovixAlgCoreSpeechenhIccAddoutputGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccAddoutputInit(psMem, nullptr, psConfig, 256, 129, kFs, kF, 0, 1, 4, 2,
                                                         kAddoutTalkers, 2, 2, 1, nullptr);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccAddoutputFree(static_cast<tTovixAlgCoreSpeechenhIccAddoutput*>(pv)); },
        "",
        {{"AddOutSelectionMicNumber%s%dIn%d", 3},
         {"AddOutSelectionTalkerRow%s%dIn%d", 1},
         {"AddOutSelectionTalkerPos%s%dIn%d", 2},
         {"AddOutSelectionLspNumber%s%dIn%d", 1}}};
    // The switch is given as text and applies to all outputs and inputs. Since it is on by
    // default, "false" is the value that shows it was read.
    addoutput.texts = {{"AddOutActive%s%dIn%d", "false"}};
    cases.push_back(addoutput);
    cases.push_back(ModuleCase{
        "SpeakerSep", TovixAlgCoreSpeechenhIccAddoutputSpeakerSepGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccAddoutputSpeakerSepInit(psMem, nullptr, psConfig, 129, kFs, kF, 3);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccAddoutputSpeakerSepFree(static_cast<tTovixAlgCoreSpeechenhIccAddoutputSpeakerSep*>(pv));
        },
        "SpeakerSep",
        {}});
    // Breathing-mask stages (the mask itself reads its own file: see below).
    cases.push_back(ModuleCase{
        "BreathmaskPreproc", TovixAlgCoreSpeechenhBreathmaskPreprocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The second pair, 32 and 24000, is half the frame shift and half the sample rate, so
            // both describe frames of the same length: 64 / 48000 = 32 / 24000 = 1.33 ms.
            return TovixAlgCoreSpeechenhBreathmaskPreprocInit(psMem, nullptr, psConfig, 256, 129, kF, kFs, kF / 2,
                                                              kFs / 2, 1, 2, 1, 1, 0, 1, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskPreprocFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskPreproc*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskSigenh", TovixAlgCoreSpeechenhBreathmaskSigenhGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskSigenhInit(psMem, nullptr, psConfig, kF, kFs, 256, 129, 2, 2, 1, 1,
                                                             1, 1, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskSigenhFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskSigenh*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskEq", TovixAlgCoreSpeechenhBreathmaskSigenhEqGetType(),
        // Every equaliser built, so that their switches are written.
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // The lines are used by the writer only; the reader must switch the five equalisers on
            // from the file. Each line names one of them, and one left out would mean one group of
            // keys less in the file.
            return madeFrom("SigenhEqLspEnabled = true\r\nSigenhEqRadioinEnabled = true\r\n"
                            "SigenhEqRadiooutEnabled = true\r\nSigenhEqTtsEnabled = true\r\n"
                            "SigenhEqRecogEnabled = true\r\n",
                            psConfig, bWriter, [psMem](const tTovixAlgCoreConfig* psList) -> void* {
                                // This inner function receives whichever list madeFrom decided on,
                                // so writer and reader share one call of init with the same sizes.
                                // The memory root is captured by value and used before the outer
                                // lambda returns.
                                return TovixAlgCoreSpeechenhBreathmaskSigenhEqInit(psMem, nullptr, psList, kF, kFs, 2,
                                                                                   2, 1, 1, 1, 1, 129, 256);
                            });
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskSigenhEqFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskSigenhEq*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskMixer", TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The counts of channels differ between the kinds, 2, 1, 1, 2 and 1, so an index that
            // runs over the wrong kind gives another number of rows.
            return TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerInit(psMem, nullptr, psConfig, kF, kFs, 2, 1, 1, 2, 1,
                                                                    129, 256);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskSigenhEqMixerFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskSigenhEqMixer*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskRadiosigenh", TovixAlgCoreSpeechenhBreathmaskRadiosigenhGetType(),
        // With the noise suppression, whose switch the table holds.
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // Enabling the suppression for the writer creates the part whose switch the table
            // describes. Its key must be in the file for the reader to create the same part.
            return madeFrom("SigenhRadiosigenhNoisesuppEnabled = true\r\n", psConfig, bWriter,
                            [psMem](const tTovixAlgCoreConfig* psList) -> void* {
                                return TovixAlgCoreSpeechenhBreathmaskRadiosigenhInit(psMem, nullptr, psList, kF, kFs,
                                                                                      129, 2);
                            });
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskRadiosigenhFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskRadiosigenh*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskBandwidthext", TovixAlgCoreSpeechenhBreathmaskBandwidthextGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskBandwidthextInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskBandwidthextFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskBandwidthext*>(pv));
        },
        "",
        {}});
    // Without codebook files the detection switches itself off after reading.
    cases.push_back(ModuleCase{
        "BreathmaskBreathdet", TovixAlgCoreSpeechenhBreathmaskBreathdetGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The active switch is fixed to off. Left on, the writer's table would say on while
            // the reader turns it off for lack of a codebook.
            return TovixAlgCoreSpeechenhBreathmaskBreathdetInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskBreathdetFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskBreathdet*>(pv));
        },
        "",
        {{"SigenhMicsigenhBreathdetActive", 0}}});
    cases.push_back(ModuleCase{
        "BreathmaskFeedbackest", TovixAlgCoreSpeechenhBreathmaskFeedbackestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The decay is given in dB/s and has to be negative; -40 means that the estimate falls
            // by 40 dB within a second. One fixed value serves every pair of loudspeaker and
            // microphone.
            return TovixAlgCoreSpeechenhBreathmaskFeedbackestInit(psMem, nullptr, psConfig, kF, kFs, 129, 2, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskFeedbackestFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskFeedbackest*>(pv));
        },
        "",
        // A decay (the test's rates are rises, which the check refuses).
        {{"SigenhMicsigenhFeedbackestDecayFactorLsp%dMic%d", -40.0}}});
    cases.push_back(ModuleCase{
        "BreathmaskNoisefeedbsupp", TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppInit(psMem, nullptr, psConfig, kF, kFs, 129, 2, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskNoisefeedbsuppFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskNoisefeedbsupp*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskSpecshift", TovixAlgCoreSpeechenhBreathmaskSpecshiftGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskSpecshiftInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskSpecshiftFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskSpecshift*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskSpeccomp", TovixAlgCoreSpeechenhBreathmaskSpeccompGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskSpeccompInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskSpeccompFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskSpeccomp*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskTtssigenh", TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhInit(psMem, nullptr, psConfig, kF, kFs, 129, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskSigenhTtssigenhFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskSigenhTtssigenh*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskMicsigenh", TovixAlgCoreSpeechenhBreathmaskMicsigenhGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskMicsigenhInit(psMem, nullptr, psConfig, kF, kFs, 256, 129, 2, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskMicsigenhFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskMicsigenh*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskPostproc", TovixAlgCoreSpeechenhBreathmaskPostprocGetType(),
        // With both gain controls, whose switches the table holds.
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool bWriter) -> void* {
            // Both gain controls are parts that exist only when enabled, so the writer needs them
            // from the start. The reader gets them from the two switches in the file.
            return madeFrom("PostprocAgcEnabled = true\r\nPostprocNdgcEnabled = true\r\n", psConfig, bWriter,
                            [psMem](const tTovixAlgCoreConfig* psList) -> void* {
                                return TovixAlgCoreSpeechenhBreathmaskPostprocInit(psMem, nullptr, psList, 256, 129,
                                                                                   kF, 2, 1, 1, kFs, 1, 0);
                            });
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskPostprocFree(static_cast<tTovixAlgCoreSpeechenhBreathmaskPostproc*>(pv));
        },
        "",
        {}});
    cases.push_back(ModuleCase{
        "BreathmaskGain", TovixAlgCoreSpeechenhBreathmaskPostprocGainGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhBreathmaskPostprocGainInit(psMem, nullptr, psConfig, kF, 2, 1, kFs);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhBreathmaskPostprocGainFree(
                static_cast<tTovixAlgCoreSpeechenhBreathmaskPostprocGain*>(pv));
        },
        "",
        {}});
    // The signal enhancement's modules of one seat, keys under the seat's
    // prefix.
    cases.push_back(ModuleCase{
        "SigenhPost", TovixAlgCoreSpeechenhIccSigenhCombpfPostGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The last two arguments, 1 and 2, are row and position of the seat. The module makes
            // its prefix from them, CombpfRow1Pos2, so they have to agree with the prefix of the
            // case; the following cases use the same seat.
            return TovixAlgCoreSpeechenhIccSigenhCombpfPostInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 3, 1, 1,
                                                                2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfPostFree(static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfPost*>(pv));
        },
        "CombpfRow1Pos2", {}});
    cases.push_back(ModuleCase{
        "SigenhHeadori", TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestInit(psMem, nullptr, psConfig, kF, kFs, 256,
                                                                              129, 2, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationestFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfHeadorientationest*>(pv));
        },
        // A band count every band of which has weight (the filterbank's check
        // keeps it).
        "CombpfRow1Pos2", {{"%pHeadOriEstNumMelBands", 12}}});
    // Three microphones of which the middle one is not used. The gap shows whether keys are
    // numbered by microphone or by a running count of those in use; both sides must do it the same
    // way.
    static T_BOOL pbSeatMicsUsed[] = {1, 0, 1};
    // The modules expect one list per output, reached through an array of pointers. There is a
    // single output here, so the array has one element.
    static T_BOOL* ppbSeatMicsUsed[] = {pbSeatMicsUsed};
    cases.push_back(ModuleCase{
        "SigenhMiccombDelay", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 3,
                                                                        1, 2, ppbSeatMicsUsed);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelayFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombDelay*>(pv));
        },
        "CombpfRow1Pos2", {}});
    cases.push_back(ModuleCase{
        "SigenhMiccombFixedbf", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // After the three microphones comes the number of those in use, 2, which has to match
            // the ones set in the list above. The trailing pair is again row 1, position 2.
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfInit(psConfig, psMem, nullptr, 256, 129, kFs, kF,
                                                                          3, 2, ppbSeatMicsUsed, 0, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbfFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombFixedbf*>(pv));
        },
        "CombpfRow1Pos2", {}});
    cases.push_back(ModuleCase{
        "SigenhMiccombCalib", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The same list of used microphones as for the fixed beamformer, in another order of
            // arguments. The seat is given last in both.
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 3,
                                                                        2, ppbSeatMicsUsed, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalibFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombCalib*>(pv));
        },
        "CombpfRow1Pos2", {}});
    // Two rows with 2 and 3 talkers. Row 1, position 2 is the last seat there is, which is the one
    // the case asks for.
    static const T_INT piSigenhTalkers[] = {2, 3};
    // The edges of 1000 and 5000 Hz are given because two test values chosen independently could
    // end up in the wrong order, which the module would correct.
    cases.push_back(ModuleCase{
        "SigenhMiccombAdaptc", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 2,
                                                                         2, piSigenhTalkers, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptcFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombAdaptc*>(pv));
        },
        // The low band edge stays below the high one.
        "CombpfRow1Pos2", {{"%pMiccombAdaptcHighVadFreq", 5000.0}, {"%pMiccombAdaptcLowVadFreq", 1000.0}}});
    static const T_INT piSeatBlockOut[] = {2};
    cases.push_back(ModuleCase{
        "SigenhMiccombBlock", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The array of outputs per stage has one stage with 2 outputs, and the 1 after it is
            // the number of stages. The interference canceller below is made with the same layout.
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockInit(psConfig, psMem, nullptr, 256, 129, kFs, kF,
                                                                        piSeatBlockOut, 1, 2, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlockFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombBlock*>(pv));
        },
        "CombpfRow1Pos2", {}});
    cases.push_back(ModuleCase{
        "SigenhMiccombInterfc", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcInit(psConfig, psMem, nullptr, 256, 129, kFs, kF,
                                                                          piSeatBlockOut, 1, 2, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfcFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombInterfc*>(pv));
        },
        "CombpfRow1Pos2", {}});
    static const T_INT piMiccombTalkers[] = {1, 3};
    cases.push_back(ModuleCase{
        "SigenhMiccomb", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The rows have 1 and 3 talkers, so the seat at row 1, position 2 exists only because
            // of the uneven second row. The table with index 1 is read under the seat's prefix
            // without "Combpf" in front.
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 3, 2,
                                                                   piMiccombTalkers, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombFree(static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccomb*>(pv));
        },
        // The SNR combination stays enabled, so that the combination is
        // possible with the other sub-modules switched off.
        "CombpfRow1Pos2", {{"Enabled%pMiccombSnrcomb", 1}, {"%pMiccombType", 0}}, {{1, "Row1Pos2"}}});
    static const T_INT piSigenhSeats[] = {1, 2};
    cases.push_back(ModuleCase{
        "IccSigenh", TovixAlgCoreSpeechenhIccSigenhGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // One external talker is passed, the 1 before the seat arrays, so channel 0 is the
            // only valid target for the talker selection. The same seats serve as talkers and
            // listeners.
            return TovixAlgCoreSpeechenhIccSigenhInit(psMem, nullptr, psConfig, kF, kFs, 256, 129, 3, 2, 1,
                                                      piSigenhSeats, piSigenhSeats, nullptr);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccSigenhFree(static_cast<tTovixAlgCoreSpeechenhIccSigenh*>(pv)); }, "",
        // The talker selection stays, its channels on the one external
        // talker there is.
        {{"EnabledSigenhTalkerSigSel", 1}, {"SigenhTalkerSigSelRow%dPos%dInMapChannel", 0}}});
    cases.push_back(ModuleCase{
        "SigenhCombpf", TovixAlgCoreSpeechenhIccSigenhCombpfGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Row 1 has two seats, and position 1 is the second. The fixed maps name microphones 1
            // and 2 of the three, numbered from 0, so both are valid and differ from each other.
            return TovixAlgCoreSpeechenhIccSigenhCombpfInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 3, 2,
                                                            piSigenhSeats, 1, 1);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfFree(static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpf*>(pv));
        },
        // Both selections and the postfilter stay, the maps on microphones
        // of the three there are.
        "CombpfRow1Pos1",
        {{"EnabledSigenh%pSigSel", 1},
         {"EnabledSigenh%pHeadOriEstSigSel", 1},
         {"EnabledSigenh%pPost", 1},
         {"%pSigselMainOut%dInMap", 1},
         {"%pHeadOriEstSigselMainOut%dInMap", 2}}});
    // A score threshold between the score limits (init keeps it there).
    cases.push_back(ModuleCase{
        "SigenhInstatdet", TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The threshold of 50 lies between the limits 10 and 90. It would be moved to the
            // nearer limit if the fixture's values put it outside.
            return TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetInit(psMem, nullptr, psConfig, kF, kFs, 256, 129, 3, 1,
                                                                     2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfInstatdetFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfInstatdet*>(pv));
        },
        "CombpfRow1Pos2",
        {{"%pInstatdetScoreLowerLimit", 10.0},
         {"%pInstatdetScoreUpperLimit", 90.0},
         {"%pInstatdetScoreThreshold", 50.0}}});
    // Values that pass the checks that depend on the seat and on other keys:
    // a GCC order that is a power of two, subband bounds inside its bins,
    // default microphones in order on a planar array of four.
    cases.push_back(ModuleCase{
        "SigenhLoc", TovixAlgCoreSpeechenhIccSigenhCombpfLocGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // An order of 128 is 2 to the power of 7 and gives 128 / 2 + 1 = 65 bins, so the
            // subband bounds 2 and 40 lie inside and in order. The default microphones 1, 2 and 3
            // exist, as the seat has four, numbered from 0.
            return TovixAlgCoreSpeechenhIccSigenhCombpfLocInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 4, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfLocFree(static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfLoc*>(pv));
        },
        "CombpfRow1Pos2",
        {{"%pLocGccFftOrder", 128.0},
         {"%pLocLowerProcSbbBound", 2.0},
         {"%pLocUpperProcSbbBound", 40.0},
         {"%pLocArrayDimension", 2.0},
         {"%pLocDefaultMic0", 1.0},
         {"%pLocDefaultMic1", 2.0},
         {"%pLocDefaultMic2", 3.0}}});
    // Two arrays of four of the eight microphones (the counts and the delay
    // size the arrays and stay).
    cases.push_back(ModuleCase{
        "SigenhLocadv", TovixAlgCoreSpeechenhIccSigenhLocadvGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Eight microphones in all, for the two arrays of four that init sets up by default.
            // The reader has to arrive at the same layout, or its tables would have another number
            // of rows.
            return TovixAlgCoreSpeechenhIccSigenhLocadvInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 8);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhLocadvFree(static_cast<tTovixAlgCoreSpeechenhIccSigenhLocadv*>(pv));
        },
        "", {}});
    // A standard microphone the seat has (init checks it against the seat's
    // microphones).
    cases.push_back(ModuleCase{
        "SigenhSnrcomb", TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Microphone 2 is the last of the three given to init. A number from the fixture could
            // be 3 or more and would then be replaced.
            return TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombInit(psConfig, psMem, nullptr, 256, 129, kFs, kF,
                                                                          3, 1, 2);
        },
        [](void* pv) {
            TovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcombFree(
                static_cast<tTovixAlgCoreSpeechenhIccSigenhCombpfMiccombSnrcomb*>(pv));
        },
        "CombpfRow1Pos2", {{"%pMiccombSnrcombStandardMicrophone", 2}}});
    // The detection's band count stays (it sizes the band table).
    static const T_INT piVadSeats[] = {2, 1};
    cases.push_back(ModuleCase{
        "SigenhVad", TovixAlgCoreSpeechenhIccSigenhVadGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Two rows with 2 seats and 1 seat. The band count is left alone because the length of
            // another table depends on it, and both sides take it from the same init.
            return TovixAlgCoreSpeechenhIccSigenhVadInit(psConfig, psMem, nullptr, 256, 129, kFs, kF, 2, piVadSeats);
        },
        [](void* pv) { TovixAlgCoreSpeechenhIccSigenhVadFree(static_cast<tTovixAlgCoreSpeechenhIccSigenhVad*>(pv)); },
        "", {}});
    // The ambience simulation's stages read "ambsim.ini" under "Ambsim" and
    // their keys.
    cases.push_back(ModuleCase{
        "AmbsimAmbsig", TovixAlgCoreAmbsimAmbsigGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Owner's prefix "Ambsim" and name "Ambsig" are joined to AmbsimAmbsig. The text
            // between them is only a title for people and has no influence on the keys.
            return TovixAlgCoreAmbsimAmbsigInit(psMem, nullptr, psConfig, "Ambsig", "Ambiance signals", "Ambsim", kF,
                                                kFs, 256, 2, 1);
        },
        [](void* pv) { TovixAlgCoreAmbsimAmbsigFree(static_cast<tTovixAlgCoreAmbsimAmbsig*>(pv)); }, "AmbsimAmbsig",
        {}});
    cases.push_back(ModuleCase{
        "AmbsimSiggen", TovixAlgCoreAmbsimSiggenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreAmbsimSiggenInit(psMem, nullptr, psConfig, "Siggen", "Signal analysis and generation",
                                                "Ambsim", kF, kFs, 256, 3, 2);
        },
        [](void* pv) { TovixAlgCoreAmbsimSiggenFree(static_cast<tTovixAlgCoreAmbsimSiggen*>(pv)); }, "AmbsimSiggen",
        {}});
    cases.push_back(ModuleCase{
        "AmbsimSiggenNoisegen", TovixAlgCoreAmbsimSiggenNoisegenGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The owner here is itself a child, so its complete prefix AmbsimSiggen is handed over
            // and the name is added to it. The cases for the parts of the calibration do the same
            // with AmbsimCalib.
            return TovixAlgCoreAmbsimSiggenNoisegenInit(psMem, nullptr, psConfig, "Noisegen", "Noise generation",
                                                        "AmbsimSiggen", kF, kFs, 256, 3);
        },
        [](void* pv) {
            TovixAlgCoreAmbsimSiggenNoisegenFree(static_cast<tTovixAlgCoreAmbsimSiggenNoisegen*>(pv));
        },
        "AmbsimSiggenNoisegen", {}});
    cases.push_back(ModuleCase{
        "AmbsimSiggenSubgain", TovixAlgCoreAmbsimSiggenSubgainGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreAmbsimSiggenSubgainInit(psMem, nullptr, psConfig, "Subgain", "Subband gain control",
                                                       "AmbsimSiggen", kF, kFs, 256, 3, 4);
        },
        [](void* pv) { TovixAlgCoreAmbsimSiggenSubgainFree(static_cast<tTovixAlgCoreAmbsimSiggenSubgain*>(pv)); },
        "AmbsimSiggenSubgain", {}});
    // Cut-offs and limits in their order (the checks would replace others).
    cases.push_back(ModuleCase{
        "AmbsimSigsplit", TovixAlgCoreAmbsimSigsplitGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The six values are ordered as 60 < 90 < 95 < 140 < 150 < 18000. Both ranges overlap
            // from 90 to 150 Hz, and the two cut-offs at 95 and 140 Hz lie inside this overlap, so
            // no rule has to move one of them.
            return TovixAlgCoreAmbsimSigsplitInit(psMem, nullptr, psConfig, "Sigsplit", "Signal splitting", "Ambsim",
                                                  kF, kFs, 256, 4, 1);
        },
        [](void* pv) { TovixAlgCoreAmbsimSigsplitFree(static_cast<tTovixAlgCoreAmbsimSigsplit*>(pv)); },
        "AmbsimSigsplit",
        {{"fSubMinFreq", 60.0},
         {"fSubMaxFreq", 150.0},
         {"fLspMinFreq", 90.0},
         {"fLspMaxFreq", 18000.0},
         {"fFiltCutOffLspFreq", 95.0},
         {"fFiltCutOffSubFreq", 140.0}}});
    cases.push_back(ModuleCase{
        "AmbsimVidplay", TovixAlgCoreAmbsimVidplayGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreAmbsimVidplayInit(psMem, nullptr, psConfig, nullptr, "Vidplay", "Video player", "Ambsim",
                                                 kF, kFs, "video.ogv", 0, 0);
        },
        [](void* pv) { TovixAlgCoreAmbsimVidplayFree(static_cast<tTovixAlgCoreAmbsimVidplay*>(pv)); },
        "AmbsimVidplay", {}});
    // The filter length and the step size are checked after reading.
    cases.push_back(ModuleCase{
        "AmbsimCalibRoomest", TovixAlgCoreAmbsimRoomestGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The unit is part of the key here, brackets included. At 48000 Hz a length of 40 ms
            // means 1920 samples; the step size of 0.2 lies between 0 and 1.
            return TovixAlgCoreAmbsimRoomestInit(psMem, nullptr, psConfig, "Roomest", "Room estimation",
                                                 "AmbsimCalib", kF, kFs, 256, 2, 3, 1);
        },
        [](void* pv) { TovixAlgCoreAmbsimRoomestFree(static_cast<tTovixAlgCoreAmbsimRoomest*>(pv)); },
        "AmbsimCalibRoomest", {{"fNlmsFilterLength[ms]", 40.0}, {"fStepSize", 0.2}}});
    cases.push_back(ModuleCase{
        "AmbsimCalibDelay", TovixAlgCoreAmbsimCalibDelayGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreAmbsimCalibDelayInit(psMem, nullptr, psConfig, "Delay", "Delay module", "AmbsimCalib",
                                                    kF, kFs, 256, 2, 3, 2, 1);
        },
        [](void* pv) { TovixAlgCoreAmbsimCalibDelayFree(static_cast<tTovixAlgCoreAmbsimCalibDelay*>(pv)); },
        "AmbsimCalibDelay", {}});
    // The smoothing order and the lin/log switch are checked after reading.
    cases.push_back(ModuleCase{
        "AmbsimCalibEqual", TovixAlgCoreAmbsimCalibEqualGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // Both fixed values are 1. They are choices from a short list rather than free
            // numbers, so a value made up by the fixture could be refused.
            return TovixAlgCoreAmbsimCalibEqualInit(psMem, nullptr, psConfig, "Equal", "Equalizer", "AmbsimCalib",
                                                    kF, kFs, 256, 2, 3, 1);
        },
        [](void* pv) { TovixAlgCoreAmbsimCalibEqualFree(static_cast<tTovixAlgCoreAmbsimCalibEqual*>(pv)); },
        "AmbsimCalibEqual", {{"iTimeSmoothingOrder", 1.0}, {"iTimeSmoothingLinOrLog", 1.0}}});
    // The enable bytes are corrected together (room estimation with the
    // others); all four set is a consistent file.
    cases.push_back(ModuleCase{
        "AmbsimCalib", TovixAlgCoreAmbsimCalibGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreAmbsimCalibInit(psMem, nullptr, psConfig, nullptr, "Calib", "Calibration", "Ambsim", kF,
                                               kFs, 256, 2, 2, 3, 1);
        },
        [](void* pv) { TovixAlgCoreAmbsimCalibFree(static_cast<tTovixAlgCoreAmbsimCalib*>(pv)); }, "AmbsimCalib",
        {{"bRoomestEnabled", 1.0}, {"bDelayEnabled", 1.0}, {"bEqualEnabled", 1.0}}});
    // Local noise on: without it the noise parts are switched off.
    cases.push_back(ModuleCase{
        "SyssimAcoustic", TovixAlgCoreSyssimAcousticGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The local noise is the condition for the noise parts. Fixed at on, it lets their
            // switches keep whatever the test values say.
            return TovixAlgCoreSyssimAcousticInit(psMem, nullptr, psConfig, "SimMic", "Microphones", kF, kFs, 2, 1, 2);
        },
        [](void* pv) { TovixAlgCoreSyssimAcousticFree(static_cast<tTovixAlgCoreSyssimAcoustic*>(pv)); }, "SimMic",
        {{"LocalNoiseEnabled", 1}}});
    // The sonar simulation with the wave reader alone: switches the
    // consistency rules keep as they are.
    cases.push_back(ModuleCase{
        "SyssimSonar", TovixAlgCoreSyssimSonarGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The shift for the simulation's own side is twice the normal one, 128. Of the six
            // stages only the wave reader is on, a combination that needs nothing from the others.
            return TovixAlgCoreSyssimSonarInit(psMem, nullptr, psConfig, "SonarSim", "Sonar system simulation", kF,
                                               2 * kF, kFs, 2, 1);
        },
        [](void* pv) { TovixAlgCoreSyssimSonarFree(static_cast<tTovixAlgCoreSyssimSonar*>(pv)); }, "SonarSim",
        {{"WavereaderEnabled", 1}, {"ChannelsimulationEnabled", 0}, {"NoisegenerationEnabled", 0},
         {"HardwaresimulationEnabled", 0}, {"EnvironmentEnabled", 0}, {"SystemEnabled", 0}}});
    // The medical simulation's converter and coil (a lower limit above the
    // upper one would be swapped after reading).
    cases.push_back(ModuleCase{
        "SyssimMedicalAdc", TovixAlgCoreSyssimMedicalAdcGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            // The lower limit of -2.5 is below the upper of 3.5 for each of the three channels, so
            // they are not exchanged and each returns under its own key.
            return TovixAlgCoreSyssimMedicalAdcInit(psMem, nullptr, psConfig, "SimMedicalAdc", kF, kFs, 3);
        },
        [](void* pv) { TovixAlgCoreSyssimMedicalAdcFree(static_cast<tTovixAlgCoreSyssimMedicalAdc*>(pv)); },
        "SimMedicalAdc", {{"pfLimitDown%d", -2.5}, {"pfLimitUp%d", 3.5}}});
    cases.push_back(ModuleCase{
        "SyssimMedicalCoil", TovixAlgCoreSyssimMedicalCoilGetType(),
        [](tTovixAlgCoreMemManagement* psMem, const tTovixAlgCoreConfig* psConfig, bool) -> void* {
            return TovixAlgCoreSyssimMedicalCoilInit(psMem, nullptr, psConfig, "SimMedicalCoil", kF, kFs, 3);
        },
        [](void* pv) { TovixAlgCoreSyssimMedicalCoilFree(static_cast<tTovixAlgCoreSyssimMedicalCoil*>(pv)); },
        "SimMedicalCoil", {}});
    // Returned by value. The cases hold only pointers to constant texts, module types and static
    // arrays, so they remain usable after the function has ended.
    return cases;
}

}  // namespace

// ------------------------------------------------------- system simulation

// "syssim.ini" from the system simulation's table: written, read into a
// fresh module, written again, identical, for sets of switches whose
// children can all be built (the sizes and rates keep the core's values,
// which every converter supports), with sizes that differ from the defaults.
TEST(IniParamText, SystemSimulationSettingsRoundTripThroughTheirFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // From here to the end of the test, modules that open their own file look in this folder. It
    // starts without a syssim.ini, so the first module made has the values of the core.
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // A short name, because the list below is made of pointers to members of this type.
    typedef tTovixAlgCoreSyssim tSs;
    // Each inner list names the switches to turn on for one round; the empty first one checks the
    // file with all of them as they are. Pointers to members let the same loop set any combination
    // without a function per set.
    const std::vector<std::vector<T_BOOL tSs::*>> switchSets = {
        {},
        {&tSs::bSigselStdAuxLspInEnabled, &tSs::bSigselExtLspInEnabled, &tSs::bSimMicEnabled, &tSs::bSimHpEnabled,
         &tSs::bSigselMicOutEnabled, &tSs::bSigselHpOutEnabled, &tSs::bLocalSourceEnabled, &tSs::bLocalSourceEqEnabled,
         &tSs::bTimerEnabled},
        {&tSs::bSigselMedInEnabled, &tSs::bSigselMedOutEnabled, &tSs::bSrcMedicalEnabled, &tSs::bSimMedicalEnabled},
        {&tSs::bSigselHydInEnabled, &tSs::bSigselProjOutEnabled, &tSs::bSrcSonarEnabled, &tSs::bSimSonarEnabled},
        {&tSs::bSigselProjOutEnabled, &tSs::bSonarPassthroughEnabled},
    };
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSyssimGetType();
    // Writer and reader are made with the same arguments, so any value that differs from the
    // core's can have reached the reader only through the file.
    auto create = [&]() {
        return TovixAlgCoreSyssimInit(psRoot, nullptr, kF, kFs, 2, 1, 1, 2, 2, 2, 1, 1, 2, 2, 2);
    };
    // The text of all tables in their order, without a prefix. It is made for the writer, to fill
    // the file, and again for the reader, to compare the two texts.
    auto fileText = [&](const tSs* ps) {
        QString text;
        for (int t = 0; t < psType->iNumTables; ++t)
            text += iniParamLines(psType->ppsTables[t], ps, QString(), 40, kFs, kF);
        return text;
    };
    for (size_t k = 0; k < switchSets.size(); ++k)
    {
        SCOPED_TRACE(k);
        // The file of the previous round is still there. Without removing it the writer would
        // start from the old switches, and the sets would add up from round to round.
        QFile::remove(dir.path() + QStringLiteral("/syssim.ini"));
        tSs* psWriter = create();
        ASSERT_NE(psWriter, nullptr);
        // On for rounds 0, 2 and 4 and off for 1 and 3, so both states of the main switch pass
        // through the file.
        psWriter->bActive = k % 2 == 0;
        // Only the fields are changed; the writer has been built already and does not create the
        // children. The reader is the one that meets these switches during its init and has to
        // build what they ask for.
        for (T_BOOL tSs::*pb : switchSets[k])
            psWriter->*pb = 1;
        // Half the frame shift, 32, and in the next line a transform of 4 * 64 = 256. The number
        // of subframes checked below follows from this one.
        psWriter->iFrameshiftSonarSimulation = kF / 2;
        psWriter->iFftOrderSonarSimulation = 4 * kF;
        psWriter->iNumLocalSource = 2;
        psWriter->iNumMicInternal = 3;
        psWriter->iNumHydInternal = 5;
        const QString text = fileText(psWriter);
        writeFile(dir, QStringLiteral("syssim.ini"), text);
        // Made after the file has been written, so its init reads the settings of this round. A
        // null here would mean that a child demanded by the switches could not be built.
        tSs* psReader = create();
        ASSERT_NE(psReader, nullptr);
        const QStringList differences = paramDifferences(psType->ppsTables[0], psWriter, psReader, kFs, kF);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
        // Stricter than the comparison by values: also keys, order, comments and the digits of the
        // numbers must agree, and it covers every table of the module, not just the first.
        EXPECT_EQ(fileText(psReader), text);
        // This number is not set in the writer. It is derived by the reader's init as 64 / 32 = 2,
        // so it shows that the value read was used and not merely stored.
        EXPECT_EQ(psReader->iNumSubframesSonarSimulation, 2);
        EXPECT_EQ(TovixAlgCoreSyssimFree(psReader), 0);
        EXPECT_EQ(TovixAlgCoreSyssimFree(psWriter), 0);
    }
    // Starts after all modules have been freed and before the root is closed, so it holds the
    // messages of closing only. Memory still registered then would be reported as a leak.
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// The general test. For each case a writer is made from init's values and filled with test values;
// its tables give one INI text, and a second module is made from the loaded file. Then both are
// compared table by table. A setting that is written but not read, or read under another key,
// shows as a difference.
TEST(IniParamText, EveryDeclaredParameterOfEveryModuleRoundTrips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All modules of the loop allocate under this root. It is closed once at the end, so the leak
    // check covers writers, readers and all their parts.
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    for (const ModuleCase& m : moduleCases())
    {
        SCOPED_TRACE(m.name);
        // The null list asks for init's own values, or for the small configuration some cases
        // bring along for the writer. It is done before the file exists, since the sizes of the
        // writer decide which lines the file has.
        void* pvWriter = m.create(psRoot, nullptr, true);
        // An assertion that fails ends the whole test, not just this case. The trace set above
        // tells which module it was.
        ASSERT_NE(pvWriter, nullptr);
        QString text = iniFileHeader(QString::fromLatin1(m.name));
        int iElements = 0;
        for (int t = 0; t < m.type->iNumTables; ++t)
        {
            int iFrameshift = kF;
            float fSampleRate = kFs;
            // Asked for the writer's instance, because some rates depend on how the module was
            // made. The values apply to the setting of test values and to the text.
            m.timingOf(pvWriter, t, &iFrameshift, &fSampleRate);
            // Written spellings and aliases agree with their keys.
            const tTovixAlgCoreParamTable* psTable = m.type->ppsTables[t];
            for (int k = 0; k < psTable->iNumParams; ++k)
                EXPECT_TRUE(TovixAlgCoreParamSpellingsConsistent(&psTable->psParams[k]))
                    << psTable->pcName << ": " << psTable->psParams[k].pcKey;
            // Changes the writer's fields directly, without the module noticing. It has to come
            // before the lines are made, and table by table in order, since an early table may
            // hold counts that a later one uses.
            setParamTestValues(m.type->ppsTables[t], pvWriter, fSampleRate, iFrameshift, m.fixed, m.texts);
            text += iniParamLines(m.type->ppsTables[t], pvWriter, m.prefixOf(t), 40, fSampleRate, iFrameshift);
            // Counts elements rather than entries, so an entry whose array has no rows adds
            // nothing.
            iElements += paramElementCount(m.type->ppsTables[t], pvWriter);
            expectWriterFindsEveryElementAsTheTableDoes(psTable, pvWriter);
        }
        // A case whose tables have no elements would pass every comparison without having checked
        // anything. It fails here instead.
        EXPECT_GT(iElements, 0);
        const QByteArray path = writeFile(dir, QString::fromLatin1(m.name) + ".ini", text).toUtf8();
        tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
        ASSERT_NE(psList, nullptr);
        // The only information that reaches this module about the writer is the file. Sizes,
        // switches and values all have to come from its lines, in the order in which init needs
        // them.
        void* pvReader = m.create(psRoot, psList, false);
        // Freed before the comparison, so the module must have copied what it read. A pointer kept
        // into the list would be invalid from here on.
        TovixAlgCoreConfigFree(psList);
        ASSERT_NE(pvReader, nullptr);
        for (int t = 0; t < m.type->iNumTables; ++t)
        {
            int iFrameshift = kF;
            float fSampleRate = kFs;
            // Taken from the writer again, also for the reader's side. Both values are then
            // converted with one and the same rate, even if a wrong file had given the reader
            // another one.
            m.timingOf(pvWriter, t, &iFrameshift, &fSampleRate);
            // Compares through the table, element by element, and gives a text for each that
            // differs. Counts that disagree between the two modules matter here too, since they
            // decide which elements exist.
            const QStringList differences =
                paramDifferences(m.type->ppsTables[t], pvWriter, pvReader, fSampleRate, iFrameshift);
            EXPECT_TRUE(differences.isEmpty()) << m.type->ppsTables[t]->pcName << ":\n"
                                               << differences.join('\n').toStdString() << "\n"
                                               << text.toStdString();
        }
        // The reader is freed before the writer. The cases with shared objects rely only on both
        // being freed by their own destroy function, whatever the order.
        m.destroy(pvReader);
        m.destroy(pvWriter);
    }
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// The NDGC's seat and point tables are read under a prefix per listener
// seat and per (row, seat, slot, band) group: written group by group through
// the tables, every microphone and every point of a layout with two rows,
// uneven slots and two bands comes back through a fresh init, and the slopes
// follow the points read.
TEST(IniParamText, NdgcPointsAndMicrophonesOfEveryGroupRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // Two seats in the first row and one in the second. Together with the loudspeaker lists below
    // this gives groups of different size, so a wrong step through the nested arrays ends at
    // another seat.
    const T_INT piListeners[] = {2, 1};
    T_INT piLsps[] = {0, 1, 2, 3};
    // Seat (0, 0) has loudspeakers 0 and 1, seat (0, 1) has loudspeaker 2, and in the next line
    // seat (1, 0) has loudspeaker 3. That makes 2 + 1 + 1 = 4 slots over three seats.
    tTovixAlgCoreSpeechenhIccLspsForListener asRow0[] = {{2, piLsps}, {1, piLsps + 2}};
    tTovixAlgCoreSpeechenhIccLspsForListener asRow1[] = {{1, piLsps + 3}};
    tTovixAlgCoreSpeechenhIccLspsForListener* ppsLsps[] = {asRow0, asRow1};
    // Numbers that shape the arrays: two accumulation bands, two mel bands and three points, and
    // different microphone counts for the two seats of row 0. The seat in row 1 has no line and
    // keeps the count init gives it.
    const char* pcCounts = "NDGCNumAccumulationBands = 2\nNDGCNumMelBands = 2\nNDGCNumMappingPoints = 3\n"
                           "ListenerRow0Pos0NumMicrophones = 2\nListenerRow0Pos1NumMicrophones = 3\n";
    const QByteArray countsPath = writeFile(dir, "counts.ini", QString::fromLatin1(pcCounts)).toUtf8();
    tTovixAlgCoreConfig* psCounts = TovixAlgCoreConfigLoad(countsPath.constData());
    ASSERT_NE(psCounts, nullptr);
    // Used for both modules. The lists of loudspeakers are captured by reference and belong to the
    // test, so they remain valid for as long as writer and reader exist.
    auto create = [&](const tTovixAlgCoreConfig* psConfig) {
        return TovixAlgCoreSpeechenhIccSplitterEqNDGCInit(psConfig, psRoot, nullptr, ppsLsps, 3, 256, 129, kFs, kF, 2,
                                                         piListeners, 0);
    };
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* psWriter = create(psCounts);
    TovixAlgCoreConfigFree(psCounts);
    ASSERT_NE(psWriter, nullptr);
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType();
    // The indices used below depend on this number. If a table is added or moved, the test should
    // stop here and not write the wrong one under a seat's prefix.
    ASSERT_EQ(psType->iNumTables, 6);
    const tTovixAlgCoreParamTable* psSeatMics = psType->ppsTables[4];
    const tTovixAlgCoreParamTable* psPoints = psType->ppsTables[5];

    QString text = iniFileHeader("NDGC groups");
    // Tables 0 to 3 describe the module as a whole and are written once without a prefix. They
    // hold the counts, which the reader needs before it can make room for the groups.
    for (int t = 0; t < 4; ++t)
        text += iniParamLines(psType->ppsTables[t], psWriter, "", 40, kFs, kF);
    int iValue = 0;
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < piListeners[r]; ++p)
        {
            char pcSeat[96];
            // Moves the module's view to one seat and returns the prefix of its keys. With -1 for
            // slot and band no group is chosen, which the function reports with -1; the seat part
            // of the view is filled all the same.
            ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect(psWriter, r, p, -1, -1, pcSeat, nullptr), -1);
            // The numbers stay within 0 to 2, as three microphones are passed to init, and differ
            // from seat to seat. For seat (0, 1) they are 2, 0 and 1.
            for (int m = 0; m < psWriter->sView.iNumMics; ++m)
                psWriter->sView.piMics[m] = (r + p + m + 1) % 3;
            text += iniParamLines(psSeatMics, psWriter, QString::fromLatin1(pcSeat), 40, kFs, kF);
            for (int sl = 0; sl < ppsLsps[r][p].iNumLsps; ++sl)
                for (int b = 0; b < 2; ++b)
                {
                    char pcGroup[96];
                    // With a slot and a band the result is 0, and the view then shows the points
                    // of this group. The text of the group's prefix goes to pcGroup; the seat's is
                    // not asked for again.
                    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCSelect(psWriter, r, p, sl, b, nullptr, pcGroup), 0);
                    // The two mel bands lie one after the other in the view, so k runs over 2 * 3
                    // = 6 points, with k % 3 as the point inside its characteristic. The second
                    // counter is not reset and gives every group other values.
                    for (int k = 0; k < 2 * 3; ++k, ++iValue)
                    {
                        // Rising noise levels within each characteristic, gains of both signs.
                        psWriter->sView.psPoints[k].fNoisedB = -90.0f + 10.0f * float(k % 3) + 0.25f * float(iValue);
                        // Gains run from -12.5 to -12.5 + 1.5 * 16 = 11.5 and then start again.
                        // Levels and gains are multiples of a quarter, which float holds exactly,
                        // so the comparison below can ask for equality.
                        psWriter->sView.psPoints[k].fGaindB = -12.5f + 1.5f * float(iValue % 17);
                    }
                    // Written at once, while the view shows this group. The next selection changes
                    // what the same table refers to, so the lines cannot be collected later.
                    text += iniParamLines(psPoints, psWriter, QString::fromLatin1(pcGroup), 40, kFs, kF);
                }
        }
    // One key from the last seat spelled out in full, with the highest band, mel band and point.
    // It pins the order of the numbers in the key, which a round trip alone would not notice if
    // writing and reading were wrong in the same way.
    EXPECT_TRUE(text.contains("NDGCRow1Pos0Loudspeaker0AccBand1MelBand1Gain2")) << text.toStdString();
    EXPECT_TRUE(text.contains("ListenerRow0Pos1Microphone2")) << text.toStdString();

    const QByteArray path = writeFile(dir, "ndgc.ini", text).toUtf8();
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad(path.constData());
    ASSERT_NE(psList, nullptr);
    tTovixAlgCoreSpeechenhIccSplitterEqNDGC* psReader = create(psList);
    TovixAlgCoreConfigFree(psList);
    ASSERT_NE(psReader, nullptr);
    int iPointsCompared = 0;
    for (int r = 0; r < 2; ++r)
        for (int p = 0; p < piListeners[r]; ++p)
        {
            const auto& sW = psWriter->ppsMicsForListener[r][p];
            const auto& sR = psReader->ppsMicsForListener[r][p];
            // Has to hold before the lists are walked, because the loop takes its length from the
            // writer and reads the reader's list with it.
            ASSERT_EQ(sR.iNumMics, sW.iNumMics);
            for (int m = 0; m < sW.iNumMics; ++m)
                EXPECT_EQ(sR.piMics[m], sW.piMics[m]) << r << ' ' << p << ' ' << m;
            for (int sl = 0; sl < ppsLsps[r][p].iNumLsps; ++sl)
                for (int b = 0; b < 2; ++b)
                    for (int mel = 0; mel < 2; ++mel)
                    {
                        // The arrays are addressed directly, by row, seat, slot, band and mel
                        // band, and not through the view. This also checks that the view used for
                        // writing led to the right place.
                        const tTovixNdgcPoint* W = psWriter->ppppppsMappingNoiseToGain[r][p][sl][b][mel];
                        const tTovixNdgcPoint* R = psReader->ppppppsMappingNoiseToGain[r][p][sl][b][mel];
                        for (int i = 0; i < 3; ++i, ++iPointsCompared)
                        {
                            EXPECT_EQ(R[i].fNoisedB, W[i].fNoisedB);
                            EXPECT_EQ(R[i].fGaindB, W[i].fGaindB);
                        }
                        // Slopes from the points read, in double: float rounding only.
                        for (int i = 0; i < 2; ++i)
                        {
                            // For the first group the first slope is (-11.0 + 12.5) / (-79.75 +
                            // 90) = 1.5 / 10.25 = 0.146. Three points have two slopes between
                            // them, so the loop ends one earlier than the one above.
                            const double dSlope = (double(W[i + 1].fGaindB) - W[i].fGaindB) /
                                                  (double(W[i + 1].fNoisedB) - W[i].fNoisedB);
                            // The 1.0 in the tolerance gives small slopes an absolute limit of
                            // 1e-6, and the second part lets it grow with steep ones.
                            EXPECT_NEAR(R[i].fSlope, dSlope, 1e-6 * (1.0 + std::fabs(dSlope)));
                        }
                    }
        }
    // Four slots in all, each with 2 bands, 2 mel bands and 3 points, make 48. The count guards
    // against loops that run over nothing, for instance because a list of loudspeakers is empty.
    EXPECT_EQ(iPointsCompared, (2 + 1 + 1) * 2 * 2 * 3);
    TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(psReader);
    TovixAlgCoreSpeechenhIccSplitterEqNDGCFree(psWriter);
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// ------------------------------------------------------- audio enhancement

// The audio enhancement and its spatial panning read their own files
// ("audioenh.ini", "spatial_panning.ini") from the configuration folder:
// every declared key, written by the table and read back by a fresh init.
TEST(IniParamText, AudioEnhancementParametersRoundTripThroughTheirFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // These modules take no list. They open a file by name in the configuration folder, so the
    // only way to give them settings is to put the file there before their init.
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // Simpler than the cases above: file name, type and the two functions. Prefixes, fixed values
    // and special rates are not needed, as the keys are bare and the fixture's values are accepted
    // as they are.
    struct Case
    {
        const char* file;
        const tTovixAlgCoreModuleType* type;
        std::function<void*()> create;
        std::function<void(void*)> destroy;
    };
    // The creating functions refer to psRoot by reference, so the list must not be used after the
    // root is closed. Files stay in the folder from one case to the next, so a later module that
    // also opens an earlier file finds the test values in it.
    const Case cases[] = {
        {"spatial_panning.ini", TovixAlgCoreAudioenhSpatialpanningGetType(),
         [&]() -> void* { return TovixAlgCoreAudioenhSpatialpanningInit(psRoot, nullptr, kF, kFs, 2, 3); },
         [](void* pv) {
             TovixAlgCoreAudioenhSpatialpanningFree(static_cast<tTovixAlgCoreAudioenhSpatialpanning*>(pv));
         }},
        {"audioenh.ini", TovixAlgCoreAudioenhGetType(),
         [&]() -> void* { return TovixAlgCoreAudioenhInit(psRoot, nullptr, kF, kFs, 2, 1, 3); },
         [](void* pv) { TovixAlgCoreAudioenhFree(static_cast<tTovixAlgCoreAudioenh*>(pv)); }},
        // The underwater family's GPS module reads its own file the same way.
        {"gps_asynch.ini", TovixAlgCoreUwsigproGpsGetType(),
         [&]() -> void* { return TovixAlgCoreUwsigproGpsInit(psRoot, nullptr, kF, kFs); },
         [](void* pv) { TovixAlgCoreUwsigproGpsFree(static_cast<tTovixAlgCoreUwsigproGps*>(pv)); }},
        {"pelmaron.ini", TovixAlgCoreUwsigproPelmaronGetType(),
         [&]() -> void* { return TovixAlgCoreUwsigproPelmaronInit(psRoot, nullptr, kF, kFs); },
         [](void* pv) { TovixAlgCoreUwsigproPelmaronFree(static_cast<tTovixAlgCoreUwsigproPelmaron*>(pv)); }},
        {"uwsigpro.ini", TovixAlgCoreUwsigproGetType(),
         [&]() -> void* { return TovixAlgCoreUwsigproInit(psRoot, nullptr, kF, kFs, 2, 1, 1, 2); },
         [](void* pv) { TovixAlgCoreUwsigproFree(static_cast<tTovixAlgCoreUwsigpro*>(pv)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Its own file does not exist yet at this point, so the writer starts from init's values.
        void* pvWriter = c.create();
        ASSERT_NE(pvWriter, nullptr);
        QString text;
        for (int t = 0; t < c.type->iNumTables; ++t)
        {
            // All tables of a module go into one text, since they share one file. The values of
            // each table are set before its lines are made.
            setParamTestValues(c.type->ppsTables[t], pvWriter, kFs, kF);
            text += iniParamLines(c.type->ppsTables[t], pvWriter, QString(), 40, kFs, kF);
        }
        writeFile(dir, QString::fromLatin1(c.file), text);
        // The same call as for the writer. The result can differ only because the file is now
        // there.
        void* pvReader = c.create();
        ASSERT_NE(pvReader, nullptr);
        for (int t = 0; t < c.type->iNumTables; ++t)
        {
            const QStringList differences = paramDifferences(c.type->ppsTables[t], pvWriter, pvReader, kFs, kF);
            EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
        }
        // Reader and writer are freed in each round, before the next module is made, and long
        // before the leak check after the loop.
        c.destroy(pvReader);
        c.destroy(pvWriter);
    }
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// The breathing mask reads "speechenh_breathmask.ini" itself: every key of
// its table written by the table's lines and read back by a fresh init
// (counts, rates and stage switches as they are, the rest with test values).
TEST(IniParamText, BreathingMaskParametersRoundTripThroughItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // This test uses 44100 Hz and not the file's usual rate, so that a rate assumed somewhere
    // instead of passed on would show in the converted values.
    auto create = [&]() { return TovixAlgCoreSpeechenhBreathmaskInit(psRoot, nullptr, 64, 44100.0f, 2, 1, 1, 3, 1, 1); };
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhBreathmaskGetType();
    tTovixAlgCoreSpeechenhBreathmask* psWriter = create();
    ASSERT_NE(psWriter, nullptr);
    QString text;
    int iElements = 0;
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        // Rate and frame shift are taken from the module itself, because the file may set them for
        // this module. The same two are used for text and comparison.
        setParamTestValues(psType->ppsTables[t], psWriter, psWriter->fSampleRate, psWriter->iFrameshift);
        text += iniParamLines(psType->ppsTables[t], psWriter, QString(), 40, psWriter->fSampleRate,
                              psWriter->iFrameshift);
        iElements += paramElementCount(psType->ppsTables[t], psWriter);
    }
    // The exact number of elements, so a key that is added to the table or drops out of it has to
    // be acknowledged here.
    EXPECT_EQ(iElements, 19);
    writeFile(dir, QStringLiteral("speechenh_breathmask.ini"), text);
    // Reads the file just written, during init. Everything else about the call is as it was for
    // the writer.
    tTovixAlgCoreSpeechenhBreathmask* psReader = create();
    ASSERT_NE(psReader, nullptr);
    for (int t = 0; t < psType->iNumTables; ++t)
    {
        const QStringList differences = paramDifferences(psType->ppsTables[t], psWriter, psReader,
                                                         psWriter->fSampleRate, psWriter->iFrameshift);
        EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    }
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskFree(psWriter), 0);
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// The measurements-and-recordings top and its recordings read
// "measrec.ini" themselves: the recording keys with test values and the
// parts' switches as they are come back through a fresh top; then both
// parts switched off come back too.
TEST(IniParamText, MeasrecParametersRoundTripThroughItsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    // The root is passed twice, as the parent for the memory and once more as the last argument.
    // Every call opens measrec.ini in the test's folder, if there is one.
    auto create = [&]() { return TovixAlgCoreMeasrecCreate(psRoot, nullptr, nullptr, kF, kFs, psRoot); };
    // The top and the recordings have a type of their own with one table each that is used here.
    // Both tables share a file, and neither has a prefix.
    const tTovixAlgCoreParamTable* psTop = TovixAlgCoreMeasrecGetType()->ppsTables[0];
    const tTovixAlgCoreParamTable* psRec = TovixAlgCoreMeasrecRecGetType()->ppsTables[0];
    tTovixAlgCoreMeasrec* psWriter = create();
    ASSERT_NE(psWriter, nullptr);
    // Without a file both parts are on, so the recordings exist. They are needed below, as their
    // table takes the recordings as owner and not the top.
    ASSERT_NE(psWriter->psRec, nullptr);
    setParamTestValues(psTop, psWriter, kFs, kF);
    setParamTestValues(psRec, psWriter->psRec, kFs, kF);
    // Two tables together have six elements. The number has to be changed when a key is added to
    // either of them.
    EXPECT_EQ(paramElementCount(psTop, psWriter) + paramElementCount(psRec, psWriter->psRec), 6);
    QString text = iniParamLines(psTop, psWriter, QString(), 40, kFs, kF) +
                   iniParamLines(psRec, psWriter->psRec, QString(), 40, kFs, kF);
    writeFile(dir, QStringLiteral("measrec.ini"), text);
    tTovixAlgCoreMeasrec* psReader = create();
    ASSERT_NE(psReader, nullptr);
    ASSERT_NE(psReader->psRec, nullptr);
    EXPECT_TRUE(paramDifferences(psTop, psWriter, psReader, kFs, kF).isEmpty()) << text.toStdString();
    // The owner pointers are those of the recordings on both sides. The line before compared the
    // top with its two switches.
    const QStringList differences = paramDifferences(psRec, psWriter->psRec, psReader->psRec, kFs, kF);
    EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(TovixAlgCoreMeasrecFree(psReader), 0);

    // Changes the fields only. The writer keeps the parts it has built; what matters is the text
    // made from the switches and what a fresh module makes of it.
    psWriter->bMeasurementEnabled = 0;
    psWriter->bRecordingEnabled = 0;
    // Only the top's table this time. The new file replaces the old one, so the recording keys are
    // gone from it, as they are of no use with the part switched off.
    text = iniParamLines(psTop, psWriter, QString(), 40, kFs, kF);
    writeFile(dir, QStringLiteral("measrec.ini"), text);
    psReader = create();
    ASSERT_NE(psReader, nullptr);
    EXPECT_TRUE(paramDifferences(psTop, psWriter, psReader, kFs, kF).isEmpty()) << text.toStdString();
    // Checks more than the switch: a part that is off must not have been created. The same holds
    // for the measurements in the next line.
    EXPECT_EQ(psReader->psRec, nullptr);
    EXPECT_EQ(psReader->psMeas, nullptr);
    EXPECT_EQ(TovixAlgCoreMeasrecFree(psReader), 0);
    // Sets the switches back so that they agree with the parts the writer still has. It is then
    // freed in the state in which it was built.
    psWriter->bMeasurementEnabled = 1;
    psWriter->bRecordingEnabled = 1;
    EXPECT_EQ(TovixAlgCoreMeasrecFree(psWriter), 0);
    MessageCapture capture;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(capture.contains("Memory leak")) << capture.dump();
}

// ------------------------------------------------------- device parameters

// The reader's tables through their own lines (the file's writer, with its
// own layout, is tested with the common parameter objects).  Every count,
// seat and position, written and read back by the device parameters' init
// into a fresh record that starts from other counts.
TEST(IniParamText, EveryDeviceParameterRoundTripsThroughTheReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both modules of the test read device_parameters.ini from here. Its content is replaced
    // between the two, first by four start lines and then by the complete text.
    ScopedConfigPath config(dir.path().toStdString() + "/");
    tTovixAlgCoreMemManagement* psRoot = TovixAlgCoreMemmanInit(nullptr, "Params", "Main parameters");
    ASSERT_NE(psRoot, nullptr);
    int iNumTables = 0;
    // There is no module type to ask, so the tables and their number come from a function of their
    // own. The number is checked next, since the element count below is worked out for exactly
    // four.
    const tTovixAlgCoreParamTable* const* ppsTables = TovixAlgCoreDeviceparametersGetTables(&iNumTables);
    ASSERT_EQ(iNumTables, 4);

    // Two rows of 2 and 3 seats; positions of every kind, the microphone
    // outputs and loudspeaker inputs on some of the standard records.
    writeFile(dir, "device_parameters.ini",
              "iNumRows = 2\r\niNumSeats = 6\r\niNumSeatsInRow0 = 2\r\niNumSeatsInRow1 = 3\r\n");
    // The arguments are the counts the core gives; rows and seats come from the small file written
    // above. Rows of 2 and 3 make seats 0 and 1 in the first row and 2 to 4 in the second.
    tTovixAlgCoreDeviceparameters* psWriter = TovixAlgCoreDeviceparametersInit(psRoot, 3, 2, 2, 2, 1, 2);
    ASSERT_NE(psWriter, nullptr);
    QString text = iniFileHeader(QStringLiteral("Device parameters"));
    int iElements = 0;
    for (int t = 0; t < iNumTables; ++t)
    {
        // Rate and frame shift are 1, because these values do not depend on frames. The comparison
        // below uses the same pair.
        setParamTestValues(ppsTables[t], psWriter, 1.0f, 1);
        text += iniParamLines(ppsTables[t], psWriter, QString(), 32);
        iElements += paramElementCount(ppsTables[t], psWriter);
    }
    // Worked out this is 8 + 2 + 25 + 36 = 71: single values, seats per row for two rows, five
    // values for each of five seats, and three coordinates for each of twelve positions. A failure
    // prints the whole text, which shows the entry that differs.
    EXPECT_EQ(iElements, 8 + 2 + 5 * 5 + 3 * (3 + 2 + 2 + 2 + 2 + 1)) << text.toStdString();
    writeFile(dir, "device_parameters.ini", text);

    // Other counts from the core (the loudspeaker inputs are no key: the same).
    MessageCapture capture;
    // Most counts differ from those the writer got. They must be replaced by the file's before the
    // positions are read, or there would be too few or too many places for them.
    tTovixAlgCoreDeviceparameters* psReader = TovixAlgCoreDeviceparametersInit(psRoot, 1, 1, 4, 1, 1, 1);
    ASSERT_NE(psReader, nullptr) << capture.dump();
    // No warning at all may appear while this file is read; the empty text matches any message. It
    // also excludes values that were corrected in passing and happen to compare equal.
    EXPECT_EQ(capture.count("", TOVIX_MESSAGE_WARNING), 0) << capture.dump();
    for (int t = 0; t < iNumTables; ++t)
    {
        const QStringList differences = paramDifferences(ppsTables[t], psWriter, psReader, 1.0f, 1);
        EXPECT_TRUE(differences.isEmpty()) << ppsTables[t]->pcName << ":\n"
                                           << differences.join('\n').toStdString() << "\n" << text.toStdString();
    }
    // Seats keep their place in the rows.
    EXPECT_EQ(psReader->psSeat[4].iRow, 1);
    EXPECT_EQ(psReader->psSeat[4].iIndexInRow, 2);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(psReader), 0);
    EXPECT_EQ(TovixAlgCoreDeviceparametersFree(psWriter), 0);
    // A second capture for the closing of the root, so that messages from reading the file above
    // cannot be mistaken for those of the leak check.
    MessageCapture teardown;
    TovixAlgCoreMemmanDeinit(psRoot);
    EXPECT_FALSE(teardown.contains("Memory leak")) << teardown.dump();
}

}  // namespace ini_ini_param_text_test
