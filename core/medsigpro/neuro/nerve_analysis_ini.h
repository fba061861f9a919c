#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_INI_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_NERVE_ANALYSIS_INI_H
// The configuration file of the whole nerve-analysis tree.  Every module of
// the tree reads its keys from it with an empty prefix, the keys spelled as
// the file holds them ("Prepro.NumBiquads", "Nerv_ana.TriggenfAmplitude").
inline constexpr char kTovixNerveAnalysisIniFile[] = "neuro_nerve_analysis.ini";
// Key of the trigger generator embedded in the signal generation: the
// nerve-analysis node key followed by "Triggen".
inline constexpr char kTovixNerveAnalysisTriggenKey[] = "Nerv_ana.Triggen";
// Key prefix of the pre-processing's notch cascade: the pre-processing's
// node key followed by this suffix ("Prepro.2").
inline constexpr char kTovixNerveAnalysisNotchKeySuffix[] = "2";

#endif
