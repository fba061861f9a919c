/*
 * Writes the scene's geometry as ini text, synthesises coil and sensor frames from the lead field,
 * and maps an estimated row back to its grid index. Only the generator carries state from one
 * frame to the next, so equal seeds and equal call order give equal noise.
 */
#include "loc_scene_fixture.h"

#include <cmath>
#include <sstream>

std::string locSceneGeometryIni()
{
    std::ostringstream ini;
    ini << "ppfLim00 = 0\nppfLim01 = 8\nppfLim10 = 0\nppfLim11 = 8\nppfLim20 = 2\nppfLim21 = 4\n"
        << "piResPoints0 = 5\npiResPoints1 = 5\npiResPoints2 = 3\n";
    // Column j % 4 gives x and row j / 4 gives y, so sensor 6 sits at (5, 3, 0).
    for (int j = 0; j < 16; ++j)
    {
        ini << "ppfInPos" << j << "0 = " << 1 + 2 * (j % 4) << "\n";
        ini << "ppfInPos" << j << "1 = " << 1 + 2 * (j / 4) << "\n";
        ini << "ppfInPos" << j << "2 = 0\n";
        ini << "ppfInDir" << j << "0 = 0\nppfInDir" << j << "1 = 0\nppfInDir" << j << "2 = 1\n";
    }
    return ini.str();
}

void LocScene::frame(int f, T_FLOAT** ppfLfMat, T_FLOAT** ppfSensors, T_FLOAT** ppfCoils, std::mt19937* pGen) const
{
    const int N = iFrameshift, E = int(sources.size());
    const double kPi = 3.14159265358979323846;
    std::vector<std::vector<double>> clean(size_t(iSensors), std::vector<double>(size_t(N), 0.0));
    double dPower = 0.0;
    for (int e = 0; e < E; ++e)
        for (int n = 0; n < N; ++n)
        {
            const double x = std::sin(2.0 * kPi * periods[size_t(e)] * (f * N + n) / N + 0.3 * e);
            ppfCoils[e][n] = T_FLOAT(x);
            for (int m = 0; m < iSensors; ++m)
                clean[size_t(m)][size_t(n)] += ppfLfMat[m][sources[size_t(e)]] * x;
        }
    for (int m = 0; m < iSensors; ++m)
        for (int n = 0; n < N; ++n)
            dPower += clean[size_t(m)][size_t(n)] * clean[size_t(m)][size_t(n)];
    dPower /= double(iSensors * N);
    // One sigma serves all sensors, taken from the power averaged over them: 40 dB makes it 1/100
    // of the clean RMS.
    std::normal_distribution<double> noise(0.0, std::sqrt(dPower / std::pow(10.0, dSnrDb / 10.0)));
    for (int m = 0; m < iSensors; ++m)
        for (int n = 0; n < N; ++n)
            ppfSensors[m][n] = T_FLOAT(clean[size_t(m)][size_t(n)] + noise(*pGen));
}

int locSourceIndex(T_FLOAT** ppfPotSrc, int iNumPotSrc, const T_FLOAT* pfRow)
{
    // The match is exact, so the row must be a copy of a grid row; the first of equal rows wins.
    for (int p = 0; p < iNumPotSrc; ++p)
    {
        bool bSame = true;
        for (int j = 0; j < 5 && bSame; ++j)
            bSame = ppfPotSrc[p][j] == pfRow[j];
        if (bSame)
            return p;
    }
    return -1;
}
