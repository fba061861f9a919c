#include "gui/common/wavreader.h"

#include <QApplication>
#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include "app/widgets/bound_controls.h"
#include "app/widgets/file_chooser.h"
#include "plotter/static_plot_vector.h"
#include <qwt_plot_curve.h>
#include <QCheckBox>

#include "core/common/wavreader.h"
#include "core/runtime/wavfile.h"
#include "estimators_gui_fixture.h"
#include "test_support.h"

namespace gui_common_wavreader_test {

namespace
{

class WavreaderGui : public EstimatorsGui
{
protected:
    tTovixAlgCoreCommonWavreader* make(const tTovixAlgCoreConfig* psConfig, int channels, int R = 64,
                                       float fs = 44100.0f)
    {
        return TovixAlgCoreCommonWavreaderInit(psRoot, nullptr, psConfig, "", "", "Gen", R, fs, channels);
    }
    // A mono 16-bit file of n frames of silence at the rate.
    QString wav(const QString& relative, int frames, int rate)
    {
        const QString path = dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeSilentMonoWav(path.toStdString(), frames, rate);
        return path;
    }
};

}  // namespace

// The literal lines: a reader without channels writes no path, names,
// switches or gains; the default fade-out of 3,445 frames at 64 samples and
// 44.1 kHz is written 4.99955, the default loop section commented out.
TEST_F(WavreaderGui, SectionWithoutChannelsAndDefaults)
{
    tTovixAlgCoreCommonWavreader* ps = make(nullptr, 0);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->iFadeOutFrames, 3445);
    TovixAlgstructCommonWavreader object(ps);
    const QString text = writeWavreaderIniSection(&object, QStringLiteral("  "), QStringLiteral("Gen"));
    EXPECT_FALSE(text.contains("CommonPath"));
    EXPECT_FALSE(text.contains("FileName"));
    EXPECT_FALSE(text.contains("GaindB 0"));
    EXPECT_TRUE(text.startsWith("  % --- Module activation\r\n  Gen Wavreader Active = true\r\n  \r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  Gen Wavreader SignalsFadeOutTimeInSec = 4.99955\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  % Gen Wavreader LoopStartAtSecond = 0.00\r\n  % Gen Wavreader LoopStopAtSecond  = 0.00\r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("  Gen Wavreader GlobalGaindB            = 0.0\r\n")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n\r\n"));
    TovixAlgCoreCommonWavreaderFree(ps);
}

// Saved and read back: the names are written relative to their common
// folder and resolve to the same full names, and every flag, gain and time
// keeps its value (to the written decimals); a loop section from 1.5 s to
// 3 s is written uncommented.
TEST_F(WavreaderGui, SectionRoundTripsThroughTheReader)
{
    const QString a = wav("signals/a.wav", 44100 * 4, 44100);
    const QString b = wav("signals/sub/b.wav", 44100 * 4, 44100);
    tTovixAlgCoreCommonWavreader* ps = make(nullptr, 3);
    ASSERT_NE(ps, nullptr);
    TovixAlgCoreCommonWavreaderSetFileName(ps, 0, a.toLocal8Bit().constData());
    TovixAlgCoreCommonWavreaderSetFileName(ps, 1, b.toLocal8Bit().constData());
    ASSERT_EQ(TovixAlgCoreCommonWavreaderLoadFiles(ps), 0);
    ps->psWaveAbstraction[1].bActive = 0;
    ps->psWaveAbstraction[0].fGain = 0.5f;
    ps->bSamplerateControlActive = 1;
    ps->bSignalsFadeIn = 1;
    ps->bSignalsLoop = 0;
    ps->bLoadSequentialEnabled = 0;
    ps->iFadeOutFrames = 1000;
    TovixAlgCoreCommonWavreaderSetGlobalGainDb(ps, -12.0f);
    TovixAlgCoreCommonWavreaderSetLoopPositions(ps, 1.5f, 3.0f);
    TovixAlgstructCommonWavreader object(ps);
    const QString text = writeWavreaderIniSection(&object, QString(), QStringLiteral("Gen"));
    EXPECT_TRUE(text.contains("Gen Wavreader LoopStartAtSecond   = 1.50\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Gen Wavreader LoopStopAtSecond    = 3.00\r\n"));
    EXPECT_TRUE(text.contains("Gen Wavreader GaindB  2               = 0.0\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Gen Wavreader FileName  0             = \"a.wav\"\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Gen Wavreader FileName  1             = \"sub/b.wav\"\r\n"));

    tTovixAlgCoreConfig* psConfig = load(text);
    ASSERT_NE(psConfig, nullptr);
    tTovixAlgCoreCommonWavreader* psBack = make(psConfig, 3);
    TovixAlgCoreConfigFree(psConfig);
    ASSERT_NE(psBack, nullptr);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(QString::fromLocal8Bit(TovixAlgCoreCommonWavreaderGetFileName(psBack, i)),
                  QString::fromLocal8Bit(TovixAlgCoreCommonWavreaderGetFileName(ps, i)));
        EXPECT_EQ(psBack->psWaveAbstraction[i].bLoaded, 1) << i;
        EXPECT_EQ(psBack->psWaveAbstraction[i].bActive, ps->psWaveAbstraction[i].bActive) << i;
        EXPECT_NEAR(psBack->psWaveAbstraction[i].fGain, ps->psWaveAbstraction[i].fGain, 0.003f) << i;  // 0.05 dB of 0.5
    }
    EXPECT_EQ(psBack->bSamplerateControlActive, 1);
    EXPECT_EQ(psBack->bSignalsFadeIn, 1);
    EXPECT_EQ(psBack->bSignalsLoop, 0);
    EXPECT_EQ(psBack->bLoadSequentialEnabled, 0);
    EXPECT_EQ(psBack->iFadeOutFrames, 1000);
    EXPECT_NEAR(psBack->fGlobalGain, ps->fGlobalGain, 0.0015f);
    EXPECT_EQ(psBack->iLoopStart, ps->iLoopStart);
    EXPECT_EQ(psBack->iLoopStop, ps->iLoopStop);
    EXPECT_EQ(psBack->psWaveAbstraction[0].bLoopSection, 1);
    // The common folder and the loop section as written.
    EXPECT_EQ(QString::fromLocal8Bit(psBack->pcCommonPath), QFileInfo(a).absolutePath() + "/");
    EXPECT_EQ(psBack->fLoopStartAtSecond, 1.5f);
    EXPECT_EQ(psBack->fLoopStopAtSecond, 3.0f);
    TovixAlgCoreCommonWavreaderFree(psBack);
    TovixAlgCoreCommonWavreaderFree(ps);
}

// ------------------------------------------------------------------- tab

namespace
{

int s_iAsked = 0;
WavreaderRateChoice s_choice = WavreaderRateChoice::Continue;
std::string s_convertedName;
bool s_bConvertedExists = false;

WavreaderRateChoice recordChoice(tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    ++s_iAsked;
    s_convertedName = ps->psWaveAbstraction[iChannel].pcConvertedFileName;
    s_bConvertedExists = ps->psWaveAbstraction[iChannel].bConvertedFileExists != 0;
    return s_choice;
}

struct ProviderScope
{
    ProviderScope(WavreaderRateChoice choice)
    {
        s_iAsked = 0;
        s_choice = choice;
        s_convertedName.clear();
        TabAlgoStructureTovixCommonWavreader::setRateChoiceProvider(&recordChoice);
    }
    ~ProviderScope() { TabAlgoStructureTovixCommonWavreader::setRateChoiceProvider(nullptr); }
};

}  // namespace

// A missing file shows the red box, "No file loaded" and a disabled
// "Active "; typing a complete existing name loads it (green, "Buffered").
TEST_F(WavreaderGui, ChannelRowShowsTheLoadState)
{
    const QString a = wav("rows/a.wav", 4410, 44100);
    tTovixAlgCoreCommonWavreader* ps = make(nullptr, 5);
    ASSERT_NE(ps, nullptr);
    {
        TabAlgoStructureTovixCommonWavreader tab(ps, QStringLiteral("Local noise"), nullptr, nullptr, QString(), 0);
        ASSERT_EQ(tab.channels().size(), 5);
        // "Load" is shown first; the plots of channels 4 and above start
        // hidden and appear when their box is checked.
        EXPECT_EQ(tab.tabs()->tabText(tab.tabs()->currentIndex()), QStringLiteral("Load"));
        EXPECT_EQ(tab.tabs()->widget(0), tab.plotsPage());
        EXPECT_EQ(tab.tabs()->widget(1), tab.loadPage());
        ASSERT_EQ(tab.plots().size(), 5);
        EXPECT_FALSE(tab.plots()[3]->plot()->isHidden());
        EXPECT_TRUE(tab.plots()[4]->plot()->isHidden());
        EXPECT_EQ(tab.plots()[4]->showBox()->text(), QStringLiteral("Show channel 4"));
        tab.plots()[4]->showBox()->setChecked(true);
        EXPECT_FALSE(tab.plots()[4]->plot()->isHidden());
        TabAlgoStructureTovixCommonWavreaderLoadChannelDetails* row = tab.channels()[0];
        row->fileBox()->setEditText(dir.path() + "/rows/missing.wav");
        EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("No file loaded"));
        EXPECT_TRUE(row->fileBox()->styleSheet().contains("#DDAAAA"));
        EXPECT_FALSE(row->activeBox()->isEnabled());
        // Without a file the waveform spans the placeholder second; a load
        // on the Load page redraws it over the file's length.
        // (The x values run from 0 in steps of a point's share of the span.)
        const auto spanShown = [&tab]() {
            const QwtSeriesData<QPointF>* pWave = tab.plots()[0]->plot()->curve(0)->data();
            const double n = double(pWave->size());
            return n < 2 ? 0.0 : pWave->sample(pWave->size() - 1).x() * n / (n - 1.0);
        };
        EXPECT_NEAR(spanShown(), 1.0, 1e-6);
        row->fileBox()->setEditText(a);
        EXPECT_EQ(ps->psWaveAbstraction[0].bLoaded, 1);
        ASSERT_GT(ps->psWaveAbstraction[0].iLength, 0);
        EXPECT_NEAR(spanShown(), double(ps->psWaveAbstraction[0].iLength) / double(ps->fSampleRate), 1e-6);
        EXPECT_EQ(row->statusLabel()->text(), QStringLiteral("Buffered"));
        EXPECT_TRUE(row->fileBox()->styleSheet().contains("#AADDAA"));
        EXPECT_TRUE(row->activeBox()->isEnabled());
        // "Browse" asks the file chooser for an audio file and loads it.
        TovixChoiceRequest asked{};
        setTovixChooser([&](const TovixChoiceRequest& r) {
            asked = r;
            return a;
        });
        tab.channels()[1]->browse();
        setTovixChooser(nullptr);
        EXPECT_EQ(asked.kind, TovixChoiceKind::OpenFile);
        EXPECT_EQ(asked.filter, QStringLiteral("Audio files (*.wav *.pcm)"));
        EXPECT_EQ(tab.channels()[1]->fileBox()->currentText(), a);
        EXPECT_EQ(ps->psWaveAbstraction[1].bLoaded, 1);
        // Rewind (served like a load, between frames) and fade-out.
        ps->psWaveAbstraction[0].iPlayPos = 640;
        tab.loadPage()->rewindFiles();
        EXPECT_EQ(ps->psWaveAbstraction[0].iPlayPos, 0);
        tab.loadPage()->startFadeOut();
        EXPECT_EQ(ps->bFadeOutRequest, 1);
        tab.disableFileSelection();
        EXPECT_FALSE(row->fileBox()->isEnabled());
        tab.enableFileSelection();
        EXPECT_TRUE(row->fileBox()->isEnabled());
    }
    TovixAlgCoreCommonWavreaderFree(ps);
}

// With the rate control on, a 48 kHz file in a 44.1 kHz system asks what to
// do with the converted name ..._conv_from_48khz_to_44khz.wav; "Continue"
// plays the file unconverted, "Take existing file" loads the copy, and a
// closed question plays it unconverted too: the reader is never left held.
TEST_F(WavreaderGui, RateMismatchIsAnsweredAndNeverLeavesTheReaderHeld)
{
    const QString speech = wav("rate/speech.wav", 4800, 48000);
    const QString copy = wav("rate/speech_conv_from_48khz_to_44khz.wav", 4410, 44100);
    const WavreaderRateChoice choices[] = {WavreaderRateChoice::Continue, WavreaderRateChoice::TakeExisting,
                                           WavreaderRateChoice::Cancel};
    for (WavreaderRateChoice choice : choices)
    {
        tTovixAlgCoreCommonWavreader* ps = make(nullptr, 2);
        ASSERT_NE(ps, nullptr);
        ps->bSamplerateControlActive = 1;
        {
            ProviderScope scope(choice);
            TabAlgoStructureTovixCommonWavreader tab(ps, QStringLiteral("Arbitrary signals"), nullptr, nullptr,
                                                     QString(), 0);
            tab.channels()[1]->fileBox()->setEditText(speech);
            EXPECT_EQ(s_iAsked, 1);
            EXPECT_EQ(QString::fromStdString(s_convertedName), copy);
            EXPECT_TRUE(s_bConvertedExists);
            EXPECT_EQ(ps->bLoading, 0);
            EXPECT_EQ(ps->psWaveAbstraction[1].bLoaded, 1);
            EXPECT_EQ(ps->psWaveAbstraction[1].bRateMismatch, 0);
            const QString expected = choice == WavreaderRateChoice::TakeExisting ? copy : speech;
            EXPECT_EQ(QString::fromLocal8Bit(ps->psWaveAbstraction[1].pcFileName), expected);
            EXPECT_EQ(tab.channels()[1]->statusLabel()->text(), QStringLiteral("Buffered"));
        }
        TovixAlgCoreCommonWavreaderFree(ps);
    }
}

// ------------------------------------------------- the real rate dialog

namespace
{

// Answers the next modal rate dialog with `act` once it is shown (the test
// goes on inside the dialog's own event loop).
void answerRateDialog(std::function<void(TabAlgoStructureTovixCommonWavreaderRateDialog*)> act, bool* pbAnswered)
{
    QTimer::singleShot(0, [act, pbAnswered]() {
        auto* pDialog = qobject_cast<TabAlgoStructureTovixCommonWavreaderRateDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        *pbAnswered = true;
        act(pDialog);
    });
}

// A visible progress dialog, or null.
QProgressDialog* visibleProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w))
            if (p->isVisible())
                return p;
    return nullptr;
}

}  // namespace

// The dialog for a 48 kHz file of 4,800 16-bit frames in a 44.1 kHz system:
// both rates with two decimals, 0.1 s, 9 kB (integer division) and the
// converted size 44.1/48 of it, the converted name ..._conv_from_48khz_to_
// 44khz.wav; each button does what it says, and closing the dialog plays
// the file unconverted.  The reader is never left held.
TEST_F(WavreaderGui, RateDialogButtonsEachDoTheirAction)
{
    const QString speech = wav("dlg/speech.wav", 4800, 48000);
    const QString copy = dir.path() + "/dlg/speech_conv_from_48khz_to_44khz.wav";
    enum Action
    {
        kContinue,
        kTake,
        kCreate,
        kClose
    };
    for (Action action : {kContinue, kClose, kCreate, kTake})
    {
        SCOPED_TRACE(int(action));
        tTovixAlgCoreCommonWavreader* ps = make(nullptr, 2);
        ASSERT_NE(ps, nullptr);
        ps->bSamplerateControlActive = 1;
        {
            TabAlgoStructureTovixCommonWavreader tab(ps, QStringLiteral("Arbitrary signals"), nullptr, nullptr,
                                                     QString(), 0);
            bool bAnswered = false;
            const bool bCopyExists = QFile::exists(copy);
            answerRateDialog(
                [&](TabAlgoStructureTovixCommonWavreaderRateDialog* d) {
                    const QString t = QStringLiteral("\t\t");
                    EXPECT_EQ(d->loadedTexts(),
                              (QStringList{"Filename:", t + speech, "Samplerate:", t + "48000.00 Hz", "Filelength:",
                                           t + "0.1000 seconds", "Filesize:", t + "9.00 kB"}));
                    EXPECT_EQ(d->convertedTexts(),
                              (QStringList{"Filename:", t + copy, "",
                                           t + (bCopyExists ? "File already exists" : "File does not exist"),
                                           "Samplerate:", t + "44100.00 Hz", "Filelength:", t + "0.1000 seconds",
                                           "Filesize:", t + "8.27 kB"}));
                    EXPECT_EQ(d->notPossibleText(), QString());
                    ASSERT_NE(d->createButton(), nullptr);
                    EXPECT_TRUE(d->createButton()->isDefault());
                    EXPECT_EQ(d->takeButton() != nullptr, bCopyExists);
                    ASSERT_NE(d->continueButton(), nullptr);
                    if (action == kContinue)
                        d->continueButton()->click();
                    else if (action == kCreate)
                        d->createButton()->click();
                    else if (action == kTake)
                        d->takeButton()->click();
                    else
                        d->reject();
                },
                &bAnswered);
            tab.channels()[1]->fileBox()->setEditText(speech);
            EXPECT_TRUE(bAnswered);
            const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[1];
            EXPECT_EQ(ps->bLoading, 0);
            EXPECT_EQ(psCh->bLoaded, 1);
            EXPECT_EQ(psCh->bRateMismatch, 0);
            const bool bConverted = action == kCreate || action == kTake;
            EXPECT_EQ(QString::fromLocal8Bit(psCh->pcFileName), bConverted ? copy : speech);
            if (bConverted)
            {
                // A normal 16-bit mono WAV at the system rate: 4,800 frames
                // are 75 whole blocks of 64, 4,410 samples at 44.1 kHz.
                tTovixAlgCoreWavefileInfo* psFile = TovixAlgCoreWavefileOpen(copy.toLocal8Bit().constData(), nullptr);
                EXPECT_EQ(TovixAlgCoreWavefileCheck(psFile), 0);
                EXPECT_EQ(psFile->iSampleRate, 44100);
                EXPECT_EQ(psFile->iChannels, 1);
                EXPECT_EQ(psFile->iBytesPerSample, 2);
                EXPECT_NEAR(psFile->iFrames, 4410, 2);
                TovixAlgCoreWavefileClose(&psFile, nullptr);
            }
            EXPECT_EQ(visibleProgress(), nullptr);
        }
        TovixAlgCoreCommonWavreaderFree(ps);
    }
}

// When the converted name is another channel's file, "Create converted
// file" is not offered and the red line says why; the existing copy can
// still be taken.
TEST_F(WavreaderGui, RateDialogRefusesANameInUse)
{
    const QString speech = wav("use/speech.wav", 4800, 48000);
    const QString copy = wav("use/speech_conv_from_48khz_to_44khz.wav", 4410, 44100);
    tTovixAlgCoreCommonWavreader* ps = make(nullptr, 2);
    ASSERT_NE(ps, nullptr);
    ps->bSamplerateControlActive = 1;
    {
        TabAlgoStructureTovixCommonWavreader tab(ps, QStringLiteral("Arbitrary signals"), nullptr, nullptr, QString(),
                                                 0);
        tab.channels()[0]->fileBox()->setEditText(copy);
        ASSERT_EQ(ps->psWaveAbstraction[0].bLoaded, 1);
        bool bAnswered = false;
        answerRateDialog(
            [&](TabAlgoStructureTovixCommonWavreaderRateDialog* d) {
                EXPECT_EQ(d->createButton(), nullptr);
                EXPECT_EQ(d->notPossibleText(),
                          QStringLiteral("Conversion is not possible: New File is already used in an other Channel"));
                EXPECT_TRUE(d->convertedTexts().contains(QStringLiteral("\t\t") + d->notPossibleText()));
                ASSERT_NE(d->takeButton(), nullptr);
                d->takeButton()->click();
            },
            &bAnswered);
        tab.channels()[1]->fileBox()->setEditText(speech);
        EXPECT_TRUE(bAnswered);
        EXPECT_EQ(QString::fromLocal8Bit(ps->psWaveAbstraction[1].pcFileName), copy);
        EXPECT_EQ(ps->psWaveAbstraction[1].bLoaded, 1);
        EXPECT_EQ(ps->bLoading, 0);
    }
    TovixAlgCoreCommonWavreaderFree(ps);
}

// "Create converted file" shows the progress; the user's cancel in the
// middle of the conversion plays the file unconverted and leaves no copy,
// neither under the converted name nor under a temporary one.
TEST_F(WavreaderGui, CancelledConversionPlaysTheFileUnconvertedAndLeavesNoCopy)
{
    const QString speech = wav("cancel/speech.wav", 48000 * 3, 48000);
    tTovixAlgCoreCommonWavreader* ps = make(nullptr, 1);
    ASSERT_NE(ps, nullptr);
    ps->bSamplerateControlActive = 1;
    {
        TabAlgoStructureTovixCommonWavreader tab(ps, QStringLiteral("Arbitrary signals"), nullptr, nullptr, QString(),
                                                 0);
        bool bAnswered = false;
        answerRateDialog([](TabAlgoStructureTovixCommonWavreaderRateDialog* d) { d->createButton()->click(); },
                         &bAnswered);
        int iCancelledAt = -1;
        QTimer watcher;
        watcher.setInterval(0);
        QObject::connect(&watcher, &QTimer::timeout, [&]() {
            QProgressDialog* p = visibleProgress();
            if (p != nullptr && iCancelledAt < 0 && p->value() >= 30)
            {
                iCancelledAt = p->value();
                EXPECT_EQ(p->maximum(), 100);
                p->findChild<QPushButton*>()->click();
            }
        });
        watcher.start();
        tab.channels()[0]->fileBox()->setEditText(speech);
        watcher.stop();
        EXPECT_TRUE(bAnswered);
        EXPECT_GE(iCancelledAt, 30);
        EXPECT_LT(iCancelledAt, 100);
        EXPECT_EQ(QString::fromLocal8Bit(ps->psWaveAbstraction[0].pcFileName), speech);
        EXPECT_EQ(ps->psWaveAbstraction[0].bLoaded, 1);
        EXPECT_EQ(ps->bLoading, 0);
        // (The waveform cache the plots write beside a file is no copy.)
        EXPECT_EQ(QDir(dir.path() + "/cancel").entryList(QStringList{"*.wav", "*.part"}, QDir::Files),
                  QStringList{"speech.wav"});
        EXPECT_EQ(visibleProgress(), nullptr);
    }
    TovixAlgCoreCommonWavreaderFree(ps);
}

}  // namespace gui_common_wavreader_test
