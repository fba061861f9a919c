// The static matrix plot: cell lookup with nearest-neighbour and bilinear
// interpolation, dB scales, the colour range and the settings group.

#include "plotter/static_plot_matrix.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qwt_plot_spectrogram.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "static_plot_fixture.h"

namespace
{

// A matrix [rows][columns] with the row pointers the plot keeps.
struct Matrix
{
    // The value list is cut or padded with zeros to rows times columns, then row r is pointed at
    // element r * iColumns. A copied Matrix would still hold row pointers into the data of the
    // original, so the tests keep each one in place as a local variable.
    Matrix(int iRows, int iColumns, std::initializer_list<float> values)
        : data(values), rows(static_cast<size_t>(iRows))
    {
        // Must come before the row pointers are taken, because a resize can move the storage and
        // leave them dangling.
        data.resize(static_cast<size_t>(iRows * iColumns));
        for (int r = 0; r < iRows; ++r)
            rows[static_cast<size_t>(r)] = &data[static_cast<size_t>(r * iColumns)];
    }
    // The pointers refer to the storage of this object, so it has to outlive any lookup made
    // through them.
    T_FLOAT** pointer() { return rows.data(); }
    std::vector<float> data;
    std::vector<float*> rows;
};

// Gives null until the plot has received a matrix. The tests fetch the pointer again after each
// further setSpectrogramData() instead of holding on to an earlier one.
const QwtRasterData* rasterOf(const TovixStaticPlotMatrix& plot)
{
    return plot.spectrogram()->data();
}

}  // namespace

TEST(StaticPlotMatrix, NearestNeighbourShowsCellsWithOneTickPerCell)
{
    // The cell in row r and column c holds 10 r + c, so a looked-up value names its cell: 13 is
    // row 1, column 3. The matrix is declared before the plot and therefore destroyed after it.
    Matrix m(3, 4, {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23});
    TovixStaticPlotMatrix plot(nullptr, -10.0f, 30.0f);
    plot.setSpectrogramData(m.pointer(), 3, 4);
    // Cells are centred on whole numbers and reach half a unit to both sides, so 4 columns span
    // -0.5 to 3.5 and 3 rows span -0.5 to 2.5.
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), -0.5);
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 3.5);
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::yLeft).lowerBound(), -0.5);
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 2.5);
    const QList<double> xTicks = plot.axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick);
    ASSERT_EQ(xTicks.size(), 4);
    EXPECT_DOUBLE_EQ(xTicks[1] - xTicks[0], 1.0);

    const QwtRasterData* pData = rasterOf(plot);
    ASSERT_NE(pData, nullptr);
    struct Probe
    {
        double x, y, expected;
    };
    // Coordinates go to the nearest cell and are then held inside the matrix. (2.5, 0.5) lies on
    // two borders and moves up on both, to column 3 and row 1, value 13. (-3, 10) is held at
    // column 0 and row 2, value 20, and 2.51 would be row 3 but stays at row 2.
    const Probe probes[] = {{0, 0, 0},   {2.4, 1.6, 22}, {2.5, 0.5, 13}, {-0.5, -0.4, 0},
                            {-3, 10, 20}, {99, -99, 3},   {1.49, 2.51, 21}};
    for (const Probe& p : probes)
        EXPECT_EQ(pData->value(p.x, p.y), p.expected) << p.x << ", " << p.y;
    // The raster data has to report the same cell borders as the axes. Its z interval is the
    // colour range given to the constructor.
    EXPECT_EQ(pData->interval(Qt::XAxis).minValue(), -0.5);
    EXPECT_EQ(pData->interval(Qt::YAxis).maxValue(), 2.5);
    EXPECT_EQ(pData->interval(Qt::ZAxis).minValue(), -10.0);
    EXPECT_EQ(pData->interval(Qt::ZAxis).maxValue(), 30.0);

    // The plot reads the caller's matrix at every repaint, it keeps no copy.
    m.data[0] = 7.0f;
    // Read through the same raster pointer with no new call to the plot, which shows that the
    // lookup goes to the caller's memory.
    EXPECT_EQ(pData->value(0, 0), 7.0);
}

TEST(StaticPlotMatrix, BilinearInterpolatesInsideAndGivesZeroOnTheLastRowAndColumn)
{
    // The four cells lie on the plane 2 x + 4 y, so each interpolated value can be worked out by
    // hand.
    Matrix m(2, 2, {0, 2, 4, 6});
    TovixStaticPlotMatrix plot(nullptr, 0.0f, 6.0f);
    plot.setSpectrogramData(m.pointer(), 2, 2, TovixStaticPlotMatrix::Bilinear);
    const QwtRasterData* pData = rasterOf(plot);
    // On the plane (0.5, 0.5) gives 1 + 2 = 3, (0.25, 0) gives 0.5 and (0, 0.75) gives 3.
    EXPECT_DOUBLE_EQ(pData->value(0.5, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(pData->value(0.25, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(pData->value(0.0, 0.75), 3.0);
    // A point needs a right and an upper neighbour. At x = 1 there is no column 2, so the result
    // is 0 and not the 4 of the plane; points outside are not moved to the nearest cell either.
    EXPECT_EQ(pData->value(1.0, 0.5), 0.0);  // i + 1 = columns
    EXPECT_EQ(pData->value(0.5, 1.0), 0.0);  // j + 1 = rows
    EXPECT_EQ(pData->value(-1.5, 0.5), 0.0);
    // With interpolation the range runs from the first cell centre to the last, without the half
    // cell that nearest neighbour adds at each end.
    EXPECT_EQ(pData->interval(Qt::XAxis).minValue(), 0.0);
    EXPECT_EQ(pData->interval(Qt::XAxis).maxValue(), 1.0);
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::xBottom).upperBound(), 1.0);
    EXPECT_DOUBLE_EQ(plot.axisScaleDiv(QwtPlot::yLeft).upperBound(), 1.0);
    // Results not above zero become zero.
    Matrix negative(2, 2, {-4, -4, -4, -4});
    plot.setSpectrogramData(negative.pointer(), 2, 2, TovixStaticPlotMatrix::Bilinear);
    // The mean of the four cells is -4, which is cut off at 0.
    EXPECT_EQ(rasterOf(plot)->value(0.5, 0.5), 0.0);
}

TEST(StaticPlotMatrix, DecibelScalesAndSilentCellsAtTheBottomColour)
{
    // One value above 1, one zero and one exactly 1: in decibels a positive level, minus infinity
    // and 0.
    Matrix m(1, 3, {10.0f, 0.0f, 1.0f});
    TovixStaticPlotMatrix plot(nullptr, -40.0f, 20.0f);
    plot.setSpectrogramData(m.pointer(), 1, 3, TovixStaticPlotMatrix::NearestNeighbor,
                            TovixStaticPlotMatrix::AmplitudeDb);
    // Amplitudes use 20 log10, so 10 becomes 20 dB; the power scale below uses 10 log10 and gives
    // 10 dB for the same cell.
    EXPECT_NEAR(rasterOf(plot)->value(0, 0), 20.0, 1e-5);
    const double dSilent = rasterOf(plot)->value(1, 0);
    // std::isinf() accepts both signs, hence the second condition. A zero cell is not raised to a
    // finite floor.
    EXPECT_TRUE(std::isinf(dSilent) && dSilent < 0);
    plot.setSpectrogramData(m.pointer(), 1, 3, TovixStaticPlotMatrix::NearestNeighbor, TovixStaticPlotMatrix::PowerDb);
    EXPECT_NEAR(rasterOf(plot)->value(0, 0), 10.0, 1e-5);
    EXPECT_EQ(rasterOf(plot)->value(2, 0), 0.0);
    // -infinity takes the colour of the lower end of the range.
    ColorMap colors;
    const QwtInterval range(-40.0, 20.0);
    EXPECT_EQ(QColor(colors.rgb(range, -std::numeric_limits<double>::infinity())), QColor(Qt::darkBlue));
    EXPECT_EQ(QColor(colors.rgb(range, 20.0)), QColor(Qt::darkRed));
    // Colour stops sit at fractions of the range: 0.6 of the 60 dB span above -40 is -4 dB, which
    // is exactly yellow.
    EXPECT_EQ(QColor(colors.rgb(range, -40.0 + 0.6 * 60.0)), QColor(Qt::yellow));
}

TEST(StaticPlotMatrix, ZLimitsSetTheColourBarAndWidenItsAxis)
{
    TovixStaticPlotMatrix plot(nullptr, -1.0f, 1.0f);
    EXPECT_TRUE(plot.axisEnabled(QwtPlot::yRight));
    EXPECT_TRUE(plot.axisWidget(QwtPlot::yRight)->isColorBarEnabled());
    EXPECT_EQ(plot.axisTitle(QwtPlot::yRight).text(), "Intensity");
    // The range is only 0.2 wide, so the axis is widened on both sides by 5 % of the lower limit,
    // 0.5, giving 9.5 to 10.7.
    plot.setZLimits(10.0f, 10.2f);
    // QwtPlot works out its scale divisions during a replot, so axisScaleDiv() could still return
    // the earlier ones without this call.
    plot.replot();
    EXPECT_EQ(plot.getZMin(), 10.0f);
    EXPECT_EQ(plot.getZMax(), 10.2f);
    EXPECT_NEAR(plot.axisScaleDiv(QwtPlot::yRight).lowerBound(), 9.5, 1e-6);
    EXPECT_NEAR(plot.axisScaleDiv(QwtPlot::yRight).upperBound(), 10.7, 1e-6);
    // The colour bar keeps the limits as given, and only the axis beside it is widened. The
    // comparison is in single precision because 10.2f is not the double 10.2.
    const QwtInterval bar = plot.axisWidget(QwtPlot::yRight)->colorBarInterval();
    EXPECT_FLOAT_EQ(static_cast<float>(bar.minValue()), 10.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(bar.maxValue()), 10.2f);
}

TEST(StaticPlotMatrix, SettingsGroupDrivesTheRangeTitlesAndInterpolation)
{
    Matrix m(2, 3, {1, 2, 3, 4, 5, 6});
    TovixStaticPlotMatrix plot(nullptr, 0.0f, 5.0f);
    // The group starts without a parent so that a tab can place it in its own layout.
    EXPECT_EQ(plot.settingsGroup()->parent(), nullptr);
    // Editor 0 belongs to the x axis, 1 to the left axis and 2 to the right axis with the colour
    // bar; the same order returns when the labels are applied below.
    EXPECT_EQ(plot.titleEditor(0)->text(), "xlabel");
    EXPECT_EQ(plot.titleEditor(1)->text(), "ylabel");
    EXPECT_EQ(plot.titleEditor(2)->text(), "Intensity");
    EXPECT_EQ(plot.zMinimumBox()->value(), 0.0);
    EXPECT_EQ(plot.zMaximumBox()->value(), 5.0);
    EXPECT_EQ(plot.interpolationBox()->itemText(1), "Bilinear");
    EXPECT_EQ(plot.scaleBox()->itemText(2), "dB power");

    // Before any matrix the controls change no data.
    plot.interpolationBox()->setCurrentIndex(1);
    // This must cope with a plot that has no matrix yet. The interpolation box stays at index 1,
    // and that choice is picked up later.
    plot.limitsButton()->click();
    EXPECT_EQ(rasterOf(plot), nullptr);

    plot.setSpectrogramData(m.pointer(), 2, 3);
    plot.zMinimumBox()->setValue(-20.0);
    plot.zMaximumBox()->setValue(40.0);
    plot.limitsButton()->click();
    EXPECT_EQ(plot.getZMin(), -20.0f);
    // Set again with the boxes' interpolation and scale: bilinear and linear.
    EXPECT_EQ(rasterOf(plot)->interval(Qt::ZAxis).maxValue(), 40.0);
    // A lower x limit of 0 is the mark of bilinear data; nearest neighbour would report -0.5.
    EXPECT_EQ(rasterOf(plot)->interval(Qt::XAxis).minValue(), 0.0);
    // A change in either combo box takes effect at once, without a button. Index 1 is the
    // amplitude scale in dB.
    plot.scaleBox()->setCurrentIndex(1);
    EXPECT_NEAR(rasterOf(plot)->value(0.0, 0.0), 0.0, 1e-6);  // 20 log10(1)
    plot.interpolationBox()->setCurrentIndex(0);
    EXPECT_EQ(rasterOf(plot)->interval(Qt::XAxis).minValue(), -0.5);

    plot.titleEditor(0)->setText("Time in s");
    plot.titleEditor(1)->setText("Channel");
    plot.titleEditor(2)->setText("Level in dB");
    // The three titles are handed to the axes together by this button.
    plot.labelsButton()->click();
    EXPECT_EQ(plot.axisTitle(QwtPlot::xBottom).text(), "Time in s");
    EXPECT_EQ(plot.axisTitle(QwtPlot::yLeft).text(), "Channel");
    EXPECT_EQ(plot.axisTitle(QwtPlot::yRight).text(), "Level in dB");

    plot.zoomBox()->setChecked(true);
    EXPECT_TRUE(plot.zoomerEnabled());
}

TEST(StaticPlotMatrix, AnUnplacedSettingsGroupGoesWithThePlot)
{
    // A QPointer becomes null when its object is destroyed, so it can be asked safely after the
    // owner has gone.
    QPointer<QGroupBox> pGroup;
    {
        TovixStaticPlotMatrix plot(nullptr, 0.0f, 1.0f);
        pGroup = plot.settingsGroup();
    }
    EXPECT_TRUE(pGroup.isNull());

    // Placed in a tab: the tab owns it, also when the tab goes first.
    auto* pTab = new QWidget;
    auto* pLayout = new QVBoxLayout(pTab);
    auto* pPlot = new TovixStaticPlotMatrix(nullptr, 0.0f, 1.0f);
    // Adding the group to the layout makes the tab its parent. The plot itself is not placed there
    // and has to be deleted separately.
    pLayout->addWidget(pPlot->settingsGroup());
    pGroup = pPlot->settingsGroup();
    delete pTab;
    EXPECT_TRUE(pGroup.isNull());
    // The group is already gone here, so the destructor of the plot must not delete it a second
    // time.
    delete pPlot;
}

TEST(StaticPlotMatrix, ReviewPicture)
{
    const int iRows = 24, iColumns = 40;
    std::vector<float> data(static_cast<size_t>(iRows * iColumns));
    std::vector<float*> rows(static_cast<size_t>(iRows));
    for (int r = 0; r < iRows; ++r)
    {
        // The data vector has its final size before any row address is taken, so these pointers
        // stay valid.
        rows[static_cast<size_t>(r)] = &data[static_cast<size_t>(r * iColumns)];
        for (int c = 0; c < iColumns; ++c)
            data[static_cast<size_t>(r * iColumns + c)] =
                static_cast<float>(std::exp(-0.5 * ((r - 12) * (r - 12) / 20.0 + (c - 25) * (c - 25) / 60.0)));
    }
    // The peak value exp(0) = 1 at row 12, column 25 is 0 dB, the top of this range. Cell (0, 0)
    // holds exp(-8.81), about -76.5 dB, and so lies far below the bottom.
    TovixStaticPlotMatrix plot(nullptr, -40.0f, 0.0f);
    plot.setXLabel("Frame");
    plot.setYLabel("Band", 0);
    plot.setYLabel("Level in dB", 1);
    plot.setSpectrogramData(rows.data(), iRows, iColumns, TovixStaticPlotMatrix::NearestNeighbor,
                            TovixStaticPlotMatrix::AmplitudeDb);
    // The size is fixed before the plot is shown, so that the layout and the pixel positions below
    // belong to the grabbed image.
    plot.resize(640, 360);
    plot.show();
    plot.replot();
    const QImage image = plot.grab().toImage();
    // The peak cell is drawn in the top colour, a corner in the bottom one.
    const QRect canvas = plot.canvas()->geometry();
    // transform() counts pixels from the corner of the canvas, while the image covers the whole
    // widget with its axes, so the canvas offset is added.
    const QPoint peak(canvas.left() + static_cast<int>(plot.transform(QwtPlot::xBottom, 25)),
                      canvas.top() + static_cast<int>(plot.transform(QwtPlot::yLeft, 12)));
    EXPECT_EQ(QColor(image.pixel(peak)), QColor(Qt::darkRed));
    const QPoint corner(canvas.left() + static_cast<int>(plot.transform(QwtPlot::xBottom, 0)),
                        canvas.top() + static_cast<int>(plot.transform(QwtPlot::yLeft, 0)));
    EXPECT_EQ(QColor(image.pixel(corner)), QColor(Qt::darkBlue));
    // An empty name means that no picture is wanted, and the test then ends after the colour
    // checks.
    const QString qFile = reviewPicture("static_plot_matrix.png");
    if (!qFile.isEmpty())
    {
        EXPECT_TRUE(image.save(qFile)) << qFile.toStdString();
    }
}
