// Every information page that a tab of the families or of the application
// names ("qrc:/res/<name>.html") is compiled into the resources: a missing
// one leaves its information tab empty.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <set>

TEST(InfoPages, EveryPageTheSourcesNameIsCompiledIn)
{
    const QString root = QStringLiteral(TOVIX_SOURCE_DIR);
    const QRegularExpression page(QStringLiteral("qrc:/res/([A-Za-z0-9_]+\\.html)"));
    std::set<QString> names;
    for (const char* folder : {"gui", "app"})
    {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            QRegularExpressionMatchIterator match = page.globalMatch(QString::fromUtf8(file.readAll()));
            while (match.hasNext())
                names.insert(match.next().captured(1));
        }
    }
    EXPECT_GT(names.size(), 20u);  // the scan found the tabs at all
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/") + name)) << name.toStdString();
}
