// The multi-sensor analysis's outside input: an averaged beat from any
// ".tvb" bytes (accepted only as 1 x N floats, for N = 4 and the length the
// file claims, the beat then equal to the file's floats; refused beats are
// all zero) and the sensor grids from any exo.ini text (a grid that is
// built has counts 1..64 and spacings 1..10000), and the current-results
// views' keys (every value inside its control's range).  Input: the data file, then
// "\n--\n", then the exo.ini text.

#include "core/runtime/config.h"
#include "core/runtime/datafile.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "exo/medical/exo_me_msa_files.h"
#include "exo/medical/exo_me_msa_maths.h"
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char folder[256];
    static tTovixAlgCoreMemManagement* psMem = [] {
        tovixfuzz::quietMessages();
        std::snprintf(folder, sizeof folder, "%s", tovixfuzz::workFolder().c_str());
        TovixAlgCoreGetGlobals()->pcConfigPath = folder;
        return TovixAlgCoreMemmanInit(nullptr, "Fuzz", "Multi-sensor analysis fuzzing");
    }();
    const std::pair<std::string, std::string> parts = tovixfuzz::splitInput(data, size);
    const std::string beatPath = tovixfuzz::writeInput("beat.tvb", parts.first);

    // The length the file claims, when its header reads as 1 x N.
    int iClaimed = -1;
    long lDataStart = -1;
    tTovixAlgCoreTvbFileInfo* psInfo = TovixAlgCoreTvbReaderOpen(beatPath.c_str(), psMem);
    if (psInfo != nullptr && TovixAlgCoreTvbGetError(psInfo) == 0 && psInfo->iNumDims == 2 &&
        TovixAlgCoreTvbGetDimensionSize(psInfo, 0) == 1)
    {
        iClaimed = TovixAlgCoreTvbGetDimensionSize(psInfo, 1);
        lDataStart = psInfo->iDataOffset + 4L;
    }
    if (psInfo != nullptr)
        TovixAlgCoreTvbReaderClose(psInfo, psMem);
    for (int iLength : {4, iClaimed})
    {
        if (iLength < 1 || iLength > (1 << 16))
            continue;
        std::vector<float> beat(static_cast<size_t>(iLength), 1.0f);
        const int iCode = exoMeMsaLoadBeat(beatPath.c_str(), psMem, iLength, beat.data());
        if (iCode != TOVIX_EXO_MSA_BEAT_OK)
        {
            for (float f : beat)
                if (f != 0.0f)
                    std::abort();
            continue;
        }
        // Accepted: the floats behind the file's data marker.
        if (lDataStart < 0 || parts.first.size() < static_cast<size_t>(lDataStart) + static_cast<size_t>(iLength) * 4)
            std::abort();
        const char* pcData = parts.first.data() + lDataStart;
        if (std::memcmp(pcData, beat.data(), static_cast<size_t>(iLength) * 4) != 0)
            std::abort();
        for (float f : beat)
        {
            const int iIndex = exoMeMsaValueIndex(iLength, f);
            if (iIndex < 0 || iIndex >= iLength)
                std::abort();
        }
    }

    tovixfuzz::writeInput("exo.ini", parts.second);
    tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("exo.ini");
    for (int v = 0; v < 3; ++v)
    {
        TovixExoMeMsaGridSettings s;
        if (exoMeMsaReadGrid(psList, v, &s) == 0)
            continue;
        if (s.iNumSensorX < 1 || s.iNumSensorX > TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE || s.iNumSensorY < 1 ||
            s.iNumSensorY > TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE || s.iDistanceX < 1 || s.iDistanceY < 1 ||
            s.iDistanceX > 10000 || s.iDistanceY > 10000)
            std::abort();
        // The arrow map's arithmetic on such a grid stays finite.
        std::vector<double> bz(static_cast<size_t>(s.iNumSensorX * s.iNumSensorY), 1.0);
        std::vector<float> jx(bz.size()), jy(bz.size());
        exoMeMsaPseudoCurrent(bz.data(), s.iNumSensorX, s.iNumSensorY, s.iDistanceX, s.iDistanceY, jx.data(),
                              jy.data());
        // The fine-grid order at the factor the first input byte picks.
        const int p = size > 0 ? data[0] % TOVIX_EXO_MSA_MAX_INTERPOLATION : 0;
        const size_t nFine = static_cast<size_t>((s.iNumSensorX - 1) * (p + 1)) *
                             static_cast<size_t>((s.iNumSensorY - 1) * (p + 1));
        std::vector<float> fx(nFine), fy(nFine);
        const int n = exoMeMsaPseudoCurrentFine(bz.data(), s.iNumSensorX, s.iNumSensorY, s.iDistanceX, s.iDistanceY,
                                                p, fx.data(), fy.data());
        if (n != 0 && static_cast<size_t>(n) != nFine)
            std::abort();
        for (int k = 0; k < n; ++k)
            if (fx[static_cast<size_t>(k)] != 0.0f || fy[static_cast<size_t>(k)] != 0.0f)  // a uniform field
                std::abort();
    }
    for (const char* pcMode : {"1D", "3D", "CAM"})
    {
        TovixExoMeMsaResultsSettings r;
        exoMeMsaReadResultsSettings(psList, pcMode, &r);
        if (r.iSpeed < 0 || r.iStep < 0 || r.iReferenceSensor < 0 || r.iReferenceSensor > 100 ||
            !(r.fZoomFactor >= 1e-6f && r.fZoomFactor <= 1e6f) || !(r.dArrowLength >= 0.01 && r.dArrowLength <= 10.0) ||
            r.iInterpolationFactor < 1 || r.iInterpolationFactor > 5 || r.iAdditionalFactor < 1 ||
            r.iAdditionalFactor > 5)
            std::abort();
    }
    TovixAlgCoreConfigFree(psList);
    return 0;
}
