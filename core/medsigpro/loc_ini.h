#ifndef TOVIX_CORE_MEDSIGPRO_LOC_INI_H
#define TOVIX_CORE_MEDSIGPRO_LOC_INI_H
// Configuration files of the localisation: the top, its signal chain and its
// position estimation read "localization.ini"; the array geometry reads
// "arraygeometry.ini".
inline constexpr char kTovixLocIniFile[] = "localization.ini";
inline constexpr char kTovixLocArraygeometryIniFile[] = "arraygeometry.ini";

#endif
