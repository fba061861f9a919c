// The network settings of "connections.ini": the TCP/IP remote control's
// section "Tcpip" (switch, address, port, password) and the OSC mixer
// connection's section "OSC" (address, port, supported sound cards).  Each
// input is the file; a TCP/IP module and an OSC module are built from it,
// their sections are written, read back into fresh modules and written
// again.
//
// The server is never started: every "ActiveOnStartup" of the input loses
// its last letter first, so that no input makes the fuzz run listen on a
// port of the machine.  The OSC module only opens its sending socket.
//
// Checked: the port is within 0..65535 (TCP/IP) or 1..65535 (OSC); a
// password the file gives survives the round trip (hasPassword), and the
// written sections read back to the same text unless a line of them is
// longer than the reader keeps (the writer warns of that); no input leaves
// memory of the memory manager behind.

#include "connections/osc/osc_connection.h"
#include "connections/tcpip/tcpip.h"
#include "fuzz_support.h"
#include "module_rig.h"

#include <QString>

#include <cctype>
#include <string>

namespace
{

// The key's letters in any case, with any blanks and tabs between them (the
// reader removes those from keys): its last letter becomes 'X'.
std::string withoutStartup(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string key = "activeonstartup";
    for (size_t i = 0; i < text.size(); ++i)
    {
        size_t k = 0, j = i;
        while (j < text.size() && k < key.size())
        {
            const char c = text[j];
            if (k > 0 && (c == ' ' || c == '\t'))
            {
                ++j;
                continue;
            }
            if (std::tolower(static_cast<unsigned char>(c)) != key[k])
                break;
            ++k;
            ++j;
        }
        if (k == key.size())
            text[j - 1] = 'X';
    }
    return text;
}

QString tcpipText(bool* pbPassword)
{
    TovixConnectionsTcpip tcpip(nullptr);
    tovixfuzz::require(!tcpip.isActiveOnStartup() && !tcpip.isServerRunning(), "the server stays off");
    tovixfuzz::require(tcpip.getPort() >= 0 && tcpip.getPort() <= 65535, "TCP/IP port within 0..65535");
    *pbPassword = tcpip.hasPassword();
    return tcpip.writeIniSection();
}

QString oscText(tTovixAlgCoreMemManagement* psRoot)
{
    TovixConnectionsOSC osc(nullptr, psRoot, QStringLiteral("connections.ini"));
    tovixfuzz::require(osc.portNumber() >= 1 && osc.portNumber() <= 65535, "OSC port within 1..65535");
    return osc.generateIniText();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tovixfuzz::ModuleRig& r = tovixfuzz::moduleRig();
    tovixfuzz::writeInput("connections.ini", withoutStartup(data, size));
    tovixfuzz::requireNoMemoryLeft(r.root, [&] {
        bool bPassword = false;
        const QString tcpip = tcpipText(&bPassword);
        const QString osc = oscText(r.root);
        const std::string written = (tcpip + osc).toUtf8().toStdString();
        tovixfuzz::writeInput("connections.ini", written);
        bool bPasswordAgain = false;
        const QString tcpipAgain = tcpipText(&bPasswordAgain);
        const QString oscAgain = oscText(r.root);
        if (!tovixfuzz::iniLinesFit(written))
            return;
        tovixfuzz::require(tcpipAgain == tcpip, "the TCP/IP section reads back to itself");
        tovixfuzz::require(bPasswordAgain == bPassword, "the password survives the round trip");
        tovixfuzz::require(oscAgain == osc, "the OSC section reads back to itself");
    });
    return 0;
}
