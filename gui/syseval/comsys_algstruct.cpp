// comsys.ini writer.

#include "gui/syseval/comsys_algstruct.h"

#include "core/common/biquad.h"
#include "core/common/filterbank_analysis.h"
#include "core/common/siggen.h"
#include "core/syseval/comsys.h"
#include "core/syseval/comsys_dtmf.h"
#include "gui/common/siggen.h"
#include "gui/common/sal_signal_row.h"
#include "core/runtime/param_table.h"
#include "core/runtime/sal.h"
#include "plotter/plotter_category.h"
#include "plotter/plotter_scenario.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

namespace
{

// Columns the values of each block start at.
const int kAnswermaColumn = 18;
// Also used by emphasisSwitchLine, so the emphasis switch inside the DTMF block lines up with the
// sub-module switches and not with kDtmfColumn.
const int kSubmoduleColumn = 28;
const int kDtmfColumn = 12;
const int kRecColumn = 20;
const int kPlayColumn = 15;

// The pre-emphasis switch as the reader spells it, prefix and key in one
// word ("Active" + the cascade's key prefix).
QString emphasisSwitchLine(const tTovixAlgCoreCommonBiquad* psEmphasis)
{
    // The key is not spelled out here: the table entry is found by the address of bActive, and
    // iRow and iCol receive the position that the key formatter needs.
    const tTovixAlgCoreParamTable* psTable = TovixAlgCoreCommonBiquadGetType()->ppsTables[0];
    int iRow = 0, iCol = 0;
    const tTovixAlgCoreParam* psEntry =
        TovixAlgCoreParamFindElement(psTable, psEmphasis, &psEmphasis->bActive, &iRow, &iCol);
    char pcKey[TOVIX_TEXT_SIZE];
    // A field without a table entry, or a key that cannot be formatted (negative result), gives an
    // empty string. The caller adds its own line break regardless, so the block then ends in blank
    // lines without the switch.
    if (psEntry == nullptr || TovixAlgCoreParamFormatKey(psEntry, kTovixComsysDtmfEmphasisPrefix, iRow, iCol,
                                                         pcKey, sizeof(pcKey)) < 0)
        return QString();
    return iniKeyPadding(QString::fromLatin1(pcKey), kSubmoduleColumn) + iniBoolText(psEmphasis->bActive != 0) +
           kCrLf;
}

}  // namespace

TovixAlgstructSysevalComsys::TovixAlgstructSysevalComsys(tTovixAlgCoreSysevalComsys* psComsys,
                                                         TovixPlotterCategory* pCategory)
    : m_psComsys(psComsys)
{
    // Registered ahead of the null test, so every object has a registration for the destructor to
    // take back. Without a record the file still gets its header.
    registerIniFile(this, QStringLiteral("Comsys evaluation"), QString::fromLatin1(kTovixComsysIniFile));
    if (psComsys == nullptr)
        return;
    // Created before the category test because comsys.ini needs the generator's section even when
    // no plot scenario is wanted.
    if (psComsys->psPlay != nullptr && psComsys->psPlay->psSiggen != nullptr)
        m_pSiggen.reset(new TovixAlgstructCommonSiggen(psComsys->psPlay->psSiggen, nullptr));
    if (pCategory == nullptr)
        return;
    tTovixAlgCoreSysevalComsys* ps = psComsys;
    m_pScenario = new TovixPlotterScenario(QStringLiteral("Communication system evaluation"), pCategory, true, nullptr);
    // The first dimension counts channels and the second the samples of one frame, which matches
    // ppfIn as an array of channel pointers. The played signal has the sample axis alone, and the
    // steering signal is a single integer.
    const tTovixAlgCoreSalDim asIn[2] = {{TOVIX_SAL_AXIS_CHANNEL, ps->iNumChannelsIn},
                                         {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift}};
    const tTovixAlgCoreSalDim sPlay = {TOVIX_SAL_AXIS_SAMPLE, ps->iFrameshift};
    const tTovixAlgCoreSalDim sSteer = {TOVIX_SAL_AXIS_NONE, 1};
    typedef tTovixSalSignalRow Signal;
    const Signal aSignals[] = {
        {ps->ppfIn, "ppfIn", "Input signals", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, 2, asIn},
        {ps->pfPlayOut, "pfPlayOut", "Played signals", TOVIX_SAL_KIND_SIGNAL, TOVIX_SAL_TYPE_FLOAT, 1, &sPlay},
        {ps->piDtmfOut, "piDtmfOut", "Steering signal", TOVIX_SAL_KIND_PARAMETER, TOVIX_SAL_TYPE_INT, 1, &sSteer},
    };
    for (const Signal& s : aSignals)
    {
        // The order matters: the scenario looks the signal up by name, so the row has to be in the
        // abstraction layer first. The count rises after both calls succeed, and the first failure
        // ends the constructor. If the second row fails, signalCount() stays at 1 and the steering
        // signal is not tried.
        if (tovixAddSalSignalRow(s, ps->psMemManagement, ps->fSampleRate, ps->iFrameshift,
                                 TOVIX_SAL_DOMAIN_TIME) != 0 ||
            m_pScenario->addSignalByName(ps->psMemManagement, s.pcName) < 0)
            return;
        m_iSignals++;
    }
}

TovixAlgstructSysevalComsys::~TovixAlgstructSysevalComsys()
{
    // Members are destroyed after this body, so the file leaves the registry while m_pSiggen,
    // which its text depends on, still exists.
    unregisterIniFile(this);
}

QString TovixAlgstructSysevalComsys::generateIniText() const
{
    return generateIniText(QDateTime::currentDateTime());
}

QString TovixAlgstructSysevalComsys::generateIniText(const QDateTime& when) const
{
    // The given time goes into this header only; the signal generator's part further down is
    // requested without it.
    QString t = iniFileHeader(QStringLiteral("Settings of the system evaluation module"), IniHeaderStyle::Standard, when);
    t += kCrLf;
    const tTovixAlgCoreSysevalComsys* ps = m_psComsys;
    if (ps == nullptr)
        return t;
    const QString none;
    // A writer joins one parameter table with one record, and fields are passed to it by address.
    // A field must therefore go to the writer of its own record: w for ps, d for psDtmf, r for
    // psRec, p for psPlay.
    const IniParamWriter w(TovixAlgCoreSysevalComsysGetType()->ppsTables[0], ps);

    t += iniSectionHeader(none, QStringLiteral("Module activation"));
    t += w.line(none, &ps->bActive, 0);
    t += kCrLf;

    t += iniSectionHeader(none, QStringLiteral("Answering machine"));
    t += w.line(none, &ps->bAnswermaActive, kAnswermaColumn);
    t += w.line(none, &ps->bPickupActive, kAnswermaColumn);
    t += w.line(none, &ps->iHangup, kAnswermaColumn);
    t += kCrLf;

    t += iniSectionHeader(none, QStringLiteral("Submodules"));
    t += w.line(none, &ps->bDtmfEnabled, kSubmoduleColumn);
    t += w.line(none, &ps->bRecEnabled, kSubmoduleColumn);
    t += w.line(none, &ps->bPlayEnabled, kSubmoduleColumn);
    t += kCrLf;

    // Only the detector's existence counts here. With bDtmfEnabled at 0 and psDtmf set, the block
    // is still written, unlike the recording and playback blocks, which also need their switch on.
    if (ps->psDtmf != nullptr)
    {
        const tTovixAlgCoreSysevalComsysDtmf* psDtmf = ps->psDtmf;
        const IniParamWriter d(TovixAlgCoreSysevalComsysDtmfGetType()->ppsTables[0], psDtmf);
        t += iniSectionHeader(none, QStringLiteral("DTMF parameters"));
        t += d.line(none, &psDtmf->iSpace, kDtmfColumn);
        t += d.line(none, &psDtmf->iFftSize, kDtmfColumn);
        t += kCrLf;
        // An existing detector must come with psFbAna and its pre-emphasis, since both pointers
        // are followed without a test.
        const tTovixAlgCoreCommonBiquad* psEmphasis = psDtmf->psFbAna->psPreEmphasis;
        t += emphasisSwitchLine(psEmphasis);
        t += kCrLf;
    }
    if (ps->bRecEnabled && ps->psRec != nullptr)
    {
        const tTovixAlgCoreSysevalComsysRec* psRec = ps->psRec;
        const IniParamWriter r(TovixAlgCoreSysevalComsysRecGetType()->ppsTables[0], psRec);
        // Adds to the blank line that closed the previous block, so the recording section is set
        // off by two. The playback section has no such extra line.
        t += kCrLf;
        t += iniSectionHeader(none, QStringLiteral("Recording parameters"));
        t += r.line(none, &psRec->iRecStart, kRecColumn);
        t += r.line(none, &psRec->iRecStop, kRecColumn);
        t += r.line(none, &psRec->iMaxRecLength, kRecColumn);
        t += kCrLf;
    }
    if (ps->bPlayEnabled && ps->psPlay != nullptr)
    {
        const tTovixAlgCoreSysevalComsysPlay* psPlay = ps->psPlay;
        const IniParamWriter p(TovixAlgCoreSysevalComsysPlayGetType()->ppsTables[0], psPlay);
        t += iniSectionHeader(none, QStringLiteral("Playback parameters"));
        t += p.line(none, &psPlay->iPlayStart, kPlayColumn);
        t += p.line(none, &psPlay->iPlayStop, kPlayColumn);
        t += kCrLf;
        // The generator object exists only if psSiggen was there at construction; a generator
        // attached to the record later does not show up in the file.
        if (m_pSiggen)
            t += m_pSiggen->generateIniText();
        t += kCrLf;
    }
    return t;
}
