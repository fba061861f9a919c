// Parameter objects of the delta-E model: the four files written from the
// live modules, read into a fresh model and written again give the same
// texts (every block on, a capacity of -200 dB stays -200, a configured
// curve-file name is kept); generator blocks appear only for generators
// that exist; the files are registered.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

#include "core/syssim/medical_deltae.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_deltae_algstruct.h"
#include "ini/ini_registry.h"
#include "test_support.h"

namespace gui_syssim_medical_deltae_algstruct_test {

namespace
{

// Checks that the delta-E parameter objects write config texts which a new model reads back
// unchanged. Each test writes small ini files, starts a model from them and lets the parameter
// objects generate their texts. Those texts go back to the same file names, a second model starts
// from them, and its texts must equal the first ones apart from the generation stamp. The config
// folder carries the state between the two models, so the files must be in place before a model is
// initialised. Expected lines are also checked literally, since a value lost in the first pass
// would still round trip.
typedef tTovixAlgCoreSyssimMedicalMesimDeltae tDe;
const char* const kKey = "SimMedicalSenSimMeSimDeltae";

// Two passes can run at different times, so the stamp lines must go before a comparison. Splitting
// and joining with the same CRLF leaves the remaining text unaltered, so other differences in
// spacing or order still show.
QString withoutDate(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // remove_if only moves the kept lines to the front; erase then cuts off the leftover tail.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

// Walks the registry's linked list and compares the whole name; an empty list gives false.
bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

// The order must match the push_back order in texts(), because index k pairs a file name with its
// text.
const char* const kFiles[4] = {"syssim_medical_mesim_deltae.ini", "syssim_medical_mesim_deltae_amp.ini",
                               "syssim_medical_mesim_deltae_invmagneto.ini", "syssim_medical_mesim_deltae_lp.ini"};

class DeltaeAlgstructTest : public CoreRootTest
{
protected:
    // The four texts of a model made from the files in the folder.
    std::vector<QString> texts(int S, bool bWriteBack)
    {
        // Init takes its settings from the ini files, so a test has to write them before it calls
        // texts().
        tDe* ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kKey, 16, 8000.0f, S);
        // gtest's ASSERT macros need a void function, so a failed init is recorded here and
        // returned as an empty vector. The callers' size checks then stop the test before it
        // indexes the result.
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return {};
        std::vector<QString> out;
        {
            // The object works on ps, so the inner scope ends its life before ps is freed.
            TovixAlgstructSyssimMedicalMesimDeltae obj(ps, nullptr);
            out.push_back(obj.generateIniText());
            // A block without a parameter object yields an empty string, which keeps the positions
            // fixed and tells the registration check that its file is not expected.
            out.push_back(obj.amp() ? obj.amp()->generateIniText() : QString());
            out.push_back(obj.invmagneto() ? obj.invmagneto()->generateIniText() : QString());
            out.push_back(obj.lp() ? obj.lp()->generateIniText() : QString());
            // Works both ways: a file with a text must be registered, and one without must not be.
            // It has to run while obj is alive.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(registered(QString::fromLatin1(kFiles[k])), !out[size_t(k)].isEmpty()) << kFiles[k];
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
        // Replaces the test's input files, so the next model sees only what was generated. An
        // absent block leaves an empty file.
        if (bWriteBack)
            for (int k = 0; k < 4; ++k)
                writeConfigFile(kFiles[k], out[size_t(k)].toStdString());
        return out;
    }
};

TEST_F(DeltaeAlgstructTest, FourFilesRoundTrip)
{
    // Keys are the module key plus the parameter name, for example
    // SimMedicalSenSimMeSimDeltaebActive.
    const std::string d = kKey;
    std::string model;
    for (const char* pc : {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bAmpEnabled", "bSiggenNoiseMagEnabled",
                           "bSiggenNoiseAmpEnabled"})
        model += d + pc + " = 1\n";
    model += d + "SiggenNoiseMagiNumChannelsNoise = 1\n" + d + "SiggenNoiseMagbNoiseActive = 1\n";
    writeConfigFile(kFiles[0], model);
    writeConfigFile(kFiles[1], d + "AmpbActive = 1\n" + d + "AmpiAmplifierMode = 1\n" + d +
                                   "AmpfAmplifierGain = 1234.5\n" + d + "AmpfAmplifierCapacity = -200\n");
    // The digit after the block name is the sensor index, counted from 0. Sensors 1 and 2 get
    // different parameters, so sensor 0 stays at its defaults.
    writeConfigFile(kFiles[2], d + "InvmagnetobActive = 1\n" + d + "InvmagnetofThresholdBias = 0.003\n" + d +
                                   "Invmagneto1fMagnetostrictionX1 = -0.0008\n" + d +
                                   "Invmagneto2OperationPointB = -0.0005\n");
    writeConfigFile(kFiles[3], d + "LpbActive = 1\n" + d + "LpfFc = 15\n");
    const std::vector<QString> first = texts(3, true);
    ASSERT_EQ(first.size(), 4u);
    // Matching from the padding to the CRLF also fixes the column layout and rules out extra
    // digits after the value.
    EXPECT_TRUE(first[1].contains(QStringLiteral(" fAmplifierCapacity  = -200\r\n"))) << first[1].toStdString();
    EXPECT_TRUE(first[1].contains(QStringLiteral(" fAmplifierGain      = 1234.5\r\n")));
    EXPECT_TRUE(first[3].contains(QString::fromStdString(d) + QStringLiteral("Lp fFc                = 15\r\n")));
    EXPECT_TRUE(first[2].contains(QStringLiteral("1 fMagnetostrictionX1  = -0.0008\r\n")));
    EXPECT_EQ(first[2].count(QStringLiteral(" OperationPointB    = ")), 3);
    EXPECT_EQ(first[2].count(QStringLiteral("% in dB (!)")), 15);
    // Only the generators that exist, in the order electronic, magnetic, amplifier.
    EXPECT_FALSE(first[0].contains(QStringLiteral("% Noise generator electronic")));
    // indexOf gives -1 for a missing text, so the two comparisons below prove that both sections
    // exist as well as their order.
    const int iMag = first[0].indexOf(QStringLiteral("% Magnetic noise generator"));
    const int iAmp = first[0].indexOf(QStringLiteral("% Amplifier noise generator"));
    EXPECT_GT(iMag, 0);
    EXPECT_GT(iAmp, iMag);
    // Reads the files that the first call wrote back, so the two calls cannot be swapped.
    const std::vector<QString> second = texts(3, false);
    ASSERT_EQ(second.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(withoutDate(second[size_t(k)]).toStdString(), withoutDate(first[size_t(k)]).toStdString()) << k;
}

// The configured curve-file name is written back, not the default one.
TEST_F(DeltaeAlgstructTest, ConfiguredCurveFileNameIsKept)
{
    const std::string d = kKey;
    writeConfigFile(kFiles[0], d + "bActive = 1\n" + d + "bInvmagnetoEnabled = 1\n");
    // The test creates no curves/sensor_a.ini; the configured name has to survive even so.
    writeConfigFile(kFiles[2], d + "InvmagnetobLoadMagnetostriction = 1\n" + d +
                                   "InvmagnetopcFileMagnetostriction = curves/sensor_a.ini\n");
    const std::vector<QString> first = texts(1, true);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(first[2].contains(QStringLiteral(" pcFileMagnetostriction = curves/sensor_a.ini\r\n")))
        << first[2].toStdString();
    const std::vector<QString> second = texts(1, false);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(withoutDate(second[2]).toStdString(), withoutDate(first[2]).toStdString());
}

// The resonance and mechanical resonance files: every per-sensor value off
// its default (the attenuation of sensor 1 at its default, written in dB as
// -113.151), the configured curve-file name kept; written, read by a fresh
// model and written again: identical; the values read back.
TEST_F(DeltaeAlgstructTest, ResonanceFilesRoundTrip)
{
    const std::string d = kKey;
    writeConfigFile(kFiles[0], d + "bActive = 1\n" + d + "bInvmagnetoEnabled = 1\n" + d + "bResEnabled = 1\n" + d +
                                   "bMechResEnabled = 1\n");
    // Only sensor 0 is configured here, while the mechanical resonance file below sets sensor 1,
    // so a mix-up of sensor indices would show in either text.
    writeConfigFile("syssim_medical_mesim_deltae_res.ini",
                    d + "ResbActive = 1\n" + d + "RespcFileResonance = curves/res_a.ini\n" + d +
                        "Res0fResFrequencyBp = 7368.25\n" + d + "Res0fResFrequencyBr = 7377.5\n" + d +
                        "Res0fBandwidth = 5.125\n" + d + "Res0fGaindBBp = 6.5\n" + d + "Res0fGaindBBr = -8.25\n" + d +
                        "Res0fAttenuation = -100\n");
    writeConfigFile("syssim_medical_mesim_deltae_mres.ini", d + "MechResbActive = 1\n" + d +
                                                                "MechRes1fBandwidth = 9.5\n" + d +
                                                                "MechRes1fGaindB = -3.25\n");
    // Unlike texts(), this returns the live model so that its fields can be read; the caller must
    // free it. pTexts stays empty if a parameter object is missing, which the size checks catch.
    auto make = [&](std::vector<QString>* pTexts) {
        tDe* ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kKey, 16, 48000.0f, 2);
        EXPECT_NE(ps, nullptr);
        // Returning ps rather than a plain nullptr keeps the lambda's deduced return type the same
        // in both returns.
        if (ps == nullptr)
            return ps;
        TovixAlgstructSyssimMedicalMesimDeltae obj(ps, nullptr);
        EXPECT_NE(obj.res(), nullptr);
        EXPECT_NE(obj.mechRes(), nullptr);
        if (obj.res() != nullptr && obj.mechRes() != nullptr)
            *pTexts = {obj.res()->generateIniText(), obj.mechRes()->generateIniText()};
        EXPECT_TRUE(registered(QStringLiteral("syssim_medical_mesim_deltae_res.ini")));
        EXPECT_TRUE(registered(QStringLiteral("syssim_medical_mesim_deltae_mres.ini")));
        return ps;
    };
    std::vector<QString> first, second;
    tDe* ps = make(&first);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].contains(QString::fromStdString(d) +
                                  QStringLiteral("Res pcFileResonance     = curves/res_a.ini\r\n")))
        << first[0].toStdString();
    EXPECT_TRUE(first[0].contains(QString::fromStdString(d) + QStringLiteral("Res0 fAttenuation    = -100      % in dB (!)\r\n")));
    // Sensor 1 has no configured attenuation; -113.151 dB is about 2.2e-6 as a factor, from
    // 10^(-113.151/20).
    EXPECT_TRUE(first[0].contains(QString::fromStdString(d) +
                                  QStringLiteral("Res1 fAttenuation    = -113.151      % in dB (!)\r\n")));
    EXPECT_TRUE(first[0].contains(QString::fromStdString(d) + QStringLiteral("Res0 fGaindBBr       = -8.25\r\n")));
    EXPECT_TRUE(first[1].contains(QString::fromStdString(d) + QStringLiteral("MechRes1 fGaindB       = -3.25\r\n")))
        << first[1].toStdString();
    EXPECT_TRUE(first[1].contains(QStringLiteral("% ToVIX configuration file --- Settings of the mechanic resonance module")));
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
    // The model's own file is not rewritten, so the second model still finds both resonance blocks
    // enabled there.
    writeConfigFile("syssim_medical_mesim_deltae_res.ini", first[0].toStdString());
    writeConfigFile("syssim_medical_mesim_deltae_mres.ini", first[1].toStdString());
    ps = make(&second);
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(second.size(), 2u);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(withoutDate(second[size_t(k)]).toStdString(), withoutDate(first[size_t(k)]).toStdString()) << k;
    // Equal texts alone could hide a value misread in the same way twice, so the fields are
    // compared with the numbers first configured.
    EXPECT_FLOAT_EQ(ps->psRes->ppfResFrequency[0][0], 7368.25f);
    EXPECT_FLOAT_EQ(ps->psRes->pfBandwidth[0], 5.125f);
    // -100 dB becomes 10^(-100/20) = 1e-5. The tolerance is a millionth of that, leaving room for
    // rounding in the dB conversion.
    EXPECT_NEAR(ps->psRes->pfAttenuation[0], 1e-5f, 1e-11f);
    EXPECT_STREQ(ps->psRes->pcFileResonance, "curves/res_a.ini");
    EXPECT_FLOAT_EQ(ps->psMechRes->pfBandwidth[1], 9.5f);
    EXPECT_FLOAT_EQ(ps->psMechRes->pfGaindB[1], -3.25f);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
}

}  // namespace

}  // namespace gui_syssim_medical_deltae_algstruct_test
