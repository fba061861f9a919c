#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARK_INI_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARK_INI_H
// The configuration file of the Parkinson top and its modules; each reads
// its keys behind its own upper-case prefix ("PREPROC", "SIGANA", ...).
inline constexpr char kTovixParkIniFile[] = "parksigpro.ini";

#endif
