#ifndef TOVIX_EXO_EXO_ROUTE_H
#define TOVIX_EXO_EXO_ROUTE_H
// The route of the GPS map window as text: coordinate texts (decimal degrees
// or degrees, minutes and seconds with a hemisphere letter), great-circle
// distances between route points, and the route's CSV file.

#include <QByteArray>
#include <QString>
#include <QVector>

// One row of the route table as its cells hold it.
struct TovixExoRouteRow
{
    QString number;       // "#", 1-based
    QString latitude;     // coordinate text
    QString longitude;    // coordinate text
    QString distance;     // metres to the point of the row above
    QString description;  // free text
};

// A coordinate text is valid when it is a number, or degrees, minutes and
// seconds in the form the map writes ("43° 21' 0.0\" N") with an optional
// hemisphere letter N, E, S or W.
bool exoRouteCoordIsValid(const QString& text);
// Degrees of a coordinate text: with more than two blank-separated parts the
// first three, each without its last character, are degrees, minutes and
// seconds (0 where not numeric), negated when the last letter after the
// seconds' closing mark is S or W; else the
// whole text as a number (0 where not numeric).
double exoRouteCoordToDegrees(const QString& text);

// Great-circle distance in metres between two points given in degrees, on
// the sphere of the positioning module's mean earth radius.
double exoRouteDistance(double dLat1, double dLon1, double dLat2, double dLon2);
// The distance cell between two coordinate texts: 'g' with 6 digits.
QString exoRouteDistanceText(const QString& lat1, const QString& lon1, const QString& lat2, const QString& lon2);

// One exported line: the five cells, each quoted and followed by ';', then
// "\n". Cells starting with '=', '+', '-', '@', a tab or a carriage return
// get a leading "'" so that a spreadsheet keeps them as text.
QString exoRouteCsvLine(const TovixExoRouteRow& row);
// The rows of a CSV text: quoted or bare fields separated by ';', records by
// line ends outside quotes. Records whose latitude and longitude are not
// valid coordinate texts are skipped; missing fields are empty. The "'" that
// the export puts before a formula-leading cell is removed again.
QVector<TovixExoRouteRow> exoRouteCsvRows(const QString& text);

// Writes bytes to a file (truncated, or appended): 0, or -1 with a message
// "<what>: cannot open|write "<path>": <reason>" in *pError.
int exoWriteBytes(const QString& path, const QByteArray& bytes, bool bAppend, const char* pcWhat, QString* pError);
// Writes the rows to the file (truncated). 0 on success; else -1 and a
// message naming the file in *pError.
int exoRouteCsvWrite(const QString& path, const QVector<TovixExoRouteRow>& rows, QString* pError);
// Reads the rows of the file. 0 on success; else -1 and a message naming the
// file in *pError (the rows stay empty).
int exoRouteCsvRead(const QString& path, QVector<TovixExoRouteRow>* pRows, QString* pError);

#endif
