#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NEURO_INI_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NEURO_INI_H
// The configuration file of the neurology top (its selections' sections
// included).
inline constexpr char kTovixNeuroIniFile[] = "medsigpro_neuro.ini";

#endif
