/*
 * Provides the trigger generator's settings page and its INI section, both working on the same
 * module structure. The page binds three spin boxes to the structure's fields and needs no slots
 * of its own, while generateIniText reads whatever the fields hold at the time of the call.
 */
#include "gui/common/siggen_triggen.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "app/widgets/bound_controls.h"
#include "core/common/siggen_triggen.h"
#include "core/runtime/memman.h"
#include "gui/common/siggen_page.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"

QString TovixAlgstructCommonSiggenTriggen::generateIniText() const
{
    const tTovixAlgCoreCommonSiggenTriggen* ps = m_psTriggen;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    // The type's own key stands in when the memory manager has none, so header and parameter names
    // stay usable.
    const QString key = QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreCommonSiggenTriggenGetType()->pcKey);
    const QString indent = QStringLiteral("    ");
    const IniParamWriter w(TovixAlgCoreCommonSiggenTriggenGetType()->ppsTables[0], ps, key);
    // Values 23 places after the module key.
    const int iColumn = (indent + key).length() + 23;
    const QString lineEnd = iniLineBreaks(1);
    QString text = iniSectionHeader(indent, QStringLiteral("Triggenerator: ") + key);
    text += w.line(indent, &ps->bActive, iColumn);
    text += lineEnd;
    text += w.line(indent, &ps->fAmplitude, iColumn);
    text += w.line(indent, &ps->fPulseRate, iColumn);
    // The length is formatted separately with six decimals, as many as its spin box has, so that
    // short pulses keep their digits: 0.00015 is written as 0.000150.
    text += w.lineWithValue(indent, &ps->fPulseLength, w.fixed(&ps->fPulseLength, 0, 6), iColumn);
    text += iniLineBreaks(2);
    return text;
}

TabAlgoStructureTovixCommonSiggenTriggen::TabAlgoStructureTovixCommonSiggenTriggen(
    tTovixAlgCoreCommonSiggenTriggen* psTriggen, TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget,
                  QStringLiteral("qrc:/res/gui_pc_nerve_analysis_trigger_overview.html")),
      m_psTriggen(psTriggen)
{
    QGridLayout* pGrid = siggenGroupPage(this, tr("Trigger parameters"));
    // Decimals are set before updateValue because QDoubleSpinBox rounds a value to its decimals
    // when it is set; with two of them, a length of 0.0002 would show as 0.00.
    auto box = [&](float* pf, float fMax, float fStep, int iDecimals, const QString& suffix) {
        TovixGuiSpinBox* p = new TovixGuiSpinBox(pf, TOVIX_SCALE_FLOAT, psTriggen->iFrameshift,
                                                 psTriggen->fSampleRate, 0.0f, fMax, fStep);
        p->setDecimals(iDecimals);
        p->setSuffix(suffix);
        p->updateValue();
        return p;
    };
    m_pRate = box(&psTriggen->fPulseRate, 100.0f, 0.1f, 1, QStringLiteral(" Hz"));
    // The step of 0.00001 needs at least five decimals to be visible at all.
    m_pLength = box(&psTriggen->fPulseLength, 1000000.0f, 0.00001f, 6, QStringLiteral(" s"));
    m_pAmplitude = box(&psTriggen->fAmplitude, 1000000.0f, 0.01f, 4, QString());
    pGrid->addWidget(new QLabel(tr("Pulse rate:")), 0, 0);
    pGrid->addWidget(m_pRate, 0, 1);
    pGrid->addWidget(new QLabel(tr("Pulse duration:")), 1, 0);
    pGrid->addWidget(m_pLength, 1, 1);
    pGrid->addWidget(new QLabel(tr("Amplitude:")), 2, 0);
    pGrid->addWidget(m_pAmplitude, 2, 1);
}
