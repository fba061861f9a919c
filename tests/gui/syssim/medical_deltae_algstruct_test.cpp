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

typedef tTovixAlgCoreSyssimMedicalMesimDeltae tDe;
const char* const kKey = "SimMedicalSenSimMeSimDeltae";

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

const char* const kFiles[4] = {"syssim_medical_mesim_deltae.ini", "syssim_medical_mesim_deltae_amp.ini",
                               "syssim_medical_mesim_deltae_invmagneto.ini", "syssim_medical_mesim_deltae_lp.ini"};

class DeltaeAlgstructTest : public CoreRootTest
{
protected:
    // The four texts of a model made from the files in the folder.
    std::vector<QString> texts(int S, bool bWriteBack)
    {
        tDe* ps = TovixAlgCoreSyssimMedicalMesimDeltaeInit(psRoot, psRootProfiler, kKey, 16, 8000.0f, S);
        EXPECT_NE(ps, nullptr);
        if (ps == nullptr)
            return {};
        std::vector<QString> out;
        {
            TovixAlgstructSyssimMedicalMesimDeltae obj(ps, nullptr);
            out.push_back(obj.generateIniText());
            out.push_back(obj.amp() ? obj.amp()->generateIniText() : QString());
            out.push_back(obj.invmagneto() ? obj.invmagneto()->generateIniText() : QString());
            out.push_back(obj.lp() ? obj.lp()->generateIniText() : QString());
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(registered(QString::fromLatin1(kFiles[k])), !out[size_t(k)].isEmpty()) << kFiles[k];
        }
        EXPECT_EQ(TovixAlgCoreSyssimMedicalMesimDeltaeFree(ps), 0);
        if (bWriteBack)
            for (int k = 0; k < 4; ++k)
                writeConfigFile(kFiles[k], out[size_t(k)].toStdString());
        return out;
    }
};

TEST_F(DeltaeAlgstructTest, FourFilesRoundTrip)
{
    const std::string d = kKey;
    std::string model;
    for (const char* pc : {"bActive", "bLpEnabled", "bInvmagnetoEnabled", "bAmpEnabled", "bSiggenNoiseMagEnabled",
                           "bSiggenNoiseAmpEnabled"})
        model += d + pc + " = 1\n";
    model += d + "SiggenNoiseMagiNumChannelsNoise = 1\n" + d + "SiggenNoiseMagbNoiseActive = 1\n";
    writeConfigFile(kFiles[0], model);
    writeConfigFile(kFiles[1], d + "AmpbActive = 1\n" + d + "AmpiAmplifierMode = 1\n" + d +
                                   "AmpfAmplifierGain = 1234.5\n" + d + "AmpfAmplifierCapacity = -200\n");
    writeConfigFile(kFiles[2], d + "InvmagnetobActive = 1\n" + d + "InvmagnetofThresholdBias = 0.003\n" + d +
                                   "Invmagneto1fMagnetostrictionX1 = -0.0008\n" + d +
                                   "Invmagneto2OperationPointB = -0.0005\n");
    writeConfigFile(kFiles[3], d + "LpbActive = 1\n" + d + "LpfFc = 15\n");
    const std::vector<QString> first = texts(3, true);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(first[1].contains(QStringLiteral(" fAmplifierCapacity  = -200\r\n"))) << first[1].toStdString();
    EXPECT_TRUE(first[1].contains(QStringLiteral(" fAmplifierGain      = 1234.5\r\n")));
    EXPECT_TRUE(first[3].contains(QString::fromStdString(d) + QStringLiteral("Lp fFc                = 15\r\n")));
    EXPECT_TRUE(first[2].contains(QStringLiteral("1 fMagnetostrictionX1  = -0.0008\r\n")));
    EXPECT_EQ(first[2].count(QStringLiteral(" OperationPointB    = ")), 3);
    EXPECT_EQ(first[2].count(QStringLiteral("% in dB (!)")), 15);
    // Only the generators that exist, in the order electronic, magnetic, amplifier.
    EXPECT_FALSE(first[0].contains(QStringLiteral("% Noise generator electronic")));
    const int iMag = first[0].indexOf(QStringLiteral("% Magnetic noise generator"));
    const int iAmp = first[0].indexOf(QStringLiteral("% Amplifier noise generator"));
    EXPECT_GT(iMag, 0);
    EXPECT_GT(iAmp, iMag);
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

}  // namespace

}  // namespace gui_syssim_medical_deltae_algstruct_test
