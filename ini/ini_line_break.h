#pragma once

#include <QString>

// The line break of every INI text and configuration file this program
// writes (and of the texts the tabs show for them).
inline const QString kCrLf = QStringLiteral("\r\n");
