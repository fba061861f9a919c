#ifndef TOVIX_GUI_SYSSIM_SONAR_SONAR_ENV_ALGSTRUCT_H
#define TOVIX_GUI_SYSSIM_SONAR_SONAR_ENV_ALGSTRUCT_H
// Parameter objects of the sonar simulation's sea: the environment writes
// its section of "syssim.ini" and appends one block per live target, written
// by that target's object.  The blocks follow the GUI's target list (the one
// the simulator window edits), and each block is keyed by the target's
// current index, so a file saved after a target was removed while frames ran
// reads back every live target with its own way points.  File names go
// between quotes; a name holding '"', '%', CR or LF is not written as it is
// (iniQuotedText puts '_' in their place, with a warning), so it can never
// cut its line or start a key of its own.  GUI thread.
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

struct tTovixAlgCoreSyssimSonarEnvironment;
struct tTovixAlgCoreSyssimSonarTarget;
class TovixAlgstructSyssimSonarEnv;

class TovixAlgstructSyssimSonarTarget
{
public:
    explicit TovixAlgstructSyssimSonarTarget(tTovixAlgCoreSyssimSonarTarget* psTarget) : m_ps(psTarget) {}
    // Loop and target type, the way-point count and every way point.
    QString writeSyssimSonarTargetIniSection(const QString& indent, const QString& prefix) const;
    tTovixAlgCoreSyssimSonarTarget* target() const { return m_ps; }

private:
    tTovixAlgCoreSyssimSonarTarget* m_ps;  // not owned
};

// Receives the simulator window's signalTargetsChanged() for the
// environment's object (which is not a QObject).
class TovixSonarTargetsRelay : public QObject
{
    Q_OBJECT
public:
    explicit TovixSonarTargetsRelay(TovixAlgstructSyssimSonarEnv* pOwner) : m_pOwner(pOwner) {}
public slots:
    void targetsChanged();

private:
    TovixAlgstructSyssimSonarEnv* m_pOwner;
};

class TovixAlgstructSyssimSonarEnv
{
public:
    // Stores itself in the struct's pEnvironmentParameterObject.
    explicit TovixAlgstructSyssimSonarEnv(tTovixAlgCoreSyssimSonarEnvironment* psEnvironment);
    ~TovixAlgstructSyssimSonarEnv();
    TovixAlgstructSyssimSonarEnv(const TovixAlgstructSyssimSonarEnv&) = delete;
    TovixAlgstructSyssimSonarEnv& operator=(const TovixAlgstructSyssimSonarEnv&) = delete;

    // The window's signalTargetsChanged() rebuilds the per-target objects
    // (no connection for a null window).
    void setSonarSimulator(QObject* pWindow);
    void disconnectSonarSimulator();
    // One object per live target of the GUI's list, in target order.
    void updateTargetObjects();
    int numTargetObjects() const { return static_cast<int>(m_targets.size()); }

    QString writeSyssimSonarEnvIniSection(const QString& indent, const QString& prefix);

private:
    QObject* m_pWindow = nullptr;
    QList<QMetaObject::Connection> m_connections;
    tTovixAlgCoreSyssimSonarEnvironment* m_ps;  // not owned
    std::vector<std::unique_ptr<TovixAlgstructSyssimSonarTarget>> m_targets;
    TovixSonarTargetsRelay m_relay{this};
};

#endif
