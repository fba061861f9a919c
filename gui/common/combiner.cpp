/*
 * Shows a combiner as an editable matrix, offers its weights to the plotter and writes its
 * settings as INI text. The page and the parameter object do not know each other; they meet only
 * in the combiner's struct. The page's controls hold pointers to the switches, initial weights and
 * combination types, and the INI text reads those same fields, so an edit appears in the next text
 * written. The plots show other arrays: the scale factors in use and the values added to the
 * diagonal. Matrices are indexed by input first, then output.
 */
#include "gui/common/combiner.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "app/widgets/scroll_page.h"
#include "core/common/combiner.h"
#include "core/runtime/sal.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"
#include "plotter/plot_signal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"

// The combiner must exist and outlive the page, because the controls keep addresses of single
// elements in its arrays. Its input and output counts are read once here, so the matrix does not
// follow a later change.
TabAlgoStructureTovixCommonCombiner::TabAlgoStructureTovixCommonCombiner(tTovixAlgCoreCommonCombiner* psCombiner,
                                                                         TovixWidget* pParentTovixWidget,
                                                                         QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QString()), m_psCombiner(psCombiner)
{
    QWidget* pContent = nullptr;
    QGridLayout* pGrid = scrollGridPage(this, &pContent);
    pGrid->setColumnStretch(0, 30);
    pGrid->setColumnStretch(1, 70);

    // Fixed horizontally: the layout gives the matrix its size hint, taken
    // when the page is laid out in its window (after the window's style has
    // polished the elements), never one taken while the page is built.
    m_pGroup = new QGroupBox(QStringLiteral("Mixing matrix"), pContent);
    m_pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_pGroup->setAlignment(Qt::AlignTop);
    auto* pMatrix = new QGridLayout(m_pGroup);
    pMatrix->setAlignment(Qt::AlignTop);
    pGrid->addWidget(m_pGroup, 0, 0);

    const int iIn = psCombiner->iNumInputs;
    const int iOut = psCombiner->iNumOutputs;
    // Row 0 and column 0 hold the captions, so every matrix index moves up by one. With 2 inputs
    // and 3 outputs, input 1 and output 2 meet in row 2, column 3, and the type boxes fill row 3.
    for (int n = 0; n < iOut; ++n)
        pMatrix->addWidget(new QLabel(QStringLiteral("Out ") + QString::number(n), m_pGroup), 0, n + 1,
                           Qt::AlignCenter);
    for (int m = 0; m < iIn; ++m)
    {
        pMatrix->addWidget(new QLabel(QStringLiteral("In ") + QString::number(m), m_pGroup), m + 1, 0,
                           Qt::AlignRight);
        for (int n = 0; n < iOut; ++n)
            pMatrix->addWidget(new TabAlgoStructureTovixCommonCombinerElement(psCombiner, m, n, this, m_pGroup),
                               m + 1, n + 1);
    }
    for (int n = 0; n < iOut; ++n)
    {
        auto* pType = new TabAlgoStructureTovixCommonCombinerCombinerComboBox(&psCombiner->peCombinationType[n],
                                                                             m_pGroup);
        // The names, like those of the elements, carry the matrix indices, so a single control can
        // be found with findChild.
        pType->setObjectName(QStringLiteral("CombinationType%1").arg(n));
        pMatrix->addWidget(pType, iIn + 1, n + 1, Qt::AlignCenter);
    }
}

TabAlgoStructureTovixCommonCombinerElement::TabAlgoStructureTovixCommonCombinerElement(
    tTovixAlgCoreCommonCombiner* psCombiner, int iInput, int iOutput, TabAlgoStructureTovixCommonCombiner* pTab,
    QWidget* pParent)
    : QWidget(pParent), m_iInput(iInput), m_iOutput(iOutput)
{
    (void)pTab;
    setObjectName(QStringLiteral("Element%1_%2").arg(iInput).arg(iOutput));
    auto* pLayout = new QHBoxLayout(this);
    m_pCheck = new TovixGuiCheckBox(QString(), &psCombiner->ppbActive[iInput][iOutput], this);
    // This is the initial weight, the one the INI text saves, not the scale factor that is
    // plotted.
    m_pSpin = new TovixGuiSpinBox(&psCombiner->ppfScaleFactorInitial[iInput][iOutput], TOVIX_SCALE_FLOAT,
                                  psCombiner->iFrameshift, psCombiner->fSampleRate, -300.0f, 300.0f, 0.01f);
    m_pSpin->setParent(this);
    pLayout->addWidget(m_pCheck);
    pLayout->addWidget(m_pSpin);
}

TabAlgoStructureTovixCommonCombinerCombinerComboBox::TabAlgoStructureTovixCommonCombinerCombinerComboBox(
    T_INT* peType, QWidget* pParent)
    : QComboBox(pParent), m_peType(peType)
{
    // The position in the list is the type code itself: handleType stores the index unchanged, so
    // "EGC" writes 2. Reordering or inserting items would change the meaning of stored codes.
    addItems({QStringLiteral("Non"), QStringLiteral("IV"), QStringLiteral("EGC"), QStringLiteral("MRC"),
              QStringLiteral("MVDC"), QStringLiteral("mMVDC"), QStringLiteral("FMRC")});
    // Set before the signal is connected, so showing the current type does not write it back to
    // the combiner.
    setCurrentIndex(TovixAlgCoreFieldLoad(peType));
    setMaximumWidth(100);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonCombinerCombinerComboBox::handleType);
}

void TabAlgoStructureTovixCommonCombinerCombinerComboBox::handleType(int iIndex)
{
    // QComboBox reports -1 when nothing is selected; the field then keeps its last type.
    if (iIndex >= 0)
        TovixAlgCoreFieldStore(m_peType, iIndex);
}

// ---------------------------------------------------------------- parameters

TovixAlgstructCommonCombiner::TovixAlgstructCommonCombiner(tTovixAlgCoreCommonCombiner* psCombiner,
                                                           TovixPlotterCategory* pParent)
    : m_psCombiner(psCombiner)
{
    // Without a combiner, or with no inputs or outputs, nothing is registered and category() stays
    // null, so a caller has to check it.
    if (psCombiner == nullptr || psCombiner->iNumInputs < 1 || psCombiner->iNumOutputs < 1)
        return;
    tTovixAlgCoreMemManagement* psMem = psCombiner->psMemManagement;
    const float fs = psCombiner->fSampleRate;
    const int F = psCombiner->iFrameshift;
    // The dimensions follow the pointer levels from the outside in: ppfScaleFactor is
    // [input][output], pppfScaleFactorFreq adds the subband as its innermost index, and
    // pfAddedToCorr has one value per output.
    const tTovixAlgCoreSalDim asWeights[2] = {{TOVIX_SAL_AXIS_CHANNEL_IN, psCombiner->iNumInputs},
                                              {TOVIX_SAL_AXIS_CHANNEL_OUT, psCombiner->iNumOutputs}};
    const tTovixAlgCoreSalDim asFreq[3] = {{TOVIX_SAL_AXIS_CHANNEL_IN, psCombiner->iNumInputs},
                                           {TOVIX_SAL_AXIS_CHANNEL_OUT, psCombiner->iNumOutputs},
                                           {TOVIX_SAL_AXIS_SUBBAND, TovixAlgCoreAtLeastOne(psCombiner->iNumBins)}};
    const tTovixAlgCoreSalDim asLoading[1] = {{TOVIX_SAL_AXIS_CHANNEL_OUT, psCombiner->iNumOutputs}};
    // The calls are chained, so the first failure skips the remaining ones and leaves before a
    // plot node exists. Registration comes first because the scenarios below refer to the signals
    // by these same pointers and the same memory context.
    if (TovixAlgCoreSalAddSignal(psCombiner->ppfScaleFactor, psMem, "ppfScaleFactor", "Scaling factors", fs, F,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, asWeights) != 0 ||
        TovixAlgCoreSalAddSignal(psCombiner->pppfScaleFactorFreq, psMem, "pppfScaleFactorFreq", "Scaling factors", fs,
                                 F, TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_FREQUENCY, asFreq) != 0 ||
        TovixAlgCoreSalAddSignal(psCombiner->pfAddedToCorr, psMem, "pfAddedToCorr", "Added to diagonal", fs, F,
                                 TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, TOVIX_SAL_SCALE_LINEAR,
                                 TOVIX_SAL_DOMAIN_TIME, asLoading) != 0)
        return;
    // The plot tree owns the node and its scenarios.
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Combiner"), pParent, true, nullptr);
    auto* pGeneral = new TovixPlotterScenario(QStringLiteral("General"), m_pCategory, true, nullptr);
    pGeneral->addSignal(psMem, psCombiner->ppfScaleFactor);
    pGeneral->addSignal(psMem, psCombiner->pfAddedToCorr);
    auto* pFreq = new TovixPlotterScenario(QStringLiteral("Frequency selective combiner"), m_pCategory, true, nullptr);
    const int s = pFreq->addSignal(psMem, psCombiner->pppfScaleFactorFreq);
    // A negative result means the scenario has no such signal, so there is no index to set a
    // display mode for.
    if (s >= 0)
        pFreq->setSignalDisplayMode(s, 0);
    pFreq->setZLabel(QStringLiteral("Scaling factor"));
    pFreq->setXLabel(QStringLiteral("Time in seconds"));
    pFreq->setYLabel(QStringLiteral("Blocklength"));
    pFreq->setYAxisLinMin(-2.0f);
    pFreq->setYAxisLinMax(2.0f);
    pFreq->setPlotSetting(TOVIX_PLOT_KIND_SPECTROGRAM);
    pFreq->setXLength(10.0f);
    pFreq->setXLengthFrequency(static_cast<float>(psCombiner->iNumBins));
}

// Returns an empty string without a combiner. The prefix set by setIniPrefix only leads each line;
// the keys take their start from the memory context's key, unlike the chorus writer, whose prefix
// is part of the key.
QString TovixAlgstructCommonCombiner::generateIniText() const
{
    const tTovixAlgCoreCommonCombiner* ps = m_psCombiner;
    if (ps == nullptr)
        return QString();
    const QString P = m_qPrefix;
    const IniParamWriter w(TovixAlgCoreCommonCombinerGetType()->ppsTables[0], ps,
                           QString::fromUtf8(ps->psMemManagement->pcKey));
    const QString kCrLf = iniLineBreaks(1);
    QString text = iniPaddedLine(w, P, &ps->bActive, 5) + kCrLf;
    // Groups the text by output although the arrays are indexed by input first, hence [i][o] with
    // the output as the outer loop. With 2 inputs, each output gets a comment, its type, then
    // weight and switch of input 0, weight and switch of input 1, and an empty line.
    for (int o = 0; o < ps->iNumOutputs; ++o)
    {
        text += P + QStringLiteral("% 0: Non, 1: Individual values, 2: EGC, 3: MRC, 4: MVDC, 5: mMVDC") + kCrLf;
        text += iniPaddedLine(w, P, &ps->peCombinationType[o], 12);
        for (int i = 0; i < ps->iNumInputs; ++i)
        {
            text += iniPaddedLine(w, P, &ps->ppfScaleFactorInitial[i][o], 5);
            text += iniPaddedLine(w, P, &ps->ppbActive[i][o], 5);
        }
        text += kCrLf;
    }
    return text;
}
