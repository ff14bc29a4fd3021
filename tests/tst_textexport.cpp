// The text export: the code of every kind of cell value, and the layout of
// the 15 lines.
#include "files/text_export.h"

#include <QTest>

namespace {

// Each row of the export ends in CR LF, the last one too, so a full map's text ends with a line
// break.
std::string Line(const std::string& codes)
{
    return codes + "\r\n";
}

std::string Repeat(const std::string& code, int times)
{
    std::string s;
    for (int k = 0; k < times; ++k)
        s += code;
    return s;
}

} // namespace

class TestTextExport : public QObject {
    Q_OBJECT

private slots:
    void codes_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("code");
        // Values 0 to 14 are written one higher and padded to two digits: 0 gives 01, 9 gives 10,
        // 14 gives 15.
        QTest::newRow("empty cell") << 0 << "01";
        QTest::newRow("tile 9") << 9 << "10";
        QTest::newRow("tile 14") << 14 << "15";
        // 15 and 16 give the same code, as do 27 and 17, and 29 and 18, so a code alone does not
        // tell which value the cell held.
        QTest::newRow("tile 15, the player") << 15 << "16";
        QTest::newRow("tile 16 shares 16") << 16 << "16";
        QTest::newRow("tile 27, the enemy") << 27 << "17";
        QTest::newRow("tile 17 shares 17") << 17 << "17";
        QTest::newRow("tile 29, the hammer") << 29 << "18";
        QTest::newRow("tile 18 shares 18") << 18 << "18";
        // 28 lies between the special values 27 and 29 but keeps its own number.
        QTest::newRow("tile 28 in decimal") << 28 << "28";
        QTest::newRow("tile 38 in decimal") << 38 << "38";
        QTest::newRow("100") << 100 << "100";
        QTest::newRow("-1") << -1 << "-1";
        // The two ends of the 16-bit range, so the cast in codes() changes no value in this table.
        QTest::newRow("smallest") << -32768 << "-32768";
        QTest::newRow("largest") << 32767 << "32767";
    }

    void codes()
    {
        QFETCH(int, value);
        QFETCH(QString, code);
        QCOMPARE(QString::fromStdString(TextExportCode(static_cast<std::int16_t>(value))), code);
    }

    void emptyMap()
    {
        MapGrid cells{};
        std::string expected;
        for (int row = 0; row < 15; ++row)
            expected += Line(Repeat("01", 15));
        // Checks the expected text itself: 15 lines of 15 two-character codes and a line break, 15
        // * (30 + 2) = 480.
        QCOMPARE(expected.size(), 480u);
        QCOMPARE(ExportMapText(cells), expected);
    }

    void rowsAndColumnsInPlace()
    {
        MapGrid cells{};
        // Distinct codes along row 0 would show up down the first column if rows and columns were
        // swapped.
        for (int c = 0; c < 15; ++c)
            cells[0][c] = static_cast<std::int16_t>(c);
        cells[14][0] = 100;
        cells[14][14] = -1;
        // Cells outside the top-left block are never exported.
        cells[0][15] = 5;
        cells[15][0] = 5;
        cells[100][100] = 5;

        const std::string text = ExportMapText(cells);
        std::string expected = Line("010203040506070809101112131415");
        for (int row = 1; row < 14; ++row)
            expected += Line(Repeat("01", 15));
        // Codes are joined with no separator or padding, so this line has 3 + 26 + 2 = 31
        // characters before its break, not 30.
        expected += Line("100" + Repeat("01", 13) + "-1");
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(TestTextExport)
#include "tst_textexport.moc"
