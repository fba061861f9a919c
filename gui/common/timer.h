#ifndef TOVIX_GUI_COMMON_TIMER_H
#define TOVIX_GUI_COMMON_TIMER_H
// INI section of an embedded timer (timed parameter changes), for the INI
// text of the module that embeds it.

#include <QString>

struct tTovixAlgCoreCommonTimer;

// The timer's section, lines ended by CR LF: the activation, then per event
// a comment line and its keys, each led by indent and the prefix (followed
// by a blank when not empty) and the timer's key.  Read back through the INI
// reader (blanks leave the keys) the lines give the keys the timer's init
// reads with that prefix.  Paths are written relative to the timer's parent
// module; times with the fewest digits (at least two) that read back to the
// event's frame.
QString writeTimerIniSection(const tTovixAlgCoreCommonTimer* psTimer, const QString& indent, const QString& prefix);

// Seconds of a frame as the section writes them: the shortest text of at
// least two significant digits that the timer reads back as that frame.
QString timerSecondsText(int iFrame, int iFrameshift, float fSampleRate);

#endif
