#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_MATHS_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_MATHS_H
// Arithmetic of the multi-sensor analysis's maps, free of Qt: the sample a
// replay position selects, the flux value between sensor centres, the
// pseudo-current of a Z grid and its interpolation, the mapping's unit and
// raster rules.  Sensor k of a grid of nX by nY lies in column k mod nX and
// row k div nX, rows counted upwards.

enum
{
    TOVIX_EXO_MSA_MAX_SENSORS_PER_SIDE = 64,  // counts the grid dialog and exo.ini accept
    TOVIX_EXO_MSA_MAX_INTERPOLATION = 5       // interpolation factors of the arrow map: 1..5
};

// Index round-half-away(iLength x fPosition) (product in single precision),
// clamped into 0..iLength - 1; -1 for an empty record.
int exoMeMsaValueIndex(int iLength, float fPosition);

// The flux at (x, y) of a grid whose sensor values are pdValues[c + r nX]:
// NaN outside -0.5..n - 0.5; bilinear between the sensor centres with 0 on
// the outer half cell (iInterpolation 1), else the nearest sensor.
double exoMeMsaFluxValue(const double* pdValues, int nX, int nY, double x, double y, int iInterpolation);

// Columns (or rows) of a field of n - 1 vectors with p points between
// neighbours: (n - 1) + (n - 2) p; 0 when n < 2.
int exoMeMsaInterpolatedCount(int n, int p);

// Pseudo-current (dBz/dy, -dBz/dx) of a Z grid by backward differences over
// the spacing, (nX - 1) x (nY - 1) vectors row by row.  Returns the number of
// vectors; 0 (nothing written) for fewer than two sensors in a direction or a
// spacing below 1.
int exoMeMsaPseudoCurrent(const double* pdBz, int nX, int nY, int iLX, int iLY, float* pfJx, float* pfJy);

// The other order: the field resampled bilinearly at p points between
// neighbouring sensors (fine spacing int(iL / (p + 1)) pixels, node positions
// in pixels, the last cell's sensors used beyond the last sensor), then
// differentiated backwards over the fine spacing: (nX - 1)(p + 1) x
// (nY - 1)(p + 1) vectors row by row.  Returns their number; 0 (nothing
// written) for fewer than two sensors in a direction or a fine spacing
// below 1 pixel.
int exoMeMsaPseudoCurrentFine(const double* pdBz, int nX, int nY, int iLX, int iLY, int p, float* pfJx,
                              float* pfJy);

// The raw field of (nX - 1) x (nY - 1) vectors with p points between
// neighbours, bilinear, into exoMeMsaInterpolatedCount(nX, p) x
// exoMeMsaInterpolatedCount(nY, p) values row by row.
void exoMeMsaInterpolate(const float* pfRaw, int nX, int nY, int p, float* pfOut);

// Arrow scale min(m, cw / L) with m = |J| x length, rotation atan2(Jx, Jy) in
// degrees (clockwise on screen from up).
void exoMeMsaArrowOf(float fJx, float fJy, double dArrowLength, double dNominal, double dCellWidth,
                     float* pfScale, double* pdRotation);
// Saturation int(min(|J| x length, 1) x 255) of a background cell.
int exoMeMsaCellSaturation(float fJx, float fJy, double dArrowLength);

// Centimetres typed in the grid dialog as pixels (truncated).
int exoMeMsaCentimetresToPixels(int iCentimetres);
// Raster step of a picture side: the largest 5 + 10 k not above size / 10,
// or iPrevious when size / 10 is below 5.
int exoMeMsaRasterStep(int iSize, int iPrevious);

#endif
