#ifndef TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_ALGSTRUCT_H
#define TOVIX_GUI_MEDSIGPRO_LOGO_PARKMAN_ALGSTRUCT_H
// Settings objects of the Parkinson test manager: "parksigpro_manager.ini"
// (the examination plan: groups, tests with their pages and noise-scenario
// flags, the result-button switch) and "patient_data.ini" (the patient),
// both written from the live manager core struct, with CR LF line ends.
// Texts are written between double quotes; a character the reader cannot
// take back ('%', '"', CR, LF) is written as '_' with a warning (the patient
// form refuses them at entry).  Both register themselves with the INI
// registry; the patient file is saved readable by its owner only.  GUI
// thread; the struct must outlive the objects.

#include <QString>

#include <memory>

#include "ini/config_ini.h"

struct tTovixAlgCoreLogoParkMan;

class PatientDataManager final : public TovixAlgstructConfigIni
{
public:
    explicit PatientDataManager(tTovixAlgCoreLogoParkMan* psMan);
    ~PatientDataManager();
    PatientDataManager(const PatientDataManager&) = delete;
    PatientDataManager& operator=(const PatientDataManager&) = delete;

    QString generateIniText() const override;

private:
    tTovixAlgCoreLogoParkMan* m_psMan;  // not owned
};

class TovixAlgstructLogoParkMan final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructLogoParkMan(tTovixAlgCoreLogoParkMan* psMan);
    ~TovixAlgstructLogoParkMan();
    TovixAlgstructLogoParkMan(const TovixAlgstructLogoParkMan&) = delete;
    TovixAlgstructLogoParkMan& operator=(const TovixAlgstructLogoParkMan&) = delete;

    QString generateIniText() const override;
    PatientDataManager* patientDataManager() const { return m_patient.get(); }

private:
    tTovixAlgCoreLogoParkMan* m_psMan;  // not owned
    std::unique_ptr<PatientDataManager> m_patient;
};

#endif
