// Parameter objects of the MFC model: the four files written from the live
// modules, read into a fresh model and written again give the same texts
// (capacitances -206.021 and -183.324 dB, every sensor's resonance values,
// the equaliser's switch as configured, the coefficients in dB with their
// signs, configured curve-file names kept); generator sections appear only
// for generators that exist; the files are registered.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <string>

#include "core/syssim/medical_mesim.h"
#include "core/syssim/medical_mfc.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_algstruct.h"
#include "gui/syssim/medical_mfc_algstruct.h"
#include "ini/ini_registry.h"
#include "test_support.h"

namespace gui_syssim_medical_mfc_algstruct_test {

namespace
{

typedef tTovixAlgCoreSyssimMedicalMesimMfc tMfc;
const std::string kKey = "SimMedicalSenSimMeSimMfc";

QString withoutDate(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.startsWith(QStringLiteral("% Date of generation:")) ||
                                          l.startsWith(QStringLiteral("% Time of generation:"));
                               }),
                lines.end());
    return lines.join(QStringLiteral("\r\n"));
}

bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

const char* const kFiles[4] = {"syssim_medical_mesim_mfc.ini", "syssim_medical_mesim_mfc_amp.ini",
                               "syssim_medical_mesim_mfc_res.ini", "syssim_medical_mesim_mfc_nlmagneto.ini"};

class MfcAlgstructTest : public CoreRootTest
{
protected:
    // The four texts of a model made from the files in the folder.
    std::vector<QString> texts(int S, bool bWriteBack)
    {
        tMfc* ps = TovixAlgCoreSyssimMedicalMesimMfcInit(psRoot, psRootProfiler, kKey.c_str(), 16, 8000.0f, S);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return {};
        std::vector<QString> out;
        {
            TovixAlgstructSyssimMedicalMesimMfc obj(ps, nullptr);
            out.push_back(obj.generateIniText());
            out.push_back(obj.amp() ? obj.amp()->generateIniText() : QString());
            out.push_back(obj.res() ? obj.res()->generateIniText() : QString());
            out.push_back(obj.nlmagneto() ? obj.nlmagneto()->generateIniText() : QString());
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(registered(QString::fromLatin1(kFiles[k])), !out[size_t(k)].isEmpty()) << kFiles[k];
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimMfcFree(ps), 0);
        if (bWriteBack)
            for (int k = 0; k < 4; ++k)
                writeConfigFile(kFiles[k], out[size_t(k)].toStdString());
        return out;
    }
};

TEST_F(MfcAlgstructTest, FourFilesRoundTrip)
{
    const std::string m = kKey;
    std::string model;
    for (const char* pc : {"bActive", "bNlmagnetoEnabled", "bResEnabled", "bAmpEnabled", "bSiggenNoiseStressEnabled",
                           "bSiggenNoiseAmpEnabled"})
        model += m + pc + " = 1\n";
    model += m + "SiggenNoiseStressiNumChannelsNoise = 1\n" + m + "SiggenNoiseStressbNoiseActive = 1\n";
    writeConfigFile(kFiles[0], model);
    writeConfigFile(kFiles[1], m + "AmpbActive = 1\n" + m + "AmpfAmplifierGain = 1234.5\n");
    writeConfigFile(kFiles[2], m + "ResbActive = 1\n" + m + "Res1fResFrequency = 1234.5678\n" + m +
                                   "Res2fBandwidth = 12\n" + m + "Res0fAttenuation = 0.125\n" + "Active" + m +
                                   "ResEqualizer = false\n");
    writeConfigFile(kFiles[3], m + "NlmagnetobActive = 1\n" + m + "Nlmagneto1bNewtonCoefficientPositive3 = 1\n" + m +
                                   "Nlmagneto2fMagnetostrictionX11 = 0.003\n" + m +
                                   "Nlmagneto0fNewtonCoefficient5 = 200\n");
    const std::vector<QString> first = texts(3, true);
    ASSERT_EQ(first.size(), 4u);
    for (const QString& t : first)
        EXPECT_FALSE(t.contains(QStringLiteral("= nan")) || t.contains(QStringLiteral("inf\r"))) << t.toStdString();
    // Mode 2: the gain from the capacitances, which are written in dB with
    // the digits that give the same float back (-206.021 and -183.324 at six
    // digits would move the gain by 8e-5).
    EXPECT_TRUE(first[1].contains(QStringLiteral("Amp fSensorCapacity    = -183.3243\r\n"))) << first[1].toStdString();
    EXPECT_TRUE(first[1].contains(QStringLiteral("Amp fAmplifierCapacity = -206.0206\r\n")));
    EXPECT_TRUE(first[1].contains(QStringLiteral("Amp fAmplifierGain     = 13.640027\r\n")));
    EXPECT_TRUE(first[1].contains(QStringLiteral("Amp iAmplifierMode     = 2\r\n")));
    EXPECT_TRUE(first[2].contains(QStringLiteral("Res1 fResFrequency = 1234.57\r\n"))) << first[2].toStdString();
    EXPECT_TRUE(first[2].contains(QStringLiteral("Res2 fBandwidth    = 12\r\n")));
    EXPECT_TRUE(first[2].contains(QStringLiteral("Res0 fAttenuation  = 0.125\r\n")));
    EXPECT_EQ(first[2].count(QStringLiteral(" fGaindB       = 10\r\n")), 3);
    EXPECT_TRUE(first[2].contains(QStringLiteral("Equalizer")));
    EXPECT_TRUE(first[2].contains(QStringLiteral("= false"))) << first[2].toStdString();
    EXPECT_TRUE(first[2].contains(QStringLiteral(" pcFileResonance     = mech_resonance.ini\r\n")));
    EXPECT_EQ(first[3].count(QStringLiteral("% in dB (!)")), 36);
    EXPECT_TRUE(first[3].contains(QStringLiteral("Nlmagneto0 fNewtonCoefficient5  = 200      % in dB (!)\r\n")));
    EXPECT_TRUE(first[3].contains(QStringLiteral("Nlmagneto0 fNewtonCoefficient0  = -67.9189      % in dB (!)\r\n")));
    EXPECT_TRUE(first[3].contains(QStringLiteral("Nlmagneto1 bNewtonCoefficientPositive3  = true\r\n")));
    EXPECT_TRUE(first[3].contains(QStringLiteral("Nlmagneto2 fMagnetostrictionX11  = 0.003\r\n")));
    // Only the generators that exist, in the order electronic, magnetic,
    // mechanical, amplifier.
    EXPECT_FALSE(first[0].contains(QStringLiteral("% Noise generator electronic")));
    EXPECT_FALSE(first[0].contains(QStringLiteral("% Magnetic noise generator")));
    const int iStress = first[0].indexOf(QStringLiteral("% Mechanic noise generator"));
    const int iAmp = first[0].indexOf(QStringLiteral("% Amplifier noise generator"));
    EXPECT_GT(iStress, 0);
    EXPECT_GT(iAmp, iStress);
    EXPECT_TRUE(first[0].contains(QString::fromStdString(m) +
                                  QStringLiteral(" bSiggenNoiseStressEnabled     = true\r\n")));
    const std::vector<QString> second = texts(3, false);
    ASSERT_EQ(second.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(withoutDate(second[size_t(k)]).toStdString(), withoutDate(first[size_t(k)]).toStdString()) << k;
}

// A model with nothing on: the activation, the empty "Parameters" section and
// seven switches false; the blocks' files are not registered.
TEST_F(MfcAlgstructTest, EmptyModel)
{
    const std::vector<QString> first = texts(2, false);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].count(QStringLiteral("= false\r\n")), 8) << first[0].toStdString();
    EXPECT_TRUE(first[0].contains(QStringLiteral("Parameters")));
    for (int k = 1; k < 4; ++k)
        EXPECT_TRUE(first[size_t(k)].isEmpty());
}

// The configured curve-file names are written back, not the default ones,
// and a model started from the files reads them again.
TEST_F(MfcAlgstructTest, ConfiguredCurveFileNamesAreKept)
{
    const std::string m = kKey;
    writeConfigFile(kFiles[0], m + "bActive = 1\n" + m + "bNlmagnetoEnabled = 1\n" + m + "bResEnabled = 1\n");
    writeConfigFile(kFiles[2], m + "ResbLoadResonanceCurve = 1\n" + m + "RespcFileResonance = curves/mech_a.ini\n");
    writeConfigFile(kFiles[3], m + "NlmagnetobLoadMagnetostriction = 1\n" + m +
                                   "NlmagnetopcFileMagnetostriction = curves/sensor_a.ini\n");
    const std::vector<QString> first = texts(1, true);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(first[2].contains(QStringLiteral(" pcFileResonance     = curves/mech_a.ini\r\n")))
        << first[2].toStdString();
    EXPECT_TRUE(first[3].contains(QStringLiteral(" pcFileMagnetostriction = curves/sensor_a.ini\r\n")))
        << first[3].toStdString();
    const std::vector<QString> second = texts(1, false);
    ASSERT_EQ(second.size(), 4u);
    for (int k = 2; k < 4; ++k)
        EXPECT_EQ(withoutDate(second[size_t(k)]).toStdString(), withoutDate(first[size_t(k)]).toStdString());
}

// The ME sensor simulation's object makes the model's object, which
// registers the model's file.
TEST_F(MfcAlgstructTest, MadeByTheMeSensorSimulationsObject)
{
    const std::string me = "SimMedicalSenSimMeSim";
    writeConfigFile("syssim_medical_mesim.ini", me + "bActive = 1\n" + me + "bMfcEnabled = 1\n");
    writeConfigFile(kFiles[0], kKey + "bActive = 1\n" + kKey + "bAmpEnabled = 1\n");
    tTovixAlgCoreSyssimMedicalMesim* ps =
        TovixAlgCoreSyssimMedicalMesimInit(psRoot, psRootProfiler, me.c_str(), 16, 8000.0f, 0, 2);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psMfc, nullptr);
    {
        TovixAlgstructSyssimMedicalMesim obj(ps, nullptr);
        ASSERT_NE(obj.mfc(), nullptr);
        EXPECT_NE(obj.mfc()->amp(), nullptr);
        EXPECT_TRUE(registered(QString::fromLatin1(kFiles[0])));
        EXPECT_TRUE(registered(QString::fromLatin1(kFiles[1])));
    }
    EXPECT_FALSE(registered(QString::fromLatin1(kFiles[0])));
    EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimFree(ps), 0);
}

}  // namespace

}  // namespace gui_syssim_medical_mfc_algstruct_test
