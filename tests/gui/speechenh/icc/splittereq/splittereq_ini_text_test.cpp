// The splitter and equaliser's part of "speechenh_icc.ini": every block of a
// small default layout against text written out by hand from the layout
// rules (indents, rule lines, padding, value formats, unit conversions), and
// maximal configurations that go through the real INI reader into fresh
// modules and come back byte for byte.

#include "gui/speechenh/icc/splittereq/splittereq_ini_text.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/common/deesser_fd.h"
#include "core/common/noiseest.h"
#include "core/speechenh/icc/splittereq/splittereq.h"
#include "gui/common/compressor_params.h"
#include "gui/common/noiseest.h"
#include "param_roundtrip_fixture.h"
#include "plotter/plotter_category.h"
#include "splittereq_fixture.h"

namespace gui_speechenh_icc_splittereq_splittereq_ini_text_test {

namespace
{
// Checks the writer of the splitter's INI text in two ways. The golden functions return the
// expected lines of each block, and these are compared with the text of a small module. The other
// tests write a module's text, load that text into a second module and write again: both texts
// must agree, and the settings are compared with what was configured. textOf() is the common path;
// it creates the parameter objects the writer needs for the sub-modules that exist. The fixture
// keeps modules and objects until TearDown, because a test often holds two modules at once.
typedef tTovixAlgCoreSpeechenhIccSplitterEq tSe;
// A list and not a map: the keys stay in the order given, and a test can join two lists into one
// configuration.
typedef std::vector<std::pair<std::string, std::string>> tKeys;

// Written independently of the writer: indent, "%", 113 - indent dashes.
QString rule(int iIndent)
{
    // The total is 114 characters at any indent, for example 3 blanks, the "%" and 110 dashes.
    // Deeper rules become shorter and still end in the same column.
    return QString(iIndent, QLatin1Char(' ')) + QStringLiteral("%") + QString(113 - iIndent, QLatin1Char('-'));
}
// Gives the three lines without line ends. joined() adds those, so the same list serves for the
// comparison line by line and for the whole text.
QStringList heading(int iIndent, const QString& title)
{
    return {rule(iIndent), QString(iIndent, QLatin1Char(' ')) + QStringLiteral("% ") + title, rule(iIndent)};
}
// Lines as a text with CR LF after each.
QString joined(const QStringList& lines)
{
    QString t;
    for (const QString& l : lines)
        t += l + QStringLiteral("\r\n");
    return t;
}

class SplittereqIniText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The category made next has no parent and becomes the global root, so none may be left
        // from an earlier test.
        ASSERT_EQ(getPlotterCategoryRoot(), nullptr);
        m_pRoot = new TovixPlotterCategory(QStringLiteral("In-car communication"), nullptr, true, nullptr);
        m_modules.reset(new SplittereqModules());
    }
    void TearDown() override
    {
        // The parameter objects point into the modules' noise estimations and de-essers, so they
        // go before the modules; the category tree they were given goes last.
        m_noiseest.clear();
        m_deesser.clear();
        m_modules.reset();
        delete getPlotterCategoryRoot();
    }
    // The whole text as the parameter object writes it.
    QString textOf(const tSe* ps)
    {
        // A pointer stays null when the module has no such sub-module. With a gain control, the
        // first of its noise estimations supplies the section.
        const TovixAlgstructCommonNoiseest* pNoise = nullptr;
        const TovixAlgstructCommonDeEsserFd* pDeEsser = nullptr;
        if (ps->psNdgc != nullptr)
        {
            // Each call makes new objects and adds them to the fixture's lists, so the objects of
            // a first module live on while a second one is written.
            m_noiseest.emplace_back(new TovixAlgstructCommonNoiseest(ps->psNdgc->ppsNoiseEst[0], m_pRoot));
            pNoise = m_noiseest.back().get();
        }
        if (ps->psDeEsserFd != nullptr)
        {
            m_deesser.emplace_back(new TovixAlgstructCommonDeEsserFd(ps->psDeEsserFd));
            pDeEsser = m_deesser.back().get();
        }
        return tovixSplittereqIniText(ps, pNoise, pDeEsser);
    }
    tSe* make(const tSplittereqSizes& s, const std::string& text)
    {
        return m_modules->make(s, text);
    }

    TovixPlotterCategory* m_pRoot = nullptr;
    std::unique_ptr<SplittereqModules> m_modules;
    std::vector<std::unique_ptr<TovixAlgstructCommonNoiseest>> m_noiseest;
    std::vector<std::unique_ptr<TovixAlgstructCommonDeEsserFd>> m_deesser;
};

// ------------------------------------------------------------ golden blocks

// The small layout with the phase equaliser (5 ms asked, 4 ms frames) and the
// decorrelation with noise generation (which brings the noise estimation).
const char kGoldenConfig[] =
    "EnabledDecorrelation = true\r\n"
    "EnabledPhaseEq = true\r\n"
    "PhaseEqMaxDelay = 5\r\n"
    "EnabledDecorrelationNoiseGenerator = true\r\n";

QStringList goldenA()
{
    // An empty QString in these lists is an empty line. The padding before "=" only aligns the
    // file, since the reader removes blanks from keys. The decorrelation is on because
    // kGoldenConfig asks for it; the de-esser is off by default.
    QStringList t = heading(0, QStringLiteral("ICC module: splitter and equalizer"));
    t << QStringLiteral("Active SplitterEq = true") << QString()
      << QStringLiteral("Enabled FreqshiftEqComb     = true") << QStringLiteral("Enabled NoiseDepGainControl = true")
      << QStringLiteral("Enabled Splitter            = true") << QStringLiteral("Enabled FreqEqualizer       = true")
      << QStringLiteral("Enabled DeEsserFd           = false") << QStringLiteral("Enabled Decorrelation       = true")
      << QString();
    return t;
}

QStringList goldenB()
{
    // The configuration has no key for this block, so the values are the module's defaults. Some
    // comment lines end in a blank, and that blank is compared. Neither the Aeqc settings nor the
    // Eqbfs settings are followed by an empty line, so the next heading comes directly after them.
    const QString I1(3, QLatin1Char(' ')), I2(6, QLatin1Char(' '));
    QStringList t = heading(3, QStringLiteral("Frequency shift equalizer combination (Fseqcomb)"));
    t << I1 + "Active SplitterEq Fseqcomb = true" << QString() << I1 + "% --- Enable automatic equalizer control "
      << I1 + "Enabled  Fseqcomb Aeqc     = true" << QString()
      << I1 + "% --- Enable equalizer based frequency shifting " << I1 + "Enabled  Fseqcomb Eqbfs    = true"
      << QString();
    t << heading(6, QStringLiteral("Automatic equalizer control (Aeqc)"));
    t << I2 + "Active Fseqcomb Aeqc  = true" << QString() << I2 + "% --- Peak detection parameters "
      << I2 + "% --- Slow peak detection " << I2 + "Aeqc Smooth Const Slow Up dBs      = 0.06"
      << I2 + "Aeqc Smooth Const Slow Down dBs    = 5" << I2 + "Aeqc Ma Size Hz                    = 500"
      << I2 + "Aeqc Peak Threshold Low dB         = 4" << I2 + "Aeqc Peak Threshold High dB        = 8"
      << I2 + "Aeqc Smoothed Norm Filter Factor   = 0.5" << QString() << I2 + "% --- Fast peak detection "
      << I2 + "Aeqc Smooth Const Fast dBs   = 100" << I2 + "Aeqc Peak Threshold Fast dB  = -16" << QString()
      << I2 + "% --- Notch adaptation Parameters" << I2 + "Aeqc Notch Depth Low dB      = -1"
      << I2 + "Aeqc Notch Depth High dB     = -14" << QString()
      << I2 + "% --- Depth of notches (and maximum attenuation)in fast algorithm"
      << I2 + "Aeqc Max Notch Depth Fast dB = -14" << QString()
      << I2 + "% --- Maximum signal attenuation by the equalizer filter" << I2 + "Aeqc Max Notch Att dB        = 14"
      << QString() << I2 + "% --- Width of notches " << I2 + "Aeqc Notch Width Hz          = 80" << QString()
      << I2 + "% --- Time constant for reduction of attenuation" << I2 + "Aeqc Filter Smooth Const dBs = 0.5";
    t << heading(6, QStringLiteral("Equalizer based frequency shifting (Eqbfs)"));
    t << I2 + "Active Fseqcomb Eqbfs  = true" << QString() << I2 + "% --- Frequency shifting parameters "
      << I2 + "Eqbfs Shift Hz                     = 50" << I2 + "Eqbfs Shift Limit Hz               = 1500"
      << QString() << I2 + "% --- Equalizer weight factor " << I2 + "Eqbfs Equalizer Weight Factor      = 1";
    return t;
}

// Block C up to the noise estimation's heading, and from the band limits on
// (the noise estimation writes its own section).
QStringList goldenCHead()
{
    const QString I1(3, QLatin1Char(' ')), I2(6, QLatin1Char(' '));
    QStringList t = heading(3, QStringLiteral("Noise dependent gain control (NDGC)"));
    t << I1 + "Active SplitterEq NoiseDepGainControl = true" << QString()
      << I1 + "% --- Enable music dependent gain control " << I1 + "NDGC bEnabled  MDGC                   = true"
      << QString();
    t << heading(6, QStringLiteral("Assignment of input mics to listeners (for noise estimation)"));
    // One microphone per listener by default, counted on from seat to seat: seat 0 has microphone
    // 0 and seat 1 has microphone 1.
    t << I2 + "Listener Row0 Pos0 NumMicrophones = 1" << I2 + "Listener Row0 Pos1 NumMicrophones = 1" << QString()
      << I2 + "Listener Row0 Pos0 Microphone0 =  0" << I2 + "Listener Row0 Pos1 Microphone0 =  1" << QString();
    t << heading(6, QStringLiteral("Basic parameters of NDGC"));
    t << I2 + "NDGC Num Accumulation Bands =  1" << I2 + "NDGC Num Mel Bands          =  1"
      << I2 + "NDGC Num Mapping Points     =  2" << QString();
    t << heading(6, QStringLiteral("Noise estimation for NDGC"));
    return t;
}

QStringList goldenCTail()
{
    const QString I2(6, QLatin1Char(' ')), I3(9, QLatin1Char(' '));
    // One band over the processed band: 65 / 128 x 16 kHz = 8125 Hz.
    QStringList t = heading(6, QStringLiteral("Accumulation frequency intervals for noise calculation (frequencies in Hz)"));
    t << I2 + "NDGC Cutoff Frequency Low 0 =     0.00" << I2 + "NDGC Cutoff Frequency High0 =  8125.00" << QString();
    // The rates belong to the intervals between mapping points. Two points leave one interval, so
    // only index 0 is written; the three points of the maximal configuration need indices 0 and 1.
    t << heading(6, QStringLiteral("Piecewise linear noise to gain mapping characteristic (gain and noise in dB)"));
    // The default rates, 1 and 3 dB/s.
    t << QString() << I2 + "% --- Gain smoothing parameters for each noise mapping interval (in dB per second)"
      << I2 + "NDGC GainIncrease0 =   1.00" << I2 + "NDGC GainDecrease0 =   3.00" << QString();
    // Two seats with one loudspeaker, one accumulation band and one mel band each, so each seat
    // has a single characteristic of two points. From -60 dB to -45 dB of noise the gain rises
    // from 0 to 4.5 dB, which is 0.3 dB per dB.
    for (int p = 0; p < 2; ++p)
    {
        t << rule(9) << I3 + QStringLiteral("% Mappings for listener row 0, position %1").arg(p) << rule(9);
        t << I3 + "% --- Loudspeaker 0";
        const QString g = I3 + QStringLiteral("NDGC Row0 Pos%1 Loudspeaker0 AccBand0 MelBand0 ").arg(p);
        t << g + "Noise0 =  -60.00" << g + "Gain0  =    0.00" << g + "Noise1 =  -45.00" << g + "Gain1  =    4.50"
          << QString();
    }
    // The heading stands at six blanks, but the settings under it stand at nine.
    t << heading(6, QStringLiteral("Music dependent gain control (MDGC)"));
    t << I3 + "NDGC Active MDGC           = true" << I3 + "NDGC Active MDGC Gain Char = false" << QString()
      << I3 + "% --- Parameters for music level estimation " << I3 + "NDGC MDGC Increase Time sec        = 8"
      << I3 + "NDGC MDGC Decrease Time sec        = 20" << I3 + "NDGC MDGC Increase Const Low dBs   = 1.5"
      << I3 + "NDGC MDGC Decrease Const Low dBs   = 0.0125" << I3 + "NDGC MDGC Increase Const High dBs  = 15"
      << I3 + "NDGC MDGC Decrease Const High dBs  = 15" << QString()
      << I3 + "% --- Parameters for icc mute control " << I3 + "NDGC MDGC Music Hyst Level Min dB  = -3"
      << I3 + "NDGC MDGC Music Hyst Level Max dB  = 0" << QString()
      << I3 + "% --- Mapping characteristics for music dependent gain control "
      << I3 + "NDGC MDGC Music Level Min dB   = -40" << I3 + "NDGC MDGC Music Level Max dB   = -3"
      << I3 + "NDGC MDGC Gain Min dB          = -20" << I3 + "NDGC MDGC Gain Max dB          = 20" << QString();
    return t;
}

QStringList goldenD()
{
    const QString I1(3, QLatin1Char(' ')), I2(6, QLatin1Char(' '));
    QStringList t =
        heading(3, QStringLiteral("Splitter (Allocation of talkers to listeners and listeners to loudspeakers)"));
    t << I1 + "Active SplitterEq AdaptiveSplitter = true" << QString()
      << I1 + "Enabled LossControl         = true" << I1 + "Enabled MapTalkerToListener = true"
      << I1 + "Enabled MapListenerSpeaker  = true" << QString();
    t << heading(6, QStringLiteral("Loss control (attenuations in dB, time constants in ms)"));
    // Two decimals in a field of at least six characters: 6 becomes "  6.00" and 250 becomes
    // "250.00".
    t << I2 + "Active LossControl = true" << QString() << I2 + "LossControl MinAtt     =   6.00"
      << I2 + "LossControl MaxAtt     =  50.00" << I2 + "LossControl ChangeTime = 250.00" << QString();
    t << heading(6, QStringLiteral("Signal distribution I: assignment of listeners to talkers"));
    // The defaults of the two maps differ. Both talkers get listener (0, 0), whereas the
    // loudspeaker slots further down count on from seat to seat, 0 and then 1. The blank in
    // "Listener 0 Row" does not matter to the reader, which sees TalkerRow0Pos0Listener0Row.
    t << I2 + "Active MapTalkerToListener = true" << QString() << I2 + "% --- Set number of listeners for each talker"
      << I2 + "Talker Row0 Pos0 NumListeners = 1" << I2 + "Talker Row0 Pos1 NumListeners = 1" << QString()
      << I2 + "% --- Assign listeners to talkers" << I2 + "Talker Row0 Pos0 Listener 0 Row = 0"
      << I2 + "Talker Row0 Pos0 Listener 0 Pos = 0" << QString() << I2 + "Talker Row0 Pos1 Listener 0 Row = 0"
      << I2 + "Talker Row0 Pos1 Listener 0 Pos = 0" << QString();
    t << heading(6, QStringLiteral("Signal distribution II: assignment of loudspeakers to listeners"));
    t << I2 + "Active MapListenerSpeaker = true" << QString()
      << I2 + "% --- Set number of loudspeakers for each listener" << I2 + "Listener Row0 Pos0 NumLoudspeakers = 1"
      << I2 + "Listener Row0 Pos1 NumLoudspeakers = 1" << QString() << I2 + "% --- Assign loudspeakers to listeners"
      << I2 + "Listener Row0 Pos0 Loudspeaker0 = 0" << I2 + "Listener Row0 Pos1 Loudspeaker0 = 1" << QString();
    return t;
}

QStringList goldenE()
{
    const QString I1(3, QLatin1Char(' ')), I2(6, QLatin1Char(' '));
    QStringList t = heading(3, QStringLiteral("Frequency domain equalizer"));
    t << I1 + "Active SplitterEq Equalizer = true" << QString() << I1 + "Enabled MagnitudeEq = true"
      << I1 + "Enabled PhaseEq     = true" << QString();
    t << heading(6, QStringLiteral("Magnitude equalizer (maximum delay in ms)"));
    // Both loudspeakers are listed with a switch of their own, and these are on by default.
    t << I2 + "Active MagnitudeEq = true" << QString() << I2 + "% --- Activation of the individual loudspeaker channels"
      << I2 + "Active MagnitudeEq Loudspeaker 0 = true" << I2 + "Active MagnitudeEq Loudspeaker 1 = true" << QString();
    t << heading(6, QStringLiteral("Phase equalizer (maximum delay in ms)"));
    // 5 ms at 4 ms frames: a history of int(1.25 + 0.5) + 1 = 2 frames holds
    // one frame, 4 ms.
    t << I2 + "Active PhaseEq = true" << QString() << I2 + "PhaseEqMaxDelay = 4.00" << QString()
      << I2 + "% --- Activation of the individual loudspeaker channels" << I2 + "Active PhaseEq Loudspeaker 0 = true"
      << I2 + "Active PhaseEq Loudspeaker 1 = true" << QString();
    return t;
}

QStringList goldenG()
{
    const QString I1(3, QLatin1Char(' ')), I2(6, QLatin1Char(' ')), I3(9, QLatin1Char(' '));
    QStringList t = heading(3, QStringLiteral("Decorrelation"));
    t << I1 + "Active SplitterEq Decorrelation = true" << QString()
      << I1 + "Enabled Decorrelation FrequencyShift         = true"
      << I1 + "Enabled Decorrelation FrequencyShiftExtended = false"
      << I1 + "Enabled Decorrelation NonlinearProcessing    = false"
      << I1 + "Enabled Decorrelation NoiseGenerator         = true"
      << I1 + "Enabled Decorrelation NoiseEstVad            = true"
      << I1 + "Enabled Decorrelation Mixer                  = true" << QString();
    t << heading(6, QStringLiteral("Frequency shift"));
    t << I2 + "Active Decorrelation FrequencyShift = true" << QString() << I2 + "% --- General parmeters"
      << I2 + "FreqShift NumPMShiftSubbands = 3" << QString()
      << I2 + "% --- Modulation frequency for each loudspeaker in Hz" << I2 + "FreqShift PMShiftFreq Lsp0 =   1.00"
      << I2 + "FreqShift PMShiftFreq Lsp1 =   1.00" << QString()
      << I2 + "% --- Initial modulation phase for each loudspeaker in degrees"
      << I2 + "FreqShift PMInitialPhase Lsp0 =   0.00" << I2 + "FreqShift PMInitialPhase Lsp1 = 180.00" << QString()
      << I2 + "% --- Center frequency for loudspeaker X and modulation subband Y in Hz";
    // The loudspeaker is the outer index and the subband the inner one, with an empty line after
    // each loudspeaker: 2 x 3 = 6 lines in two groups. The amplitudes below follow the same
    // pattern.
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < 3; ++j)
            t << I2 + QStringLiteral("FreqShift PMShiftCenter Lsp%1 PMSbb%2 =  10.00").arg(i).arg(j);
        t << QString();
    }
    t << I2 + "% --- Modulation amplitude for loudspeaker X and modulation subband Y in Hz";
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < 3; ++j)
            t << I2 + QStringLiteral("FreqShift PMShiftAmp Lsp%1 PMSbb%2 =   0.00").arg(i).arg(j);
        t << QString();
    }
    // Three bands over K fs / (N + 2) = 65 x 16000 / 130 = 8000 Hz.
    t << I2 + "% --- Upper frequency limit for loudspeaker X and modulation subband Y in Hz";
    // The bands are equally wide, 8000 / 3 = 2666.67 Hz, so the limits are 2666.67, 5333.33 and
    // 8000.00 for each loudspeaker.
    for (int i = 0; i < 2; ++i)
        t << I2 + QStringLiteral("FreqShift PMShiftFreqLimit Lsp%1 PMSbb0 =  2666.67").arg(i)
          << I2 + QStringLiteral("FreqShift PMShiftFreqLimit Lsp%1 PMSbb1 =  5333.33").arg(i)
          << I2 + QStringLiteral("FreqShift PMShiftFreqLimit Lsp%1 PMSbb2 =  8000.00").arg(i) << QString();
    t << heading(6, QStringLiteral("Noise generation"));
    // -30 dB is stored as 10^(-1.5); 0 dB as 1.
    t << I2 + "Active Decorrelation NoiseGenerator = true" << QString() << I2 + "% --- Noise generation mode"
      << I2 + "Decorrelation NoiseGen MaskingType   = 0" << QString() << I2 + "% --- Noise injection levels (in dB)"
      << I2 + "Decorrelation NoiseGen FixedNoiseLevel = -30.00" << I2 + "Decorrelation NoiseGen OverestSignal  =   0.00"
      << I2 + "Decorrelation NoiseGen OverestNoise   =   0.00" << I2 + "Decorrelation NoiseGen OverestPe      =   0.00"
      << QString() << I2 + "% --- Perceptual entropy-based" << I2 + "Decorrelation NoiseGen Pe NumMelbands    =  23"
      << I2 + "Decorrelation NoiseGen Pe NumSfNeg       =   1" << I2 + "Decorrelation NoiseGen Pe NumSfPos       =   4"
      << QString();
    t << heading(6, QStringLiteral("Noise estimation and VAD"));
    // The key names have to stay letter for letter as they are here: maximalKeys() gives the
    // reader the same spelling, and files already written contain it.
    t << I2 + "Active Decorrelation Vad  = true" << QString() << I2 + "% --- Noise estimation time constants (in dB/s)"
      << I2 + "Decorrelation Vad SmoothingTimeCostantMagnitude = 300.00"
      << I2 + "Decorrelation Vad NoiseestIncrease              =   3.00"
      << I2 + "Decorrelation Vad NoiseestDecrease              =  10.00" << QString()
      << I2 + "% --- Voice activity detection (in dB)" << I2 + "Decorrelation Vad MiniumSnr = 6.00" << QString();
    t << heading(6, QStringLiteral("Mixer"));
    t << I2 + "Active Decorrelation Mixer                    = true"
      << I2 + "Decorrelation MixerActiveDivDetNoiseInjection = false" << QString()
      << I2 + "% --- Mix Type (0:Mix_Freqsel, 1:Add_Weighted, 2: Signal_Copy, 3: Add_Unweighted, 4: Add_Vadcontrolled)"
      << I2 + "Decorrelation Mix Type = 0" << QString();
    t << heading(9, QStringLiteral("Frequency selective combining"));
    t << I3 + "Decorrelation Num Mix Bands = 5" << QString() << I3 + "% --- Frequency selective combining, mixing method"
      << I3 + "%        (0:Decorr_NonPro, 1:Decorr_Freqshift, 2:Decorr_Nonlin, 3: Decorr_Noise)";
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < 5; ++j)
            t << I3 + QStringLiteral("Decorrelation Type Lsp%1 MSbb%2 = 0").arg(i).arg(j);
        t << QString();
    }
    // Five bands of ceil(8000 / 5) = 1600 Hz up to (K - 1) fs / N = 8000 Hz.
    t << I3 + "% --- Upper frequency limit in Hz";
    for (int i = 0; i < 2; ++i)
    {
        // The field width of 6 puts two blanks before the four digits of 1600 to 8000, in addition
        // to the one after "=".
        for (int j = 0; j < 5; ++j)
            t << I3 + QStringLiteral("Decorrelation FrequencyMax Lsp%1 MSbb%2 = %3").arg(i).arg(j).arg(1600 * (j + 1), 6);
        t << QString();
    }
    t << heading(9, QStringLiteral("Weighted addition"));
    t << I3 + "Decorrelation Gain Freqshift Lsp0 = 0.00" << I3 + "Decorrelation Gain Freqshift Lsp1 = 0.00" << QString()
      << I3 + "Decorrelation Gain Nonlin Lsp0    = 0.00" << I3 + "Decorrelation Gain Nonlin Lsp1    = 0.00" << QString()
      << I3 + "Decorrelation Gain Noise Lsp0     = 0.00" << I3 + "Decorrelation Gain Noise Lsp1     = 0.00" << QString();
    t << rule(9) << I3 + "% Signal copy, type of signal to be copied "
      << I3 + "%    (0:Decorr_NonPro, 1:Decorr_Freqshift, 2:Decorr_Nonlin, 3: Decorr_Noise) " << rule(9);
    t << I3 + "Decorrelation Copy Type Lsp0 = 0" << I3 + "Decorrelation Copy Type Lsp1 = 0" << QString();
    t << heading(9, QStringLiteral("Unweighted addition"));
    t << I3 + "Decorrelation Mixer UnweightedAddNoise             = true"
      << I3 + "Decorrelation Mixer UnweightedAddSignal            = false"
      << I3 + "Decorrelation Mixer UnweightedAddSignalOnlyWhenVad = false" << QString()
      << I3 + "% --- Type of the signal to be added (0:unprocessed loudspeaker signal, 1: frequency-shifted signal) "
      << I3 + "Decorrelation Mixer UnweightedAddSignalType = 0" << QString();
    t << heading(9, QStringLiteral("VAD-controlled addition"));
    t << I3 + "Decorrelation Mixer VadControlled ModeNoise     = 1"
      << I3 + "Decorrelation Mixer VadControlled ModeFreqshift = 0" << QString()
      << I3 + "Decorrelation Mixer VadControlled UncorrOverestNoise     =   0.0"
      << I3 + "Decorrelation Mixer VadControlled UncorrOverestFreqshift =   0.0" << QString();
    return t;
}

TEST_F(SplittereqIniText, EveryBlockOfTheDefaultLayoutMatchesTheHandWrittenText)
{
    // The sub-modules must exist for this test: block C needs the gain control's noise estimation,
    // block E the phase equaliser and block G the decorrelation.
    tSe* ps = make(splittereqSmallSizes(), kGoldenConfig);
    ASSERT_NE(ps, nullptr);
    const QString text = textOf(ps);

    struct Block
    {
        const char* pcName;
        QString got;
        QString expected;
    };
    // Block C is not in this table because its middle part comes from the noise estimation's
    // parameter object; it is put together and compared further down.
    const Block blocks[] = {
        {"A", tovixSplittereqIniBlockA(ps), joined(goldenA())},
        {"B", tovixSplittereqIniBlockB(ps), joined(goldenB())},
        {"D", tovixSplittereqIniBlockD(ps), joined(goldenD())},
        {"E", tovixSplittereqIniBlockE(ps), joined(goldenE())},
        {"G", tovixSplittereqIniBlockG(ps), joined(goldenG())},
    };
    for (const Block& b : blocks)
    {
        const QStringList got = splittereqLines(b.got), expected = splittereqLines(b.expected);
        for (int i = 0; i < std::max(got.size(), expected.size()); ++i)
        {
            const QString g = i < got.size() ? got[i] : QStringLiteral("<none>");
            const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
            ASSERT_EQ(g.toStdString(), e.toStdString()) << "block " << b.pcName << ", line " << i;
        }
        EXPECT_EQ(b.got, b.expected) << "block " << b.pcName;  // line ends included
    }

    // Block C: the hand-written head, the noise estimation's own section, the
    // hand-written tail.
    TovixAlgstructCommonNoiseest noise(ps->psNdgc->ppsNoiseEst[0], m_pRoot);
    // This section is not written by hand, so the comparison fixes its place between head and tail
    // but not its content. The two checks after it make sure that there is a section at all and
    // that it carries the "NDGC " prefix at six blanks; an empty one would also fit between head
    // and tail.
    const QString section = noise.writeNoiseestIniSection(QString(), QStringLiteral("NDGC "), QString(6, ' '));
    ASSERT_FALSE(section.isEmpty());
    EXPECT_TRUE(section.contains(QStringLiteral("      Enabled NDGC Noiseest Basic")))
        << section.toStdString();
    EXPECT_EQ(tovixSplittereqIniBlockC(ps, &noise).toStdString(),
              (joined(goldenCHead()) + section + joined(goldenCTail())).toStdString());

    // The whole text: A to G in order, no de-esser.
    EXPECT_EQ(text.toStdString(), (joined(goldenA()) + joined(goldenB()) + joined(goldenCHead()) + section +
                                   joined(goldenCTail()) + joined(goldenD()) + joined(goldenE()) + joined(goldenG()))
                                      .toStdString());
}

TEST_F(SplittereqIniText, WithoutAConfigurationTheTextHoldsBlocksAToEOnly)
{
    tSe* ps = make(splittereqSmallSizes(), std::string());
    ASSERT_NE(ps, nullptr);
    const QString text = textOf(ps);
    // Titles that must be there are looked for as complete lines, so a wrong indent fails. Titles
    // that must not be there are looked for anywhere in the text, so a changed indent cannot hide
    // them.
    const struct
    {
        const char* pcTitle;
        bool bPresent;
    } kTitles[] = {
        {"% ICC module: splitter and equalizer", true},
        {"   % Frequency shift equalizer combination (Fseqcomb)", true},
        {"   % Noise dependent gain control (NDGC)", true},
        {"   % Splitter (Allocation of talkers to listeners and listeners to loudspeakers)", true},
        {"   % Frequency domain equalizer", true},
        {"   % Decorrelation", false},
        {"De-esser (frequency-domain)", false},
        {"DeEsserFd Active", false},
    };
    const QStringList lines = splittereqLines(text);
    for (const auto& t : kTitles)
        EXPECT_EQ(t.bPresent ? lines.contains(QString::fromLatin1(t.pcTitle)) : text.contains(t.pcTitle), t.bPresent)
            << t.pcTitle;
    // Every line ends with CR LF: no CR or LF is left inside a line.
    for (const QString& l : lines)
    {
        EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n'))) << l.toStdString();
        // Only the rule lines begin with "%-". Titles and the "% ---" remarks have a blank after
        // the "%" and may have any length.
        if (l.trimmed().startsWith(QStringLiteral("%-")))
        {
            EXPECT_EQ(l.length(), 114) << l.toStdString();
        }
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
}

// ------------------------------------------------------------ round trip

// Two rows (talkers 2 and 1, listeners 2 and 1), three loudspeakers, N 64,
// K 33, 16 kHz, R 16 (1 ms frames).
tSplittereqSizes roundTripSizes()
{
    // At 16 samples per frame there are 1000 frames per second, so a delay in ms is also a number
    // of frames, and a step in dB per frame times 1000 is a rate in dB/s. The subbands are 16000 /
    // 64 = 250 Hz apart.
    return {64, 33, 16000.0f, 16, {2, 1}, {2, 1}, 3, 2, 1};
}

// Every switch and setting away from its default, each value exact in the
// form it is written in.  Listener (1, 0) has no loudspeaker.
tKeys maximalKeys(bool bExtendedShift)
{
    // Most values differ from the defaults, so a key that gets lost on the way shows up as a
    // changed value. The band limits fall on whole subbands of 250 Hz: 2000 Hz is 8 of them and
    // 8250 Hz is all 33. A new setting of the module needs its key here, or the round trip tests
    // it with its default only.
    tKeys k = {
        {"EnabledFreqshiftEqComb", "true"}, {"EnabledNoiseDepGainControl", "true"}, {"EnabledSplitter", "true"},
        {"EnabledFreqEqualizer", "true"}, {"EnabledDeEsserFd", "true"}, {"EnabledDecorrelation", "true"},
        // seat maps
        {"ListenerRow0Pos0NumLoudspeakers", "2"}, {"ListenerRow0Pos0Loudspeaker0", "2"},
        {"ListenerRow0Pos0Loudspeaker1", "1"}, {"ListenerRow0Pos1NumLoudspeakers", "1"},
        {"ListenerRow0Pos1Loudspeaker0", "0"}, {"ListenerRow1Pos0NumLoudspeakers", "0"},
        {"TalkerRow0Pos0NumListeners", "2"}, {"TalkerRow0Pos0Listener0Row", "1"}, {"TalkerRow0Pos0Listener0Pos", "0"},
        {"TalkerRow0Pos0Listener1Row", "0"}, {"TalkerRow0Pos0Listener1Pos", "1"}, {"TalkerRow1Pos0Listener0Row", "0"},
        {"TalkerRow1Pos0Listener0Pos", "1"},
        // frequency-shift equaliser combination
        {"ActiveSplitterEqFseqcomb", "false"}, {"ActiveFseqcombAeqc", "false"}, {"AeqcSmoothConstSlowUpdBs", "0.25"},
        {"AeqcSmoothConstSlowDowndBs", "4.5"}, {"AeqcMaSizeHz", "750"}, {"AeqcPeakThresholdLowdB", "3.5"},
        {"AeqcPeakThresholdHighdB", "9.5"}, {"AeqcSmoothedNormFilterFactor", "0.25"},
        {"AeqcSmoothConstFastdBs", "120"}, {"AeqcPeakThresholdFastdB", "-12.5"}, {"AeqcNotchDepthLowdB", "-2.5"},
        {"AeqcNotchDepthHighdB", "-20"}, {"AeqcMaxNotchDepthFastdB", "-16"}, {"AeqcMaxNotchAttdB", "18"},
        {"AeqcNotchWidthHz", "120"}, {"AeqcFilterSmoothConstdBs", "0.75"}, {"ActiveFseqcombEqbfs", "false"},
        {"EqbfsShiftHz", "62.5"}, {"EqbfsShiftLimitHz", "1250"}, {"EqbfsEqualizerWeightFactor", "0.75"},
        // noise-dependent gain control
        {"ActiveSplitterEqNoiseDepGainControl", "false"}, {"NDGCNumAccumulationBands", "2"}, {"NDGCNumMelBands", "2"},
        {"NDGCNumMappingPoints", "3"}, {"ListenerRow0Pos0NumMicrophones", "2"}, {"ListenerRow0Pos0Microphone0", "1"},
        {"ListenerRow0Pos0Microphone1", "0"}, {"ListenerRow0Pos1Microphone0", "0"},
        {"ListenerRow1Pos0Microphone0", "1"}, {"NDGCCutoffFrequencyLow0", "0"}, {"NDGCCutoffFrequencyHigh0", "2000"},
        {"NDGCCutoffFrequencyLow1", "2000"}, {"NDGCCutoffFrequencyHigh1", "8250"}, {"NDGCGainIncrease0", "1.5"},
        {"NDGCGainIncrease1", "2.5"}, {"NDGCGainDecrease0", "3.5"}, {"NDGCGainDecrease1", "4.5"},
        {"NDGCRow0Pos0Loudspeaker1AccBand1MelBand0Noise2", "-35.5"},
        {"NDGCRow0Pos0Loudspeaker1AccBand1MelBand0Gain2", "7.25"},
        {"NDGCRow0Pos1Loudspeaker0AccBand0MelBand1Gain0", "-2.75"}, {"NDGCActiveMDGC", "false"},
        {"NDGCActiveMDGCGainChar", "true"}, {"NDGCMDGCIncreaseTimesec", "6"}, {"NDGCMDGCDecreaseTimesec", "15"},
        {"NDGCMDGCIncreaseConstLowdBs", "2.5"}, {"NDGCMDGCDecreaseConstLowdBs", "0.025"},
        {"NDGCMDGCIncreaseConstHighdBs", "12"}, {"NDGCMDGCDecreaseConstHighdBs", "18"},
        {"NDGCMDGCMusicHystLevelMindB", "-4.5"}, {"NDGCMDGCMusicHystLevelMaxdB", "-1.5"},
        {"NDGCMDGCMusicLevelMindB", "-35"}, {"NDGCMDGCMusicLevelMaxdB", "-5"}, {"NDGCMDGCGainMindB", "-15"},
        {"NDGCMDGCGainMaxdB", "12"},
        // adaptive splitter
        {"ActiveSplitterEqAdaptiveSplitter", "false"}, {"ActiveMapTalkerToListener", "false"},
        {"ActiveMapListenerSpeaker", "false"}, {"ActiveLossControl", "false"}, {"LossControlMinAtt", "8.5"},
        {"LossControlMaxAtt", "40"}, {"LossControlChangeTime", "125"},
        // frequency-domain equaliser (8 ms = eight whole frames)
        {"EnabledMagnitudeEq", "true"}, {"EnabledPhaseEq", "true"}, {"ActiveSplitterEqEqualizer", "false"},
        {"ActiveMagnitudeEq", "false"}, {"ActiveMagnitudeEqLoudspeaker1", "false"}, {"PhaseEqMaxDelay", "8"},
        {"ActivePhaseEq", "false"}, {"ActivePhaseEqLoudspeaker2", "false"},
        // decorrelation
        {"ActiveSplitterEqDecorrelation", "false"}, {"EnabledDecorrelationFrequencyShift", "true"},
        {"EnabledDecorrelationFrequencyShiftExtended", bExtendedShift ? "true" : "false"},
        {"EnabledDecorrelationNonlinearProcessing", "true"}, {"EnabledDecorrelationNoiseGenerator", "true"},
        {"EnabledDecorrelationNoiseEstVad", "true"}, {"EnabledDecorrelationMixer", "true"},
        {"ActiveDecorrelationFrequencyShift", "false"}, {"ActiveDecorrelationNonlinearProcessing", "false"},
        {"ActiveDecorrelationNoiseGenerator", "false"}, {"DecorrelationNoiseGenMaskingType", "2"},
        {"DecorrelationNoiseGenFixedNoiseLevel", "-inf"}, {"DecorrelationNoiseGenOverestSignal", "-3.5"},
        {"DecorrelationNoiseGenOverestNoise", "2.5"}, {"DecorrelationNoiseGenOverestPe", "1.5"},
        {"DecorrelationNoiseGenPeNumMelbands", "20"}, {"DecorrelationNoiseGenPeNumSfNeg", "2"},
        {"DecorrelationNoiseGenPeNumSfPos", "3"}, {"ActiveDecorrelationVad", "false"},
        {"DecorrelationVadSmoothingTimeCostantMagnitude", "250"}, {"DecorrelationVadNoiseestIncrease", "2.5"},
        {"DecorrelationVadNoiseestDecrease", "7.5"}, {"DecorrelationVadMiniumSnr", "4.5"},
        {"ActiveDecorrelationMixer", "false"}, {"DecorrelationMixerActiveDivDetNoiseInjection", "true"},
        {"DecorrelationMixType", "4"}, {"DecorrelationNumMixBands", "2"}, {"DecorrelationMixerUnweightedAddNoise", "false"},
        {"DecorrelationMixerUnweightedAddSignal", "true"}, {"DecorrelationMixerUnweightedAddSignalOnlyWhenVad", "true"},
        {"DecorrelationMixerUnweightedAddSignalType", "1"}, {"DecorrelationMixerVadControlledModeNoise", "2"},
        {"DecorrelationMixerVadControlledModeFreqshift", "3"},
        {"DecorrelationMixerVadControlledUncorrOverestNoise", "3.5"},
        {"DecorrelationMixerVadControlledUncorrOverestFreqshift", "-2.5"},
    };
    // Two types per loudspeaker, read with 2i and 2i + 1: loudspeaker 0 gets 1 and 3, loudspeaker
    // 1 gets 2 and 0, loudspeaker 2 gets 1 and 2. The nonlinear gains are the frequency-shift
    // gains moved on by one place (0.1, 0.5, 0.25), and the copy types run 3, 2, 1. A swap of
    // loudspeakers or of these two gains would therefore change the text.
    const char* const kTypes[] = {"1", "3", "2", "0", "1", "2"};
    const char* const kGains[] = {"0.25", "0.1", "0.5"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string s = std::to_string(i);
        k.push_back({"DecorrelationTypeLsp" + s + "MSbb0", kTypes[2 * i]});
        k.push_back({"DecorrelationTypeLsp" + s + "MSbb1", kTypes[2 * i + 1]});
        k.push_back({"DecorrelationFrequencyMaxLsp" + s + "MSbb0", std::to_string(2000 + 500 * i)});
        k.push_back({"DecorrelationFrequencyMaxLsp" + s + "MSbb1", "8000"});
        k.push_back({"DecorrelationGainFreqshiftLsp" + s, kGains[i]});
        k.push_back({"DecorrelationGainNonlinLsp" + s, kGains[(i + 1) % 3]});
        k.push_back({"DecorrelationGainNoiseLsp" + s, "0.1"});
        k.push_back({"DecorrelationCopyTypeLsp" + s, std::to_string(3 - i)});
    }
    // The two frequency shifts have different key names, and the test expects each configured key
    // in the written text. Only the keys of the variant that is switched on may therefore be in
    // the list.
    if (!bExtendedShift)
    {
        // Loudspeaker 0 starts at phase 0.
        k.push_back({"FreqShiftNumPMShiftSubbands", "2"});
        const char* const kPhase[] = {"0", "120", "240.5"};
        for (int i = 0; i < 3; ++i)
        {
            const std::string s = std::to_string(i);
            k.push_back({"FreqShiftPMShiftFreqLsp" + s, i == 1 ? "2.25" : "1.5"});
            k.push_back({"FreqShiftPMInitialPhaseLsp" + s, kPhase[i]});
            for (int j = 0; j < 2; ++j)
            {
                // Completes the key with loudspeaker and subband: "0PMSbb1" gives
                // FreqShiftPMShiftCenterLsp0PMSbb1, here with the value -7.25.
                const std::string b = s + "PMSbb" + std::to_string(j);
                k.push_back({"FreqShiftPMShiftCenterLsp" + b, j == 0 ? "10.5" : "-7.25"});
                k.push_back({"FreqShiftPMShiftAmpLsp" + b, j == 0 ? "1.25" : "0.5"});
                k.push_back({"FreqShiftPMShiftFreqLimitLsp" + b, j == 0 ? "3000" : "8000"});
            }
        }
    }
    else
    {
        // The extended shift has one modulation frequency for all loudspeakers, characteristics
        // for each loudspeaker, and subband keys without the "FreqShift" prefix of the basic one.
        k.push_back({"NumPMShiftSubbands", "2"});
        k.push_back({"PFCType", "1"});
        k.push_back({"ShiftControlStepsize", "12"});
        k.push_back({"ShiftControlMaxAberration", "0.0005"});
        k.push_back({"PMFreq", "1.5"});
        for (int i = 0; i < 3; ++i)
        {
            const std::string s = std::to_string(i);
            k.push_back({"ShiftCharacteristicsLsp" + s, std::to_string(i % 3)});
            k.push_back({"ShiftFunMaxLsp" + s, "45"});
            k.push_back({"ShiftFunSlopeParaLsp" + s, "0.05"});
            k.push_back({"ShiftFunMidParaLsp" + s, "5000"});
            k.push_back({"ShiftFunQuantParaLsp" + s, "2.5"});
            k.push_back({"FreqSelPMCharacteristicsLsp" + s, i == 0 ? "1" : "2"});
            k.push_back({"FreqSelPMMaxLsp" + s, "20"});
            k.push_back({"FreqSelPMSlopeParaLsp" + s, "0.03"});
            k.push_back({"FreqSelPMMidParaLsp" + s, "4500"});
            k.push_back({"FreqSelPMQuantParaLsp" + s, "1.25"});
            for (int j = 0; j < 2; ++j)
            {
                const std::string b = s + "PMSbb" + std::to_string(j);
                k.push_back({"PMShiftCenterLsp" + b, j == 0 ? "12.5" : "-20"});
                k.push_back({"PMShiftAmpLsp" + b, j == 0 ? "2.5" : "0"});
                k.push_back({"PMShiftFreqLimitLsp" + b, j == 0 ? "3000" : "8000"});
            }
        }
    }
    return k;
}

// Keys and values of a text as the INI reader takes them: the text from "%"
// on dropped, blanks and tabs removed from the key, the first place counts.
std::map<std::string, std::string> keysOf(const QString& text)
{
    std::map<std::string, std::string> keys;
    for (QString l : splittereqLines(text))
    {
        // Headings, rules and remarks become blank here and drop out below for want of a "=".
        l = l.section(QLatin1Char('%'), 0, 0);
        const int iEq = l.indexOf(QLatin1Char('='));
        if (iEq < 0)
            continue;
        // "Talker Row0 Pos0 Listener 0 Row = 0" becomes the key TalkerRow0Pos0Listener0Row with
        // the value 0, the form in which maximalKeys() names it. Only the first "=" divides the
        // line.
        QString key = l.left(iEq);
        key.remove(QLatin1Char(' '));
        key.remove(QLatin1Char('\t'));
        // emplace() leaves a key that is already there untouched, so a repeated key keeps its
        // first value.
        keys.emplace(key.toStdString(), l.mid(iEq + 1).trimmed().toStdString());
    }
    return keys;
}

// Compares numbers by value, since the file pads them and adds decimals: "  8.50" configured as
// "8.5" is the same. Both texts must be numbers to their very end, so "8 dB" equals nothing.
// Booleans must match as text; "true" and "1" count as different. "-inf" is read by strtod() and
// equals itself.
bool sameValue(const std::string& a, const std::string& b)
{
    auto isBool = [](const std::string& s) { return s == "true" || s == "false"; };
    if (isBool(a) || isBool(b))
        return a == b;
    char* pa = nullptr;
    char* pb = nullptr;
    const double da = std::strtod(a.c_str(), &pa);
    const double db = std::strtod(b.c_str(), &pb);
    return *pa == '\0' && *pb == '\0' && da == db;
}

void compareTables(const tTovixAlgCoreModuleType* psType, const void* pvA, const void* pvB, const char* pcOwner,
                   int iSkipFrom = 1000)
{
    // ASSERT leaves only this function, not the test: a sub-module that is missing is reported
    // under its owner's name, and the comparisons after it still run.
    ASSERT_NE(pvA, nullptr) << pcOwner;
    ASSERT_NE(pvB, nullptr) << pcOwner;
    // Tables from iSkipFrom on are left out; the default lies far above any table count used here
    // and so compares them all. 16000 and 16 are the sample rate and frame size of
    // roundTripSizes() and have to change together with it.
    for (int t = 0; t < psType->iNumTables && t < iSkipFrom; ++t)
        EXPECT_TRUE(paramDifferences(psType->ppsTables[t], pvA, pvB, 16000.0f, 16).isEmpty())
            << pcOwner << ": " << paramDifferences(psType->ppsTables[t], pvA, pvB, 16000.0f, 16).join("; ").toStdString();
}

TEST_F(SplittereqIniText, AMaximalConfigurationComesBackByteForByte)
{
    for (const bool bExtended : {false, true})
    {
        SCOPED_TRACE(bExtended ? "extended frequency shift" : "basic frequency shift");
        const tKeys configured = maximalKeys(bExtended);
        // The first module is loaded from the configured keys and the second from the text of the
        // first. Any rounding or unit conversion that does not come back exactly shows as a
        // difference between the two texts.
        tSe* a = make(roundTripSizes(), splittereqConfigText(configured));
        ASSERT_NE(a, nullptr);
        const QString first = textOf(a);
        tSe* b = make(roundTripSizes(), first.toStdString());
        ASSERT_NE(b, nullptr);
        const QString second = textOf(b);
        EXPECT_EQ(first.toStdString(), second.toStdString());

        // Every configured key is written with the value configured.
        const std::map<std::string, std::string> written = keysOf(first);
        // Equal texts alone would not reveal a setting that is ignored at loading, because both
        // modules would then have the same default. So each configured key must also be found in
        // the first text with its value.
        for (const auto& kv : configured)
        {
            const auto it = written.find(kv.first);
            if (it == written.end())
                ADD_FAILURE() << kv.first << " is not written";
            else
                EXPECT_TRUE(sameValue(it->second, kv.second)) << kv.first << ": " << it->second << ", configured "
                                                              << kv.second;
        }
        // The configuration only enables the de-esser and sets nothing inside it, so the loop
        // above does not show that its block was written.
        EXPECT_EQ(written.count("DeEsserFdActive"), 1u);
        EXPECT_FALSE(first.contains(QStringLiteral("nan"), Qt::CaseInsensitive));
        // The level is kept as a linear factor: -inf dB is 10^(-inf / 20) = 0, and the logarithm
        // of 0 gives -inf again. The reader has to accept this text for the round trip to work.
        EXPECT_TRUE(first.contains(QStringLiteral("Decorrelation NoiseGen FixedNoiseLevel =   -inf\r\n")));

        // The seat without loudspeakers keeps its header, with no mapping under it.
        const QStringList lines = splittereqLines(first);
        // indexOf() gives -1 when the line is missing, and the ASSERT then stops before the two
        // lines after it are read: the lower rule of the header and the first line behind it.
        const int iSeat = lines.indexOf(QStringLiteral("         % Mappings for listener row 1, position 0"));
        ASSERT_GT(iSeat, 0);
        EXPECT_EQ(lines[iSeat + 1], rule(9));
        EXPECT_FALSE(lines[iSeat + 2].contains(QStringLiteral("NDGC Row1")));
        EXPECT_FALSE(first.contains(QStringLiteral("NDGC Row1 Pos0")));

        // Field by field, the module read back equals the first one; the
        // seat maps' lists seat by seat through the seat view.
        const tTovixAlgCoreModuleType* psSeType = TovixAlgCoreSpeechenhIccSplitterEqGetType();
        // The module's tables 4 and 5 show the seat that is selected at the moment, so they are
        // left out here and compared seat by seat below.
        compareTables(psSeType, a, b, "Splitter and equalizer", 4);
        int iSeatsCompared = 0;
        for (const bool bTalker : {false, true})
            for (int r = 0; r < a->iNumRows; ++r)
            {
                const int iSeats = (bTalker ? a->piNumTalkersPerRow : a->piNumListenersPerRow)[r];
                for (int p = 0; p < iSeats; ++p, ++iSeatsCompared)
                {
                    // Both modules must be on the same seat before the table is read; otherwise
                    // the lists of two different seats would be compared.
                    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(a, bTalker, r, p, false, nullptr, 0), 0);
                    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqSelectSeat(b, bTalker, r, p, false, nullptr, 0), 0);
                    const tTovixAlgCoreParamTable* psList = psSeType->ppsTables[bTalker ? 5 : 4];
                    EXPECT_TRUE(paramDifferences(psList, a, b, 16000.0f, 16).isEmpty())
                        << (bTalker ? "talker " : "listener ") << r << ' ' << p << ": "
                        << paramDifferences(psList, a, b, 16000.0f, 16).join("; ").toStdString();
                }
            }
        // Three listeners and three talkers make six seats. Without this check the loops could
        // compare nothing and still pass.
        EXPECT_GT(iSeatsCompared, 2);
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqFseqcombGetType(), a->psFseqcomb, b->psFseqcomb, "Fseqcomb");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqFseqcombAeqcGetType(), a->psFseqcomb->psAeqc,
                      b->psFseqcomb->psAeqc, "Aeqc");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqFseqcombEqbfsGetType(), a->psFseqcomb->psEqbfs,
                      b->psFseqcomb->psEqbfs, "Eqbfs");
        // The seat-microphone and point tables follow a selected view; the
        // text comparison covers them.
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqNDGCGetType(), a->psNdgc, b->psNdgc, "NDGC", 4);
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqSplitterGetType(), a->psSplitter, b->psSplitter, "Splitter");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqSplitterLosscontrolGetType(), a->psSplitter->psLosscontrol,
                      b->psSplitter->psLosscontrol, "Loss control");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqFreqeqGetType(), a->psFreqEq, b->psFreqEq, "Freqeq");
        compareTables(TovixAlgCoreCommonDeEsserFdGetType(), a->psDeEsserFd, b->psDeEsserFd, "De-esser");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqDecorrGetType(), a->psDecorr, b->psDecorr, "Decorrelation");
        // Only the structure of the shift variant that was configured is compared. The last check
        // of the loop makes sure that the module read back is in that variant too.
        if (bExtended)
            compareTables(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftGetType(), a->psDecorr->psFreqshift,
                          b->psDecorr->psFreqshift, "Extended shift");
        else
            compareTables(TovixAlgCoreSpeechenhIccSplitterEqDecorrFreqshiftbasicGetType(),
                          a->psDecorr->psFreqshiftbasic, b->psDecorr->psFreqshiftbasic, "Basic shift");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqDecorrMixerGetType(), a->psDecorr->psMixer,
                      b->psDecorr->psMixer, "Mixer");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqDecorrNoisegenGetType(), a->psDecorr->psNoisegen,
                      b->psDecorr->psNoisegen, "Noise generation");
        compareTables(TovixAlgCoreSpeechenhIccSplitterEqDecorrVadNoiseestGetType(), a->psDecorr->psVadNoiseest,
                      b->psDecorr->psVadNoiseest, "VAD");
        EXPECT_EQ(b->psDecorr->bEnabledFrequencyShiftExtended, bExtended ? 1 : 0);
    }
}
}  // namespace

namespace
{
// The phase equaliser's maximum delay is written as the delay its history
// holds (whole 1 ms frames here: int(d + 0.5) + 1 frames, one of them the
// present); a history of the present frame alone is written as 0.01 ms, the
// smallest value the reader takes back (it refuses 0 ms).
TEST_F(SplittereqIniText, TheMaximumPhaseDelayIsWrittenAsTheHistoryHoldsAndReadsBackToIt)
{
    const struct
    {
        // 0.1 ms gives int(0.6) + 1 = 1 frame, 2.5 ms gives int(3.0) + 1 = 4 frames, of which
        // three are past ones and make 3.00 ms, and 8 ms gives int(8.5) + 1 = 9 frames.
        const char* pcAsked;
        const char* pcWritten;
        int iFrames;
    } kCases[] = {{"0.1", "0.01", 1}, {"2.5", "3.00", 4}, {"8", "8.00", 9}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pcAsked);
        tSe* a = make(roundTripSizes(), splittereqConfigText({{"EnabledPhaseEq", "true"}, {"PhaseEqMaxDelay", c.pcAsked}}));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->psFreqEq->psPhaseEq, nullptr);
        EXPECT_EQ(a->psFreqEq->psPhaseEq->iMaxDelayInFrames, c.iFrames);
        const QString first = tovixSplittereqIniBlockE(a);
        EXPECT_TRUE(first.contains(QStringLiteral("      PhaseEqMaxDelay = %1\r\n").arg(c.pcWritten)))
            << first.toStdString();
        tSe* b = make(roundTripSizes(), textOf(a).toStdString());
        ASSERT_NE(b, nullptr);
        // The written delay has to lead to the same history again: 0.01 ms gives int(0.51) + 1 = 1
        // frame and 3.00 ms gives int(3.5) + 1 = 4.
        EXPECT_EQ(b->psFreqEq->psPhaseEq->iMaxDelayInFrames, c.iFrames);
        EXPECT_EQ(tovixSplittereqIniBlockE(b).toStdString(), first.toStdString());
    }
}
}  // namespace

namespace
{
// Settings the module reads while a stage that would show them is off: the
// seat maps without the splitter or with its map stages switched off (the
// listeners' slots still size the NDGC's characteristics).  Written, read
// and written again, the text stays the same and the NDGC keeps its slots.
TEST_F(SplittereqIniText, SeatMapsSurviveASaveWhateverTheSplitterSwitches)
{
    // The lists are only partly given, the rest stays at the defaults: seat (0, 0) names its
    // second slot but not its first, and talker (0, 1) gives a row but no position for its second
    // listener.
    const tKeys kMaps = {{"ListenerRow0Pos0NumLoudspeakers", "2"}, {"ListenerRow0Pos0Loudspeaker1", "2"},
                         {"ListenerRow1Pos0NumLoudspeakers", "0"}, {"TalkerRow0Pos1NumListeners", "2"},
                         {"TalkerRow0Pos1Listener1Row", "1"},      {"TalkerRow1Pos0Listener0Pos", "1"}};
    const struct
    {
        const char* pcName;
        tKeys switches;
    } kCases[] = {
        {"splitter off", {{"EnabledSplitter", "false"}}},
        {"map stages off", {{"EnabledMapTalkerToListener", "false"}, {"EnabledMapListenerSpeaker", "false"}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pcName);
        // Both cases use the same maps; only the switches in front of them differ. The checks
        // below therefore hold for either case.
        tKeys keys = c.switches;
        keys.insert(keys.end(), kMaps.begin(), kMaps.end());
        tSe* a = make(roundTripSizes(), splittereqConfigText(keys));
        ASSERT_NE(a, nullptr);
        const QString first = textOf(a);
        tSe* b = make(roundTripSizes(), first.toStdString());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(first.toStdString(), textOf(b).toStdString());
        // Read from the second module, so these values have passed through the written text and
        // not only through the first configuration.
        EXPECT_EQ(b->ppsLspsForListener[0][0].iNumLsps, 2);
        EXPECT_EQ(b->ppsLspsForListener[0][0].piLsps[1], 2);
        EXPECT_EQ(b->ppsLspsForListener[1][0].iNumLsps, 0);
        EXPECT_EQ(b->ppsListenersForTalker[0][1].iNumListeners, 2);
        EXPECT_EQ(b->ppsListenersForTalker[0][1].piListenerRow[1], 1);
        EXPECT_EQ(b->ppsListenersForTalker[1][0].piListenerPos[0], 1);
        // Each map key must be in the file even though the stage that uses it is off; otherwise
        // the maps would be back at their defaults when the stage is switched on again.
        for (const auto& kv : kMaps)
            EXPECT_EQ(keysOf(first).count(kv.first), 1u) << kv.first;
        // The second slot of seat (0, 0) has a characteristic of its own in the gain control,
        // which shows that the slots are counted without the splitter's map as well.
        EXPECT_TRUE(first.contains(QStringLiteral("NDGC Row0 Pos0 Loudspeaker1 AccBand0")));
    }
}
}  // namespace

namespace
{
// Settings that two decimals or the module's own checks would change at the
// next load are written in the form the load keeps: after one save the text
// is a fixed point of saving and loading.
TEST_F(SplittereqIniText, AwkwardSettingsAreWrittenInAFormTheNextLoadKeeps)
{
    // With two decimals a rate of 0.004 would be written as 0.00, so 0.01 is expected in its
    // place. 1e30 is kept as the nearest float, whose exact value is the long number in the table;
    // reading that number gives the same float again.
    const struct
    {
        const char* pcName;
        tKeys keys;
        const char* pcLine;   // expected in the first text
        const char* pcAbsent; // not in it
    } kCases[] = {
        // The module's check takes the missing phase key for enabled, the
        // equaliser does not: an equaliser without either part is built.
        {"equaliser without parts", {{"EnabledMagnitudeEq", "false"}}, "Enabled FreqEqualizer       = false",
         "% Frequency domain equalizer"},
        {"slow NDGC rate", {{"NDGCGainIncrease0", "0.004"}}, "      NDGC GainIncrease0 =   0.01",
         "NDGC GainIncrease0 =   0.00"},
        // Far beyond the tab's 50 dB/s, which the file may give: as kept.
        {"huge NDGC rate", {{"NDGCGainDecrease0", "1e30"}},
         "      NDGC GainDecrease0 = 1000000015047466219876688855040.00", "NDGC GainDecrease0 =   3.00"},
        {"slow modulation",
         {{"EnabledDecorrelation", "true"}, {"FreqShiftPMShiftFreqLsp0", "0.004"}},
         "      FreqShift PMShiftFreq Lsp0 =   0.01",
         "PMShiftFreq Lsp0 =   0.00"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.pcName);
        tSe* a = make(roundTripSizes(), splittereqConfigText(c.keys));
        ASSERT_NE(a, nullptr);
        const QString first = textOf(a);
        // The expected text must be a complete line with its indent and padding, while the
        // unwanted one is searched for anywhere. For the equaliser without parts this means that
        // the switch is written as false and that its whole block is missing.
        EXPECT_TRUE(splittereqLines(first).contains(QString::fromLatin1(c.pcLine))) << first.toStdString();
        EXPECT_FALSE(first.contains(QString::fromLatin1(c.pcAbsent)));
        tSe* b = make(roundTripSizes(), first.toStdString());
        ASSERT_NE(b, nullptr);
        // The first save may change a setting, as with 0.004, so the second text is compared with
        // the first text and not with the configuration.
        EXPECT_EQ(first.toStdString(), textOf(b).toStdString());
    }
}
}  // namespace

namespace
{
// A rate the remote control sets (a step per frame) is written in dB/s.
TEST_F(SplittereqIniText, ARateSetWhileRunningIsWrittenInDecibelsPerSecond)
{
    tSe* ps = make(roundTripSizes(), std::string());
    ASSERT_NE(ps, nullptr);
    // 0.008 dB per 1 ms frame = 8 dB/s; the decrease step -0.0025 dB = 2.5 dB/s.
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps->psNdgc, 2, 0.008f, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(TovixAlgCoreSpeechenhIccSplitterEqNDGCParam(ps->psNdgc, 3, -0.0025f, 0, 0, 0, 0, 0, 0), 0);
    const QStringList lines = splittereqLines(textOf(ps));
    EXPECT_TRUE(lines.contains(QStringLiteral("      NDGC GainIncrease0 =   8.00")));
    EXPECT_TRUE(lines.contains(QStringLiteral("      NDGC GainDecrease0 =   2.50")));
}
}  // namespace

}  // namespace gui_speechenh_icc_splittereq_splittereq_ini_text_test
