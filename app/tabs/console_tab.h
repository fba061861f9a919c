#ifndef TOVIX_APP_TABS_CONSOLE_TAB_H
#define TOVIX_APP_TABS_CONSOLE_TAB_H

// "Console" tab: a command-line style text area with a banner, the prompt
// "> " at the start of each input line, editing restricted to the current
// (last) line and a history of entered lines that Up and Down recall.
// Entered lines go into the history only; nothing executes them.  Font and
// colours come from console.ini, read once at construction; the tab writes
// that file's text for the INI tab (registered as "Console interpreter").
// GUI thread only.

#include "core/runtime/types.h"
#include "ini/config_ini.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

struct tTovixAlgCoreParamTable;

// Settings of console.ini; colour components 0..255.
struct TovixConsoleSettings
{
    char pcFontFamily[256];  // at most 255 characters
    T_INT iColorTextR;
    T_INT iColorTextG;
    T_INT iColorTextB;
    T_INT iColorBaseR;
    T_INT iColorBaseG;
    T_INT iColorBaseB;
};

class TovixPlainTextEdit : public QPlainTextEdit
{
public:
    explicit TovixPlainTextEdit(QWidget* pParent = nullptr) : QPlainTextEdit(pParent) {}

    // Entered lines without the prompt, oldest first.
    const QStringList& history() const { return m_history; }
    // Entry that Up or Down recalled last; the history's size after an entry.
    int historyIndex() const { return m_iHistoryIndex; }

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // Removes what was typed after the prompt, up to the cursor.
    void clearTypedInput();

    QStringList m_history;
    int m_iHistoryIndex = 0;
};

class TovixGuiPcVisualizationConsole : public QWidget, public TovixAlgstructConfigIni
{
public:
    // Reads console.ini from the configuration folder (defaults when it is
    // missing) and registers the file with the INI registry.
    explicit TovixGuiPcVisualizationConsole(QWidget* pParent = nullptr);

    QString generateIniText() const override;

    const TovixConsoleSettings& settings() const { return m_settings; }
    // The settings as the next generateIniText writes them (the text area
    // keeps what it was built with).
    TovixConsoleSettings& settings() { return m_settings; }
    TovixPlainTextEdit* textArea() const { return m_pTextEdit; }

    // The keys of console.ini.
    static const tTovixAlgCoreParamTable* parameterTable();

private:
    TovixConsoleSettings m_settings;
    TovixPlainTextEdit* m_pTextEdit;
};

#endif
