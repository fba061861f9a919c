#ifndef TOVIX_CORE_MEDSIGPRO_LOGO_PARKREPORT_H
#define TOVIX_CORE_MEDSIGPRO_LOGO_PARKREPORT_H
// The examination's HTML page (main page of the report writer of
// core/runtime/report_html.h in the evaluation folder): the patient section
// with the overview of the planned tests and players for their recordings,
// and one section per finished task.  Every text taken from the patient,
// the plan or the folder names is HTML-escaped (content and attributes).
// Lines end with CR LF.
//
// The task section's texts (heading, labels, relative folder of the task's
// files, recording and back page) are filled per task from the group, test
// and scenario names of the measurement (TovixAlgCoreLogoParkFillReportTexts),
// the folder being the recording's <group>/<test>/<scenario> in file-name
// form.
//
// Threads: the Parkinson top runs the writers in its report jobs; a page that cannot
// be opened is reported by a posted level-2 message naming it.

#include <cstdio>

struct tTovixAlgCoreLogoParkMan;

// Name of the recording the page links for each task (written by the
// recordings module, core/medsigpro/logo/parkrec.h).
extern const char kTovixParkReportRecording[];          // "internal_ppfAuxMicIn_0_ch_0.wav"
extern const char kTovixParkReportRecordingNormalized[];  // "..._normalized.wav"

// Appends the patient section to the open page.  0, or -1 when a write failed.
int TovixAlgCoreLogoParkWritePatientSection(FILE* pReportFile, const struct tTovixAlgCoreLogoParkMan* psMan);
// The same with the patient's texts given apart (name, age, gender,
// severity), the plan taken from psMan.
int TovixAlgCoreLogoParkWritePatientTexts(FILE* pReportFile, const char* const apcPatient[4],
                                          const struct tTovixAlgCoreLogoParkMan* psMan);
// Fills the task section's texts of the measurement in progress.
void TovixAlgCoreLogoParkFillReportTexts(struct tTovixAlgCoreLogoParkMan* psMan);
// Opens the page for appending, writes the section of the task just
// finished (two rows, three with medical inputs) and closes it; the heading
// becomes the last one written either way.  0, or -1 (the page could not be
// opened or written; reported).
int TovixAlgCoreLogoParkWriteTaskSection(const char* pcReportFileName, struct tTovixAlgCoreLogoParkMan* psMan,
                                         int iNumMedIn);

#endif
