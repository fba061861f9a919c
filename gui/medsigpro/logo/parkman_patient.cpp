/*
 * Checks the four patient texts, stores them in the manager struct and makes the folder that
 * receives the examination's results. Each check that can refuse the entry runs before the first
 * field is written, so a refusal leaves the struct as it was. After the checks the texts and the
 * folder name are stored, the folder is made, and info.txt is filled from the stored fields rather
 * than from the form.
 */
#include "gui/medsigpro/logo/parkman_patient.h"

#include "core/medsigpro/logo/parkman.h"
#include "core/runtime/message.h"

#include <QDir>
#include <QFile>

#include <cstring>

namespace
{

// One byte of a field is kept for the closing zero. The limit counts UTF-8 bytes, not characters:
// 128 letters 'ä' take 256 bytes and are refused.
const int kMaxBytes = TOVIX_TEXT_SIZE - 1;

void warn(const QString& text)
{
    TovixAlgCoreMessage(text.toUtf8().constData(), TOVIX_MESSAGE_WARNING);
}

// Why a field cannot be stored (empty when it can).
QString refusal(const QString& label, const QString& value)
{
    for (const QChar c : value)
    {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("Patient data: the %1 holds a control character.").arg(label);
        if (c == QLatin1Char('"') || c == QLatin1Char('%'))
            return QStringLiteral("Patient data: the %1 holds the character '%2', which the settings file cannot "
                                  "keep.")
                .arg(label, c);
    }
    if (value.toUtf8().size() > kMaxBytes)
        return QStringLiteral("Patient data: the %1 is longer than %2 bytes.").arg(label).arg(kMaxBytes);
    return QString();
}

// pcField needs room for kMaxBytes + 1 bytes. The cut could split a multi-byte character, so
// parkEnterPatientData checks the lengths of its texts before it stores them.
void store(char* pcField, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const size_t n = size_t(bytes.size()) < size_t(kMaxBytes) ? size_t(bytes.size()) : size_t(kMaxBytes);
    std::memcpy(pcField, bytes.constData(), n);
    pcField[n] = '\0';
}

}  // namespace

// Lower case comes first, so only the small umlauts need a rule. The order matters for the rest
// too: "../Max" becomes "_/max" when ".." is replaced, then "__max" when the separators are.
QString parkPatientFolderName(const QString& name)
{
    QString s = name.toLower();
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    s.replace(QChar(0xF6), QStringLiteral("oe"));
    s.replace(QChar(0xE4), QStringLiteral("ae"));
    s.replace(QChar(0xFC), QStringLiteral("ue"));
    // Nothing of the name may lead out of the results folder.
    s.replace(QStringLiteral(".."), QStringLiteral("_"));
    for (QChar& c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    // A single leading dot passes the steps above: ".max" ends as "_max".
    if (s.startsWith(QLatin1Char('.')))
        s[0] = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("john_doe") : s;
}

ParkPatientResult parkEnterPatientData(tTovixAlgCoreLogoParkMan* psMan, const ParkPatientEntry& entry,
                                       const QString& resultsFolder, const QDateTime& now)
{
    const QString fields[4] = {entry.name, entry.age, entry.gender, entry.severity};
    const char* const labels[4] = {"name", "age", "gender", "severity of disease"};
    for (int i = 0; i < 4; i++)
    {
        const QString why = refusal(QString::fromLatin1(labels[i]), fields[i]);
        if (!why.isEmpty())
        {
            warn(why);
            return kParkPatientRefused;
        }
    }
    const QString folderName = parkPatientFolderName(entry.name);
    // Prefix, underscore, time and closing slash take 16 + 1 + 19 + 1 = 37 bytes; with a results
    // folder of 20 bytes the name part may have 198 of the 255.
    const QString path = resultsFolder + QStringLiteral("park_speech_ana_") + folderName + QLatin1Char('_') +
                         now.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) + QLatin1Char('/');
    if (path.toUtf8().size() > kMaxBytes || folderName.toUtf8().size() > kMaxBytes)
    {
        warn(QStringLiteral("Could not create evaluation directory:\n %1\n(the path is longer than %2 bytes)")
                 .arg(path)
                 .arg(kMaxBytes));
        return kParkPatientRefused;
    }
    // The folder lies directly below the results folder.
    const QString base = QDir::cleanPath(resultsFolder);
    // Dropping the last section must give the results folder again. "/data/res/" passes;
    // "/data/res" without its slash would give "/data/respark_speech_ana_...", whose parent is
    // "/data", and is refused.
    if (QDir::cleanPath(path).section(QLatin1Char('/'), 0, -2) != base)
    {
        warn(QStringLiteral("Could not create evaluation directory:\n %1").arg(path));
        return kParkPatientRefused;
    }

    store(psMan->pcPatientName, entry.name.isEmpty() ? QStringLiteral("John Doe") : entry.name);
    store(psMan->pcPatientAge, entry.age.isEmpty() ? QStringLiteral("unknown") : entry.age);
    store(psMan->pcPatientGender, entry.gender.isEmpty() ? QStringLiteral("unknown") : entry.gender);
    store(psMan->pcPatientStatus, entry.severity.isEmpty() ? QStringLiteral("unknown") : entry.severity);
    store(psMan->pcPatientFolderName, folderName);

    ParkPatientResult result = kParkPatientEntered;
    if (QDir().mkpath(path))
    {
        psMan->bEvalDirCreated = 1;
        QFile info(path + QStringLiteral("/info.txt"));
        // Append keeps what is there when the same name is entered twice within one second, as
        // both entries then share a folder. Without the Text flag the CR LF is written unchanged
        // on each platform.
        if (info.open(QIODevice::Append))
        {
            const QByteArray rule = QByteArray("%") + QByteArray(113, '-') + "\r\n";
            QByteArray text = rule + "% Patient Information\r\n" + rule + " \r\n";
            text += QByteArray("Name:                ") + QByteArray(psMan->pcPatientName) + " \r\n";
            text += QByteArray("Age:                 ") + QByteArray(psMan->pcPatientAge) + " \r\n";
            text += QByteArray("Gender:              ") + QByteArray(psMan->pcPatientGender) + " \r\n";
            text += QByteArray("Severity of disease: ") + QByteArray(psMan->pcPatientStatus) + " \r\n";
            info.write(text);
        }
    }
    else
    {
        warn(QStringLiteral("Could not create evaluation directory:\n %1").arg(path));
        psMan->bEvalDirCreated = 0;
        result = kParkPatientNoFolder;
    }
    // The path is stored even when the folder could not be made; bEvalDirCreated tells the two
    // cases apart.
    store(psMan->pcEvalDir, path);
    // A missing styles folder only warns; the entry still counts as made.
    if (result == kParkPatientEntered && !QDir().mkpath(path + QStringLiteral("/styles/")))
        warn(QStringLiteral("Could not create styles directory."));
    psMan->bPatientDataEntered = 1;
    return result;
}
