#ifndef TOVIX_CORE_MEDSIGPRO_CARDIO_INI_H
#define TOVIX_CORE_MEDSIGPRO_CARDIO_INI_H
// The configuration file of the whole cardiology tree; every module reads its
// keys from it behind its own memory-context key.
inline constexpr char kTovixCardioIniFile[] = "medsigpro_cardio.ini";

#endif
