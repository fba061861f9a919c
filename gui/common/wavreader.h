#ifndef TOVIX_GUI_COMMON_WAVREADER_H
#define TOVIX_GUI_COMMON_WAVREADER_H
// The wave reader's INI section and its tab.  A wave reader has no INI file of its own:
// the parameter object of the module that embeds it holds this small object
// and asks it for the reader's section while it writes its own text.  The
// section is written from the live struct (changes made in the tab or by the
// program are kept) and read back by the reader's configuration step.  GUI
// thread only; the reader must outlive the object.

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QObject>
#include <QString>

#include "app/widgets/tovix_widget.h"

class QGridLayout;

struct tTovixAlgCoreCommonWavreader;

class TovixAlgstructCommonWavreader
{
public:
    explicit TovixAlgstructCommonWavreader(tTovixAlgCoreCommonWavreader* psReader) : m_psReader(psReader) {}
    tTovixAlgCoreCommonWavreader* reader() const { return m_psReader; }

private:
    tTovixAlgCoreCommonWavreader* m_psReader;  // not owned
};

// The section: every line starts with the indent; keys are the owner's key
// prefix (when not empty), a blank and the reader's module key, then the
// key.  File names are written relative to their common folder.
QString writeWavreaderIniSection(const TovixAlgstructCommonWavreader* pObject, const QString& indent,
                                 const QString& keyPrefix);

// ------------------------------------------------------------------- tab

class QComboBox;
class QLabel;
class QPushButton;
class TovixGuiCheckBox;
class TovixGuiSpinBox;
class TovixTabWidget;
class TovixStaticPlotVector;
class QCheckBox;

// What the user chose when a file's sample rate differs from the system's.
enum class WavreaderRateChoice
{
    Continue,       // play the file at the system rate unconverted
    TakeExisting,   // load the converted copy that already exists
    Cancel,         // closed without a choice: treated as Continue
    Create          // convert the file to the system rate, then load the copy
};

// The question asked when a file's sample rate differs from the system's:
// the loaded file (name, rate, length, size), the converted copy (name,
// whether it exists, why a conversion is not possible, rate, length, size)
// and the buttons "Create converted file" (when a conversion is possible),
// "Take existing file" (when the copy exists) and "Continue without
// conversion".  Modal; closing it chooses Cancel.
class QDialogButtonBox;
class TabAlgoStructureTovixCommonWavreaderRateDialog : public QDialog
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonWavreaderRateDialog(tTovixAlgCoreCommonWavreader* psReader, int iChannel,
                                                   QWidget* pParent);
    WavreaderRateChoice choice() const { return m_choice; }
    // Null when the button is not offered.
    QPushButton* createButton() const { return m_pCreate; }
    QPushButton* takeButton() const { return m_pTake; }
    QPushButton* continueButton() const { return m_pContinue; }
    // The red line ("" when a conversion is possible).
    QString notPossibleText() const { return m_notPossible; }
    // Caption and value texts of the two groups, in order.
    QStringList loadedTexts() const { return m_loaded; }
    QStringList convertedTexts() const { return m_converted; }

private:
    WavreaderRateChoice m_choice = WavreaderRateChoice::Cancel;
    QPushButton* m_pCreate = nullptr;
    QPushButton* m_pTake = nullptr;
    QPushButton* m_pContinue = nullptr;
    QString m_notPossible;
    QStringList m_loaded;
    QStringList m_converted;
};

// One channel: switch, gain, file name (editable, every edit loads), Browse
// and the load status ("No file loaded", "Sequential load", "Buffered").
class TabAlgoStructureTovixCommonWavreaderLoadChannelDetails : public QObject
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonWavreaderLoadChannelDetails(tTovixAlgCoreCommonWavreader* psReader, int iChannel,
                                                const QString& qLabel, QGridLayout* pGrid, QWidget* pParent);
    void refreshStatus();
    QComboBox* fileBox() const { return m_pFile; }
    QLabel* statusLabel() const { return m_pStatus; }
    TovixGuiCheckBox* activeBox() const { return m_pActive; }
    TovixGuiSpinBox* gainBox() const { return m_pGain; }
    void setFileSelectionEnabled(bool bEnabled);

signals:
    void requestUpdateSignal();
    void fileChanged();

public slots:
    void getNewFile(const QString& qFileName);
    void browse();

private:
    void load();
    tTovixAlgCoreCommonWavreader* m_psReader;  // not owned
    int m_iChannel;
    bool m_bGuard = true;
    TovixGuiCheckBox* m_pActive = nullptr;
    TovixGuiSpinBox* m_pGain = nullptr;
    QComboBox* m_pFile = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QLabel* m_pStatus = nullptr;
};

// One channel's waveform on the "Plots" page with its "Show channel %1" box.
class TabAlgoStructureTovixCommonWavreaderPlotSpec : public QObject
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonWavreaderPlotSpec(tTovixAlgCoreCommonWavreader* psReader, int iChannel,
                                                 TovixStaticPlotVector* pPlot, QCheckBox* pShow, QObject* pParent);
    TovixStaticPlotVector* plot() const { return m_pPlot; }
    QCheckBox* showBox() const { return m_pShow; }

public slots:
    void updatePlot();
    void updateLimits();
    void activatePlot(bool bVisible);

private:
    tTovixAlgCoreCommonWavreader* m_psReader;  // not owned
    int m_iChannel;
    TovixStaticPlotVector* m_pPlot;
    QCheckBox* m_pShow;
};

// The "Load" page: the playback controls (iMode 0 adds Rewind, Loop,
// Fade-in and Fade-out; the global gain is always there) and one row per
// channel.
class TabAlgoStructureTovixCommonWavreaderLoad : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonWavreaderLoad(tTovixAlgCoreCommonWavreader* psReader, const QString& qStem,
                                             TovixWidget* pParentTovixWidget, int iMode, const QString& qInfoPage,
                                             QWidget* pParent = nullptr);
    const QList<TabAlgoStructureTovixCommonWavreaderLoadChannelDetails*>& channels() const { return m_channels; }
    // Every row re-reads its bound controls and its status, then the page's
    // own controls follow.
    void refreshChannels();
    void setFileSelectionEnabled(bool bEnabled);

signals:
    void filesChanged();
    void requestUpdateSignal();

public slots:
    void rewindFiles();
    void startFadeOut();
    void gotoFilePositions();

private:
    tTovixAlgCoreCommonWavreader* m_psReader;  // not owned
    QList<TabAlgoStructureTovixCommonWavreaderLoadChannelDetails*> m_channels;
};

// The "Plots" page: the plot mode and one "Show channel %1" box per channel
// on the left, one waveform per channel on the right (channels 4 and above
// start hidden).
class TabAlgoStructureTovixCommonWavreaderPlots : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonWavreaderPlots(tTovixAlgCoreCommonWavreader* psReader,
                                              TovixWidget* pParentTovixWidget, const QString& qInfoPage,
                                              QWidget* pParent = nullptr);
    const QList<TabAlgoStructureTovixCommonWavreaderPlotSpec*>& plots() const { return m_plots; }

public slots:
    void updatePlots();
    void updateDataLabels();
    // Only the signal view is offered: redraws as updatePlots.
    void changePlotMode();

private:
    tTovixAlgCoreCommonWavreader* m_psReader;  // not owned
    QList<TabAlgoStructureTovixCommonWavreaderPlotSpec*> m_plots;
};

// The wave reader's tab: the "Plots" page and the "Load" page (shown
// first); a changed file redraws the plots.
class TabAlgoStructureTovixCommonWavreader : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixCommonWavreader(tTovixAlgCoreCommonWavreader* psReader, const QString& qStem,
                                         TovixWidget* pParentTovixWidget, QWidget* pParent, const QString& qInfoPage,
                                         int iMode);
    // Test seam and owner hook: how a rate mismatch is answered (default: the
    // modal rate dialog).  The function gets the channel index.
    static void setRateChoiceProvider(WavreaderRateChoice (*pfProvider)(tTovixAlgCoreCommonWavreader*, int));
    static WavreaderRateChoice askRateChoice(tTovixAlgCoreCommonWavreader* psReader, int iChannel,
                                             QWidget* pParent = nullptr);
    // Converts the channel's file into its converted name with a progress
    // dialog (window-modal, cancellable).  True when the copy is complete.
    static bool convertFile(tTovixAlgCoreCommonWavreader* psReader, int iChannel, QWidget* pParent);

    TabAlgoStructureTovixCommonWavreaderLoad* loadPage() const { return m_pLoad; }
    TabAlgoStructureTovixCommonWavreaderPlots* plotsPage() const { return m_pPlots; }
    const QList<TabAlgoStructureTovixCommonWavreaderLoadChannelDetails*>& channels() const
    {
        return m_pLoad->channels();
    }
    const QList<TabAlgoStructureTovixCommonWavreaderPlotSpec*>& plots() const { return m_pPlots->plots(); }
    TovixTabWidget* tabs() const { return m_pTabs; }
    // After an update request for the reader's module: the Load page's
    // channel rows and controls re-read the reader.
    void handleUpdateRequest(const QString& qPath);
    void disableFileSelection();
    void enableFileSelection();

signals:
    void requestUpdateSignal();

private:
    TovixTabWidget* m_pTabs = nullptr;
    TabAlgoStructureTovixCommonWavreaderPlots* m_pPlots = nullptr;
    TabAlgoStructureTovixCommonWavreaderLoad* m_pLoad = nullptr;
};

#endif
