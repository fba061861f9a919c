/*
 * Shows an IOSignalMapper as a matrix, outputs as rows and inputs as columns, and writes edits
 * straight back to it. A click on a cell opens a pop-up or toggles the cell; the pop-up signals
 * its cell, which adds its row and column and signals the page, which updates the mapper. A click
 * on a group header goes to the page too, which stores the group flag and broadcasts the resulting
 * state to the cells, where the addressed one greys or restores its gain text. Headers and cells
 * keep their own copy of the state, and showEvent brings the headers back in line with the mapper.
 */
#include "gui/io/io_signal_mapper_gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

#include <cmath>

#include "app/layout/gui_layout_settings.h"
#include "io/io_signal_mapper.h"

namespace
{

const char* const kSignalMapperInfoPage = "qrc:/res/gui_pc_io_signalmapper.html";
// Starts with a semicolon because it is appended directly to a background-color value and has to
// end that property first.
const char* const kBorder = "; border:1px solid; border-color: gray";

// Amplitude gain to decibels: 1.0 gives 0, 10 gives 20 and 0.5 gives about -6.02. A gain of 0
// gives minus infinity.
double toDb(double dGain) { return 20.0 * std::log10(dGain); }

// The channel counts (rows: outputs, columns: inputs), channels per group
// and group names of both sides of a mapper.
struct MapperSides
{
    int R;
    int C;
    // These members are references, so a MapperSides must not outlive the lists it refers to.
    const std::vector<int>& colCounts;
    const std::vector<int>& rowCounts;
    const QStringList& colNames;
    const QStringList& rowNames;
};

// Initialised by position, in the order of the struct's fields. The count lists share one type, as
// do the name lists, so swapping the input and output side of a pair would compile and only show
// up as a wrong matrix.
MapperSides sidesOf(const IOSignalMapper* pMapper)
{
    return {pMapper->numChannelsOut(),      pMapper->numChannelsIn(), pMapper->channelsPerGroupIn(),
            pMapper->channelsPerGroupOut(), pMapper->groupNamesIn(),  pMapper->groupNamesOut()};
}

} // namespace

// ------------------------------------------------------------------ pop-up

IOSignalMapperOptions::IOSignalMapperOptions(bool bActive, float fGain, int iRow, int iColumn, const QString& qTitle)
    : QFrame(nullptr), m_iRow(iRow), m_iColumn(iColumn), m_fGain(fGain)
{
    // A pop-up window without a parent: no Qt parent deletes it, so the cell that opened it has
    // to.
    setWindowFlags(Qt::Popup);
    setLineWidth(3);
    setFrameShape(QFrame::WinPanel);
    setFrameShadow(QFrame::Raised);
    QGridLayout* pGrid = new QGridLayout(this);
    m_pTitle = new QLabel(qTitle, this);
    pGrid->addWidget(m_pTitle, 0, 0, 1, 4);
    m_pActive = new QCheckBox(tr("Active"), this);
    m_pActive->setChecked(bActive);
    pGrid->addWidget(m_pActive, 1, 0);
    m_pGain = new QDoubleSpinBox(this);
    m_pGain->setMinimumWidth(75);
    m_pGain->setMaximumWidth(75);
    pGrid->addWidget(m_pGain, 1, 1);
    m_pScale = new QComboBox(this);
    m_pScale->addItem(tr("dB scale"));
    m_pScale->addItem(tr("linear scale"));
    m_pScale->setCurrentIndex(0);
    pGrid->addWidget(m_pScale, 1, 2);
    m_pClose = new QPushButton(tr("Close"), this);
    pGrid->addWidget(m_pClose, 1, 3);
    connect(m_pScale, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IOSignalMapperOptions::onScaleChange);
    connect(m_pClose, &QPushButton::clicked, this, &IOSignalMapperOptions::buttonClicked);

    // The scale box was set to entry 0 before its slot could matter, so range, decimals, suffix
    // and value are set up by this direct call.
    onScaleChange();
    const QPoint at = QCursor::pos() + QPoint(10, 10);
    setGeometry(at.x(), at.y(), 200, 10);
    show();
    // Connected only after the initial values are in place, so that opening the pop-up reports no
    // change to the cell.
    connect(m_pActive, &QCheckBox::stateChanged, this, &IOSignalMapperOptions::onCbStateChange);
    connect(m_pGain, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &IOSignalMapperOptions::onSbValueChange);
}

void IOSignalMapperOptions::onCbStateChange() { emit signalNewCbState(m_pActive->isChecked()); }

// The value changes a scale switch makes itself (the selected scale and the
// mode flag disagree until the switch is done) change no gain.
void IOSignalMapperOptions::onSbValueChange()
{
    const bool bDbSelected = m_pScale->currentIndex() == 0;
    float fGain;
    // Inverse of toDb: -6 dB gives about 0.501 and 20 dB gives 10.
    if (bDbSelected && m_bDbMode)
        fGain = static_cast<float>(std::pow(10.0, m_pGain->value() / 20.0));
    else if (!bDbSelected && !m_bDbMode)
        fGain = static_cast<float>(m_pGain->value());
    else
        return;
    m_fGain = fGain;
    emit signalNewSbState(fGain);
}

void IOSignalMapperOptions::buttonClicked() { emit closeOptions(); }

// Shows m_fGain in the chosen scale. Range and decimals come before the value, since the spin box
// clamps and rounds whatever it is given to the settings in force. The mode flag comes last: until
// then it disagrees with the selected scale, so onSbValueChange drops the signals raised here and
// switching back and forth adds no rounding error to the gain.
void IOSignalMapperOptions::onScaleChange()
{
    if (m_pScale->currentIndex() == 0)
    {
        m_pGain->setRange(-300.0, 200.0);
        m_pGain->setDecimals(4);
        m_pGain->setSingleStep(1.0);
        m_pGain->setSuffix(QStringLiteral(" dB"));
        m_pGain->setValue(toDb(static_cast<double>(m_fGain)));
        m_bDbMode = true;
    }
    else
    {
        // This range equals -180 to 140 dB, narrower than the decibel range. A gain outside it is
        // shown clamped after a switch, while m_fGain keeps its value until the user edits the
        // number.
        m_pGain->setRange(1e-9, 10000000.0);
        m_pGain->setDecimals(10);
        m_pGain->setSingleStep(0.1);
        m_pGain->setSuffix(QString());
        m_pGain->setValue(static_cast<double>(m_fGain));
        m_bDbMode = false;
    }
}

void IOSignalMapperOptions::focusOutEvent(QFocusEvent* pEvent)
{
    pEvent->accept();
    emit closeOptions();
}

// -------------------------------------------------------------------- cell

IOSignalMapperCellElement::IOSignalMapperCellElement(bool bActive, float fGain, int iRow, int iColumn,
                                                     const QString& qColumnGroup, int iColumnInGroup,
                                                     const QString& qRowGroup, int iRowInGroup, bool bStripe,
                                                     bool bVisible, QWidget* pParent)
    : IOSignalMapperHoverElement(pParent), m_qColumnGroup(qColumnGroup), m_qRowGroup(qRowGroup),
      m_iRowInGroup(iRowInGroup), m_iColumnInGroup(iColumnInGroup), m_bStripe(bStripe), m_iRow(iRow),
      m_iColumn(iColumn), m_bActive(bActive), m_fGain(fGain)
{
    setFixedSize(100, 20);
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pGainLabel = new QLabel(gainText(fGain), this);
    m_pGainLabel->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(m_pGainLabel);
    setToolTip(titleText());
    setMouseTracking(true);
    // A plain QWidget subclass paints no style sheet background without this attribute, and the
    // cell's state colour would not appear.
    setAttribute(Qt::WA_StyledBackground, true);
    restyle();
    setVisible(bVisible);
}

IOSignalMapperCellElement::~IOSignalMapperCellElement()
{
    // The pop-up has no parent, so an open one must be deleted here. Disconnecting first keeps its
    // signals from reaching a cell that is being destroyed.
    if (m_pOptions)
    {
        disconnect(m_pOptions.data(), nullptr, this, nullptr);
        delete m_pOptions.data();
    }
}

// Column side first, with indices counted from 0 inside their groups: channel 2 of group "A"
// against channel 0 of group "B" reads "A 2 - B 0". The names are joined on after arg() has run,
// so a percent sign in a name is left alone.
QString IOSignalMapperCellElement::titleText() const
{
    return m_qColumnGroup + QStringLiteral(" %1").arg(m_iColumnInGroup) + QStringLiteral(" - ") + m_qRowGroup +
           QStringLiteral(" %1").arg(m_iRowInGroup);
}

// Two decimals: a gain of 1.0 reads "0.00 dB" and 0.5 reads "-6.02 dB".
QString IOSignalMapperCellElement::gainText(float fGain)
{
    return QStringLiteral("%1 dB").arg(toDb(static_cast<double>(fGain)), 0, 'f', 2);
}

// An active cell is green whether striped or not; the stripe only chooses between the two inactive
// colour pairs. The gradient runs from y 1 to y 0, so stop 0 is the bottom edge.
QString IOSignalMapperCellElement::styleFor(bool bHover, bool bActive, bool bStripe)
{
    const char* pcLow;
    const char* pcHigh;
    QString head;
    if (bActive)
    {
        head = QStringLiteral("background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,          ");
        pcLow = "#61A375";
        pcHigh = "#B3D5BC";
    }
    else if (bStripe)
    {
        head = QStringLiteral("background-color:  qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,             ");
        pcLow = "#B7CBD8";
        pcHigh = "#EFEFEF";
    }
    else
    {
        head = QStringLiteral("background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,             ");
        pcLow = "#D4D4D4";
        pcHigh = "#FFFFFF";
    }
    // Hovering turns the gradient upside down and keeps the colours, so the state stays readable
    // under the pointer.
    if (bHover)
        std::swap(pcLow, pcHigh);
    return head + QStringLiteral("stop: 0 %1, stop: 1 %2)").arg(QLatin1String(pcLow), QLatin1String(pcHigh)) +
           QLatin1String(kBorder);
}

void IOSignalMapperCellElement::restyle() { setStyleSheet(styleFor(m_bHover, m_bActive, m_bStripe)); }

// The cell keeps its own copy of the flag next to the mapper's, because the colour, the next
// pop-up and the next toggle are all taken from m_bActive.
void IOSignalMapperCellElement::onCbStateChange(bool bActive)
{
    emit signalNewCbState(bActive, m_iRow, m_iColumn);
    m_bActive = bActive;
    restyle();
}

void IOSignalMapperCellElement::onSbValueChange(float fGain)
{
    emit signalNewSbState(fGain, m_iRow, m_iColumn);
    m_pGainLabel->setText(gainText(fGain));
    // Kept for the next pop-up, which starts from this value and not from the rounded label text.
    m_fGain = fGain;
}

// Also called from the pop-up's own signal (its button or its focus loss):
// the pop-up goes once control has left it.
void IOSignalMapperCellElement::closeOptions()
{
    if (!m_pOptions)
        return;
    IOSignalMapperOptions* p = m_pOptions.data();
    // The pointer is cleared and the signals are cut before hide(), because hiding can take the
    // focus away and make the pop-up ask to be closed again. deleteLater is needed since the
    // request may come from inside one of the pop-up's own handlers.
    m_pOptions = nullptr;
    disconnect(p, nullptr, this, nullptr);
    p->hide();
    p->deleteLater();
}

// The page broadcasts to its cells, so a cell has to pick out its own position. Only the gain text
// is greyed: m_bActive and the background stay as they are, and the cell can still be edited while
// its group is off.
void IOSignalMapperCellElement::onNewGeneralActiveState(bool bActive, int iRow, int iColumn)
{
    if (iRow != m_iRow || iColumn != m_iColumn)
        return;
    m_pGainLabel->setEnabled(bActive);
}

void IOSignalMapperCellElement::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::LeftButton)
    {
        // Drops a pop-up that is still open, so a cell has at most one and m_pOptions doesn't lose
        // track of a window without a parent.
        closeOptions();
        m_pOptions =
            new IOSignalMapperOptions(m_bActive, m_fGain, m_iRow, m_iColumn, titleText() + QStringLiteral(" : "));
        connect(m_pOptions.data(), &IOSignalMapperOptions::closeOptions, this,
                &IOSignalMapperCellElement::closeOptions);
        connect(m_pOptions.data(), &IOSignalMapperOptions::signalNewCbState, this,
                &IOSignalMapperCellElement::onCbStateChange);
        connect(m_pOptions.data(), &IOSignalMapperOptions::signalNewSbState, this,
                &IOSignalMapperCellElement::onSbValueChange);
    }
    else
    {
        // Any button other than the left one toggles the cell directly, with the same effect as
        // the pop-up's check box.
        emit signalNewCbState(!m_bActive, m_iRow, m_iColumn);
        m_bActive = !m_bActive;
        restyle();
    }
    pEvent->accept();
}

// Shared by cells and headers: the base only records the hover flag, and restyle of the concrete
// class turns it into colours.
void IOSignalMapperHoverElement::enterEvent(QEvent*)
{
    m_bHover = true;
    restyle();
}

void IOSignalMapperHoverElement::leaveEvent(QEvent*)
{
    m_bHover = false;
    restyle();
}

// ------------------------------------------------------------------ header

IOSignalMapperHeadElement::IOSignalMapperHeadElement(const QString& qText, int iRowStart, int iRowEnd, int iColStart,
                                                     int iColEnd, int iGroup, bool bActive, bool bColumnHeader,
                                                     QWidget* pParent)
    : IOSignalMapperHoverElement(pParent), m_iRowStart(iRowStart), m_iRowEnd(iRowEnd), m_iColStart(iColStart),
      m_iColEnd(iColEnd), m_iGroup(iGroup), m_bActive(bActive), m_bColumnHeader(bColumnHeader), m_qText(qText)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pName = new QLabel(qText, this);
    m_pName->setContentsMargins(5, 0, 5, 0);
    m_pName->setAlignment(Qt::AlignCenter);
    // Only the thickness of the header is fixed. Its length follows from the grid cells it spans,
    // which depends on the number of channels in the group.
    if (bColumnHeader)
        m_pName->setFixedHeight(20);
    else
        m_pName->setFixedWidth(100);
    pLayout->addWidget(m_pName);
    setAttribute(Qt::WA_StyledBackground, true);
    restyle();
}

// An inactive header is flat grey and gets lighter under the pointer; an active one has the green
// gradient of an active cell, flipped on hover in the same way.
QString IOSignalMapperHeadElement::styleFor(bool bHover, bool bActive)
{
    if (!bActive)
        return QStringLiteral("background-color:%1%2").arg(QLatin1String(bHover ? "#EDEDED" : "#DCDCDC"),
                                                             QLatin1String(kBorder));
    return QStringLiteral("background-color: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,       stop: 0 %1, stop: 1 "
                          "%2)%3")
        .arg(QLatin1String(bHover ? "#B3D5BC" : "#61A375"), QLatin1String(bHover ? "#61A375" : "#B3D5BC"),
             QLatin1String(kBorder));
}

void IOSignalMapperHeadElement::restyle() { setStyleSheet(styleFor(m_bHover, m_bActive)); }

// Used by a click with the inverted state and by the page's showEvent with the mapper's state. It
// signals even when the state is unchanged, so callers that want to avoid a needless broadcast
// must compare first. The row and column bounds sent along are inclusive.
void IOSignalMapperHeadElement::applyState(bool bActive)
{
    m_bActive = bActive;
    restyle();
    emit setGeneralActive(m_bActive, m_iRowStart, m_iRowEnd, m_iColStart, m_iColEnd, m_iGroup);
}

void IOSignalMapperHeadElement::mousePressEvent(QMouseEvent* pEvent)
{
    applyState(!m_bActive);
    pEvent->accept();
}

// -------------------------------------------------------------------- page

IOSignalMapperGui::IOSignalMapperGui(IOSignalMapper* pMapper, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString::fromLatin1(kSignalMapperInfoPage)), m_pMapper(pMapper)
{
    QGridLayout* pPageGrid = new QGridLayout(this);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    pPageGrid->addWidget(m_pScrollArea, 1, 0, 1, 3);
    // Has no parent until setWidget below passes it to the scroll area. That call comes after the
    // layout has been set and filled, as QScrollArea requires the layout to exist by then.
    m_pContent = new QWidget;
    m_pContent->setContentsMargins(tovixGuiLayout.contentMarginLeft(), tovixGuiLayout.contentMarginTop(),
                                   tovixGuiLayout.contentMarginRight(), tovixGuiLayout.contentMarginBottom());
    m_pGrid = new QGridLayout(m_pContent);
    m_pGrid->setSpacing(1);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    buildHeaders();
    buildCells();
    // Lies one row and one column past the last cell and absorbs the spare space, so the
    // fixed-size cells stay packed at the top left. With 2 outputs and 3 inputs it is offset by 2
    // rows and 3 columns from the first cell.
    m_pGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding),
                     m_iFirstCellRow + m_pMapper->numChannelsOut(), m_iFirstCellColumn + m_pMapper->numChannelsIn());
    m_pScrollArea->setWidget(m_pContent);
}

// Decides which side the mapper's show flags hide: columns on the input page, rows on the other.
// Any direction text but "Input" counts as output.
bool IOSignalMapperGui::isInputPage() const { return m_pMapper->direction() == QLatin1String("Input"); }

// Cells are stored row by row: with 4 inputs, row 2 and column 1 is entry 2 * 4 + 1 = 9. A
// position outside the matrix gives null.
IOSignalMapperCellElement* IOSignalMapperGui::cell(int iRow, int iColumn) const
{
    const int R = m_pMapper->numChannelsOut();
    const int C = m_pMapper->numChannelsIn();
    if (iRow < 0 || iRow >= R || iColumn < 0 || iColumn >= C)
        return nullptr;
    return m_cells[static_cast<size_t>(iRow * C + iColumn)];
}

// Builds the column side, then the row side. Group headers take grid row 0 and grid column 0,
// channel labels row 1 and column 1. iFirst is the running sum of the group sizes: sizes 2, 0, 3
// give headers starting at channels 0 and 2, and the second keeps its group number 2, which is the
// number the mapper's group flags are addressed by.
void IOSignalMapperGui::buildHeaders()
{
    const auto& [R, C, colCounts, rowCounts, colNames, rowNames] = sidesOf(m_pMapper);
    const bool bInput = isInputPage();
    const QString labelStyle = QStringLiteral("border:1px solid; border-color: gray");

    // Starts out as null, so a channel that no group covers has no label.
    m_columnLabels.assign(static_cast<size_t>(C), nullptr);
    m_rowLabels.assign(static_cast<size_t>(R), nullptr);
    int iFirst = 0;
    for (int g = 0; g < static_cast<int>(colCounts.size()); g++)
    {
        const int n = colCounts[static_cast<size_t>(g)];
        if (n <= 0)
            continue;
        // A column header covers all rows of its own columns. A group without a name in the list
        // gets an empty text.
        auto* pHead = new IOSignalMapperHeadElement(g < colNames.size() ? colNames[g] : QString(), 0, R - 1, iFirst,
                                                    iFirst + n - 1, g, m_pMapper->groupActiveIn(g), true, m_pContent);
        m_pGrid->addWidget(pHead, 0, m_iFirstCellColumn + iFirst, 1, n);
        connect(pHead, &IOSignalMapperHeadElement::setGeneralActive, this, &IOSignalMapperGui::setGeneralActiveIn);
        m_headers.append(pHead);
        // The second condition keeps the label index inside m_columnLabels if the group sizes add
        // up to more than the channel count.
        for (int k = 0; k < n && iFirst + k < C; k++)
        {
            const int c = iFirst + k;
            const QString alias = m_pMapper->aliasIn(c);
            // Without an alias the label shows the index inside the group, so numbering restarts
            // at 0 in each group.
            QLabel* pLabel = new QLabel(alias.isEmpty() ? QStringLiteral("%1").arg(k) : alias, m_pContent);
            pLabel->setAlignment(Qt::AlignCenter);
            pLabel->setStyleSheet(labelStyle);
            if (bInput && !m_pMapper->showIn(c))
                pLabel->hide();
            m_pGrid->addWidget(pLabel, 1, m_iFirstCellColumn + c);
            m_columnLabels[static_cast<size_t>(c)] = pLabel;
        }
        iFirst += n;
    }
    iFirst = 0;
    for (int g = 0; g < static_cast<int>(rowCounts.size()); g++)
    {
        const int n = rowCounts[static_cast<size_t>(g)];
        if (n <= 0)
            continue;
        // Mirror of the column side: a row header covers its own rows across all columns.
        auto* pHead = new IOSignalMapperHeadElement(g < rowNames.size() ? rowNames[g] : QString(), iFirst,
                                                    iFirst + n - 1, 0, C - 1, g, m_pMapper->groupActiveOut(g), false,
                                                    m_pContent);
        m_pGrid->addWidget(pHead, m_iFirstCellRow + iFirst, 0, n, 1);
        connect(pHead, &IOSignalMapperHeadElement::setGeneralActive, this, &IOSignalMapperGui::setGeneralActiveOut);
        m_headers.append(pHead);
        for (int k = 0; k < n && iFirst + k < R; k++)
        {
            const int r = iFirst + k;
            const QString alias = m_pMapper->aliasOut(r);
            QLabel* pLabel =
                new QLabel(alias.isEmpty() ? QStringLiteral("      %1      ").arg(k) : alias, m_pContent);
            pLabel->setAlignment(Qt::AlignCenter);
            pLabel->setStyleSheet(labelStyle);
            if (!bInput && !m_pMapper->showOut(r))
                pLabel->hide();
            m_pGrid->addWidget(pLabel, m_iFirstCellRow + r, 1);
            m_rowLabels[static_cast<size_t>(r)] = pLabel;
        }
        iFirst += n;
    }
}

// Creates the cells row by row and gives blocks of groups a chequered background. With row groups
// of 2 and 1 and column groups of 1 and 2, rows 0 and 1 are plain in column 0 and striped in
// columns 1 and 2, and row 2 is the reverse.
void IOSignalMapperGui::buildCells()
{
    const auto& [R, C, colCounts, rowCounts, colNames, rowNames] = sidesOf(m_pMapper);
    const bool bInput = isInputPage();
    m_cells.assign(static_cast<size_t>(R) * static_cast<size_t>(C), nullptr);

    bool bRowStripe = false;
    int iPrevRowGroup = -1;
    for (int r = 0; r < R; r++)
    {
        const int gr = IOSignalMapper::findGroupOfChannel(r, rowCounts);
        // The stripe flips when the group changes and doesn't follow the parity of the group
        // number. If an empty group is passed over and the number jumps from 0 to 2, the
        // neighbouring blocks still differ.
        if (r > 0 && gr != iPrevRowGroup)
            bRowStripe = !bRowStripe;
        iPrevRowGroup = gr;
        // Index inside the group: channel 5 in a group that starts at channel 3 is number 2.
        const int iRowInGroup = r - IOSignalMapper::firstChannelOfGroup(gr, rowCounts);
        const QString rowName = gr >= 0 && gr < rowNames.size() ? rowNames[gr] : QString();
        bool bStripe = bRowStripe;
        int iPrevColGroup = -1;
        for (int c = 0; c < C; c++)
        {
            const int gc = IOSignalMapper::findGroupOfChannel(c, colCounts);
            if (c > 0 && gc != iPrevColGroup)
                bStripe = !bStripe;
            iPrevColGroup = gc;
            const int iColInGroup = c - IOSignalMapper::firstChannelOfGroup(gc, colCounts);
            const QString colName = gc >= 0 && gc < colNames.size() ? colNames[gc] : QString();
            // Visibility depends on one side only, so a whole column disappears on the input page
            // and a whole row on the output page, together with its channel label.
            const bool bVisible = bInput ? m_pMapper->showIn(c) : m_pMapper->showOut(r);
            auto* pCell = new IOSignalMapperCellElement(m_pMapper->cellActive(r, c), m_pMapper->cellGain(r, c), r, c,
                                                        colName, iColInGroup, rowName, iRowInGroup, bStripe,
                                                        bVisible, m_pContent);
            m_pGrid->addWidget(pCell, m_iFirstCellRow + r, m_iFirstCellColumn + c);
            connect(pCell, &IOSignalMapperCellElement::signalNewCbState, this, &IOSignalMapperGui::onCbStateChange);
            connect(pCell, &IOSignalMapperCellElement::signalNewSbState, this, &IOSignalMapperGui::onSbStateChange);
            // Every cell hears every broadcast, so the cost of a header click grows with the
            // affected cells times all cells: 8 affected cells in an 8 by 8 matrix make 512 slot
            // calls.
            connect(this, &IOSignalMapperGui::signalNewGeneralActiveState, pCell,
                    &IOSignalMapperCellElement::onNewGeneralActiveState);
            m_cells[static_cast<size_t>(r * C + c)] = pCell;
            // Only this cell listens for its own row and column; telling it
            // directly spares every earlier cell the comparison.
            pCell->onNewGeneralActiveState(m_pMapper->groupActiveIn(gc) && m_pMapper->groupActiveOut(gr), r, c);
        }
    }
}

void IOSignalMapperGui::onCbStateChange(bool bActive, int iRow, int iColumn)
{
    m_pMapper->setCellActive(iRow, iColumn, bActive);
}

void IOSignalMapperGui::onSbStateChange(float fGain, int iRow, int iColumn)
{
    m_pMapper->setCellGain(iRow, iColumn, fGain);
}

// Stores the flag of an input group, then recomputes the cells in its columns. A cell counts as
// generally active only when its input group and its output group are both on, so switching an
// input group on leaves the rows of a switched-off output group grey.
void IOSignalMapperGui::setGeneralActiveIn(bool bActive, int iRowStart, int iRowEnd, int iColStart, int iColEnd,
                                           int iDevice)
{
    m_pMapper->setGroupActiveIn(iDevice, bActive);
    const std::vector<int>& rowCounts = m_pMapper->channelsPerGroupOut();
    for (int r = iRowStart; r <= iRowEnd; r++)
    {
        // The output group depends on the row alone, so it is looked up once per row.
        const bool s = bActive && m_pMapper->groupActiveOut(IOSignalMapper::findGroupOfChannel(r, rowCounts));
        for (int c = iColStart; c <= iColEnd; c++)
            emit signalNewGeneralActiveState(s, r, c);
    }
}

// Counterpart for output groups. The loops are swapped because the other side's flag now depends
// on the column.
void IOSignalMapperGui::setGeneralActiveOut(bool bActive, int iRowStart, int iRowEnd, int iColStart, int iColEnd,
                                            int iDevice)
{
    m_pMapper->setGroupActiveOut(iDevice, bActive);
    const std::vector<int>& colCounts = m_pMapper->channelsPerGroupIn();
    for (int c = iColStart; c <= iColEnd; c++)
    {
        const bool s = bActive && m_pMapper->groupActiveIn(IOSignalMapper::findGroupOfChannel(c, colCounts));
        for (int r = iRowStart; r <= iRowEnd; r++)
            emit signalNewGeneralActiveState(s, r, c);
    }
}

// Takes over group flags that changed in the mapper while the page was hidden. Only the group
// flags are read again; gains and active flags of the cells are not.
void IOSignalMapperGui::showEvent(QShowEvent* pEvent)
{
    TovixWidget::showEvent(pEvent);
    for (IOSignalMapperHeadElement* pHead : m_headers)
    {
        const bool bMapper = pHead->isColumnHeader() ? m_pMapper->groupActiveIn(pHead->group())
                                                     : m_pMapper->groupActiveOut(pHead->group());
        // Acting only on a difference spares the broadcast for unchanged groups. applyState writes
        // the same flag back to the mapper and refreshes the cells of the group on the way.
        if (bMapper != pHead->isGroupActive())
            pHead->applyState(bMapper);
    }
}
