/*
 * Looks up window kinds and display factories in two constant tables. Kinds are indexed directly
 * by number, while factories are searched by the kind each row carries, so only the first table
 * depends on its order.
 */
#include "exo/exo_displays.h"

namespace
{
// Row positions must match the TOVIX_EXO_KIND_ constants: "LevelMeter" is row 4 because
// TOVIX_EXO_KIND_LEVELMETER is 4. A row inserted in between would shift every later kind.
const TovixExoKind kKinds[TOVIX_EXO_NUM_KINDS] = {
    {"Medical interface", "", "MedicalInterface", false, false, false, 1, 1},
    {"Medical interface 3D", "", "MedicalInterface3D", false, false, false, 1, 1},
    {"Video player", "Video player", "VideoPlayer", true, true, true, 1, 1},
    {"Webpage", "Webpage", "Webpage", true, true, true, 1, 1},
    {"Level meter", "Level meter", "LevelMeter", true, true, true, 1, 1},
    {"In-car communication", "In-car communication", "ICC", false, false, false, 1, 1},
    {"Sonar operator", "Sonar operator", "SonarOperator", true, true, true, 1, 1},
    {"Sonar simulator", "Sonar simulator", "SonarSimulator", true, true, true, 1, 1},
    {"Parkinson", "Parkinson", "Parkinson", true, true, true, 1, 1},
    {"Me", "ME sensor", "Me", true, true, true, 1280, 960},
    {"Me localization", "Localization", "MeLocalization", true, true, true, 1, 1},
    {"Cardio", "Cardio", "Cardio", true, true, false, 1, 1},
    {"Npuzzle", "Npuzzle", "Npuzzle", true, true, true, 1, 1},
    {"Gps", "GPS", "Gps", true, true, true, 1080, 720},
    {"Tremor", "Tremor", "Tremor", true, true, true, 1280, 960},
};
}  // namespace

// The displays built into the program (exo_display_table.cpp).
extern const TovixExoDisplayFactory kTovixExoDisplayFactories[];
extern const int iTovixExoNumDisplayFactories;

const TovixExoKind* exoKind(int iKind)
{
    return iKind >= 0 && iKind < TOVIX_EXO_NUM_KINDS ? &kKinds[iKind] : nullptr;
}

const TovixExoDisplayFactory* exoDisplayFactory(int iKind)
{
    // Factory rows follow another order than the kinds; GPS is kind 13 but sits at index 8. Kinds
    // 0 and 1 have no row and give null.
    for (int i = 0; i < iTovixExoNumDisplayFactories; ++i)
        if (kTovixExoDisplayFactories[i].iKind == iKind && kTovixExoDisplayFactories[i].pfCreate != nullptr)
            return &kTovixExoDisplayFactories[i];
    return nullptr;
}

int exoKindOfModuleName(const QString& name)
{
    // The comparison is case-sensitive: "Cardio" gives 11, "cardio" gives -1.
    for (int i = 0; i < TOVIX_EXO_NUM_KINDS; ++i)
        if (name == QLatin1String(kKinds[i].pcModuleName))
            return i;
    return -1;
}
