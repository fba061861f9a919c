#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_PATIENT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_PATIENT_H
// Entry of the patient data (the test manager form's Ok button), without
// widgets: the four texts go into the manager core struct and the
// examination's evaluation folder is made below the Parkinson results folder:
//   <results>park_speech_ana_<folder name>_<yyyy-MM-dd_hh-mm-ss>/
// with "info.txt" (the patient block, CR LF) and "styles/" in it.
//
// The folder name is the typed name in lower case with blanks as '_' and
// umlauts as "ae", "oe", "ue" ("Über Öl" gives "ueber_oel"; "A-ß B" gives
// "a-ß_b"); '/', '\', "..", control characters and a leading dot become
// '_', so the folder always lies directly in the results folder.  Texts stay
// UTF-8.  Refused with a level-2 message naming the reason, with nothing
// changed: a field holding a control character, '"' or '%' (the INI file
// could not give it back), a field over 255 bytes, an evaluation path over
// 255 bytes.  A folder that cannot be made: "Could not create evaluation
// directory:\n <path>" at level 2 and bEvalDirCreated 0.  GUI thread, under
// the manager's handshake.

#include <QDateTime>
#include <QString>

struct tTovixAlgCoreLogoParkMan;

struct ParkPatientEntry
{
    QString name;
    QString age;
    QString gender;
    QString severity;
};

enum ParkPatientResult
{
    kParkPatientEntered = 0,       // folder, info.txt and styles made
    kParkPatientNoFolder = 1,      // data taken, the folder could not be made
    kParkPatientRefused = -1       // nothing taken
};

// The folder-name part of a typed name (rules above); "john_doe" when empty.
QString parkPatientFolderName(const QString& name);

// resultsFolder: the Parkinson results folder (ends with '/'); now: the
// local date and time that names the folder.
ParkPatientResult parkEnterPatientData(tTovixAlgCoreLogoParkMan* psMan, const ParkPatientEntry& entry,
                                       const QString& resultsFolder, const QDateTime& now);

#endif
