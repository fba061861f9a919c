// Program entry.  The full start-up (main object, init job, GUI controller)
// grows here; for now the program announces itself and reports where its
// configuration would come from, headless.

#include "core/runtime/message.h"
#include "core/runtime/message_list.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TovixAlgCoreMessage("Starting ToVIX...", TOVIX_MESSAGE_INFO);
    char text[256];
    TovixAlgCoreFormatString(text, sizeof text, "This is %s %s revision %d of %s.", "ToVIX", "3.4.0", 11993,
                             "2019-07-09 13:23:10 +0200");
    TovixAlgCoreMessage(text, TOVIX_MESSAGE_INFO);
    TovixAlgCoreFormatString(text, sizeof text, "This is %s in release mode.", "ToVIX");
    TovixAlgCoreMessage(text, TOVIX_MESSAGE_INFO);
    return TovixAlgCoreErrorMessagesOccurred() ? 1 : 0;
}
