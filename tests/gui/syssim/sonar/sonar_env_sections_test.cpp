// The environment's and the targets' sections of "syssim.ini", on sonar
// simulations made by their real init: the whole "SonarSim" text of a
// ray-traced set-up with targets and way points written, read by a fresh
// simulation and written again identically, also after a target was removed
// while frames ran; the simulator window's target signal rebuilding the
// target objects; names that could cut a line kept out of the key lines.
#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/runtime/config.h"
#include "core/syssim/sonar/channel_sim.h"
#include "core/syssim/sonar/environment.h"
#include "core/syssim/sonar/noise_gen.h"
#include "core/runtime/module_type.h"
#include "core/syssim/sonar/ray_tracing.h"
#include "core/syssim/sonar/sonar_sim.h"
#include "core/syssim/sonar/target.h"
#include "core_root_fixture.h"
#include "sonar_sim_fixture.h"
#include "gui/syssim/sonar/sonar_algstruct.h"
#include "gui/syssim/sonar/sonar_chan_algstruct.h"
#include "gui/syssim/sonar/sonar_env_algstruct.h"
#include "ini/ini_param_text.h"
#include "param_roundtrip_fixture.h"
#include "test_support.h"

// A stand-in for the simulator window: only the signal the parameter
// object listens to.
class FakeTargetWindow : public QObject
{
    Q_OBJECT
signals:
    void signalTargetsChanged();
};

namespace gui_syssim_sonar_sonar_env_sections_test {

namespace
{

typedef tTovixAlgCoreSyssimSonar tSonar;
typedef tTovixAlgCoreSyssimSonarEnvironment tEnv;
typedef tTovixAlgCoreSyssimSonarTarget tTarget;

const std::string kBox =
    "SonarSimWavereaderEnabled = 0\n"
    "SonarSimEnvEnvironmentalSizeX[m] = 60\nSonarSimEnvEnvironmentalSizeY[m] = 50\nSonarSimEnvEnvironmentalSizeZ[m] = 40\n";

// n targets of three way points each, every value its own.
std::string targetsText(int n)
{
    std::string s = "SonarSimEnvNumberOfTargets = " + std::to_string(n) +
                    "\nSonarSimEnvMaximumNumberOfTargets = 4\nSonarSimEnvMaximumNumberOfWaypoints = 5\n";
    char pc[512];
    for (int t = 0; t < n; ++t)
    {
        std::snprintf(pc, sizeof(pc), "SonarSimEnvTarget%dLoopType = %d\nSonarSimEnvTarget%dTargetType = %d\n"
                                      "SonarSimEnvTarget%dNumberOfWaypoints = 3\n",
                      t, t % 3, t, (t + 1) % 3, t);
        s += pc;
        for (int w = 0; w < 3; ++w)
        {
            std::snprintf(pc, sizeof(pc),
                          "SonarSimEnvTarget%dWp%dEnabled = %s\nSonarSimEnvTarget%dWp%dVel[m/s] = %d.25\n"
                          "SonarSimEnvTarget%dWp%dPosX[m] = %d.5\nSonarSimEnvTarget%dWp%dPosY[m] = %d.75\n"
                          "SonarSimEnvTarget%dWp%dPosZ[m] = %d\n",
                          t, w, (t + w) % 2 ? "false" : "true", t, w, 2 + t + w, t, w, 5 + 10 * t + w, t, w,
                          7 + 9 * w + t, t, w, 11 + 3 * t + 2 * w);
            s += pc;
        }
    }
    return s;
}

struct WayPoint
{
    bool bEnabled;
    float fVel, fX, fY, fZ;
    bool operator==(const WayPoint& o) const
    {
        return bEnabled == o.bEnabled && fVel == o.fVel && fX == o.fX && fY == o.fY && fZ == o.fZ;
    }
};

struct TargetView
{
    int iLoop, iType;
    std::vector<WayPoint> points;
    bool operator==(const TargetView& o) const
    {
        return iLoop == o.iLoop && iType == o.iType && points == o.points;
    }
};

std::ostream& operator<<(std::ostream& os, const TargetView& t)
{
    os << "loop " << t.iLoop << " type " << t.iType;
    for (const WayPoint& w : t.points)
        os << " [" << w.bEnabled << " " << w.fVel << " " << w.fX << " " << w.fY << " " << w.fZ << "]";
    return os;
}

// The GUI's list, which the writer follows.
std::vector<TargetView> targetsOf(const tEnv* ps)
{
    std::vector<TargetView> out;
    for (int i = 0; i < ps->iNumberOfTargetsGui; ++i)
    {
        const tTarget* t = ps->ppsTargetsGui[i];
        TargetView v{t->iLoopType, t->iTargetType, {}};
        for (int w = 0; w < t->iNumberOfWaypoints; ++w)
            v.points.push_back({t->pbWayPointEnabled[w] != 0, t->pfVelocity[w], t->ppfWaypointPos[w][0],
                                t->ppfWaypointPos[w][1], t->ppfWaypointPos[w][2]});
        out.push_back(v);
    }
    return out;
}

class SonarEnvSectionsTest : public SonarSimTest
{
protected:
    static std::string written(tSonar* ps)
    {
        TovixAlgstructSyssimSonar object(ps);
        return object.writeSyssimSonarIniSection(QString()).toStdString();
    }
};

TEST_F(SonarEnvSectionsTest, WholeTextWithTargetsReadsBackAndWritesAgainIdentically)
{
    // A ray-traced channel; range steps that fit the small box.
    tSonar* ps = init(kBox + targetsText(2) +
                      "SonarSimChanRespSimpleChannelSimulationEnabled = 0\n"
                      "SonarSimChanRespRayTracTrTTMaximumrangestepsize[m] = 20\n"
                      "SonarSimChanRespRayTracTTRMaximumrangestepsize[m] = 20\n"
                      "SonarSimChanRespRayTracTrTRMaximumrangestepsize[m] = 20\n");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->psChannelSim, nullptr);
    ASSERT_NE(ps->psEnvironment, nullptr);
    tEnv* e = ps->psEnvironment;
    ASSERT_EQ(e->iNumberOfTargetsGui, 2);
    // Values away from the defaults.
    e->bNorthwallenabled = 0;
    e->bShowProjectors = 0;
    e->iSoundProfileType = 3;
    e->iBottomType = 7;
    e->iSurfacemodelType = 1;
    e->cReflectionCoeffWest = tTovixAlgCoreComplex{0.75f, -0.25f};
    e->fCurrentWindSpeed = 12.5f;
    e->fWindDirection = 135.0f;
    e->fCurrentShippingActivity = 0.25f;
    e->fWavesScalingFactor = 2.5f;
    // The channel: a delay resolution, every tracer with its own values, a
    // spreading-loss step that three decimals would write as 0.000.
    tTovixAlgCoreSyssimSonarChannelSim* c = ps->psChannelSim;
    c->fDeltaSample = 0.05f;
    c->iRayTracingFrameInterval = 3;
    tTovixAlgCoreSyssimSonarRayTracing* const apsTracers[3] = {c->psRayTracTrTT, c->psRayTracTTR, c->psRayTracTrTR};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_NE(apsTracers[i], nullptr) << i;
        apsTracers[i]->fMaxRangeStepSize = 30.0f + float(i);
        apsTracers[i]->iOrderAzimuth = 2 + i;
        apsTracers[i]->fPolarAngleStepSpreadingLoss = (0.0001f + 0.0002f * float(i)) * 3.1415927f / 180.0f;
        apsTracers[i]->fMinPolarAngle = -1.5f * 3.1415927f / 180.0f;
        apsTracers[i]->bEnableRayTracesPlot = i == 1 ? 0 : 1;
    }

    const std::string s = written(ps);
    // The section behind its heading, the environment's key after the
    // sonar's, values with two decimals.
    const size_t iEnv = s.find("% Environmental settings\r\n");
    ASSERT_NE(iEnv, std::string::npos) << s;
    const char* const apcLines[] = {
        "      % --- Geometrical parameters\r\n      SonarSim Env Environmental Size X [m] = 60.00\r\n",
        "SonarSim Env North wall enabled       = false\r\n",
        "SonarSim Env Complex Reflection Coeff West    [imag part] = -0.25\r\n",
        "SonarSim Env Sound Profile Type          = 3 % NoVelocityProfile=0 / Medwin=1 / DelGrosso=2 / Mackenzie=3 / "
        "Leroy=4 / Munk=5 / Table=6\r\n",
        "SonarSim Env Surface model Type          = 1 % Rayleigh = 0/",
        "SonarSim Env Waves scaling factor        = 2.50 % Maximum value = 5 \r\n",
        "SonarSim Env Number Of Targets           = 2\r\n",
        // A target's block: header, the three key lines, its way points.
        "      % --- Target 1\r\n"
        "         SonarSim Env Target1 Loop Type           = 1 % Once=0 / InfFw=1 / InfBw=2\r\n"
        "         SonarSim Env Target1 Target Type         = 2 % MarineMammal=0 / Ship=1 / Submarine=2\r\n"
        "         SonarSim Env Target1 Number Of Waypoints = 3\r\n"
        "            % --- Waypoint 0\r\n"
        "            SonarSim Env Target1 Wp0 Enabled   = false\r\n"
        "            SonarSim Env Target1 Wp0 Vel [m/s] = 3.25\r\n"
        "            SonarSim Env Target1 Wp0 Pos X [m] = 15.50\r\n"
        "            SonarSim Env Target1 Wp0 Pos Y [m] = 8.75\r\n"
        "            SonarSim Env Target1 Wp0 Pos Z [m] = 14.00\r\n",
    };
    for (const char* pcLine : apcLines)
        EXPECT_NE(s.find(pcLine, iEnv), std::string::npos) << pcLine << "\n" << s;
    // The channel's section: switches, parameters, the tracers' sections in
    // order, then the main convolution.
    const size_t iChan = s.find("% Channel simulation\r\n");
    ASSERT_NE(iChan, std::string::npos) << s;
    const char* const apcChannel[] = {
        "      % --- Module activation\r\n      SonarSim ChanResp Active = true\r\n\r\n"
        "         % --- Enable or disable the internal submodules\r\n"
        "         SonarSim ChanResp Ray Tracing transmitter to target Enabled    = true\r\n"
        "         SonarSim ChanResp Ray Tracing target to receiver Enabled       = true\r\n"
        "         SonarSim ChanResp Ray Tracing transmitter to receiver Enabled  = true\r\n\r\n"
        "         % --- Module parameters\r\n"
        "         SonarSim ChanResp Simple Channel Simulation Enabled = false\r\n"
        "         SonarSim ChanResp Delta Sample                      = 0.05   % Calculation for ULA:",
        "         SonarSim ChanResp RayTracTrTT Maximum range step size [m]                   = 30.000\r\n",
        "         SonarSim ChanResp RayTracTTR Enable Ray Traces Plot                        = false\r\n",
        "         SonarSim ChanResp RayTracTrTR Order azimuth                                 = 4 % Maximum number",
        "         SonarSim ChanResp RayTracTrTR Minimum initial polar angle [deg]             = -1.500 % -180",
        "         SonarSim ChanResp RayTracTrTT Polar angle step size for spreading loss [deg] = 0.0001\r\n",
    };
    for (const char* pcLine : apcChannel)
        EXPECT_NE(s.find(pcLine, iChan), std::string::npos) << pcLine << "\n" << s.substr(iChan);
    size_t iLast = iChan;
    for (const char* pcTitle : {"% Ray Tracing transmitter to target\r\n", "% Ray Tracing target to receiver\r\n",
                                "% Ray Tracing transmitter to receiver\r\n", "% Main Convolution\r\n"})
    {
        const size_t iAt = s.find(pcTitle, iChan);
        ASSERT_NE(iAt, std::string::npos) << pcTitle;
        EXPECT_GT(iAt, iLast) << pcTitle;
        iLast = iAt;
    }
    // The targets' blocks in order, each after the textures.
    EXPECT_LT(s.find("Submarine 3D Texture"), s.find("% --- Target 0\r\n"));
    EXPECT_LT(s.find("% --- Target 0\r\n"), s.find("% --- Target 1\r\n"));

    tSonar* psBack = init(s);
    ASSERT_NE(psBack, nullptr);
    const tEnv* b = psBack->psEnvironment;
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(targetsOf(b), targetsOf(e));
    EXPECT_EQ(b->bNorthwallenabled, 0);
    EXPECT_EQ(b->iSoundProfileType, 3);
    EXPECT_EQ(b->iBottomType, 7);
    EXPECT_EQ(b->cReflectionCoeffWest.im, -0.25f);
    EXPECT_EQ(b->fCurrentWindSpeed, 12.5f);
    const tTovixAlgCoreSyssimSonarChannelSim* cb = psBack->psChannelSim;
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(cb->fDeltaSample, 0.05f);
    EXPECT_EQ(cb->iRayTracingFrameInterval, 3);
    const tTovixAlgCoreSyssimSonarRayTracing* const apsBack[3] = {cb->psRayTracTrTT, cb->psRayTracTTR,
                                                                  cb->psRayTracTrTR};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_NE(apsBack[i], nullptr);
        EXPECT_EQ(apsBack[i]->fMaxRangeStepSize, apsTracers[i]->fMaxRangeStepSize);
        EXPECT_EQ(apsBack[i]->iOrderAzimuth, apsTracers[i]->iOrderAzimuth);
        EXPECT_EQ(apsBack[i]->fPolarAngleStepSpreadingLoss, apsTracers[i]->fPolarAngleStepSpreadingLoss);
        EXPECT_EQ(apsBack[i]->fMinPolarAngle, apsTracers[i]->fMinPolarAngle);
        EXPECT_EQ(apsBack[i]->bEnableRayTracesPlot, apsTracers[i]->bEnableRayTracesPlot);
    }
    EXPECT_EQ(written(psBack), s);
}

// Target 0 of three removed while frames run: the GUI's list changes at
// once, the frames' list at the next frame; the window's signal rebuilds the
// target objects; the file saved then reads back the two live targets with
// their own way points, keyed by their new places.
// Every key of the environment's, the targets', the system's and the noise
// generation's tables:
// each element given a value of its own (the values the init checks
// against each other fixed inside what it accepts), written from the tables,
// read back by a fresh simulation's init, the same in every element.
TEST_F(SonarEnvSectionsTest, EveryTableKeyOfTheSceneReadsBackThroughTheInit)
{
    const float kFs = 250000.0f;
    const int kF = 512;
    const std::string kNoise = "SonarSimNoisegenerationEnabled = true\n";
    tSonar* psWritten = init(kBox + kNoise + targetsText(2));
    ASSERT_NE(psWritten, nullptr);
    ASSERT_NE(psWritten->psNoiseGen, nullptr);
    tEnv* e = psWritten->psEnvironment;
    tTovixAlgCoreSyssimSonarSystem* sys = psWritten->psSystem;
    ASSERT_NE(e, nullptr);
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(e->iNumberOfTargetsGui, 2);
    const tTovixAlgCoreParamTable* psEnvTable = TovixAlgCoreSyssimSonarEnvironmentTable();
    const tTovixAlgCoreParamTable* psTargetTable = TovixAlgCoreSyssimSonarTargetTable();
    const tTovixAlgCoreParamTable* psWaypointTable = TovixAlgCoreSyssimSonarWaypointTable();
    const tTovixAlgCoreParamTable* psSysTable = TovixAlgCoreSyssimSonarSystemTable();
    // Sizes, counts and ranges the init checks; the relief file stays off.
    setParamTestValues(psEnvTable, e, kFs, kF,
                       {{"EnvironmentalSizeX[m]", 61.5},
                        {"EnvironmentalSizeY[m]", 52.25},
                        {"EnvironmentalSizeZ[m]", 43},
                        {"Bottomenabled", 0},
                        {"Wavesscalingfactor", 2.5},
                        {"SpeedOfSound[m/s]", 1490.5},
                        {"SoundProfileType", 3},
                        {"SurfacemodelType", 2},
                        {"BottomType", 4},
                        {"MinimumShippingActivity", 0.125},
                        {"MaximumShippingActivity", 0.875},
                        {"CurrentShippingActivity", 0.375},
                        {"MinimumWindSpeed[m/s]", 1.5},
                        {"MaximumWindSpeed[m/s]", 25},
                        {"CurrentWindSpeed[m/s]", 7.25},
                        {"SurfaceGraphResolutionX", 64},
                        {"SurfaceGraphResolutionY", 32},
                        {"MaximumNumberOfTargets", 3},
                        {"NumberOfTargets", 2},
                        {"MaximumNumberOfWaypoints", 5}});
    const QString envPrefix = QString::fromUtf8(e->pcPrefix);
    QString text = iniParamLines(psEnvTable, e, envPrefix, 40, kFs, kF);
    for (int t = 0; t < 2; ++t)
    {
        tTarget* psTarget = e->ppsTargetsGui[t];
        // Every way point the arrays hold is one the file names.
        setParamTestValues(psTargetTable, psTarget, kFs, kF,
                           {{"LoopType", 2}, {"TargetType", t}, {"NumberOfWaypoints", psTarget->iMaximumNumberOfWaypoints}});
        setParamTestValues(psWaypointTable, psTarget, kFs, kF);
        const QString prefix = envPrefix + QStringLiteral("Target%1").arg(t);
        text += iniParamLines(psTargetTable, psTarget, prefix, 40, kFs, kF) +
                iniParamLines(psWaypointTable, psTarget, prefix, 40, kFs, kF);
    }
    // The curve files' names: the init falls back to its default curves.
    setParamTestValues(psSysTable, sys, kFs, kF);
    text += iniParamLines(psSysTable, sys, QStringLiteral("SonarSimSys"), 40, kFs, kF);
    // The hydrophones' noise gains (read, not written by the section).
    const tTovixAlgCoreParamTable* psNoiseTable = TovixAlgCoreSyssimSonarNoiseGenGetType()->ppsTables[0];
    setParamTestValues(psNoiseTable, psWritten->psNoiseGen, kFs, kF);
    text += iniParamLines(psNoiseTable, psWritten->psNoiseGen, QStringLiteral("SonarSimNoiseGen"), 40, kFs, kF);
    // The written environment knows more way points than the file had: the
    // capacity must hold the targets' counts before they are read.
    ASSERT_EQ(e->ppsTargetsGui[0]->iMaximumNumberOfWaypoints, 5);

    tSonar* psRead = init(text.toStdString() + kNoise + "SonarSimWavereaderEnabled = 0\n");
    ASSERT_NE(psRead, nullptr);
    ASSERT_NE(psRead->psEnvironment, nullptr);
    ASSERT_NE(psRead->psSystem, nullptr);
    const tEnv* r = psRead->psEnvironment;
    EXPECT_EQ(paramDifferences(psEnvTable, e, r, kFs, kF).join("; ").toStdString(), "");
    ASSERT_EQ(r->iNumberOfTargetsGui, 2);
    for (int t = 0; t < 2; ++t)
        for (const tTovixAlgCoreParamTable* psTable : {psTargetTable, psWaypointTable})
            EXPECT_EQ(paramDifferences(psTable, e->ppsTargetsGui[t], r->ppsTargetsGui[t], kFs, kF).join("; ").toStdString(),
                      "")
                << "target " << t << ", " << psTable->pcName;
    EXPECT_EQ(paramDifferences(psSysTable, sys, psRead->psSystem, kFs, kF).join("; ").toStdString(), "");
    ASSERT_NE(psRead->psNoiseGen, nullptr);
    EXPECT_EQ(paramDifferences(psNoiseTable, psWritten->psNoiseGen, psRead->psNoiseGen, kFs, kF).join("; ").toStdString(),
              "");
}


TEST_F(SonarEnvSectionsTest, FileSavedAfterARemovalReloadsTheLiveTargets)
{
    tSonar* ps = init(kBox + targetsText(3));
    ASSERT_NE(ps, nullptr);
    tEnv* e = ps->psEnvironment;
    ASSERT_EQ(e->iNumberOfTargetsGui, 3);
    const std::vector<TargetView> before = targetsOf(e);

    TovixAlgstructSyssimSonar object(ps);
    TovixAlgstructSyssimSonarEnv* pEnv = object.environment();
    ASSERT_NE(pEnv, nullptr);
    EXPECT_EQ(e->pEnvironmentParameterObject, pEnv);
    FakeTargetWindow window;
    pEnv->setSonarSimulator(&window);
    EXPECT_EQ(pEnv->numTargetObjects(), 3);

    ASSERT_EQ(TovixAlgCoreSyssimSonarEnvironmentRemoveTarget(e, 0), 0);
    emit window.signalTargetsChanged();
    EXPECT_EQ(pEnv->numTargetObjects(), 2);
    // The frame boundary: the frames let target 0 go, the GUI frees it.
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(e), 1);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentCollectRemovedTargets(e), 1);

    const std::string s = object.writeSyssimSonarIniSection(QString()).toStdString();
    EXPECT_NE(s.find("SonarSim Env Number Of Targets           = 2\r\n"), std::string::npos) << s;
    EXPECT_NE(s.find("% --- Target 0\r\n         SonarSim Env Target0 Loop Type           = 1"), std::string::npos)
        << s;
    EXPECT_EQ(s.find("% --- Target 2"), std::string::npos) << s;

    tSonar* psBack = init(s);
    ASSERT_NE(psBack, nullptr);
    const std::vector<TargetView> expected(before.begin() + 1, before.end());
    EXPECT_EQ(targetsOf(psBack->psEnvironment), expected);
    EXPECT_EQ(written(psBack), s);

    // Disconnected, the window's signal no longer reaches the object.
    pEnv->disconnectSonarSimulator();
    ASSERT_NE(TovixAlgCoreSyssimSonarEnvironmentAddTarget(e), nullptr);
    emit window.signalTargetsChanged();
    EXPECT_EQ(pEnv->numTargetObjects(), 2);
    // The writer still follows the list as it is.
    EXPECT_NE(object.writeSyssimSonarIniSection(QString()).toStdString().find(
                  "SonarSim Env Number Of Targets           = 3\r\n"),
              std::string::npos);
    EXPECT_EQ(TovixAlgCoreSyssimSonarEnvironmentApplyTargetCommands(e), 1);
}

// A relief, mesh or texture name holding '"', '%', CR or LF is not written
// as it is: its line keeps both quotes and nothing of the name becomes a
// key, so the reload keeps the environment's switches.
TEST_F(SonarEnvSectionsTest, NamesThatWouldCutTheirLineAreRefused)
{
    struct Case
    {
        const char* pcName;
        const char* pcHostile;
    };
    const Case cases[] = {
        {"Quote", "a\" SonarSimEnvSurfaceenabled = true"},
        {"Percent", "a%SonarSimEnvSurfaceenabled = true"},
        {"LineFeed", "a\nSonarSimEnvSurfaceenabled = true"},
        {"CarriageReturn", "a\r\nSonarSimEnvSurfaceenabled = true"},
    };
    struct Field
    {
        const char* pcLine;
        char* (*pick)(tEnv*);
    };
    const Field fields[] = {
        {"Bottom surface file name    = \"", [](tEnv* e) { return e->ppcBottomFileName[0]; }},
        {"Ship 3D Object          = \"", [](tEnv* e) { return e->ppc3DObjectFileName[1]; }},
        {"Submarine 3D Texture     = \"", [](tEnv* e) { return e->ppc3DTextureFileName[2]; }},
    };
    for (const Case& c : cases)
        for (const Field& f : fields)
        {
            SCOPED_TRACE(std::string(c.pcName) + " " + f.pcLine);
            tSonar* ps = init(kBox);
            ASSERT_NE(ps, nullptr);
            std::snprintf(f.pick(ps->psEnvironment), TOVIX_TEXT_SIZE, "%s%s", m_folder.c_str(), c.pcHostile);
            MessageCapture messages;
            const std::string s = written(ps);
            EXPECT_TRUE(messages.contains("cannot keep")) << messages.dump();
            const size_t iAt = s.find(f.pcLine);
            ASSERT_NE(iAt, std::string::npos) << s;
            const std::string line = s.substr(iAt, s.find("\r\n", iAt) - iAt);
            EXPECT_EQ(std::count(line.begin(), line.end(), '"'), 2) << line;
            EXPECT_EQ(line.find_first_of("%\r\n"), std::string::npos) << line;
            tSonar* psBack = init(s);
            ASSERT_NE(psBack, nullptr);
            EXPECT_EQ(psBack->psEnvironment->bSurfaceenabled, 0);
        }
}

}  // namespace

}  // namespace gui_syssim_sonar_sonar_env_sections_test

#include "sonar_env_sections_test.moc"
