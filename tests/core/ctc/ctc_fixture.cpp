/*
 * Gives each test a root context, a profiler and an empty configuration folder, and compares
 * signals against a Python script. The reference functions write their input as raw doubles to
 * temporary files, run the script as a separate process and read the answer from its printed text
 * or from a result file. They remove these files themselves and report a failed run through their
 * return value, so the calling test decides what to do.
 */
#include "ctc_fixture.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/runtime/resman.h"

namespace
{
// Together with the process id these counters make each name unique, both within one program and
// between programs running side by side.
int s_iFolder = 0;
int s_iFile = 0;

std::string script()
{
    // The trailing blank lets the callers append the subcommand directly.
    return std::string("/usr/bin/python3 ") + TOVIX_TEST_SOURCE_DIR + "/ctc_ref.py ";
}
}  // namespace

void CtcTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    configFolder = ::testing::TempDir() + "tovix_ctc_" + std::to_string(getpid()) + "_" +
                   std::to_string(s_iFolder++) + "/";
    mkdir(configFolder.c_str(), 0700);
    // The folder has to exist before the configuration path is pointed at it.
    m_config.reset(new ScopedConfigPath(configFolder));
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
}

void CtcTest::TearDown()
{
    // gtest calls TearDown even after a fatal failure in SetUp, so either pointer may still be
    // null. The profiler goes first because its release needs the root.
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
    m_config.reset();
    // rmdir removes only an empty folder. A test that writes a file under a new name needs that
    // name in this list, or the folder stays behind.
    for (const char* pc : {"ctc_post.ini", "ctc_pre.ini", "ctc.ini", "transqual.ini"})
        std::remove((configFolder + pc).c_str());
    rmdir(configFolder.c_str());
}

void CtcTest::writeConfig(const std::string& name, const std::string& text) const
{
    // configFolder ends in a slash, so the name is simply appended.
    writeFileBytes(configFolder + name, text);
}

std::vector<double> sineWave(double f, double fs, int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = std::sin(2.0 * M_PI * f * i / fs);
    return v;
}

// The values are written in the machine's own byte order without a header. The stream is closed on
// return, so the file is complete when the script opens it. The caller removes it.
std::string writeTempDoubles(const std::vector<double>& v, const std::string& tag)
{
    const std::string name = ::testing::TempDir() + "tovix_ctc_" + std::to_string(getpid()) + "_" + tag + "_" +
                             std::to_string(s_iFile++) + ".f64";
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(double)));
    return name;
}

std::vector<double> readDoubles(const std::string& path)
{
    std::vector<double> v;
    std::ifstream f(path, std::ios::binary);
    double d;
    // A missing file gives an empty vector, and an incomplete value at the end is dropped.
    while (f.read(reinterpret_cast<char*>(&d), sizeof(d)))
        v.push_back(d);
    return v;
}

bool fitSinusoid(const std::vector<double>& x, double f, double fs, double* pAmplitude, double* pSnrDb)
{
    const std::string in = writeTempDoubles(x, "fit");
    std::ostringstream cmd;
    // 17 significant digits carry a double through text without loss.
    cmd.precision(17);
    cmd << script() << "fit " << fs << " " << f << " " << in;
    std::string out;
    const int rc = runCommand(cmd.str(), &out);
    std::remove(in.c_str());
    std::istringstream s(out);
    // The outputs are left untouched when the command fails; they are parsed only after exit code
    // 0, and both numbers must be readable.
    return rc == 0 && static_cast<bool>(s >> *pAmplitude >> *pSnrDb);
}

std::vector<double> referenceBandpassDb(double fs, double fl, double fh, int order, const std::vector<double>& f)
{
    const std::string in = writeTempDoubles(f, "freqs");
    const std::string out = in + ".out";
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << script() << "bandpass " << fs << " " << fl << " " << fh << " " << order << " " << in << " " << out;
    std::string printed;
    // Stays empty if the script fails, so a caller can tell failure from the size.
    std::vector<double> result;
    if (runCommand(cmd.str(), &printed) == 0)
        result = readDoubles(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

bool transferEdges(const std::vector<double>& x, const std::vector<double>& y, double fs, double* pLow,
                   double* pHigh)
{
    const std::string in = writeTempDoubles(x, "x");
    const std::string out = writeTempDoubles(y, "y");
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << script() << "edges " << fs << " " << in << " " << out;
    std::string printed;
    const int rc = runCommand(cmd.str(), &printed);
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::istringstream s(printed);
    return rc == 0 && static_cast<bool>(s >> *pLow >> *pHigh);
}
