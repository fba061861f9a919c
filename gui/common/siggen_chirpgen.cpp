#include "gui/common/siggen_chirpgen.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "core/common/siggen_chirpgen.h"
#include "core/runtime/memman.h"
#include "core/runtime/shared_field.h"
#include "ini/ini_param_text.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

QString TovixAlgstructCommonSiggenChirpgen::generateIniText() const
{
    const tTovixAlgCoreCommonSiggenChirpgen* ps = m_psChirp;
    const tTovixAlgCoreParamTable* const* ppsTables = TovixAlgCoreCommonSiggenChirpgenGetType()->ppsTables;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : "");
    const QString indent = QStringLiteral("    ");
    const IniParamWriter w({ppsTables[0], ppsTables[1]}, ps, key);
    const QString lineEnd = iniLineBreaks(1);
    QString text = iniSectionHeader(indent, QStringLiteral("Chirp generator: ") + key);
    text += iniPaddedLine(w, indent, &ps->bActive, 16);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // The blanks after the channel index, whatever its width.
        text += iniPaddedLine(w, indent, &ps->pfAmplitude[i], 10);
        text += iniPaddedLine(w, indent, &ps->pfFrequencyStart[i], 5);
        text += iniPaddedLine(w, indent, &ps->pfFrequencyStop[i], 6);
        text += iniPaddedLine(w, indent, &ps->pfRiseTime[i], 11);
        text += iniPaddedLine(w, indent, &ps->pbActive[i], 13);
        text += indent + w.key(&ps->piMode[i]) + QStringLiteral("               = ") + w.value(&ps->piMode[i]) +
                lineEnd;
    }
    text += lineEnd;
    return text;
}

// ------------------------------------------------------------ channel

TabAlgoStructureTovixCommonSiggenChirpgenChannel::TabAlgoStructureTovixCommonSiggenChirpgenChannel(
    tTovixAlgCoreCommonSiggenChirpgen* psChirp, int iChannel, TovixWidget* pTab, QWidget* pParent,
    QGridLayout* pGrid)
    : TovixWidget(pParent, pTab, QString()), m_psChirp(psChirp), m_iChannel(iChannel)
{
    hide();
    const int r = iChannel + 1;
    pGrid->addWidget(new QLabel(tr("Channel ") + QString::number(iChannel)), r, 0);
    m_pActive = new TovixGuiCheckBox(QString(), &psChirp->pbActive[iChannel]);
    pGrid->addWidget(m_pActive, r, 2);
    m_pMode = new QComboBox;
    for (int m = 0; m < psChirp->iNumModes; ++m)
        m_pMode->addItem(QString::fromLatin1(psChirp->ppcModeString[m]));
    m_pMode->setCurrentIndex(psChirp->piMode[iChannel]);
    // Connected after the initial index: building the tab restarts nothing.
    connect(m_pMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TabAlgoStructureTovixCommonSiggenChirpgenChannel::readComboBoxMode);
    pGrid->addWidget(m_pMode, r, 3);
    auto box = [&](float* pf, float fMin, float fMax) {
        TovixGuiSpinBox* p =
            new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, psChirp->iFrameshift, psChirp->fSampleRate, fMin, fMax, 0.1f);
        p->setDecimals(6);
        p->updateValue();
        return p;
    };
    m_pAmplitude = box(&psChirp->pfAmplitude[iChannel], -16.0f, 16.0f);
    m_pStart = box(&psChirp->pfFrequencyStart[iChannel], 0.0f, 1e8f);
    m_pStop = box(&psChirp->pfFrequencyStop[iChannel], 0.0f, 1e8f);
    m_pRiseTime = box(&psChirp->pfRiseTime[iChannel], 0.0f, 10000.0f);
    pGrid->addWidget(m_pAmplitude, r, 4);
    pGrid->addWidget(m_pStart, r, 5);
    pGrid->addWidget(m_pStop, r, 6);
    pGrid->addWidget(m_pRiseTime, r, 7);
}

void TabAlgoStructureTovixCommonSiggenChirpgenChannel::readComboBoxMode(int iSel)
{
    if (iSel < 0)
        return;
    TovixAlgCoreFieldStore(&m_psChirp->piMode[m_iChannel], iSel);
    TovixAlgCoreFieldStore(&m_psChirp->bReset, 1);
}

// ---------------------------------------------------------------- tab

TabAlgoStructureTovixCommonSiggenChirpgen::TabAlgoStructureTovixCommonSiggenChirpgen(
    tTovixAlgCoreCommonSiggenChirpgen* psChirp, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_siggen_chirpgen.html")),
      m_psChirp(psChirp)
{
    QHBoxLayout* pLayout = new QHBoxLayout(this);
    QScrollArea* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    QWidget* pContent = new QWidget;
    QGridLayout* pContentGrid = new QGridLayout(pContent);
    QGroupBox* pGroup = new QGroupBox(tr("Chirp parameters"));
    pGroup->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    pGroup->setAlignment(Qt::AlignTop);
    pContentGrid->addWidget(pGroup, 0, 0);
    pContentGrid->setColumnStretch(0, 60);
    pContentGrid->setColumnStretch(5, 40);
    QGridLayout* pGrid = new QGridLayout(pGroup);
    pGrid->setAlignment(Qt::AlignTop);
    const char* const pcHeaders[] = {"Mode", "Amplitude", "Start frequency (Hz)", "Stop frequency (Hz)", "Time (s)"};
    for (int c = 0; c < 5; ++c)
        pGrid->addWidget(new QLabel(tr(pcHeaders[c])), 0, c + 3);
    for (int i = 0; i < psChirp->iNumChannels; ++i)
        m_channels.append(new TabAlgoStructureTovixCommonSiggenChirpgenChannel(psChirp, i, this, this, pGrid));
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), psChirp->iNumChannels + 2, 0);
    pScroll->setWidget(pContent);
    pLayout->addWidget(pScroll);
}
