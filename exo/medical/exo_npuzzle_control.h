#ifndef TOVIX_EXO_MEDICAL_EXO_NPUZZLE_CONTROL_H
#define TOVIX_EXO_MEDICAL_EXO_NPUZZLE_CONTROL_H
// The voice move controller of the n-puzzle game: it polls the vowel
// recognition of the core on a fast timer and turns held vowels into moves.
// An "energy" grows by the signal level (dB) while the same valid vowel is
// recognised and its direction is possible on the board, and shrinks by it
// otherwise; at the threshold (minimum vowel duration in frames times the
// middle of the level window) the move is sent and the energy starts again.
//
// The energy steps once per processed frame: the core's frame counter tells
// how many frames passed since the last tick (the timer itself runs at whole
// milliseconds, faster than the 1.45 ms frames), so the time to a move is
// the minimum vowel duration at the middle level, whatever the timer rate.
// Ticks without a new frame change nothing.  The record is read with relaxed
// atomic loads (the processing thread writes it).  GUI thread.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "core/runtime/types.h"

struct tTovixAlgCoreLogoParkNpuzzleVowelrecognition;

class TovixExoNpuzzleBoardcontrol : public QObject
{
    Q_OBJECT
public:
    // fnFrameCounter: frames processed so far (the core's frame clock by
    // default).
    TovixExoNpuzzleBoardcontrol(QObject* pParent, tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psVowelRecognition,
                                std::function<int()> fnFrameCounter = std::function<int()>());
    ~TovixExoNpuzzleBoardcontrol() override;

    QTimer timer;
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* psRecord;
    std::function<int()> frameCounter;
    int iLastFrame = 0;
    int iMaxStepsPerTick = 1;  // frames of 0.1 s: a stalled GUI catches up no further
    T_FLOAT fFrameDuration = 0.f;
    T_FLOAT fMeanThreshold = 0.f;
    T_FLOAT fLowerVolumeThreshold = 0.f;
    T_FLOAT fUpperVolumeThreshold = 0.f;
    T_FLOAT fActualVolume = 0.f;
    T_FLOAT fEnergyThreshold = 0.f;
    T_FLOAT fEnergy = 0.f;
    T_INT iActualEnergy = 0;
    T_INT iRecognizedVowel = 0;
    T_INT iActiveVowel = 0;
    QString sVowels = "AIOU";
    QString sActiveVowel = " ";
    QString sRecognizedVowel = " ";
    T_BOOL bRecognizedMovePossible = 0;
    T_BOOL bTileMovableToTheRight = 0;
    T_BOOL bTileMovableToTheLeft = 0;
    T_BOOL bTileMovableUpwards = 0;
    T_BOOL bTileMovableDownwards = 0;

signals:
    void moveTileToTheRight();
    void moveTileToTheLeft();
    void moveTileUpwards();
    void moveTileDownwards();
    void updateLowerVolumeThreshold(T_FLOAT fThreshold);
    void updateUpperVolumeThreshold(T_FLOAT fThreshold);
    void updateActualVolume(T_FLOAT fVolume);
    void updateActualEnergy(T_INT iEnergy);
    void updateActiveVowel(QString vowel);
    void updateRecognizedVowel(QString vowel);

public slots:
    void startProcessing() {}
    void stopProcessing() {}
    void setTileMovableToTheRight(T_BOOL bValue) { bTileMovableToTheRight = bValue; }
    void setTileMovableToTheLeft(T_BOOL bValue) { bTileMovableToTheLeft = bValue; }
    void setTileMovableUpwards(T_BOOL bValue) { bTileMovableUpwards = bValue; }
    void setTileMovableDownwards(T_BOOL bValue) { bTileMovableDownwards = bValue; }
    // One timer tick: one energy step per frame processed since the last.
    void processVowelRecognitionData();

private:
    void stepOneFrame(T_BOOL bVowelValid);
    T_FLOAT energyThreshold() const;
};

#endif
