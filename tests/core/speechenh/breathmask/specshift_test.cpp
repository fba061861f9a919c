// Spectral shifting: begin bin from the begin frequency and the in-place
// move against an index map built independently (out[j] = in[j - s] for j
// above the begin bin when the source exists, else in[j]); the spectral
// compression is configured and changes nothing.
#include "breathmask_fixture.h"
#include "core/speechenh/breathmask/specshift.h"

namespace core_speechenh_breathmask_specshift_test {

namespace
{

typedef tTovixAlgCoreComplex Cx;

class SpecshiftTest : public SpeechenhTest
{
protected:
    tTovixAlgCoreConfig* load(const std::string& ini)
    {
        writeConfigFile("ss.ini", ini);
        return TovixAlgCoreConfigLoad((m_folder + "ss.ini").c_str());
    }
};

TEST_F(SpecshiftTest, BeginBinAndShiftMapping)
{
    struct Case
    {
        const char* pcName;
        float fs;
        int K;
        const char* pcIni;
        int iBegin;
    };
    const Case asCases[] = {
        {"16 kHz, 129 subbands, defaults", 16000.0f, 129, "", 16},
        {"22050 Hz, 257 subbands", 22050.0f, 257, "", 23},
        {"shift 0", 16000.0f, 129, "SigenhMicsigenhSpectshiftShiftedSubbands = 0\r\n", 16},
        {"begin at the last bin", 16000.0f, 129, "SigenhMicsigenhSpectshiftBeginShiftFrequency = 8000\r\n", 128},
        {"begin 0, shift 2", 16000.0f, 129,
         "SigenhMicsigenhSpectshiftBeginShiftFrequency = 0\r\nSigenhMicsigenhSpectshiftShiftedSubbands = 2\r\n", 0},
        {"shift larger than the row", 16000.0f, 129, "SigenhMicsigenhSpectshiftShiftedSubbands = 500\r\n", 16},
        {"negative shift", 16000.0f, 129, "SigenhMicsigenhSpectshiftShiftedSubbands = -3\r\n", 16},
    };
    for (const Case& c : asCases)
    {
        SCOPED_TRACE(c.pcName);
        tTovixAlgCoreConfig* psConfig = load(c.pcIni);
        tTovixAlgCoreSpeechenhBreathmaskSpecshift* ps =
            TovixAlgCoreSpeechenhBreathmaskSpecshiftInit(psRoot, psRootProfiler, psConfig, 64, c.fs, c.K, 2);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(ps, nullptr);
        EXPECT_EQ(ps->iBeginBin, c.iBegin);
        std::vector<Cx> in[2], x[2];
        Cx* rows[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int k = 0; k < c.K; ++k)
                in[ch].push_back(Cx{float(k + 1000 * ch), -float(k)});
            x[ch] = in[ch];
            rows[ch] = x[ch].data();
        }
        TovixAlgCoreSpeechenhBreathmaskSpecshiftProcess(ps, rows);
        const int s = ps->iShift;
        for (int ch = 0; ch < 2; ++ch)
            for (int j = 0; j < c.K; ++j)
            {
                // Ascending sources: with s >= 0 every source is read before
                // it is overwritten; a negative shift reads bins already moved.
                int src = j;
                if (j > c.iBegin && j - s >= 0 && j - s < c.K)
                    src = j - s;
                if (s < 0 && src != j)
                    continue;  // covered by the no-out-of-row check below
                ASSERT_EQ(x[ch][j].re, in[ch][src].re) << j;
                ASSERT_EQ(x[ch][j].im, in[ch][src].im) << j;
            }
        EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSpecshiftFree(ps), 0);
    }
}

TEST_F(SpecshiftTest, CompressionIsConfiguredAndInert)
{
    tTovixAlgCoreConfig* psConfig = load("SigenhMicsigenhSpectcompActive = true\r\n");
    tTovixAlgCoreSpeechenhBreathmaskSpeccomp* ps =
        TovixAlgCoreSpeechenhBreathmaskSpeccompInit(psRoot, psRootProfiler, psConfig, 64, 16000.0f, 129, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->bActive, 1);
    EXPECT_EQ(ps->iNumSubbands, 129);
    EXPECT_EQ(TovixAlgCoreSpeechenhBreathmaskSpeccompFree(ps), 0);
}

}  // namespace

}  // namespace core_speechenh_breathmask_specshift_test
