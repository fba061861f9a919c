#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_ALGSTRUCT_H
// Parameter objects of the sonar system simulation and of its children:
// each holds the live module struct (not owned) and writes that module's
// section of "syssim.ini" from it, taking an indent and the key prefix of its
// parent.  The keys come from the modules' parameter tables, so a written
// section read by a fresh module gives the same fields.  File names go
// between quotes; a name holding '"', '%', CR or LF cannot be read back and is
// written with '_' in their place, with a warning (iniQuotedText).  The
// noise generation's object also registers the noise buffers for plotting.
// GUI thread (or the start-up job).
#include <QString>

#include <functional>
#include <memory>

struct tTovixAlgCoreSyssimSonar;
struct tTovixAlgCoreSyssimSonarSystem;
struct tTovixAlgCoreSyssimSonarHardwareSim;
struct tTovixAlgCoreSyssimSonarDryToWet;
struct tTovixAlgCoreSyssimSonarNoiseGen;
struct tTovixAlgCoreMemManagement;
class TovixAlgstructCommonWavreader;
class TovixAlgstructSyssimSonarEnv;
class TovixAlgstructSyssimSonarChanFreqResp;
class TovixPlotterCategory;

class TovixAlgstructSyssimSonarSys
{
public:
    explicit TovixAlgstructSyssimSonarSys(tTovixAlgCoreSyssimSonarSystem* psSystem) : m_ps(psSystem) {}
    // Common folder and the two sensitivity files relative to it, then the
    // position of every projector and hydrophone.
    QString writeSyssimSonarSysIniSection(const QString& indent, const QString& prefix) const;

private:
    tTovixAlgCoreSyssimSonarSystem* m_ps;  // not owned
};

class TovixAlgstructSyssimSonarDryToWet
{
public:
    explicit TovixAlgstructSyssimSonarDryToWet(tTovixAlgCoreSyssimSonarDryToWet* psSide) : m_ps(psSide) {}
    QString writeSyssimSonarDryToWetIniSection(const QString& indent, const QString& prefix) const;

private:
    tTovixAlgCoreSyssimSonarDryToWet* m_ps;  // not owned
};

class TovixAlgstructSyssimSonarWetToDry
{
public:
    explicit TovixAlgstructSyssimSonarWetToDry(tTovixAlgCoreSyssimSonarDryToWet* psSide) : m_ps(psSide) {}
    QString writeSyssimSonarWetToDryIniSection(const QString& indent, const QString& prefix) const;

private:
    tTovixAlgCoreSyssimSonarDryToWet* m_ps;  // not owned
};

class TovixAlgstructSyssimSonarHardwareSim
{
public:
    explicit TovixAlgstructSyssimSonarHardwareSim(tTovixAlgCoreSyssimSonarHardwareSim* psHardware);
    ~TovixAlgstructSyssimSonarHardwareSim();
    QString writeSyssimSonarHardwareSimIniSection(const QString& indent, const QString& prefix) const;

private:
    tTovixAlgCoreSyssimSonarHardwareSim* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSyssimSonarDryToWet> m_pDryToWet;
    std::unique_ptr<TovixAlgstructSyssimSonarWetToDry> m_pWetToDry;
};

// One noise source or the spatial correlation: its activation section.
class TovixAlgstructSyssimSonarNoiseSource
{
public:
    // The struct begins with its switch and memory context (every module does).
    template <typename T>
    explicit TovixAlgstructSyssimSonarNoiseSource(T* psSource)
        : m_pvSource(psSource), m_pbActive(&psSource->bActive), m_psMem(psSource->psMemManagement)
    {
    }
    QString writeSyssimSonarNoiseSourceIniSection(const QString& indent, const QString& prefix) const;

private:
    void* m_pvSource;  // not owned
    unsigned char* m_pbActive;
    tTovixAlgCoreMemManagement* m_psMem;
};

class TovixAlgstructSyssimSonarNoiseGen
{
public:
    // Builds the objects of the enabled sources, the plot category "SONAR
    // system simulation noise generation" at the root of the plot tree (it
    // stays in the tree), the buffers' registrations and two scenarios.
    explicit TovixAlgstructSyssimSonarNoiseGen(tTovixAlgCoreSyssimSonarNoiseGen* psNoiseGen);
    ~TovixAlgstructSyssimSonarNoiseGen();
    QString writeSyssimSonarNoiseGenIniSection(const QString& indent, const QString& prefix) const;
    TovixPlotterCategory* category() const { return m_pCategory; }
    // False when a registration failed (the rest and the scenarios were left out).
    bool signalsRegistered() const { return m_bSignals; }

private:
    tTovixAlgCoreSyssimSonarNoiseGen* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSyssimSonarNoiseSource> m_apSources[5];  // shipping, thermal, turbulence, wind, correlation
    TovixPlotterCategory* m_pCategory = nullptr;  // owned by the plot tree
    bool m_bSignals = false;
};

class TovixAlgstructSyssimSonar
{
public:
    enum Section
    {
        SectionEnvironment,
        SectionChannelSim,
        SectionCount
    };
    // Writes the environment's or the channel simulation's section (module
    // struct, indent, prefix) in place of the object this one made for it.
    using SectionWriter = std::function<QString(void* pvModule, const QString& indent, const QString& prefix)>;
    static void setSectionWriter(Section eSection, SectionWriter writer);

    explicit TovixAlgstructSyssimSonar(tTovixAlgCoreSyssimSonar* psSonar);
    ~TovixAlgstructSyssimSonar();
    TovixAlgstructSyssimSonar(const TovixAlgstructSyssimSonar&) = delete;
    TovixAlgstructSyssimSonar& operator=(const TovixAlgstructSyssimSonar&) = delete;

    // The module's keys (switches, band, FFT length), then the sections of
    // the children that exist.
    QString writeSyssimSonarIniSection(const QString& indent) const;
    const TovixAlgstructSyssimSonarNoiseGen* noiseGen() const { return m_pNoiseGen.get(); }
    TovixAlgstructSyssimSonarEnv* environment() const { return m_pEnvironment.get(); }
    const TovixAlgstructSyssimSonarChanFreqResp* channelSim() const { return m_pChannelSim.get(); }

private:
    tTovixAlgCoreSyssimSonar* m_ps;  // not owned
    std::unique_ptr<TovixAlgstructSyssimSonarSys> m_pSystem;
    std::unique_ptr<TovixAlgstructCommonWavreader> m_pWavreader;
    std::unique_ptr<TovixAlgstructSyssimSonarNoiseGen> m_pNoiseGen;
    std::unique_ptr<TovixAlgstructSyssimSonarHardwareSim> m_pDryToWet;
    std::unique_ptr<TovixAlgstructSyssimSonarHardwareSim> m_pWetToDry;
    std::unique_ptr<TovixAlgstructSyssimSonarEnv> m_pEnvironment;
    std::unique_ptr<TovixAlgstructSyssimSonarChanFreqResp> m_pChannelSim;
};

#endif
