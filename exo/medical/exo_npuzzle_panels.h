#ifndef TOVIX_EXO_MEDICAL_EXO_NPUZZLE_PANELS_H
#define TOVIX_EXO_MEDICAL_EXO_NPUZZLE_PANELS_H
// Three panels of the n-puzzle game window: the menu (Start, Stop, picture,
// difficulty, exit), the statistics (energy bar, recognised and active
// vowel, counters) and the volume meter (the signal level against the level
// window of the vowel recognition).  They hold no pointers into the core and
// get everything through their slots.  GUI thread only.

#include <QButtonGroup>
#include <QFont>
#include <QGroupBox>
#include <QString>
#include <QTimer>

#include "core/runtime/types.h"

class QLabel;
class QPaintEvent;
class QProgressBar;
class QPushButton;
class QResizeEvent;
class QToolButton;

class TovixExoNpuzzleMenu : public QGroupBox
{
    Q_OBJECT
public:
    TovixExoNpuzzleMenu(const QString& sTitle, QWidget* pParent, int iSpacing);
    // At least 400 pixels high, and never less than the buttons need.
    QSize minimumSizeHint() const override;

    int iSpacing;
    const int iButtonWidth = 100;
    const int iButtonHeight = 60;
    QPushButton* pStart = nullptr;
    QPushButton* pStop = nullptr;
    QPushButton* pImage = nullptr;
    QPushButton* pExit = nullptr;
    QGroupBox* pDifficulty = nullptr;
    QButtonGroup difficultyButtons;
    QToolButton* apDifficulty[4] = {};
    int iNextButtonId = 0;
    QString sImageFolder;
    T_BOOL bNoImageChosen = 1;

signals:
    void startButtonClicked();
    void stopButtonClicked();
    void imageFileSelected(QString sImageFileName);
    void difficultySelected(T_INT iNumberOfRows, T_INT iNumberOfColumns);
    void exitButtonClicked();

public slots:
    void startProcessing();
    void stopProcessing();
    void emitStopButtonClicked();
    void selectImage();
    void selectDifficulty(int iButtonId);
    void shutdownTovix();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void setReady(bool bReady);
};

class TovixExoNpuzzleStatistics : public QGroupBox
{
    Q_OBJECT
public:
    TovixExoNpuzzleStatistics(const QString& sTitle, QWidget* pParent = nullptr);

    QFont font;
    int iNumberOfSolvedPuzzles = 0;
    QProgressBar* pEnergy = nullptr;
    QLabel* pEnergyLabel = nullptr;
    QLabel* pRecognizedVowel = nullptr;
    QLabel* pActiveVowel = nullptr;
    QLabel* pMoves = nullptr;
    QLabel* pSolved = nullptr;

public slots:
    void setMinimumEnergy(T_INT iEnergy);
    void setMaximumEnergy(T_INT iEnergy);
    void setActualEnergy(T_INT iEnergy);
    void setNumberOfMoves(T_INT iNumber);
    void setNumberOfSolvedPuzzles(T_INT iNumber);
    void incrementNumberOfSolvedPuzzles();
    void setActiveVowel(QString vowel);
    void setRecognizedVowel(QString vowel);

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
};

// Repaints follow setActualVolume at most every 34 ms, under 30 per second
// (a level that changes every frame would otherwise repaint at the frame
// rate).
class TovixExoNpuzzleVolume : public QGroupBox
{
    Q_OBJECT
public:
    TovixExoNpuzzleVolume(const QString& sTitle, QWidget* pParent = nullptr);

    // The bar: the box's rectangle less 9 pixels left, 13 top, 9 right and
    // 9 bottom.
    QRect barRect() const;
    // Position 0 to 1 of a level on the scale.
    T_FLOAT scaleFraction(T_FLOAT fLevel) const;

    const T_FLOAT fScaleMinimum = 0.f;
    const T_FLOAT fScaleMaximum = 120.f;
    T_FLOAT fLowerVolumeThreshold = 40.f;
    T_FLOAT fUpperVolumeThreshold = 100.f;
    T_FLOAT fActualVolume = 0.f;
    int iRepaintIntervalMs = 34;
    int iRepaintRequests = 0;  // repaints asked of the toolkit, for the coalescing
    QTimer repaintTimer;
    bool bRepaintPending = false;

public slots:
    void setLowerVolumeThreshold(T_FLOAT fThreshold);
    void setUpperVolumeThreshold(T_FLOAT fThreshold);
    void setActualVolume(T_FLOAT fVolume);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    T_FLOAT clampToScale(T_FLOAT fValue) const;
    void requestRepaint();
};

#endif
