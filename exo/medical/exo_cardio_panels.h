#ifndef TOVIX_EXO_MEDICAL_EXO_CARDIO_PANELS_H
#define TOVIX_EXO_MEDICAL_EXO_CARDIO_PANELS_H
// Dock panels of the cardio window: the current heart rate, the interval
// choosers every other panel obeys, the per-interval histograms with their
// fitted normal densities, the eight HRV measures, the tachogram spectrum,
// the Poincare plot and the tachogram.  Every panel reads the R-wave
// analysis of the cardio chain on each 100 ms tick (updatePlot) and never
// writes into it: the histograms and spectra through the copies the frames
// publish, held while a panel draws, the figures one word at a time; the
// interval scheme, hues and limits come from
// core/medsigpro/cardio_intervals.h.  GUI thread only.

#include <QColor>
#include <QDockWidget>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <qwt_samples.h>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLCDNumber;
class QMainWindow;
class QwtPlot;
class QwtPlotCurve;
class QwtPlotHistogram;
struct tTovixAlgCoreCardioRwaveanalysis;
struct tTovixAlgCoreCommonHistogram;

// Colour of interval k of K: HSL hue from TovixCardioIntervalHue(k, K, iSpan)
// (360 taken as 0), saturation 255, lightness 127.
QColor exoCardioIntervalColor(int k, int iNumIntervals, int iSpan, int iAlpha = 255);
// The common style of the heart-rate plots: white canvas, major grid lines
// grey solid and minor ones grey dotted (cosmetic pens) on both axes.
void exoCardioStylePlot(QwtPlot* pPlot);

// The current heart rate of the newest beat.
class TovixBPM : public QDockWidget
{
    Q_OBJECT
public:
    TovixBPM(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave);

    tTovixAlgCoreCardioRwaveanalysis* mpsRwave;
    QLCDNumber* mpLcd;

public slots:
    void updatePlot();
};

// The choosers: quantity ("RR duration" / "Beats per minute"), scale
// ("Counts" / "Density") and one check box per interval, enabled once the
// interval is full.
class TovixBPMControl : public QDockWidget
{
    Q_OBJECT
public:
    TovixBPMControl(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave);

    int numIntervals() const { return mBoxes.size(); }
    bool checked(int k) const;
    bool bpmShown() const;
    bool densityShown() const;

    tTovixAlgCoreCardioRwaveanalysis* mpsRwave;
    QComboBox* mpQuantity;
    QComboBox* mpScale;
    QList<QCheckBox*> mBoxes;
    QGroupBox* mpGroup;

public slots:
    void updatePlot();
};

// Base of the panels that follow the control dock.
class TovixBPMPanel : public QDockWidget
{
    Q_OBJECT
public:
    TovixBPMPanel(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                  TovixBPMControl* pControl);

    tTovixAlgCoreCardioRwaveanalysis* mpsRwave;
    TovixBPMControl* mpControl;
    tTovixAlgCoreCommonHistogram* mpsRR;
    tTovixAlgCoreCommonHistogram* mpsBPM;
    int mK;  // intervals

    // The histogram the quantity chooser picks.
    tTovixAlgCoreCommonHistogram* shown() const;

public slots:
    virtual void updatePlot() = 0;
};

// Per-interval histograms with their fitted normal densities.
class TovixBPMHist : public TovixBPMPanel
{
    Q_OBJECT
public:
    TovixBPMHist(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                 TovixBPMControl* pControl);
    ~TovixBPMHist() override;

    QwtPlot* mpPlot;
    QList<QwtPlotHistogram*> mHists;
    QList<QwtPlotCurve*> mCurves;
    // [2][columns] in the RR histogram's memory context, sized for the
    // larger of the two histograms.
    double** mppdXY = nullptr;
    int miColumns = 0;
    QVector<QwtIntervalSample> mSamples;

public slots:
    void updatePlot() override;

private:
    void fill(int k, const tTovixAlgCoreCommonHistogram* psH, bool bDensity);
};

// One HRV measure (chosen by the dock title), one LCD per interval.
class TovixBPMMedicalvalues : public TovixBPMPanel
{
    Q_OBJECT
public:
    TovixBPMMedicalvalues(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                          TovixBPMControl* pControl);

    int miMeasure;  // -1: a title of no measure, every LCD reads "-"
    QList<QLCDNumber*> mLcds;
    QStringList mTexts;  // what each LCD shows

public slots:
    void updatePlot() override;

private:
    void show(int k, const QString& qText);
};

// Power spectral density of the tachogram per interval.
class TovixBPMPSD : public TovixBPMPanel
{
    Q_OBJECT
public:
    TovixBPMPSD(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                TovixBPMControl* pControl);
    ~TovixBPMPSD() override;

    QwtPlot* mpPlot;
    QList<QwtPlotCurve*> mCurves;

public slots:
    void updatePlot() override;

private:
    void fill(int k);
};

// Poincare plot: each value against the one before it.
class TovixBPMPoincare : public TovixBPMPanel
{
    Q_OBJECT
public:
    TovixBPMPoincare(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                     TovixBPMControl* pControl);
    ~TovixBPMPoincare() override;

    QwtPlot* mpPlot;
    QList<QwtPlotCurve*> mCurves;
    double** mppdXY = nullptr;  // [2][L]

public slots:
    void updatePlot() override;
};

// Values over the time of their beats (seconds, minutes or hours).
class TovixBPMTachogram : public TovixBPMPanel
{
    Q_OBJECT
public:
    TovixBPMTachogram(const QString& title, QMainWindow* pParent, tTovixAlgCoreCardioRwaveanalysis* psRwave,
                      TovixBPMControl* pControl);
    ~TovixBPMTachogram() override;

    QwtPlot* mpPlot;
    QList<QwtPlotCurve*> mCurves;
    double** mppdXY = nullptr;  // [2][L]
    int miUnit = 0;             // unit of the last tick (TOVIX_CARDIO_SECONDS ...)

public slots:
    void updatePlot() override;
};

#endif
