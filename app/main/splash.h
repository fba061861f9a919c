#ifndef TOVIX_APP_MAIN_SPLASH_H
#define TOVIX_APP_MAIN_SPLASH_H

// Small windows of the front end: the splash window (start-up and shut-down
// messages), the logo of the main window's control column, the touch window
// (the whole front end of the touch layout) and the tips pane.

#include <QGroupBox>
#include <QMainWindow>
#include <QString>

class MessageTab;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class TovixGuiMain;
struct tTovixAlgCore;

class TovixGuiPcSplash : public QMainWindow
{
    Q_OBJECT

public:
    TovixGuiPcSplash();
    // Makes its message tab current with automatic refresh and shows the
    // window at once; the label tells start-up from shut-down.
    void showSplash(bool shutdown);
    void hideSplash();
    MessageTab* messageTab() const { return m_pMessageTab; }
    QLabel* label() const { return m_pLabel; }
    // The product picture beside the label (empty when the picture is missing).
    QLabel* logoLabel() const { return m_pLogo; }

    // Width of the product picture on the splash, in pixels.
    static constexpr int kLogoWidth = 210;

protected:
    // Closing the splash ends the program (the way out after a shut-down
    // that halted on errors).
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_pLabel;
    QLabel* m_pLogo;
    MessageTab* m_pMessageTab;
};

class TovixGuiPcLogo : public QGroupBox
{
    Q_OBJECT

public:
    TovixGuiPcLogo(const QString& title, int width);
    bool isProductLogoShown() const { return m_bProductLogoShown; }
    QTimer* animationTimer() const { return m_pTimer; }
    int pictureWidth() const { return m_iPictureWidth; }

    static const char* makerPicture() { return ":/res/zel_logo_only_blue.png"; }
    static const char* productPicture() { return ":/res/tovix.png"; }

signals:
    void shiftClick();

public slots:
    void updateWidget();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setPicture(const char* resource);

    QLabel* m_pLabel;
    int m_iPictureWidth;
    bool m_bProductLogoShown = false;
    int m_iChanceDivisor = 100;
    QTimer* m_pTimer;
};

class TovixGuiTouch : public QMainWindow
{
    Q_OBJECT

public:
    explicit TovixGuiTouch(TovixGuiMain* pGuiMain);
    QPushButton* startButton() const { return m_pStart; }
    QPushButton* stopButton() const { return m_pStop; }
    QPushButton* exitButton() const { return m_pExit; }
    QGroupBox* controlBox() const { return m_pBox; }

public slots:
    void startAudioProcessing();
    void stopAudioProcessing();
    void slotExit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();

    TovixGuiMain* m_pGuiMain;
    int m_iButtonWidth = 100;
    int m_iButtonHeight = 26;
    tTovixAlgCore* m_psCore;
    int m_iGroupBoxMaxHeight = 88;
    QGroupBox* m_pBox = nullptr;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pStop = nullptr;
    QPushButton* m_pExit = nullptr;
};

// Tips pane.  Shows a local page (a file or a compiled-in resource); the
// address is a setting whose default is empty.  Nothing is fetched from the
// network: any other address leaves the pane empty.
class TovixGuiPcTaT : public QGroupBox
{
    Q_OBJECT

public:
    explicit TovixGuiPcTaT(QWidget* parent = nullptr);
    QTextBrowser* view() const { return m_pView; }

    // Page address (local file or qrc path); "" shows nothing.
    static QString tipsAddress;

private:
    QTextBrowser* m_pView;
};

#endif
