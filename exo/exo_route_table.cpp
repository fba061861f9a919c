// The route table of the GPS map window.

#include "exo/exo_route_table.h"

#include "core/runtime/message.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{

// The distance, remove and add columns have names; number, latitude, longitude and description are
// written as the literals 0, 1, 2 and 4. Moving or inserting a column means changing those
// literals, the header labels and the order used in rows() together.
const int kRouteColumns = 7;
const int kRouteColDistance = 3;
const int kRouteColRemove = 5;
const int kRouteColAdd = 6;

}  // namespace

// The table starts with one row, the entry row. The last row keeps that role from then on: it
// stands for no route point yet, and typing into it makes one. The other methods count on this row
// being there.
TovixExoRouteTable::TovixExoRouteTable(QWidget* parent) : QWidget(parent)
{
    m_pTable = new QTableWidget(1, kRouteColumns, this);
    m_pTable->setHorizontalHeaderLabels({tr("#"), tr("Latitude"), tr("Longitude"), tr("Distance to above"),
                                         tr("Description"), tr("Remove"), tr("Add")});
    m_pTable->verticalHeader()->setVisible(false);
    // Coordinates and distances always readable; the description takes the rest.
    m_pTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTable->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    setEntryRow(0);
    m_pClear = new QPushButton(tr("Clear Table"), this);
    m_pExport = new QPushButton(tr("Export to CSV"), this);
    m_pImport = new QPushButton(tr("Import from CSV"), this);
    m_pStatus = new QLabel(this);
    setStatus("Status: Displaying");

    QHBoxLayout* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pClear);
    pButtons->addWidget(m_pExport);
    pButtons->addWidget(m_pImport);
    pButtons->addWidget(m_pStatus, 1);
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTable, 1);
    pLayout->addLayout(pButtons);

    // Connected only after the entry row is filled: cellChanged also fires for changes made by
    // code, so an earlier connection would run alterCoord during construction and turn the blank
    // row into a point.
    connect(m_pTable, &QTableWidget::cellChanged, this, &TovixExoRouteTable::alterCoord);
    connect(m_pTable, &QTableWidget::cellClicked, this, &TovixExoRouteTable::editRow);
    connect(m_pClear, &QPushButton::clicked, this, &TovixExoRouteTable::clearTable);
    connect(m_pExport, &QPushButton::clicked, this, &TovixExoRouteTable::exportTableToCsv);
    connect(m_pImport, &QPushButton::clicked, this, &TovixExoRouteTable::importTableFromCsv);
}

QString TovixExoRouteTable::statusText() const
{
    return m_pStatus->text();
}

// The text is looked up for translation at run time, so callers pass the untranslated source text.
void TovixExoRouteTable::setStatus(const char* pcText)
{
    m_pStatus->setText(tr(pcText));
}

QString TovixExoRouteTable::cellText(int iRow, int iColumn) const
{
    const QTableWidgetItem* pItem = m_pTable->item(iRow, iColumn);
    return pItem ? pItem->text() : QString();
}

// A cell has no item until one is set, for example after insertRow; a new item then belongs to the
// table. Writes emit cellChanged, so the slots that get here hold a QSignalBlocker; without it
// alterCoord would call itself through its own writes.
void TovixExoRouteTable::setCell(int iRow, int iColumn, const QString& text)
{
    QTableWidgetItem* pItem = m_pTable->item(iRow, iColumn);
    if (pItem)
        pItem->setText(text);
    else
        m_pTable->setItem(iRow, iColumn, new QTableWidgetItem(text));
}

// Blanks columns 1 to 6 because the row may have held a point: setRowCount(1) in resetCustomPath
// keeps the old texts of row 0, "delete row" and "add row above" among them.
void TovixExoRouteTable::setEntryRow(int iRow)
{
    setCell(iRow, 0, QString::number(iRow + 1));
    for (int c = 1; c < kRouteColumns; ++c)
        setCell(iRow, c, QString());
}

void TovixExoRouteTable::fillRow(int iRow, const TovixExoRouteRow& row)
{
    setCell(iRow, 0, row.number);
    setCell(iRow, 1, row.latitude);
    setCell(iRow, 2, row.longitude);
    setCell(iRow, kRouteColDistance, row.distance);
    setCell(iRow, 4, row.description);
    setCell(iRow, kRouteColRemove, tr("delete row"));
    setCell(iRow, kRouteColAdd, tr("add row above"));
}

// "0" in row 0 and in the entry row, else the metres from the row above.
void TovixExoRouteTable::updateDistance(int iRow)
{
    if (iRow < 0 || iRow >= m_pTable->rowCount())
        return;
    QString text = QStringLiteral("0");
    // With four rows, only rows 1 and 2 get a measured distance.
    if (iRow > 0 && iRow < m_pTable->rowCount() - 1)
        text = exoRouteDistanceText(cellText(iRow - 1, 1), cellText(iRow - 1, 2), cellText(iRow, 1),
                                    cellText(iRow, 2));
    setCell(iRow, kRouteColDistance, text);
}

QVector<TovixExoRouteRow> TovixExoRouteTable::rows() const
{
    QVector<TovixExoRouteRow> rows;
    // Stops one short of the last row, so a table with just the entry row gives an empty vector.
    for (int r = 0; r + 1 < m_pTable->rowCount(); ++r)
        rows.append({cellText(r, 0), cellText(r, 1), cellText(r, 2), cellText(r, 3), cellText(r, 4)});
    return rows;
}

// Runs after an edit in any cell. The column is ignored, so a changed description also checks the
// coordinates again and hands them to the map.
void TovixExoRouteTable::alterCoord(int iRow, int /*iColumn*/)
{
    const QSignalBlocker blocker(m_pTable);
    QString lat = cellText(iRow, 1);
    QString lon = cellText(iRow, 2);
    int iIndex = iRow;
    // An edit in the entry row turns it into a point and puts a fresh entry row below. With three
    // rows, an edit in row 2 leaves row 2 as the new point and row 3 blank with the number 4.
    // Index -1 has the map append the point instead of changing one.
    if (iRow == m_pTable->rowCount() - 1)
    {
        m_pTable->insertRow(iRow + 1);
        setEntryRow(iRow + 1);
        setCell(iRow, kRouteColRemove, tr("delete row"));
        setCell(iRow, kRouteColAdd, tr("add row above"));
        iIndex = -1;
    }
    // The replacement goes into both the cell and the local copy, so the table and the map get the
    // same value.
    if (!exoRouteCoordIsValid(lat))
    {
        lat = QStringLiteral("0");
        setCell(iRow, 1, lat);
    }
    if (!exoRouteCoordIsValid(lon))
    {
        lon = QStringLiteral("0");
        setCell(iRow, 2, lon);
    }
    updateDistance(iRow);
    // The point below measures its distance from this row, so it changes too. With four rows, an
    // edit in row 1 updates row 2 (3 < 4); an edit in row 2 stops here (4 < 4 fails), since row 3
    // is the entry row.
    if (iRow + 2 < m_pTable->rowCount())
        updateDistance(iRow + 1);
    if (m_pMap && !lat.isEmpty() && !lon.isEmpty())
        m_pMap->alterCoord(exoRouteCoordToDegrees(lat), exoRouteCoordToDegrees(lon), iIndex);
}

void TovixExoRouteTable::editRow(int iRow, int iColumn)
{
    // Clicks in the entry row do nothing, so it can't be removed.
    if (iRow < 0 || iRow >= m_pTable->rowCount() - 1)
        return;
    const QSignalBlocker blocker(m_pTable);
    if (iColumn == kRouteColRemove)
    {
        m_pTable->removeRow(iRow);
        // The row that was below now sits at iRow and has a new neighbour above. If it is the
        // entry row, it gets "0".
        updateDistance(iRow);
        if (m_pMap)
            m_pMap->alterCoord(QStringLiteral("remove"), QVariant(), iRow);
    }
    else if (iColumn == kRouteColAdd)
    {
        m_pTable->insertRow(iRow);
        fillRow(iRow, {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QString(), QString()});
        updateDistance(iRow);
        // The row pushed down now measures from the new point at (0, 0), which the map inserts at
        // the same index.
        updateDistance(iRow + 1);
        if (m_pMap)
            m_pMap->alterCoord(QStringLiteral("add"), QVariant(), iRow);
    }
    else
        return;
    // Rows above iRow keep their numbers. The loop covers the entry row and also replaces the
    // provisional "1" of an added row.
    for (int r = iRow; r < m_pTable->rowCount(); ++r)
        setCell(r, 0, QString::number(r + 1));
}

void TovixExoRouteTable::resetCustomPath()
{
    const QSignalBlocker blocker(m_pTable);
    // Without a map the table keeps its rows as well.
    if (!m_pMap)
        return;
    m_pMap->resetCustomPath();
    m_pTable->setRowCount(1);
    setEntryRow(0);
}

void TovixExoRouteTable::clearTable()
{
    resetCustomPath();
}

// Rebuilds the table from the map's path text and doesn't call the map back. For "A, B, 0m,C, D,
// 0m" the split gives "A, B," and "C, D, 0m"; removing " 0m" leaves "C, D,", and each part then
// splits into a latitude and a longitude with a trailing comma.
void TovixExoRouteTable::updatePath(QString path)
{
    const QSignalBlocker blocker(m_pTable);
    QStringList parts = path.split(QStringLiteral(" 0m,"));
    parts.removeAll(QStringLiteral("0m"));
    const int n = parts.size();
    m_pTable->setRowCount(n + 1);
    setEntryRow(n);
    for (int i = 0; i < n; ++i)
    {
        QString part = parts[i];
        part.remove(QStringLiteral(" 0m"));
        const QStringList pieces = part.split(QStringLiteral(", "));
        const QString lat = pieces.value(0);
        // Cuts that trailing comma. A part without a second piece gives an empty longitude, and
        // qMax keeps the length from becoming -1.
        const QString lon = pieces.value(1).left(qMax(0, pieces.value(1).size() - 1));
        fillRow(i, {QString::number(i + 1), lat, lon, QString(), QString()});
        updateDistance(i);
    }
}

int TovixExoRouteTable::exportTableTo(const QString& path, QString* pError)
{
    const int iResult = exoRouteCsvWrite(path, rows(), pError);
    setStatus("Status: Displaying");
    return iResult;
}

int TovixExoRouteTable::importTableFrom(const QString& path, ImportMode eMode, QString* pError)
{
    const QSignalBlocker blocker(m_pTable);
    QVector<TovixExoRouteRow> fileRows;
    // The file is read before the table or the path is touched, so a failed read leaves both as
    // they were.
    if (exoRouteCsvRead(path, &fileRows, pError) != 0)
        return -1;
    int iPos = 0;
    if (m_pTable->rowCount() >= 2)
    {
        if (eMode == ImportOverwrite)
            resetCustomPath();
        // Appending to four rows starts at 3: two file rows land at 3 and 4, the entry row moves
        // to 5 and is numbered 6 after the loop.
        iPos = eMode == ImportAppend ? m_pTable->rowCount() - 1 : 0;
    }
    for (const TovixExoRouteRow& row : fileRows)
    {
        m_pTable->insertRow(iPos);
        fillRow(iPos, row);
        if (m_pMap)
            m_pMap->alterCoord(exoRouteCoordToDegrees(row.latitude), exoRouteCoordToDegrees(row.longitude), -1);
        ++iPos;
    }
    setCell(m_pTable->rowCount() - 1, 0, QString::number(iPos + 1));
    setStatus("Status: Displaying");
    return 0;
}

void TovixExoRouteTable::exportTableToCsv()
{
    if (m_pTable->rowCount() <= 1)
    {
        QMessageBox::information(this, tr("Export"), tr("The table doesn't contain any coordinates"));
        return;
    }
    setStatus("Status: Exporting to CSV");
    const QString path =
        QFileDialog::getSaveFileName(this, tr("DialogTitle"), QStringLiteral("path_export.csv"), tr("CSV files (.csv)"));
    if (path.isEmpty())
    {
        setStatus("Status: Displaying");
        return;
    }
    QString error;
    if (exportTableTo(path, &error) != 0)
        TovixAlgCoreMessage(error.toUtf8().constData(), 2);
}

void TovixExoRouteTable::importTableFromCsv()
{
    ImportMode eMode = ImportAppend;
    if (m_pTable->rowCount() >= 2)
    {
        QMessageBox box(this);
        box.setText(tr("The table already contains coordinate entries."));
        box.setInformativeText(tr("Do you still want to import data?"));
        QPushButton* pAppend = box.addButton(tr("Append"), QMessageBox::AcceptRole);
        QPushButton* pOverwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
        box.addButton(tr("Cancel"), QMessageBox::RejectRole);
        box.exec();
        // Append and Overwrite share the accept role, so the clicked button decides, not the
        // result of exec. Any other way out leaves the table alone.
        if (box.clickedButton() == pOverwrite)
            eMode = ImportOverwrite;
        else if (box.clickedButton() != pAppend)
            return;
    }
    setStatus("Status: Importing from CSV");
    const QString path = QFileDialog::getOpenFileName(this, tr("Select path file"), QString(), tr("CSV files (*.csv)"));
    QString error;
    if (path.isEmpty() || importTableFrom(path, eMode, &error) != 0)
    {
        if (!error.isEmpty())
            TovixAlgCoreMessage(error.toUtf8().constData(), 2);
        QMessageBox::warning(this, tr("Import"), tr("The File couldn't be opened"));
    }
}
