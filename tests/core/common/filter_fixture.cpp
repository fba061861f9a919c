#include "filter_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "core/runtime/resman.h"
#include "test_support.h"

void FilterTest::SetUp()
{
    TovixAlgCoreResmanSetDefaults();
    psRoot = TovixAlgCoreMemmanInit(nullptr, "Tovix", "ToVIX");
    ASSERT_NE(psRoot, nullptr);
    psRootProfiler = TovixAlgCoreProfilerInit(nullptr, psRoot, "Tovix", "ToVIX", 1, 1.0f);
}

void FilterTest::TearDown()
{
    if (psRootProfiler != nullptr)
        TovixAlgCoreProfilerDeinit(psRootProfiler, psRoot);
    if (psRoot != nullptr)
    {
        EXPECT_EQ(TovixAlgCoreMemmanDeinit(psRoot), 0);
    }
}

std::vector<double> runReference(const std::string& command, const std::vector<double>& input,
                                 const std::vector<double>& args)
{
    static int s_iCall = 0;
    const std::string base = ::testing::TempDir() + "tovix_filters_ref_" + std::to_string(getpid()) + "_" +
                             std::to_string(s_iCall++);
    const std::string in = base + ".in", out = base + ".out";
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 8));
    }
    std::ostringstream cmd;
    cmd.precision(17);
    cmd << "/usr/bin/python3 " << TOVIX_TEST_SOURCE_DIR << "/filters_ref.py " << command << " " << in << " " << out;
    for (double d : args)
        cmd << " " << d;
    std::vector<double> result;
    if (std::system(cmd.str().c_str()) == 0)
    {
        std::ifstream f(out, std::ios::binary);
        double d;
        while (f.read(reinterpret_cast<char*>(&d), 8))
            result.push_back(d);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

tTovixAlgCoreConfig* loadConfigText(const std::string& text)
{
    static int s_iCall = 0;
    const std::string name =
        ::testing::TempDir() + "tovix_filters_" + std::to_string(getpid()) + "_" + std::to_string(s_iCall++) + ".ini";
    writeFileBytes(name, text);
    tTovixAlgCoreConfig* psConfig = TovixAlgCoreConfigLoad(name.c_str());
    std::remove(name.c_str());
    return psConfig;
}

std::vector<float> noise(int iCount, unsigned uSeed)
{
    std::mt19937 gen(uSeed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(iCount);
    for (float& f : v)
        f = dist(gen);
    return v;
}
