#ifndef TOVIX_TESTS_SOCAT_PAIR_H
#define TOVIX_TESTS_SOCAT_PAIR_H

// A socat pseudo-terminal pair: the device under test opens one end by its
// link ("device"), the test or a peer process plays the device on the other
// ("peer").  socat runs as a child process, stopped by its process id
// (SIGTERM, then SIGKILL when it does not end within 5 s).

#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <string>

// Ends a child process by its id and waits for it.
inline void stopProcessByPid(QProcess* p)
{
    if (p->state() == QProcess::NotRunning)
        return;
    const qint64 pid = p->processId();
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    if (!p->waitForFinished(5000) && pid > 0)
    {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        p->waitForFinished(5000);
    }
}

class SocatPair
{
public:
    // bOpenPeer: the test itself opens the peer end (read, write).
    explicit SocatPair(bool bOpenPeer = true)
    {
        device = m_dir.path() + "/device";
        peer = m_dir.path() + "/peer";
        m_socat.start("/usr/bin/socat", {"pty,raw,echo=0,link=" + device, "pty,raw,echo=0,link=" + peer});
        if (!m_socat.waitForStarted(10000))
            return;
        // Both links exist once socat has set the pair up (bounded wait).
        for (int k = 0; k < 1000 && !(QFileInfo::exists(device) && QFileInfo::exists(peer)); k++)
            m_socat.waitForFinished(10);
        m_bLinks = QFileInfo::exists(device) && QFileInfo::exists(peer);
        if (bOpenPeer)
            m_fd = ::open(peer.toUtf8().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;
    ~SocatPair()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        stopProcessByPid(&m_socat);
    }
    bool ok() const { return m_fd >= 0; }
    bool linksExist() const { return m_bLinks; }
    // Bytes the device under test sent, waiting for n of them at most 10 s.
    std::string read(size_t n) const
    {
        std::string s;
        for (int k = 0; k < 100 && s.size() < n; k++)
        {
            pollfd p = {m_fd, POLLIN, 0};
            if (poll(&p, 1, 100) > 0)
            {
                char buf[64];
                const ssize_t r = ::read(m_fd, buf, sizeof buf);
                if (r > 0)
                    s.append(buf, static_cast<size_t>(r));
            }
        }
        return s;
    }
    void write(const std::string& s) const { (void)!::write(m_fd, s.data(), s.size()); }

    QString device;
    QString peer;

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
    int m_fd = -1;
    bool m_bLinks = false;
};

#endif
