#ifndef TOVIX_EXO_EXO_ROUTE_TABLE_H
#define TOVIX_EXO_EXO_ROUTE_TABLE_H
// The page "Path" of the GPS map window: the route as a table of coordinates
// kept in step with the custom path of the map, CSV export and import.

#include "exo/exo_route.h"

#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

// The map's custom path as the table sees it ("mainMap" of the map scene).
class TovixExoRouteMap
{
public:
    virtual ~TovixExoRouteMap() = default;
    // (latitude, longitude, index): index -1 appends; ("remove"|"add",
    // invalid, row) removes the point or inserts (0, 0) at row.
    virtual void alterCoord(const QVariant& first, const QVariant& second, int iIndex) = 0;
    virtual void resetCustomPath() = 0;
};

class TovixExoRouteTable : public QWidget
{
    Q_OBJECT
public:
    enum ImportMode
    {
        ImportAppend,
        ImportOverwrite
    };

    explicit TovixExoRouteTable(QWidget* parent = nullptr);
    // The map the table drives; null while the map scene has no "mainMap".
    void setMap(TovixExoRouteMap* pMap) { m_pMap = pMap; }
    QTableWidget* table() const { return m_pTable; }
    QString statusText() const;
    // The coordinate rows (all rows but the entry row).
    QVector<TovixExoRouteRow> rows() const;

    // Writes the rows to the file; 0, or -1 with the message naming the file
    // (the status returns to "Status: Displaying" either way).
    int exportTableTo(const QString& path, QString* pError);
    // Reads the file's rows into the table (append before the entry row, or
    // reset path and table first); 0, or -1 with the message.
    int importTableFrom(const QString& path, ImportMode eMode, QString* pError);

public slots:
    void alterCoord(int iRow, int iColumn);
    void editRow(int iRow, int iColumn);
    void resetCustomPath();
    void clearTable();
    void updatePath(QString path);
    void exportTableToCsv();
    void importTableFromCsv();

private:
    QString cellText(int iRow, int iColumn) const;
    void setCell(int iRow, int iColumn, const QString& text);
    void setEntryRow(int iRow);
    void fillRow(int iRow, const TovixExoRouteRow& row);
    void updateDistance(int iRow);
    void setStatus(const char* pcText);

    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pClear = nullptr;
    QPushButton* m_pExport = nullptr;
    QPushButton* m_pImport = nullptr;
    QLabel* m_pStatus = nullptr;
    TovixExoRouteMap* m_pMap = nullptr;
};

#endif
