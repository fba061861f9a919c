/*
 * Adds a "Basic extended" node below the given plot category and writes the INI text of the scheme
 * from the active flag of the module.
 */
#include "gui/common/noiseest_basic_extended.h"

#include "core/common/noiseest_basic_extended.h"
#include "gui/common/noiseest_support.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

TovixAlgstructCommonNoiseestBasicExtended::TovixAlgstructCommonNoiseestBasicExtended(
    tTovixAlgCoreCommonNoiseestBasicExtended* psExtended, TovixPlotterCategory* pParent)
    : m_psExtended(psExtended)
{
    new TovixPlotterCategory(QStringLiteral("Basic extended"), pParent, true, nullptr);
}

QString TovixAlgstructCommonNoiseestBasicExtended::writeNoiseestBasicExtendedIniSection(const QString& qMode,
                                                                                        const QString& qKey,
                                                                                        const QString& qPrefix) const
{
    // For "noactive" the Active part is empty, but the sentence still follows. It needs its own
    // prefix because activeLine puts one only before its own line.
    return noiseest_gui::activeLine(qMode, qKey, qPrefix, m_psExtended->bActive != 0) + qPrefix +
           QStringLiteral("Automatic ini file generation not available, yet. ") + iniLineBreaks(1);
}
