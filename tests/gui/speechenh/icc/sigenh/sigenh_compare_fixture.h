#ifndef TOVIX_TESTS_GUI_SPEECHENH_ICC_SIGENH_SIGENH_COMPARE_FIXTURE_H
#define TOVIX_TESTS_GUI_SPEECHENH_ICC_SIGENH_SIGENH_COMPARE_FIXTURE_H
// Field-by-field comparison of two signal-enhancement tops: every value the
// section writers configure and every value derived from them at init (sizes,
// linear factors, per-frame constants, bins, maps), for the top, its noise
// estimation, every seat with its selections, microphone combination (and
// sub-modules) and postfilter, the talker selection and the detection.
// Floats must be identical: both tops derive them from the same text.

#include <QStringList>

struct tTovixAlgCoreSpeechenhIccSigenh;

struct SigenhComparison
{
    int fields = 0;
    QStringList differences;
};

SigenhComparison compareSigenh(const tTovixAlgCoreSpeechenhIccSigenh* psExpected,
                               const tTovixAlgCoreSpeechenhIccSigenh* psGot);

#endif
