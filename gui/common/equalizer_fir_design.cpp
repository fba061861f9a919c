/*
 * Runs the page that loads an impulse response or a target band, designs a filter and gives it to
 * one channel of the convolution. Most option controls are bound directly to the equaliser's
 * fields, where the design finds them; the method buttons and the length go through slots. Buttons
 * open up in order: a successful load enables the design, a successful design enables applying and
 * saving. A change of view, axis, tolerance, channel or design ends in slotUpdatePlot, which
 * stores the old zoom, takes over the settings and redraws the curves.
 */
#include "gui/common/equalizer_fir_design.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <complex>

#include "app/widgets/bound_controls.h"
#include "app/widgets/file_chooser.h"
#include "core/common/conv_diag.h"
#include "core/common/equalizer_fir.h"
#include "core/runtime/globals.h"
#include "core/runtime/memman.h"
#include "core/runtime/message.h"
#include "gui/common/conv_plot_row.h"
#include "plotter/static_plot_vector.h"

namespace
{

// A null pointer becomes an empty string, so slotSaveApply can join a folder, a module key and a
// suffix without testing each part.
QString folderText(const char* pcFolder)
{
    return QString::fromUtf8(pcFolder != nullptr ? pcFolder : "");
}

// Spin box bound to a float shown unchanged or as a rate, with its decimals
// set without writing the rounded value back.
TovixGuiSpinBox* boundBox(float* pfField, int iScale, float fRate, float fMaximum, float fStep, int iDecimals)
{
    auto* p = new TovixGuiSpinBox(pfField, iScale, 1, fRate, 0.0f, fMaximum, fStep);
    {
        // Changing the decimals of a QDoubleSpinBox rounds its value and can emit valueChanged.
        // Without the blocker a stored smoothing of 0.1234 could reach the field as 0.123 merely
        // by opening the page.
        const QSignalBlocker blocker(p);
        p->setDecimals(iDecimals);
    }
    // The box may now hold the rounded number, so it is filled again from the field, which kept
    // its precision.
    p->updateValue();
    return p;
}

}  // namespace

// Fills the controls from the equaliser before the connections near the end are made, so that
// filling them runs none of those slots. The equaliser is read at once and must not be null.
// Widgets created without a parent get one when a layout or tab widget takes them over, and Qt
// then frees them with the page.
TabAlgstructCommonEqualizerFirDesign::TabAlgstructCommonEqualizerFirDesign(tTovixAlgCoreCommonEqualizerFir* ps,
                                                                           QWidget* pParent)
    : QWidget(pParent), m_psEq(ps)
{
    const float fs = ps->fSampleRate;
    const int F = ps->iFftOrder;
    // A real signal has F/2 + 1 distinct bins: F = 512 gives B = 257. Each curve is drawn with B
    // values, so the equaliser's spectra must hold at least that many.
    const int B = F / 2 + 1;
    // Both ranges end at half the sample rate, which is known only now. Their starts come from the
    // member initialisers: 0 Hz for the linear axis and 50 Hz for the logarithmic one, which
    // cannot show zero.
    m_adXLinear[1] = fs * 0.5;
    m_adXLog[1] = fs * 0.5;
    // The design's bins lie at k fs / F, k = 0 .. F/2: the last one at fs/2.
    m_x.resize(static_cast<size_t>(B));
    // With fs = 16000 and F = 512 the bins lie 31.25 Hz apart: k = 1 gives 31.25 and k = 256 gives
    // 8000.
    for (int k = 0; k < B; ++k)
        m_x[static_cast<size_t>(k)] = static_cast<T_FLOAT>(static_cast<double>(k) * fs / F);
    // Sized once here and reused at each redraw; showFilterResponse writes B values into it
    // without growing it.
    m_work.resize(static_cast<size_t>(B));

    auto* pLayout = new QHBoxLayout(this);
    // The pages keep the width their controls need; the plot gets the rest.
    auto* pTabs = new QTabWidget(this);
    pTabs->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    pLayout->addWidget(pTabs);

    // ---------------------------------------------------------------- Design
    auto* pDesignPage = new QWidget;
    auto* pDesignGrid = new QGridLayout(pDesignPage);
    auto* pBlock = new QWidget;
    auto* pGrid = new QGridLayout(pBlock);
    pDesignGrid->addWidget(pBlock, 0, 0, 1, 5);

    m_pUseIr = new TovixGuiCheckBox(QStringLiteral("IR to invert"), &ps->bUseImpulseResponse);
    // The callback drops the name it receives, because the slot reads the text of the box itself.
    // Typing and browsing therefore share one path.
    m_pIrBox = makeConvFileBox(QString(), this, [this](const QString&) { slotLoadIrToInvert(); });
    m_pIrBrowse = new QPushButton(QStringLiteral("Browse..."));
    pGrid->addWidget(m_pUseIr, 0, 0);
    pGrid->addWidget(m_pIrBox, 0, 1, 1, 3);
    pGrid->addWidget(m_pIrBrowse, 0, 4);

    const float fRate = TovixAlgCoreCommonEqualizerFirSmoothingRate(ps);
    m_pSmooth = new TovixGuiCheckBox(QStringLiteral("Smoothing"), &ps->bSmoothFrequencyResponse);
    m_pSmoothLower = boundBox(&ps->fSmoothLower, TOVIX_SCALE_SMOOTHING_DB_PER_S, fRate, 10000.0f, 0.01f, 3);
    m_pSmoothUpper = boundBox(&ps->fSmoothUpper, TOVIX_SCALE_SMOOTHING_DB_PER_S, fRate, 10000.0f, 0.01f, 3);
    // The two smoothing ends and the design methods take a row each, so the
    // page leaves the plot its room on small screens.
    pGrid->addWidget(m_pSmooth, 1, 0);
    pGrid->addWidget(m_pSmoothLower, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("dB/Hz @ 0Hz")), 1, 2, 1, 3);
    pGrid->addWidget(m_pSmoothUpper, 2, 1);
    // The halving is done in integers: 44100 gives 22050Hz, and 11025 is shown as 5512Hz.
    pGrid->addWidget(new QLabel(QStringLiteral("dB/Hz @ %1Hz").arg(static_cast<int>(fs) / 2)), 2, 2, 1, 3);

    m_pNormalize = new TovixGuiCheckBox(QStringLiteral("Normalize impulse response to invert"),
                                        &ps->bNormalizeImpulseResponse);
    // Normalising can be chosen only while a target spectrum is in use; the toggled handler of
    // m_pUseTarget keeps this in step later. Disabling the box does not clear the flag behind it.
    m_pNormalize->setEnabled(ps->bUseTargetSpectrum != 0);
    pGrid->addWidget(m_pNormalize, 3, 0, 1, 5);

    m_pUseTarget = new TovixGuiCheckBox(QStringLiteral("Target spec."), &ps->bUseTargetSpectrum);
    m_pTargetBox = makeConvFileBox(QString(), this, [this](const QString&) { slotLoadTargetSpectrum(); });
    m_pTargetBrowse = new QPushButton(QStringLiteral("Browse..."));
    pGrid->addWidget(m_pUseTarget, 4, 0);
    pGrid->addWidget(m_pTargetBox, 4, 1, 1, 3);
    pGrid->addWidget(m_pTargetBrowse, 4, 4);

    m_pEqualizePower = new TovixGuiCheckBox(QStringLiteral("Equalize power"), &ps->bEqualizePower);
    pGrid->addWidget(m_pEqualizePower, 5, 0, 1, 5);

    pGrid->addWidget(new QLabel(QStringLiteral("Design method")), 6, 0, Qt::AlignTop);
    // The order of the labels is also the numbering of iDesignMethod: button i is checked when the
    // field equals i, and slotSelectDesignMethod maps the buttons back in the same order. Change
    // all three together.
    const char* const apcMethods[3] = {"Linear-phase LPC", "Minimum-phase LPC", "Direct inversion"};
    auto* pMethods = new QWidget;  // one parent: the three buttons exclude each other
    auto* pMethodRow = new QVBoxLayout(pMethods);
    pMethodRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i)
    {
        m_pMethod[i] = new QRadioButton(QString::fromLatin1(apcMethods[i]), pMethods);
        m_pMethod[i]->setChecked(ps->iDesignMethod == i);
        pMethodRow->addWidget(m_pMethod[i]);
    }
    pGrid->addWidget(pMethods, 6, 1, 1, 4);

    pGrid->addWidget(new QLabel(QStringLiteral("Filter length")), 7, 0);
    m_pLength = new QDoubleSpinBox;
    m_pLength->setDecimals(0);
    m_pLength->setSingleStep(1.0);
    // The range has to come before the value. A new QDoubleSpinBox ends near 100, so a length of
    // 512 set first would be cut down. A target length above iMaxFilterLength is shown as that
    // maximum.
    m_pLength->setRange(1.0, ps->iMaxFilterLength);
    m_pLength->setValue(ps->iTargetFilterLength);
    pGrid->addWidget(m_pLength, 7, 1);
    m_pDesign = new QPushButton(QStringLiteral("Design"));
    // Stays off until loadInto has accepted a file; either a response or a target spectrum is
    // enough.
    m_pDesign->setEnabled(false);
    pGrid->addWidget(m_pDesign, 7, 2, 1, 2);

    auto* pApplyBlock = new QWidget;
    auto* pApplyRow = new QHBoxLayout(pApplyBlock);
    pApplyRow->addWidget(new QLabel(QStringLiteral("Save and apply")));
    m_pChannels = new QComboBox;
    m_pChannels->setMaximumWidth(600);
    // The position in the box is the channel number and is used directly as an index. Without
    // channels the box stays empty and its index is -1, which slotSetChannel refuses.
    for (int c = 0; c < ps->iNumChannels; ++c)
        m_pChannels->addItem(QStringLiteral("Channel %1").arg(c));
    pApplyRow->addWidget(m_pChannels);
    m_pApply = new QPushButton(QStringLiteral("Apply"));
    m_pSaveApply = new QPushButton(QStringLiteral("Save and apply..."));
    // Off until slotDesign has succeeded once, so there is a result to apply; nothing on this page
    // turns the two buttons off again.
    m_pApply->setEnabled(false);
    m_pSaveApply->setEnabled(false);
    pApplyRow->addWidget(m_pApply);
    pApplyRow->addWidget(m_pSaveApply);
    pDesignGrid->addWidget(pApplyBlock, 1, 0, 1, 5);
    pDesignGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    pTabs->addTab(pDesignPage, QStringLiteral("Design"));

    // --------------------------------------------------------- Plot settings
    auto* pSettings = new QWidget;
    auto* pSettingsLayout = new QVBoxLayout(pSettings);
    auto* pViewGroup = new QGroupBox(QStringLiteral("View selection"));
    auto* pViewLayout = new QVBoxLayout(pViewGroup);
    // Qt makes radio buttons with the same parent exclude each other. The view and the axis
    // therefore need a group box each; in a shared one, choosing an axis would clear the view.
    m_pMeasuredView = new QRadioButton(QStringLiteral("Measured frequency responses"));
    m_pFilterView = new QRadioButton(QStringLiteral("Frequency responses of designed filter"));
    m_pMeasuredView->setChecked(!m_bFilterView);
    m_pFilterView->setChecked(m_bFilterView);
    pViewLayout->addWidget(m_pMeasuredView);
    pViewLayout->addWidget(m_pFilterView);
    pSettingsLayout->addWidget(pViewGroup);

    auto* pAxisGroup = new QGroupBox(QStringLiteral("Frequency axis"));
    auto* pAxisLayout = new QVBoxLayout(pAxisGroup);
    m_pLinear = new QRadioButton(QStringLiteral("Linear"));
    m_pLogarithmic = new QRadioButton(QStringLiteral("Logarithmic"));
    m_pLinear->setChecked(m_bLinearAxis);
    m_pLogarithmic->setChecked(!m_bLinearAxis);
    pAxisLayout->addWidget(m_pLinear);
    pAxisLayout->addWidget(m_pLogarithmic);
    pSettingsLayout->addWidget(pAxisGroup);

    auto* pTolerance = new QGroupBox(QStringLiteral("Tolerance"));
    auto* pToleranceGrid = new QGridLayout(pTolerance);
    // Both limits are entered as positive distances in dB, and slotUpdatePlot gives them their
    // sign when it places the band.
    m_pUpper = boundBox(&m_fUpperLimit, TOVIX_SCALE_FLOAT, 1.0f, 30.0f, 1.0f, 1);
    m_pLower = boundBox(&m_fLowerLimit, TOVIX_SCALE_FLOAT, 1.0f, 30.0f, 1.0f, 1);
    m_pLink = new TovixGuiCheckBox(QStringLiteral("Link"), &m_bLink);
    m_pLower->setEnabled(!m_bLink);
    pToleranceGrid->addWidget(new QLabel(QStringLiteral("Upper limit")), 0, 0);
    pToleranceGrid->addWidget(m_pUpper, 0, 1);
    pToleranceGrid->addWidget(new QLabel(QStringLiteral("dB")), 0, 2);
    pToleranceGrid->addWidget(new QLabel(QStringLiteral("Lower limit")), 1, 0);
    pToleranceGrid->addWidget(m_pLower, 1, 1);
    pToleranceGrid->addWidget(new QLabel(QStringLiteral("dB")), 1, 2);
    pToleranceGrid->addWidget(m_pLink, 0, 3, 2, 1);
    pToleranceGrid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    pSettingsLayout->addWidget(pTolerance);
    pSettingsLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    pTabs->addTab(pSettings, QStringLiteral("Plot settings"));

    // ------------------------------------------------------------------ plot
    m_pPlot = new TovixStaticPlotVector(this, 0.0f, fs * 0.5f, B, m_iNumCurves, 0, false, false);
    // The page also sits three tab levels deep (medical family, localisation,
    // equaliser), where the settings beside the plot leave it a little less
    // than the axes' own minimum; the curves stay readable at 240 px.
    m_pPlot->setMinimumWidth(240);
    pLayout->addWidget(m_pPlot, 1);

    // ----------------------------------------------------------- connections
    connect(m_pFilterView, &QRadioButton::toggled, this, [this](bool) { slotUpdatePlot(); });
    // One button of each pair is connected, here and for the view, because both emit toggled on a
    // change and two connections would redraw twice. Qt has already switched the partner when the
    // signal arrives, so slotUpdatePlot reads settled states.
    connect(m_pLogarithmic, &QRadioButton::toggled, this, [this](bool) { slotUpdatePlot(); });
    connect(m_pUpper, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) { slotUpdatePlot(); });
    connect(m_pLower, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this](double) { slotUpdatePlot(); });
    // toggled, not stateChanged: the box writes its flag in its own toggled
    // handler, and the redraw must see the new flag.
    connect(m_pLink, &QCheckBox::toggled, this, [this](bool bOn) {
        // After unlinking, the lower limit keeps the value last copied from the upper one and can
        // be edited from there.
        slotLinkTolerance(bOn ? 1 : 0);
        slotUpdatePlot();
    });
    connect(m_pUseTarget, &QCheckBox::toggled, this, [this](bool bOn) { m_pNormalize->setEnabled(bOn); });
    for (QRadioButton* p : m_pMethod)
        connect(p, &QRadioButton::toggled, this, &TabAlgstructCommonEqualizerFirDesign::slotSelectDesignMethod);
    connect(m_pIrBrowse, &QPushButton::clicked, this, &TabAlgstructCommonEqualizerFirDesign::slotLoadIrToInvertBrowse);
    connect(m_pTargetBrowse, &QPushButton::clicked, this,
            &TabAlgstructCommonEqualizerFirDesign::slotLoadTargetSpectrumBrowse);
    connect(m_pDesign, &QPushButton::clicked, this, &TabAlgstructCommonEqualizerFirDesign::slotDesign);
    connect(m_pApply, &QPushButton::clicked, this, &TabAlgstructCommonEqualizerFirDesign::slotApply);
    connect(m_pSaveApply, &QPushButton::clicked, this, &TabAlgstructCommonEqualizerFirDesign::slotSaveApply);
    connect(m_pChannels, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgstructCommonEqualizerFirDesign::slotSetChannel);

    // Adding the first item has already made index 0 current, so this call emits no change for
    // channel 0 and the first drawing needs the explicit call below.
    m_pChannels->setCurrentIndex(m_iChannel);
    slotUpdatePlot();
}

// Serves the channel box as well as direct callers. For a direct caller, setting the box enters
// this slot again, but the index then matches and the nesting ends after one level. An index out
// of range leaves the channel as it was.
void TabAlgstructCommonEqualizerFirDesign::slotSetChannel(int iChannel)
{
    if (iChannel < 0 || iChannel >= m_psEq->iNumChannels)
        return;
    m_iChannel = iChannel;
    if (m_pChannels->currentIndex() != iChannel)
        m_pChannels->setCurrentIndex(iChannel);
    slotUpdatePlot();
}

// Common end of all four load slots: loads the file named in the box and colours the box by the
// result. A failure changes only the style here; the design button keeps its state, so it stays
// enabled after one good load.
bool TabAlgstructCommonEqualizerFirDesign::loadInto(QComboBox* pBox, bool bTarget)
{
    // Only a regular file is opened: a half-typed name may be a FIFO or a
    // device that would block or flood the GUI thread.  Names reach the core
    // in the file system's own encoding.
    const QString qName = pBox->currentText();
    const QByteArray name = QFile::encodeName(qName);
    // The file check stands first and the && stops there, so a name that fails it never reaches a
    // loader. The loaders report success as 0.
    const bool bLoaded =
        convFileIsLoadable(qName) &&
        (bTarget ? TovixAlgCoreCommonEqualizerFirLoadTargetSpectrum(m_psEq, name.constData())
                 : TovixAlgCoreCommonEqualizerFirLoadIrToInvert(m_psEq, name.constData())) == 0;
    pBox->setStyleSheet(QString::fromLatin1(bLoaded ? kConvFileLoadedStyle : kConvFileNotLoadedStyle));
    if (bLoaded)
        m_pDesign->setEnabled(true);
    return bLoaded;
}

void TabAlgstructCommonEqualizerFirDesign::slotLoadIrToInvert(QString)
{
    loadInto(m_pIrBox, false);
}

void TabAlgstructCommonEqualizerFirDesign::slotLoadTargetSpectrum(QString)
{
    loadInto(m_pTargetBox, true);
}

namespace
{

// A chosen name joins the list unless present and becomes current.
bool takeChoice(QComboBox* pBox, const QString& qName)
{
    // An empty name means the chooser was cancelled. Returning false keeps the caller from loading
    // the old text of the box again.
    if (qName.isEmpty())
        return false;
    // Case counts, since two file names may differ in nothing else. Choosing the same file again
    // finds its entry and adds no duplicate.
    int iIndex = pBox->findText(qName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (iIndex < 0)
    {
        pBox->addItem(qName);
        iIndex = pBox->count() - 1;
    }
    // The name must be the current text before the caller loads, because loadInto reads the box
    // and takes no name.
    pBox->setCurrentIndex(iIndex);
    return true;
}

}  // namespace

void TabAlgstructCommonEqualizerFirDesign::slotLoadIrToInvertBrowse()
{
    const QString qName = tovixChooseOpenFile(this, QStringLiteral("Open impulse response to invert"),
                                              folderText(TovixAlgCoreGetGlobals()->pcSystemsPath),
                                              QStringLiteral("Finite impulse responses (*.fir)"));
    if (takeChoice(m_pIrBox, qName))
        slotLoadIrToInvert();
}

void TabAlgstructCommonEqualizerFirDesign::slotLoadTargetSpectrumBrowse()
{
    const QString qName = tovixChooseOpenFile(this, QStringLiteral("Open target spectrum configuration"),
                                              folderText(TovixAlgCoreGetGlobals()->pcConfigPath),
                                              QStringLiteral("Configuration files (*.ini)"));
    if (takeChoice(m_pTargetBox, qName))
        slotLoadTargetSpectrum();
}

// One click runs this twice, for the button going off and for the one going on. It ignores the
// argument and reads the buttons, so both runs store the same method. If neither of the first two
// is checked, direct inversion is taken.
void TabAlgstructCommonEqualizerFirDesign::slotSelectDesignMethod(bool)
{
    m_psEq->iDesignMethod = m_pMethod[0]->isChecked()   ? TOVIX_EQ_FIR_LINEAR_PHASE_LPC
                            : m_pMethod[1]->isChecked() ? TOVIX_EQ_FIR_MINIMUM_PHASE_LPC
                                                        : TOVIX_EQ_FIR_DIRECT_INVERSION;
}

// The other options are already in the equaliser, so only the length is passed, kept in range by
// its box. The plot is redrawn after a failed design as well.
void TabAlgstructCommonEqualizerFirDesign::slotDesign()
{
    const int iLength = static_cast<int>(m_pLength->value() + 1e-15);
    // A failed design (no design transform) has its own message; there is
    // then nothing new to apply.
    if (TovixAlgCoreCommonEqualizerFirDesign(m_psEq, iLength) == 0)
    {
        m_pApply->setEnabled(true);
        m_pSaveApply->setEnabled(true);
    }
    m_pChannels->setCurrentIndex(m_iChannel);
    slotUpdatePlot();
}

// Works from the taps in memory and writes no file, so unlike slotSaveApply it does not announce a
// new file name.
void TabAlgstructCommonEqualizerFirDesign::slotApply()
{
    // The selector builds the new engines here and the processing thread
    // takes them over at its next frame.
    if (m_psEq->bConvEnabled && m_psEq->psConv != nullptr)
        TovixAlgCoreCommonEqualizerFirApply(m_psEq, m_iChannel);
    emit impulseResponsesChanged();
}

// The steps build on each other: choose a name, check it, write the taps, then load that same file
// into the channel. Each early return comes before the load and both signals, so a cancelled,
// refused or failed save leaves the convolution alone and informs no other page.
void TabAlgstructCommonEqualizerFirDesign::slotSaveApply()
{
    // Key and channel keep the proposals of different channels apart: key eq and channel 2 give
    // eq_channel_2.fir after the systems folder.
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psEq->psMemManagement);
    const QString qProposed = folderText(TovixAlgCoreGetGlobals()->pcSystemsPath) + folderText(pcKey) +
                              QStringLiteral("_channel_%1").arg(m_iChannel) + QStringLiteral(".fir");
    const QString qName = tovixChooseSaveFile(this, QStringLiteral("Save designed filter"), qProposed,
                                              QStringLiteral("Finite impulse response (*.fir)"));
    if (qName.isEmpty())
        return;
    // The convolution writes the recorded name into its INI section as it
    // is: a line break would end the key there and start another.  The
    // store holds names of fewer than 256 bytes.
    if (qName.contains(QLatin1Char('\r')) || qName.contains(QLatin1Char('\n')) || qName.toUtf8().size() >= 256)
    {
        // The limit counts UTF-8 bytes, not letters: 255 bytes pass, while 128 letters of two
        // bytes each make 256 and are refused.
        TovixAlgCoreMessage("Equalizer: the file name must be one line of fewer than 256 bytes; the filter was not "
                            "saved.",
                            TOVIX_MESSAGE_WARNING);
        return;
    }
    const QByteArray name = QFile::encodeName(qName);
    // Without the written file there is nothing to load: the channel keeps
    // its response (the writer has reported why).
    if (TovixAlgCoreCommonEqualizerFirSaveFilter(m_psEq, name.constData()) != 0)
        return;
    // The channel is loaded from the written file and not from memory, so that the convolution
    // records the file name along with the response.
    if (m_psEq->bConvEnabled && m_psEq->psConv != nullptr)
        TovixAlgCoreCommonConvDiagLoadImpulseResponseFile(m_psEq->psConv, m_iChannel, name.constData());
    emit impulseResponsesChanged();
    emit fileNamesChanged();
}

// Only locks or frees the box. The limit itself is copied in slotUpdatePlot, so a redraw has to
// follow, as in the toggled handler.
void TabAlgstructCommonEqualizerFirDesign::slotLinkTolerance(int iState)
{
    m_pLower->setEnabled(iState == 0);
}

// Fills m_work and passes it to the plot as curve 2; slotUpdatePlot sets the colour, label and
// visibility. Each redraw costs B times L complex steps on the GUI thread: F = 512 and L = 256
// take 257 * 256 = 65792.
void TabAlgstructCommonEqualizerFirDesign::showFilterResponse()
{
    // |H| of the designed taps at the bins k fs / F, in double precision
    // (Horner in e^-jw); beyond the taps of the design the filter is zero.
    const tTovixAlgCoreCommonEqualizerFir* ps = m_psEq;
    const int F = ps->iFftOrder;
    const int B = F / 2 + 1;
    // The length is limited so that the inner loop stays within iMaxFilterLength taps. A negative
    // length counts as none, and the sum is then zero at each bin.
    int L = ps->iFilterLength < ps->iMaxFilterLength ? ps->iFilterLength : ps->iMaxFilterLength;
    if (L < 0)
        L = 0;
    for (int k = 0; k < B; ++k)
    {
        // k = 0 gives 0 and k = F/2 gives pi, which is half the sample rate.
        const double dOmega = 2.0 * M_PI * k / F;
        const std::complex<double> w(std::cos(dOmega), -std::sin(dOmega));
        std::complex<double> acc(0.0, 0.0);
        // Going from the last tap down avoids computing powers of w. Taps 1 and 0.5 at k = F/2,
        // where w = -1: acc is first 0.5, then 0.5 * -1 + 1 = 0.5. At k = 0, where w = 1, it ends
        // at 1.5.
        for (int j = L - 1; j >= 0; --j)
            acc = acc * w + static_cast<double>(ps->pfLpc[j]);
        m_work[static_cast<size_t>(k)] = static_cast<T_FLOAT>(std::abs(acc));
    }
    // The values are magnitudes, so the factor is 1.0 where the power curves use 0.5: a magnitude
    // of 10 and a power of 100 both stand for 20 dB.
    m_pPlot->showDataDB(2, m_work.data(), m_x.data(), 0.0f, 1.0f, B);
}

// Each view remembers its own y range and each axis type its own x range. A redraw stores the
// present ranges, switches to what the buttons say and then restores the ranges belonging to that
// choice, so a zoom survives changing back and forth.
void TabAlgstructCommonEqualizerFirDesign::slotUpdatePlot()
{
    tTovixAlgCoreCommonEqualizerFir* ps = m_psEq;
    const int B = ps->iFftOrder / 2 + 1;
    TovixStaticPlotVector* p = m_pPlot;

    // 1. The ranges the user may have zoomed to, for the view and axis shown
    //    until now.
    if (m_bPlotShown)
    {
        // The two flags still describe the plot as drawn, although the buttons may already differ,
        // so this must run before step 2. After a switch from linear to logarithmic, the old zoom
        // goes to m_adXLinear; with the flags updated first it would overwrite m_adXLog.
        double* pdY = m_bFilterView ? m_adYFilter : m_adYMeasured;
        pdY[0] = p->getYmin();
        pdY[1] = p->getYmax();
        double* pdX = m_bLinearAxis ? m_adXLinear : m_adXLog;
        pdX[0] = p->getXmin();
        pdX[1] = p->getXmax();
    }
    // On the first call the plot does not yet show limits set here. Reading them would replace the
    // start ranges, such as -50 to 50 dB.
    m_bPlotShown = true;

    // 2. The settings.
    m_bFilterView = !m_pMeasuredView->isChecked();
    m_bLinearAxis = m_pLinear->isChecked();
    if (m_bLink)
    {
        // Copied before the curves are placed, because the band below uses m_fLowerLimit. The
        // locked box then shows the new value.
        m_fLowerLimit = m_fUpperLimit;
        m_pLower->updateValue();
    }

    // 3. The curves.
    if (!m_bFilterView)
    {
        // Without power equalisation the equalised response lies near
        // e E = 1 / fFilterGain^2 instead of 1; the band moves with it.
        float fShift = 0.0f;
        // A gain of 2 leaves the equalised power near 1/4, so the band moves by -20 log10(2) =
        // -6.02 dB. With both limits at 5 dB its edges lie at -11.02 and -1.02 dB from the target.
        // A gain of zero or less has no usable logarithm and leaves the band in place.
        if (!ps->bEqualizePower && ps->fFilterGain > 0.0f)
            fShift = static_cast<float>(-20.0 * std::log10(static_cast<double>(ps->fFilterGain)));
        struct tCurve
        {
            const char* pcLabel;
            Qt::GlobalColor eColour;
            T_FLOAT* pfData;
            float fOffset;
            int iArea;
            float fBase;
        };
        // The row number is the curve index in the plot, so the number of rows must match
        // m_iNumCurves. Only the two band edges carry an offset and an area, with bases at -100
        // and 100 dB. The data stays in the equaliser; the table just points to it.
        const tCurve curves[6] = {
            {"Equalized target Min", Qt::darkCyan, ps->pfTargetMin, -m_fLowerLimit + fShift, 2, -100.0f},
            {"Equalized target Max", Qt::darkMagenta, ps->pfTargetMax, m_fUpperLimit + fShift, 2, 100.0f},
            {"IR", Qt::darkRed, ps->pfIrPower, 0.0f, 0, 0.0f},
            {"Equalized", Qt::darkGreen, ps->pfEqualized, 0.0f, 0, 0.0f},
            {"IR smoothed", Qt::red, ps->pfIrPowerSmoothed, 0.0f, 0, 0.0f},
            {"Equalized smoothed", Qt::green, ps->pfEqualizedSmoothed, 0.0f, 0, 0.0f},
        };
        for (int c = 0; c < 6; ++c)
        {
            const tCurve& r = curves[c];
            p->showDataDB(c, r.pfData, m_x.data(), r.fOffset, 0.5f, B);
            p->setDataColor(c, QColor(r.eColour), 0, r.iArea, r.fBase);
            p->setDataLabel(c, QString::fromLatin1(r.pcLabel));
            p->setDataVisible(c, true);
        }
    }
    else
    {
        // Curves 0 to 2 are shared with the measured view, so data, colour and label are all set
        // again here.
        p->showDataDB(0, ps->pfFilterTargetMin, m_x.data(), -m_fUpperLimit, 0.5f, B);
        p->setDataColor(0, QColor(Qt::darkCyan), 0, 2, -100.0f);
        p->setDataLabel(0, QStringLiteral("Filter Target Min"));
        p->setDataVisible(0, true);
        p->showDataDB(1, ps->pfFilterTargetMax, m_x.data(), m_fLowerLimit, 0.5f, B);
        p->setDataColor(1, QColor(Qt::darkMagenta), 0, 2, 100.0f);
        p->setDataLabel(1, QStringLiteral("Filter Target Max"));
        p->setDataVisible(1, true);
        showFilterResponse();
        p->setDataColor(2, QColor(Qt::cyan), 0, 0, 0.0f);
        p->setDataLabel(2, QStringLiteral("Filter"));
        p->setDataVisible(2, true);
        // The measured view leaves curves 3 to 5 visible; unless hidden, its spectra would stay on
        // top of the filter's. That view switches all six on again.
        for (int c = 3; c < m_iNumCurves; ++c)
        {
            p->setDataColor(c, QColor(Qt::black), 0, 0, 0.0f);
            p->setDataLabel(c, QString());
            p->setDataVisible(c, false);
        }
    }

    // 4.-6. Axes and labels.
    p->setYLabel(QStringLiteral("Power [dB]"));
    p->setXLabel(QStringLiteral("Frequency [Hz]"));
    // The flag is the new one by now, so these are the limits last seen in this view, or its start
    // values on the first visit.
    const double* pdYNew = m_bFilterView ? m_adYFilter : m_adYMeasured;
    p->setYLimits(static_cast<T_FLOAT>(pdYNew[0]), static_cast<T_FLOAT>(pdYNew[1]));
    if (m_bLinearAxis)
    {
        p->setXAxisScale(0, static_cast<T_FLOAT>(m_adXLinear[0]));
        p->setXLimits(static_cast<T_FLOAT>(m_adXLinear[0]), static_cast<T_FLOAT>(m_adXLinear[1]));
    }
    else
    {
        p->setXAxisScale(1, static_cast<T_FLOAT>(m_adXLog[0]));
        p->setXLimits(static_cast<T_FLOAT>(m_adXLog[0]), static_cast<T_FLOAT>(m_adXLog[1]));
    }
    p->setDataLabelPosition(-1);
    p->replot();
}
