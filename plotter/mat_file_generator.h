#ifndef TOVIX_PLOTTER_MAT_FILE_GENERATOR_H
#define TOVIX_PLOTTER_MAT_FILE_GENERATOR_H

// Export of plot data as a MAT-file of level 5 (uncompressed, little-endian,
// every tag 8 bytes) and the MATLAB script beside it that loads the file and
// draws the plot again.
//
// The file holds, in this order: per exported channel "vector_<i>" (N x 1)
// or "matrix_<i>" (columns x rows of the channel's matrix) and "name_<i>"
// (its label), then "N_ch", "xmax", "xlab", "ylab" and "tit".  ASCII texts
// are stored as miUTF8 (one byte a character); other texts as miUTF16 with
// the dimensions counting UTF-16 units, so labels such as "µV" or "°" come
// back as written in every reader, also in those that keep texts as bytes.
//
// GUI thread only.  The channel buffers the capture fills are copied under
// the plot mutex (in short pieces) before they are written.

#include <QObject>
#include <QString>

class QDataStream;
class QFile;
class TovixPlotterSettings;

class TovixMatFileGenerator : public QObject
{
public:
    TovixMatFileGenerator();
    ~TovixMatFileGenerator() override;

    // Opens (truncates) the file and writes the header when the name is not
    // empty and contains ".mat"; false otherwise or when the file cannot be
    // opened (then every later write does nothing).
    bool openFile(const QString& fileName);
    // The 128 header bytes (nothing without an open file).
    void writeHeader();
    // One double element R x C from a table of C columns of R values each.
    void writeDoubleMatrix(const double* const* columns, int numColumns, int numRows, const QString& name);
    // One double element R x 1.
    void writeDoubleVector(const double* values, int numRows, const QString& name);
    // One char element 1 x (characters of text).
    void writeCharArray(const QString& text, const QString& name);
    // Flushes and closes the file; false when any write or the close failed
    // (or no file was open).
    bool closeFile();

    // The script beside the MAT file (see scriptPath); false when it cannot
    // be written or the MAT file's name cannot be put into a MATLAB string.
    static bool writeScript(const QString& matPath, bool colorPlot);
    // The script's path: in the MAT file's folder, its file name with every
    // ".mat" removed and ".m" appended ("run1.mat" gives "run1.m",
    // "results.mat.txt" gives "results.txt.m").
    static QString scriptPath(const QString& matPath);
    // The MATLAB string literal of a file name: in single quotes, quotes
    // doubled; empty when the name holds a control character (no literal
    // can carry it on one line).
    static QString matlabStringLiteral(const QString& text);

private:
    QFile* m_file = nullptr;
    QDataStream* m_stream = nullptr;
};

// Writes the current scenario of a plotter window to fileName (a name that
// contains ".mat") and the script beside it.  "ylab" is yLabel, the label a
// view shows on its value axis; empty: the scenario's y label.  Failures are
// reported as errors naming the file; the result says whether both files
// were written.
bool tovixPlotterExportMatFile(TovixPlotterSettings* settings, const QString& fileName,
                               const QString& yLabel = QString());

#endif
