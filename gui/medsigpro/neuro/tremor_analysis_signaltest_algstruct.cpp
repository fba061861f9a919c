#include "gui/medsigpro/neuro/tremor_analysis_signaltest_algstruct.h"

#include "core/medsigpro/neuro/tremor_analysis_signaltest.h"
#include "core/runtime/memman.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_text.h"
#include "plotter/plotter_category.h"

namespace
{

const QString kSigtestIndent = QStringLiteral("    ");
// Value columns counted from the line start with the indent: the node's
// switch pads its key to 29 characters, the test switches to 36.
const int kSigtestNodeColumn = 4 + 29 + 2;
const int kSigtestSwitchColumn = 4 + 36 + 2;

}  // namespace

TovixAlgstructTremorAnalysisSignaltest::TovixAlgstructTremorAnalysisSignaltest(
    tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps, TovixPlotterCategory* pParent)
    : m_ps(ps)
{
    m_pCategory = new TovixPlotterCategory(QStringLiteral("Signal test processing"), pParent, true, nullptr);
}

QString TovixAlgstructTremorAnalysisSignaltest::generateIniText() const
{
    const tTovixAlgCoreNeuroTremorAnalysisSignaltest* ps = m_ps;
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(ps->psMemManagement);
    const QString nodeKey =
        QString::fromUtf8(pcKey != nullptr ? pcKey : TovixAlgCoreNeuroTremorAnalysisSignaltestGetType()->pcKey);
    const IniParamWriter w(TovixAlgCoreNeuroTremorAnalysisSignaltestSettings(), ps);
    const IniParamWriter wNode(TovixAlgCoreNeuroTremorAnalysisSignaltestSettings(), ps, nodeKey);
    QString text = iniSectionHeader(QString(), QStringLiteral("Module activation"));
    // The core reads bActive without the node key: this line documents the
    // node and is not read back.
    text += wNode.line(kSigtestIndent, &ps->bActive, kSigtestNodeColumn);
    text += QStringLiteral("% --- Signal test parameters") + kCrLf;
    for (const T_BOOL* pb : {&ps->bKStestEnabled, &ps->bPowertestEnabled, &ps->bZerotestEnabled, &ps->bCombinerEnabled})
        text += w.line(kSigtestIndent, pb, kSigtestSwitchColumn);
    text += kCrLf;
    return text;
}
