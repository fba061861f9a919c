/*
 * Shows the n-puzzle's processing chain as a block diagram with a page for each enabled module,
 * and lets the user tune the vowel recognition while watching its levels. Edits go from a box
 * through its slot into one field of the core record; the live levels come back from the record on
 * a timer. That timer is created stopped, and the outer tab's start and stop calls pass through to
 * it. In the outer tab the module pages are made first, since the diagram's blocks link to them.
 */
#include "gui/medsigpro/logo/npuzzle_tab.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/widgets/bound_controls.h"
#include "app/widgets/overview_page.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/mel_filterbank.h"
#include "core/common/noiseest.h"
#include "core/common/pitchest.h"
#include "core/common/sampleratecon_v2.h"
#include "core/common/spectralwgt.h"
#include "core/medsigpro/logo/npuzzle.h"
#include "core/runtime/shared_field.h"
#include "gui/common/filterbank.h"
#include "gui/common/mel_filterbank.h"
#include "gui/common/noiseest.h"
#include "gui/common/pitchest.h"
#include "gui/common/sampleratecon.h"
#include "gui/common/spectralwgt.h"
#include "gui/medsigpro/loc_overview.h"

namespace
{

QString npuzzleLive(float f)
{
    // At most six significant digits, trailing zeros dropped: -42.123456 shows as "-42.1235" and
    // 50 as "50".
    return QString::number(double(f), 'g', 6);
}

// A threshold box that takes a typed number outside its range and settles
// on the nearest end when the edit is finished (typing "130" into a box
// that ends at 120 gives 120, not a refused "0").
class NpuzzleThresholdBox : public QDoubleSpinBox
{
public:
    NpuzzleThresholdBox(QWidget* pParent, double dMax, double dStep, double dValue) : QDoubleSpinBox(pParent)
    {
        // Decimals and range have to come before the value. Qt's default range ends at 99.99, so a
        // stored 120 set first would be cut down to that.
        setDecimals(2);
        setRange(0.0, dMax);
        setSingleStep(dStep);
        // A stored value outside the range is shown as the nearest end. The record keeps its own
        // value until the user edits, because no slot is connected yet at this point.
        setValue(dValue);
        setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    }
    QValidator::State validate(QString& text, int& pos) const override
    {
        // Qt's own check refuses a number beyond the range outright, which would block the
        // keystroke. Calling it intermediate lets the text stand until the edit ends and fixup is
        // run; text that is no number remains refused.
        const QValidator::State state = QDoubleSpinBox::validate(text, pos);
        if (state != QValidator::Invalid)
            return state;
        bool bOk = false;
        // Read with the box's locale, so the decimal sign accepted here is the one the box
        // displays. The whole text is parsed, which works because the box has no prefix or suffix.
        locale().toDouble(text.trimmed(), &bOk);
        return bOk ? QValidator::Intermediate : QValidator::Invalid;
    }
    void fixup(QString& text) const override
    {
        bool bOk = false;
        const double d = locale().toDouble(text.trimmed(), &bOk);
        // The finite test keeps a NaN away from qBound, which can't order it. A number is clamped
        // and written in the box's own format, so that the corrected text passes the next
        // validation.
        if (bOk && std::isfinite(d))
            text = textFromValue(qBound(minimum(), d, maximum()));
        else
            QDoubleSpinBox::fixup(text);
    }
    double valueFromText(const QString& text) const override
    {
        // Clamps here as well, so that a text still out of range, such as "130" with a maximum of
        // 120, already reads as 120. Anything that is no finite number is left to Qt's conversion.
        bool bOk = false;
        const double d = locale().toDouble(text.trimmed(), &bOk);
        if (!bOk || !std::isfinite(d))
            return QDoubleSpinBox::valueFromText(text);
        return qBound(minimum(), d, maximum());
    }
};

// Gives a block the flag for its check box only when the module has a page. It is a template
// because each module has its own struct type; the type needs a T_BOOL member bActive.
template <typename T>
T_BOOL* npuzzleActiveOf(const QWidget* pPage, T* ps)
{
    return pPage != nullptr && ps != nullptr ? &ps->bActive : nullptr;
}

}  // namespace

// --------------------------------------------------------- vowel recognition

TabAlgoStructureTovixParkNpuzzleVowelrecognition::TabAlgoStructureTovixParkNpuzzleVowelrecognition(
    tTovixAlgCoreLogoParkNpuzzleVowelrecognition* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro.html")), m_ps(ps)
{
    // Frames per second, or 0 when the frame shift is not positive, which avoids the division by
    // zero.
    m_fFrameRate = ps->iFrameshift > 0 ? ps->fSampleRate / float(ps->iFrameshift) : 0.0f;
    // One refresh per frame, rounded up to whole milliseconds: 44100 Hz with a shift of 256 gives
    // about 172.3 frames per second, 5.8 ms, so 6 ms. Rounding up also keeps a very high rate from
    // ending in 0, with which a QTimer would fire whenever the event loop is idle. Without a frame
    // rate it is one second.
    m_iUpdateIntervalMs = m_fFrameRate > 0.0f ? int(std::ceil(1000.0 / double(m_fFrameRate))) : 1000;

    auto* pOuter = new QVBoxLayout(this);
    auto* pScroll = new QScrollArea(this);
    pScroll->setWidgetResizable(true);
    pScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    pOuter->addWidget(pScroll);
    // Made without a parent, because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* pInner = new QWidget;
    auto* pColumn = new QVBoxLayout(pInner);
    auto* pGroup = new QGroupBox(tr("Vowel recognition parameters"), pInner);
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setSizeConstraint(QLayout::SetMinAndMaxSize);
    pColumn->addWidget(pGroup);
    // The stretch takes the spare height and keeps the group at the top.
    pColumn->addStretch(1);
    // Called after the layout is in place, as QScrollArea requires for the widget to be shown
    // properly.
    pScroll->setWidget(pInner);

    // One editable row: label, upper end, step, start value and the slot that stores the edit. The
    // lower end is 0 for all rows.
    struct Row
    {
        const char* pcLabel;
        double dMax, dStep;
        float fValue;
        void (TabAlgoStructureTovixParkNpuzzleVowelrecognition::*pfSlot)(double);
    };
    const Row aRows[4] = {
        {QT_TR_NOOP("Minimum vowel duration / s"), 20.0, 0.1, ps->fMinimumVowelDurationInSeconds,
         &TabAlgoStructureTovixParkNpuzzleVowelrecognition::onMinimumVowelDurationInSecondsChanged},
        {QT_TR_NOOP("Relative signal level threshold / dB"), 120.0, 1.0, ps->relativeSignalLevelThresholdInDb,
         &TabAlgoStructureTovixParkNpuzzleVowelrecognition::onRelativeSignalLevelThresholdInDbChanged},
        {QT_TR_NOOP("Minimum signal level threshold / dB"), 120.0, 1.0, ps->minimumSignalLevelThresholdInDb,
         &TabAlgoStructureTovixParkNpuzzleVowelrecognition::onMinimumSignalLevelThresholdInDbChanged},
        {QT_TR_NOOP("Maximum signal level threshold / dB"), 120.0, 1.0, ps->maximumSignalLevelThresholdInDb,
         &TabAlgoStructureTovixParkNpuzzleVowelrecognition::onMaximumSignalLevelThresholdInDbChanged},
    };
    // The index is both the place in m_apSpin and the grid row; the two live labels follow in rows
    // 4 and 5.
    for (int i = 0; i < 4; ++i)
    {
        pGrid->addWidget(new QLabel(tr(aRows[i].pcLabel), pGroup), i, 0);
        m_apSpin[i] = new NpuzzleThresholdBox(pGroup, aRows[i].dMax, aRows[i].dStep, double(aRows[i].fValue));
        pGrid->addWidget(m_apSpin[i], i, 1);
        // Connected only after the box has its start value, so building the page writes nothing
        // into the record.
        connect(m_apSpin[i], QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, aRows[i].pfSlot);
    }
    pGrid->addWidget(new QLabel(tr("Estimated noise level / dB"), pGroup), 4, 0);
    m_pNoise = new QLabel(npuzzleLive(ps->fNoiseLevelInDb), pGroup);
    pGrid->addWidget(m_pNoise, 4, 1);
    pGrid->addWidget(new QLabel(tr("Absolute signal level threshold / dB"), pGroup), 5, 0);
    m_pThreshold = new QLabel(npuzzleLive(ps->fSignalLevelThresholdInDb), pGroup);
    pGrid->addWidget(m_pThreshold, 5, 1);

    m_pTimer = new QTimer(this);
    // Sets the interval only; the timer runs from startUpdateTimer on.
    m_pTimer->setInterval(m_iUpdateIntervalMs);
    connect(m_pTimer, &QTimer::timeout, this,
            &TabAlgoStructureTovixParkNpuzzleVowelrecognition::updateVowelRecognitionGui);
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::startUpdateTimer()
{
    // Starting a timer that already runs restarts its interval, so a repeated call does no more
    // than delay the next refresh.
    m_pTimer->start();
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::stopUpdateTimer()
{
    // The labels keep the last values they showed.
    m_pTimer->stop();
}

bool TabAlgoStructureTovixParkNpuzzleVowelrecognition::updateRunning() const
{
    return m_pTimer->isActive();
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::onMinimumVowelDurationInSecondsChanged(double newDuration)
{
    // The box works in double and the record in float, hence the cast. All four slots write
    // through the shared-field store instead of a plain assignment, the counterpart of the loads
    // in updateVowelRecognitionGui.
    TovixAlgCoreFieldStore(&m_ps->fMinimumVowelDurationInSeconds, float(newDuration));
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::onRelativeSignalLevelThresholdInDbChanged(
    double newRelativeThresholdInDb)
{
    // Changes the setting only. The absolute threshold on display is a separate field and is read
    // again at the next timer tick.
    TovixAlgCoreFieldStore(&m_ps->relativeSignalLevelThresholdInDb, float(newRelativeThresholdInDb));
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::onMinimumSignalLevelThresholdInDbChanged(
    double newMinimumThresholdInDb)
{
    TovixAlgCoreFieldStore(&m_ps->minimumSignalLevelThresholdInDb, float(newMinimumThresholdInDb));
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::onMaximumSignalLevelThresholdInDbChanged(
    double newMaximumThresholdInDb)
{
    TovixAlgCoreFieldStore(&m_ps->maximumSignalLevelThresholdInDb, float(newMaximumThresholdInDb));
}

void TabAlgoStructureTovixParkNpuzzleVowelrecognition::updateVowelRecognitionGui()
{
    // Runs at each timer tick and only reads the record.
    m_pNoise->setText(npuzzleLive(TovixAlgCoreFieldLoad(&m_ps->fNoiseLevelInDb)));
    m_pThreshold->setText(npuzzleLive(TovixAlgCoreFieldLoad(&m_ps->fSignalLevelThresholdInDb)));
}

// ------------------------------------------------------------------ n-puzzle

TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle::TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle(
    tTovixAlgCoreLogoParkSpeechtherapyNpuzzle* ps, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_medsigpro_parksigpro.html")), m_ps(ps)
{
    m_pTabs = new TovixTabWidget(this);
    // The filterbank, weighting and mel pages are given the analysis rate, not the rate of the
    // microphone signal.
    const float fsAna = ps->fSampleRateAnalysis;
    // Each page needs both its switch and its record; otherwise its pointer stays null and its
    // block in the diagram is drawn disabled.
    if (ps->bSampleRateConverterEnabled && ps->psSampleRateConverter != nullptr)
    {
        // The outer tab is passed as the logical parent and no QWidget parent is given; addTab
        // supplies that one.
        m_pSrc = new TabAlgoStructureTovixSampleRateConversion2(ps->psSampleRateConverter, this, nullptr);
        m_pTabs->addTab(m_pSrc, tr("Sample rate conversion"));
    }
    if (ps->bNoiseEstimatorEnabled && ps->psNoiseEstimation != nullptr)
    {
        m_pNoise = new TabAlgoStructureTovixCommonNoiseest(ps->psNoiseEstimation, this, nullptr);
        m_pTabs->addTab(m_pNoise, tr("Noise estimation"));
    }
    if (ps->bPitchEstimatorEnabled && ps->psPitchEstimation != nullptr)
    {
        m_pPitch = new TabAlgoStructureTovixCommonPitchest(ps->psPitchEstimation, this, nullptr);
        m_pTabs->addTab(m_pPitch, tr("Pitch estimation"));
    }
    if (ps->bAnalysisFilterbankEnabled && ps->psAnalysisFilterbank != nullptr)
    {
        m_pFbAna = new TabAlgoStructureTovixCommonFilterbank(ps->psAnalysisFilterbank, fsAna, this, nullptr);
        m_pTabs->addTab(m_pFbAna, tr("Analysis filterbank"));
    }
    if (ps->bSpectralWeightingEnabled && ps->psSpectralWeighting != nullptr)
    {
        m_pSpectralwgt = new TabAlgostructTovixCommonSpectralwgt(ps->psSpectralWeighting, fsAna, this, nullptr);
        m_pTabs->addTab(m_pSpectralwgt, tr("Spectral weighting"));
    }
    if (ps->bMelFilterbankEnabled && ps->psMelFilterbank != nullptr)
    {
        m_pMel = new TabAlgoStructureTovixCommonMelFB(ps->psMelFilterbank, fsAna, this, nullptr);
        m_pTabs->addTab(m_pMel, tr("Mel filterbank"));
    }
    if (ps->bVowelRecognitionEnabled && ps->psVowelRecognition != nullptr)
    {
        m_pVowel = new TabAlgoStructureTovixParkNpuzzleVowelrecognition(ps->psVowelRecognition, this, nullptr);
        m_pTabs->addTab(m_pVowel, tr("Vowel recognition"));
    }

    auto* o = new TabAlgoStructureCommonOverviewGui(6, 4, m_pTabs, QString(), this, nullptr);
    m_pOverview = o;
    // One block of the diagram: its place is x and y, its height h, and its width is 1 for all
    // blocks.
    struct Block
    {
        const char* pcText;
        bool bSwitch;
        QWidget* pPage;
        T_BOOL* pbActive;
        double x, y, h;
    };
    // The page pointers are copied into the table, so it has to stand after the code that creates
    // the pages. Vowel recognition gets height 5 because three paths end in it, at 0.5, 2.5 and
    // 4.5.
    const Block aBlocks[] = {
        {QT_TR_NOOP("Sample rate\nconversion"), ps->bSampleRateConverterEnabled != 0, m_pSrc,
         npuzzleActiveOf(m_pSrc, ps->psSampleRateConverter), 0, 0, 1},
        {QT_TR_NOOP("Analysis\nfilterbank"), ps->bAnalysisFilterbankEnabled != 0, m_pFbAna,
         npuzzleActiveOf(m_pFbAna, ps->psAnalysisFilterbank), 2, 0, 1},
        {QT_TR_NOOP("Spectral\nweighting"), ps->bSpectralWeightingEnabled != 0, m_pSpectralwgt,
         npuzzleActiveOf(m_pSpectralwgt, ps->psSpectralWeighting), 4, 0, 1},
        {QT_TR_NOOP("Mel\nfilterbank"), ps->bMelFilterbankEnabled != 0, m_pMel,
         npuzzleActiveOf(m_pMel, ps->psMelFilterbank), 6, 0, 1},
        {QT_TR_NOOP("Vowel\nrecognition"), ps->bVowelRecognitionEnabled != 0, m_pVowel,
         npuzzleActiveOf(m_pVowel, ps->psVowelRecognition), 8, 0, 5},
        {QT_TR_NOOP("Noise\nestimation"), ps->bNoiseEstimatorEnabled != 0, m_pNoise,
         npuzzleActiveOf(m_pNoise, ps->psNoiseEstimation), 4, 2, 1},
        {QT_TR_NOOP("Pitch\nestimation"), ps->bPitchEstimatorEnabled != 0, m_pPitch,
         npuzzleActiveOf(m_pPitch, ps->psPitchEstimation), 2, 4, 1},
    };
    // The same text serves as the long and the short label.
    for (const Block& b : aBlocks)
        locOverviewBlock(o, tr(b.pcText), tr(b.pcText), b.bSwitch && b.pPage != nullptr, b.pPage, b.pbActive, b.x,
                         b.y, 1, b.h);
    locOverviewLabels(o, tr("Microphone"), tr("Mic."), tr("signals"), tr("sig."), -1, 0.5);
    locOverviewArrow(o, -1, 0.5, 0, 0.5);
    locOverviewArrow(o, 1, 0.5, 2, 0.5);
    // Branches off between the converter and the filterbank and runs down to the pitch estimation,
    // which thus gets the converted signal before any filtering.
    locOverviewLine(o, 1.5, 0.5, 1.5, 4.5);
    locOverviewArrow(o, 1.5, 4.5, 2, 4.5);
    locOverviewArrow(o, 3, 0.5, 4, 0.5);
    // Starts inside the filterbank's block, which spans x 2 to 3, and leaves it at the bottom: the
    // noise estimation is fed with the filterbank's output.
    locOverviewLine(o, 2.5, 0.5, 2.5, 2.5);
    locOverviewArrow(o, 2.5, 2.5, 4, 2.5);
    locOverviewArrow(o, 5, 0.5, 6, 0.5);
    locOverviewArrow(o, 7, 0.5, 8, 0.5);
    // The noise and pitch results go straight to the vowel recognition at x 8, past the weighting
    // and the mel filterbank.
    locOverviewArrow(o, 5, 2.5, 8, 2.5);
    locOverviewArrow(o, 3, 4.5, 8, 4.5);
    o->updateConnectorGeometry();
    o->updateConnectorJunctions();
    // Goes in front of the module pages although it is built after them, and is then selected as
    // the page shown first.
    m_pTabs->insertTab(0, m_pOverview, tr("Main"));
    m_pTabs->setCurrentWidget(m_pOverview);
}

void TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle::startUpdateTimer()
{
    // Only the vowel recognition page is refreshed by a timer started here; without that page the
    // call does nothing.
    if (m_pVowel != nullptr)
        m_pVowel->startUpdateTimer();
}

void TabAlgoStructureTovixLogoParkSpeechtherapyNpuzzle::stopUpdateTimer()
{
    // The same test as at the start, so start and stop always reach the same page or none.
    if (m_pVowel != nullptr)
        m_pVowel->stopUpdateTimer();
}
