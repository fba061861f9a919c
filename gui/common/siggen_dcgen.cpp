/*
 * Writes a DC generator's settings as INI text and builds the tab that edits its channels. The tab
 * needs no slots of its own: each control is given the address of a module field and works on it
 * directly. The text is produced from the same fields, so it reflects the module's state at the
 * time of the call.
 */
#include "gui/common/siggen_dcgen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>

#include "app/widgets/bound_controls.h"
#include "core/common/siggen_dcgen.h"
#include "core/runtime/memman.h"
#include "gui/common/siggen_page.h"
#include "ini/ini_param_text.h"
#include "ini/ini_param_padded.h"
#include "ini/ini_text.h"

namespace
{

// The index is not checked; generateIniText uses 0 and 1.
const tTovixAlgCoreParamTable* dcgenTable(int iIndex)
{
    return TovixAlgCoreCommonSiggenDcgenGetType()->ppsTables[iIndex];
}

}  // namespace

QString TovixAlgstructCommonSiggenDcgen::generateIniText() const
{
    const tTovixAlgCoreCommonSiggenDcgen* ps = m_psDcgen;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // Without a key of its own, the module is written under the key of its type, so the section
    // header and the entries still carry a name.
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSiggenDcgenGetType()->pcKey);
    const QString indent = QStringLiteral("    ");
    const QString lineEnd = iniLineBreaks(1);
    QString text = iniSectionHeader(indent, QStringLiteral("Dcgenerator: ") + key);
    const IniParamWriter w({dcgenTable(0), dcgenTable(1)}, ps, key);
    text += iniPaddedLine(w, indent, &ps->bActive, 13);
    for (int i = 0; i < ps->iNumChannels; ++i)
    {
        // The blanks after the channel index, whatever its width.
        text += iniPaddedLine(w, indent, &ps->pfValue[i], 11);
        // Value and switch of one channel stand next to each other, unlike a layout with one block
        // per parameter.
        text += iniPaddedLine(w, indent, &ps->pbActive[i], 10);
    }
    text += iniLineBreaks(2);
    return text;
}

TabAlgoStructureTovixCommonSiggenDcgen::TabAlgoStructureTovixCommonSiggenDcgen(tTovixAlgCoreCommonSiggenDcgen* psDcgen,
                                                                               TovixWidget* pParentTovixWidget,
                                                                               QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/gui_pc_common_siggen_dcgen.html")),
      m_psDcgen(psDcgen)
{
    QGridLayout* pGrid = siggenGroupPage(this, tr("DC parameters"));
    pGrid->addWidget(new QLabel(tr("Value")), 0, 2);
    const int n = psDcgen->iNumChannels;
    for (int i = 0; i < n; ++i)
    {
        // Channels count from 0 here, while grid row 0 holds the heading: channel 0 sits in row 1.
        QLabel* pLabel = new QLabel(tr("Channel ") + QString::number(i));
        TovixGuiCheckBox* pBox = new TovixGuiCheckBox(QString(), &psDcgen->pbActive[i]);
        TovixGuiSpinBox* pValue =
            new TovixGuiSpinBox(&psDcgen->pfValue[i], TOVIX_SCALE_FLOAT, psDcgen->iFrameshift, psDcgen->fSampleRate,
                                -16.0f, 16.0f, 0.00001f);
        // The precision is set before the refresh, so the value shown uses it; six decimals also
        // leave room for the step of 0.00001.
        pValue->setDecimals(6);
        pValue->updateValue();
        pGrid->addWidget(pLabel, i + 1, 0);
        pGrid->addWidget(pBox, i + 1, 1);
        pGrid->addWidget(pValue, i + 1, 2);
        m_labels.append(pLabel);
        m_channels.append(pBox);
        m_values.append(pValue);
    }
    // The stretching spacer below the last row takes the spare height and keeps the rows together
    // at the top.
    pGrid->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding), n + 2, 0);
}
