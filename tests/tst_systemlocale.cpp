// The locale Qt takes from the environment, made Japanese before the
// application starts as the editor does, so that the file dialog's sizes and
// dates read in Japanese under LANG=C.UTF-8.
#include "ui/platform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTest>

#include <cstdlib>

class TestSystemLocale : public QObject {
    Q_OBJECT

private slots:
    void japaneseWhateverTheEnvironment()
    {
        QCOMPARE(QLocale::system().language(), QLocale::Japanese);
        QCOMPARE(QLocale::system().formattedDataSize(10), QStringLiteral("10 バイト"));
        const QDateTime noon(QDate(2026, 12, 13), QTime(12, 0));
        QCOMPARE(QLocale::system().toString(noon, QLocale::ShortFormat), QStringLiteral("2026/12/13 12:00"));
    }
};

int main(int argc, char** argv)
{
    setenv("LANG", "C.UTF-8", 1);
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC"})
        unsetenv(name);
    UseJapaneseSystemLocale();
    QCoreApplication app(argc, argv);
    TestSystemLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemlocale.moc"
