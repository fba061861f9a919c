#ifndef TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_INI_H
#define TOVIX_CORE_MEDSIGPRO_NEURO_TREMOR_ANALYSIS_INI_H
// The configuration file of the whole tremor-analysis tree.  Every module of
// the tree reads its keys from it without a prefix, so "bActive" is one key
// for all of them (each parent sets its children's bActive after init).
inline constexpr char kTovixTremorAnalysisIniFile[] = "neuro_tremor_analysis.ini";
// Message every module of the tree logs when it starts its init.
inline constexpr char kTovixTremorAnalysisInitMessage[] = "Initialization of the tremor analysis module...";
// Largest accelerometer or EMG channel count a module of the tree accepts.
inline constexpr int kTovixTremorMaxChannels = 64;

#endif
