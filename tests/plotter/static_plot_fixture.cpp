/*
 * Hands numeric work to an external Python script through temporary files of raw doubles and gives
 * the static plot tests the script's values to compare with. A run writes its input, passes both
 * paths on a shell command line, reads the output back when the exit status is zero and then
 * deletes the files. The section helpers build on this by flattening filter cascades into one
 * input list and slicing the flat reply into one response per cascade. Separate helpers read
 * samples out of a curve and replace the save dialog for the lifetime of an object.
 */
#include "static_plot_fixture.h"

#include <QDir>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "plotter/static_plot.h"
#include "test_support.h"

namespace
{

// The process id separates test processes running at once and the counter separates calls within
// one, so each call gives a new name: callers must keep the result to reach the same file again.
std::string tempBase()
{
    static int s_iCall = 0;
    return ::testing::TempDir() + "tovix_static_plot_ref_" + std::to_string(getpid()) + "_" +
           std::to_string(s_iCall++);
}

// A missing file gives an empty vector, and an incomplete value at the end is dropped: 20 bytes
// yield two doubles.
std::vector<double> readDoubles(const std::string& path)
{
    std::vector<double> result;
    std::ifstream f(path, std::ios::binary);
    double d;
    while (f.read(reinterpret_cast<char*>(&d), 8))
        result.push_back(d);
    return result;
}

std::string script()
{
    return std::string("/usr/bin/python3 ") + TOVIX_TEST_SOURCE_DIR + "/static_plot_ref.py ";
}

}  // namespace

std::vector<double> runStaticPlotReference(const std::string& command, const std::vector<double>& input,
                                           const std::vector<double>& args)
{
    const std::string base = tempBase();
    const std::string in = base + ".in", out = base + ".out";
    {
        // The enclosing block closes the stream, so all bytes are written before the script opens
        // the file.
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 8));
    }
    std::ostringstream cmd;
    // 17 significant digits carry a double through decimal text unchanged.
    cmd.precision(17);
    cmd << script() << command << " " << in << " " << out;
    for (double d : args)
        cmd << " " << d;
    std::vector<double> result;
    if (std::system(cmd.str().c_str()) == 0)
        result = readDoubles(out);
    std::remove(in.c_str());
    std::remove(out.c_str());
    return result;
}

SectionCascade sectionCascade(const float* const* ppfNumerator, const float* const* ppfDenominator, int iSections,
                              double fs, double sign, const std::vector<double>& frequencies)
{
    SectionCascade c{fs, sign, {}, frequencies};
    // The denominator rows start at a1; the leading 1 is not stored.
    for (int k = 0; k < iSections; ++k)
        for (double d : {ppfNumerator[k][0], ppfNumerator[k][1], ppfNumerator[k][2], ppfDenominator[k][0],
                         ppfDenominator[k][1]})
            c.coefficients.push_back(d);
    return c;
}

std::vector<SectionResponse> referenceSections(const std::vector<SectionCascade>& cascades)
{
    // One cascade of 2 sections and 3 frequencies sends 1 + 3 + 10 + 1 + 3 = 18 values and expects
    // 6 back.
    std::vector<double> input{double(cascades.size())};
    size_t iExpected = 0;
    for (const SectionCascade& c : cascades)
    {
        input.insert(input.end(), {c.fs, c.sign, double(c.coefficients.size() / 5)});
        input.insert(input.end(), c.coefficients.begin(), c.coefficients.end());
        input.push_back(double(c.frequencies.size()));
        input.insert(input.end(), c.frequencies.begin(), c.frequencies.end());
        iExpected += 2 * c.frequencies.size();
    }
    const std::vector<double> out = runStaticPlotReference("sections", input, {});
    std::vector<SectionResponse> result;
    // Also catches a failed run, and keeps the slices below inside the reply.
    if (out.size() != iExpected)
        return result;
    size_t pos = 0;
    for (const SectionCascade& c : cascades)
    {
        const long m = static_cast<long>(c.frequencies.size());
        SectionResponse r;
        r.level.assign(out.begin() + static_cast<long>(pos), out.begin() + static_cast<long>(pos) + m);
        // Each cascade's m levels come first, then its m delays.
        r.delaySamples.assign(out.begin() + static_cast<long>(pos) + m, out.begin() + static_cast<long>(pos) + 2 * m);
        pos += 2 * static_cast<size_t>(m);
        result.push_back(std::move(r));
    }
    return result;
}

std::vector<double> runStaticPlotReferenceOnFile(const std::string& command, const std::string& file,
                                                 std::string* pText)
{
    const std::string out = tempBase() + ".out";
    std::vector<double> result;
    if (std::system((script() + command + " '" + file + "' " + out).c_str()) == 0)
        result = readDoubles(out);
    // Read even after a failed run, and before the file is removed below.
    if (pText != nullptr)
        *pText = readFileBytes(out + ".txt");
    std::remove(out.c_str());
    std::remove((out + ".txt").c_str());
    return result;
}

std::vector<double> curveX(const QwtPlotCurve* pCurve)
{
    std::vector<double> v;
    for (size_t i = 0; i < pCurve->dataSize(); ++i)
        v.push_back(pCurve->sample(static_cast<int>(i)).x());
    return v;
}

std::vector<double> curveY(const QwtPlotCurve* pCurve)
{
    std::vector<double> v;
    for (size_t i = 0; i < pCurve->dataSize(); ++i)
        v.push_back(pCurve->sample(static_cast<int>(i)).y());
    return v;
}

ScopedSaveDialog::ScopedSaveDialog(const QString& qName, const QString& qFilter)
    : m_piCalls(std::make_shared<int>(0)),
      m_pqCaption(std::make_shared<QString>()),
      m_pqFolder(std::make_shared<QString>()),
      m_pqFilterList(std::make_shared<QString>())
{
    // Local copies make the lambda share ownership of the records instead of capturing this.
    auto piCalls = m_piCalls;
    auto pqCaption = m_pqCaption;
    auto pqFolder = m_pqFolder;
    auto pqFilterList = m_pqFilterList;
    setTovixStaticPlotSaveDialog([=](QWidget*, const QString& qCaption, const QString& qFolder,
                                     const QString& qFilters, QString* pqSelected) {
        ++*piCalls;
        *pqCaption = qCaption;
        *pqFolder = qFolder;
        *pqFilterList = qFilters;
        if (pqSelected != nullptr)
            *pqSelected = qFilter;
        return qName;
    });
}

ScopedSaveDialog::~ScopedSaveDialog()
{
    // Installs a default-constructed handler, not the previous one, so lifetimes of these objects
    // should not overlap.
    setTovixStaticPlotSaveDialog(TovixStaticPlotSaveDialog());
}
