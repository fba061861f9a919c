// Parameter objects of the localisation: "localization.ini" and
// "arraygeometry.ini" against texts derived by hand from their layout (only
// the array geometry, a 10 x 10 x 10 grid; every switch on), the round trip
// of every key through the real reader and the inits into a fresh tree
// (every table field equal, the second text identical), a writer that never
// writes "nan", the files' registrations and the plot registrations.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/medsigpro/loc_arraygeometry.h"
#include "core/medsigpro/loc_bpsrc.h"
#include "core/medsigpro/loc_posest.h"
#include "core/runtime/sal.h"
#include "gui/common/sigsel.h"
#include "gui/medsigpro/loc_algstruct.h"
#include "gui/medsigpro/loc_posest_algstruct.h"
#include "ini/conv_sections.h"
#include "ini/equalizer_sections.h"
#include "ini/ini_registry.h"
#include "loc_tree_fixture.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "test_support_gui.h"

namespace gui_medsigpro_loc_algstruct_test {

namespace
{

const std::string kCrLf = "\r\n";
const QDateTime kWhen(QDate(2024, 5, 6), QTime(7, 8));

std::string rule(int iIndent)
{
    return std::string(iIndent, ' ') + "%" + std::string(113 - iIndent, '-') + kCrLf;
}

std::string header(int iIndent, const std::string& title)
{
    return rule(iIndent) + std::string(iIndent, ' ') + "% " + title + kCrLf + rule(iIndent);
}

std::string fileHeader(const std::string& title)
{
    return rule(0) + "% ToVIX configuration file --- " + title +
           "\r\n% \r\n% This file was automatically generated using the ToVIX ini file generation mechanism.\r\n"
           "% \r\n% Date of generation: 06.05.2024\r\n% Time of generation: 07:08 h\r\n"
           "% ToVIX version:      3.4.0\r\n" +
           rule(0) + kCrLf;
}

std::string locTop(const char* pcSwitches[7], const char* pcType, int iSensors)
{
    const char* const pcKeys[7] = {"bArraygeometryEnabled = ", "bBpsrcEnabled         = ",
                                   "bEqualizerEnabled     = ", "bKalmanEnabled        = ",
                                   "bPosestEnabled        = ", "bSiganaEnabled        = ",
                                   "bSigselEnabled        = "};
    std::string t = fileHeader("Settings of the Localization module") + header(0, "Module activation") +
                    "bLocActive = true\r\n\r\n" + header(0, "Submodules");
    for (int i = 0; i < 7; ++i)
        t += std::string(pcKeys[i]) + pcSwitches[i] + kCrLf;
    t += kCrLf + header(0, "Parameter") + "eTargetType = " + pcType + " % Coil = 0 / Sensor = 1\r\n" +
         "iNumSensors = " + std::to_string(iSensors) + "\r\n\r\n";
    return t;
}

// Element i of kLocGrid10.
std::string elementLines(int i)
{
    const int aiPos[4][3] = {{2, 3, -2}, {8, 3, -2}, {2, 7, -2}, {8, 7, -2}};
    const std::string I(8, ' ');
    std::string t;
    for (int k = 0; k < 3; ++k)
        t += I + "ppfInPos" + std::to_string(i) + std::to_string(k) + "  = " + std::to_string(aiPos[i][k]) + kCrLf;
    t += kCrLf;
    for (int k = 0; k < 3; ++k)
        t += I + "ppfInDir" + std::to_string(i) + std::to_string(k) + "  = " + (k == 2 ? "1" : "0") + kCrLf;
    return t + kCrLf;
}

std::string geometryText(int iElements)
{
    const std::string I(8, ' ');
    std::string t = fileHeader("Settings of the array geometry module") + I + "Arraygeometry bActive = true\r\n\r\n" +
                    header(8, "Given object (sensor or coil) positions and directions");
    for (int i = 0; i < iElements; ++i)
        t += elementLines(i);
    t += header(8, "Limits of grid");
    for (int a = 0; a < 3; ++a)
        t += I + "ppfLim" + std::to_string(a) + "0  = 0\r\n" + I + "ppfLim" + std::to_string(a) + "1  = 10\r\n\r\n";
    t += header(8, "Number of grid points for each dimension");
    for (int a = 0; a < 3; ++a)
        t += I + "piResPoints" + std::to_string(a) + "  = 10 % corresponds to: 1.11111 resolution\r\n";
    return t + kCrLf;
}

std::string firstDifference(const std::string& a, const std::string& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const size_t start = a.rfind('\n', i) == std::string::npos ? 0 : a.rfind('\n', i) + 1;
    return "expected: " + a.substr(start, 160) + "\nactual:   " + b.substr(start, 160);
}

bool registered(const QString& file, const QString& display)
{
    for (IniFileListEntry* e = getIniFileList(); e != nullptr; e = e->next)
        if (e->iniFileName == file)
            return e->displayName == display;
    return false;
}

// The nodes of the plot tree directly under pParent, by name.
std::vector<TovixPlotterCategory*> childrenOf(const TovixPlotterCategory* pParent)
{
    std::vector<TovixPlotterCategory*> list;
    for (TovixPlotterCategory* p = getPlotterCategoryRoot(); p != nullptr; p = p->getNext())
        if (p->getParent() == pParent)
            list.push_back(p);
    return list;
}

TovixPlotterScenario* scenarioNamed(const TovixPlotterCategory* pParent, const char* pcName)
{
    for (TovixPlotterCategory* p : childrenOf(pParent))
        if (p->isScenario() && p->getName() == QLatin1String(pcName))
            return static_cast<TovixPlotterScenario*>(p);
    return nullptr;
}

void saveForReview(const char* pcName, const std::string& text)
{
    const QString file = reviewPicture(QString::fromLatin1(pcName));
    QFile out(file);
    if (!file.isEmpty() && out.open(QIODevice::WriteOnly))
        out.write(QByteArray::fromStdString(text));
}

}  // namespace

// Only the array geometry (the file's defaults otherwise): the switches, the
// target type with its comment, the sensor count; the geometry's two known
// coils and its 10 x 10 x 10 grid from 0 to 10 with the resolution
// 10 / 9 = 1.11111 on the line of each axis.  Both texts go to the review
// folder, from where the localisation fuzz target's seeds were taken.
TEST_F(LocTreeTest, GoldenTextsOnlyArrayGeometry)
{
    tTovixAlgCoreMedsigproLoc* ps = make(nullptr);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psArraygeometry, nullptr);
    TovixAlgstructMedsigproLoc object(ps, nullptr);
    ASSERT_NE(object.arraygeometry(), nullptr);
    const char* pcSwitches[7] = {"true", "false", "false", "false", "false", "false", "false"};
    const std::string expectedLoc = locTop(pcSwitches, "1", 4) + kCrLf;
    const std::string loc = object.iniText(kWhen).toStdString();
    EXPECT_EQ(loc, expectedLoc) << firstDifference(expectedLoc, loc);
    const std::string expectedGeometry = geometryText(2);
    const std::string geometry = object.arraygeometry()->iniText(kWhen).toStdString();
    EXPECT_EQ(geometry, expectedGeometry) << firstDifference(expectedGeometry, geometry);
    EXPECT_NE(geometry.find("        piResPoints0  = 10 % corresponds to: 1.11111 resolution\r\n"), std::string::npos);
    saveForReview("localization_only_geometry.ini", loc);
    saveForReview("arraygeometry_grid10.ini", geometry);
}

// Every switch on: the conversion's block (its unread bActive, the edges
// and the section count behind "BPSRC"), the equaliser's and selection's
// sections from their own writers, the Kalman filter's line, the position
// estimation with "bPosestActive", its six switches and one block per
// estimator (the ring length in the autocorrelation's).  Every "=" of a
// block in one column; rules end in column 114.
TEST_F(LocTreeTest, GoldenTextsAllOn)
{
    tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPosest, nullptr);
    ASSERT_NE(ps->psPosest->psMusic, nullptr);
    ASSERT_NE(ps->psPosest->psBeamformer, nullptr);
    ASSERT_NE(ps->psEqualizer, nullptr);
    ASSERT_NE(ps->psSigsel, nullptr);
    TovixAlgstructMedsigproLoc object(ps, nullptr);
    ASSERT_TRUE(object.hasEqualizer());
    const char* pcSwitches[7] = {"true", "true", "true", "true", "true", "true", "true"};
    const std::string P(4, ' '), PP(8, ' ');
    std::string expected = locTop(pcSwitches, "0", 4);
    expected += header(4, "BP Sample rate conversion ") + P + "BPSRC bActive      = true\r\n\r\n" + P +
                "BPSRC fCutoffHigh  = 240\r\n" + P + "BPSRC fCutoffLow   = 200\r\n" + P +
                "BPSRC iNumBiquads  = 4\r\n\r\n\r\n";
    // The equaliser's section object as the localisation makes it, without
    // registering its plots a second time.
    TovixAlgstructCommonEqualizerFir equalizer(ps->psEqualizer);
    ASSERT_NE(ps->psEqualizer->psConv, nullptr);
    equalizer.psConvParams = std::make_unique<TovixAlgstructCommonConvDiag>(ps->psEqualizer->psConv);
    expected += header(4, "Equalizer") + equalizer.writeEqualizerFirIniSection(QString::fromStdString(P), QString())
                                             .toStdString() +
                kCrLf;
    expected += header(4, "Kalman filter") + P + "Kalman bActive    = true\r\n\r\n";
    expected += header(4, "Position estimation ") + P + "bPosestActive     = true\r\n\r\n" +
                header(4, "Position estimation - Sub modules ") + P + "bAcfEnabled               = true\r\n" + P +
                "bBeamformerEnabled        = true\r\n" + P + "bCombEnabled              = true\r\n" + P +
                "bMatchedfiltEnabled       = true\r\n" + P + "bMinnormEnabled           = true\r\n" + P +
                "bMusicEnabled             = true\r\n\r\n";
    expected += header(8, "Autocorrelation function") + PP + "Acf bActive           = true\r\n\r\n" + PP +
                "iRingbufferFramesMax  = 4\r\n\r\n";
    expected += header(8, "Matched filter") + PP + "Matchedfilt bActive   = true\r\n\r\n";
    expected += header(8, "Beamformer") + PP + "Beamf bActive         = true\r\n\r\n";
    expected += header(8, "Minimum norm algorithm") + PP + "Minnorm bActive       = true\r\n\r\n";
    expected += header(8, "Music algorithm") + PP + "Music bActive         = true\r\n\r\n";
    expected += header(8, "Combination") + PP + "Comb bActive          = true\r\n\r\n";
    expected += kCrLf;
    TovixAlgstructCommonSigsel sigsel(ps->psSigsel);
    QString sigselText;
    writeSigselIniSection(&sigsel, sigselText, QString::fromStdString(P));
    expected += header(4, "Signal selection ") + sigselText.toStdString() + kCrLf;
    const std::string text = object.iniText(kWhen).toStdString();
    EXPECT_EQ(text, expected) << firstDifference(expected, text);
    const std::string geometry = object.arraygeometry()->iniText(kWhen).toStdString();
    EXPECT_EQ(geometry, geometryText(4)) << firstDifference(geometryText(4), geometry);
    for (const std::string* pText : {&text, &geometry})
    {
        // CR LF only, and every rule ends in column 114.
        EXPECT_EQ(pText->find("\n"), pText->find("\r\n") + 1);
        for (const QString& line : QString::fromStdString(*pText).split(QStringLiteral("\r\n")))
        {
            EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')));
            if (line.trimmed().startsWith(QStringLiteral("%-")))
            {
                EXPECT_EQ(line.size(), 114) << line.toStdString();
            }
        }
    }
    saveForReview("localization_all_on.ini", text);
    saveForReview("arraygeometry_all_on.ini", geometry);
}

// Every key off its default, written, read by the real reader and the inits
// into a fresh tree: every field of every table equal (the localisation's
// switches, target type and sensor count, the conversion's edges and
// sections through "BPSRC", the position estimation's switches with
// "bPosestActive", the ring length, the grid and the elements), and the
// fresh tree writes the same texts.  A second tree with the array geometry
// switched off keeps it off.
TEST_F(LocTreeTest, EveryKeyRoundTripsIntoAFreshTree)
{
    const std::string ini = locIni({{"bLocActive", "false"},
                                    {"iNumSensors", "3"},
                                    {"BPSRCiNumBiquads", "6"},
                                    {"bPosestActive", "false"},
                                    {"bKalmanEnabled", "false"},
                                    {"iRingbufferFramesMax", "3"}});
    const std::string geometryIni =
        "ppfLim00 = -4\nppfLim01 = 5\nppfLim10 = -3.5\nppfLim11 = 6\nppfLim20 = 1\nppfLim21 = 2.25\n"
        "piResPoints0 = 7\npiResPoints1 = 8\npiResPoints2 = 1\n"
        "ppfInPos00 = 1.5\nppfInPos01 = -7\nppfInPos02 = -2\nppfInDir00 = 0.6\nppfInDir01 = 0\nppfInDir02 = 0.8\n"
        "ppfInPos10 = 3.25\nppfInPos11 = -7\nppfInPos12 = -2\nppfInDir10 = 0\nppfInDir11 = 1\nppfInDir12 = 0\n"
        "ppfInPos20 = -1\nppfInPos21 = -7.5\nppfInPos22 = -3\nppfInDir20 = 1\nppfInDir21 = 0\nppfInDir22 = 0\n";
    tTovixAlgCoreMedsigproLoc* ps = make(ini.c_str(), geometryIni.c_str());
    ASSERT_NE(ps, nullptr);
    ASSERT_EQ(ps->iNumSensors, 3);
    ASSERT_NE(ps->psBpsrc, nullptr);
    ASSERT_NE(ps->psPosest, nullptr);
    ASSERT_NE(ps->psPosest->psAcf, nullptr);
    std::string firstLoc, firstGeometry;
    {
        TovixAlgstructMedsigproLoc object(ps, nullptr);
        firstLoc = object.iniText(kWhen).toStdString();
        firstGeometry = object.arraygeometry()->iniText(kWhen).toStdString();
    }
    tTovixAlgCoreMedsigproLoc* psFresh = make(firstLoc.c_str(), firstGeometry.c_str());
    ASSERT_NE(psFresh, nullptr);
    {
        TovixAlgstructMedsigproLoc object(psFresh, nullptr);
        const std::string secondLoc = object.iniText(kWhen).toStdString();
        EXPECT_EQ(secondLoc, firstLoc) << firstDifference(firstLoc, secondLoc);
        const std::string secondGeometry = object.arraygeometry()->iniText(kWhen).toStdString();
        EXPECT_EQ(secondGeometry, firstGeometry) << firstDifference(firstGeometry, secondGeometry);
    }
    struct Tables
    {
        const char* pcName;
        const tTovixAlgCoreModuleType* psType;
        const void* pvExpected;
        const void* pvGot;
        float fs;
        int F;
    };
    ASSERT_NE(psFresh->psBpsrc, nullptr);
    ASSERT_NE(psFresh->psPosest, nullptr);
    ASSERT_NE(psFresh->psPosest->psAcf, nullptr);
    ASSERT_NE(psFresh->psArraygeometry, nullptr);
    const Tables tables[] = {
        {"localisation", TovixAlgCoreMedsigproLocGetType(), ps, psFresh, kFs, kF},
        {"conversion", TovixAlgCoreMedsigproLocBpsrcGetType(), ps->psBpsrc, psFresh->psBpsrc, kFs, kF},
        {"position estimation", TovixAlgCoreMedsigproLocPosestGetType(), ps->psPosest, psFresh->psPosest,
         ps->fSampleRateOut, ps->iFrameshiftOut},
        {"autocorrelation", TovixAlgCoreMedsigproLocPosestAcfGetType(), ps->psPosest->psAcf,
         psFresh->psPosest->psAcf, ps->fSampleRateOut, ps->iFrameshiftOut},
        {"array geometry", TovixAlgCoreMedsigproLocArraygeometryGetType(), ps->psArraygeometry,
         psFresh->psArraygeometry, ps->fSampleRateOut, ps->iFrameshiftOut},
    };
    for (const Tables& t : tables)
    {
        SCOPED_TRACE(t.pcName);
        for (int k = 0; k < t.psType->iNumTables; ++k)
        {
            const QStringList differences = paramDifferences(t.psType->ppsTables[k], t.pvExpected, t.pvGot, t.fs, t.F);
            EXPECT_TRUE(differences.isEmpty()) << differences.join(QStringLiteral("\n")).toStdString();
            EXPECT_GT(paramElementCount(t.psType->ppsTables[k], t.pvGot), 0);
        }
    }
    // The values themselves, off their defaults.
    EXPECT_EQ(psFresh->bLocActive, 0);
    EXPECT_EQ(psFresh->eTargetType, 0);
    EXPECT_EQ(psFresh->iNumSensors, 3);
    EXPECT_EQ(psFresh->bKalmanEnabled, 0);
    EXPECT_EQ(psFresh->bArraygeometryEnabled, 1);
    EXPECT_EQ(psFresh->psBpsrc->iNumBiquads, 6);
    EXPECT_FLOAT_EQ(psFresh->psBpsrc->fCutoffLow, 200.0f);
    EXPECT_EQ(psFresh->psPosest->bActive, 0);
    EXPECT_EQ(psFresh->psPosest->bMusicEnabled, 1);
    EXPECT_EQ(psFresh->psPosest->psAcf->iRingbufferFramesMax, 3);
    EXPECT_EQ(psFresh->psArraygeometry->piResPoints[2], 1);
    EXPECT_FLOAT_EQ(psFresh->psArraygeometry->ppfLim[1][0], -3.5f);
    EXPECT_FLOAT_EQ(psFresh->psArraygeometry->ppfInPos[1][0], 3.25f);
    EXPECT_NE(firstGeometry.find("piResPoints2  =  1 % corresponds to: 0 resolution\r\n"), std::string::npos);
    EXPECT_NE(firstLoc.find("    bPosestActive     = false\r\n"), std::string::npos);

    // The geometry switched off stays off (its init default is on).
    tTovixAlgCoreMedsigproLoc* psNoGeometry = make("bArraygeometryEnabled = false\n");
    ASSERT_NE(psNoGeometry, nullptr);
    std::string noGeometry;
    {
        TovixAlgstructMedsigproLoc object(psNoGeometry, nullptr);
        EXPECT_EQ(object.arraygeometry(), nullptr);
        noGeometry = object.iniText(kWhen).toStdString();
    }
    EXPECT_NE(noGeometry.find("bArraygeometryEnabled = false\r\n"), std::string::npos);
    tTovixAlgCoreMedsigproLoc* psNoGeometryFresh = make(noGeometry.c_str());
    ASSERT_NE(psNoGeometryFresh, nullptr);
    EXPECT_EQ(psNoGeometryFresh->bArraygeometryEnabled, 0);
    EXPECT_EQ(psNoGeometryFresh->psArraygeometry, nullptr);
}

// Values that are not numbers in the live structs (a tab or a degenerate
// geometry could leave them) are never written as "nan".
TEST_F(LocTreeTest, WriterNeverWritesNan)
{
    tTovixAlgCoreMedsigproLoc* ps = make(kLocAllOn);
    ASSERT_NE(ps, nullptr);
    ps->psBpsrc->fCutoffHigh = std::nanf("");
    ps->psArraygeometry->ppfLim[0][1] = std::nanf("");
    ps->psArraygeometry->ppfInDir[1][2] = std::nanf("");
    TovixAlgstructMedsigproLoc object(ps, nullptr);
    const std::string text = object.iniText(kWhen).toStdString() + object.arraygeometry()->iniText(kWhen).toStdString();
    EXPECT_EQ(QString::fromStdString(text).toLower().indexOf(QStringLiteral("nan")), -1);
    EXPECT_NE(text.find("    BPSRC fCutoffHigh  = 0\r\n"), std::string::npos);
}

// The files are registered under their display names while the objects
// live; the plot registrations: the spectra only with the analysis, the
// estimates as targets x 6, the correlation and matched-filter colour maps
// and the MUSIC scenarios under "Position estimation", the minimum norm's
// pattern registered in no scenario.
TEST_F(LocTreeTest, FileAndPlotRegistrations)
{
    for (bool bSigana : {true, false})
    {
        SCOPED_TRACE(bSigana);
        const std::string ini = locIni({{"bSiganaEnabled", bSigana ? "true" : "false"}});
        tTovixAlgCoreMedsigproLoc* ps = make(ini.c_str());
        ASSERT_NE(ps, nullptr);
        {
            TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Loc test"), nullptr, true, nullptr);
            TovixAlgstructMedsigproLoc object(ps, pRoot);
            EXPECT_TRUE(registered(QStringLiteral("localization.ini"), QStringLiteral("   Localization")));
            EXPECT_TRUE(registered(QStringLiteral("arraygeometry.ini"), QStringLiteral("      Array geometry")));
            EXPECT_EQ(object.signalsRegistered(), bSigana ? 7 : 5);
            EXPECT_EQ(scenarioNamed(pRoot, "Input spectrum") != nullptr, bSigana);
            if (bSigana)
            {
                EXPECT_EQ(scenarioNamed(pRoot, "Input spectrum")->getNumSignals(), 2);
                EXPECT_EQ(scenarioNamed(pRoot, "Input spectrum")->getPlotSetting(), 2);
            }
            ASSERT_NE(scenarioNamed(pRoot, "Internal signals"), nullptr);
            EXPECT_EQ(scenarioNamed(pRoot, "Internal signals")->getNumSignals(), 3);
            ASSERT_NE(scenarioNamed(pRoot, "Estimated positions"), nullptr);
            EXPECT_EQ(scenarioNamed(pRoot, "Estimated positions")->getNumSignals(), 2);
            const tTovixAlgCoreSalEntry* pRaw = TovixAlgCoreSalFindInContext(ps->psMemManagement, "ppfSrcEstRaw");
            ASSERT_NE(pRaw, nullptr);
            ASSERT_EQ(pRaw->iNumDims, 2);
            EXPECT_EQ(pRaw->piDims[0], 2);  // two coils located (type 0)
            EXPECT_EQ(pRaw->piDims[1], 6);
            ASSERT_NE(object.posest(), nullptr);
            EXPECT_EQ(object.posest()->signalsRegistered(), 2);
            TovixPlotterCategory* pPosest = object.posest()->category();
            ASSERT_NE(pPosest, nullptr);
            EXPECT_EQ(pPosest->getParent(), pRoot);
            EXPECT_EQ(pPosest->getName(), QStringLiteral("Position estimation"));
            for (const char* pcName : {"ACF", "Matched filter", "Dipole values xy", "Dipole values xz",
                                       "Dipole values yz"})
            {
                TovixPlotterScenario* p = scenarioNamed(pPosest, pcName);
                ASSERT_NE(p, nullptr) << pcName;
                EXPECT_EQ(p->getNumSignals(), 1) << pcName;
                EXPECT_EQ(p->getPlotSetting(), 32) << pcName;
            }
            ASSERT_NE(scenarioNamed(pPosest, "Music"), nullptr);
            EXPECT_EQ(scenarioNamed(pPosest, "Music")->getNumSignals(), 1);
            EXPECT_EQ(scenarioNamed(pPosest, "Dipole values xz")->getYLabel(), QStringLiteral("z / cm"));
            const tTovixAlgCoreSalEntry* pXy =
                TovixAlgCoreSalFindInContext(ps->psPosest->psMusic->psMemManagement, "ppfDipValXY");
            ASSERT_NE(pXy, nullptr);
            EXPECT_EQ(pXy->iDomain, int(TOVIX_SAL_DOMAIN_COLOR));
            EXPECT_EQ(pXy->piDims[0], 10);
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psPosest->psMusic->psMemManagement, "iThreadFrameCounter"),
                      nullptr);
            EXPECT_TRUE(object.posest()->minnorm()->signalsRegistered());
            EXPECT_NE(TovixAlgCoreSalFindInContext(ps->psPosest->psMinnorm->psMemManagement, "pfIn"), nullptr);
        }
        EXPECT_FALSE(registered(QStringLiteral("localization.ini"), QStringLiteral("   Localization")));
        EXPECT_FALSE(registered(QStringLiteral("arraygeometry.ini"), QStringLiteral("      Array geometry")));
    }
}

// With no estimator switched on the category holds the two empty
// scenarios and the text ends after the six switches and an empty line.
TEST_F(LocTreeTest, PositionEstimationWithoutEstimators)
{
    tTovixAlgCoreMedsigproLoc* ps = make("bPosestEnabled = true\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psPosest, nullptr);
    TovixPlotterCategory* pRoot = new TovixPlotterCategory(QStringLiteral("Loc test 2"), nullptr, true, nullptr);
    TovixAlgstructMedsigproLocPosest object(ps->psPosest, pRoot);
    for (const char* pcName : {"ACF", "Matched filter"})
    {
        ASSERT_NE(scenarioNamed(object.category(), pcName), nullptr);
        EXPECT_EQ(scenarioNamed(object.category(), pcName)->getNumSignals(), 0);
    }
    const std::string text = object.generateIniText().toStdString();
    const std::string tail = "    bMusicEnabled             = false\r\n\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace gui_medsigpro_loc_algstruct_test
