/*
 * Serves one advanced-localisation struct in three ways: an edit page, the registration of its
 * plot signals, and its text in the ini section. The page's controls are filled from the struct,
 * then connected to slots that store edits through TovixAlgCoreFieldStore; the three rates in dB
 * per second share smoothingOf for their derived factors. Registration wraps the struct pointer in
 * a plot object, and the ini writer later takes that object to find the same struct. The writer
 * therefore picks up values edited on the page, while the page itself does not follow changes made
 * elsewhere.
 */
#include "gui/speechenh/icc/sigenh/locadv_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSpinBox>

#include <cmath>
#include <vector>

#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "core/speechenh/icc/sigenh/locadv.h"
#include "gui/speechenh/icc/sigenh/ini_support.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

using namespace sigenh_ini;

namespace
{
typedef tTovixAlgCoreSpeechenhIccSigenhLocadv tLocadv;

// Range and decimals are in place before the value, which is rounded to two decimals and clamped
// for display. A width of 0 leaves the sizing to the layout.
QDoubleSpinBox* doubleBox(QWidget* pParent, double dMin, double dMax, double dStep, double dValue, int iWidth = 0)
{
    QDoubleSpinBox* p = new QDoubleSpinBox(pParent);
    p->setDecimals(2);
    p->setRange(dMin, dMax);
    p->setSingleStep(dStep);
    p->setValue(dValue);
    if (iWidth > 0)
        p->setFixedWidth(iWidth);
    return p;
}

QSpinBox* intBox(QWidget* pParent, int iMin, int iMax, int iValue)
{
    QSpinBox* p = new QSpinBox(pParent);
    p->setRange(iMin, iMax);
    p->setSingleStep(1);
    p->setValue(iValue);
    return p;
}

// Whole millimetres of a length in metres, to the nearest (0.01f m is
// 9.99999977 mm; truncated it would show 9).
int millimetres(T_FLOAT fMetres)
{
    return static_cast<int>(std::lround(double(fMetres) * 1000.0));
}

// Labels go to column 0 and controls to column 2, so a widget that should cover a full line has to
// span three columns, as the lagging group does. Callers count rows from 1.
void row(QGridLayout* g, int iRow, const QString& qLabel, QWidget* pControl)
{
    g->addWidget(new QLabel(qLabel, g->parentWidget()), iRow, 0);
    g->addWidget(pControl, iRow, 2);
}
}  // namespace

// The struct must outlive the page, because the slots and smoothingOf keep reading and writing
// through the stored pointer. Array count and initial values are read here once, so the enabled
// state of the PHAT-MX entry stays as it was at construction.
TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv(
    tLocadv* psLocadv, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_algstruct_speechenh_icc_sigenh_locadv.html")),
      m_psLocadv(psLocadv)
{
    tLocadv* L = psLocadv;
    QHBoxLayout* pOuter = new QHBoxLayout(this);
    QScrollArea* pArea = new QScrollArea(this);
    pArea->setWidgetResizable(true);
    QWidget* pInner = new QWidget(pArea);
    QGridLayout* pMain = new QGridLayout(pInner);
    QGroupBox* pGcc = new QGroupBox(tr("GCC parameters"), pInner);
    QGroupBox* pRel = new QGroupBox(tr("Peak reliability test parameters"), pInner);
    QGroupBox* pLoc = new QGroupBox(tr("Localization parameters"), pInner);
    QGridLayout* gGcc = new QGridLayout(pGcc);
    QGridLayout* gRel = new QGridLayout(pRel);
    QGridLayout* gLoc = new QGridLayout(pLoc);

    // The combo box uses a list widget's model so that one entry can be
    // disabled: PHAT-MX mixes the cross spectra of exactly two arrays.
    m_pWeight = new QComboBox(pGcc);
    m_pWeight->setEditable(false);
    // Supplies the model and is not meant to be seen. As a child of the tab it lives as long as
    // the page, which keeps the combo box's model valid.
    m_pWeightList = new QListWidget(this);
    m_pWeightList->hide();
    m_pWeightList->addItem(tr("PHAT-MX"));
    m_pWeightList->addItem(tr("PHAT"));
    m_pWeight->setModel(m_pWeightList->model());
    const bool bMixPossible = L->iArrayNumber == 2;
    if (!bMixPossible)
        m_pWeightList->item(0)->setFlags(m_pWeightList->item(0)->flags() & ~Qt::ItemIsEnabled);
    // Set explicitly because setModel already picks a current entry. Type 0 with two arrays
    // selects PHAT-MX; type 0 with three arrays, or a type other than 0, selects PHAT.
    m_pWeight->setCurrentIndex(bMixPossible && L->iGccWeightType == 0 ? 0 : 1);
    row(gGcc, 1, tr("CPSD Weight type"), m_pWeight);
    m_pMxWeight = doubleBox(pGcc, 0, 10, 0.05, L->fCrossMixtureWeightFactor, 60);
    // setLocWeight keeps this rule later, but it is not connected yet, so the starting state has
    // to be set by hand.
    m_pMxWeight->setEnabled(m_pWeight->currentIndex() == 0);
    row(gGcc, 2, tr("Mixture weight factor"), m_pMxWeight);
    m_pCpsdSmooth = doubleBox(pGcc, 18, 3000, 10, L->fCpsdSmoothConstantdBSec, 60);
    row(gGcc, 3, tr("CPSD smoothing (dB/sec)"), m_pCpsdSmooth);

    // The field is an integer shown in a box with decimals; the slot drops the fraction when it
    // stores.
    m_pPeakIndexRange = doubleBox(pRel, 0, 20, 1, L->iReliabilityTest1PeakIndexLimit, 60);
    row(gRel, 1, tr("Peak index range"), m_pPeakIndexRange);
    m_pThresholdFactor = doubleBox(pRel, 0, 500, 1, L->fReliabilityTest1ThresholdFactor, 60);
    row(gRel, 2, tr("Treshold factor"), m_pThresholdFactor);
    m_pHistSmooth = doubleBox(pRel, 18, 3000, 10, L->fReliabilityTest2SmoothConstantdBSec);
    row(gRel, 3, tr("Delay-hist smooth factor (dB/sec)"), m_pHistSmooth);
    m_pHistThreshold = doubleBox(pRel, 0, 0.999, 0.01, L->fReliabilityTest2Threshold);
    row(gRel, 4, tr("Delay-histogramm threshold"), m_pHistThreshold);

    m_pSpatialStep = intBox(pLoc, 1, 100, millimetres(L->fLocMaximumSpatialIterationStep));
    row(gLoc, 1, tr("Spatial iteration Treshold (mm)"), m_pSpatialStep);
    m_pMaxIterations = intBox(pLoc, 1, 100, L->iLocMaximumIterations);
    row(gLoc, 2, tr("Maximum iterations"), m_pMaxIterations);
    m_pDelayLock = intBox(pLoc, 0, 100, L->iLocDelayLockCounterValue);
    row(gLoc, 3, tr("Delay lock iteration count"), m_pDelayLock);
    m_pLaggingGroup = new QGroupBox(tr("Position lagging"), pLoc);
    QGridLayout* gLag = new QGridLayout(m_pLaggingGroup);
    gLoc->addWidget(m_pLaggingGroup, 4, 0, 1, 3);
    m_pLagging = new QCheckBox(m_pLaggingGroup);
    m_pLagging->setChecked(L->bLocPositionSmoothEnabled != 0);
    row(gLag, 1, tr("Pos lagging enabled"), m_pLagging);
    m_pLaggingConstant = intBox(m_pLaggingGroup, 18, 3000, static_cast<int>(std::lround(L->fLocPositionSmoothConstantdBPerSecond)));
    m_pLaggingConstant->setSingleStep(10);
    row(gLag, 2, tr("Lagging constant (dB/sec)"), m_pLaggingConstant);
    m_pPosVariance = intBox(m_pLaggingGroup, 1, 1000, millimetres(L->fLocMaximumPositionVariance));
    row(gLag, 3, tr("Maximum position variance (mm)"), m_pPosVariance);
    // setChecked above ran before its signal was connected, so the two dependent boxes get their
    // starting state here.
    m_pLaggingConstant->setEnabled(L->bLocPositionSmoothEnabled != 0);
    m_pPosVariance->setEnabled(L->bLocPositionSmoothEnabled != 0);

    pMain->addWidget(pGcc, 0, 0);
    pMain->addWidget(pRel, 0, 1);
    pMain->addWidget(pLoc, 0, 2);
    pArea->setWidget(pInner);
    pOuter->addWidget(pArea);

    using T = TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv;
    // valueChanged can be overloaded, so the numeric signature is chosen once here and reused for
    // the connections below.
    const auto dbl = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    const auto in = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(m_pWeight, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &T::setLocWeight);
    connect(m_pMxWeight, dbl, this, &T::readSpinBoxMxWeightFactor);
    connect(m_pCpsdSmooth, dbl, this, &T::readSpinBoxCpsdSmooth);
    connect(m_pPeakIndexRange, dbl, this, &T::readSpinBoxPeakIndexRange);
    connect(m_pThresholdFactor, dbl, this, &T::readSpinBoxThresholdFactor);
    connect(m_pHistSmooth, dbl, this, &T::readSpinboxSmoothHistFactor);
    connect(m_pHistThreshold, dbl, this, &T::readSpinboxHistThreshold);
    connect(m_pSpatialStep, in, this, &T::readSpinboxSpatItStepThresh);
    connect(m_pMaxIterations, in, this, &T::readSpinboxMaxItCount);
    connect(m_pDelayLock, in, this, &T::readSpinboxDelayLockCount);
    connect(m_pLagging, &QCheckBox::stateChanged, this, &T::readCheckboxPosLagEnabled);
    connect(m_pLaggingConstant, in, this, &T::readSpinBoxLaggingConstant);
    connect(m_pPosVariance, in, this, &T::readSpinBoxPosVariance);
}

// A rate of d dB/s amounts to d * iFrameshift / fSampleRate dB in one frame; the power of ten
// turns that into an amplitude ratio, and one minus the ratio is the factor. For 100 dB/s, a shift
// of 160 and 16000 Hz the frame has 1 dB, the ratio is about 0.891 and the result about 0.109. A
// rate of 0 gives 0, and high rates approach 1. The sample rate must not be zero.
T_FLOAT TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::smoothingOf(double d) const
{
    return static_cast<T_FLOAT>(
        1.0 - std::pow(10.0, -d / 20.0 * double(m_psLocadv->iFrameshift) / double(m_psLocadv->fSampleRate)));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::setLocWeight(int iIndex)
{
    // A disabled PHAT-MX entry cannot become current by the user; a
    // programmatic choice of it is refused as well.
    if (iIndex == 0 && m_psLocadv->iArrayNumber != 2)
    {
        // Changing the index emits the signal again, so this slot runs nested with 1, stores PHAT
        // and greys out the mixture factor. The outer call must then return, or it would go on to
        // store the refused 0.
        m_pWeight->setCurrentIndex(1);
        return;
    }
    if (iIndex == 0 || iIndex == 1)
        TovixAlgCoreFieldStore(&m_psLocadv->iGccWeightType, iIndex);
    // Follows what the box shows rather than iIndex, so an index of -1, which is not stored, also
    // leaves the factor disabled.
    m_pMxWeight->setEnabled(m_pWeight->currentIndex() == 0);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinBoxMxWeightFactor(double d)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fCrossMixtureWeightFactor, static_cast<T_FLOAT>(d));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinBoxCpsdSmooth(double d)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fCpsdSmoothConstantdBSec, static_cast<T_FLOAT>(d));
    TovixAlgCoreFieldStore(&m_psLocadv->fCpsdSmoothFactor, smoothingOf(d));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinBoxPeakIndexRange(double d)
{
    // The cast cuts toward zero: an entry of 3.70 stores 3.
    TovixAlgCoreFieldStore(&m_psLocadv->iReliabilityTest1PeakIndexLimit, static_cast<T_INT>(d));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinBoxThresholdFactor(double d)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fReliabilityTest1ThresholdFactor, static_cast<T_FLOAT>(d));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinboxSmoothHistFactor(double d)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fReliabilityTest2SmoothConstantdBSec, static_cast<T_FLOAT>(d));
    TovixAlgCoreFieldStore(&m_psLocadv->fReliabilityTest2SmoothFactor, smoothingOf(d));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinboxHistThreshold(double d)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fReliabilityTest2Threshold, static_cast<T_FLOAT>(d));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinboxSpatItStepThresh(int i)
{
    // Millimetres to metres, so 10 stores 0.01. The division is done in double and narrowed
    // afterwards; millimetres() rounds to the nearest, so the stored value shows as 10 again when
    // a page is next built.
    TovixAlgCoreFieldStore(&m_psLocadv->fLocMaximumSpatialIterationStep, static_cast<T_FLOAT>(i / 1000.0));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinboxMaxItCount(int i)
{
    TovixAlgCoreFieldStore(&m_psLocadv->iLocMaximumIterations, i);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinboxDelayLockCount(int i)
{
    TovixAlgCoreFieldStore(&m_psLocadv->iLocDelayLockCounterValue, i);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readCheckboxPosLagEnabled(int iState)
{
    // stateChanged delivers a Qt::CheckState as an int, and the partially checked state in between
    // has no meaning for an on/off flag.
    if (iState != Qt::Unchecked && iState != Qt::Checked)
        return;
    const bool bOn = iState == Qt::Checked;
    TovixAlgCoreFieldStore(&m_psLocadv->bLocPositionSmoothEnabled, T_BOOL(bOn ? 1 : 0));
    // Switching off greys out the two boxes but leaves their stored values alone, so switching on
    // again resumes with the same constant and variance.
    m_pLaggingConstant->setEnabled(bOn);
    m_pPosVariance->setEnabled(bOn);
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinBoxLaggingConstant(int i)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fLocPositionSmoothConstantdBPerSecond, static_cast<T_FLOAT>(i));
    TovixAlgCoreFieldStore(&m_psLocadv->fLocPositionSmoothFactor, smoothingOf(i));
}

void TabAlgoStructureTovixSpeechEnhIccSigEnhLocadv::readSpinBoxPosVariance(int i)
{
    TovixAlgCoreFieldStore(&m_psLocadv->fLocMaximumPositionVariance, static_cast<T_FLOAT>(i / 1000.0));
}

// The new object passes to the caller. Registration goes group by group, with the field pointers
// collected on the way, because the scenarios built at the end refer to signals by those same
// pointers.
tLocadvPlotObject* registerLocadvPlotSignals(tLocadv* L, TovixPlotterCategory* pCategory)
{
    tLocadvPlotObject* pObject = new tLocadvPlotObject;
    pObject->psLocadv = L;
    const int A = L->iArrayNumber, M = L->iNumMicsPerArray, D = L->iMaxDiscreteDelay;
    // Registers one float signal with a single dimension of iSize entries, at the struct's own
    // sample rate and frame shift. True means that the registration call returned 0.
    auto add = [L](void* pv, const QByteArray& name, const QByteArray& description, int iSize) {
        const tTovixAlgCoreSalDim dim = {TOVIX_SAL_AXIS_MICROPHONE, iSize};
        return TovixAlgCoreSalAddSignal(pv, L->psMemManagement, name.constData(), description.constData(),
                                        L->fSampleRate, L->iFrameshift, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT,
                                        TOVIX_SAL_SCALE_LINEAR, TOVIX_SAL_DOMAIN_TIME, 1, &dim) == 0;
    };
    std::vector<void*> measured, localised, positions;
    // Holds the result of the latest registration, not of the whole group. It starts as true so
    // that an empty group, with no arrays or fewer than two microphones, does not block the next
    // one.
    bool bLast = true;
    for (int a = 0; a < A; ++a)
        for (int j = 0; j + 1 < M; ++j)
        {
            // Row j pairs microphone j with the ones after it, hence M - 1 - j entries: four
            // microphones give rows of 3, 2 and 1.
            bLast = add(L->pppfLocadvDelays[a][j], QString::asprintf("pppfLocadvDelays_Array%d_mic%d", a, j).toLatin1(),
                        QString::asprintf("Delay estimation Array %d mic %d", a, j).toLatin1(), M - 1 - j);
            measured.push_back(L->pppfLocadvDelays[a][j]);
        }
    if (bLast)
        for (int a = 0; a < A; ++a)
            for (int j = 0; j + 1 < M; ++j)
            {
                bLast = add(L->ppfLocadvDelaysOut[a][j],
                            QString::asprintf("pppfLocadvDelaysOut_Array%d_mic%d", a, j).toLatin1(),
                            QString::asprintf("Delays of localized position Array %d mic %d", a, j).toLatin1(),
                            M - 1 - j);
                localised.push_back(L->ppfLocadvDelaysOut[a][j]);
            }
    // Two values per array, the X and Y position. Here a failure drops just that array from the
    // scenario, and the remaining arrays are still tried.
    if (bLast)
        for (int a = 0; a < A; ++a)
            if (add(L->ppfLocadvActualPos[a], QString::asprintf("ppfLocadvActualPos_Array%d", a).toLatin1(),
                    QString::asprintf("Estimated Position Array %d", a).toLatin1(), 2))
                positions.push_back(L->ppfLocadvActualPos[a]);
    // Scenarios are created even when a group was skipped; the list is then empty and the plot has
    // no curves.
    auto scenario = [&](const char* pcName, const std::vector<void*>& list, float fMin, float fMax) {
        TovixPlotterScenario* s = new TovixPlotterScenario(QString::fromLatin1(pcName), pCategory, true, nullptr);
        for (void* pv : list)
            s->addSignal(L->psMemManagement, pv);
        s->setYAxisLinMin(fMin);
        s->setYAxisLinMax(fMax);
    };
    // Widest delay in samples across the array, as gaps between microphones times the largest
    // discrete delay: M = 4 and D = 10 give 30. The first scenario scales this to a path length,
    // so 30 samples at 16000 Hz and 340 m/s give limits of about -0.64 and 0.64 m. The second
    // keeps samples, -30 to 30.
    const float fSpan = static_cast<float>(M - 1) * static_cast<float>(D);
    scenario("Preestimated delays", measured, -fSpan / L->fSampleRate * L->fLocSoundVelocity,
             fSpan / L->fSampleRate * L->fLocSoundVelocity);
    scenario("Delays of localized Position", localised, -fSpan, fSpan);
    scenario("Estimated Position", positions, 0.0f, 0.5f);
    pObject->bScenarios = true;
    return pObject;
}

// Builds the text strictly in file order and returns it without writing a file. Keys are looked up
// by the address of the field being printed, so the key and the value on a line must name the same
// field; when adding a line, change both.
QString writeLocadvIniSection(const tLocadvPlotObject* pObject, const QString& s)
{
    const tLocadv* L = pObject->psLocadv;
    const QString ss = s + s;
    const QString nl = crlf();
    // Six significant digits hide the float's conversion error: 0.01f is 0.00999999977 as a double
    // and comes out as 0.01.
    auto num = [](double v) { return QString::number(v, 'g', 6); };
    QString t;
    const tTovixAlgCoreModuleType* psType = TovixAlgCoreSpeechenhIccSigenhLocadvGetType();
    const IniParamWriter w({psType->ppsTables[0], psType->ppsTables[1]}, L);
    auto key = [&w](const void* pv) { return w.key(pv) + QStringLiteral(" = "); };
    // Comment lines pass false for bBlank so that they stay attached to the key below them; the
    // value line then closes the block with an empty line.
    auto line = [&](const QString& indent, const QString& text, bool bBlank) {
        t += indent + text + nl;
        if (bBlank)
            t += nl;
    };
    line(s, key(&L->bActive) + iniBoolText(L->bActive != 0), true);
    line(s, key(&L->fLocSoundVelocity) + num(L->fLocSoundVelocity), true);
    line(s, key(&L->iArrayNumber) + QString::number(L->iArrayNumber), true);
    line(s, key(&L->iNumMicsPerArray) + QString::number(L->iNumMicsPerArray), true);
    line(s, key(&L->iMaxDiscreteDelay) + QString::number(L->iMaxDiscreteDelay), true);
    t += iniSectionHeader(ss, QStringLiteral("CPSD and GCC parameters"));
    line(ss, key(&L->fCpsdSmoothConstantdBSec) + num(L->fCpsdSmoothConstantdBSec), true);
    line(ss, QStringLiteral("% --- Gcc weight type: 0 = PHAT cross mixture weight, 1=Normal PHAT weight"), false);
    line(ss, key(&L->iGccWeightType) + QString::number(L->iGccWeightType), true);
    line(ss, QStringLiteral("% --- Cross mixture weight factor for modified Gcc PHAT weight"), false);
    line(ss, key(&L->fCrossMixtureWeightFactor) + num(L->fCrossMixtureWeightFactor), true);
    t += iniSectionHeader(ss, QStringLiteral("Peak reliability test parameters"));
    // Entries are written in table order, and their values are already formatted when the table is
    // built, since integers, floats and flags need different conversions.
    const struct
    {
        const char* pcComment;
        const void* pvField;
        QString qValue;
    } rel[] = {
        {"% --- Reliability test 1 index limit left and right from maximum",
         &L->iReliabilityTest1PeakIndexLimit, QString::number(L->iReliabilityTest1PeakIndexLimit)},
        {"% --- Reliability test 1 threshold factor for scaling the GCC-mean-power-threshold",
         &L->fReliabilityTest1ThresholdFactor, num(L->fReliabilityTest1ThresholdFactor)},
        {"% --- Reliability test 2 delay histogramm smooth constant",
         &L->fReliabilityTest2SmoothConstantdBSec, num(L->fReliabilityTest2SmoothConstantdBSec)},
        {"% --- Reliability test 2 delay histogramm threshold", &L->fReliabilityTest2Threshold,
         num(L->fReliabilityTest2Threshold)},
    };
    for (const auto& r : rel)
    {
        line(ss, QString::fromLatin1(r.pcComment), false);
        line(ss, key(r.pvField) + r.qValue, true);
    }
    t += iniSectionHeader(ss, QStringLiteral("Hyperbol localization algorithm parameters"));
    const struct
    {
        const char* pcComment;
        const void* pvField;
        QString qValue;
    } loc[] = {
        {"% --- Localization spatial iteration threshold (m). Sets the condition for a found position.",
         &L->fLocMaximumSpatialIterationStep, num(L->fLocMaximumSpatialIterationStep)},
        {"% --- Localization maximum iteration count to find a position", &L->iLocMaximumIterations,
         QString::number(L->iLocMaximumIterations)},
        {"% --- Localization delay locking counter value. If value is exeeded, no more delays will be adopted.",
         &L->iLocDelayLockCounterValue, QString::number(L->iLocDelayLockCounterValue)},
        {"% --- Localization position lagging enabled flag", &L->bLocPositionSmoothEnabled,
         iniBoolText(L->bLocPositionSmoothEnabled != 0)},
        {"% --- Localization position lagging constant in dB per sec",
         &L->fLocPositionSmoothConstantdBPerSecond, num(L->fLocPositionSmoothConstantdBPerSecond)},
        {"% --- Localization maximum tolerated variance of distance between lagged/smoothed position and new "
         "position (m)",
         &L->fLocMaximumPositionVariance, num(L->fLocMaximumPositionVariance)},
    };
    for (const auto& r : loc)
    {
        line(ss, QString::fromLatin1(r.pcComment), false);
        line(ss, key(r.pvField) + r.qValue, true);
    }
    line(ss, QStringLiteral("% --- Localization local array microphone positions in meters"), false);
    // The coordinate is the first index here, so the X values of the microphones come before their
    // Y values. The initial positions below are the other way round, with the array first and the
    // coordinate second.
    for (int c = 0; c < 2; ++c)
    {
        line(ss, c == 0 ? QStringLiteral("% ---  X position") : QStringLiteral("% ---  Y position"), false);
        for (int j = 0; j < L->iNumMicsPerArray; ++j)
            line(ss, key(&L->ppfLocadvMicPos[c][j]) + num(L->ppfLocadvMicPos[c][j]),
                 false);
    }
    t += nl;
    // Initial positions and limits are written for two arrays at most: three arrays give two
    // blocks, one array gives one, and none leaves just the heading comments.
    const int iArrays = L->iArrayNumber < 2 ? L->iArrayNumber : 2;
    line(ss, QStringLiteral("% --- Localization local initial positions in meters (actually only for 2 arrays)"), false);
    for (int a = 0; a < iArrays; ++a)
    {
        line(ss, QStringLiteral("% ---  X initial position"), false);
        line(ss, key(&L->ppfLocadvIniPos[a][0]) + num(L->ppfLocadvIniPos[a][0]), false);
        line(ss, QStringLiteral("% ---  Y initial position"), false);
        line(ss, key(&L->ppfLocadvIniPos[a][1]) + num(L->ppfLocadvIniPos[a][1]), true);
    }
    line(ss, QStringLiteral("% --- Localization local spatial limits in meters (actually only for 2 Arrays)"), false);
    // The order must match the second index of ppfLocadvPosLimits: 0 is X max, 1 is X min, 2 is Y
    // max and 3 is Y min. Reordering the labels alone would mislabel the values.
    const char* const kLimits[4] = {"% ---  X max", "% ---  X min", "% ---  Y max", "% ---  Y min"};
    for (int a = 0; a < iArrays; ++a)
    {
        for (int k = 0; k < 4; ++k)
        {
            line(ss, QString::fromLatin1(kLimits[k]), false);
            line(ss, key(&L->ppfLocadvPosLimits[a][k]) + num(L->ppfLocadvPosLimits[a][k]),
                 false);
        }
        // Separates the arrays, since the four limits of one array are written without empty lines
        // between them.
        t += nl;
    }
    return t;
}
