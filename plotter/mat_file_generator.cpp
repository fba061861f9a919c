// MAT-file (level 5) export of plot data and its MATLAB script.

#include "plotter/mat_file_generator.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/runtime/message.h"
#include "plotter/plot_signal.h"
#include "plotter/plot_view.h"
#include "plotter/plotter_scenario.h"
#include "plotter/plotter_settings.h"

namespace
{
// Data types of the level-5 format.
enum : int32_t
{
    miINT8 = 1,
    miINT32 = 5,
    miUINT32 = 6,
    miDOUBLE = 9,
    miMATRIX = 14,
    miUTF8 = 16,
    miUTF16 = 17
};
// Array classes.
enum : int32_t
{
    mxCHAR_CLASS = 4,
    mxDOUBLE_CLASS = 6
};

// Rounds a byte count up to the next multiple of 8, because each element must end on an 8-byte
// boundary for the next tag to be found. The integer division drops the remainder: 9 gives 16 / 8
// * 8 = 16, while 8 gives 15 / 8 * 8 = 8 and 0 stays 0.
int32_t padded8(int32_t n)
{
    return (n + 7) / 8 * 8;
}

void putInt32(QByteArray* out, int32_t value)
{
    // The header's "IM" marks little-endian; the writer runs on
    // little-endian hosts only.
    static_assert(sizeof(int32_t) == 4, "32-bit tags");
    out->append(reinterpret_cast<const char*>(&value), 4);
}

// Array flags, dimensions and the space-padded name: the 40 + L bytes after
// the element's own tag (sizes and layout of the export format).
void putMatrixHeader(QByteArray* out, int32_t arrayClass, int32_t rows, int32_t columns, const QByteArray& name)
{
    // Ten 32-bit words come before the name: tag and content of the flags, tag and content of the
    // dimensions, and the name's tag. That makes the 40 bytes that the callers count in their
    // element sizes, so a change here must be made in writeDoubleMatrix and writeCharArray as
    // well.
    putInt32(out, miUINT32);
    putInt32(out, 8);
    putInt32(out, arrayClass);
    putInt32(out, 0);
    putInt32(out, miINT32);
    putInt32(out, 8);
    putInt32(out, rows);
    putInt32(out, columns);
    putInt32(out, miINT8);
    putInt32(out, name.size());
    out->append(name);
    out->append(QByteArray(padded8(name.size()) - name.size(), ' '));
}
}  // namespace

TovixMatFileGenerator::TovixMatFileGenerator() : QObject(nullptr) {}

TovixMatFileGenerator::~TovixMatFileGenerator()
{
    // The result is dropped here, so a caller that must know whether the data reached the file
    // calls closeFile itself before destruction, as tovixPlotterExportMatFile does.
    closeFile();
}

bool TovixMatFileGenerator::openFile(const QString& fileName)
{
    closeFile();
    if (fileName.isEmpty() || !fileName.contains(QLatin1String(".mat")))
        return false;
    m_file = new QFile(fileName);
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        // m_file goes back to null so that closeFile, which tests only m_file before it uses
        // m_stream, does not touch a stream that was never created.
        delete m_file;
        m_file = nullptr;
        return false;
    }
    m_stream = new QDataStream(m_file);
    writeHeader();
    return true;
}

void TovixMatFileGenerator::writeHeader()
{
    if (m_stream == nullptr)
        return;
    QByteArray header(124, ' ');  // descriptive text and subsystem data offset
    header.append('\x00');
    header.append('\x01');  // version 0x0100, little-endian
    header.append('I');
    header.append('M');
    // writeRawData puts the bytes down unchanged, whereas QDataStream's operators would add a
    // length or convert to big-endian, its default byte order.
    m_stream->writeRawData(header.constData(), header.size());
}

void TovixMatFileGenerator::writeDoubleMatrix(const double* const* columns, int numColumns, int numRows,
                                              const QString& name)
{
    if (m_stream == nullptr || numColumns < 0 || numRows < 0)
        return;
    const QByteArray nameBytes = name.toUtf8();
    const int64_t dataBytes = int64_t(8) * numRows * numColumns;
    // 48 is the 40 header bytes of putMatrixHeader plus the 8-byte tag of the data; the element's
    // own tag is not counted. A 3 x 2 matrix named "matrix_0" has 48 + 8 + 48 = 104 bytes.
    const int64_t total = 48 + padded8(nameBytes.size()) + dataBytes;
    if (total > INT32_MAX)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "MAT export: %s is too large for a MAT-file of level 5.",
                             nameBytes.constData());
        return;
    }
    QByteArray element;
    putInt32(&element, miMATRIX);
    putInt32(&element, static_cast<int32_t>(total));
    putMatrixHeader(&element, mxDOUBLE_CLASS, numRows, numColumns, nameBytes);
    putInt32(&element, miDOUBLE);
    putInt32(&element, static_cast<int32_t>(dataBytes));
    m_stream->writeRawData(element.constData(), element.size());
    // Level 5 stores matrices column by column, so the columns go out one after another. Doubles
    // fill multiples of 8 bytes, hence no padding at the end.
    for (int c = 0; c < numColumns; c++)
        m_stream->writeRawData(reinterpret_cast<const char*>(columns[c]), 8 * numRows);
}

void TovixMatFileGenerator::writeDoubleVector(const double* values, int numRows, const QString& name)
{
    const double* columns[1] = {values};
    writeDoubleMatrix(columns, 1, numRows, name);
}

void TovixMatFileGenerator::writeCharArray(const QString& text, const QString& name)
{
    if (m_stream == nullptr)
        return;
    const QByteArray nameBytes = name.toUtf8();
    // ASCII texts as miUTF8, one byte a character.  Other texts as miUTF16:
    // readers that keep texts as bytes (Octave) cut a miUTF8 text at as many
    // bytes as the dimensions count characters, but convert UTF-16 whole;
    // the dimensions then count UTF-16 units, as the readers' char arrays
    // hold them.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    QByteArray textBytes;
    int32_t characters = 0;
    if (ascii)
    {
        // One byte a character holds here because each unit is below 0x80, where Latin-1 and UTF-8
        // agree. An empty text also takes this path and becomes a 1 x 0 array without data bytes.
        textBytes = text.toLatin1();
        characters = textBytes.size();
    }
    else
    {
        characters = text.size();
        for (const QChar c : text)
        {
            // Low byte first, as the file header announces. "µV" becomes B5 00 56 00: two
            // characters, four bytes, and four more zero bytes of padding.
            textBytes.append(static_cast<char>(c.unicode() & 0xff));
            textBytes.append(static_cast<char>(c.unicode() >> 8));
        }
    }
    const int32_t bytes = textBytes.size();
    QByteArray element;
    putInt32(&element, miMATRIX);
    // The element size includes the padding of name and text, while the text's own tag holds the
    // unpadded byte count; a reader needs both to find the end of the text and the next element.
    putInt32(&element, 48 + padded8(nameBytes.size()) + padded8(bytes));
    putMatrixHeader(&element, mxCHAR_CLASS, 1, characters, nameBytes);
    putInt32(&element, ascii ? miUTF8 : miUTF16);
    putInt32(&element, bytes);
    element.append(textBytes);
    element.append(QByteArray(padded8(bytes) - bytes, '\0'));
    m_stream->writeRawData(element.constData(), element.size());
}

bool TovixMatFileGenerator::closeFile()
{
    if (m_file == nullptr)
        return false;
    // The status is read before the stream is deleted, and the flush comes before the close so
    // that a write failing only when buffered bytes reach the disk is still caught. Each step is
    // combined with ok, so one failure keeps the result false while the clean-up runs to its end.
    bool ok = m_stream->status() == QDataStream::Ok;
    delete m_stream;
    m_stream = nullptr;
    ok = m_file->flush() && ok;
    m_file->close();
    ok = ok && m_file->error() == QFileDevice::NoError;
    delete m_file;
    m_file = nullptr;
    return ok;
}

QString TovixMatFileGenerator::scriptPath(const QString& matPath)
{
    // Only the file name changes: the script stays in the folder the user
    // chose, whatever the folders above it are called.
    const int slash = matPath.lastIndexOf(QLatin1Char('/'));
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path and left(0) adds no
    // folder. With "/a.mat/run.mat" only "run.mat" is changed, giving "/a.mat/run.m".
    QString name = matPath.mid(slash + 1);
    name.remove(QLatin1String(".mat"));
    return matPath.left(slash + 1) + name + QLatin1String(".m");
}

QString TovixMatFileGenerator::matlabStringLiteral(const QString& text)
{
    // A line break in the name would end the literal and let the rest of the name stand as script
    // text. A successful result has at least its two quotes, so the empty string can only mean
    // refusal.
    for (const QChar ch : text)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return QString();
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

bool TovixMatFileGenerator::writeScript(const QString& matPath, bool colorPlot)
{
    // Only the bare file name goes into load(), since script and data share a folder; the pair can
    // be moved elsewhere together without editing the script.
    const QString loadName = matPath.mid(matPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString literal = matlabStringLiteral(loadName);
    if (literal.isEmpty())
        return false;
    QStringList lines = {QStringLiteral("%% Reset"),
                         QStringLiteral("clear all"),
                         QStringLiteral("close all;"),
                         QStringLiteral("clc;"),
                         QString(),
                         QStringLiteral("%% Load data"),
                         // The functional form: the name is data, never code.
                         QStringLiteral("load(") + literal + QStringLiteral(")"),
                         QString(),
                         QStringLiteral("%% Create figure"),
                         QStringLiteral("figure"),
                         QString(),
                         QStringLiteral("% Check for any data"),
                         QStringLiteral("if N_ch > 0"),
                         QString()};
    // Both variants find their data by name: they loop ii from 0 to N_ch - 1 and build vector_ii,
    // matrix_ii and name_ii, so those names must match the export. The curve script sets legend,
    // labels and title after the if block, the colour script sets labels and title once per
    // subplot.
    if (!colorPlot)
        lines << QStringLiteral("   linew = 1.5;") << QString() << QStringLiteral("   % Create colors")
              << QStringLiteral("   colors = jet(N_ch);") << QString() << QStringLiteral("   % Create x - vector")
              << QStringLiteral("   x = linspace(0, xmax, size(eval(['vector_', num2str(0)]), 1));") << QString()
              << QStringLiteral("   % Plot data") << QStringLiteral("   for ii = 0:(N_ch - 1)")
              << QStringLiteral("      plot(x, eval(['vector_', num2str(ii)]), 'DisplayName', eval(['name_' "
                                "num2str(ii)]), 'LineWidth', linew); hold on;")
              << QStringLiteral("   end") << QString() << QStringLiteral("end") << QString()
              << QStringLiteral("% Add information") << QStringLiteral("legend('show');")
              << QStringLiteral("grid on;") << QStringLiteral("xlabel(xlab);") << QStringLiteral("ylabel(ylab);")
              << QStringLiteral("title(tit);");
    else
        lines << QStringLiteral("   % Create x / y - vector")
              << QStringLiteral("   x = linspace(0, xmax, size(eval(['matrix_', num2str(0)]), 1));")
              << QStringLiteral("   y = linspace(0, 1, size(eval(['matrix_', num2str(0)]), 2));") << QString()
              << QStringLiteral("   % Plot data") << QStringLiteral("   for ii = 0:(N_ch - 1)")
              << QStringLiteral("      subplot(N_ch, 1, ii + 1);")
              << QStringLiteral("      h = imagesc(y,x, eval(['matrix_', num2str(ii)])); hold on;") << QString()
              << QStringLiteral("      % Add information") << QStringLiteral("      xlabel(xlab);")
              << QStringLiteral("      ylabel(ylab);")
              << QStringLiteral("      title([tit eval(['name_' num2str(ii)])]);") << QStringLiteral("   end")
              << QStringLiteral("end");
    QByteArray text;
    for (const QString& line : lines)
        text += line.toUtf8() + "\r\n";
    QFile file(scriptPath(matPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

// ------------------------------------------------------------------ export

bool tovixPlotterExportMatFile(TovixPlotterSettings* settings, const QString& fileName, const QString& yLabel)
{
    if (fileName.isEmpty() || !fileName.contains(QLatin1String(".mat")))
        return false;
    const QByteArray nameText = fileName.toUtf8();
    TovixMatFileGenerator generator;
    if (!generator.openFile(fileName))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Plotter: the plot data could not be written to %s.",
                             nameText.constData());
        return false;
    }
    // The whole setting is compared, not a bit of it, so a window that mixes colour with curves is
    // exported as curves.
    const bool colorKind = settings->getPlotSetting() == TOVIX_PLOT_KIND_COLOR ||
                           settings->getPlotSetting() == TOVIX_PLOT_KIND_SPECTROGRAM;
    int exported = 0;
    int lastDomain = 0;
    std::vector<double> copy;
    const int numChannels = settings->getNumChannels();
    for (int c = 0; c < numChannels; c++)
    {
        if (!settings->isChannelActive(c))
            continue;
        const int domain = settings->getChannelDomain(c);
        if (!colorKind)
        {
            // Only channels with a curve buffer: colour-domain signals have
            // none here, track records are no doubles.
            const double* buffer = settings->getChannelBuffer(domain, c);
            const int n = settings->getBufferLength(domain);
            if (buffer == nullptr || n <= 0 || domain == TOVIX_PLOT_BUFFER_CIRCULAR)
                continue;
            copy.resize(static_cast<size_t>(n));
            tovixPlotCopyShared(copy.data(), buffer, copy.size());
            // The number counts exported channels, not window channels: if channel 0 is inactive
            // and 1 and 2 are written, they become vector_0 and vector_1, the unbroken run the
            // script loops over.
            generator.writeDoubleVector(copy.data(), n, QStringLiteral("vector_%1").arg(exported));
        }
        else
        {
            int rows = 0, columns = 0;
            settings->getColorDimensions(&rows, &columns);
            const double* matrix = settings->getChannelMatrix(c);
            if (matrix == nullptr || rows <= 0 || columns <= 0)
                continue;
            copy.resize(static_cast<size_t>(rows) * columns);
            tovixPlotCopyShared(copy.data(), matrix, copy.size());
            // Row j of the channel's matrix becomes column j of the MAT
            // matrix.
            QVector<const double*> table(rows);
            // With 3 rows of 4 columns the pointers are copy + 0, + 4 and + 8, and the call below
            // writes 3 MAT columns of 4 values, which is why rows is passed as its column count.
            for (int j = 0; j < rows; j++)
                table[j] = copy.data() + static_cast<size_t>(j) * columns;
            generator.writeDoubleMatrix(table.constData(), rows, columns, QStringLiteral("matrix_%1").arg(exported));
        }
        generator.writeCharArray(settings->getChannelLabel(c), QStringLiteral("name_%1").arg(exported));
        lastDomain = domain;
        exported++;
    }
    const double numExported = exported;
    generator.writeDoubleVector(&numExported, 1, QStringLiteral("N_ch"));
    // One x range and one x label serve the whole plot: those of the last exported channel's
    // domain, or of domain 0 when nothing was exported.
    const double xmax = settings->getXLength(lastDomain);
    generator.writeDoubleVector(&xmax, 1, QStringLiteral("xmax"));
    QString text = settings->getCurrentScenario() ? settings->getXLabel(lastDomain) : QString();
    generator.writeCharArray(text.isEmpty() ? QStringLiteral("XLabel") : text, QStringLiteral("xlab"));
    text = yLabel.isEmpty() ? settings->getYLabel() : yLabel;
    generator.writeCharArray(text.isEmpty() ? QStringLiteral("YLabel") : text, QStringLiteral("ylab"));
    const TovixPlotterScenario* scenario = settings->getCurrentScenario();
    text = scenario ? scenario->getName() : QString();
    generator.writeCharArray(text.isEmpty() ? QStringLiteral("Title") : text, QStringLiteral("tit"));
    if (!generator.closeFile())
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Plotter: the plot data could not be written to %s.",
                             nameText.constData());
        return false;
    }
    // With nothing exported the curve script is chosen, whose labels and title lie outside its
    // N_ch test.
    if (!TovixMatFileGenerator::writeScript(fileName, colorKind && exported > 0))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_ERROR, "Plotter: the plotting script for %s could not be written to %s.",
                             nameText.constData(), TovixMatFileGenerator::scriptPath(fileName).toUtf8().constData());
        return false;
    }
    return true;
}
