#ifndef TOVIX_CORE_UWSIGPRO_COMMUNICATION_UWD_H
#define TOVIX_CORE_UWSIGPRO_COMMUNICATION_UWD_H
// The underwater data modem: text messages as frequency-hopped binary FSK
// packages, each opened by a chirp, sent into the modem's own channel buffer
// and received from it again in the same frame (a closed loop).
//
// On the channel, one package is the start chirp (N samples) followed by L
// bits of S samples each.  Bit b uses hop k = b mod H: a 0 is the waveform of
// hop table entry 2k, a 1 that of entry 2k + 1.  Bit 0 is the message-end
// flag, bit 1 is always 1, then D payload bits, then P parity bits (each
// parity bit makes its group of every P-th bit odd).
//
// Threads: the data modem tab writes messages (TovixAlgCoreUwdWriteMessage)
// and reads the sink between frames without a lock.  Every ring index has one
// writer: the tab the source write index and the sink read index, the modem
// the other two.  The free-package count is changed only by atomic add and
// subtract; the end marker is stored before the write index is published
// (release), and the modem reads the write index with acquire.
#include "core/runtime/memman.h"
#include "core/runtime/module_type.h"
#include "core/runtime/profiler.h"
#include "core/runtime/types.h"

struct tTovixAlgCorePalFft;

// Limits of the modem's parameter sets (init refuses values outside).
enum
{
    TOVIX_UWD_MAX_HOPPING = 1024,
    TOVIX_UWD_MAX_PACKAGE_BITS = 4096,
    TOVIX_UWD_MAX_BUFFER_PACKAGES = 1024,
    TOVIX_UWD_MAX_CHIRP_LENGTH = 65536,
    TOVIX_UWD_MAX_SAMPLES_PER_BIT = 65536,
    TOVIX_UWD_MAX_BIT_TABLE = 1 << 22,     // S x 2H floats
    TOVIX_UWD_MAX_PACKAGE_LENGTH = 1 << 24 // S x L + N samples
};

// How the receiver computes the chirp search energy (iChirpEnergyForm of
// the receiver; the two agree within the transform's rounding).
enum
{
    TOVIX_UWD_ENERGY_AUTOMATIC = 0,  // the cheaper form for the frame and the skip
    TOVIX_UWD_ENERGY_TRANSFORM = 1,  // a transform at every evaluated position
    TOVIX_UWD_ENERGY_SLIDING = 2,    // a transform at a frame's first one, slid on from there
    // Chirps longer than this always use the transform (the sliding form's
    // autocorrelation is summed directly at init, N^2 / 2 products).
    TOVIX_UWD_MAX_SLIDING_CHIRP = 8192
};

// One parameter set of the modem file ("Sending" or "Receiving").
typedef struct tTovixAlgCoreUwdParamSet
{
    T_FLOAT fBandStart;
    T_FLOAT fBandEnd;
    T_INT iHopping;
    T_INT iSourceBufferPackageLength;
    T_INT iDatarate;
    char cSignalForm;
    char cWindowing;
    T_FLOAT fWindowingConstant;
    T_INT iPackageDataLength;
    char cChirpType;
    T_INT iChirpLength;
    T_FLOAT fChirpStart;
    T_FLOAT fChirpEnd;
    T_BOOL bParityCheck;
    T_BOOL bSetMessageEndMarker;
} tTovixAlgCoreUwdParamSet;

typedef struct tTovixAlgCoreUwdGenerator
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_FLOAT fBandStart, fBandEnd;
    T_INT iHopping;
    T_INT iNumHoppingFrequencies;      // 2H
    T_INT* piHoppingSort;              // [2H] 1-based frequency numbers
    T_FLOAT* pfBandHoppedFrequencies;  // [2H] Hz
    T_INT iNumParityBits;              // P
    T_INT iParityBlockLength;
    T_INT iNumControlBits;             // 2
    T_BOOL bParityCheck, bSetMessageEndMarker;
    T_INT iSourceBufferPackageLength;  // B
    T_INT iSourceBufferLength, iSinkBufferLength;  // B x D
    T_INT iCodedBufferLength;          // B x L
    T_INT iPayloadLength;              // D = L - 2 - P
    T_INT iDatarate;
    char cSignalForm, cChirpType;
    T_INT iChirpLength;                // N
    T_FLOAT fChirpStart, fChirpEnd;
    T_INT iPackageDataLength;          // L
    T_INT iSamplesPerBit;              // S
    T_INT iPackageLength;              // S x L + N
    T_INT iReceiveBufferLength;        // R
    char cWindowing;
    T_FLOAT fWindowingConstant;
    T_FLOAT* pfSignalStartChirp;       // [N]
    T_FLOAT** ppfSignalPartBit;        // [S][2H]
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreUwdGenerator;

typedef struct tTovixAlgCoreUwdCoder
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumPackagesCoded;           // read by the tab (relaxed)
    T_INT iNumPackagesSent;            // read by the tab (relaxed)
    T_INT iSourceWriteIndex;           // written by the tab (release), read by the modem (acquire)
    T_INT iSourceReadIndex;
    T_INT iCodedWriteIndex;
    T_INT iCodedReadIndex;
    T_INT iLastPackageIndex;           // relaxed atomic, stored before the write index
    T_INT iNumFreePackages;            // atomic add / subtract only
    T_INT* pbSourceBuffer;             // [B x D]
    T_INT* pbCodedBuffer;              // [B x L]
    T_INT iSourceLength, iCodedLength; // B x D, B x L (sizes of the two buffers)
    // The end mark of each source package (package k of the ring at k x D),
    // written with the bits before the write index is published: every
    // message's last package is marked, also when several messages wait
    // between two frames (iLastPackageIndex only holds the latest).
    T_INT* pbSourceMessageEnd;         // [B]
    T_INT iSourcePackages;             // B
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreUwdCoder;

typedef struct tTovixAlgCoreUwdSender
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bSending;
    T_INT iSendPosition;
    T_FLOAT* pfSendingSignal;          // [package length]
    T_INT iSignalLength;               // its size
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreUwdSender;

typedef struct tTovixAlgCoreUwdReceiver
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iSampleSkipConv;
    T_BOOL bChirpDetected;
    T_BOOL bSynchronized;
    T_BOOL bPackageReady;
    T_INT iWritePosition;
    T_INT iBitCount;
    T_INT iBitColumn;
    T_INT iSearchCountdown;
    T_INT iBitStart;
    T_FLOAT fSmoothingConstant;
    T_FLOAT fDetectionFactor;
    T_FLOAT fMeanCorrelationEnergy;
    T_FLOAT* pfReceivingSignal;          // [R]
    T_FLOAT* pfReceivingSignalCompare;   // [S]
    T_FLOAT* pfReceivingSignalCompare2;  // [S]
    T_FLOAT* pfReceivingSignalConv;      // [2S - 1, up to whole lane groups]
    T_FLOAT* pfChirpSignalCompare;       // [F] received chirp window, zero-padded to the FFT size below
    T_FLOAT* pfChirpSignalConv;          // [2N - 1]
    T_INT* pbCurrentBits;                // [L]
    // The chirp search energy sum_i r_i^2 of the full cross-correlation r is,
    // by Parseval, sum_f |X_f|^2 |C_f|^2 / F with both zero-padded to F >= 2N:
    // the chirp's power spectrum is computed once at init.
    T_FLOAT fBestEnergy;                 // of the open search window
    T_FLOAT fBestMatch;                  // its largest squared correlation at lag 0 (sets iBitStart)
    T_INT iChirpFftSize;                 // F
    T_FLOAT* pfChirpPower;               // [F/2 + 1] |C_f|^2 / F
    T_FLOAT* pfChirpFftTime;             // [F]
    tTovixAlgCoreComplex* pcChirpFftFreq;  // [F/2 + 1]
    struct tTovixAlgCorePalFft* psChirpFft;
    T_INT iRingLength, iBitLength, iChirpLength, iNumBits;  // R, S, N, L of the receiving set
    // The chirp, narrow in band, places a package only to a few carrier
    // cycles in noise: the first iTimingBits bits of each package are scored
    // at every shift within +-iTimingReach samples of the chirp's position,
    // and the package is read at the shift where their winning bit scores
    // sum highest (bTimingSet once done).
    T_INT iTimingBits, iTimingReach;
    T_BOOL bTimingSet;
    // The shift search costs 2 iTimingReach + 1 times the bit scores of
    // iTimingBits bits: it is spread over the frames after the bits came in,
    // at most iTimingShiftsPerFrame shifts a frame (the ring holds the bits
    // that long; no chirp search runs meanwhile).  iTimingNext: index of the
    // next shift to score (0, -1, +1, -2, ...); the best so far beside it.
    T_INT iTimingShiftsPerFrame;
    // The bit scores' correlations, eight lags side by side: the window
    // values of a bit, the received window zero-padded by S - 1 (and a lane
    // group) on both sides, and every column of the generator's bit
    // waveforms windowed once more, as the scores compare them.
    T_FLOAT* pfBitWindow;                // [S]
    T_FLOAT* pfBitPadded;                // [iBitPaddedLength]
    T_FLOAT** ppfBitReference;           // [2H][S]
    T_INT iBitPaddedLength, iBitConvLength, iNumBitColumns;
    T_INT iTimingNext;
    T_INT iTimingBudget;                 // shifts still allowed in this frame
    T_INT iTimingBestShift;
    T_FLOAT fTimingBestSum;
    // The sliding search energy.  With A the chirp's autocorrelation, the
    // energy of a window x is sum_{a,b} x_a x_b A(a - b); moving the window
    // on by one sample changes it by the terms of the sample that leaves and
    // of the one that enters: two dot products of the N - 1 samples both
    // windows share with A, in double precision.  The first searched
    // position of a frame (and the first after a non-finite energy) takes
    // the transform's energy, the next ones slide from there; a window of
    // zeros has the energy 0 exactly.  Per sample that is 2 (N - 1)
    // products instead of a transform of F at every position.
    T_INT iChirpEnergyForm;              // TOVIX_UWD_ENERGY_* (automatic at init)
    T_BOOL bSlidingAvailable;            // N <= TOVIX_UWD_MAX_SLIDING_CHIRP
    double dChirpAuto0;                  // A(0)
    double* pdChirpAuto;                 // [N - 1] A(1) .. A(N - 1)
    double* pdChirpAutoReversed;         // [N - 1] A(N - 1) .. A(1)
    // The ring from N samples before the frame to its end (N + frameshift
    // samples, then zeros up to a lane group), filled once a frame searches.
    T_INT iSearchLineLength;
    double* pdSearchLine;                // [iSearchLineLength]
    T_FLOAT* pfSearchLine;               // [iSearchLineLength] the same as floats
    T_BOOL bSearchLineSet;
    double dSlidingEnergy;               // of the window before offset iSlidingOffset
    T_INT iSlidingOffset;                // in this frame; -1: none yet
    T_INT iSlidingNonZero;               // samples of that window that are not 0
    // The zero-lag matches of an open search window, for eight offsets of
    // the frame at once from iMatchBlock on (-1: none), each summed in the
    // order of the one-position form.
    T_INT iMatchBlock;
    T_FLOAT pfMatchLanes[8];
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreUwdReceiver;

typedef struct tTovixAlgCoreUwdDecoder
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_INT iNumPackagesReceived;        // read by the tab (relaxed)
    T_INT iNumPackagesLost;            // read by the tab (relaxed)
    T_BOOL bParityError;
    T_INT iSinkWriteIndex;             // written by the modem (release)
    T_INT iSinkReadIndex;              // written by the tab only
    T_INT iMessageEndIndex;
    T_INT* pbSinkBuffer;               // [B x D]
    T_INT iSinkLength;                 // its size
    // The message-end flag of each sink package (package k of the sink at
    // k x D): the tab may find several packages pending, while
    // iMessageEndIndex only holds the latest end.
    T_INT* pbSinkMessageEnd;           // [B]
    T_INT iSinkPackages;               // B
    // Packages put into the sink since reset, stored after the write index:
    // a reader that sees n here finds n packages' payload published.
    T_INT iNumPackagesWritten;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
} tTovixAlgCoreUwdDecoder;

typedef struct tTovixAlgCoreUwd
{
    T_BOOL bActive;
    T_INT iFrameshift;
    T_FLOAT fSampleRate;
    T_BOOL bSenderEnabled, bReceiverEnabled, bGeneratorSendingEnabled, bGeneratorReceivingEnabled, bDecoderEnabled,
        bCoderEnabled;
    tTovixAlgCoreUwdParamSet sSending;
    tTovixAlgCoreUwdParamSet sReceiving;
    T_FLOAT* pfOutput;                 // [frameshift] the channel
    // Requests of the tab served at the next frame boundary (counts, so no
    // request is lost): clear the received counters.
    T_INT iClearRequests;
    T_INT iClearRequestsServed;
    tTovixAlgCoreMemManagement* psMemManagement;
    tTovixAlgCoreProfiler* psProfiler;
    tTovixAlgCoreUwdSender* psSender;
    tTovixAlgCoreUwdReceiver* psReceiver;
    tTovixAlgCoreUwdGenerator* psGeneratorSending;
    tTovixAlgCoreUwdGenerator* psGeneratorReceiving;
    tTovixAlgCoreUwdDecoder* psDecoder;
    tTovixAlgCoreUwdCoder* psCoder;
    // Key "pcMessageOnStart" (empty by default): a text the data modem tab
    // sends once when processing first starts, as if typed and sent (an
    // unattended run's message).
    char pcMessageOnStart[TOVIX_TEXT_SIZE];
    // Frames processed since the last reset (the tab sends the message of
    // "pcMessageOnStart" once the reset of a start lies behind it).
    T_INT iFramesSinceReset;
} tTovixAlgCoreUwd;

// ----------------------------------------------------------------- modem
// Reads "sonar_processing_underwater_data_comm.ini"; null (with a level-3
// message naming the key) when a parameter set cannot make a working modem.
tTovixAlgCoreUwd* TovixAlgCoreUwdInit(tTovixAlgCoreMemManagement* psMemParent, tTovixAlgCoreProfiler* psProfilerParent,
                                      T_INT iFrameshift, T_FLOAT fSampleRate);
void TovixAlgCoreUwdProcess(tTovixAlgCoreUwd* ps);
int TovixAlgCoreUwdReset(tTovixAlgCoreUwd* ps);
int TovixAlgCoreUwdFree(tTovixAlgCoreUwd* ps);
// The tab's "clear received text": served by the modem at the next frame.
void TovixAlgCoreUwdRequestClear(tTovixAlgCoreUwd* ps);
// The parameter tables of one set (X = "Sending" or "Receiving").
const tTovixAlgCoreParamTable* TovixAlgCoreUwdSetTable(int bReceiving);
const tTovixAlgCoreParamTable* TovixAlgCoreUwdModemTable();

// -1 when the message does not fit the free packages (nothing changed),
// else the free packages left.  pbBits: iNumBits values 0 or 1.
T_INT TovixAlgCoreUwdWriteMessage(tTovixAlgCoreUwdCoder* psCoder, const tTovixAlgCoreUwdGenerator* psGen,
                                  const T_INT* pbBits, T_INT iNumBits);
// The free packages as the tab sees them (acquire).
T_INT TovixAlgCoreUwdFreePackages(const tTovixAlgCoreUwdCoder* psCoder);

// -------------------------------------------------------------- children
// Checks a parameter set; 0, or -1 with a level-3 message naming the key
// (pcSet "Sending" or "Receiving").
int TovixAlgCoreUwdCheckSet(const tTovixAlgCoreUwdParamSet* psSet, const char* pcSet, T_FLOAT fSampleRate);
tTovixAlgCoreUwdGenerator* TovixAlgCoreUwdGeneratorInit(tTovixAlgCoreMemManagement* psMemParent,
                                                        tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                        T_FLOAT fSampleRate, const tTovixAlgCoreUwdParamSet* psSet);
int TovixAlgCoreUwdGeneratorFree(tTovixAlgCoreUwdGenerator* ps);
// The hop table of H hops: entry 2k holds v_k, entry 2k + 1 holds v_k + H.
void TovixAlgCoreUwdHoppingTable(T_INT iHopping, T_INT* piTable);

tTovixAlgCoreUwdCoder* TovixAlgCoreUwdCoderInit(tTovixAlgCoreMemManagement* psMemParent,
                                                tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                T_FLOAT fSampleRate, const tTovixAlgCoreUwdGenerator* psGen);
void TovixAlgCoreUwdCoderProcess(tTovixAlgCoreUwdCoder* ps, const tTovixAlgCoreUwdGenerator* psGen);
int TovixAlgCoreUwdCoderReset(tTovixAlgCoreUwdCoder* ps, const tTovixAlgCoreUwdGenerator* psGen);
int TovixAlgCoreUwdCoderFree(tTovixAlgCoreUwdCoder* ps, const tTovixAlgCoreUwdGenerator* psGen);
// The parity bits of a package of L bits (positions L - P .. L - 1).
void TovixAlgCoreUwdAddParity(T_INT* pbPackage, const tTovixAlgCoreUwdGenerator* psGen);

tTovixAlgCoreUwdSender* TovixAlgCoreUwdSenderInit(tTovixAlgCoreMemManagement* psMemParent,
                                                  tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                  T_FLOAT fSampleRate, const tTovixAlgCoreUwdGenerator* psGen);
void TovixAlgCoreUwdSenderProcess(tTovixAlgCoreUwdSender* ps, const tTovixAlgCoreUwdGenerator* psGen,
                                  tTovixAlgCoreUwdCoder* psCoder, T_FLOAT* pfOutput);
int TovixAlgCoreUwdSenderReset(tTovixAlgCoreUwdSender* ps, const tTovixAlgCoreUwdGenerator* psGen);
int TovixAlgCoreUwdSenderFree(tTovixAlgCoreUwdSender* ps, const tTovixAlgCoreUwdGenerator* psGen);

tTovixAlgCoreUwdReceiver* TovixAlgCoreUwdReceiverInit(tTovixAlgCoreMemManagement* psMemParent,
                                                      tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                      T_FLOAT fSampleRate, const tTovixAlgCoreUwdGenerator* psGen);
void TovixAlgCoreUwdReceiverProcess(tTovixAlgCoreUwdReceiver* ps, const tTovixAlgCoreUwdGenerator* psGen,
                                    tTovixAlgCoreUwdDecoder* psDecoder, const T_FLOAT* pfFrame);
int TovixAlgCoreUwdReceiverReset(tTovixAlgCoreUwdReceiver* ps, const tTovixAlgCoreUwdGenerator* psGen);
int TovixAlgCoreUwdReceiverFree(tTovixAlgCoreUwdReceiver* ps, const tTovixAlgCoreUwdGenerator* psGen);
// The chirp search energy of the N samples in pfWindow: the sum of the
// squared full cross-correlation with the start chirp, in the frequency
// domain (the receiver's form).
T_FLOAT TovixAlgCoreUwdChirpEnergy(tTovixAlgCoreUwdReceiver* ps, const T_FLOAT* pfWindow, T_INT iLength);
// The search energies of iCount consecutive windows of N samples of a signal
// (pfSignal holds N + iCount - 1 samples; window i starts at sample i) in
// the sliding form: the transform's energy of window 0, then one slide a
// sample (as the receiver does within a frame).  pfEnergy: iCount values.
// Needs bSlidingAvailable; iCount <= frameshift + 1.  Uses the receiver's
// search line, so not while it processes.
void TovixAlgCoreUwdSlidingChirpEnergies(tTovixAlgCoreUwdReceiver* ps, const T_FLOAT* pfSignal, T_INT iCount,
                                         T_FLOAT* pfEnergy);
// Whether a frame with every k-th position evaluated uses the sliding form.
int TovixAlgCoreUwdSlidingChirpSearch(const tTovixAlgCoreUwdReceiver* ps, T_INT iStep);

tTovixAlgCoreUwdDecoder* TovixAlgCoreUwdDecoderInit(tTovixAlgCoreMemManagement* psMemParent,
                                                    tTovixAlgCoreProfiler* psProfilerParent, T_INT iFrameshift,
                                                    T_FLOAT fSampleRate, const tTovixAlgCoreUwdGenerator* psGen);
void TovixAlgCoreUwdDecoderProcess(tTovixAlgCoreUwdDecoder* ps, tTovixAlgCoreUwdReceiver* psReceiver,
                                   const tTovixAlgCoreUwdGenerator* psGen);
int TovixAlgCoreUwdDecoderReset(tTovixAlgCoreUwdDecoder* ps, const tTovixAlgCoreUwdGenerator* psGen);
int TovixAlgCoreUwdDecoderFree(tTovixAlgCoreUwdDecoder* ps, const tTovixAlgCoreUwdGenerator* psGen);

// out[i] = sum_n x[n + i - (ny - 1)] y[n], i = 0 .. nx + ny - 2 (the full
// cross-correlation, lag -(ny - 1) first), plain loops in single precision.
void TovixAlgCoreUwdCrossCorrelate(const T_FLOAT* pfX, const T_FLOAT* pfY, T_FLOAT* pfOut, T_INT iLengthX,
                                   T_INT iLengthY);
// Multiplies M values in place by the window of the letter: 'c' sine, 'h'
// Hamming, 't' tapered with the constant c, any other letter: no change.
void TovixAlgCoreUwdApplyWindow(T_FLOAT* pfValues, char cWindow, T_INT iLength, T_FLOAT fConstant);

#endif
