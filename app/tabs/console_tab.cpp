#include "app/tabs/console_tab.h"
#include "ini/ini_line_break.h"

#include "core/runtime/config.h"
#include "core/runtime/helpers.h"
#include "core/runtime/param_table.h"
#include "ini/ini_param_text.h"
#include "ini/ini_registry.h"
#include "ini/ini_text.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QVBoxLayout>

namespace
{

typedef TovixConsoleSettings tSettings;

// Out-of-range colour components are clamped into 0..255.
const tTovixAlgCoreParam kSettings[] = {
    TOVIX_PARAM(tSettings, pcFontFamily, "FontFamily").describe("font family of the text area"),
    TOVIX_PARAM(tSettings, iColorTextR, "ColorTextR").byDefault(0).range(0, 255).clamp(),
    TOVIX_PARAM(tSettings, iColorTextG, "ColorTextG").byDefault(0).range(0, 255).clamp(),
    TOVIX_PARAM(tSettings, iColorTextB, "ColorTextB").byDefault(255).range(0, 255).clamp(),
    TOVIX_PARAM(tSettings, iColorBaseR, "ColorBaseR").byDefault(221).range(0, 255).clamp(),
    TOVIX_PARAM(tSettings, iColorBaseG, "ColorBaseG").byDefault(221).range(0, 255).clamp(),
    TOVIX_PARAM(tSettings, iColorBaseB, "ColorBaseB").byDefault(187).range(0, 255).clamp(),
};
const tTovixAlgCoreParamTable kSettingsTable = TOVIX_PARAM_TABLE("Console settings", kSettings);

const char* const kDefaultFontFamily = "Courier New";
const QString kPrompt = QStringLiteral("> ");

} // namespace

// ------------------------------------------------------------ text area

void TovixPlainTextEdit::clearTypedInput()
{
    QTextCursor cursor = textCursor();
    const int iColumn = cursor.positionInBlock();
    if (iColumn > 2)
    {
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, iColumn - 2);
        cursor.removeSelectedText();
        setTextCursor(cursor);
    }
}

void TovixPlainTextEdit::keyPressEvent(QKeyEvent* pEvent)
{
    // The input line is always the last line; its first two characters are
    // the prompt.
    QTextCursor cursor = textCursor();
    if (cursor.blockNumber() != document()->blockCount() - 1)
    {
        cursor.movePosition(QTextCursor::End);
        setTextCursor(cursor);
    }
    const int iColumn = cursor.positionInBlock();
    if (iColumn < 1)
        cursor.movePosition(QTextCursor::Right);
    if (iColumn < 2)
        cursor.movePosition(QTextCursor::Right);
    setTextCursor(cursor);

    switch (pEvent->key())
    {
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        // Neither deletes nor passes the prompt.
        if (iColumn > 2)
            QPlainTextEdit::keyPressEvent(pEvent);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    {
        cursor.movePosition(QTextCursor::End);
        const QString qLine = cursor.block().text();
        cursor.insertText(QStringLiteral("\n"));
        cursor.insertText(QStringLiteral("\n") + kPrompt);
        setTextCursor(cursor);
        m_history.append(qLine.mid(2));
        m_iHistoryIndex = m_history.size();
        break;
    }
    case Qt::Key_Up:
        clearTypedInput();
        if (m_iHistoryIndex > 0)
            --m_iHistoryIndex;
        if (m_iHistoryIndex < m_history.size())
            textCursor().insertText(m_history.at(m_iHistoryIndex));
        break;
    case Qt::Key_Down:
        clearTypedInput();
        if (m_iHistoryIndex < m_history.size() - 1)
            ++m_iHistoryIndex;
        if (m_iHistoryIndex < m_history.size())
            textCursor().insertText(m_history.at(m_iHistoryIndex));
        break;
    default:
        QPlainTextEdit::keyPressEvent(pEvent);
        break;
    }
    ensureCursorVisible();
}

// -------------------------------------------------------------- console

const tTovixAlgCoreParamTable* TovixGuiPcVisualizationConsole::parameterTable()
{
    return &kSettingsTable;
}

TovixGuiPcVisualizationConsole::TovixGuiPcVisualizationConsole(QWidget* pParent) : QWidget(pParent)
{
    m_settings = TovixConsoleSettings{};
    TovixAlgCoreStringCopy(kDefaultFontFamily, m_settings.pcFontFamily,
                           static_cast<int>(sizeof(m_settings.pcFontFamily)));
    TovixAlgCoreParamTableSetDefaults(&kSettingsTable, &m_settings);
    // A missing file leaves the defaults, silently.
    if (tTovixAlgCoreConfig* psList = TovixAlgCoreConfigLoad("console.ini"))
    {
        TovixAlgCoreParamTableRead(&kSettingsTable, &m_settings, "", psList, 1, 1.0f);
        TovixAlgCoreConfigFree(psList);
    }

    QVBoxLayout* pLayout = new QVBoxLayout(this);
    m_pTextEdit = new TovixPlainTextEdit(this);
    pLayout->addWidget(m_pTextEdit);
    QFont font(QString::fromUtf8(m_settings.pcFontFamily));
    font.setFixedPitch(true);
    font.setPointSize(10);
    m_pTextEdit->setFont(font);
    m_pTextEdit->setPlainText(QStringLiteral("ToVIX Interpreter\n\n") + kPrompt);
    m_pTextEdit->moveCursor(QTextCursor::End);
    QPalette palette = m_pTextEdit->palette();
    palette.setColor(QPalette::Base, QColor(m_settings.iColorBaseR, m_settings.iColorBaseG, m_settings.iColorBaseB));
    palette.setColor(QPalette::Text, QColor(m_settings.iColorTextR, m_settings.iColorTextG, m_settings.iColorTextB));
    m_pTextEdit->setPalette(palette);

    registerIniFile(this, QStringLiteral("Console interpreter"), QStringLiteral("console.ini"));
}

QString TovixGuiPcVisualizationConsole::generateIniText() const
{
    const TovixConsoleSettings* ps = &m_settings;
    const IniParamWriter w(&kSettingsTable, ps);
    auto colourLine = [&](const T_INT* piValue) {
        return w.lineWithValue(QString(), piValue, w.value(piValue).rightJustified(3, QLatin1Char(' ')));
    };
    QString t = iniFileHeader(QStringLiteral("Settings of the console and interpreter"));
    t += kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Font settings"));
    t += w.line(&ps->pcFontFamily);
    t += kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Font color (RGB)"));
    t += colourLine(&ps->iColorTextR) + colourLine(&ps->iColorTextG) + colourLine(&ps->iColorTextB);
    t += kCrLf;
    t += iniSectionHeader(QString(), QStringLiteral("Background color (RGB)"));
    t += colourLine(&ps->iColorBaseR) + colourLine(&ps->iColorBaseG) + colourLine(&ps->iColorBaseB);
    t += kCrLf;
    return t;
}
