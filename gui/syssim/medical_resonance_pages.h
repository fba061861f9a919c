#ifndef TOVIX_GUI_SYSSIM_MEDICAL_RESONANCE_PAGES_H
#define TOVIX_GUI_SYSSIM_MEDICAL_RESONANCE_PAGES_H
// Pieces shared by the resonance tabs of the magnetoelectric sensor models:
// the response of a peak filter on a second-order allpass,
//   A(z) = (-a + b z^-1 + z^-2) / (1 + b z^-1 - a z^-2),  H = 1 + g (1 - A),
// on the display grid, and the two-sided page (a parameter page per sensor
// on the left, a page with a magnitude and a phase plot per sensor on the
// right).  GUI thread only.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QLabel;
class QTabWidget;
class QWidget;
class TovixStaticPlotVector;
class TovixTabWidget;

// The closed-form peak filter of a centre, bandwidth (Hz) and gain (dB):
// V = 10^(g/20), t = tan(pi B / fs), a = (t - 1)/(t + 1) for V >= 1, else
// (t - V)/(t + V); b = -cos(2 pi fc / fs)(1 - a); g = (V - 1)/2.
void medicalPeakFilterDesign(double dCentre, double dBandwidth, double dGaindB, double dSampleRate, double* pdAlpha,
                             double* pdBeta, double* pdGamma);

// H at dFrequency (Hz) in double precision: magnitude sqrt(re^2 + im^2 +
// 1e-20) (the quotient divides by |denominator|^2 + 1e-20) and the phase
// atan(im/re) in degrees, moved by +180 when re < 0 and im > 0 and by -180
// when re < 0 and im <= 0.
void medicalPeakFilterResponse(double dAlpha, double dBeta, double dGamma, double dFrequency, double dSampleRate,
                               double* pdMagnitude, double* pdPhaseDegrees);

// Point k of the display grid of n points: 10 Hz, then 10 + k (fs/2 - 10) /
// (n - 1); the last point is fs/2 exactly.
double medicalResonanceGridPoint(int k, int n, double dSampleRate);

// The lowest frequency the resonance plots show.
constexpr double kMedicalResonanceLowest = 10.0;

struct tMedicalResonancePages
{
    TovixTabWidget* pDataTabs = nullptr;
    TovixTabWidget* pPlotTabs = nullptr;
    QList<TovixStaticPlotVector*> magnitudePlots;
    QList<TovixStaticPlotVector*> phasePlots;
    QList<QList<QLabel*>> parameterLabels;  // the value labels per sensor
};

struct tMedicalResonanceLayout
{
    QString qMagnitudeTitle;   // above the magnitude plot
    QString qPhaseTitle;       // above the phase plot
    QString qMagnitudeYLabel;  // y axis of the magnitude plot
    int iNumPoints = 0;        // plot points
    int iNumCurves = 1;        // curves per plot, with as many markers each
    // The MFC model's page: the parameter box with margins 5 inside (not
    // around it), and each title above its plot in one column.
    bool bStacked = false;
};

// Fills pOwner (an empty widget): its layout holds an inner widget whose
// grid has the parameter tabs in column 0 and the plot tabs in column 1
// (stretch 30 and 70).  Per sensor i (n = i + 1) a page "Sensor n" with the
// group box "Peak equalizer parameters for channel n" holding a blank label
// and the rows (name, value text) that rows(i) gives, and a page
// "Resonance n" with the two titles in row 0 and the magnitude and phase
// plots (10 Hz .. fs/2) in row 1, x titles "Frequency in Hz", y titles the
// layout's and "Phase in degrees", curve 0 labelled "Simulated sensor",
// labels stacked in the corner.  The caller connects the tab widgets.
tMedicalResonancePages buildMedicalResonancePages(QWidget* pOwner, int iNumChannels, double dSampleRate,
                                                  const tMedicalResonanceLayout& layout,
                                                  const std::function<QList<QPair<QString, QString>>(int)>& rows);

// The curve display of a Newton polynomial per sensor: in column 0 (over
// both rows) a page per sensor (n = sensor + 1) with the group box
// "Newton coefficients for channel n", a blank label and the rows "d(j)" and
// " = " (negative) or " =   " (otherwise) with the coefficient ('g', 6
// digits); in column 1 the centred title above the plot of every sensor's
// curve over [x_min, x_max] (iPoints points, x title "Magnetic flux in T");
// column stretch 30 and 70.
// The range is sensor 1's nodes, x_min = x_0 and x_max = x_n (0 .. 0
// without sensors).
struct tMedicalCurvePages
{
    TovixTabWidget* pTabs = nullptr;
    TovixStaticPlotVector* pPlot = nullptr;
    QList<QList<QLabel*>> values;
    float fXMin = 0.0f;
    float fXMax = 0.0f;
};
tMedicalCurvePages buildMedicalCurvePages(QWidget* pOwner, int iNumChannels, int iOrder, float* const* ppfCoeff,
                                          float* const* ppfNodes, int iPoints, const QString& qTitle,
                                          const QString& qYLabel);
// Shows sensor c's polynomial p_c(x) (0 for degree 0) as curve c at iPoints
// points x_k = x_min + k (x_max - x_min) / (iPoints - 1), labelled
// "Simulated sensor " + (c + 1) at point 0.8 iPoints.
void showMedicalNewtonCurves(TovixStaticPlotVector* pPlot, int iNumChannels, int iOrder, double* const* ppdNodes,
                             double* const* ppdCoeff, float fXMin, float fXMax, int iPoints);

// The smallest width of a resonance or curve plot: the plots give way to
// the parameter lists on a narrow page.
extern const int kPlotMinimumWidth;

// Shows a computed response (grid x, magnitude, phase of n points) as curve
// 0 of the two plots: without measured curves (pfMeasured null) its first
// iNumPoints points against the grid; with measured curves the window of
// the grid that starts at the first measured frequency (the first grid
// point with its integer part, else the first point at or above it), never
// past the grid's end, against the measured frequencies.
void showMedicalResponse(TovixStaticPlotVector* pMagnitude, TovixStaticPlotVector* pPhase, const double* pdX,
                         const double* pdMagnitude, const double* pdPhase, int n, int iNumPoints,
                         const float* pfMeasured);
// Shows measured curves (iLength points against pfFrequency) as curve 1 of
// the two plots, labelled "Real sensor".
void showMedicalMeasured(TovixStaticPlotVector* pMagnitude, TovixStaticPlotVector* pPhase, const float* pfFrequency,
                         const float* pfMagnitude, const float* pfPhase, int iLength);
// Keeps two tab widgets on the same page index (the parameter and the plot
// side of a resonance tab).
void selectSamePage(QTabWidget* pTabs, int iIndex);

// " = " + the value ('g', 6 digits) + " " + unit.
QString medicalValueText(double dValue, const QString& qUnit);

#endif
