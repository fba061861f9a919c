#ifndef TOVIX_TESTS_MEDICAL_CHAIN_FIXTURE_H
#define TOVIX_TESTS_MEDICAL_CHAIN_FIXTURE_H
// The core's pointer chain of the medical family, for windows and tabs that
// reach their module through it: a main record (tTovixAlgCore) whose
// medical top is built by the real init from "medsigpro.ini" (and the
// children's files) written into a configuration folder, with the switches
// chosen per test: the logopedic module (with or without its Parkinson top
// and test manager), the cardiology, the localisation, the neurology.  The
// medical top does not build the neurology itself yet; chosen here, it is
// built by its own init, hung into the top's slot and freed by the chain.
//
// Header only: a test program that includes it links the medical core.
// The configuration folder must be the current one (ScopedGlobals or
// ScopedConfigPath) while build() runs.  Free the chain (or let it go out
// of scope) before the memory root goes.

#include "core/medsigpro/logo/logo.h"
#include "core/medsigpro/logo/parksigpro.h"
#include "core/medsigpro/medsigpro.h"
#include "core/medsigpro/neuro/neuro.h"
#include "core/top/algcore.h"
#include "test_support.h"

#include <string>
#include <vector>

struct MedicalChainSwitches
{
    bool bLogo = true;
    bool bParkinson = true;
    bool bManager = true;
    bool bCardio = false;
    bool bLoc = false;
    bool bNeuro = false;
    // More lines for the files, appended after the switches.
    std::string medsigproLines;   // "medsigpro.ini" (the logopedic keys start with "LOGO ")
    std::string parksigproLines;  // "parksigpro.ini"
};

class MedicalChain
{
public:
    static constexpr int kF = 64;
    static constexpr float kFs = 44100.0f;
    static constexpr int kAuxMic = 5;  // the Parkinson pre-processing takes four of them
    static constexpr int kMedIn = 2;
    static constexpr int kLsp = 2;
    static constexpr int kMedOut = 2;

    MedicalChain() = default;
    MedicalChain(const MedicalChain&) = delete;
    MedicalChain& operator=(const MedicalChain&) = delete;
    ~MedicalChain() { free(); }

    // Writes the files into folder (ends with '/') and runs the inits.
    // False when an init failed (what was made is freed).
    bool build(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, const std::string& folder,
               const MedicalChainSwitches& s)
    {
        free();
        const auto flag = [](const char* pcKey, bool b) {
            return std::string(pcKey) + (b ? " = true\r\n" : " = false\r\n");
        };
        writeFileBytes(folder + "medsigpro.ini", flag("bLogoEnabled", s.bLogo) + flag("bCardioEnabled", s.bCardio) +
                                                     flag("bLocEnabled", s.bLoc) +
                                                     flag("LOGO bParkinsonEnabled", s.bParkinson) +
                                                     s.medsigproLines);
        writeFileBytes(folder + "parksigpro.ini", flag("bManagerEnabled", s.bManager) + s.parksigproLines);
        m_psMed = TovixAlgCoreMedsigproInit(psRoot, psProfiler, kF, kFs, kAuxMic, kMedIn, kLsp, kMedOut, nullptr);
        if (m_psMed == nullptr)
            return false;
        if (s.bNeuro)
        {
            m_psNeuro = TovixAlgCoreNeuroInit(psRoot, psProfiler, kF, kFs, kAuxMic, kMedIn, kLsp, kMedOut);
            if (m_psNeuro == nullptr)
            {
                free();
                return false;
            }
            m_psMed->pvNeuro = m_psNeuro;
            m_psMed->bNeuroEnabled = 1;
        }
        core.sMainParams.bMedsigproEnabled = 1;
        core.psMedsigpro = m_psMed;
        const auto rows = [](std::vector<std::vector<float>>* pData, std::vector<float*>* pRows, int n) {
            pData->assign(size_t(n), std::vector<float>(size_t(kF), 0.0f));
            pRows->clear();
            for (auto& v : *pData)
                pRows->push_back(v.data());
        };
        rows(&m_mic, &m_micRows, kAuxMic);
        rows(&m_med, &m_medRows, kMedIn);
        rows(&m_amb, &m_ambRows, kLsp);
        rows(&m_lspOut, &m_lspOutRows, kLsp);
        rows(&m_medOut, &m_medOutRows, kMedOut);
        return true;
    }

    // Frees the chain (also called by the destructor); 0 or a module's code.
    int free()
    {
        int iResult = 0;
        if (m_psNeuro != nullptr)
        {
            m_psMed->pvNeuro = nullptr;
            m_psMed->bNeuroEnabled = 0;
            iResult = TovixAlgCoreNeuroFree(m_psNeuro);
            m_psNeuro = nullptr;
        }
        if (m_psMed != nullptr)
        {
            const int i = TovixAlgCoreMedsigproFree(m_psMed);
            iResult = iResult != 0 ? iResult : i;
            m_psMed = nullptr;
        }
        core.psMedsigpro = nullptr;
        core.sMainParams.bMedsigproEnabled = 0;
        return iResult;
    }

    tTovixAlgCoreMedsigpro* med() const { return m_psMed; }
    tTovixAlgCoreLogo* logo() const
    {
        return m_psMed != nullptr && m_psMed->bLogoEnabled ? static_cast<tTovixAlgCoreLogo*>(m_psMed->pvLogo)
                                                           : nullptr;
    }
    tTovixAlgCoreLogoPark* park() const
    {
        tTovixAlgCoreLogo* ps = logo();
        return ps != nullptr && ps->bParkinsonEnabled ? ps->psParksigpro : nullptr;
    }
    tTovixAlgCoreLogoParkMan* man() const
    {
        tTovixAlgCoreLogoPark* ps = park();
        return ps != nullptr && ps->bManagerEnabled ? ps->psMan : nullptr;
    }
    tTovixAlgCoreCardio* cardio() const { return m_psMed != nullptr ? m_psMed->psCardio : nullptr; }
    tTovixAlgCoreMedsigproLoc* loc() const { return m_psMed != nullptr ? m_psMed->psLoc : nullptr; }
    tTovixAlgCoreNeuro* neuro() const { return m_psNeuro; }

    // One frame of the logopedic module on the chain's own rows (the
    // microphones as set through mic(); everything else silent).
    void processLogo()
    {
        TovixAlgCoreLogoProcess(logo(), m_micRows.data(), m_medRows.data(), m_ambRows.data(), m_lspOutRows.data(),
                                m_medOutRows.data());
    }
    float* mic(int r) { return m_micRows[size_t(r)]; }

    tTovixAlgCore core{};

private:
    tTovixAlgCoreMedsigpro* m_psMed = nullptr;
    tTovixAlgCoreNeuro* m_psNeuro = nullptr;
    std::vector<std::vector<float>> m_mic, m_med, m_amb, m_lspOut, m_medOut;
    std::vector<float*> m_micRows, m_medRows, m_ambRows, m_lspOutRows, m_medOutRows;
};

#endif
