/*
 * Writes a wave reader's settings as INI text and provides the tab through which its files are
 * chosen, converted and plotted. All widgets work directly on one tTovixAlgCoreCommonWavreader,
 * which therefore has to outlive them. A new name in a channel's combo box runs through
 * getNewFile, which loads it and, on a sample rate mismatch, asks for a choice and loads again.
 * The row then emits fileChanged, which the load page passes on as filesChanged and which makes
 * the plot page redraw. Updates from outside take the opposite path, from handleUpdateRequest down
 * to the rows, with a guard flag that keeps refreshed combo boxes from starting another load.
 */
#include "gui/common/wavreader.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QProgressDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cstring>

#include "app/widgets/bound_controls.h"
#include "app/widgets/file_chooser.h"
#include "app/widgets/overview_page.h"
#include "core/runtime/wavfile.h"
#include "plotter/static_plot_vector.h"

#include <vector>

#include "core/common/wavreader.h"
#include "core/common/wavreader_sampleratecon.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

// The index is used unchecked; the callers here pass 0 to 2.
const tTovixAlgCoreParamTable* wavreaderTable(int iIndex)
{
    return TovixAlgCoreCommonWavreaderGetType()->ppsTables[iIndex];
}


}  // namespace

// Builds the section in a fixed order: activation, the lines per channel, then the settings of the
// whole reader. Every key starts with P, which is the module's key, led by keyPrefix and a blank
// when keyPrefix is not empty. The reader is only read.
QString writeWavreaderIniSection(const TovixAlgstructCommonWavreader* pObject, const QString& indent,
                                 const QString& keyPrefix)
{
    const tTovixAlgCoreCommonWavreader* ps = pObject->reader();
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonWavreaderGetType()->pcKey);
    const QString P = keyPrefix.isEmpty() ? key : keyPrefix + QStringLiteral(" ") + key;
    const QString I = indent;
    const QString eol = iniLineBreaks(1);
    // One writer spans three parameter tables, so that a key can be found from a field's address
    // alone, whichever of the tables describes the field.
    const IniParamWriter w({wavreaderTable(0), wavreaderTable(1), wavreaderTable(2)}, ps, P);
    // The settings' values start 27 places after the prefix.
    auto setting = [&](const void* pvField, const QString& qValue = QString()) {
        // The column counts from the start of the line, so the indent is included: an indent of 3
        // and a prefix of 9 characters put the value at column 39.
        const int iColumn = (I + P).length() + 27;
        // isNull tells "no value given" from an empty value: a default QString() makes the writer
        // format the field itself, while an empty but non-null text is written as it is.
        return qValue.isNull() ? w.line(I, pvField, iColumn) : w.lineWithValue(I, pvField, qValue, iColumn);
    };
    QString text;
    text += I + QStringLiteral("% --- Module activation") + eol;
    text += w.line(I, &ps->bActive);
    text += I + eol;
    // Without channels there is no element of psWaveAbstraction to take names or keys from, so the
    // path, file, activation and gain blocks are left out together.
    if (ps->iNumChannels > 0)
    {
        // Channels without a file do not shorten the common folder.
        std::vector<const char*> names;
        for (int i = 0; i < ps->iNumChannels; ++i)
            if (ps->psWaveAbstraction[i].pcFileName[0] != '\0')
                names.push_back(ps->psWaveAbstraction[i].pcFileName);
        char pcCommon[256] = {0};
        // names.data() may be null for an empty vector, so the call is made only with at least one
        // name. Otherwise pcCommon stays an empty string and the file names are taken relative to
        // an empty path.
        if (!names.empty())
            getCommonPath(names.data(), pcCommon, static_cast<int>(names.size()));
        const QString common = QString::fromLocal8Bit(pcCommon);
        text += I + QStringLiteral("% --- Common path") + eol;
        text += setting(&ps->pcCommonPath, iniQuotedText(common));
        text += I + eol;
        text += I + QStringLiteral("% --- File names") + eol;
        // Relative to the common path (the reader joins them).
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += setting(ps->psWaveAbstraction[i].pcFileName,
                            iniQuotedText(getRelativePath(QString::fromLocal8Bit(ps->psWaveAbstraction[i].pcFileName),
                                                          common)));
        text += I + eol;
        // Channel lines: the key (index right-justified to two places),
        // fifteen blanks, then "= ".
        const QString channelEquals = QStringLiteral("               = ");
        text += I + QStringLiteral("% --- Activation per channel") + eol;
        // The address of each channel's own field is passed, because the writer derives the
        // channel's index in the key from it.
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += I + w.key(&ps->psWaveAbstraction[i].bActive) + channelEquals +
                    w.value(&ps->psWaveAbstraction[i].bActive) + eol;
        text += I + eol;
        text += I + QStringLiteral("% --- Gains in dB per channel") + eol;
        for (int i = 0; i < ps->iNumChannels; ++i)
            text += I + w.key(&ps->psWaveAbstraction[i].fGain) + channelEquals +
                    w.fixed(&ps->psWaveAbstraction[i].fGain, 0, 1) + eol;
    }
    text += eol + I + QStringLiteral("% --- Activate samplerate control") + eol;
    text += setting(&ps->bSamplerateControlActive);
    text += eol + I + QStringLiteral("% --- Global gain in dB") + eol;
    text += setting(&ps->fGlobalGain, w.fixed(&ps->fGlobalGain, 0, 1));
    text += eol + I + QStringLiteral("% --- Sequential load enabled") + eol;
    text += setting(&ps->bLoadSequentialEnabled);
    text += eol + I + QStringLiteral("% --- Fade-in activity at start of playback") + eol;
    text += setting(&ps->bSignalsFadeIn);
    text += eol + I + QStringLiteral("% --- Fade-out time of playback") + eol;
    // The fade-out is held in frames but written in seconds: 100 frames with a shift of 128 at
    // 16000 Hz give 0.8. A rate that is not positive gives 0 instead of a division by zero.
    const double dFadeOut = ps->fSampleRate > 0.0f ? static_cast<double>(ps->iFadeOutFrames) * ps->iFrameshift /
                                                         static_cast<double>(ps->fSampleRate)
                                                   : 0.0;
    // Six significant digits, padded on the left to a width of two, so 0.8 stays "0.8" while 1
    // becomes " 1".
    text += setting(&ps->iFadeOutFrames, QStringLiteral("%1").arg(dFadeOut, 2, 'g', 6));
    text += eol + I + QStringLiteral("% --- Playback signals in a loop") + eol;
    text += setting(&ps->bSignalsLoop);
    text += eol + I + QStringLiteral("% --- A-B repeat - Start/stop playback at specific file positions") + eol;
    // The loop limits are held in samples, so the rate alone converts them: sample 24000 at 16000
    // Hz is 1.5 s and is written as "1.50". Unlike the fade-out, no frame shift enters here.
    const double dStart = ps->fSampleRate > 0.0f ? ps->iLoopStart / static_cast<double>(ps->fSampleRate) : 0.0;
    const double dStop = ps->fSampleRate > 0.0f ? ps->iLoopStop / static_cast<double>(ps->fSampleRate) : 0.0;
    const QString start = QString::number(dStart, 'f', 2);
    const QString stop = QString::number(dStop, 'f', 2);
    // The section in force (the keys from the entries of the section as read),
    // commented out while there is none.
    const QString loopStart = w.key(&ps->fLoopStartAtSecond);
    const QString loopStop = w.key(&ps->fLoopStopAtSecond);
    // Only the stop decides whether a section is in force; a start without a stop is written
    // commented out. The small bound stands in for a comparison of a double with zero.
    if (dStop > 1e-15)
    {
        text += I + loopStart + QStringLiteral("   = ") + start + eol;
        text += I + loopStop + QStringLiteral("    = ") + stop + eol;
    }
    else
    {
        // The "% " takes two places, and two blanks fewer follow the key, so the equals signs
        // stand in the same column as in the active form.
        text += I + QStringLiteral("% ") + loopStart + QStringLiteral(" = ") + start + eol;
        text += I + QStringLiteral("% ") + loopStop + QStringLiteral("  = ") + stop + eol;
    }
    text += eol;
    return text;
}

// ------------------------------------------------------------------- tab

namespace
{

// Shared by all wave reader tabs of the process. While it is null, askRateChoice opens the dialog.
WavreaderRateChoice (*s_pfRateChoice)(tTovixAlgCoreCommonWavreader*, int) = nullptr;

// Display points of a waveform, whatever the file's length.
const int kOverviewPoints = 16384;

// Name of the copy at the system rate: the source's folder and base name,
// "_conv_from_", both rates in kHz (no decimals) and "khz.wav".
void buildConvertedName(tTovixAlgCoreCommonWavreader* ps, int iChannel)
{
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[iChannel];
    const QString name = QString::fromLocal8Bit(psCh->pcFileName);
    // Both kinds of slash end a folder. Without any, lastIndexOf gives -1, so the folder becomes
    // empty and the base is the whole name.
    const int iSlash = qMax(name.lastIndexOf('/'), name.lastIndexOf('\\'));
    const QString folder = name.left(iSlash + 1);
    QString base = name.mid(iSlash + 1);
    // The dot is searched in the base name only, so that a dot in a folder's name cannot cut the
    // path. Only the last one counts: "take.1.wav" keeps "take.1".
    const int iDot = base.lastIndexOf('.');
    if (iDot >= 0)
        base = base.left(iDot);
    // For "in/a.wav" at 44100 Hz and a system at 48000 Hz this gives
    // "in/a_conv_from_44khz_to_48khz.wav".
    QString converted = folder + base + QStringLiteral("_conv_from_") +
                        QString::number(psCh->fFileSampleRate / 1000.0, 'f', 0) + QStringLiteral("khz_to_") +
                        QString::number(ps->fSampleRate / 1000.0, 'f', 0) + QStringLiteral("khz.wav");
    // Over-long names share the folder's fallback, told apart by a digest of
    // the source's name, so that one source never takes another's copy.
    if (converted.toLocal8Bit().size() >= TOVIX_WAVREADER_NAME_SIZE)
        converted = folder + QStringLiteral("conv_filename_too_long_") +
                    QString::fromLatin1(
                        QCryptographicHash::hash(name.toLocal8Bit(), QCryptographicHash::Md5).toHex().left(8)) +
                    QStringLiteral(".wav");
    // Clearing the whole buffer and copying at most its size less one leaves a terminating zero in
    // every case, which strncpy alone does not promise.
    std::memset(psCh->pcConvertedFileName, 0, sizeof(psCh->pcConvertedFileName));
    const QByteArray bytes = converted.toLocal8Bit();
    std::strncpy(psCh->pcConvertedFileName, bytes.constData(), sizeof(psCh->pcConvertedFileName) - 1);
    QFile file(converted);
    // Existence is tested by opening the file for reading, so a copy that cannot be read counts as
    // absent and is not offered. The QFile closes it when it goes out of scope.
    psCh->bConvertedFileExists = file.open(QIODevice::ReadOnly) ? 1 : 0;
}

}  // namespace

// Replaces the dialog by a function that answers for it, for every reader in the process, until
// another provider is set. Passing null brings the dialog back.
void TabAlgoStructureTovixCommonWavreader::setRateChoiceProvider(
    WavreaderRateChoice (*pfProvider)(tTovixAlgCoreCommonWavreader*, int))
{
    s_pfRateChoice = pfProvider;
}

// Expects the channel's converted name and its existence flag to be up to date, as
// buildConvertedName leaves them, because the dialog displays both and chooses its buttons by
// them.
WavreaderRateChoice TabAlgoStructureTovixCommonWavreader::askRateChoice(tTovixAlgCoreCommonWavreader* ps, int iChannel,
                                                                       QWidget* pParent)
{
    if (s_pfRateChoice != nullptr)
        return s_pfRateChoice(ps, iChannel);
    TabAlgoStructureTovixCommonWavreaderRateDialog dialog(ps, iChannel, pParent);
    dialog.exec();
    // The answer is read from the dialog and not from exec's result, since taking the existing
    // file and continuing unconverted both end in reject() and would look the same.
    return dialog.choice();
}

// Gathers all texts first, then builds the two groups and finally only those buttons whose choice
// can be carried out. The channel's state is only read; acting on the choice is left to the
// caller.
TabAlgoStructureTovixCommonWavreaderRateDialog::TabAlgoStructureTovixCommonWavreaderRateDialog(
    tTovixAlgCoreCommonWavreader* ps, int iChannel, QWidget* pParent)
    : QDialog(pParent, Qt::Window | Qt::WindowMaximizeButtonHint)
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[iChannel];
    setStyleSheet(QStringLiteral("font: bold;"));
    setWindowTitle(tr("Samplerate"));
    // A copy whose name is another channel's file would replace what that
    // channel plays; otherwise the converters decide.
    bool bInUse = false;
    for (int i = 0; i < ps->iNumChannels; ++i)
        if (i != iChannel && std::strcmp(ps->psWaveAbstraction[i].pcFileName, psCh->pcConvertedFileName) == 0)
            bInUse = true;
    // The check for a clash comes first and short-circuits, so the converters are asked only when
    // the target name is free.
    const bool bPossible =
        !bInUse && TovixAlgCoreCommonWavreaderSamplerateconPossible(psCh->fFileSampleRate, ps->fSampleRate,
                                                                    ps->iFrameshift) > 0;
    if (bInUse)
        m_notPossible = tr("Conversion is not possible: New File is already used in an other Channel");
    else if (!bPossible)
        m_notPossible = tr("Conversion is not possible: Invalid combination of samplerates");

    const double dSeconds =
        psCh->fFileSampleRate > 0.0f ? double(psCh->iFileLength) / double(psCh->fFileSampleRate) : 0.0;
    // The product is formed in 64 bits so that long files do not overflow, and the integer
    // division drops the part below 1 kB: 2 bytes times 48000 samples give 96.
    const double dKb = double((qint64(psCh->iFileBytesPerSample) * qint64(psCh->iFileLength)) / 1000);
    // The size scales with the ratio of the rates: 96 kB at 48000 Hz become 32 kB at 16000 Hz. The
    // duration does not change, so both groups show the same dSeconds.
    const double dConvertedKb =
        psCh->fFileSampleRate > 0.0f ? double(ps->fSampleRate) / double(psCh->fFileSampleRate) * dKb : 0.0;
    const QString tabs = QStringLiteral("\t\t");
    // Both lists alternate label and value, and the group lambda reads them in pairs. An entry
    // added without its partner would shift every row after it.
    m_loaded = QStringList{tr("Filename:"),
                           tabs + QString::fromLocal8Bit(psCh->pcFileName),
                           tr("Samplerate:"),
                           tabs + QString::number(double(psCh->fFileSampleRate), 'f', 2) + QStringLiteral(" Hz"),
                           tr("Filelength:"),
                           tabs + QString::number(dSeconds, 'f', 4) + QStringLiteral(" seconds"),
                           tr("Filesize:"),
                           tabs + QString::number(dKb, 'f', 2) + QStringLiteral(" kB")};
    m_converted = QStringList{tr("Filename:"), tabs + QString::fromLocal8Bit(psCh->pcConvertedFileName),
                              QString(), tabs + (psCh->bConvertedFileExists ? tr("File already exists")
                                                                           : tr("File does not exist"))};
    // The empty string keeps the pairing: the reason takes the value column of a row without a
    // label.
    if (!m_notPossible.isEmpty())
        m_converted << QString() << tabs + m_notPossible;
    m_converted << tr("Samplerate:") << tabs + QString::number(double(ps->fSampleRate), 'f', 2) + QStringLiteral(" Hz")
                << tr("Filelength:") << tabs + QString::number(dSeconds, 'f', 4) + QStringLiteral(" seconds")
                << tr("Filesize:") << tabs + QString::number(dConvertedKb, 'f', 2) + QStringLiteral(" kB");

    QVBoxLayout* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(tr("Samplerate of the loaded file differs to the system samplerate!")));
    QGridLayout* pWidest = nullptr;
    auto group = [&](const QString& title, const QStringList& texts) {
        QGroupBox* pBox = new QGroupBox(title);
        QGridLayout* pGrid = new QGridLayout(pBox);
        // k runs over the labels, so k / 2 is the grid row: the texts 4 and 5 land in row 2.
        for (int k = 0; k + 1 < texts.size(); k += 2)
        {
            pGrid->addWidget(new QLabel(texts[k]), k / 2, 0);
            QLabel* pValue = new QLabel(texts[k + 1]);
            // The reason is recognised by its text, which is why the same tabs have to be put in
            // front as when it was added to the list.
            if (!m_notPossible.isEmpty() && texts[k + 1] == tabs + m_notPossible)
                pValue->setStyleSheet(QStringLiteral("color: red;"));
            pGrid->addWidget(pValue, k / 2, 1);
        }
        pLayout->addWidget(pBox);
        // The wider of the two grids is remembered to size the buttons below. The first call fills
        // the pointer, so group has to run before iButtonWidth is computed.
        if (pWidest == nullptr || pGrid->sizeHint().width() > pWidest->sizeHint().width())
            pWidest = pGrid;
    };
    group(tr(" Loaded file: "), m_loaded);
    group(tr(" Converted file: "), m_converted);
    QDialogButtonBox* pButtons = new QDialogButtonBox;
    pButtons->setMinimumWidth(550);
    // A third of the wider grid, less a few pixels, so that up to three buttons fit side by side.
    const int iButtonWidth = pWidest->sizeHint().width() / 3 - 5;
    auto add = [&](const QString& text, QDialogButtonBox::ButtonRole role, WavreaderRateChoice choice) {
        QPushButton* pButton = pButtons->addButton(text, role);
        pButton->setMinimumWidth(iButtonWidth);
        connect(pButton, &QPushButton::clicked, this, [this, choice, role]() {
            // Set before accept() or reject(), since these end exec() and the caller then reads
            // the choice.
            m_choice = choice;
            if (role == QDialogButtonBox::AcceptRole)
                accept();
            else
                reject();
        });
        return pButton;
    };
    if (bPossible)
    {
        // Offered only when a converter exists and the name is free. It is then the default
        // button, so Enter starts the conversion.
        m_pCreate = add(tr("Create converted file"), QDialogButtonBox::AcceptRole, WavreaderRateChoice::Create);
        m_pCreate->setDefault(true);
    }
    // Depends only on the copy being there, so it can appear even where creating a new one is not
    // possible.
    if (psCh->bConvertedFileExists)
        m_pTake = add(tr("Take existing file"), QDialogButtonBox::RejectRole, WavreaderRateChoice::TakeExisting);
    m_pContinue = add(tr("Continue without conversion"), QDialogButtonBox::RejectRole, WavreaderRateChoice::Continue);
    pLayout->addWidget(pButtons);
}

// Converts the channel's file block by block behind a progress dialog. Returns true only when the
// converter reports a complete copy and the user did not cancel; on false the caller must not
// switch to the converted name.
bool TabAlgoStructureTovixCommonWavreader::convertFile(tTovixAlgCoreCommonWavreader* ps, int iChannel,
                                                       QWidget* pParent)
{
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[iChannel];
    QProgressDialog progress(QObject::tr("Converting %1").arg(QString::fromLocal8Bit(psCh->pcFileName)),
                             QObject::tr("Cancel"), 0, 100, pParent);
    // By default the dialog resets and hides itself on reaching 100. With both switched off it
    // stays until close() below, after the converter has been freed.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    tTovixAlgCoreCommonWavreaderSampleratecon* psConv = TovixAlgCoreCommonWavreaderSamplerateconInit(ps, psCh);
    // Nothing has been set up at this point, so there is no converter to free and the dialog has
    // not been shown.
    if (psConv == nullptr)
        return false;
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    // The GUI stays responsive between blocks.  A block that fails cannot
    // be made good by the next one: the copy could never be complete, so
    // the conversion ends there (its message says why).
    int p = 0;
    // p is the progress in percent: 100 ends the loop as finished, a negative value as failed.
    while (!progress.wasCanceled() && p >= 0 && p < 100)
    {
        p = TovixAlgCoreCommonWavreaderSamplerateconProcess(psConv);
        if (p >= 0)
            progress.setValue(p);
        // Delivers a click on Cancel to the dialog; without it wasCanceled() would not change
        // while the loop runs.
        QCoreApplication::processEvents();
    }
    // Has to be read before close(), because closing a QProgressDialog counts as cancelling it and
    // would turn every finished conversion into a cancelled one.
    const bool bCancelled = progress.wasCanceled();
    // Runs on every way out of the loop, also after a cancel or a failed block, and its result
    // tells whether the copy is complete.
    const bool bComplete = TovixAlgCoreCommonWavreaderSamplerateconFree(psConv) == 0;
    progress.close();
    return bComplete && !bCancelled;
}

// Fills one row of a grid shared by all channels, with the channel's index as the row. The object
// itself is no widget; it owns the logic between the row's controls and lives as long as pParent.
TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::TabAlgoStructureTovixCommonWavreaderLoadChannelDetails(
    tTovixAlgCoreCommonWavreader* psReader, int iChannel, const QString& qLabel, QGridLayout* pGrid, QWidget* pParent)
    : QObject(pParent), m_psReader(psReader), m_iChannel(iChannel)
{
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &psReader->psWaveAbstraction[iChannel];
    const int iRow = iChannel;
    pGrid->addWidget(new QLabel(qLabel), iRow, 0);
    m_pActive = new TovixGuiCheckBox(tr("Active "), &psCh->bActive);
    pGrid->addWidget(m_pActive, iRow, 1);
    m_pGain = new TovixGuiSpinBox(&psCh->fGain, TOVIX_SCALE_AMPLITUDE_DB, psReader->iFrameshift, psReader->fSampleRate,
                                  -100.0f, 40.0f, 1.0f);
    pGrid->addWidget(m_pGain, iRow, 2);
    pGrid->addWidget(new QLabel(tr("Gain in dB  ")), iRow, 3);
    m_pFile = new QComboBox;
    m_pFile->setEditable(true);
    // The present name is added before editTextChanged is connected, so building the row does not
    // load the file again.
    m_pFile->addItem(QString::fromLocal8Bit(psCh->pcFileName));
    m_pFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pGrid->addWidget(m_pFile, iRow, 7);
    m_pBrowse = new QPushButton(tr("Browse"));
    m_pBrowse->setMaximumHeight(26);
    fitToMaximumSize(m_pBrowse);
    pGrid->addWidget(m_pBrowse, iRow, 8);
    m_pStatus = new QLabel(tr("No file loaded"));
    m_pStatus->setEnabled(false);
    pGrid->addWidget(m_pStatus, iRow, 9);
    connect(m_pFile, &QComboBox::editTextChanged, this, &TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::getNewFile);
    connect(m_pBrowse, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::browse);
    // The row's own signal makes the two bound controls fetch their values again. The file name
    // and the status are not bound to a field and need refreshStatus for that.
    connect(this, &TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::requestUpdateSignal, m_pActive,
            &TovixGuiCheckBox::updateValue);
    connect(this, &TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::requestUpdateSignal, m_pGain,
            &TovixGuiSpinBox::updateValue);
    refreshStatus();
    // From here on a changed text in the combo box counts as a request to load a file.
    m_bGuard = false;
}

// Brings the row in line with the reader: colour, file name, status text and whether the
// activation can be used. It can be called at any time, also from within getNewFile.
void TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::refreshStatus()
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[m_iChannel];
    // The earlier state is restored at the end instead of a plain false, because getNewFile calls
    // this with the guard already set and still needs it afterwards. The guard is needed here
    // since setCurrentIndex can change the text and so trigger getNewFile.
    const bool bWasGuarded = m_bGuard;
    m_bGuard = true;
    if (psCh->bLoaded)
    {
        m_pFile->setStyleSheet(QStringLiteral("background-color: #AADDAA;"));
        const QString name = QString::fromLocal8Bit(psCh->pcFileName);
        // An exact, case-sensitive match keeps a name from being listed twice, while names that
        // differ only in case remain separate entries.
        int iIndex = m_pFile->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (iIndex < 0)
        {
            m_pFile->addItem(name);
            iIndex = m_pFile->count() - 1;
        }
        m_pFile->setCurrentIndex(iIndex);
    }
    else
        m_pFile->setStyleSheet(QStringLiteral("background-color: #DDAAAA;"));
    m_pStatus->setText(!psCh->bLoaded ? tr("No file loaded") : psCh->bSequential ? tr("Sequential load") : tr("Buffered"));
    // A channel without a loaded file cannot be switched on or off.
    m_pActive->setEnabled(psCh->bLoaded != 0);
    m_bGuard = bWasGuarded;
}

// Locks only the ways to choose a file; the row's activation and gain stay usable.
void TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::setFileSelectionEnabled(bool bEnabled)
{
    m_pFile->setEnabled(bEnabled);
    m_pBrowse->setEnabled(bEnabled);
}

void TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::load()
{
    // The call takes the whole reader, so what has to be loaded is decided by the state of its
    // channels and not by this row's index.
    TovixAlgCoreCommonWavreaderLoadFiles(m_psReader);
}

// Runs for each change of the combo box's text, whether typed, picked from the list or set by
// browse(). It keeps the guard set throughout, so that the texts it sets itself do not start it
// again, and emits fileChanged at its end for the plots.
void TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::getNewFile(const QString& qFileName)
{
    if (m_bGuard)
        return;
    // A name the configuration file could not keep is refused here rather
    // than written changed later.
    if (!iniTextKeepable(qFileName))
    {
        TovixAlgCoreMessage(QStringLiteral("Wave reader: the file name \"%1\" holds '%', '\"' or a line break, "
                                           "which a configuration file cannot keep; the file was not loaded.")
                                .arg(qFileName)
                                .toUtf8()
                                .constData(),
                            TOVIX_MESSAGE_WARNING);
        return;
    }
    m_bGuard = true;
    const QByteArray bytes = qFileName.toLocal8Bit();
    tTovixAlgCoreCommonWavreader* ps = m_psReader;
    tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &ps->psWaveAbstraction[m_iChannel];
    // The limit is counted in bytes of the local encoding, not in characters, and the strict
    // comparison leaves room for the terminating zero.
    if (bytes.size() < TOVIX_WAVREADER_NAME_SIZE)
    {
        TovixAlgCoreCommonWavreaderSetFileName(ps, m_iChannel, bytes.constData());
        // A new file starts with its rate checked, whatever was chosen for the one before.
        psCh->bSkipRateCheck = 0;
        load();
        // A file at another rate: ask, then load again so that the reader
        // is never left held.  A converted copy at yet another rate asks
        // again (at most a few times).
        for (int iRound = 0; iRound < 4 && ps->bSamplerateControlActive && psCh->bRateMismatch; ++iRound)
        {
            // Cleared before each further load, so that afterwards the flag speaks of that load
            // alone. Were it left set, the loop would ask again about a mismatch that has been
            // settled.
            psCh->bRateMismatch = 0;
            // Built anew in every round, because a copy taken in the round before has become the
            // channel's source. It has to precede askRateChoice, whose dialog shows the name.
            buildConvertedName(ps, m_iChannel);
            const WavreaderRateChoice choice =
                TabAlgoStructureTovixCommonWavreader::askRateChoice(ps, m_iChannel, m_pBrowse);
            // A conversion that was cancelled, failed or could not be set up
            // plays the file unconverted, as "Continue" does.
            if (choice == WavreaderRateChoice::Create &&
                TabAlgoStructureTovixCommonWavreader::convertFile(ps, m_iChannel, m_pBrowse))
            {
                psCh->bRateMismatch = 0;
                TovixAlgCoreCommonWavreaderSetFileName(ps, m_iChannel, psCh->pcConvertedFileName);
                load();
                // Goes back to the loop's condition: a copy at the system rate leaves
                // bRateMismatch at 0 and ends the loop, a copy at another rate starts the next
                // round.
                continue;
            }
            // The flag is tested as well as the choice, since a provider may answer TakeExisting
            // although there is no copy. That case goes on below and plays the file unconverted.
            if (choice == WavreaderRateChoice::TakeExisting && psCh->bConvertedFileExists)
            {
                TovixAlgCoreCommonWavreaderSetFileName(ps, m_iChannel, psCh->pcConvertedFileName);
                load();
                continue;
            }
            // The check is skipped for this one load only and switched on again right after it.
            // The file name is the same as before, so bFileChanged is set by hand to have the
            // channel loaded again.
            psCh->bSkipRateCheck = 1;
            psCh->bFileChanged = 1;
            load();
            psCh->bSkipRateCheck = 0;
        }
        // Met when the fourth round still ended in a mismatch, or when the flag is set while the
        // rate control is off and the loop never ran.
        if (psCh->bRateMismatch)
        {
            // Still mismatched after the rounds: play it unconverted.
            psCh->bRateMismatch = 0;
            psCh->bSkipRateCheck = 1;
            psCh->bFileChanged = 1;
            load();
            psCh->bSkipRateCheck = 0;
        }
        m_pActive->setEnabled(psCh->bLoaded != 0);
        // Fetches the check mark from bActive again, since the loads above may have changed the
        // field behind the control.
        m_pActive->updateValue();
        refreshStatus();
    }
    m_bGuard = false;
    // Sent after the guard is released, so a receiver finds the row ready for new input.
    emit fileChanged();
}

// Does not load anything itself: it puts the chosen name into the combo box, and the changed text
// then leads to getNewFile.
void TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::browse()
{
    const QString name = tovixChooseOpenFile(QApplication::focusWidget(), tr("Open audio input file"), QString(),
                                             tr("Audio files (*.wav *.pcm)"));
    // An empty name means that the file dialog was cancelled; the present file stays.
    if (name.isEmpty())
        return;
    int iIndex = m_pFile->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex < 0)
    {
        // The list holds at least the entry from the constructor, so adding one does not move the
        // current index and the file is loaded just once, by setCurrentIndex.
        m_pFile->addItem(name);
        iIndex = m_pFile->count() - 1;
    }
    m_pFile->setCurrentIndex(iIndex);
}

// Builds both pages on the same reader and ties them together: a file changed on the load page
// redraws the plots, and an update request to this tab is handed on to the load page. The Plots
// page is created first because the connection needs both.
TabAlgoStructureTovixCommonWavreader::TabAlgoStructureTovixCommonWavreader(tTovixAlgCoreCommonWavreader* psReader,
                                                                           const QString& qStem,
                                                                           TovixWidget* pParentTovixWidget,
                                                                           QWidget* pParent, const QString& qInfoPage,
                                                                           int iMode)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage)
{
    m_pTabs = new TovixTabWidget(this);
    m_pPlots = new TabAlgoStructureTovixCommonWavreaderPlots(psReader, this, qInfoPage);
    m_pLoad = new TabAlgoStructureTovixCommonWavreaderLoad(psReader, qStem, this, iMode, qInfoPage);
    connect(m_pLoad, &TabAlgoStructureTovixCommonWavreaderLoad::filesChanged, m_pPlots,
            &TabAlgoStructureTovixCommonWavreaderPlots::updatePlots);
    connect(this, &TabAlgoStructureTovixCommonWavreader::requestUpdateSignal, m_pLoad,
            &TabAlgoStructureTovixCommonWavreaderLoad::requestUpdateSignal);
    m_pTabs->addTab(m_pPlots, tr("Plots"));
    m_pTabs->addTab(m_pLoad, tr("Load"));
    // Opens on the Load page, the second tab.
    m_pTabs->setCurrentIndex(1);
}

// Sets up a row of controls for the whole reader above a scrollable grid with one row per channel.
// With an iMode other than 0 only the global gain is offered, without rewind, loop and fades. The
// number of rows is fixed here, from iNumChannels.
TabAlgoStructureTovixCommonWavreaderLoad::TabAlgoStructureTovixCommonWavreaderLoad(
    tTovixAlgCoreCommonWavreader* psReader, const QString& qStem, TovixWidget* pParentTovixWidget, int iMode,
    const QString& qInfoPage, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_psReader(psReader)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    QWidget* pControls = new QWidget;
    QHBoxLayout* pRow = new QHBoxLayout(pControls);
    if (iMode == 0)
    {
        QPushButton* pRewind = new QPushButton(tr("Rewind"));
        pRewind->setMaximumHeight(26);
        fitToMaximumSize(pRewind);
        connect(pRewind, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonWavreaderLoad::rewindFiles);
        pRow->addWidget(pRewind);
        pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    }
    TovixGuiSpinBox* pGlobal = new TovixGuiSpinBox(&psReader->fGlobalGain, TOVIX_SCALE_AMPLITUDE_DB,
                                                   psReader->iFrameshift, psReader->fSampleRate, -100.0f, 40.0f, 1.0f);
    connect(this, &TabAlgoStructureTovixCommonWavreaderLoad::requestUpdateSignal, pGlobal,
            &TovixGuiSpinBox::updateValue);
    pRow->addWidget(pGlobal);
    pRow->addWidget(new QLabel(tr("Global gain in dB")));
    pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    if (iMode == 0)
    {
        TovixGuiCheckBox* pLoop = new TovixGuiCheckBox(tr("Loop "), &psReader->bSignalsLoop);
        TovixGuiCheckBox* pFadeIn = new TovixGuiCheckBox(tr("Fade-in "), &psReader->bSignalsFadeIn);
        // The field counts frames, while the control shows and takes seconds, from 0 to 40. It
        // needs the frame shift and the rate for the conversion.
        TovixGuiSpinBox* pFadeInTime = new TovixGuiSpinBox(&psReader->iFadeInFrames, TOVIX_SCALE_FRAMES_AS_S,
                                                           psReader->iFrameshift, psReader->fSampleRate, 0, 40, 1.0f);
        for (TovixGuiCheckBox* p : {pLoop, pFadeIn})
            connect(this, &TabAlgoStructureTovixCommonWavreaderLoad::requestUpdateSignal, p,
                    &TovixGuiCheckBox::updateValue);
        connect(this, &TabAlgoStructureTovixCommonWavreaderLoad::requestUpdateSignal, pFadeInTime,
                &TovixGuiSpinBox::updateValue);
        pRow->addWidget(pLoop);
        pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        pRow->addWidget(pFadeIn);
        pRow->addWidget(pFadeInTime);
        pRow->addWidget(new QLabel(tr("seconds  ")));
        pRow->addSpacerItem(new QSpacerItem(20, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
        QPushButton* pFadeOut = new QPushButton(tr("Fade-out"));
        pFadeOut->setMaximumHeight(26);
        fitToMaximumSize(pFadeOut);
        connect(pFadeOut, &QPushButton::clicked, this, &TabAlgoStructureTovixCommonWavreaderLoad::startFadeOut);
        pRow->addWidget(pFadeOut);
        pRow->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    }
    pLayout->addWidget(pControls);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QVBoxLayout* pContentLayout = new QVBoxLayout(pContent);
    QGridLayout* pGrid = new QGridLayout;
    pContentLayout->addLayout(pGrid);
    // Takes up the spare height, so that a few channels stay together at the top instead of being
    // spread over the page.
    pContentLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
    for (int i = 0; i < psReader->iNumChannels; ++i)
    {
        auto* pChannel =
            new TabAlgoStructureTovixCommonWavreaderLoadChannelDetails(psReader, i, qStem + QStringLiteral(" %1").arg(i), pGrid, pContent);
        // One signal of this page reaches the controls of every row through the row's signal of
        // the same name.
        connect(this, &TabAlgoStructureTovixCommonWavreaderLoad::requestUpdateSignal, pChannel,
                &TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::requestUpdateSignal);
        connect(pChannel, &TabAlgoStructureTovixCommonWavreaderLoadChannelDetails::fileChanged, this,
                &TabAlgoStructureTovixCommonWavreaderLoad::filesChanged);
        m_channels.append(pChannel);
    }
    // Comes after all connections, so that the bound controls start with the reader's present
    // values.
    emit requestUpdateSignal();
}

// Puts the settings on the left and one plot per channel on the right. Each channel gets a plot, a
// check box to show it and a PlotSpec object that connects the two with the reader's data.
TabAlgoStructureTovixCommonWavreaderPlots::TabAlgoStructureTovixCommonWavreaderPlots(
    tTovixAlgCoreCommonWavreader* psReader, TovixWidget* pParentTovixWidget, const QString& qInfoPage,
    QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, qInfoPage), m_psReader(psReader)
{
    QHBoxLayout* pPlotsLayout = new QHBoxLayout(this);
    QScrollArea* pLeft = new QScrollArea;
    pLeft->setFixedWidth(250);
    pLeft->setWidgetResizable(true);
    QWidget* pLeftContent = new QWidget;
    QVBoxLayout* pLeftLayout = new QVBoxLayout(pLeftContent);
    QGroupBox* pMode = new QGroupBox(tr("Plot mode"));
    QVBoxLayout* pModeLayout = new QVBoxLayout(pMode);
    QRadioButton* pSignal = new QRadioButton(tr("Signal"));
    pSignal->setChecked(true);
    QRadioButton* pSpectrogram = new QRadioButton(tr("Spectrogram"));
    pSpectrogram->setEnabled(false);
    pModeLayout->addWidget(pSignal);
    pModeLayout->addWidget(pSpectrogram);
    connect(pSignal, &QRadioButton::toggled, this, &TabAlgoStructureTovixCommonWavreaderPlots::changePlotMode);
    pLeftLayout->addWidget(pMode);
    QGroupBox* pSettings = new QGroupBox(tr("Plot settings"));
    QGridLayout* pSettingsGrid = new QGridLayout(pSettings);
    pLeftLayout->addWidget(pSettings);
    pLeftLayout->addSpacerItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pLeft->setWidget(pLeftContent);
    pPlotsLayout->addWidget(pLeft);
    QScrollArea* pRight = new QScrollArea;
    pRight->setWidgetResizable(true);
    QWidget* pRightContent = new QWidget;
    QVBoxLayout* pRightLayout = new QVBoxLayout(pRightContent);
    for (int i = 0; i < psReader->iNumChannels; ++i)
    {
        // Length in seconds: 160000 samples at 16000 Hz make an axis of 10 s. It is only the
        // starting range, since updatePlot sets the limits again.
        const float fLength = float(psReader->psWaveAbstraction[i].iLength) / psReader->fSampleRate;
        TovixStaticPlotVector* pPlot =
            new TovixStaticPlotVector(pRightContent, 0.0f, fLength, kOverviewPoints, 1, 0, false, true);
        pPlot->setMaximumHeight(160);
        pPlot->setYLabel(tr("Amplitude"));
        pPlot->setXLabel(tr("Time in s"));
        pRightLayout->addWidget(pPlot);
        QCheckBox* pShow = new QCheckBox(tr("Show channel %1").arg(i));
        pShow->setChecked(i < 4);
        pSettingsGrid->addWidget(pShow, i, 0);
        auto* pSpec = new TabAlgoStructureTovixCommonWavreaderPlotSpec(psReader, i, pPlot, pShow, this);
        connect(pShow, &QCheckBox::toggled, pSpec, &TabAlgoStructureTovixCommonWavreaderPlotSpec::activatePlot);
        // The check box was set before its signal was connected, so activatePlot has not run and
        // the same condition is applied to the plot by hand. The first four channels are shown.
        pPlot->setVisible(i < 4);
        m_plots.append(pSpec);
    }
    pRight->setWidget(pRightContent);
    pPlotsLayout->addWidget(pRight);
    // Draws the files that were already loaded before the page was built; later changes arrive
    // through filesChanged.
    updatePlots();
}

// Draws all curves first and then places the labels, since updatePlot renews the axis limits and
// the label's text. Hidden plots are updated too, so they are current when shown.
void TabAlgoStructureTovixCommonWavreaderPlots::updatePlots()
{
    for (TabAlgoStructureTovixCommonWavreaderPlotSpec* p : m_plots)
        p->updatePlot();
    updateDataLabels();
}

void TabAlgoStructureTovixCommonWavreaderPlots::updateDataLabels()
{
    for (TabAlgoStructureTovixCommonWavreaderPlotSpec* p : m_plots)
        p->updateLimits();
}

void TabAlgoStructureTovixCommonWavreaderPlots::changePlotMode()
{
    updatePlots();
}

TabAlgoStructureTovixCommonWavreaderPlotSpec::TabAlgoStructureTovixCommonWavreaderPlotSpec(
    tTovixAlgCoreCommonWavreader* psReader, int iChannel, TovixStaticPlotVector* pPlot, QCheckBox* pShow,
    QObject* pParent)
    : QObject(pParent), m_psReader(psReader), m_iChannel(iChannel), m_pPlot(pPlot), m_pShow(pShow)
{
}

void TabAlgoStructureTovixCommonWavreaderPlotSpec::updatePlot()
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[m_iChannel];
    // Starts as zeros, so a channel without a file is drawn as a flat line and an earlier curve
    // does not remain.
    std::vector<float> points(kOverviewPoints, 0.0f);
    float fLength = 0.0f;
    if (psCh->bLoaded)
    {
        fLength = float(psCh->iLength) / m_psReader->fSampleRate;
        // Reduces iLength samples to the fixed number of points: for 10 s each of the 16384 points
        // stands for about 0.6 ms. Both the file name and the signal buffer are handed over.
        TovixAlgCoreWavefileGetOverview(psCh->pcFileName, psCh->pfSignalBuffer, points.data(), psCh->iLength,
                                        kOverviewPoints);
    }
    // A length of 0 is replaced by 1 s to keep the axis from collapsing. The small negative start
    // leaves a gap before the first sample.
    m_pPlot->setXLimits(-0.01f, fLength > 0.0f ? fLength : 1.0f);
    // Must use the same length as the limits above, so that the curve fills the axis exactly.
    m_pPlot->setXDataVector(0.0f, fLength > 0.0f ? fLength : 1.0f, 0, kOverviewPoints);
    m_pPlot->showDataLinear(0, points.data());
    m_pPlot->setDataLabel(0, tr("Channel %1").arg(m_iChannel));
}

void TabAlgoStructureTovixCommonWavreaderPlotSpec::updateLimits()
{
    const tTovixAlgCoreCommonWavreaderWaveAbstraction* psCh = &m_psReader->psWaveAbstraction[m_iChannel];
    const float fLength = psCh->bLoaded ? float(psCh->iLength) / m_psReader->fSampleRate : 1.0f;
    // Centres the label in time, at an amplitude of 1: for a file of 10 s it stands at 5 s.
    // Without a file the 1 s axis of updatePlot is assumed.
    m_pPlot->setDataLabelPosition(0, 0.5f * fLength, 1.0f);
}

// Only shows or hides the plot; its data is kept up to date either way.
void TabAlgoStructureTovixCommonWavreaderPlotSpec::activatePlot(bool bVisible)
{
    m_pPlot->setVisible(bVisible);
}

// Needed when the reader was changed by something other than these controls. For each row the
// signal renews the activation and gain, and refreshStatus the file name, colour and status. The
// last emit reaches the controls for the whole reader.
void TabAlgoStructureTovixCommonWavreaderLoad::refreshChannels()
{
    for (TabAlgoStructureTovixCommonWavreaderLoadChannelDetails* p : m_channels)
    {
        emit p->requestUpdateSignal();
        p->refreshStatus();
    }
    emit requestUpdateSignal();
}

void TabAlgoStructureTovixCommonWavreaderLoad::setFileSelectionEnabled(bool bEnabled)
{
    for (TabAlgoStructureTovixCommonWavreaderLoadChannelDetails* p : m_channels)
        p->setFileSelectionEnabled(bEnabled);
}

// The argument is ignored: every request refreshes the whole load page. The plots are not redrawn
// here; they follow filesChanged.
void TabAlgoStructureTovixCommonWavreader::handleUpdateRequest(const QString&)
{
    m_pLoad->refreshChannels();
}

// Locks the file choice of all channels until enableFileSelection is called. Calls are not
// counted, so a single enable undoes any number of disables.
void TabAlgoStructureTovixCommonWavreader::disableFileSelection()
{
    m_pLoad->setFileSelectionEnabled(false);
}

void TabAlgoStructureTovixCommonWavreader::enableFileSelection()
{
    m_pLoad->setFileSelectionEnabled(true);
}

void TabAlgoStructureTovixCommonWavreaderLoad::rewindFiles()
{
    // The reset holds the reader like a load: the rewind falls between two
    // frames and waits for running refills.
    TovixAlgCoreCommonWavreaderReset(m_psReader);
}

// Only starts the fade-out; the reader carries it out, and this page does not wait for its end.
void TabAlgoStructureTovixCommonWavreaderLoad::startFadeOut()
{
    TovixAlgCoreCommonWavreaderStartFadeOut(m_psReader);
}

void TabAlgoStructureTovixCommonWavreaderLoad::gotoFilePositions()
{
    // Always asks for position 0, for the reader as a whole and not for a single channel.
    TovixAlgCoreCommonWavreaderGotoFilePosition(m_psReader, 0.0f);
}
