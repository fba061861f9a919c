#ifndef TOVIX_CORE_SYSSIM_MEDICAL_ME_MODELS_H
#define TOVIX_CORE_SYSSIM_MEDICAL_ME_MODELS_H
// The two magnetoelectric sensor models of the ME sensor simulation: the
// delta-E model ("<key>Deltae", medical_deltae.h) and the
// magnetic-frequency-conversion model ("<key>Mfc", medical_mfc.h).
#include "core/syssim/medical_deltae.h"
#include "core/syssim/medical_mfc.h"

#endif
