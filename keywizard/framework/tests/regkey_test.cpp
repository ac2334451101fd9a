// The registry-backed settings store: value types, text lists and the full-name helpers.
#include <QTest>

#include "framework/regkey.h"
#include "testhome.h"

// Writes values through one opening of a key and reads them back through the same or a later one,
// to pin down what the store returns when a type, name or length does not fit. A read that fails
// reports false and puts the caller's default in the output, so tests first load the output with
// another value. The test home is entered before a key is opened, and the tests share it, each
// under its own key path.
class RegKeyTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(home_.enter()); }

    void valuesKeepTheirTypes() {
        TCRegKey key;
        QVERIFY(key.open(HKEY::CurrentUser, "Software\\Verdan\\Types", kRegCreate));
        QVERIFY(key.writeDword("number", 0xDEADBEEF));
        QVERIFY(key.writeText("text", "значение"));
        const char bytes[] = {1, 0, 2};
        // The zero in the middle shows that the length comes from the size argument and not from a
        // terminator.
        QVERIFY(key.writeBinary("bytes", bytes, sizeof bytes));
        key.closeKey();

        QVERIFY(key.open(HKEY::CurrentUser, "Software\\Verdan\\Types", kRegReadOnly));
        std::uint32_t number = 0;
        QVERIFY(key.readDword("number", number, 7));
        QCOMPARE(number, 0xDEADBEEFu);
        // A text value is not converted to a number: the read fails and replaces the earlier
        // 0xDEADBEEF with the default 7.
        QVERIFY(!key.readDword("text", number, 7));
        QCOMPARE(number, 7u);
        char text[8];
        // Cyrillic letters take two bytes in UTF-8. Of the 8 bytes one is the terminator; three
        // letters use 6, and a fourth would not fit into the remaining one. A shortened text still
        // counts as success.
        QVERIFY(key.readText("text", text, sizeof text, nullptr));
        QCOMPARE(QString::fromUtf8(text), QString::fromUtf8("зна"));  // cut at a whole character
        char back[3] = {};
        QVERIFY(key.readBinary("bytes", back, sizeof back));
        QCOMPARE(back[2], char(2));
        QVERIFY(!key.writeText("text", "read only"));
    }

    void readOnlyOpenOfAMissingKeyFails() {
        TCRegKey key;
        QVERIFY(!key.open(HKEY::CurrentUser, "Software\\Verdan\\Nowhere", kRegReadOnly));
        std::uint32_t value = 1;
        // Reading through a key that failed to open still sets the default, which the starting
        // value of 1 makes visible.
        QVERIFY(!key.readDword("x", value, 5));
        QCOMPARE(value, 5u);
        TCBaseCFGFile base;
        // The base class refuses to write but accepts a sub path, so a successful openSubPath does
        // not prove that values can be stored.
        QVERIFY(!base.writeDword("x", 1));
        QVERIFY(base.openSubPath("any"));
    }

    void textListStopsAtTheFirstMissingEntry() {
        TCRegKey key;
        QVERIFY(key.open(HKEY::CurrentUser, "Software\\Verdan\\Lists", kRegCreate));
        TCStringList list;
        list.add("a");
        list.add("b");
        list.add("c");
        QVERIFY(key.writeTextList("N", list));
        TCStringList back;
        QVERIFY(key.readTextList("N", back));
        QCOMPARE(back.count(), std::size_t(3));
        // Numbering starts at N_00, so this removes the third entry. The read then reports failure
        // but keeps the two entries found before the gap.
        QVERIFY(key.deleteValue("N_02"));
        TCStringList partial;
        QVERIFY(!key.readTextList("N", partial));
        QCOMPARE(partial.count(), std::size_t(2));
    }

    void fullNameHelpers() {
        // The dot separates key path from value name; without one the name is refused.
        QVERIFY(!writeRegString("NoDotHere", "x"));
        QVERIFY(writeRegString("Software\\Verdan\\prog.GUIStyle", "Silver"));
        char buffer[32];
        QVERIFY(readRegString("Software\\Verdan\\prog.GUIStyle", buffer, sizeof buffer, "d"));
        QCOMPARE(QByteArray(buffer), QByteArray("Silver"));
        TCRegKey key;
        QVERIFY(key.open(HKEY::CurrentUser, "Software\\Verdan\\prog", kRegCreate));
        QVERIFY(key.writeDword("Number", 5));
        // The part before the dot is the key opened above, and its Number is a DWORD, so reading
        // it as text yields the default.
        QVERIFY(!readRegString("Software\\Verdan\\prog.Number", buffer, sizeof buffer, "default"));
        QCOMPARE(QByteArray(buffer), QByteArray("default"));
        QVERIFY(!readRegString("Software\\Verdan\\prog.", buffer, sizeof buffer, "d"));
    }

    void keyPathIsCutTo259Characters() {
        TCRegKey key;
        // The path is 9 + 400 = 409 characters long; opening succeeds with the shortened path
        // instead of failing.
        QVERIFY(key.open(HKEY::CurrentUser, "Software\\" + std::string(400, 'k'), kRegCreate));
        QCOMPARE(key.keyPath().size(), std::size_t(259));
    }

  private:
    TestHome home_;
};

QTEST_GUILESS_MAIN(RegKeyTest)
#include "regkey_test.moc"
