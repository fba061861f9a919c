// Parameter objects of the medical simulation: the three files written
// from the live modules, read into fresh modules and written again give the
// same texts (every child made, ME models off, and every child off); values
// keep six significant digits; the files and buffers are registered.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <cmath>
#include <string>
#include <vector>

#include "core/runtime/sal.h"
#include "core/syssim/medical.h"
#include "core_root_fixture.h"
#include "gui/syssim/medical_algstruct.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"
#include "param_roundtrip_fixture.h"

namespace gui_syssim_medical_algstruct_test {

namespace
{

// Checks that the medical simulation's settings survive the way from live module to ini text and
// back into a new module. Files holds the input texts, make() writes them and starts the module,
// and texts() collects what the parameter objects generate. The first two tests go through those
// objects, with the children on and off, while the last one drives the parameter tables directly.
// Each parameter object is confined to a block that ends before its module is freed.
typedef tTovixAlgCoreSyssimMedical tMed;
const float kFs = 1000.0f;

// Two texts generated at different moments differ in their date and time lines, so these are
// dropped before a comparison. Splitting and joining use the same line end, which keeps all other
// lines as they were, including empty ones at the end.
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

// Walks the linked list of registered files up to the null end and compares whole names; an empty
// list gives false.
bool registered(const QString& file)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return true;
    return false;
}

// Puts prefix, field name and channel together without separators: "SimMedicalDac", "pbActive" and
// 3 give "SimMedicalDacpbActive3". The generated files write the same key with spaces, as in
// "SimMedicalAdc pfGain 0", and the round trip relies on both forms being read alike.
std::string key(const std::string& prefix, const char* pcName, int i)
{
    return prefix + pcName + std::to_string(i);
}

// Every child on but the two sensor models: one sensor of each kind, the
// converters and the coil with their own values per channel, coupling
// matrices with filter types of their own, selections with maps.
struct Files
{
    // Contents of the three files, in the order in which texts() returns the generated ones.
    std::string medical, sensim, mesim;
};

Files everyChild()
{
    Files f;
    const std::string m = "SimMedical";
    for (const char* pc : {"bActive", "bMeDesiredSignalsEnabled", "bNervSignalsEnabled", "bMechNoiseSignalsEnabled",
                           "bSenSimEnabled", "bSigselMeInEnabled", "bSigselMeOutEnabled", "bDacEnabled", "bAdcEnabled",
                           "bCoilEnabled"})
        f.medical += m + pc + " = 1\n";
    f.medical += m + "iNumDeltaeSensors = 1\n" + m + "iNumMfcSensors = 1\n" + m + "iNumMISensors = 1\n" + m +
                 "iNumFluxSensors = 1\n";
    // Sets six kinds of source to zero channels in both generators, so that the sine channels set
    // next are the ones the desired-signal generator is asked for.
    for (const char* pcGen : {"SiggenMEDesired", "SiggenMechNoise"})
        for (const char* pcCount : {"Waveread", "Dcgen", "Triggen", "Chirpgen", "ColoredNoise", "Noise"})
            f.medical += m + pcGen + "iNumChannels" + pcCount + " = 0\n";
    f.medical += m + "SiggenMEDesirediNumChannelsSinegen = 4\n" + m + "SiggenMEDesiredMixmatrixIn1Out1Active = 1\n";
    f.medical += m + "NerveSiggenfAmplitude = 0.75\n";
    f.medical += m + "SigselMeInSelectSignal2_0 = 0\n" + m + "SigselMeInSelectChannel2_0 = 2\n";
    // The same five channels are written for both converters. Active and coupling flags alternate
    // in opposite phase, so a mix-up of the two fields or of neighbouring channels shows: channel
    // 0 gets active 0 and coupling 1, channel 1 the reverse. The lower limit runs from -1.5 to
    // -5.5 and the bits from 10 to 14. The gain has more digits than the file keeps, and the upper
    // limit is given in exponent form.
    for (int i = 0; i < 5; ++i)
        for (const char* pcConv : {"Dac", "Adc"})
        {
            const std::string c = m + pcConv;
            f.medical += key(c, "pbActive", i) + " = " + std::to_string(i % 2) + "\n" + key(c, "pbAcCoupling", i) +
                         " = " + std::to_string((i + 1) % 2) + "\n" + key(c, "pfGain", i) + " = 1.2345678\n" +
                         key(c, "pfLimitDown", i) + " = -" + std::to_string(i + 1) + ".5\n" + key(c, "pfLimitUp", i) +
                         " = 3e-05\n" + key(c, "piBits", i) + " = " + std::to_string(10 + i) + "\n";
        }
    // -0.0625 is exact in binary and has three significant digits, so writing it with six loses
    // nothing.
    for (int i = 0; i < 4; ++i)
        f.medical += key(m + "Coil", "pbActive", i) + " = 1\n" + key(m + "Coil", "pfGain", i) + " = -0.0625\n";
    const std::string s = "SimMedicalSenSim";
    for (const char* pc : {"bActive", "bMeSimEnabled", "bFluxSimEnabled", "bMiSimEnabled", "bBiquadMatrixMagnEnabled",
                           "bBiquadMatrixMechEnabled", "bBiquadMatrixElecEnabled", "bSigSelSenSimInEnabled",
                           "bSigSelSenSimOutEnabled"})
        f.sensim += s + pc + " = 1\n";
    // The couplings get different counts, 2 and 3, and different filter types, so that values of
    // one matrix cannot pass for those of another. 123.456789 has to come back rounded to 123.457.
    f.sensim += s + "iNumBiquadsMagnCoupling = 2\n" + s + "eBiquadMatrixFilterTypeMagnCoupling = 1\n" + s +
                "fCutOffLowMagnCoupling = 123.456789\n" + s + "iNumBiquadsMechCoupling = 3\n" + s +
                "eBiquadMatrixFilterTypeMechCoupling = 3\n" + s + "fCutOffHighElecCoupling = 250\n" + s +
                "BiquadMatrixMagnCouplingActive = 1\n" + s + "BiquadMatrixMechCouplingActive = 1\n";
    // Prefixes nest: the inner simulation's keys start with the outer one's full prefix, giving
    // "SimMedicalSenSimMeSim".
    const std::string me = s + "MeSim";
    for (const char* pc : {"bActive", "bSigSelMeSimInEnabled", "bSigSelMeSimOutEnabled"})
        f.mesim += me + pc + " = 1\n";
    f.mesim += me + "SigSelMeSimInSelectSignal1_0 = 2\n" + me + "SigSelMeSimInSelectChannel1_0 = 1\n";
    return f;
}

class MedicalAlgstructTest : public CoreRootTest
{
protected:
    // The init takes no parameter list, so the settings reach the module only through these files,
    // which must be written before the call. Returns the module, which the caller has to free.
    tMed* make(const Files& f)
    {
        writeConfigFile("syssim_medical.ini", f.medical);
        writeConfigFile("syssim_medical_sensim.ini", f.sensim);
        writeConfigFile("syssim_medical_mesim.ini", f.mesim);
        return TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, "SimMedical", "Medical system simulation", 32,
                                             1000.0f, 3, 4);
    }

    // The three texts of the module's objects ("" for a file without object).
    static std::vector<QString> texts(const TovixAlgstructSyssimMedical& o)
    {
        // Three slots are filled from the start so that an index means the same file whichever
        // children exist. The innermost object is reached through the sensor simulation, hence the
        // nested null checks.
        std::vector<QString> t{o.generateIniText(), QString(), QString()};
        if (o.sensim() != nullptr)
        {
            t[1] = o.sensim()->generateIniText();
            if (o.sensim()->mesim() != nullptr)
                t[2] = o.sensim()->mesim()->generateIniText();
        }
        return t;
    }
};

// After 100 frames the three files are written, read into a fresh module
// and written again: the same texts.  A gain of 1.2345678 is written with
// six significant digits.
TEST_F(MedicalAlgstructTest, MedicalChainRoundTrip)
{
    tMed* ps = make(everyChild());
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psSenSim, nullptr);
    ASSERT_NE(ps->psSenSim->psMeSim, nullptr);
    ASSERT_NE(ps->psAdc, nullptr);
    // Three input and four output rows of 32 samples match the channel counts and the frame size
    // that make() passes to the init.
    TestRows<float> in(3, 32), out(4, 32);
    for (int k = 0; k < 100; ++k)
    {
        // The phase counts on across frames, so the sine has no jump at a frame border: frame 1
        // starts at 0.05 * 32 = 1.6. Adding the channel number shifts the channels against each
        // other.
        for (int i = 0; i < 3; ++i)
            for (int t = 0; t < 32; ++t)
                in.data[i][t] = std::sin(0.05f * float(k * 32 + t) + float(i));
        TovixAlgCoreSyssimMedicalProcess(ps, in.ptr(), out.ptr());
    }
    for (const auto& row : out.data)
        for (float f : row)
            ASSERT_TRUE(std::isfinite(f));
    // Declared outside the block because the texts are needed after the parameter objects and the
    // module are gone.
    std::vector<QString> first;
    {
        TovixAlgstructSyssimMedical o(ps, nullptr);
        EXPECT_TRUE(o.signalsRegistered());
        EXPECT_TRUE(registered(QStringLiteral("syssim_medical.ini")));
        EXPECT_TRUE(registered(QStringLiteral("syssim_medical_sensim.ini")));
        EXPECT_TRUE(registered(QStringLiteral("syssim_medical_mesim.ini")));
        EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfMeasured"), nullptr);
        first = texts(o);
    }
    // The registration ends with the object: the same name was found inside the block and must be
    // missing once the block has closed.
    EXPECT_FALSE(registered(QStringLiteral("syssim_medical.ini")));
    // The spaces are part of the comparison, so a change in the column alignment of the generated
    // file fails here too.
    EXPECT_TRUE(first[0].contains(QStringLiteral("    SimMedicalAdc pfGain 0            = 1.23457\r\n")))
        << first[0].toStdString();
    // Channel 0 has (0 + 1) % 2 = 1 for the coupling flag.
    EXPECT_TRUE(first[0].contains(QStringLiteral("    SimMedicalDac pbAcCoupling 0      = 1\r\n")));
    EXPECT_TRUE(first[0].contains(QStringLiteral("SimMedical iNumDeltaeSensors = 1\r\n")));
    EXPECT_TRUE(first[0].contains(QStringLiteral("SimMedical iNumMfcSensors    = 1\r\n")));
    EXPECT_TRUE(first[1].contains(QStringLiteral("SimMedicalSenSim fCutOffLowMagnCoupling              = 123.457\r\n")))
        << first[1].toStdString();
    // Copied now because the converter goes away with the module in the next statement.
    const float fGain = ps->psAdc->pfGain[3];
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);

    // Replaces the files that make() wrote, so the next init sees the generated texts only. For
    // the same reason the init is called directly with the arguments of make() instead of through
    // it.
    writeConfigFile("syssim_medical.ini", first[0].toStdString());
    writeConfigFile("syssim_medical_sensim.ini", first[1].toStdString());
    writeConfigFile("syssim_medical_mesim.ini", first[2].toStdString());
    ps = TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, "SimMedical", "Medical system simulation", 32, 1000.0f,
                                       3, 4);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psAdc, nullptr);
    // The first check shows that the rounded value was read. The second shows that it differs from
    // the gain of the first module, so the value really went through the text with its six digits.
    EXPECT_FLOAT_EQ(ps->psAdc->pfGain[3], 1.23457f);
    EXPECT_NE(ps->psAdc->pfGain[3], fGain);
    // By (i + 1) % 2, channel 2 is on and channel 1 is off.
    EXPECT_TRUE(ps->psDac->pbAcCoupling[2]);
    EXPECT_FALSE(ps->psDac->pbAcCoupling[1]);
    EXPECT_EQ(ps->psSenSim->iNumBiquadsMechCoupling, 3);
    {
        TovixAlgstructSyssimMedical o(ps, nullptr);
        const std::vector<QString> second = texts(o);
        // From here on rounding must add nothing: a value already cut to six digits is written the
        // same way again, so the texts have to agree line by line apart from date and time.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(withoutDate(second[i]).toStdString(), withoutDate(first[i]).toStdString()) << "file " << i;
    }
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// Every child off: the file ends with the "Submodules" block and five empty
// lines; read back it gives the same switches and counts.
TEST_F(MedicalAlgstructTest, WithoutChildrenTheFileEndsAfterTheSwitches)
{
    tMed* ps = make({"SimMedicalbActive = 1\nSimMedicaliNumFluxSensors = 3\n", "", ""});
    ASSERT_NE(ps, nullptr);
    QString text;
    {
        TovixAlgstructSyssimMedical o(ps, nullptr);
        EXPECT_EQ(o.sensim(), nullptr);
        text = o.generateIniText();
    }
    // Of the six line ends, the first closes the switch's line and the other five make the empty
    // lines.
    EXPECT_TRUE(text.endsWith(QStringLiteral("SimMedical bNervSignalsEnabled      = false\r\n\r\n\r\n\r\n\r\n\r\n")))
        << text.toStdString();
    // The title stands above the date lines, so the start of the file can be compared literally.
    EXPECT_TRUE(text.startsWith(QStringLiteral("%") + QString(113, QLatin1Char('-')) +
                                QStringLiteral("\r\n% ToVIX configuration file --- Settings of the medical system "
                                               "simulation\r\n")));
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
    writeConfigFile("syssim_medical.ini", text.toStdString());
    ps = TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, "SimMedical", "Medical system simulation", 32, 1000.0f,
                                       3, 4);
    ASSERT_NE(ps, nullptr);
    // These values come from the generated text, as the hand-written file has been overwritten.
    EXPECT_TRUE(ps->bActive);
    EXPECT_EQ(ps->iNumFluxSensors, 3);
    EXPECT_EQ(ps->iNumSensors, 7);
    EXPECT_EQ(TovixAlgCoreSyssimMedicalFree(ps), 0);
}

// Every declared parameter of the medical simulation, its sensor simulation
// and its ME sensor simulation: test values written through the tables into
// the module's own file, read by a fresh init, equal.  (Enable switches that
// would build the generators stay off: their own round trips are elsewhere.)
TEST_F(MedicalAlgstructTest, EveryDeclaredParameterRoundTripsThroughItsFile)
{
    // Describes one module type for the common loop below. The creator and destroyer work on void
    // pointers so that three unrelated struct types fit one table. The map names parameters that
    // get a set value in place of a generated test value.
    struct Case
    {
        const char* pcFile;
        const char* pcKey;
        const tTovixAlgCoreModuleType* psType;
        std::function<void*()> create;
        std::function<void(void*)> destroy;
        std::map<std::string, double> fixed;
    };
    // The creators capture by reference because they need the fixture's root and profiler; they
    // are called only within this test. Each uses the key prefix of its own entry, which must
    // agree with the prefix of the lines written to the file.
    const Case aCases[] = {
        {"syssim_medical.ini", "SimMedical", TovixAlgCoreSyssimMedicalGetType(),
         [&] { return static_cast<void*>(TovixAlgCoreSyssimMedicalInit(psRoot, psRootProfiler, "SimMedical", "Medical system simulation", 16, kFs, 2, 2)); },
         [](void* pv) { TovixAlgCoreSyssimMedicalFree(static_cast<tMed*>(pv)); },
         {{"bMeDesiredSignalsEnabled", 0}, {"bMechNoiseSignalsEnabled", 0}}},
        {"syssim_medical_sensim.ini", "SimMedicalSenSim", TovixAlgCoreSyssimMedicalSensimGetType(),
         [&] { return static_cast<void*>(TovixAlgCoreSyssimMedicalSensimInit(psRoot, psRootProfiler, "SimMedicalSenSim", 16, kFs, 1, 1, 1, 1)); },
         [](void* pv) { TovixAlgCoreSyssimMedicalSensimFree(static_cast<tTovixAlgCoreSyssimMedicalSensim*>(pv)); },
         {{"bBiquadMatrixMagnEnabled", 1}, {"bBiquadMatrixMechEnabled", 1}, {"bBiquadMatrixElecEnabled", 1}}},
        {"syssim_medical_mesim.ini", "SimMedicalSenSimMeSim", TovixAlgCoreSyssimMedicalMesimGetType(),
         [&] {
             return static_cast<void*>(TovixAlgCoreSyssimMedicalMesimInit(psRoot, psRootProfiler,
                                                                          "SimMedicalSenSimMeSim", 16, kFs, 2, 1));
         },
         [](void* pv) { TovixAlgCoreSyssimMedicalMesimFree(static_cast<tTovixAlgCoreSyssimMedicalMesim*>(pv)); },
         {}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pcFile);
        void* pvWriter = c.create();
        ASSERT_NE(pvWriter, nullptr);
        // The header is made once, before the loop, as all tables of a type share one file.
        QString text = iniFileHeader(QString::fromLatin1(c.pcFile));
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            // The values have to be set before the lines are made from them. Rate and frame size
            // are the ones the creators pass to the inits, here and in the comparison, so both
            // modules are treated under the same conditions.
            setParamTestValues(c.psType->ppsTables[t], pvWriter, kFs, 16, c.fixed);
            text += iniParamLines(c.psType->ppsTables[t], pvWriter, QString::fromLatin1(c.pcKey), 40, kFs, 16);
        }
        writeConfigFile(c.pcFile, text.toStdString());
        // Must come after the file is written, since the init is what reads it. The writer stays
        // alive next to the reader because the comparison needs both.
        void* pvReader = c.create();
        ASSERT_NE(pvReader, nullptr) << text.toStdString();
        for (int t = 0; t < c.psType->iNumTables; ++t)
        {
            const QStringList differences = paramDifferences(c.psType->ppsTables[t], pvWriter, pvReader, kFs, 16);
            EXPECT_TRUE(differences.isEmpty()) << differences.join('\n').toStdString() << "\n" << text.toStdString();
        }
        // Freed in the reverse order of creation.
        c.destroy(pvReader);
        c.destroy(pvWriter);
    }
}

}  // namespace

}  // namespace gui_syssim_medical_algstruct_test
