// Layout cases of "uwsigpro.ini" and "pelmaron.ini" that the round trip does
// not reach: which headings stand for which switches, the fixed-point
// coefficient fields and their blank-padded index with more than nine
// biquads, and text values that hold blanks, ';' or '%'.  Checked through
// the reader model (key by key) and on the written lines.
#include "uwsigpro_ini_fixture.h"

#include <QStringList>

#include <map>
#include <string>
#include <vector>

#include "core/common/sampleratecon.h"
#include "gui/uwsigpro/pelmaron_algstruct.h"
#include "gui/uwsigpro/uwsigpro_algstruct.h"
#include "ini/ini_line_break.h"
#include "plotter/plotter_category.h"

namespace gui_uwsigpro_ini_layout_test {

namespace
{

// The headings are comment lines for the reader, so their presence is checked in the text itself
// and not through the model.
const char kActivate[] = "% Activate or deactivate the internal submodules";
const char kDetailed[] = "% Detailed submodule parameters";

// Compares whole lines, blanks at both ends included, so a wrong indent or field width counts as
// not found.
bool hasLine(const QString& text, const QString& line)
{
    for (QString l : text.split(kCrLf))
    {
        // A piece can begin with a further line feed after the split; one is removed so that the
        // text itself is compared.
        if (l.startsWith(QLatin1Char('\n')))
            l.remove(0, 1);
        if (l == line)
            return true;
    }
    return false;
}

}  // namespace

TEST_F(UwsigproIniTest, HeadingsFollowTheSwitches)
{
    struct Case
    {
        const char* pcName;
        const char* pcIni;
        bool bActivate, bDetailed;
        bool bGps;  // the GPS module was built
        std::vector<std::string> keys;     // the model must find these
        std::vector<std::string> missing;  // and not these
    };
    // The sonar case shows that the enabling switch opens both headings even with bSonarActive =
    // false. The last case shows that SonarSignalProcessingActive alone opens neither, and the
    // first that the GPS does not count for them.
    const Case cases[] = {
        {"only the GPS", "bGpsEnabled = true\n", false, false, true, {"bGpsEnabled"}, {"bSonarActive", "iFrameshiftTargetDetect"}},
        {"only the sonar", "bSonarEnabled = true\nbSonarActive = false\n", true, true, false,
         {"bSonarActive", "iFrameshiftTargetDetect", "fSampleRateTargetDetect"},
         {"bPelmaronActive", "iNumHydToTarDetect", "bZeroPadding"}},
        {"nothing", "SonarSignalProcessingActive = true\n", false, false, false, {"SonarSignalProcessingActive"},
         {"bSonarActive"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcName);
        // Each round replaces the file and builds a new family; the earlier ones stay alive until
        // the teardown.
        writeConfigFile("uwsigpro.ini", c.pcIni);
        tTovixAlgCoreUwsigpro* ps = make();
        ASSERT_NE(ps, nullptr);
        const QString text = TovixAlgstructUwsigpro(ps).generateIniText();
        EXPECT_EQ(text.contains(QLatin1String(kActivate)), c.bActivate);
        EXPECT_EQ(text.contains(QLatin1String(kDetailed)), c.bDetailed);
        const std::map<std::string, std::string> model = modelPairs(text);
        for (const std::string& key : c.keys)
            EXPECT_EQ(model.count(key), 1u) << key;
        for (const std::string& key : c.missing)
            EXPECT_EQ(model.count(key), 0u) << key;
        // Thirteen switches, each in its 58-character field.
        EXPECT_TRUE(hasLine(text, QStringLiteral("bSamplerateconInputOutputMicTelephonyEnabled              = false ")));
        // The switch in the core must agree with the case before the written value is compared
        // with it.
        ASSERT_EQ(ps->bGpsEnabled != 0, c.bGps);
        EXPECT_EQ(model.at("bGpsEnabled"), c.bGps ? "true" : "false");
        // Each round starts without the plot tree of the one before. The teardown deletes the root
        // once more, so the getter must not return a deleted one.
        delete getPlotterCategoryRoot();
    }
}

TEST_F(UwsigproIniTest, CoefficientsFillThirteenCharactersAndIndicesArePadded)
{
    writeConfigFile("uwsigpro.ini", "bSonarEnabled = true\nbSamplerateconInputOutputTargetDetectEnabled = true\n"
                                    "bSignalselInputTargetDetectEnabled = true\niFrameshiftTargetDetect = 16\n"
                                    "fSampleRateTargetDetect = 60000\n");
    tTovixAlgCoreUwsigpro* ps = make();
    ASSERT_NE(ps, nullptr);
    // Only the target detection path has its converter switched on here, and its biquads are the
    // ones the writer lists.
    tTovixAlgCoreCommonSampleratecon* psReal = ps->apsSampleratecon[TOVIX_UWSIGPRO_PATH_TARGET_DETECT];
    ASSERT_NE(psReal, nullptr);
    // The converter as the writer sees it with twelve biquads (the real one
    // has the three of its fixed design): its editing tables lent for one
    // text.
    T_FLOAT afNum[12][3], afDen[12][2];
    T_FLOAT* apfNum[12];
    T_FLOAT* apfDen[12];
    for (int i = 0; i < 12; ++i)
    {
        // The values fit ten decimals exactly, so the expected text needs no rounding: 11 / 1024
        // is 0.0107421875. The exception is 1e-11, which lies below the last decimal and has to
        // appear as zero, without an exponent.
        afNum[i][0] = 0.25f;
        afNum[i][1] = -1.5f;
        afNum[i][2] = float(i) / 1024.0f;
        afDen[i][0] = -0.125f;
        afDen[i][1] = 1e-11f;
        apfNum[i] = afNum[i];
        apfDen[i] = afDen[i];
    }
    // The converter's own count and tables are kept here and put back right after the text is
    // made. No ASSERT may stand in between: it would return with the converter still pointing at
    // arrays on this stack, and the teardown would then free the family in that state.
    const T_INT iBiquads = psReal->iNumBiquads;
    T_FLOAT** ppfNum = psReal->ppfFilterNumerator;
    T_FLOAT** ppfDen = psReal->ppfFilterDenominator;
    psReal->iNumBiquads = 12;
    psReal->ppfFilterNumerator = apfNum;
    psReal->ppfFilterDenominator = apfDen;
    const QString text = TovixAlgstructUwsigpro(ps).generateIniText();
    psReal->iNumBiquads = iBiquads;
    psReal->ppfFilterNumerator = ppfNum;
    psReal->ppfFilterDenominator = ppfDen;

    struct Line
    {
        const char* pcLine;  // as written
        const char* pcKey;   // as read
        const char* pcValue;
    };
    // A coefficient takes 13 characters: a blank or minus sign, one digit, the point and ten
    // decimals. The index takes two, so 3 is written as " 3" and 11 as "11". The reader removes
    // blanks from keys, which makes "fSrcSonarBiquad 3b0" the key "fSrcSonarBiquad3b0".
    const Line lines[] = {
        {"      fSrcSonarBiquad 3b0 =  0.2500000000", "fSrcSonarBiquad3b0", "0.2500000000"},
        {"      fSrcSonarBiquad 3b1 = -1.5000000000", "fSrcSonarBiquad3b1", "-1.5000000000"},
        {"      fSrcSonarBiquad11b2 =  0.0107421875", "fSrcSonarBiquad11b2", "0.0107421875"},
        {"      fSrcSonarBiquad 0a1 = -0.1250000000", "fSrcSonarBiquad0a1", "-0.1250000000"},
        {"      fSrcSonarBiquad 9a2 =  0.0000000000", "fSrcSonarBiquad9a2", "0.0000000000"},
        {"      iNumBiquads = 12", "iNumBiquads", "12"},
        {"      iFrameshiftTargetDetect = 16 ", "iFrameshiftTargetDetect", "16"},
        {"      bZeroPadding            = false ", "bZeroPadding", "false"},
    };
    const std::map<std::string, std::string> model = modelPairs(text);
    for (const Line& l : lines)
    {
        EXPECT_TRUE(hasLine(text, QString::fromLatin1(l.pcLine))) << l.pcLine;
        ASSERT_EQ(model.count(l.pcKey), 1u) << l.pcKey;
        EXPECT_EQ(model.at(l.pcKey), l.pcValue);
    }
    // Twelve biquads have the indices 0 to 11, so an entry for 12 would mean that the writer ran
    // past the tables.
    EXPECT_EQ(model.count("fSrcSonarBiquad12b0"), 0u);
    delete getPlotterCategoryRoot();
}

TEST_F(UwsigproIniTest, FolderTextIsWrittenQuoted)
{
    // Frame and rate equal those of the core, 64 samples at 240 kHz, so no change of rate is
    // involved.
    writeConfigFile("uwsigpro.ini", "bPelmaronEnabled = true\nbSonarEnabled = true\n"
                                    "iFrameshiftTargetDetect = 64\nfSampleRateTargetDetect = 240000\n");
    tTovixAlgCoreUwsigpro* ps = make();
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPelmaron, nullptr);
    struct Case
    {
        const char* pcFolder;
        const char* pcRead;  // what the reader gets back
        bool bWarned;        // a character the file cannot keep
    };
    // Quotes keep blanks, ';' and tabs as they are. A '%' or a double quote is replaced by '_' one
    // for one, with a warning, so "50%" comes back as "50_" and each of the two quotes around hi
    // turns into its own '_'.
    const Case cases[] = {
        {"data/a b/", "data/a b/", false},
        {"x;y", "x;y", false},
        {"tab\there", "tab\there", false},
        {"50%", "50_", true},
        {"say \"hi\"", "say _hi_", true},
    };
    // One object serves all cases: generateIniText() reads the folder from the core at each call
    // and so sees the text stored below.
    const TovixAlgstructPelmaron object(ps->psPelmaron);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcFolder);
        std::snprintf(ps->psPelmaron->pcDataDirectory, sizeof(ps->psPelmaron->pcDataDirectory), "%s", c.pcFolder);
        // A new capture for each case, so that a warning from one folder is not counted for the
        // next.
        MessageCapture messages;
        const QString text = object.generateIniText();
        EXPECT_EQ(messages.contains("cannot keep"), c.bWarned) << messages.dump();
        const std::map<std::string, std::string> model = modelPairs(text);
        EXPECT_EQ(model.at("PelmaronDataPhat"), c.pcRead);
        // The core's loader has to give the same value as the model; the model alone would not
        // show that the real program can read the line.
        EXPECT_EQ(readerPairs(text).at("PelmaronDataPhat"), c.pcRead);
        // The keys after it are still read.
        EXPECT_EQ(model.at("ResetEnabled"), "false");
    }
    delete getPlotterCategoryRoot();
}

}  // namespace gui_uwsigpro_ini_layout_test
