// Values of the video player window.

#include "exo/exo_video_values.h"

#include "core/ambsim/vidplay.h"

namespace
{

// Splits the seconds by division and remainder, each part padded to two digits: 3725 with hours
// gives "01:02:05". Without hours the whole hours are dropped, so the caller must ask for them
// from 3600 on.
QString videoClockText(int64_t iSeconds, bool bHours)
{
    const int64_t iHours = (iSeconds / 3600) % 60;
    const int64_t iMinutes = (iSeconds / 60) % 60;
    const int64_t iRest = iSeconds % 60;
    const QString mmss = QStringLiteral("%1:%2")
                             .arg(static_cast<qlonglong>(iMinutes), 2, 10, QLatin1Char('0'))
                             .arg(static_cast<qlonglong>(iRest), 2, 10, QLatin1Char('0'));
    if (!bHours)
        return mmss;
    return QStringLiteral("%1:").arg(static_cast<qlonglong>(iHours), 2, 10, QLatin1Char('0')) + mmss;
}

}  // namespace

QString exoVideoTimeLabel(int64_t iCurrentSeconds, int64_t iTotalSeconds)
{
    if (iCurrentSeconds == 0 && iTotalSeconds == 0)
        return QString();
    // The total decides the form of both halves, so they line up and the label keeps its width: 65
    // of 3725 gives "00:01:05 / 01:02:05".
    const bool bHours = iTotalSeconds >= 3600;
    return videoClockText(iCurrentSeconds, bHours) + QStringLiteral(" / ") + videoClockText(iTotalSeconds, bHours);
}

TovixExoVideoSegment exoVideoSegment(int64_t iDurationMs, int iStartSeconds, int iStopSeconds)
{
    if (iStopSeconds > iStartSeconds)
        return TovixExoVideoSegment{float(iStopSeconds - iStartSeconds), float(iStartSeconds)};
    return TovixExoVideoSegment{float(double(iDurationMs) / 1000.0), 0.0f};
}

bool exoVideoSegmentFits(int64_t iDurationMs, const TovixExoVideoSegment& segment)
{
    // The length is cut to whole milliseconds first, because a float can round up: 1001 ms becomes
    // about 1.00100005 s, and the resulting 1001.00005 ms would otherwise exceed the video by a
    // hair.
    return double(iDurationMs) >= double(int64_t(double(segment.fLength) * 1000.0)) &&
           double(segment.fStart) * 1000.0 <= double(iDurationMs);
}

int exoVideoCommandForWord(int iWord)
{
    switch (iWord)
    {
    case TOVIX_VIDPLAY_OPEN_FILE:
        return 0;
    case TOVIX_VIDPLAY_START:
        return 1;
    case TOVIX_VIDPLAY_STOP:
        return 3;
    case TOVIX_VIDPLAY_HIDE:
        return 4;
    default:
        return -1;
    }
}
