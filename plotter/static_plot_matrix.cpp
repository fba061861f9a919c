/*
 * Shows a float matrix as a colour image in a Qwt plot and builds the panel of controls that
 * adjusts it. setSpectrogramData wraps the matrix pointer in a new SpectrogramData, and Qwt then
 * asks that adapter for a value at each image point through value(), which picks or blends cells
 * and applies the dB scale. The pointer, the sizes and the Z range are kept in the plot, so the
 * private slots can run setSpectrogramData again with the choices in the combo boxes. The colour
 * bar and the image each hold their own ColorMap and must be given the same Z range.
 */
#include "plotter/static_plot_matrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include <qwt_plot_grid.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_scale_widget.h>

#include <cmath>

// ------------------------------------------------------------ colour map

ColorMap::ColorMap() : QwtLinearColorMap(Qt::darkBlue, Qt::darkRed, QwtColorMap::RGB)
{
    addColorStop(0.2, Qt::blue);
    addColorStop(0.4, Qt::cyan);
    addColorStop(0.6, Qt::yellow);
    addColorStop(0.8, Qt::red);
}

// ------------------------------------------------------------ raster data

SpectrogramData::SpectrogramData(T_FLOAT** ppfData, int iRows, int iColumns, float fZmin, float fZmax,
                                 int eInterpolation, int eScale)
    : m_fColumns(static_cast<float>(iColumns)),
      m_fRows(static_cast<float>(iRows)),
      m_ppfData(ppfData),
      m_eInterpolation(eInterpolation),
      m_eScale(eScale)
{
    if (eInterpolation == TovixStaticPlotMatrix::Bilinear)
    {
        setInterval(Qt::XAxis, QwtInterval(0.0, iColumns - 1.0));
        setInterval(Qt::YAxis, QwtInterval(0.0, iRows - 1.0));
    }
    else
    {
        // A cell is one unit wide and centred on its index, so 4 columns span -0.5 to 3.5. In the
        // bilinear case the samples themselves are the end points, and the same 4 columns span 0
        // to 3.
        setInterval(Qt::XAxis, QwtInterval(-0.5, iColumns - 0.5));
        setInterval(Qt::YAxis, QwtInterval(-0.5, iRows - 0.5));
    }
    setInterval(Qt::ZAxis, QwtInterval(fZmin, fZmax));
}

// x selects the column and y the row, so row 0 lies at the lower end of the y axis. The matrix is
// read afresh at each call and nothing is cached.
double SpectrogramData::value(double x, double y) const
{
    const int iColumns = static_cast<int>(m_fColumns);
    const int iRows = static_cast<int>(m_fRows);
    if (m_ppfData == nullptr || iColumns < 1 || iRows < 1)
        return 0.0;
    float fValue = 0.0f;
    if (m_eInterpolation != TovixStaticPlotMatrix::Bilinear)
    {
        // Rounded half away from zero, then clamped into the matrix.
        int c = x > 0.0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5);
        int r = y > 0.0 ? static_cast<int>(y + 0.5) : static_cast<int>(y - 0.5);
        // The upper border needs this clamp: with 4 columns, x = 3.5 rounds to 4 and is pulled
        // back to 3. At the lower border x = -0.5 rounds to -1 and becomes 0.
        c = c < 0 ? 0 : (c > iColumns - 1 ? iColumns - 1 : c);
        r = r < 0 ? 0 : (r > iRows - 1 ? iRows - 1 : r);
        fValue = m_ppfData[r][c];
    }
    else
    {
        const int i = static_cast<int>(x);
        const int j = static_cast<int>(y);
        // The blend reads the neighbours i + 1 and j + 1 too, so both must lie inside the matrix
        // or the reads would run past a row or past the row table.
        if (i >= 0 && i + 1 < iColumns && j >= 0 && j + 1 < iRows)
        {
            const double dX = x, dY = y;
            // Each corner is weighted by its closeness to the point. At x = 1.25, y = 0 the result
            // is 0.75 * [0][1] + 0.25 * [0][2].
            const double d = m_ppfData[j][i] * (i + 1 - dX) * (j + 1 - dY) + m_ppfData[j][i + 1] * (dX - i) * (j + 1 - dY) +
                             m_ppfData[j + 1][i] * (i + 1 - dX) * (dY - j) + m_ppfData[j + 1][i + 1] * (dX - i) * (dY - j);
            fValue = static_cast<float>(d);
            // The negated comparison also catches NaN, which fails any ordering test. Negative and
            // NaN results become 0 here, while the nearest neighbour branch passes them on
            // unchanged.
            if (!(fValue > 0.0f))
                fValue = 0.0f;
        }
    }
    // The conversion comes last, so the Z range is compared with dB values when a dB scale is
    // chosen. A cell of 0.1 gives -20 as amplitude and -10 as power.
    if (m_eScale == TovixStaticPlotMatrix::AmplitudeDb)
        return static_cast<float>(20.0f * std::log10(fValue));
    if (m_eScale == TovixStaticPlotMatrix::PowerDb)
        return static_cast<float>(10.0f * std::log10(fValue));
    return fValue;
}

// ------------------------------------------------------------ the plot

TovixStaticPlotMatrix::TovixStaticPlotMatrix(QWidget* pParent, float fZmin, float fZmax)
    : TovixStaticPlot(pParent, 0.0f, 5.0f), m_fZmin(fZmin), m_fZmax(fZmax)
{
    m_pSpectrogram = new QwtPlotSpectrogram(QString());
    m_pSpectrogram->attach(this);
    // The spectrogram takes ownership of its colour map. The colour bar therefore gets a separate
    // instance in setZLimits, as sharing one would delete it twice.
    m_pSpectrogram->setColorMap(new ColorMap);

    m_pGrid->enableXMin(true);
    m_pGrid->enableYMin(true);
    m_pGrid->setMajorPen(QPen(Qt::white, 0, Qt::NoPen, Qt::SquareCap, Qt::BevelJoin));
    m_pGrid->setMinorPen(QPen(Qt::gray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));

    setXLabel(QStringLiteral("xlabel"));
    setYLabel(QStringLiteral("ylabel"), QwtPlot::yLeft);
    for (int iAxis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)})
    {
        setAxisMaxMajor(iAxis, 10);
        setAxisMaxMinor(iAxis, 3);
    }
    setYLabel(QStringLiteral("Intensity"), QwtPlot::yRight);

    setZLimits(fZmin, fZmax);

    m_pGroup = new QGroupBox;
    m_pGroupAlive = m_pGroup;
    // The layout makes the group the parent of the controls added to it, so deleting the group
    // deletes them as well.
    auto* pLayout = new QGridLayout(m_pGroup);
    m_pLimitsButton = new QPushButton(tr("Set"));
    auto* pZLabel = new QLabel(tr("Z-limits"));
    auto zBox = [](double dValue) {
        auto* p = new QDoubleSpinBox;
        // The range has to be set before the value, because the default range starts at 0 and
        // would cut off a negative limit. The box also clamps and rounds to two decimals: a start
        // value of 250 is shown as 100.
        p->setRange(-100.0, 100.0);
        p->setValue(dValue);
        return p;
    };
    m_pZmin = zBox(fZmin);
    m_pZmax = zBox(fZmax);
    m_pZoom = new QCheckBox(tr("Enable x/y-zoomer"));
    m_pLabelsButton = new QPushButton(tr("Set"));
    m_pLabelsButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QLabel* pTitleLabels[3] = {new QLabel(tr("X-label")), new QLabel(tr("Y-label")), new QLabel(tr("Z-label"))};
    const int piAxes[3] = {QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::yRight};
    // The editors start with the current axis titles, so this must follow the setXLabel and
    // setYLabel calls above.
    for (int k = 0; k < 3; ++k)
        m_pTitleEditors[k] = new QLineEdit(axisTitle(piAxes[k]).text());
    auto* pInterpolationLabel = new QLabel(tr("Interpolation"));
    auto* pScaleLabel = new QLabel(tr("Plot scale"));
    m_pInterpolation = new QComboBox;
    // The slots cast the combo box index straight to the enum, so the entries must stay in the
    // order of Interpolation here and of Scale below.
    m_pInterpolation->addItems({tr("Nearest neighbor"), tr("Bilinear")});
    m_pScale = new QComboBox;
    m_pScale->addItems({tr("Linear"), tr("dB"), tr("dB power")});

    pLayout->addWidget(pZLabel, 0, 0);
    pLayout->addWidget(m_pZmin, 0, 1);
    pLayout->addWidget(m_pZmax, 0, 2);
    pLayout->addWidget(m_pLimitsButton, 0, 3);
    pLayout->addWidget(m_pZoom, 1, 0, 1, 3);
    pLayout->setRowMinimumHeight(2, 10);
    for (int k = 0; k < 3; ++k)
    {
        pLayout->addWidget(pTitleLabels[k], 3 + k, 0);
        pLayout->addWidget(m_pTitleEditors[k], 3 + k, 1, 1, 2);
    }
    pLayout->addWidget(m_pLabelsButton, 3, 3, 3, 1);
    pLayout->setRowMinimumHeight(6, 10);
    pLayout->addWidget(pScaleLabel, 7, 0);
    pLayout->addWidget(m_pScale, 7, 1, 1, 4);
    pLayout->addWidget(pInterpolationLabel, 8, 0);
    pLayout->addWidget(m_pInterpolation, 8, 1, 1, 4);
    pLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Ignored, QSizePolicy::Expanding), 9, 5);

    // Connected after the controls are filled, so that the index changes caused by addItems do not
    // reach the slots. With the plot as receiver, the connections end with the plot even if a tab
    // keeps the group.
    connect(m_pLimitsButton, &QPushButton::clicked, this, &TovixStaticPlotMatrix::devUpdateLimits);
    connect(m_pZoom, &QCheckBox::toggled, this, &TovixStaticPlot::enableZoomer);
    connect(m_pLabelsButton, &QPushButton::clicked, this, &TovixStaticPlotMatrix::devUpdateLabels);
    connect(m_pInterpolation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixStaticPlotMatrix::devUpdatePlotter);
    connect(m_pScale, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TovixStaticPlotMatrix::devUpdatePlotter);
}

// m_pGroupAlive has to be tested first: once a tab has deleted the group, m_pGroup dangles and
// must not be dereferenced. A group that has a parent is left for that parent to delete.
TovixStaticPlotMatrix::~TovixStaticPlotMatrix()
{
    // A group no tab took over goes with the plot.
    if (m_pGroupAlive != nullptr && m_pGroup->parent() == nullptr)
        delete m_pGroup;
}

void TovixStaticPlotMatrix::setSpectrogramData(T_FLOAT** ppfData, T_INT iSize1, T_INT iSize2,
                                               TovixStaticPlotMatrix::Interpolation eInterpolation,
                                               TovixStaticPlotMatrix::Scale eScale)
{
    m_iRows = iSize1;
    m_iColumns = iSize2;
    m_ppfMatrix = ppfData;
    // The adapter fixes sizes, Z range and modes when it is built, so a change to one of them
    // needs a new one. The spectrogram owns the adapter and deletes the previous one.
    m_pSpectrogram->setData(
        new SpectrogramData(ppfData, iSize1, iSize2, m_fZmin, m_fZmax, eInterpolation, eScale));
    if (eInterpolation == Bilinear)
    {
        setYLimits(0.0f, iSize1 - 1.0f, QwtPlot::yLeft, 1.0f);
        setXLimits(0.0f, iSize2 - 1.0f, 1.0f);
        m_pGrid->setMajorPen(QPen(Qt::white, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        m_pGrid->setMinorPen(QPen(Qt::gray, 0, Qt::NoPen, Qt::SquareCap, Qt::BevelJoin));
    }
    else
    {
        // The minor lines fall on the cell borders.
        setYLimits(-0.5f, iSize1 - 0.5f, QwtPlot::yLeft, 1.0f);
        setXLimits(-0.5f, iSize2 - 0.5f, 1.0f);
        m_pGrid->setMajorPen(QPen(Qt::white, 0, Qt::NoPen, Qt::SquareCap, Qt::BevelJoin));
        m_pGrid->setMinorPen(QPen(Qt::gray, 0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
    }
    replot();
}

void TovixStaticPlotMatrix::setZLimits(T_FLOAT fZmin, T_FLOAT fZmax)
{
    m_fZmin = fZmin;
    m_fZmax = fZmax;
    QwtScaleWidget* pBar = axisWidget(QwtPlot::yRight);
    pBar->setColorBarEnabled(true);
    pBar->setColorMap(QwtInterval(fZmin, fZmax), new ColorMap);
    setYLimits(fZmin, fZmax, QwtPlot::yRight, 0);
    enableAxis(QwtPlot::yRight);
}

T_FLOAT TovixStaticPlotMatrix::getZMin()
{
    return m_fZmin;
}

T_FLOAT TovixStaticPlotMatrix::getZMax()
{
    return m_fZmax;
}

void TovixStaticPlotMatrix::devUpdateLimits()
{
    // The range must be stored before the image is rebuilt, since setSpectrogramData passes
    // m_fZmin and m_fZmax to the new adapter.
    setZLimits(static_cast<T_FLOAT>(m_pZmin->value()), static_cast<T_FLOAT>(m_pZmax->value()));
    if (m_ppfMatrix != nullptr)
        setSpectrogramData(m_ppfMatrix, m_iRows, m_iColumns, static_cast<Interpolation>(m_pInterpolation->currentIndex()),
                           static_cast<Scale>(m_pScale->currentIndex()));
}

void TovixStaticPlotMatrix::devUpdateLabels()
{
    setXLabel(m_pTitleEditors[0]->text());
    setYLabel(m_pTitleEditors[1]->text(), QwtPlot::yLeft);
    setYLabel(m_pTitleEditors[2]->text(), QwtPlot::yRight);
}

void TovixStaticPlotMatrix::devUpdatePlotter()
{
    // Before the first setSpectrogramData there is no matrix to redraw. Both modes are taken from
    // the combo boxes, not from the arguments of the last direct call.
    if (m_ppfMatrix != nullptr)
        setSpectrogramData(m_ppfMatrix, m_iRows, m_iColumns, static_cast<Interpolation>(m_pInterpolation->currentIndex()),
                           static_cast<Scale>(m_pScale->currentIndex()));
}
