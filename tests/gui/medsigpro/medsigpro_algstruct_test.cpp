// Parameter objects of the medical root, the signal enhancement and the OPM
// enhancement on tops built by the real init: "medsigpro.ini" with every
// switch off against the text derived by hand from its layout, the nested
// plot categories of the signal enhancement, the two shielded sensors'
// lines of "opm_enhancement.ini", and the round trip of each of the three
// files (write, the real reader and inits into a fresh top, write again:
// the same text, every table field equal) including the keys the file used
// to lose (the ME chain's activation, the shielding's control target and
// constants).
#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <string>
#include <vector>

#include "core/medsigpro/opmenhancement.h"
#include "core/medsigpro/sigenh.h"
#include "gui/medsigpro/medsigpro_algstruct.h"
#include "gui/medsigpro/opmenhancement_algstruct.h"
#include "gui/medsigpro/sigenh_algstruct.h"
#include "ini/ini_registry.h"
#include "medsigpro_root_fixture.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"
#include "test_support_gui.h"

namespace gui_medsigpro_medsigpro_algstruct_test {

namespace
{

const std::string kCrLf = "\r\n";
// All texts are generated for this one moment, which is the date and time spelled out in the
// expected header. With the current time two generated texts could differ in that line alone.
const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8));

// A separator line with an optional indent. The nested activation blocks use rule(3, 110), which
// is 3 + 1 + 110 = 114 characters and so ends in the same column as rule(0) with 1 + 113.
std::string rule(int iIndent, int n = 113)
{
    return std::string(iIndent, ' ') + "%" + std::string(n, '-') + kCrLf;
}

// Header expected at the top of the generated files, up to and including the empty line after it.
// The test of "opm_enhancement.ini" uses it too, so that file is expected to carry the same title
// line as "medsigpro.ini".
std::string fileHeader()
{
    return rule(0) + "% ToVIX configuration file --- Settings of the medical signal processing module" +
           "\r\n% \r\n% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n"
           "% \r\n% Date of generation: 06.05.2024\r\n% Time of generation: 07:08 h\r\n"
           "% ToVIX version:      3.4.0\r\n" +
           rule(0) + kCrLf;
}

// The first line where the texts differ, for the failure message.
std::string firstDifference(const std::string& a, const std::string& b)
{
    // The index of the first differing character, or the length of the shorter text if one is the
    // beginning of the other.
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // Goes back to the start of the line in the first text and cuts up to 140 characters from both
    // at that offset. For "x=1\r\ny=2" and "x=1\r\ny=3" the difference is at 7 and the line starts
    // at 5, so the message shows "y=2" and "y=3".
    const size_t start = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
    return "expected: " + a.substr(start, 140) + "\nactual:   " + b.substr(start, 140);
}

// Walks the global list of plot categories and keeps the direct children in list order.
// Grandchildren are left out, so the nesting tests call it again for each level.
std::vector<TovixPlotterCategory*> childrenOf(const TovixPlotterCategory* pParent)
{
    std::vector<TovixPlotterCategory*> list;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pParent)
            list.push_back(p);
    return list;
}

// Every table of the module type: no field differs between the two owners.
void expectTablesEqual(const tTovixAlgCoreModuleType* psType, const void* pvExpected, const void* pvGot, float fs,
                       int F)
{
    // A module type can spread its fields over several tables, so each one is compared. The same
    // type has to describe both structs, as the tables are applied to the expected and the actual
    // owner alike.
    for (int k = 0; k < psType->iNumTables; ++k)
    {
        const QStringList differences = paramDifferences(psType->ppsTables[k], pvExpected, pvGot, fs, F);
        EXPECT_TRUE(differences.isEmpty()) << differences.join(QStringLiteral("\n")).toStdString();
    }
}

}  // namespace

// The file names only the module's activation, so the ten switches are read as their defaults. The
// test therefore fixes those defaults as well as the layout of the text.
TEST_F(MedsigproRootTest, AllOffWritesHeaderActivationTenSwitchesAndFiveEmptyLines)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", "MedicalSignalProcessingActive = true\n"}});
    ASSERT_NE(ps, nullptr);
    TovixAlgstructMedsigpro object(ps);
    // A child that is off has no parameter object, and without children the medical category stays
    // empty too.
    EXPECT_EQ(object.sigenh(), nullptr);
    EXPECT_EQ(object.cardio(), nullptr);
    EXPECT_EQ(object.loc(), nullptr);
    EXPECT_EQ(object.siggen(), nullptr);
    ASSERT_NE(object.category(), nullptr);
    EXPECT_EQ(object.category()->getName(), QStringLiteral("Medical signal processing"));
    EXPECT_EQ(object.category()->getParent(), nullptr);
    EXPECT_TRUE(childrenOf(object.category()).empty());

    std::string expected = fileHeader() + rule(0) + "% Module activation\r\n" + rule(0) +
                           "MedicalSignalProcessingActive     = true\r\n";
    // Heading and key of each switch in the order of the file. Three headings end with a blank
    // before the line break, and that blank is part of the expected text.
    const char* const pcSwitches[10][2] = {
        {"% --- Signal enhancement", "bSigenhEnabled"},
        {"% --- Logopecic signal processing", "bLogoEnabled"},
        {"% --- Cardiologic signal processing", "bCardioEnabled"},
        {"% --- Neurologic signal processing", "bNeuroEnabled"},
        {"% --- Signalgenerator", "bSiggenEnabled"},
        {"% --- Signal selection (excitation signals) ", "bSigselExcOutEnabled"},
        {"% --- Localization", "bLocEnabled"},
        {"% --- Equalizer", "bExcSigEqEnabled"},
        {"% --- Signal selection (medical output) ", "bSigselMedOutEnabled"},
        {"% --- Signal selection (loudspeaker output) ", "bSigselLspOutEnabled"},
    };
    for (const auto& s : pcSwitches)
    {
        std::string key = s[1];
        // Pads the key with blanks so that the equals signs line up: "bLogoEnabled" has 12
        // characters and gets 22 blanks. The longest keys here have 20 characters, so the resize
        // does not cut any of them.
        key.resize(34, ' ');  // "=" in column 35
        expected += kCrLf + s[0] + kCrLf + key + "= false" + kCrLf;
    }
    expected += kCrLf;                     // after the switches
    expected += kCrLf + kCrLf + kCrLf + kCrLf + kCrLf;  // the detail part's five
    // Compares the whole text, not just its beginning, so an additional line at the end would also
    // be noticed.
    EXPECT_EQ(object.iniText(kWhen).toStdString(), expected);

    // Registered once, under its own name.
    int iEntries = 0;
    // Runs through the whole list and does not stop at the first match, because a second entry for
    // the same object is one of the errors it looks for.
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->object == &object)
        {
            ++iEntries;
            EXPECT_EQ(getIniFileName(e), QStringLiteral("medsigpro.ini"));
        }
    EXPECT_EQ(iEntries, 1);
}

TEST_F(MedsigproRootTest, OnlySignalEnhancementNestsItsCategories)
{
    // Only the enhancement is switched on, so whatever the category contains comes from it.
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", "bSigenhEnabled = true\n"}});
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    TovixAlgstructMedsigpro object(ps);
    ASSERT_NE(object.sigenh(), nullptr);
    const std::vector<TovixPlotterCategory*> top = childrenOf(object.category());
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]->getName(), QStringLiteral("Signal enhancement"));
    // Two levels carry the same name. The outer one sits directly under the medical category, and
    // the inner one is the category of the enhancement's own object. Only the address comparison
    // below tells the two apart.
    const std::vector<TovixPlotterCategory*> inner = childrenOf(top[0]);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]->getName(), QStringLiteral("Signal enhancement"));
    EXPECT_EQ(inner[0], object.sigenh()->category());
    // Without the ME chain: no chain category, no chain details.
    EXPECT_TRUE(childrenOf(inner[0]).empty());
    const std::string text = object.iniText(kWhen).toStdString();
    EXPECT_NE(text.find("bSigenhEnabled                    = true\r\n"), std::string::npos);
    // Two rules follow each other here: the first closes the heading of the details, the second
    // opens the enhancement's own block. The search text covers the seam between both writers.
    EXPECT_NE(text.find(rule(0) + "% Details of signal enhancement\r\n" + rule(0) + rule(0) +
                        "% Enable or disable individual modules (set to 'true' or 'false')\r\n" + rule(0) +
                        "% --- MEG signal processing\r\n" + "bMesigproEnabled                  = false\r\n" +
                        "bMesigproSignalselInputEnabled    = false\r\n" +
                        "bMesigproSignalselOutputEnabled   = false\r\n\r\n% --- OPM enhancement\r\n" +
                        "bOpmEnhancementEnabled            = false\r\n\r\n"),
              std::string::npos)
        << text;
    // These channel counts are not in the input, so the numbers are the defaults of the
    // enhancement, written out even though its OPM part is off.
    EXPECT_NE(text.find("iNumberOfOpmEnhancementInputChannels  = 4\r\n"
                        "iNumberOfMedicalInputChannelsFromOpmEnhancement = 1\r\n"
                        "iNumberOfMedicalOutputChannelsFromOpmEnhancement = 6\r\n"),
              std::string::npos)
        << text;
    // The heading of the chain's details belongs to a chain that exists. Its switches above are
    // written in any case, so they can be turned on in the file.
    EXPECT_EQ(text.find("% Details of the MEG signal processing"), std::string::npos);
}

// The ME chain's activation is written under the key the enhancement reads
// ("bMegSigProActive"), so that it survives a save and a restart.
TEST_F(MedsigproRootTest, MedsigproIniRoundTripsWithTheChainActivation)
{
    // Switches on the chain and several of the medical root's own parts, so that one text goes
    // through many detail sections at once. The settings for the OPM part come from the shared
    // constant at the end.
    const std::string medsigpro = std::string("MedicalSignalProcessingActive = false\nbSigenhEnabled = true\n"
                                              "bMesigproEnabled = true\nbSiggenEnabled = true\n"
                                              "bSigselMedOutEnabled = true\nbSigselLspOutEnabled = true\n"
                                              "bSigselExcOutEnabled = true\nbExcSigEqEnabled = true\n") +
                                  kMedsigproOpmOn;
    // The chain's own file is used unchanged for both tops. What differs between the two loads is
    // "medsigpro.ini" alone.
    const std::string mesigpro = "iNumMe = 2\niNumModIn = 1\niNumSppIn = 1\niNumModOut = 1\n";
    tTovixAlgCoreMedsigpro* ps =
        make({{"medsigpro.ini", medsigpro}, {"medsigpro_mesigpro.ini", mesigpro}, {"opm_enhancement.ini", kOpmAllOn}});
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    ASSERT_NE(ps->psSigenh->psMesigpro, nullptr);
    // The chain has to be active after the first load. If it were off already, the 0 found in the
    // second top would not show that the changed state had been saved.
    ASSERT_TRUE(ps->psSigenh->psMesigpro->bActive);
    ps->psSigenh->psMesigpro->bActive = 0;  // as the "On" box would
    std::string first;
    {
        // The object lives only in this block, so it is gone before the second top gets one of its
        // own.
        TovixAlgstructMedsigpro object(ps);
        first = object.iniText(kWhen).toStdString();
    }
    // The three leading blanks are the indent of the chain's lines within the details of the
    // enhancement.
    EXPECT_NE(first.find("   bMegSigProActive = false\r\n"), std::string::npos) << first;
    // The equaliser has to exist before its heading is expected, so a part that failed to start is
    // reported as such and not as missing text.
    ASSERT_NE(ps->psExcSigEq, nullptr);
    EXPECT_NE(first.find("% Details of excitation signal equalization\r\n"), std::string::npos);
    EXPECT_NE(first.find("% Details of signal generator\r\n"), std::string::npos);
    EXPECT_NE(first.find("% Details of lsp output signal selection\r\n"), std::string::npos);
    // The activation may appear under the key the reader knows, but not under this one as well.
    // The switch "bMesigproEnabled" does not match the search.
    EXPECT_EQ(first.find("bMesigproActive"), std::string::npos);
    // Builds a second top from the generated text. The first one has to remain valid beside it,
    // since the tables below compare the two structs field by field.
    tTovixAlgCoreMedsigpro* psFresh =
        make({{"medsigpro.ini", first}, {"medsigpro_mesigpro.ini", mesigpro}, {"opm_enhancement.ini", kOpmAllOn}});
    ASSERT_NE(psFresh, nullptr);
    ASSERT_NE(psFresh->psSigenh, nullptr);
    ASSERT_NE(psFresh->psSigenh->psMesigpro, nullptr);
    EXPECT_EQ(psFresh->psSigenh->psMesigpro->bActive, 0);
    EXPECT_EQ(psFresh->bActive, 0);
    {
        TovixAlgstructMedsigpro object(psFresh);
        const std::string second = object.iniText(kWhen).toStdString();
        // On a mismatch the message shows just the line where the texts part, because the complete
        // files would be hard to compare by eye.
        EXPECT_EQ(second, first) << firstDifference(first, second);
    }
    // Equal texts say nothing about a field that is not written at all. Comparing the tables of
    // both structs finds such a loss, provided the two values differ.
    expectTablesEqual(TovixAlgCoreMedsigproGetType(), ps, psFresh, kFs, kF);
    expectTablesEqual(TovixAlgCoreMedsigproSigenhGetType(), ps->psSigenh, psFresh->psSigenh, kFs, kF);
}

TEST_F(MedsigproRootTest, OpmIniWritesBothSensorsAndRoundTripsTheControl)
{
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", kMedsigproOpmOn}, {"opm_enhancement.ini", kOpmAllOn}});
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    tTovixAlgCoreMedsigproOpmenhancement* psOpm = ps->psSigenh->psOpmenhancement;
    ASSERT_NE(psOpm, nullptr);
    tTovixAlgCoreMedsigproOpmenhancementActiveshielding* psShield = psOpm->psActiveshielding;
    ASSERT_NE(psShield, nullptr);
    ASSERT_NE(psOpm->psQzfm, nullptr);
    // The sizes are checked before the test writes to the last places, sensor 1 and channel 5.
    // With fewer sensors or channels these accesses would run outside the arrays.
    ASSERT_EQ(psShield->iNumberOfActiveShieldedSensors, 2);
    ASSERT_EQ(psShield->iNumberOfOutputChannelsPerActiveShieldedSensor, 6);
    // What the tab would have changed.
    psShield->ppfOutputWeights[0][1] = 0.25f;
    // The two changed weights sit at different sensors and channels and have different signs, so
    // swapped indices, a lost minus or a missing last channel would show in the text.
    psShield->ppfOutputWeights[1][5] = -0.125f;
    psShield->pbSensorMeasuresTotalField[1] = 1;
    // The target and both constants get values that are easy to recognise in the file, one of them
    // negative and with several decimals, to test how the writer prints numbers.
    psShield->fControlTargetValue = 12.5f;
    psShield->fProportionalControlConstant = 0.0025f;
    psShield->fIntegralControlConstant = -0.00075f;
    // Switched off after loading, so the file has to carry the state of the running module and not
    // the one it was started with.
    psOpm->psQzfm->bActive = 0;

    std::string first;
    {
        // Built without a parent category. The three parts are on in the configuration, so each
        // must have its own object before the text is generated.
        TovixAlgstructOpmenhancement object(psOpm, nullptr);
        EXPECT_NE(object.activeshielding(), nullptr);
        EXPECT_NE(object.qzfmenhancement(), nullptr);
        EXPECT_NE(object.inputSelection(), nullptr);
        EXPECT_TRUE(object.signalsRegistered());
        first = object.iniText(kWhen).toStdString();
    }
    const std::string I = "   ";
    std::string sensors;
    // Builds the expected lines of both sensors: the flag, an empty line, six weights and an empty
    // line. Only sensor 1 has the flag set, matching the change made above.
    for (int s = 0; s < 2; ++s)
    {
        sensors += I + "pbSensorMeasuresTotalField_sensor" + std::to_string(s) + " = " + (s == 1 ? "true" : "false") +
                   "\r\n\r\n";
        for (int c = 0; c < 6; ++c)
        {
            // Sensor 0 with channel 1 gives 0.25, sensor 1 with channel 5 gives -0.125, and the
            // other ten weights are still at 1. The numbers are expected in their shortest form,
            // without trailing zeros.
            const char* pcValue = (s == 0 && c == 1) ? "0.25" : (s == 1 && c == 5) ? "-0.125" : "1";
            sensors += I + "ppfOutputWeights_sensor" + std::to_string(s) + "_channel" + std::to_string(c) + " = " +
                       pcValue + "\r\n";
        }
        sensors += "\r\n";
    }
    // Expected text from the header to the activation of the QZFM part. Lines of the nested parts
    // are indented by three blanks, and the rules around an activation have 110 dashes where the
    // others have 113.
    const std::string expectedStart =
        fileHeader() + rule(0, 110) + "% Activation at program startup ('true' or 'false') \r\n" + rule(0, 110) +
        "bOpmEnhancementActive = true\r\n\r\n" + rule(0) +
        "% Enable or disable individual modules (set to 'true' or 'false')\r\n" + rule(0) +
        "bInputSignalSelectionEnabled = true\r\nbActiveShieldingEnabled = true\r\nbQzfmEnhancementEnabled = true\r\n"
        "\r\n" +
        rule(0) + "% Set parameters \r\n" + rule(0) +
        "iNumberOfMedicalInputChannelsForActiveShielding = 2\r\n"
        "iNumberOfReferenceInputChannelsForActiveShielding = 3\r\n"
        "iNumberOfMedicalInputChannelsForQzfmEnhancement = 1\r\n"
        "iNumberOfStatusInputChannelsForQzfmEnhancement = 2\r\n\r\n" +
        rule(0) + "% Details of the active shielding\r\n" + rule(0) + "\r\n" + rule(3, 110) + I +
        "% Activation at program startup ('true' or 'false') \r\n" + rule(3, 110) + I +
        "bActiveShieldingActive = true\r\n\r\n" + rule(3) + I +
        "% Enable or disable individual modules (set to 'true' or 'false')\r\n" + rule(3) + "\r\n" + rule(3) + I +
        "% Set parameters \r\n" + rule(3) + I + "iNumberOfActiveShieldedSensors = 2\r\n" + I +
        "iNumberOfInputChannelsPerActiveShieldedSensor = 1\r\n" + I +
        "iNumberOfOutputChannelsPerActiveShieldedSensor = 6\r\n" + I + "fControlTargetValue = 12.5\r\n" + I +
        "fProportionalControlConstant = 0.0025\r\n" + I + "fIntegralControlConstant = -0.00075\r\n\r\n" + sensors +
        rule(0) + "% Details of the QZFM enhancement\r\n" + rule(0) + "\r\n" + rule(3, 110) + I +
        "% Activation at program startup ('true' or 'false') \r\n" + rule(3, 110) + I +
        "bQzfmEnhancementActive = false\r\n\r\n";
    EXPECT_EQ(first.substr(0, expectedStart.size()), expectedStart) << firstDifference(expectedStart, first);
    // The input selection follows after the compared part and is checked by its heading only. Its
    // values are covered by the second text, which has to equal the first.
    EXPECT_NE(first.find("% Signal selection for OPM enhancement input signals"), std::string::npos);

    // The generated text now replaces the hand-written file, while the medical file that switches
    // the part on stays the same.
    tTovixAlgCoreMedsigpro* psFresh = make({{"medsigpro.ini", kMedsigproOpmOn}, {"opm_enhancement.ini", first}});
    ASSERT_NE(psFresh, nullptr);
    ASSERT_NE(psFresh->psSigenh, nullptr);
    tTovixAlgCoreMedsigproOpmenhancement* psOpmFresh = psFresh->psSigenh->psOpmenhancement;
    ASSERT_NE(psOpmFresh, nullptr);
    ASSERT_NE(psOpmFresh->psActiveshielding, nullptr);
    ASSERT_NE(psOpmFresh->psQzfm, nullptr);
    {
        TovixAlgstructOpmenhancement object(psOpmFresh, nullptr);
        const std::string second = object.iniText(kWhen).toStdString();
        EXPECT_EQ(second, first) << firstDifference(first, second);
    }
    // Each table belongs to one struct, so the OPM part, the shielding and the QZFM part are
    // compared one by one. Comparing the outer struct alone would not look into the two inner
    // ones.
    expectTablesEqual(TovixAlgCoreMedsigproOpmenhancementGetType(), psOpm, psOpmFresh, kFs, kF);
    expectTablesEqual(TovixAlgCoreMedsigproOpmenhancementActiveshieldingGetType(), psShield,
                      psOpmFresh->psActiveshielding, kFs, kF);
    expectTablesEqual(TovixAlgCoreMedsigproOpmenhancementQzfmGetType(), psOpm->psQzfm, psOpmFresh->psQzfm, kFs, kF);
    // Checked once more by name, so these values stay covered even if a field should drop out of
    // the tables that the comparison goes through.
    EXPECT_FLOAT_EQ(psOpmFresh->psActiveshielding->fControlTargetValue, 12.5f);
    EXPECT_FLOAT_EQ(psOpmFresh->psActiveshielding->fIntegralControlConstant, -0.00075f);
    EXPECT_FLOAT_EQ(psOpmFresh->psActiveshielding->ppfOutputWeights[1][5], -0.125f);
    EXPECT_EQ(psOpmFresh->psActiveshielding->pbSensorMeasuresTotalField[1], 1);
    EXPECT_EQ(psOpmFresh->psQzfm->bActive, 0);
}

// With every part off the OPM file ends after the parameters and the
// empty line before the selection's place.
TEST_F(MedsigproRootTest, OpmIniWithEveryPartOff)
{
    // An empty file leaves the OPM part on its defaults: it exists, because the medical file
    // switches it on, but has none of its inner parts.
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", kMedsigproOpmOn}, {"opm_enhancement.ini", ""}});
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSigenh, nullptr);
    ASSERT_NE(ps->psSigenh->psOpmenhancement, nullptr);
    TovixAlgstructOpmenhancement object(ps->psSigenh->psOpmenhancement, nullptr);
    const std::string text = object.iniText(kWhen).toStdString();
    // The last parameter followed by two empty lines. The 3 is the default number of status
    // channels, where the fully configured file of the previous test has 2.
    const std::string tail = "iNumberOfStatusInputChannelsForQzfmEnhancement = 3\r\n\r\n\r\n";
    // Guards the subtraction below. Sizes are unsigned, so a text shorter than the tail would give
    // a huge start position and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
}

// A child's object from another library: its text, and the order in which
// the objects were made.
class MedsigproStandInObject final : public TovixAlgstructConfigIni
{
public:
    MedsigproStandInObject(const char* pcText, std::vector<std::string>* pMade) : m_text(QString::fromLatin1(pcText))
    {
        // Records the creation from within the constructor, so the list shows the order in which
        // the objects were really made.
        pMade->push_back(pcText);
    }
    // Returns the bare text without adding a header or a rule. What surrounds it in the medical
    // file is then the work of the parent object.
    QString generateIniText() const override { return m_text; }

private:
    QString m_text;
};

// The neurology's and the logopedics' objects come from the factories
// installed for them, in the fixed order (neurology before logopedics) on
// the child's struct and the top category.  The logopedic object's text
// fills the logopedic block; the neurology's (which writes its own file)
// appears nowhere in "medsigpro.ini".  Without factories the neurology gets
// no object.
TEST_F(MedsigproRootTest, NeuroAndLogoObjectsComeFromTheirFactories)
{
    // The top is built with both children off. They are switched on by hand afterwards, so the
    // parameter object finds children although no such module was started.
    tTovixAlgCoreMedsigpro* ps = make({{"medsigpro.ini", "MedicalSignalProcessingActive = true\n"}});
    ASSERT_NE(ps, nullptr);
    int iNeuro = 0, iLogo = 0;
    // Stand-in structs for the two children, removed before the top is freed.
    struct ChildScope
    {
        tTovixAlgCoreMedsigpro* ps;
        // Runs on each way out of the test, also when an assertion returns early. The child
        // pointers lead to local integers, which must not reach the code that frees the top. The
        // factories are static and hold references to locals of this test, so they are removed
        // here as well.
        ~ChildScope()
        {
            ps->bNeuroEnabled = 0;
            ps->pvNeuro = nullptr;
            ps->bLogoEnabled = 0;
            ps->pvLogo = nullptr;
            TovixAlgstructMedsigpro::setChildFactory(TovixAlgstructMedsigpro::Child::Neuro, nullptr);
            TovixAlgstructMedsigpro::setChildFactory(TovixAlgstructMedsigpro::Child::Logo, nullptr);
        }
    } scope{ps};
    ps->bNeuroEnabled = 1;
    // The factory below only records the address and does not look behind it, so a plain integer
    // can take the place of the child's struct.
    ps->pvNeuro = &iNeuro;
    ps->bLogoEnabled = 1;
    ps->pvLogo = &iLogo;

    std::vector<std::string> made;
    std::vector<void*> structs;
    std::vector<TovixPlotterCategory*> parents;
    // Returns a factory for the given text. The text pointer is copied, because the parameter is
    // gone once the outer function has returned, while the three lists are shared by reference and
    // collect the calls of both factories.
    auto factory = [&](const char* pcText) {
        return [&, pcText](void* pvChild, TovixPlotterCategory* pTop) {
            structs.push_back(pvChild);
            parents.push_back(pTop);
            return std::make_shared<MedsigproStandInObject>(pcText, &made);
        };
    };
    // The logopedics are installed first on purpose of the check: the neurology is still expected
    // to be made first, so the order cannot come from the installation.
    TovixAlgstructMedsigpro::setChildFactory(TovixAlgstructMedsigpro::Child::Logo,
                                             factory("LOGO LogopedicSigProActive = true\r\n"));
    TovixAlgstructMedsigpro::setChildFactory(TovixAlgstructMedsigpro::Child::Neuro,
                                             factory("NEURO from its own file\r\n"));
    {
        TovixAlgstructMedsigpro object(ps);
        ASSERT_EQ(made, std::vector<std::string>({"NEURO from its own file\r\n",
                                                  "LOGO LogopedicSigProActive = true\r\n"}));
        // Both lists are in order of creation. They show that each factory received the struct of
        // its own child and that both were given the top category.
        EXPECT_EQ(structs, std::vector<void*>({&iNeuro, &iLogo}));
        EXPECT_EQ(parents, std::vector<TovixPlotterCategory*>({object.category(), object.category()}));
        ASSERT_NE(object.neuro(), nullptr);
        ASSERT_NE(object.logo(), nullptr);
        const std::string text = object.iniText(kWhen).toStdString();
        EXPECT_NE(text.find("bLogoEnabled                      = true\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("bNeuroEnabled                     = true\r\n"), std::string::npos) << text;
        // The switches, then the logopedic block ahead of the empty lines of
        // the other blocks.
        EXPECT_NE(text.find("bSigselLspOutEnabled              = false\r\n\r\n" + rule(0) +
                            "% Details of Logopecic signal processing\r\n" + rule(0) +
                            "LOGO LogopedicSigProActive = true\r\n\r\n\r\n\r\n\r\n\r\n\r\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(text.find("NEURO"), std::string::npos);
    }
    // Without factories: no neurology object (and no logopedic stand-in).
    TovixAlgstructMedsigpro::setChildFactory(TovixAlgstructMedsigpro::Child::Neuro, nullptr);
    TovixAlgstructMedsigpro::setChildFactory(TovixAlgstructMedsigpro::Child::Logo, nullptr);
    // The logopedics are switched off and their pointer is cleared, as it still leads to an
    // integer. The neurology stays on with its pointer set, so a missing object there is due to
    // the missing factory alone.
    ps->bLogoEnabled = 0;
    ps->pvLogo = nullptr;
    TovixAlgstructMedsigpro plain(ps);
    EXPECT_EQ(plain.neuro(), nullptr);
    EXPECT_EQ(plain.logo(), nullptr);
    // Still the two objects from before: building the plain object has not called a removed
    // factory again.
    EXPECT_EQ(made.size(), 2u);
}

}  // namespace gui_medsigpro_medsigpro_algstruct_test
