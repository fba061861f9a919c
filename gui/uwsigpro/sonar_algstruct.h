#ifndef TOVIX_GUI_UWSIGPRO_SONAR_ALGSTRUCT_H
#define TOVIX_GUI_UWSIGPRO_SONAR_ALGSTRUCT_H
// Parameter object of the active sonar: "sonar.ini" written from the live
// module struct and its children, and the sonar's plot tree: the category
// "SONAR signal processing" with the category "Sonar" and up to six
// scenarios over the seven internal buffers it registers in the signal
// abstraction layer.  Built by the family's object while the sonar is
// enabled; the struct must outlive it.  Start-up job or GUI thread.

#include <QDateTime>
#include <QString>

#include <initializer_list>

#include "ini/config_ini.h"

struct tTovixAlgCoreParamTable;
struct tTovixAlgCoreSonar;
class TovixPlotterCategory;

class TovixAlgstructSonar final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructSonar(tTovixAlgCoreSonar* psSonar);
    ~TovixAlgstructSonar();
    TovixAlgstructSonar(const TovixAlgstructSonar&) = delete;
    TovixAlgstructSonar& operator=(const TovixAlgstructSonar&) = delete;

    QString generateIniText() const override;
    // The same with the header's date and time of `when`.
    QString iniText(const QDateTime& when) const;

    // The root category (owned by the plot tree), and "Sonar" below it
    // (null when a signal could not be registered).
    TovixPlotterCategory* category() const { return m_pRoot; }
    TovixPlotterCategory* sonarCategory() const { return m_pSonar; }

private:
    typedef std::initializer_list<const tTovixAlgCoreParamTable*> TableList;
    void registerPlots();
    // The detail sections of the text.
    void writeMctrlUnit(QString& text, TableList tables) const;
    void writeArray(QString& text, const QString& indent, const char* pcKey) const;
    void writeRxBf(QString& text, TableList tables) const;
    void writeMchCorr(QString& text, TableList tables) const;
    void writeDetTrack(QString& text, TableList tables) const;
    void writeSigGen(QString& text, TableList tables) const;

    tTovixAlgCoreSonar* m_psSonar;  // not owned
    TovixPlotterCategory* m_pRoot = nullptr;
    TovixPlotterCategory* m_pSonar = nullptr;
};

#endif
