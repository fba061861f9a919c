#include "gui/common/histogram.h"

#include "core/common/histogram.h"
#include "core/runtime/memman.h"
#include "ini/ini_text.h"

QString TovixAlgstructCommonHistogram::generateIniText() const
{
    const char* pcKey = TovixAlgCoreMemmanGetModuleKey(m_psHistogram->psMemManagement);
    return QStringLiteral("    ") + QString::fromUtf8(pcKey != nullptr ? pcKey : "Histogram") +
           QStringLiteral(" bActive = ") + iniBoolText(m_psHistogram->bActive) + iniLineBreaks(2);
}
