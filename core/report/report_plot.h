#ifndef TOVIX_CORE_REPORT_REPORT_PLOT_H
#define TOVIX_CORE_REPORT_REPORT_PLOT_H

// Static figures of the HTML reports, drawn with PLplot into image files
// (device "pngcairo" for PNG).  PLplot keeps global state, so one figure is
// drawn at a time in the whole process: TovixAlgCorePlotOpen waits until no
// other figure is open and TovixAlgCorePlotEnd releases it.  The drawing
// calls act only on the thread that opened the figure; without an open
// figure they do nothing.  Colours are 0-255, coordinates are plot units.

// 0, or non-zero when the folder of the file does not exist (errno), the
// file cannot be created or the device is unknown (reported).
int TovixAlgCorePlotOpen(const char* pcFileName, const char* pcDevice, int iRed, int iGreen, int iBlue, int iWidth,
                         int iHeight);
void TovixAlgCorePlotEnd();
void TovixAlgCorePlotEnvironment(double dXMin, double dXMax, double dYMin, double dYMax, int iJustification,
                                 int iAxisStyle);
void TovixAlgCorePlotBox(int iLineStyle, const char* pcXOptions, float fXTick, int iXSubticks,
                         const char* pcYOptions, float fYTick, int iYSubticks);
void TovixAlgCorePlotLine(int iNumPoints, const double* pdX, const double* pdY, int iColor);
// Polyline through the points 0, step, 2 step, ... below n.
void TovixAlgCorePlotLineDecimated(int iNumPoints, int iStep, const double* pdX, const double* pdY, int iColor);
void TovixAlgCorePlotPoints(int iNumPoints, const double* pdX, const double* pdY, int iSymbol, int iColor);
void TovixAlgCorePlotLabels(const char* pcXLabel, const char* pcYLabel, const char* pcTitle, int iColor);
void TovixAlgCorePlotSetCharSize(double dDefault, double dScale);
void TovixAlgCorePlotSetColorMap(int iIndex, int iRed, int iGreen, int iBlue);
void TovixAlgCorePlotSetColor(int iIndex);
void TovixAlgCorePlotSetWidth(double dWidth);

#endif
