#ifndef TOVIX_EXO_EXO_VIDEO_VALUES_H
#define TOVIX_EXO_EXO_VIDEO_VALUES_H
// What the video player window computes: the time label, the played segment
// of the video and whether it fits, and the command a word of the ambience
// simulation's video control asks for.

#include <QString>

#include <cstdint>

// "current / total" as "mm:ss", or "hh:mm:ss" from a total of 3600 s on;
// empty when both are 0.
QString exoVideoTimeLabel(int64_t iCurrentSeconds, int64_t iTotalSeconds);

struct TovixExoVideoSegment
{
    float fLength;  // seconds
    float fStart;   // seconds
};
// The segment the ambience simulation asks for: its start to stop second
// when stop > start, else the whole video from 0.
TovixExoVideoSegment exoVideoSegment(int64_t iDurationMs, int iStartSeconds, int iStopSeconds);
// The segment lies in the video (else "Video player: Seeking out of range.").
bool exoVideoSegmentFits(int64_t iDurationMs, const TovixExoVideoSegment& segment);

// The window's command for a word of the video control: open (0) for 0,
// play or pause (1) for 2, stop (3) for 5, hide or show (4) for 6; -1 for the
// words the window itself writes and anything else.
int exoVideoCommandForWord(int iWord);

#endif
