/*
 * Writes two INI texts from the live manager struct: the examination plan and the patient's data.
 * The plan object owns the patient object and both read the same struct, so a text holds what the
 * struct contains when generateIniText is called. Each object enters itself in the INI registry
 * when built and leaves it when destroyed. The plan text gives the groups first and then, group by
 * group, the tests with their scenario flags.
 */
#include "gui/medsigpro/logo/parkman_algstruct.h"

#include "core/medsigpro/logo/parkman.h"
#include "ini/ini_line_break.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

#include <cstdio>

namespace
{

QString rule()
{
    return iniRuleLine(QString());
}

QString quoted(const char* pcText)
{
    return iniQuotedText(QString::fromUtf8(pcText));
}

// "key = " of a plan key pattern with its indices.
QString planKey(const char* pcPattern, int a, int b = 0, int c = 0)
{
    // A key longer than the buffer is cut but still terminated. Three ints are passed whatever the
    // pattern needs; printf ignores those the pattern does not use.
    char ac[TOVIX_TEXT_SIZE];
    std::snprintf(ac, sizeof(ac), pcPattern, a, b, c);
    return QString::fromUtf8(ac) + QStringLiteral(" = ");
}

QString comments(std::initializer_list<const char*> lines)
{
    QString text;
    for (const char* pc : lines)
        text += QString::fromUtf8(pc) + kCrLf;
    return text;
}

}  // namespace

PatientDataManager::PatientDataManager(tTovixAlgCoreLogoParkMan* psMan) : m_psMan(psMan)
{
    registerIniFile(this, QStringLiteral("   Parkinson patient data"), QString::fromUtf8(kTovixParkManPatientFile),
                    true);
}

PatientDataManager::~PatientDataManager()
{
    // The registry was given this pointer, so the entry has to go before the object does.
    unregisterIniFile(this);
}

QString PatientDataManager::generateIniText() const
{
    const tTovixAlgCoreLogoParkMan* ps = m_psMan;
    const IniParamWriter w(TovixAlgCoreLogoParkManGetPatientTable(), ps);
    QString text = iniFileHeader(QStringLiteral("Patient Data"));
    for (const char* pc : {ps->pcPatientName, ps->pcPatientAge, ps->pcPatientGender, ps->pcPatientStatus})
        text += kCrLf + w.line(QString(), pc);
    return text;
}

// The patient object is built in the initializer list, so its file is registered before the plan
// file. On destruction the plan leaves the registry first, because the destructor body runs before
// the members are destroyed.
TovixAlgstructLogoParkMan::TovixAlgstructLogoParkMan(tTovixAlgCoreLogoParkMan* psMan)
    : m_psMan(psMan), m_patient(new PatientDataManager(psMan))
{
    registerIniFile(this, QStringLiteral("   Parkinson test settings"), QString::fromUtf8(kTovixParkManPlanFile));
}

TovixAlgstructLogoParkMan::~TovixAlgstructLogoParkMan()
{
    unregisterIniFile(this);
}

QString TovixAlgstructLogoParkMan::generateIniText() const
{
    const tTovixAlgCoreLogoParkMan* ps = m_psMan;
    const IniParamWriter w(TovixAlgCoreLogoParkManGetPlanTable(), ps);
    const QString typeColumn = QStringLiteral("%                                               ");
    QString text = iniFileHeader(QStringLiteral("Settings of the manager module")) + kCrLf;
    text += w.line(&ps->bResultButtonEnabled) + kCrLf;

    text += rule();
    text += comments({"% Set Groups", "%", "% Possible group-types are:", "%                           Analysis,",
                      "%                           Training"});
    text += rule() + kCrLf;
    text += w.line(&ps->iNumGroups) + kCrLf;
    for (int i = 0; i < ps->iNumGroups; i++)
    {
        const tTovixAlgCoreLogoParkManGroupInfo& g = ps->psGroupInfo[i];
        text += planKey(kTovixParkManGroupTypeWritten, i) + quoted(g.pcType) + kCrLf + kCrLf;
        text += planKey(kTovixParkManGroupNameWritten, i) + quoted(g.pcName) + kCrLf + kCrLf;
    }

    text += rule() + comments({"% Set Tests"}) + rule() + kCrLf;
    text += w.line(&ps->iNumNoiseScenarios) + kCrLf;
    // Second pass over the same groups: j equals the i used above, so the first index of a test
    // key refers back to the group written there.
    for (int j = 0; j < ps->iNumGroups; j++)
    {
        const tTovixAlgCoreLogoParkManGroupInfo& g = ps->psGroupInfo[j];
        text += rule();
        text += QStringLiteral("% Group ") + QString::fromUtf8(g.pcName) + kCrLf;
        text += comments({"%", "% Possible test-types for group type 'Analysis' are:"});
        // These names go out as comment lines only. Their spelling matches the type names that
        // parkTaskCodes in parkman_exam.cpp compares, so a new type needs a change in both places.
        for (const char* pc : {"Sustained Vowel,", "Read Text,", "Short Sentences,", "Free Speech,",
                               "Repeated Syllables"})
            text += typeColumn + QString::fromUtf8(pc) + kCrLf;
        text += comments({"%", "% Possible test-types for group type 'Training' are:"});
        for (const char* pc : {"Sustained Vowel,", "Read Text,", "Free Speech"})
            text += typeColumn + QString::fromUtf8(pc) + kCrLf;
        text += rule() + kCrLf;
        text += planKey(kTovixParkManNumTests, j) + QString::number(g.iNumTests) + kCrLf + kCrLf;
        for (int k = 0; k < g.iNumTests; k++)
        {
            const tTovixAlgCoreLogoParkManTestInfo& t = g.psTestInfo[k];
            // arg() replaces %1 only; the leading percent sign is followed by a blank and stays as
            // the comment mark. Test 0 gives "% Test 0 " and 105 dashes.
            text += QStringLiteral("% Test %1 ").arg(k) + QString(105, QLatin1Char('-')) + kCrLf;
            text += planKey(kTovixParkManTestTypeWritten, j, k) + quoted(t.pcType) + kCrLf;
            text += planKey(kTovixParkManTestNameWritten, j, k) + quoted(t.pcName) + kCrLf;
            text += planKey(kTovixParkManTestHtmlStartWritten, j, k) + quoted(t.pcHtmlStart) + kCrLf;
            text += planKey(kTovixParkManTestHtmlRunWritten, j, k) + quoted(t.pcHtmlRun) + kCrLf + kCrLf;
            // Flag 0 has a key of its own and is written whatever the scenario count, so
            // pbScenarioInfo needs at least one entry for each test.
            text += planKey(kTovixParkManSilenceFlagWritten, j, k) + iniBoolText(t.pbScenarioInfo[0] != 0) + kCrLf;
            // The remaining flags start at 1 in the array but their keys count from 0: with
            // iNumNoiseScenarios 3, flags 1 and 2 get the key indices 0 and 1.
            for (int l = 1; l < ps->iNumNoiseScenarios; l++)
                text += planKey(kTovixParkManScenarioFlagWritten, j, k, l - 1) +
                        iniBoolText(t.pbScenarioInfo[l] != 0) + kCrLf;
            text += kCrLf;
        }
    }
    return text;
}
