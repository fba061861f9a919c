#include "tremor_fixture.h"

#include "core/medsigpro/neuro/tremor_analysis_ini.h"

void TremorTest::writeTremorIni(const std::string& text)
{
    writeConfigFile(kTovixTremorAnalysisIniFile, text);
}

std::string TremorTest::writeSamples(const std::string& name, const std::vector<float>& samples)
{
    const std::string path = m_folder + name;
    writeFileBytes(path, std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(float)));
    return path;
}

FrameRows::FrameRows(int iChannels, int iFrameshift)
    : data(static_cast<size_t>(iChannels > 0 ? iChannels : 1), std::vector<float>(static_cast<size_t>(iFrameshift)))
{
    for (auto& row : data)
        pp.push_back(row.data());
}
