#ifndef TOVIX_TESTS_GUI_MEASREC_MEASREC_IMPRES_LOOP_H
#define TOVIX_TESTS_GUI_MEASREC_MEASREC_IMPRES_LOOP_H

// A loopback for the impulse-response tab tests: each microphone frame is
// the loudspeaker frames of the frame before, loudspeaker i reaching
// microphone j with the gain 0.5 / (1 + i + j), so the measured response of
// a pair is that gain at index 0 of its file.  Every frame runs the
// measurements-and-recordings top with silent loudspeakers.

#include "core/measrec/measrec.h"

#include <vector>

namespace measrec_test
{

class ImpresLoop
{
public:
    ImpresLoop(tTovixAlgCoreMeasrec* psTop, int iStdMic, int iAuxMic, int iStdLsp, int iAuxLsp)
        : m_psTop(psTop), m_iStdMic(iStdMic), m_iStdLsp(iStdLsp), m_iNumMic(iStdMic + iAuxMic),
          m_iNumLsp(iStdLsp + iAuxLsp), m_mic(size_t(m_iNumMic), std::vector<float>(kF, 0.0f)),
          m_lsp(size_t(m_iNumLsp), std::vector<float>(kF, 0.0f))
    {
    }
    static float gain(int i, int j) { return 0.5f / float(1 + i + j); }
    void frame()
    {
        for (int j = 0; j < m_iNumMic; ++j)
            for (int n = 0; n < kF; ++n)
            {
                float s = 0.0f;
                for (int i = 0; i < m_iNumLsp; ++i)
                    s += gain(i, j) * m_lsp[size_t(i)][size_t(n)];
                m_mic[size_t(j)][size_t(n)] = s;
            }
        std::vector<float*> stdMic, auxMic, stdLsp, auxLsp;
        for (int j = 0; j < m_iNumMic; ++j)
            (j < m_iStdMic ? stdMic : auxMic).push_back(m_mic[size_t(j)].data());
        for (int i = 0; i < m_iNumLsp; ++i)
        {
            std::fill(m_lsp[size_t(i)].begin(), m_lsp[size_t(i)].end(), 0.0f);
            (i < m_iStdLsp ? stdLsp : auxLsp).push_back(m_lsp[size_t(i)].data());
        }
        TovixAlgCoreMeasrecProcess(m_psTop, stdMic.data(), auxMic.data(), stdLsp.data(), auxLsp.data());
    }

private:
    static const int kF = 64;
    tTovixAlgCoreMeasrec* m_psTop;
    int m_iStdMic, m_iStdLsp, m_iNumMic, m_iNumLsp;
    std::vector<std::vector<float>> m_mic, m_lsp;
};

}  // namespace measrec_test

#endif
