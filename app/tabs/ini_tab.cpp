#include "app/tabs/ini_tab.h"

#include "app/widgets/file_chooser.h"
#include "core/runtime/globals.h"
#include "core/runtime/message.h"
#include "ini/ini_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{

const char* const kNotPossible = "The automatic ini file generation was not possible.";

// Writes the bytes with the platform's line ends; the file is replaced only
// when everything was written.  An owner-only file gets mode 0600 before any
// byte is in it.
bool writeTextFile(const QString& qPath, const QByteArray& bytes, bool bOwnerOnly = false)
{
    QSaveFile file(qPath);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    if (bOwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void reportNotSaved(const QString& qPath, const char* pcAfterQuote)
{
    const QString qText = QStringLiteral("Ini file \"") + qPath + QStringLiteral("\"") +
                          QString::fromLatin1(pcAfterQuote) +
                          QStringLiteral("could not be saved. Please check write-permissions for this directory.");
    TovixAlgCoreMessage(qText.toUtf8().constData(), TOVIX_MESSAGE_ERROR);
}

} // namespace

// ------------------------------------------------------------ highlighter

void MyHighlighter::highlightBlock(const QString& qText)
{
    const int iStart = qText.indexOf(QLatin1Char('%'));
    if (iStart >= 0)
        setFormat(iStart, qText.size() - iStart, QColor(Qt::blue));
}

// ----------------------------------------------------------- find dialog

FindReplace::FindReplace(QTextEdit* pEditor) : QDialog(pEditor), m_pEditor(pEditor)
{
    QLabel* pFindLabel = new QLabel(QStringLiteral("Find:"), this);
    pFindLabel->setFixedWidth(100);
    pFindLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pFind = new QLineEdit(this);
    m_pFind->setFixedWidth(200);
    pFindLabel->setBuddy(m_pFind);
    QLabel* pReplaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    pReplaceLabel->setFixedWidth(100);
    pReplaceLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pReplace = new QLineEdit(this);
    m_pReplace->setFixedWidth(200);
    pReplaceLabel->setBuddy(m_pReplace);
    m_pWholeWords = new QCheckBox(QStringLiteral("&Whole words"), this);

    QPushButton* pFindNext = new QPushButton(QStringLiteral("&FindNext"), this);
    pFindNext->setDefault(true);
    QPushButton* pReplaceButton = new QPushButton(QStringLiteral("Re&place"), this);
    QPushButton* pReplaceAll = new QPushButton(QStringLiteral("Re&place all"), this);
    m_pMore = new QPushButton(QStringLiteral("&More"), this);
    m_pMore->setCheckable(true);
    m_pMore->setAutoDefault(false);

    m_pExtension = new QWidget(this);
    m_pBackward = new QCheckBox(QStringLiteral("Search &backward"), m_pExtension);
    m_pCaseSensitive = new QCheckBox(QStringLiteral("&Case sensitive"), m_pExtension);
    QVBoxLayout* pExtensionLayout = new QVBoxLayout(m_pExtension);
    pExtensionLayout->setContentsMargins(0, 0, 0, 0);
    pExtensionLayout->addWidget(m_pBackward);
    pExtensionLayout->addWidget(m_pCaseSensitive);

    QGridLayout* pRows = new QGridLayout;
    pRows->addWidget(pFindLabel, 0, 0);
    pRows->addWidget(m_pFind, 0, 1);
    pRows->addWidget(pReplaceLabel, 1, 0);
    pRows->addWidget(m_pReplace, 1, 1);
    QVBoxLayout* pMainColumn = new QVBoxLayout;
    pMainColumn->addLayout(pRows);
    pMainColumn->addWidget(m_pWholeWords);
    pMainColumn->addStretch(1);

    QDialogButtonBox* pButtons = new QDialogButtonBox(Qt::Vertical, this);
    for (QPushButton* pButton : {pFindNext, pReplaceButton, pReplaceAll, m_pMore})
        pButtons->addButton(pButton, QDialogButtonBox::ActionRole);

    QGridLayout* pLayout = new QGridLayout(this);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addLayout(pMainColumn, 0, 0);
    pLayout->addWidget(pButtons, 0, 1);
    pLayout->addWidget(m_pExtension, 1, 0, 1, 2);
    m_pExtension->hide();
    setWindowTitle(QStringLiteral("Find & Replace"));

    connect(pFindNext, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(pReplaceButton, &QPushButton::clicked, this, &FindReplace::Replace);
    connect(pReplaceAll, &QPushButton::clicked, this, &FindReplace::ReplaceAll);
    connect(m_pMore, &QPushButton::toggled, m_pExtension, &QWidget::setVisible);
}

int FindReplace::searchFlags() const
{
    int iFlags = 0;
    if (m_pBackward->isChecked())
        iFlags |= QTextDocument::FindBackward;
    if (m_pCaseSensitive->isChecked())
        iFlags |= QTextDocument::FindCaseSensitively;
    if (m_pWholeWords->isChecked())
        iFlags |= QTextDocument::FindWholeWords;
    return iFlags;
}

T_BOOL FindReplace::FindNext()
{
    if (m_pFind->text().isEmpty())
        return 0;
    return m_pEditor->find(m_pFind->text(), QTextDocument::FindFlags(searchFlags())) ? 1 : 0;
}

void FindReplace::Replace()
{
    QTextCursor cursor = m_pEditor->textCursor();
    if (!cursor.hasSelection())
        return;
    cursor.insertText(m_pReplace->text());
    m_pEditor->setTextCursor(cursor);
    FindNext();
}

void FindReplace::ReplaceAll()
{
    // Each search starts behind the text just inserted, so a replacement
    // that contains the find text is not found again.
    const QString qFind = m_pFind->text();
    if (qFind.isEmpty())
        return;
    const QTextDocument::FindFlags flags(searchFlags());
    m_pEditor->moveCursor(QTextCursor::Start);
    bool bFound = m_pEditor->find(qFind, flags);
    while (bFound)
    {
        m_pEditor->textCursor().insertText(m_pReplace->text());
        bFound = m_pEditor->find(qFind, flags);
    }
}

// --------------------------------------------------------------- the tab

IniTab::IniTab(QWidget* pParent) : QWidget(pParent)
{
    QVBoxLayout* pLayout = new QVBoxLayout(this);
    m_pEditor = new QTextEdit(this);
    m_pEditor->setDocument(new QTextDocument(this));
    m_pEditor->setAcceptRichText(false);
    QPalette palette = m_pEditor->palette();
    palette.setColor(QPalette::Base, QColor(221, 221, 187, 255));
    m_pEditor->setPalette(palette);
    m_pHighlighter = new MyHighlighter(m_pEditor->document());
    pLayout->addWidget(m_pEditor);

    QWidget* pBar = new QWidget(this);
    pBar->setMaximumHeight(36);
    QGridLayout* pGrid = new QGridLayout(pBar);
    pGrid->addWidget(new QLabel(QStringLiteral("Select ini file: "), pBar), 0, 0);
    m_pFileCombo = new QComboBox(pBar);
    m_pFileCombo->setMinimumHeight(26);
    pGrid->addWidget(m_pFileCombo, 0, 1);
    pGrid->setColumnStretch(2, 1);
    QPushButton* pRecalculate = new QPushButton(QStringLiteral("Recalculate ini file"), pBar);
    QPushButton* pSave = new QPushButton(QStringLiteral("Save ini file"), pBar);
    QPushButton* pSaveAll = new QPushButton(QStringLiteral("Save all ini files"), pBar);
    int iColumn = 3;
    for (QPushButton* pButton : {pRecalculate, pSave, pSaveAll})
    {
        pButton->setMinimumSize(160, 26);
        pGrid->addWidget(pButton, 0, iColumn++);
    }
    pLayout->addWidget(pBar);

    QShortcut* pSaveKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+s")), this);
    QShortcut* pFindKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+f")), this);
    connect(m_pFileCombo, QOverload<int>::of(&QComboBox::activated), this, &IniTab::switchIniFile);
    connect(pRecalculate, &QPushButton::pressed, this, &IniTab::recreateIniFile);
    connect(pSave, &QPushButton::clicked, this, &IniTab::saveIniFile);
    connect(pSaveKey, &QShortcut::activated, this, &IniTab::saveIniFile);
    connect(pSaveAll, &QPushButton::clicked, this, &IniTab::saveAllIniFiles);
    connect(pFindKey, &QShortcut::activated, this, &IniTab::findIniFile);

    for (IniFileListEntry* pNode = getIniFileList(); pNode; pNode = pNode->next)
        m_pFileCombo->addItem(pNode->displayName, QVariant::fromValue(static_cast<void*>(pNode)));
    m_qConfigFolder = QString::fromUtf8(TovixAlgCoreGetConfigPath());
    recreateIniFile();
}

IniTab::~IniTab()
{
    freeIniFileList();
}

IniFileListEntry* IniTab::nodeAt(int iIndex) const
{
    if (iIndex < 0 || iIndex >= m_pFileCombo->count())
        return nullptr;
    const QVariant data = m_pFileCombo->itemData(iIndex, Qt::UserRole);
    return static_cast<IniFileListEntry*>(data.value<void*>());
}

void IniTab::recreateIniFile()
{
    IniFileListEntry* pNode = nodeAt(m_pFileCombo->currentIndex());
    QFont font = m_pEditor->font();
    font.setFamily(QStringLiteral("Courier"));
    font.setFixedPitch(true);
    m_pEditor->setFont(font);
    if (!pNode)
    {
        m_pEditor->document()->setPlainText(QString::fromLatin1(kNotPossible));
        return;
    }
    m_qCurrentFileName = getIniFileName(pNode);
    m_pEditor->document()->setPlainText(getIniFileText(pNode));
}

void IniTab::switchIniFile(int)
{
    recreateIniFile();
}

void IniTab::saveIniFile()
{
    const QString qPath = tovixChooseSaveFile(this, QStringLiteral("Save as..."), m_qConfigFolder + m_qCurrentFileName,
                                              QStringLiteral("Ini files (*.ini);;All files (*.*)"));
    if (qPath.isEmpty())
        return;
    const IniFileListEntry* pNode = nodeAt(m_pFileCombo->currentIndex());
    if (!writeTextFile(qPath, m_pEditor->toPlainText().toUtf8(), pNode != nullptr && pNode->bOwnerOnly))
        reportNotSaved(qPath, "");
}

void IniTab::saveAllIniFiles()
{
    const QString qFolder = tovixChooseFolder(this, QStringLiteral("Select directory"), m_qConfigFolder);
    if (qFolder.isEmpty() || m_pFileCombo->count() == 0)
        return;
    saveRegisteredIniFiles(qFolder);
}

int saveRegisteredIniFiles(const QString& qFolder)
{
    int iSaved = 0;
    for (IniFileListEntry* pNode = getIniFileList(); pNode; pNode = pNode->next)
    {
        const QString qName = getIniFileName(pNode);
        const QString qPath = qFolder + QStringLiteral("/") + qName;
        // Registered names are bare file names; anything else would write
        // outside the chosen folder.
        if (qName.isEmpty() || QFileInfo(qName).fileName() != qName || qName.contains(QLatin1Char('\\')) ||
            qName == QLatin1String(".") || qName == QLatin1String(".."))
        {
            reportNotSaved(qPath, " ");
            continue;
        }
        // Every line end becomes a single line feed; the file gets the
        // platform's.
        QTextDocument scratch;
        scratch.setPlainText(getIniFileText(pNode));
        if (writeTextFile(qPath, scratch.toPlainText().toUtf8(), pNode->bOwnerOnly))
            iSaved++;
        else
            reportNotSaved(qPath, " ");
    }
    return iSaved;
}

void IniTab::findIniFile()
{
    // The editor owns the dialog: should the tab go while the dialog runs,
    // the dialog goes with it.
    QPointer<FindReplace> pDialog = new FindReplace(m_pEditor);
    pDialog->setWindowModality(Qt::WindowModal);
    pDialog->setAttribute(Qt::WA_QuitOnClose, false);
    pDialog->exec();
    delete pDialog.data();
}
