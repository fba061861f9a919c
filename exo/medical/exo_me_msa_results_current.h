#ifndef TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULTS_CURRENT_H
#define TOVIX_EXO_MEDICAL_EXO_ME_MSA_RESULTS_CURRENT_H
// The current-results views of the multi-sensor analysis (1D flux maps, 3D,
// pseudo-current arrow map): their part of exo.ini.

#include <QString>

#include "exo/medical/exo_me_msa_files.h"

// The exo.ini text of one view with mode prefix pcMode ("1D", "3D", "CAM"):
// start and stop time, speed, step, zoom factor (6 significant digits) and
// reference sensor, a blank line, the arrow length and the two
// interpolation factors when bCam, a blank line.  Lines end in CR LF; each
// reads back as pcMode + its key with blanks dropped ("1DStarttime").
QString exoMeMsaResultsIniText(const TovixExoMeMsaResultsSettings* ps, const char* pcMode, bool bCam);

#endif
