// MAT-file export: the writer's bytes, the export of curve and colour
// scenarios read back by two independent readers (scipy's loadmat and
// matio's matdump), non-ASCII labels, the script's path, load line and form,
// and reported failures.

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "plotter/mat_file_generator.h"
#include "plotter/plot_signal.h"
#include "plotter_gui_fixture.h"

namespace
{
std::string i32(int32_t v)
{
    return littleEndian32(static_cast<uint32_t>(v));
}
std::string f64(double v)
{
    std::string s(8, '\0');
    std::memcpy(&s[0], &v, 8);
    return s;
}

// Bytes of the file after the 128-byte header.
std::string elementsOf(const QString& path)
{
    const std::string bytes = readFileBytes(path.toStdString());
    return bytes.size() >= 128 ? bytes.substr(128) : std::string();
}

class MatFileGenerator : public PlotterGuiTest
{
protected:
    void SetUp() override
    {
        PlotterGuiTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        makeSettings();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The reader's report on file (see mat_export_read.py).
    std::string readBack(const QString& file) const
    {
        const std::string script = readFileBytes(TOVIX_TEST_SOURCE_DIR "/mat_export_read.py");
        EXPECT_FALSE(script.empty());
        return runPythonScript(script, dir.filePath("read.py").toStdString(),
                               "'" + file.toStdString() + "' '" + dir.path().toStdString() + "'");
    }
    void writeExpected(const char* name, const std::vector<double>& values) const
    {
        writeFileBytes(dir.filePath(QString::fromUtf8(name) + ".f64").toStdString(),
                       std::string(reinterpret_cast<const char*>(values.data()), values.size() * 8));
    }
    QTemporaryDir dir;
};
}  // namespace

// The header and one 1 x 1 double: the 72 bytes of "N_ch" = 2.
TEST_F(MatFileGenerator, HeaderAndScalarBytes)
{
    TovixMatFileGenerator generator;
    ASSERT_TRUE(generator.openFile(path("scalar.mat")));
    const double two = 2.0;
    generator.writeDoubleVector(&two, 1, QStringLiteral("N_ch"));
    ASSERT_TRUE(generator.closeFile());
    const std::string bytes = readFileBytes(path("scalar.mat").toStdString());
    ASSERT_EQ(bytes.size(), 128u + 72u);
    EXPECT_EQ(bytes.substr(0, 124), std::string(124, ' '));
    EXPECT_EQ(bytes.substr(124, 4), std::string("\x00\x01IM", 4));
    std::string expected;
    for (int v : {14, 64, 6, 8, 6, 0, 5, 8, 1, 1, 1, 4})
        expected += i32(v);
    expected += "N_ch    " + i32(9) + i32(8) + std::string("\x00\x00\x00\x00\x00\x00\x00\x40", 8);
    EXPECT_EQ(bytes.substr(128), expected);
}

// Name padding and text padding, by the size fields and total lengths.
TEST_F(MatFileGenerator, PaddingOfNamesAndTexts)
{
    struct Case
    {
        const char* name;
        int rows;           // double vector of this length, or -1: text
        const char* text;   // for texts
        int32_t sizeField;  // bytes after the element's tag
    };
    const Case cases[] = {
        {"vector_0", 441, nullptr, 48 + 8 + 3528},  // 8 characters: no padding
        {"name_0", 3, nullptr, 48 + 8 + 24},        // 6 characters padded to 8
        {"vector_10", 1, nullptr, 48 + 16 + 8},     // 9 characters padded to 16
        {"xlab", -1, "abcde", 48 + 8 + 8},          // 5 bytes and 3 zeros
        {"ylab", -1, "0123456789abcdef", 48 + 8 + 16},
        {"tit", -1, "", 48 + 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TovixMatFileGenerator generator;
        ASSERT_TRUE(generator.openFile(path("pad.mat")));
        std::vector<double> values(c.rows > 0 ? c.rows : 0, 0.25);
        if (c.rows >= 0)
            generator.writeDoubleVector(values.data(), c.rows, QString::fromLatin1(c.name));
        else
            generator.writeCharArray(QString::fromLatin1(c.text), QString::fromLatin1(c.name));
        ASSERT_TRUE(generator.closeFile());
        const std::string e = elementsOf(path("pad.mat"));
        ASSERT_EQ(e.size(), static_cast<size_t>(8 + c.sizeField));
        EXPECT_EQ(e.substr(4, 4), i32(c.sizeField));
        // The name tag counts characters without the padding.
        EXPECT_EQ(e.substr(44, 4), i32(static_cast<int32_t>(std::strlen(c.name))));
        const size_t L = (std::strlen(c.name) + 7) / 8 * 8;
        EXPECT_EQ(e.substr(48 + std::strlen(c.name), L - std::strlen(c.name)),
                  std::string(L - std::strlen(c.name), ' '));
        if (c.rows < 0)
        {
            const size_t n = std::strlen(c.text);
            EXPECT_EQ(e.substr(48 + L, 8), i32(16) + i32(static_cast<int32_t>(n)));
            EXPECT_EQ(e.substr(56 + L + n), std::string((8 - n % 8) % 8, '\0'));
        }
    }
}

// A text with "µ" and "°": stored as UTF-16, the dimensions counting its
// characters, so both readers get the characters back.
TEST_F(MatFileGenerator, NonAsciiTextKeepsItsCharacters)
{
    TovixMatFileGenerator generator;
    ASSERT_TRUE(generator.openFile(path("utf8.mat")));
    const QString text = QStringLiteral("Field in \u00b5T at 90\u00b0");  // 18 characters, 36 UTF-16 bytes
    generator.writeCharArray(text, QStringLiteral("ylab"));
    ASSERT_TRUE(generator.closeFile());
    const std::string e = elementsOf(path("utf8.mat"));
    EXPECT_EQ(e.substr(32, 8), i32(1) + i32(18));
    EXPECT_EQ(e.substr(56, 8), i32(17) + i32(36));
    EXPECT_EQ(e.substr(64, 4), std::string("F\0i\0", 4));
    EXPECT_EQ(e.substr(64 + 2 * 9, 2), std::string("\xb5\0", 2));
    EXPECT_EQ(e.substr(4, 4), i32(48 + 8 + 40));
    const std::string report = readBack(path("utf8.mat"));
    EXPECT_NE(report.find("ylab char 1x18 'Field in \\xb5T at 90\\xb0'"), std::string::npos) << report;
}

// A time scenario with channels 0 and 2 active and 1 inactive exports
// vector_0/name_0 from channel 0 and vector_1/name_1 from channel 2, then
// N_ch, xmax, xlab, ylab and tit; the values come back bit for bit.
TEST_F(MatFileGenerator, CurveScenarioReadBackByTwoReaders)
{
    float* ramp = static_cast<float*>(add1D("pfRamp", TOVIX_SAL_TYPE_FLOAT, kFrame, TOVIX_SAL_AXIS_SAMPLE,
                                            TOVIX_SAL_DOMAIN_TIME, TOVIX_SAL_SCALE_LINEAR, kRate, kFrame));
    TovixPlotterScenario* s = scenario(QStringLiteral("Sensor \u00b0C"), TOVIX_PLOT_KIND_TIME, {sine, ramp, sine});
    s->setYLabel(QStringLiteral("Amplitude in \u00b5V"));
    s->setXLength(0.1f);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    settings->setChannelActive(1, false);
    settings->setChannelLabel(2, QStringLiteral("Probe \u00b5 2"));
    for (int f = 0; f < 80; f++)
    {
        fillFrame(f);
        for (int i = 0; i < kFrame; i++)
            ramp[i] = 0.001f * (f * kFrame + i);
        s->capture();
    }
    const int n = settings->getBufferLength(TOVIX_PLOT_BUFFER_TIME);
    ASSERT_GT(n, 1000);
    const double* b0 = settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0);
    const double* b2 = settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 2);
    writeExpected("vector_0", std::vector<double>(b0, b0 + n));
    writeExpected("vector_1", std::vector<double>(b2, b2 + n));
    writeExpected("N_ch", {2.0});
    writeExpected("xmax", {static_cast<double>(0.1f)});

    MessageCapture messages;
    ASSERT_TRUE(tovixPlotterExportMatFile(settings.get(), path("export.mat")));
    EXPECT_EQ(messages.count("", TOVIX_MESSAGE_ERROR), 0) << messages.dump();

    std::ostringstream expected;
    expected << "header True 0001494d\n"
             << "vector_0 float64 " << n << "x1 bits-equal\n"
             << "name_0 char 1x6 'pfSine'\n"
             << "vector_1 float64 " << n << "x1 bits-equal\n"
             << "name_1 char 1x9 'Probe \\xb5 2'\n"
             << "N_ch float64 1x1 bits-equal\n"
             << "xmax float64 1x1 bits-equal\n"
             << "xlab char 1x15 'Time in seconds'\n"
             << "ylab char 1x15 'Amplitude in \\xb5V'\n"
             << "tit char 1x9 'Sensor \\xb0C'\n";
    EXPECT_EQ(readBack(path("export.mat")), expected.str());

    // matio's reader lists every variable with its shape and class.
    if (QStandardPaths::findExecutable(QStringLiteral("matdump")).isEmpty())
    {
        std::printf("matdump (Debian package matio-tools) is not installed: second reader skipped.\n");
        return;
    }
    std::string dump;
    ASSERT_EQ(runCommand("matdump -f whos '" + path("export.mat").toStdString() + "'", &dump), 0);
    // Name, size and class of every variable, in file order.
    std::string listed;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string name, size, bytes, cls;
        if (words >> name >> size >> bytes >> cls && name != "Name")
            listed += name + " " + size + " " + cls + "\n";
    }
    std::ostringstream whos;
    whos << "vector_0 " << n << "x1 mxDOUBLE_CLASS\nname_0 1x6 mxCHAR_CLASS\n"
         << "vector_1 " << n << "x1 mxDOUBLE_CLASS\nname_1 1x9 mxCHAR_CLASS\n"
         << "N_ch 1x1 mxDOUBLE_CLASS\nxmax 1x1 mxDOUBLE_CLASS\nxlab 1x15 mxCHAR_CLASS\n"
         << "ylab 1x15 mxCHAR_CLASS\ntit 1x9 mxCHAR_CLASS\n";
    EXPECT_EQ(listed, whos.str()) << dump;
    std::string values;
    ASSERT_EQ(runCommand("matdump -d '" + path("export.mat").toStdString() + "' tit ylab N_ch", &values), 0);
    EXPECT_NE(values.find("Sensor \u00b0C"), std::string::npos) << values;
    EXPECT_NE(values.find("Amplitude in \u00b5V"), std::string::npos) << values;

    // The curve form of the script, loading the file by the functional form.
    const std::string script = readFileBytes(path("export.m").toStdString());
    EXPECT_NE(script.find("%% Load data\r\nload('export.mat')\r\n"), std::string::npos);
    EXPECT_NE(script.find("   linew = 1.5;\r\n"), std::string::npos);
    EXPECT_EQ(script.substr(script.size() - 13), "title(tit);\r\n");
}

// A spectrogram exports each channel's matrix with its rows as MAT columns
// and the colour form of the script.
TEST_F(MatFileGenerator, ColourScenarioExportsMatrices)
{
    TovixPlotterScenario* s = scenario(QStringLiteral("gram"), TOVIX_PLOT_KIND_SPECTROGRAM, {spectrum});
    s->setXLength(0.02f);
    ASSERT_TRUE(settings->setCurrentScenario(s));
    for (int f = 0; f < 5; f++)
    {
        fillFrame(f);
        spectrum[0][kPeakBin + f] = {0.5f, 0.0f};
        s->capture();
    }
    int rows = 0, columns = 0;
    settings->getColorDimensions(&rows, &columns);
    ASSERT_GT(rows, 4);
    ASSERT_GT(columns, 100);
    const double* matrix = settings->getChannelMatrix(0);
    writeExpected("matrix_0", std::vector<double>(matrix, matrix + static_cast<size_t>(rows) * columns));
    ASSERT_TRUE(tovixPlotterExportMatFile(settings.get(), path("gram.mat")));
    const std::string report = readBack(path("gram.mat"));
    std::ostringstream shape;
    shape << "matrix_0 float64 " << columns << "x" << rows << " bits-equal\n";
    EXPECT_NE(report.find(shape.str()), std::string::npos) << report;
    const std::string script = readFileBytes(path("gram.m").toStdString());
    EXPECT_NE(script.find("      h = imagesc(y,x, eval(['matrix_', num2str(ii)])); hold on;\r\n"),
              std::string::npos);
    EXPECT_EQ(script.substr(script.size() - 13), "   end\r\nend\r\n");
}

// Without a current scenario: header, N_ch = 0, xmax = 0 and the
// replacement texts.
TEST_F(MatFileGenerator, ExportWithoutScenario)
{
    writeExpected("N_ch", {0.0});
    writeExpected("xmax", {0.0});
    ASSERT_TRUE(tovixPlotterExportMatFile(settings.get(), path("empty.mat")));
    EXPECT_EQ(readBack(path("empty.mat")),
              "header True 0001494d\nN_ch float64 1x1 bits-equal\nxmax float64 1x1 bits-equal\n"
              "xlab char 1x6 'XLabel'\nylab char 1x6 'YLabel'\ntit char 1x5 'Title'\n");
}

// The script's path keeps the chosen folder; the load line quotes the name
// so that no name adds statements; names a literal cannot carry are refused.
TEST_F(MatFileGenerator, ScriptPathAndLoadLine)
{
    struct Case
    {
        const char* mat;
        const char* script;
    };
    const Case paths[] = {
        {"C:/data/run1.mat", "C:/data/run1.m"},
        {"C:/a.mat/b.mat", "C:/a.mat/b.m"},
        {"results.mat.txt", "results.txt.m"},
        {"/abs/x.mat", "/abs/x.m"},
    };
    for (const Case& c : paths)
        EXPECT_EQ(TovixMatFileGenerator::scriptPath(QString::fromUtf8(c.mat)), QString::fromUtf8(c.script)) << c.mat;

    struct Literal
    {
        const char* name;
        const char* literal;
    };
    const Literal literals[] = {
        {"run.mat", "'run.mat'"},
        {"it's.mat", "'it''s.mat'"},
        {"a.mat'); delete('x", "'a.mat''); delete(''x'"},
        {"a.mat\n!rm x", ""},
    };
    for (const Literal& l : literals)
        EXPECT_EQ(TovixMatFileGenerator::matlabStringLiteral(QString::fromUtf8(l.name)), QString::fromUtf8(l.literal))
            << l.name;

    ASSERT_TRUE(tovixPlotterExportMatFile(settings.get(), path("it's;x.mat")));
    const std::string script = readFileBytes(path("it's;x.m").toStdString());
    EXPECT_NE(script.find("\r\nload('it''s;x.mat')\r\n"), std::string::npos) << script;
}

// Names without ".mat" write nothing; files that cannot be written are
// reported as errors naming them.
TEST_F(MatFileGenerator, FailuresAreReported)
{
    MessageCapture messages;
    EXPECT_FALSE(tovixPlotterExportMatFile(settings.get(), QString()));
    EXPECT_FALSE(tovixPlotterExportMatFile(settings.get(), path("data.MAT")));
    EXPECT_FALSE(QFile::exists(path("data.MAT")));
    EXPECT_EQ(messages.entries().size(), 0u) << messages.dump();

    EXPECT_FALSE(tovixPlotterExportMatFile(settings.get(), path("missing/data.mat")));
    EXPECT_TRUE(messages.contains("could not be written to " + path("missing/data.mat").toStdString(),
                                  TOVIX_MESSAGE_ERROR))
        << messages.dump();
    EXPECT_FALSE(QFile::exists(path("missing/data.m")));

    // The script's file is taken by a folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("busy.m")));
    EXPECT_FALSE(tovixPlotterExportMatFile(settings.get(), path("busy.mat")));
    EXPECT_TRUE(messages.contains("plotting script", TOVIX_MESSAGE_ERROR)) << messages.dump();
    // A name with a line break cannot be loaded by any script line.
    EXPECT_FALSE(tovixPlotterExportMatFile(settings.get(), path("two\nlines.mat")));
}

// Octave, a third reader, loads the exported file and runs the companion
// script.  Without any display: Octave's load gives every variable back
// (values bit for bit, shapes, non-ASCII texts), and the script, run with
// its graphics calls replaced by recording stand-ins, loads its data and
// hands each exported curve with its name to plot, then labels the figure.
// With a virtual display (xvfb-run), the script draws its figure for real
// and the figure is saved as a file.
TEST_F(MatFileGenerator, OctaveRunsTheScript)
{
    if (QStandardPaths::findExecutable(QStringLiteral("octave-cli")).isEmpty())
        GTEST_SKIP() << "octave-cli (Debian package octave) is not installed";
    TovixPlotterScenario* s = scenario(QStringLiteral("Sine \u00b0C"), TOVIX_PLOT_KIND_TIME, {sine, sine});
    s->setXLength(0.05f);
    s->setYLabel(QStringLiteral("Amplitude in \u00b5V"));
    ASSERT_TRUE(settings->setCurrentScenario(s));
    settings->setChannelLabel(1, QStringLiteral("Probe \u00b5 1"));
    runFrames(0, 40);
    const int n = settings->getBufferLength(TOVIX_PLOT_BUFFER_TIME);
    ASSERT_GT(n, 100);
    auto bytesOf = [n](const double* p) { return std::string(reinterpret_cast<const char*>(p), size_t(n) * 8); };
    const std::string curve0 = bytesOf(settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 0));
    const std::string curve1 = bytesOf(settings->getChannelBuffer(TOVIX_PLOT_BUFFER_TIME, 1));
    ASSERT_TRUE(tovixPlotterExportMatFile(settings.get(), path("octave.mat")));
    const std::string cd = "cd '" + dir.path().toStdString() + "' && ";
    const std::string octave = "octave-cli --no-gui --no-window-system --norc --quiet ";

    // Octave's own reader: names, classes, shapes, texts as UTF-8 bytes in
    // hex, numbers as bytes in files.
    writeFileBytes(path("read_back.m").toStdString(),
                   "d = load('octave.mat');\n"
                   "names = sort(fieldnames(d));\n"
                   "for i = 1:numel(names)\n"
                   "  v = d.(names{i});\n"
                   "  if ischar(v)\n"
                   "    printf('%s char %dx%d %s\\n', names{i}, rows(v), columns(v), sprintf('%02x', uint8(v)));\n"
                   "  else\n"
                   "    printf('%s %s %dx%d\\n', names{i}, class(v), rows(v), columns(v));\n"
                   "    f = fopen([names{i} '.octave'], 'w'); fwrite(f, v, 'double'); fclose(f);\n"
                   "  end\n"
                   "end\n");
    // Only what the script prints is compared: Octave may write notes of its
    // own to its error stream (some versions do while exiting), so it is
    // judged by its exit status and its errors are shown only on failure.
    std::string report;
    ASSERT_EQ(runCommand(cd + octave + "read_back.m 2>read_back_errors.txt", &report), 0)
        << report << readFileBytes(path("read_back_errors.txt").toStdString());
    // Octave keeps texts as UTF-8 bytes: the columns count bytes.
    auto text = [](const char* name, const QString& value) {
        const QByteArray bytes = value.toUtf8();
        return std::string(name) + " char 1x" + std::to_string(bytes.size()) + " " + bytes.toHex().toStdString() + "\n";
    };
    std::ostringstream expected;
    expected << "N_ch double 1x1\n"
             << text("name_0", QStringLiteral("pfSine")) << text("name_1", QStringLiteral("Probe \u00b5 1"))
             << text("tit", QStringLiteral("Sine \u00b0C")) << "vector_0 double " << n << "x1\n"
             << "vector_1 double " << n << "x1\n" << text("xlab", QStringLiteral("Time in seconds"))
             << "xmax double 1x1\n" << text("ylab", QStringLiteral("Amplitude in \u00b5V"));
    EXPECT_EQ(report, expected.str());
    EXPECT_EQ(readFileBytes(path("vector_0.octave").toStdString()), curve0);
    EXPECT_EQ(readFileBytes(path("vector_1.octave").toStdString()), curve1);
    EXPECT_EQ(readFileBytes(path("N_ch.octave").toStdString()), f64(2.0));
    EXPECT_EQ(readFileBytes(path("xmax.octave").toStdString()), f64(double(0.05f)));

    // The script with recording stand-ins for the graphics functions, which
    // need a display.  Each call appends a line (texts as given, numbers as
    // their size); plot also keeps its curve's bytes and the x range.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("standins")));
    writeFileBytes(path("standins/record_call.m").toStdString(),
                   "function record_call(name, varargin)\n"
                   "  f = fopen('calls.txt', 'a');\n"
                   "  fprintf(f, '%s', name);\n"
                   "  for i = 1:numel(varargin)\n"
                   "    if ischar(varargin{i})\n"
                   "      fprintf(f, ' ''%s''', varargin{i});\n"
                   "    else\n"
                   "      fprintf(f, ' %s', mat2str(size(varargin{i})));\n"
                   "    end\n"
                   "  end\n"
                   "  fprintf(f, '\\n');\n"
                   "  fclose(f);\n"
                   "end\n");
    for (const char* name : {"figure", "close", "hold", "legend", "grid", "xlabel", "ylabel", "title", "subplot",
                             "imagesc"})
        writeFileBytes(dir.filePath(QStringLiteral("standins/%1.m").arg(QLatin1String(name))).toStdString(),
                       std::string("function varargout = ") + name + "(varargin)\n  record_call('" + name +
                           "', varargin{:});\n  varargout = repmat({1}, 1, nargout);\nend\n");
    writeFileBytes(path("standins/plot.m").toStdString(),
                   "function varargout = plot(x, y, varargin)\n"
                   "  record_call('plot', x, y, varargin{:});\n"
                   "  k = numel(dir('plot_*_y.octave'));\n"
                   "  f = fopen(sprintf('plot_%d_y.octave', k), 'w'); fwrite(f, y, 'double'); fclose(f);\n"
                   "  f = fopen(sprintf('plot_%d_x.octave', k), 'w'); fwrite(f, [x(1) x(end)], 'double'); fclose(f);\n"
                   "  varargout = repmat({1}, 1, nargout);\n"
                   "end\n");
    std::string output;
    // The calls up to the script's end (Octave closes its figures again
    // when it exits).
    ASSERT_EQ(runCommand(cd + octave +
                             "--eval \"addpath([pwd '/standins']); run('octave.m'); "
                             "movefile('calls.txt', 'script_calls.txt')\" 2>&1",
                         &output),
              0)
        << output;
    std::ostringstream calls;
    calls << "close 'all'\nfigure\n";
    for (const char* label : {"pfSine", "Probe \u00b5 1"})
        calls << "plot [1 " << n << "] [" << n << " 1] 'DisplayName' '" << label
              << "' 'LineWidth' [1 1]\nhold 'on'\n";
    calls << "legend 'show'\ngrid 'on'\nxlabel 'Time in seconds'\nylabel 'Amplitude in \u00b5V'\n"
          << "title 'Sine \u00b0C'\n";
    EXPECT_EQ(readFileBytes(path("script_calls.txt").toStdString()), calls.str()) << output;
    EXPECT_EQ(readFileBytes(path("plot_0_y.octave").toStdString()), curve0);
    EXPECT_EQ(readFileBytes(path("plot_1_y.octave").toStdString()), curve1);
    EXPECT_EQ(readFileBytes(path("plot_1_x.octave").toStdString()), f64(0.0) + f64(double(0.05f)));

    // The figure drawn for real on a virtual display and saved (SVG: no
    // Ghostscript needed).  The script's figure is the current one.
    if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
    {
        std::printf("xvfb-run (Debian package xvfb) is not installed: the figure was not drawn.\n");
        return;
    }
    output.clear();
    EXPECT_EQ(runCommand(cd + "xvfb-run -a -s '-screen 0 1280x1024x24' octave-cli --no-gui --norc --quiet --eval "
                              "\"run('octave.m'); print(gcf, '-dsvg', 'octave_figure.svg')\" 2>&1",
                         &output),
              0)
        << output;
    const std::string svg = readFileBytes(path("octave_figure.svg").toStdString());
    EXPECT_NE(svg.find("<svg"), std::string::npos) << output;
    EXPECT_GT(svg.size(), 2000u) << output;
    // The title, with its non-ASCII character, is drawn as text.
    EXPECT_NE(svg.find("Sine \u00b0C"), std::string::npos) << output;
    const QString review = reviewPicture(QStringLiteral("octave_figure.svg"));
    if (!review.isEmpty())
    {
        QFile::remove(review);
        QFile::copy(path("octave_figure.svg"), review);
    }
}
