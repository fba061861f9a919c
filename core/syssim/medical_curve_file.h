#ifndef TOVIX_CORE_SYSSIM_MEDICAL_CURVE_FILE_H
#define TOVIX_CORE_SYSSIM_MEDICAL_CURVE_FILE_H
// Names of the measured-curve files of the sensor models, taken from a
// module file: a relative name is read from the configuration folder and
// must stay inside it (a ".." component is refused); an absolute name is the
// user's choice.  A name that does not fit a path, or whose line may have
// been cut by the reader (255 bytes), is refused too.

// True when pcName may be opened; otherwise an error naming the module file
// pcModuleFile and the reason.  pcKey is the full key the name was read
// with (module key and key name), for the line-length check.
bool TovixAlgCoreSyssimCurveFileNameUsable(const char* pcName, const char* pcKey, const char* pcModuleFile);

#endif
