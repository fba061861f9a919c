// Every INI text function written into a file and read back through the
// core's reader with the matching getter.

#include "core/runtime/config.h"
#include "ini/ini_text.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ini_ini_roundtrip_test {

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kFs = 44100.0f;
const int kF = 64;
const int kColumn = 40;

// Six significant digits: the written value is within half a unit of the
// sixth digit, a relative error of at most 5e-6.
const double kSixDigits = 5e-6;

QString keyLine(const QString& key, const QString& value)
{
    return iniKeyPadding(key, kColumn) + value + "\r\n";
}

struct Check
{
    std::string key;
    // Reads the key from the list and returns an empty text when the value
    // is as expected, else a description of the difference.
    std::function<std::string(const tTovixAlgCoreConfig*)> verify;
};

std::string differs(const std::string& key, double got, double expected)
{
    return key + ": got " + std::to_string(got) + ", expected " + std::to_string(expected);
}

bool close(double got, double expected, double relative, double absolute = 0.0)
{
    if (std::isinf(expected) || expected == 0.0)
        return got == expected || std::fabs(got - expected) <= absolute;
    return std::fabs(got - expected) <= relative * std::fabs(expected) + absolute;
}

} // namespace

TEST(IniRoundTrip, EveryTextFunctionThroughTheReader)
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/";
    ScopedConfigPath scope(folder);
    MessageCapture writeCapture;
    std::vector<Check> checks;
    QString main = iniFileHeader("Round trip of every text function") + iniLineBreaks(1);
    QString sub = iniFileHeader("Included part") + iniLineBreaks(1);

    // Floats in the 'g' format, including the exponent and infinite forms.
    main += iniSectionHeader("", "Floats");
    main += iniCommentBlock(QString("Values written with six significant digits and read back through the float and "
                                    "double getters, including exponent forms such as 1e-06 and 1.23457e+06 and "
                                    "the infinite values."),
                            0);
    const float floats[] = {0.5f, 44100.0f, 1e-06f, 1234567.0f, -0.5f, -3.14159265f, 1.0f / 3.0f, kInf, -kInf, 0.0f,
                            2.5e-10f, -7.5e12f};
    for (size_t i = 0; i < sizeof floats / sizeof floats[0]; ++i)
    {
        const float value = floats[i];
        const std::string key = "fValue" + std::to_string(i);
        main += keyLine(QString::fromStdString(key), iniFloatText(value));
        checks.push_back({key, [key, value](const tTovixAlgCoreConfig* list) -> std::string {
                              float f = -99.0f;
                              double d = -99.0;
                              if (TovixAlgCoreConfigGetFloat("", key.c_str(), &f, list) != 0 ||
                                  TovixAlgCoreConfigGetDouble("", key.c_str(), &d, list) != 0)
                                  return key + ": missing";
                              if (!close(f, value, kSixDigits))
                                  return differs(key, f, value);
                              if (!close(d, value, kSixDigits))
                                  return differs(key, d, value);
                              return "";
                          }});
    }
    main += keyLine("dPrecise", iniDoubleText(0.1));
    checks.push_back({"dPrecise", [](const tTovixAlgCoreConfig* list) -> std::string {
                          double d = 0;
                          TovixAlgCoreConfigGetDouble("", "dPrecise", &d, list);
                          return d == 0.1 ? "" : differs("dPrecise", d, 0.1);
                      }});

    // Gains in dB, among them a muted gain (linear 0, written "-inf").
    main += iniSubsectionLine("", "Gains");
    const float gains[] = {1.0f, 0.5f, 2.0f, 1e-3f, 1000.0f, 0.0f, 0.70710678f};
    for (size_t i = 0; i < sizeof gains / sizeof gains[0]; ++i)
    {
        const float value = gains[i];
        const std::string key = "fGain" + std::to_string(i);
        main += keyLine(QString::fromStdString(key), iniDbText(value));
        // The dB value carries six digits (|dB| <= 60 here, so an absolute
        // error of 3e-4 dB at most), which is a relative 3.5e-5 on the gain;
        // float rounding of log10 and pow adds a few 1e-7.
        checks.push_back({key, [key, value](const tTovixAlgCoreConfig* list) -> std::string {
                              float linear = -1.0f;
                              if (TovixAlgCoreConfigGetDbAsLinear("", key.c_str(), &linear, list) != 0)
                                  return key + ": missing";
                              return close(linear, value, 4e-5) ? "" : differs(key, linear, value);
                          }});
    }

    // Smoothing constants and increment factors in dB/s.
    main += iniSubsectionLine("", "Time constants");
    const float smoothings[] = {0.001f, 0.01f, 0.1f, 0.5f, 0.9f, 0.999f, 1.0f, 0.0f};
    for (size_t i = 0; i < sizeof smoothings / sizeof smoothings[0]; ++i)
    {
        const float value = smoothings[i];
        const std::string key = "fSmoothing" + std::to_string(i);
        main += keyLine(QString::fromStdString(key), iniSmoothingConstantText(value, kFs, kF));
        // With a = 1 - 10^(-r F / (20 fs)) an error dr/r = 5e-6 moves a by
        // (1 - a) |ln(1 - a)| 5e-6 <= 5e-6 / e; the float 1 - a in the writer
        // adds at most 6e-8 / |ln(1 - a)| relative, i.e. 6e-8 absolute.
        checks.push_back({key, [key, value](const tTovixAlgCoreConfig* list) -> std::string {
                              float a = -1.0f;
                              if (TovixAlgCoreConfigGetSmoothingConstant("", key.c_str(), &a, list, kF, kFs) != 0)
                                  return key + ": missing";
                              return close(a, value, 0.0, 2e-6 + 2e-7) ? "" : differs(key, a, value);
                          }});
    }
    const float factors[] = {1.0f, 0.999f, 1.001f, 0.5f, 2.0f, 0.0f, 1.0f + 1e-6f};
    for (size_t i = 0; i < sizeof factors / sizeof factors[0]; ++i)
    {
        const float value = factors[i];
        const std::string key = "fFactor" + std::to_string(i);
        sub += keyLine(QString::fromStdString(key), iniIncrementFactorText(value, kFs, kF));
        // Relative error of the factor: |ln a| 5e-6 from the six digits, plus
        // a few float roundings of log10 and pow near 1 (about 3e-7).
        checks.push_back({key, [key, value](const tTovixAlgCoreConfig* list) -> std::string {
                              float a = -1.0f;
                              if (TovixAlgCoreConfigGetRateAsFactor("", key.c_str(), &a, list, kF, kFs) != 0)
                                  return key + ": missing";
                              const double tolerance = value > 0 ? std::fabs(std::log(value)) * kSixDigits + 3e-7 : 0;
                              return close(a, value, tolerance) ? "" : differs(key, a, value);
                          }});
    }

    // Frame counts in seconds.
    const int frameCounts[] = {0, 1, 7, 345, 689, 100000, 2480625, 1000000, -50};
    for (size_t i = 0; i < sizeof frameCounts / sizeof frameCounts[0]; ++i)
    {
        const int value = frameCounts[i];
        const std::string key = "iFrames" + std::to_string(i);
        sub += keyLine(QString::fromStdString(key), iniSecondsText(value, kFs, kF));
        // Exact while the six digits resolve a frame (up to about 1e5
        // frames); beyond that within 5e-6 of the count.
        checks.push_back({key, [key, value](const tTovixAlgCoreConfig* list) -> std::string {
                              T_INT frames = INT_MIN;
                              if (TovixAlgCoreConfigGetSamples("", key.c_str(), &frames, list, kF, kFs) != 0)
                                  return key + ": missing";
                              const double tolerance = std::abs(value) <= 100000 ? 0.0 : std::abs(value) * kSixDigits;
                              return std::fabs(frames - value) <= tolerance ? "" : differs(key, frames, value);
                          }});
    }

    // Booleans, integers, texts and a complex value, some behind a module
    // prefix ("Icc bActive" is read as IccbActive).
    main += iniSectionHeader("  ", "Other types");
    main += "Icc " + keyLine("bActive", iniBoolText(true));
    main += "Icc " + keyLine("bMuted", iniBoolText(false));
    main += keyLine("iMax", QString::number(INT_MAX));
    main += keyLine("iMin", QString::number(INT_MIN));
    main += keyLine("iNeg", QString::number(-42));
    main += keyLine("pcPath", iniQuotedText("/data/signals/speech file.wav"));
    main += keyLine("pcUnicode", iniQuotedText(QString::fromUtf8("Stra\xC3\x9F" "e/M\xC3\xBCller")));
    main += keyLine("pcPercent", iniQuotedText("C:/data/100%/take \"1\"; a=b"));
    main += keyLine("cWeight.re", iniFloatText(1.5f));
    main += keyLine("cWeight.im", iniFloatText(-1e-06f));
    checks.push_back({"types", [](const tTovixAlgCoreConfig* list) -> std::string {
                          T_BOOL active = 0, muted = 1;
                          T_INT iMax = 0, iMin = 0, iNeg = 0;
                          char path[TOVIX_CONFIG_TEXT_SIZE] = "", unicode[TOVIX_CONFIG_TEXT_SIZE] = "",
                               percent[TOVIX_CONFIG_TEXT_SIZE] = "";
                          tTovixAlgCoreComplex weight{0, 0};
                          TovixAlgCoreConfigGetBool("Icc", "bActive", &active, list);
                          TovixAlgCoreConfigGetBool("Icc", "bMuted", &muted, list);
                          TovixAlgCoreConfigGetInt("", "iMax", &iMax, list);
                          TovixAlgCoreConfigGetInt("", "iMin", &iMin, list);
                          TovixAlgCoreConfigGetInt("", "iNeg", &iNeg, list);
                          TovixAlgCoreConfigGetString("", "pcPath", path, list);
                          TovixAlgCoreConfigGetString("", "pcUnicode", unicode, list);
                          TovixAlgCoreConfigGetString("", "pcPercent", percent, list);
                          TovixAlgCoreConfigGetTyped("", "cWeight", 3, &weight, list);
                          if (active != 1 || muted != 0)
                              return "booleans";
                          if (iMax != INT_MAX || iMin != INT_MIN || iNeg != -42)
                              return "integers";
                          if (std::string(path) != "/data/signals/speech file.wav")
                              return std::string("path: ") + path;
                          if (std::string(unicode) != "Stra\xC3\x9F" "e/M\xC3\xBCller")
                              return std::string("unicode: ") + unicode;
                          // '%' and '"' were replaced when written; nothing is cut.
                          if (std::string(percent) != "C:/data/100_/take _1_; a=b")
                              return std::string("percent: ") + percent;
                          if (weight.re != 1.5f || weight.im != -1e-06f)
                              return "complex";
                          return "";
                      }});

    // The included file comes after the main file's keys; a key of the main
    // file after the "Include" line that the included file defined too is a
    // duplicate, and the included value wins.
    main += iniRuleLine("    ") + iniRepeatText("% Lines the reader skips\r\n", 2) + iniLineBreaks(2);
    main += iniSectionHeader("", "Included values");
    main += keyLine("Include", iniQuotedText("sub part.ini"));
    main += keyLine("fFactor0", iniIncrementFactorText(123.0f, kFs, kF));
    sub += iniCommentBlock(QString(300, 'x'), 4);

    ASSERT_TRUE(writeIniFile(dir.filePath("main.ini"), main));
    ASSERT_TRUE(writeIniFile(dir.filePath("sub part.ini"), sub));
    EXPECT_EQ(writeCapture.count("cannot keep", 2), 1) << writeCapture.dump(); // the '%' and '"' text only
    EXPECT_EQ(writeCapture.entries().size(), 1u) << writeCapture.dump();

    // Every generated line ends with CR LF, and no line is longer than the
    // reader keeps.
    for (const QString& text : {main, sub})
    {
        ASSERT_TRUE(text.endsWith("\r\n"));
        const QStringList lines = text.split("\r\n");
        for (const QString& line : lines)
        {
            EXPECT_FALSE(line.contains('\n') || line.contains('\r')) << line.toStdString();
            EXPECT_LE(line.toUtf8().size(), 255) << line.toStdString();
        }
        EXPECT_FALSE(text.contains("nan"));
    }

    TovixAlgCoreConfigCheckClosed();
    MessageCapture readCapture;
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("main.ini");
    ASSERT_NE(list, nullptr);
    for (const Check& check : checks)
    {
        const std::string problem = check.verify(list);
        EXPECT_EQ(problem, "") << check.key;
    }
    EXPECT_EQ(readCapture.count("Configuration: Ignored duplicate parameter fFactor0 in main.ini!", 2), 1)
        << readCapture.dump();
    EXPECT_EQ(readCapture.entries().size(), 1u) << readCapture.dump();
    TovixAlgCoreConfigFree(list);
    TovixAlgCoreConfigCheckClosed();
    EXPECT_EQ(readCapture.entries().size(), 1u) << readCapture.dump();
}

}  // namespace ini_ini_roundtrip_test

namespace ini_ini_roundtrip_test {

// Levels, smoothing constants and increment factors over their whole use,
// written, read back with the matching getter and written again: the same
// six significant digits (the reader gives back a value that the writer
// turns into the text it came from), at two frame rates.  A factor 0
// writes "-inf" and reads back as 0.
TEST(IniRoundTrip, LevelsAndRatesRewriteToTheSameSixDigits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScopedConfigPath scope((dir.path() + "/").toStdString());
    struct Timing
    {
        float fs;
        int F;
    };
    struct Value
    {
        std::string key;
        int iKind;  // 0 dB, 1 smoothing constant, 2 increment factor
        float fValue;
        int iTiming;
    };
    const Timing timings[] = {{1000.0f, 64}, {44100.0f, 128}};
    std::vector<Value> values;
    const auto add = [&](int iKind, float f) {
        for (int t = 0; t < 2; ++t)
            values.push_back({"v" + std::to_string(values.size()), iKind, f, t});
    };
    for (double d = -150.0; d <= 150.0; d += 0.371)
        add(0, float(std::pow(10.0, d / 20.0)));
    for (float f : {0.0f, 1.0f, 6.0f, 0.5f, 1e-6f, 2.0f, 1000.0f})
        add(0, f);
    for (double e = -7.0; e < 0.0; e += 0.0131)
        add(1, float(std::pow(10.0, e)));
    for (float f : {0.99f, 0.999f, 0.9999f, 0.5f, 0.01f, 0.03f, 1e-6f})
        add(1, f);
    for (double e = -7.0; e < -0.5; e += 0.0173)
    {
        add(2, float(1.0 + std::pow(10.0, e)));
        add(2, float(1.0 - std::pow(10.0, e)));
    }
    for (float f : {1.0f, 1.0001f, 1.00001f, 0.5f, 2.0f, 0.999f, 10.0f})
        add(2, f);

    const auto write = [&](const Value& v, float f) {
        const Timing& t = timings[v.iTiming];
        return v.iKind == 0 ? iniDbText(f)
                            : (v.iKind == 1 ? iniSmoothingConstantText(f, t.fs, t.F)
                                            : iniIncrementFactorText(f, t.fs, t.F));
    };
    QString text;
    for (const Value& v : values)
        text += keyLine(QString::fromStdString(v.key), write(v, v.fValue));
    ASSERT_TRUE(writeIniFile(dir.filePath("levels.ini"), text));
    tTovixAlgCoreConfig* list = TovixAlgCoreConfigLoad("levels.ini");
    ASSERT_NE(list, nullptr);
    int iMismatches = 0;
    std::string first;
    for (const Value& v : values)
    {
        const Timing& t = timings[v.iTiming];
        float f = -1.0f;
        const int iRead = v.iKind == 0 ? TovixAlgCoreConfigGetDbAsLinear("", v.key.c_str(), &f, list)
                                       : (v.iKind == 1 ? TovixAlgCoreConfigGetSmoothingConstant(
                                                             "", v.key.c_str(), &f, list, t.F, t.fs)
                                                       : TovixAlgCoreConfigGetRateAsFactor("", v.key.c_str(), &f,
                                                                                           list, t.F, t.fs));
        ASSERT_EQ(iRead, 0) << v.key;
        const QString once = write(v, v.fValue), twice = write(v, f);
        if (once != twice)
        {
            if (iMismatches++ == 0)
                first = v.key + " kind " + std::to_string(v.iKind) + ": " + once.toStdString() + " -> " +
                        twice.toStdString();
        }
        if (v.fValue == 0.0f && v.iKind == 0)
        {
            EXPECT_EQ(once, QStringLiteral("-inf % dB"));
            EXPECT_EQ(f, 0.0f);
        }
    }
    TovixAlgCoreConfigFree(list);
    EXPECT_EQ(iMismatches, 0) << "of " << values.size() << ", first " << first;
}

}  // namespace ini_ini_roundtrip_test
