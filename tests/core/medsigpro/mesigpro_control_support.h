#ifndef TOVIX_TESTS_CORE_MEDSIGPRO_MESIGPRO_CONTROL_SUPPORT_H
#define TOVIX_TESTS_CORE_MEDSIGPRO_MESIGPRO_CONTROL_SUPPORT_H
// What the tests of the ME control branch share: the generator's external
// control records as the generator lays them out, and complex spectrum rows.
#include <complex>
#include <vector>

#include "core/common/siggen.h"
#include "core/runtime/types.h"

// A sine record of iSine channels and a DC record of iDc channels inside an
// external control that has no other record.
struct GeneratorRecords
{
    GeneratorRecords(int iSine, int iDc)
        : sineOn(size_t(iSine), 0), sineFreq(size_t(iSine), 0.0f), sineAmp(size_t(iSine), 0.0f),
          sinePhase(size_t(iSine), 0.0f), dcOn(size_t(iDc), 0), dcAmp(size_t(iDc), 0.0f)
    {
        sine = {sineOn.data(), sineFreq.data(), sineAmp.data(), sinePhase.data(), iSine};
        dc = {dcOn.data(), dcAmp.data(), iDc};
        control.psSingenControl = &sine;
        control.psDcgenControl = &dc;
    }
    GeneratorRecords(const GeneratorRecords&) = delete;
    GeneratorRecords& operator=(const GeneratorRecords&) = delete;
    std::vector<T_BOOL> sineOn;
    std::vector<T_FLOAT> sineFreq, sineAmp, sinePhase;
    std::vector<T_BOOL> dcOn;
    std::vector<T_FLOAT> dcAmp;
    tTovixAlgCoreCommonSiggenSingenExternalControl sine{};
    tTovixAlgCoreCommonSiggenDcgenExternalControl dc{};
    tTovixAlgCoreCommonSiggenExternalControl control{};
};

// Complex rows [iRows][iBins], zero, with a row table.
struct SpectrumRows
{
    SpectrumRows(int iRows, int iBins)
        : data(size_t(iRows), std::vector<tTovixAlgCoreComplex>(size_t(iBins), tTovixAlgCoreComplex{0.0f, 0.0f}))
    {
        for (auto& r : data)
            ptr.push_back(r.data());
    }
    void set(int r, int k, std::complex<double> z)
    {
        data[size_t(r)][size_t(k)] = tTovixAlgCoreComplex{T_FLOAT(z.real()), T_FLOAT(z.imag())};
    }
    tTovixAlgCoreComplex** rows() { return ptr.data(); }
    std::vector<std::vector<tTovixAlgCoreComplex>> data;
    std::vector<tTovixAlgCoreComplex*> ptr;
};

#endif
