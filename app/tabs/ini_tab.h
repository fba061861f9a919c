#ifndef TOVIX_APP_TABS_INI_TAB_H
#define TOVIX_APP_TABS_INI_TAB_H

// "Ini files" tab: shows, in a text editor, the INI text that a registered
// configuration object would write now (generated from the live structs,
// not read from disk).  The user picks the file in a combo box, may edit
// the text, save it under a chosen name, or write every registered file at
// once, generated afresh, into a chosen folder.  Nothing is written without
// such an action.  A find-and-replace dialog works on the editor; comments
// ("%" to the end of the line) are drawn in blue.
//
// Files are written as UTF-8 (the encoding the reader takes them in) with
// the platform's line ends.  The tab ends the INI registry's life: its
// destructor frees the registry.  GUI thread only.

#include "core/runtime/types.h"

#include <QDialog>
#include <QSyntaxHighlighter>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTextEdit;
struct IniFileListEntry;

// Comments of INI text in blue: from the first "%" of a line to its end.
class MyHighlighter : public QSyntaxHighlighter
{
public:
    explicit MyHighlighter(QTextDocument* pDocument) : QSyntaxHighlighter(pDocument) {}

protected:
    void highlightBlock(const QString& qText) override;
};

class FindReplace : public QDialog
{
public:
    explicit FindReplace(QTextEdit* pEditor);

    // Searches from the editor's cursor; a match becomes the selection.
    T_BOOL FindNext();
    // Replaces the selection (whatever it holds) and searches on.
    void Replace();
    // Replaces every match from the start of the document.
    void ReplaceAll();

    QLineEdit* findField() const { return m_pFind; }
    QLineEdit* replaceField() const { return m_pReplace; }
    QCheckBox* wholeWordsBox() const { return m_pWholeWords; }
    QCheckBox* backwardBox() const { return m_pBackward; }
    QCheckBox* caseSensitiveBox() const { return m_pCaseSensitive; }
    QPushButton* moreButton() const { return m_pMore; }
    QWidget* extension() const { return m_pExtension; }

private:
    int searchFlags() const;

    QTextEdit* m_pEditor;
    QLineEdit* m_pFind;
    QLineEdit* m_pReplace;
    QCheckBox* m_pWholeWords;
    QCheckBox* m_pBackward;
    QCheckBox* m_pCaseSensitive;
    QPushButton* m_pMore;
    QWidget* m_pExtension;
};

class IniTab : public QWidget
{
public:
    // Lists every file registered so far (registration order) and shows the
    // first one's text.
    explicit IniTab(QWidget* pParent = nullptr);
    ~IniTab() override;

    // Regenerates the selected file's text (edits are lost).
    void recreateIniFile();
    void switchIniFile(int iIndex);
    // Writes the editor's text under a chosen name.
    void saveIniFile();
    // Writes every registered file, generated afresh, into a chosen folder.
    void saveAllIniFiles();
    // Opens a new find-and-replace dialog on the editor and runs it until it
    // is closed.
    void findIniFile();

    QTextEdit* editor() const { return m_pEditor; }
    QComboBox* fileCombo() const { return m_pFileCombo; }
    const QString& currentFileName() const { return m_qCurrentFileName; }
    const QString& configurationFolder() const { return m_qConfigFolder; }

private:
    IniFileListEntry* nodeAt(int iIndex) const;

    QTextEdit* m_pEditor;
    MyHighlighter* m_pHighlighter;
    QComboBox* m_pFileCombo;
    QString m_qCurrentFileName;
    QString m_qConfigFolder;
};

// Writes every registered file, generated afresh from the live structs, into
// qFolder (as "Save all" does); returns the number of files written.  A file
// that cannot be written is reported at level 3 with its path.
int saveRegisteredIniFiles(const QString& qFolder);

#endif
