#ifndef TOVIX_TESTS_PTY_PAIR_H
#define TOVIX_TESTS_PTY_PAIR_H

// A raw pseudo-terminal pair: the test plays the serial device on the
// master side, the device under test opens the slave side by its path.
//
// The path is a link of this process's own to the slave device.  The serial
// port locks the device under a file named after the path it opens; by its
// /dev/pts name, a test process could find the lock of another one that has
// just closed the same pseudo-terminal number and not yet removed its lock.

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

struct PtyPair
{
    PtyPair()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
        {
            static int s_iCount = 0;
            const char* pcTemp = std::getenv("TMPDIR");
            linkPath = std::string(pcTemp != nullptr && pcTemp[0] != '\0' ? pcTemp : "/tmp") + "/tovix_pty_" +
                   std::to_string(getpid()) + "_" + std::to_string(s_iCount++);
            unlink(linkPath.c_str());
            path = symlink(name, linkPath.c_str()) == 0 ? linkPath : std::string(name);
            termios t;
            tcgetattr(slave, &t);
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
        }
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair()
    {
        if (!linkPath.empty())
            unlink(linkPath.c_str());
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }
    // n bytes from the device, waiting for them at most 10 s in all.
    std::string readBytes(size_t n) const
    {
        std::string s;
        for (int k = 0; k < 100 && s.size() < n; k++)
        {
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0)
            {
                char buf[64];
                const ssize_t r = read(master, buf, std::min(sizeof buf, n - s.size()));
                if (r > 0)
                    s.append(buf, static_cast<size_t>(r));
            }
        }
        return s;
    }
    void writeBytes(const std::string& s) const
    {
        size_t done = 0;
        while (done < s.size())
        {
            const ssize_t w = write(master, s.data() + done, s.size() - done);
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
    }
    int master = -1;
    int slave = -1;
    std::string path;
    std::string linkPath;
};

#endif
