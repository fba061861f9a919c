/*
 * Simulates a nerve recording in a closed loop: the chain's medical output is read back after each
 * frame, and a rising edge there adds a response to input samples still to come. The run hands
 * back the live module, which the caller frees. The noise measure reads that module's averaging
 * buffer, so it has to come before the free.
 */
#include <cmath>
#include <random>

#include "nerve_response.h"
#include "test_support.h"

double nerveResponse(int t)
{
    // Derivative of a Gaussian of width 8 samples, centred 24 samples in.
    const double u = (t - 24) / 8.0;
    if (t < 0 || t >= 48)
        return 0.0;
    // 1.6487 is the square root of e and scales the peaks to 1: t = 16 gives u = -1 and +1, t = 32
    // gives -1.
    return -1.6487 * u * std::exp(-0.5 * u * u);
}

std::string nerveChainIni(const char* pcPulseRate)
{
    std::string text =
        "bActive = true\r\nbNeuroPrepro = true\r\nbNeuroAverage = true\r\nbNeuroFilterbank = true\r\n"
        "bNeuroNerveconsp = true\r\nbNeuroSiggen = true\r\nbNeuroNerveloca = true\r\niNumSiggenOut = 1\r\n"
        "Prepro.bActive = true\r\nfMinFrequency = 8\r\nfMaxFrequency = 10\r\nbXCorrNCSEnabled = true\r\n"
        "Nerv_ana.TriggenbActive = true\r\n";
    if (pcPulseRate != nullptr)
        text += std::string("Nerv_ana.TriggenfPulseRate = ") + pcPulseRate + "\r\n";
    return text;
}

NerveChainRun runNerveChain(tTovixAlgCoreMemManagement* psRoot, tTovixAlgCoreProfiler* psProfiler, double dSeconds)
{
    NerveChainRun run;
    const int F = kNerveChainFrameshift;
    run.ps = TovixAlgCoreNeuroNerveAnalysisInit(psRoot, psProfiler, F, kNerveChainRate, 2, 0, 1);
    if (run.ps == nullptr || run.ps->psSignalgeneration == nullptr ||
        run.ps->psSignalgeneration->psTriggerGenerator == nullptr)
    {
        ADD_FAILURE() << "the chain or its generator was not created";
        return run;
    }
    const int frames = int(dSeconds * kNerveChainRate) / F;
    const int n = frames * F;
    const int D = kNerveChainDelay;
    // Row 0 reads noise[t + D] and row 1 noise[t], so the noise is delayed by 20 samples just like
    // the response; hence the D extra samples.
    std::vector<double> clean(n + 200, 0.0), noise(n + D, 0.0);
    std::mt19937 gen(17);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (double& v : noise)
        v = normal(gen);
    // Closed form of the generator: a pulse starts every floor(fs / rate) + 1 samples from sample 0.
    const int iPeriod =
        int(double(kNerveChainRate) / double(run.ps->psSignalgeneration->psTriggerGenerator->fPulseRate)) + 1;
    // At 9.573 Hz the period is 2,304; 40 s hold 27,562 whole frames, or 881,984 samples, which
    // gives 382 + 1 = 383 pulses.
    run.iPulses = n > 0 ? (n - 1) / iPeriod + 1 : 0;
    int iEdges = 0;
    float fPrev = 0.0f;
    TestRows<float> in(2, F), out(1, F);
    for (int f = 0; f < frames; ++f)
    {
        for (int j = 0; j < F; ++j)
        {
            const int t = f * F + j;
            in.data[0][j] = float(clean[t] + noise[t + D]);
            in.data[1][j] = float((t >= D ? clean[t - D] : 0.0) + noise[t]);
        }
        TovixAlgCoreNeuroNerveAnalysisProcess(run.ps, in.ptr(), out.ptr());
        // Pulses the chain sent out start a response 110 samples later.
        for (int j = 0; j < F; ++j)
        {
            // fPrev outlives the frame, so a pulse straddling two frames counts once. The response
            // starts 110 samples on, beyond this 32-sample frame, so no input already processed is
            // changed.
            if (fPrev < 2.5f && out.data[0][j] >= 2.5f)
            {
                const int t0 = f * F + j;
                if (t0 % iPeriod != 0)
                    ADD_FAILURE() << "pulse at " << t0 << " off the generator's period " << iPeriod;
                ++iEdges;
                for (int k = 0; k < 48 && t0 + kNerveChainResponseStart + k < n + 200; ++k)
                    clean[t0 + kNerveChainResponseStart + k] += nerveResponse(k);
            }
            fPrev = out.data[0][j];
        }
    }
    if (iEdges != run.iPulses)
        ADD_FAILURE() << "medical output pulses " << iEdges << ", closed form " << run.iPulses;
    return run;
}

double meanNoiseDropDb(const tTovixAlgCoreNeuroNerveAnalysisAveraging* psAvg, bool bResponseInWindow)
{
    const int L = psAvg->iBufferLength;
    const int N = psAvg->iNumAverages;
    // The edge frame starts at the pulse; the window ends there and holds the
    // previous pulse's response (all windows but the first, which was empty).
    const int iPeriod = 72 * kNerveChainFrameshift;
    const int iOffset = L - iPeriod + kNerveChainResponseStart;
    double dPower = 0.0;
    for (int k = 0; k < L; ++k)
    {
        double d = psAvg->ppfOutputBufferEng[0][k];
        if (bResponseInWindow)
            d -= double(N - 1) / N * nerveResponse(k - iOffset);
        dPower += d * d;
    }
    // One window's noise power is 1 by construction. Averaging N independent windows divides it by
    // N, so N = 383 gives about 25.8 dB.
    return 10.0 * std::log10(1.0 / (dPower / L));
}
