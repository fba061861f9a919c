#ifndef TOVIX_GUI_COMMON_CHANNELSTRIP_H
#define TOVIX_GUI_COMMON_CHANNELSTRIP_H

// INI section of the audio-effects channel strip (core/common/channelstrip.h):
// its own keys, the effect-type table, every column mixer's section and every
// cell's section under the cell's prefix, then the final limiter's, all read
// from the live module structs.

#include <QString>

struct tTovixAlgCoreCommonChannelstrip;

// Modes "noactive", "" (prefix + " Active") or the whole activation key.
// Keys are written with blanks between their parts; the reader removes them.
QString writeChannelstripIniSection(const tTovixAlgCoreCommonChannelstrip* psStrip, const QString& qActiveMode,
                                    const QString& qPrefix, const QString& qIndent);

#endif
