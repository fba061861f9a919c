// Impulse-response stores: defaults from the systems folder, crop and cap,
// gains, files written by an independent Python script (good and malformed),
// and what a failed load leaves behind.

#include "core/common/conv_params.h"

#include <cmath>

#include "conv_fixture.h"
#include "core/runtime/message.h"
#include "test_support.h"

namespace core_common_conv_params_test {

namespace
{

// Checks how the convolution parameter stores, one response per channel or one per input and
// output pair, fill themselves from configuration and response files, and how later load and set
// calls change them. The systems path points at a temporary folder holding the two default
// responses, so file names in a configuration resolve there. A test writes its extra files first,
// then builds a store, because the files are read during Init. Stores kept in the fixture's
// pointers are freed in TearDown; a store held in a local must be freed by its test.
class ConvParamsTest : public ConvTest
{
protected:
    void SetUp() override
    {
        ConvTest::SetUp();
        folder = convTempFolder("conv_params");
        // These two names are what the stores fall back to when the configuration names no
        // response, so both files must exist before any Init.
        writeFir(folder + "dirac.fir", {1.0f});
        writeFir(folder + "zeros.fir", {0.0f});
        systems = std::make_unique<ScopedSystemsPath>(folder);
    }
    void TearDown() override
    {
        // Either pointer may still be null here, since a test need not build both stores. The
        // systems path is given back only after the stores are gone.
        TovixAlgCoreCommonConvParamsFree(psParams);
        TovixAlgCoreCommonConvMatrixParamsFree(psMatrix);
        systems.reset();
        ConvTest::TearDown();
    }
    // An empty text passes a null configuration, not an empty one. The configuration is freed
    // right after Init, so the tests read the store without it. Call this once per test: a second
    // call would overwrite psParams and lose the first store.
    void make(int iChannels, const std::string& text = "")
    {
        tTovixAlgCoreConfig* psConfig = text.empty() ? nullptr : loadConfigText(text);
        psParams = TovixAlgCoreCommonConvParamsInit(psRoot, psConfig, "Conv", 64, 48000.0f, iChannels);
        TovixAlgCoreConfigFree(psConfig);
        ASSERT_NE(psParams, nullptr);
    }
    // Returns a copy, so the result stays valid when a later load replaces the response. A null
    // response gives an empty vector.
    std::vector<float> stored(int c) const
    {
        const float* pf = psParams->ppfImpulseResponses[c];
        return pf != nullptr ? std::vector<float>(pf, pf + psParams->piImpulseResponseLengths[c])
                             : std::vector<float>();
    }

    std::string folder;
    std::unique_ptr<ScopedSystemsPath> systems;
    tTovixAlgCoreCommonConvParams* psParams = nullptr;
    tTovixAlgCoreCommonConvMatrixParams* psMatrix = nullptr;
};

// Each sample equals its own index, so a stored value tells which sample of the file it came from.
std::vector<float> ramp(int n)
{
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<float>(i);
    return v;
}

}  // namespace

TEST_F(ConvParamsTest, WithoutConfigurationEveryChannelLoadsDiracFromTheSystemsFolder)
{
    make(3);
    // CropAndCap relies on this default cap, as it sets no maximum length of its own.
    EXPECT_EQ(psParams->iMaxFilterLength, 1000);
    EXPECT_EQ(psParams->iCropLengthGlobal, 0);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_EQ(stored(c), std::vector<float>({1.0f}));
        EXPECT_EQ(std::string(psParams->ppcImpulseResponseFileName[c]), folder + "dirac.fir");
        EXPECT_EQ(psParams->pfGainFactor[c], 1.0f);
        EXPECT_EQ(psParams->piImpulseResponseCropLengths[c], 0);
    }
    EXPECT_EQ(TovixAlgCoreCommonConvParamsMaxLength(psParams), 1);
}

TEST_F(ConvParamsTest, MatrixDefaultsAreDiracOnTheDiagonalAndZerosElsewhere)
{
    // Two inputs by three outputs: the first index is the input, the second the output. The
    // unequal counts would expose swapped indices.
    psMatrix = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, nullptr, "Conv", 64, 48000.0f, 2, 3);
    ASSERT_NE(psMatrix, nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Must stop the test on failure, because the next line reads sample 0.
            ASSERT_EQ(psMatrix->ppiImpulseResponseLengths[i][j], 1);
            EXPECT_EQ(psMatrix->pppfImpulseResponses[i][j][0], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(std::string(psMatrix->pppcImpulseResponseFileName[i][j]),
                      folder + (i == j ? "dirac.fir" : "zeros.fir"));
            EXPECT_EQ(psMatrix->ppfGainFactorInternal[i][j], 1.0f);
        }
    EXPECT_EQ(psMatrix->pfGainFactorInput[1], 1.0f);
    EXPECT_EQ(psMatrix->pfGainFactorOutput[2], 1.0f);
}

// A 5000-sample file under the default cap, crop 100 for channel 0 and 20
// for all: samples 120 .. 1119 are stored.
TEST_F(ConvParamsTest, CropAndCap)
{
    writeFir(folder + "ramp.fir", ramp(5000));
    // The global crop adds to a channel's own: channel 0 skips 100 + 20 samples, channel 1 only 20
    // and so keeps samples 20 to 1019.
    make(2, "ConvImpRes0 = \"ramp.fir\"\r\nConvImpRes1 = \"ramp.fir\"\r\nConvCropLength0 = 100\r\n"
            "ConvCropLengthGlobal = 20\r\n");
    const std::vector<float> h0 = stored(0), h1 = stored(1);
    ASSERT_EQ(h0.size(), 1000u);
    EXPECT_EQ(h0.front(), 120.0f);
    EXPECT_EQ(h0.back(), 1119.0f);
    ASSERT_EQ(h1.size(), 1000u);
    EXPECT_EQ(h1.front(), 20.0f);
}

TEST_F(ConvParamsTest, GainsAreReadInDb)
{
    // Gains convert as 10^(dB/20): -6 dB gives 10^-0.3, about 0.501. Channel 1 has no key and
    // stays at exactly 1.
    make(2, "ConvGain0 = -6\r\n");
    EXPECT_NEAR(psParams->pfGainFactor[0], std::pow(10.0, -0.3), 1e-6);
    EXPECT_EQ(psParams->pfGainFactor[1], 1.0f);
    // The keys start with the prefix given to Init, here XConv. Internal1To0 is input 1 to output
    // 0, hence element [1][0] below.
    tTovixAlgCoreConfig* psConfig =
        loadConfigText("XConvGainInput1 = 6\r\nXConvGainOutput0 = -20\r\nXConvGainInternal1To0 = -6\r\n");
    psMatrix = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, psConfig, "XConv", 64, 48000.0f, 2, 1);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psMatrix, nullptr);
    EXPECT_NEAR(psMatrix->pfGainFactorInput[1], std::pow(10.0, 0.3), 1e-6);
    EXPECT_NEAR(psMatrix->pfGainFactorOutput[0], 0.1, 1e-7);
    EXPECT_NEAR(psMatrix->ppfGainFactorInternal[1][0], std::pow(10.0, -0.3), 1e-6);
    EXPECT_EQ(psMatrix->ppfGainFactorInternal[0][0], 1.0f);
}

// Files written by Python's struct module load as written; malformed ones
// (negative count, count beyond the file, empty file, count 0) are refused
// with a message where the reader can tell why, and leave the response and
// its name as they were.
TEST_F(ConvParamsTest, FilesOfAnIndependentWriterLoadAndMalformedOnesAreRefused)
{
    // The format is a little-endian 32-bit count followed by that many 32-bit floats, without
    // padding. short_count.fir has only two of the count's four bytes, so it gets the same message
    // as the empty file.
    const std::string script =
        "import struct, sys\n"
        "d = sys.argv[1]\n"
        "def w(name, data): open(d + name, 'wb').write(data)\n"
        "w('good.fir', struct.pack('<i7f', 7, 0.5, -0.25, 1e-8, 3.0, -7.5, 0.0, 1.0))\n"
        "w('negative.fir', struct.pack('<i3f', -3, 1.0, 2.0, 3.0))\n"
        "w('beyond.fir', struct.pack('<i2f', 5, 1.0, 2.0))\n"
        "w('empty.fir', b'')\n"
        "w('short_count.fir', b'\\x05\\x00')\n"
        "w('zero.fir', struct.pack('<i', 0))\n";
    runPythonScript(script, folder + "write_fir.py", folder);
    make(1);
    const std::string good = folder + "good.fir";
    ASSERT_EQ(TovixAlgCoreCommonConvParamsLoadImpulseResponse(psParams, 0, good.c_str()), 0);
    EXPECT_EQ(stored(0), std::vector<float>({0.5f, -0.25f, 1e-8f, 3.0f, -7.5f, 0.0f, 1.0f}));
    const struct
    {
        const char* file;
        const char* message;  // nullptr: refused silently (no samples)
    } bad[] = {{"negative.fir", "negative count"},
               {"beyond.fir", "fewer than the 5 floats"},
               {"empty.fir", "holds no count"},
               {"short_count.fir", "holds no count"},
               {"zero.fir", nullptr},
               {"missing.fir", nullptr}};
    for (const auto& b : bad)
    {
        SCOPED_TRACE(b.file);
        // One capture per file, so a message from an earlier file cannot satisfy this check.
        MessageCapture capture;
        const std::string path = folder + b.file;
        EXPECT_EQ(TovixAlgCoreCommonConvParamsLoadImpulseResponse(psParams, 0, path.c_str()), -1);
        if (b.message != nullptr)
        {
            EXPECT_TRUE(capture.contains(b.message, TOVIX_MESSAGE_WARNING)) << capture.dump();
        }
        // The seven samples of good.fir must survive every refusal, as the loop never reloads
        // them.
        EXPECT_EQ(stored(0).size(), 7u);
        EXPECT_EQ(std::string(psParams->ppcImpulseResponseFileName[0]), good);
    }
}

// A shorter response replaces the whole longer one.
TEST_F(ConvParamsTest, ShorterResponseReplacesTheLongerOne)
{
    make(1);
    writeFir(folder + "long.fir", ramp(900));
    writeFir(folder + "short.fir", {9.0f, 8.0f});
    // 900 samples are below the default cap of 1000, so the long response is stored whole before
    // it is replaced.
    ASSERT_EQ(TovixAlgCoreCommonConvParamsLoadImpulseResponse(psParams, 0, (folder + "long.fir").c_str()), 0);
    ASSERT_EQ(TovixAlgCoreCommonConvParamsLoadImpulseResponse(psParams, 0, (folder + "short.fir").c_str()), 0);
    EXPECT_EQ(stored(0), std::vector<float>({9.0f, 8.0f}));
}

TEST_F(ConvParamsTest, CropLongerThanTheResponseLeavesItEmpty)
{
    writeFir(folder + "three.fir", {1.0f, 2.0f, 3.0f});
    // The capture must exist before make, because the warning is issued during Init.
    MessageCapture capture;
    // A crop equal to the length already counts as too long: 3 - 3 leaves no samples. Init still
    // succeeds, and the channel is left with length 0 and a null response.
    make(1, "ConvImpRes0 = \"three.fir\"\r\nConvCropLength0 = 3\r\n");
    EXPECT_TRUE(capture.contains("Convolution: Impulse response shorter than crop length!", TOVIX_MESSAGE_WARNING));
    EXPECT_EQ(psParams->piImpulseResponseLengths[0], 0);
    EXPECT_EQ(psParams->ppfImpulseResponses[0], nullptr);
}

TEST_F(ConvParamsTest, SetCapsAtTheMaximumLengthInForce)
{
    make(1, "ConvMaxFilterLength = 10\r\n");
    const std::vector<float> h = ramp(25);
    ASSERT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h.data(), 25), 0);
    EXPECT_EQ(stored(0).size(), 10u);
    // The cap is read at each set call, so raising the field takes effect at once: of 25 samples,
    // 0 to 19 are now kept, more than the 10 stored before.
    psParams->iMaxFilterLength = 20;
    ASSERT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, 0, h.data(), 25), 0);
    EXPECT_EQ(stored(0).size(), 20u);
    EXPECT_EQ(stored(0).back(), 19.0f);
}

TEST_F(ConvParamsTest, BadIndicesAndOverlongNamesAreRefusedWithAMessage)
{
    make(4);
    psMatrix = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, nullptr, "Conv", 64, 48000.0f, 2, 2);
    ASSERT_NE(psMatrix, nullptr);
    {
        MessageCapture capture;
        // The file exists, so only the index can be the reason for the refusal.
        EXPECT_EQ(TovixAlgCoreCommonConvParamsLoadImpulseResponse(psParams, 5, (folder + "dirac.fir").c_str()), -1);
        EXPECT_EQ(TovixAlgCoreCommonConvParamsSetImpulseResponse(psParams, -1, nullptr, 0), -1);
        // Output 2 is the first index past the end of a matrix with two outputs.
        EXPECT_EQ(TovixAlgCoreCommonConvMatrixParamsSetImpulseResponse(psMatrix, 0, 2, nullptr, 0), -1);
        EXPECT_EQ(capture.count("Convolution: Channel index exceeds valid range.", TOVIX_MESSAGE_WARNING), 3);
    }
    // A name that does not fit is not cut (a cut path could name another file).
    const std::string longName = folder + std::string(300, 'a') + ".fir";
    MessageCapture capture;
    EXPECT_EQ(TovixAlgCoreCommonConvParamsLoadImpulseResponse(psParams, 0, longName.c_str()), -1);
    EXPECT_TRUE(capture.contains("too long", TOVIX_MESSAGE_WARNING));
    // The refused load leaves the default response in place.
    EXPECT_EQ(stored(0), std::vector<float>({1.0f}));
    // An overlong name in the configuration does not fail Init: that channel stays empty while
    // channel 0 still gets its default.
    tTovixAlgCoreConfig* psConfig = loadConfigText("ConvImpRes1 = \"" + std::string(250, 'b') + "\"\r\n");
    tTovixAlgCoreCommonConvParams* psOther =
        TovixAlgCoreCommonConvParamsInit(psRoot, psConfig, "Conv", 64, 48000.0f, 2);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psOther, nullptr);
    EXPECT_EQ(psOther->piImpulseResponseLengths[1], 0);
    EXPECT_EQ(psOther->piImpulseResponseLengths[0], 1);
    TovixAlgCoreCommonConvParamsFree(psOther);
}

// The default responses ship in the repository's systems folder.
TEST_F(ConvParamsTest, ShippedDefaultResponses)
{
    // Nested inside the fixture's own path override and destroyed at the end of the test body,
    // before TearDown undoes the outer one. It must precede Init, which would otherwise load the
    // temporary folder's defaults.
    ScopedSystemsPath shipped(std::string(TOVIX_SOURCE_DIR) + "/resources/demo/systems/");
    psMatrix = TovixAlgCoreCommonConvMatrixParamsInit(psRoot, nullptr, "Conv", 64, 48000.0f, 2, 2);
    ASSERT_NE(psMatrix, nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
        {
            ASSERT_EQ(psMatrix->ppiImpulseResponseLengths[i][j], 1);
            EXPECT_EQ(psMatrix->pppfImpulseResponses[i][j][0], i == j ? 1.0f : 0.0f);
        }
}

}  // namespace core_common_conv_params_test
