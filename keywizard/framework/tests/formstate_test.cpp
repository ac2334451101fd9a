// Form state in the registry, the translation of form texts and the style backgrounds.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "baselib/translation.h"
#include "framework/compstorage.h"
#include "framework/formtranslator.h"
#include "framework/guistyle.h"
#include "framework/regkey.h"
#include "framework/translate.h"
#include "testhome.h"

// Lets QVariant hold the bounds, which addColumn and QFETCH need. The macro has to stand at global
// scope and before the first use of the type as a column.
Q_DECLARE_METATYPE(TFormBounds)

class FormStateTest : public QObject {
    Q_OBJECT
  private slots:
    // Runs before the tests that touch the registry; if it fails, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(home_.enter()); }

    // Bounds are left, top, width and height, and the rows are corrected for a screen of 1920 by
    // 1080.
    void restoredBoundsAreCorrected_data() {
        QTest::addColumn<TFormBounds>("stored");
        QTest::addColumn<TFormBounds>("shown");
        // Only the left edge is replaced, by 1; the top and the size are kept.
        QTest::newRow("left edge off screen")
            << TFormBounds{-300, 50, 500, 300} << TFormBounds{1, 50, 500, 300};
        // 1915 is still inside the 1920 pixels and is moved to 1 all the same, so the limit for
        // the left edge lies below the screen width.
        QTest::newRow("beyond the right edge")
            << TFormBounds{1915, 2000, 500, 300} << TFormBounds{1, 1, 500, 300};
        // A zero width becomes 600 and a zero height 400, while the position stays.
        QTest::newRow("zero sizes") << TFormBounds{10, 10, 0, 0} << TFormBounds{10, 10, 600, 400};
        // The size is cut to 10 pixels less than the screen width and 55 less than its height. A
        // position of exactly 0 is accepted, unlike the negative one above.
        QTest::newRow("too wide and tall at the edge")
            << TFormBounds{0, 0, 3000, 2000} << TFormBounds{0, 0, 1910, 1025};
    }
    void restoredBoundsAreCorrected() {
        QFETCH(TFormBounds, stored);
        QFETCH(TFormBounds, shown);
        QCOMPARE(correctRestoredBounds(stored, QSize(1920, 1080)), shown);
    }

    void damagedStoredPositionIsCorrectedOnRestore() {
        {
            TCRegKey key;
            QVERIFY(key.open(HKEY::CurrentUser, "Software\\Verdan\\DamagedForm", kRegCreate));
            // The registry value is an unsigned 32-bit number, so -300 is stored as 4294966996;
            // the form must still come back at 1.
            QVERIFY(key.writeDword("DamagedForm.Left", static_cast<std::uint32_t>(-300)));
            QVERIFY(key.writeDword("DamagedForm.Width", 0));
            // Text in place of a number counts as no value: the height stays at the 200 the form
            // already has, whereas the stored width of 0 is corrected to 600.
            QVERIFY(key.writeText("DamagedForm.Height", "not a number"));
        }
        QWidget form;
        form.setObjectName(QStringLiteral("DamagedForm"));
        // This size differs from the default of 600 by 400, so the checks can tell a kept value
        // from a corrected one.
        form.resize(320, 200);
        TCCompStorage storage(&form, true);
        // The position takes part in store and restore only on request, so it is switched on
        // before restore.
        storage.StorePosition = true;
        QVERIFY(storage.restore());
        QCOMPARE(form.x(), 1);
        QCOMPARE(form.width(), 600);
        QCOMPARE(form.height(), 200);
    }

    void windowPlaceRoundTrip() {
        const QRect placed(210, 140, 640, 380);
        {
            QWidget form;
            form.setObjectName(QStringLiteral("PlacedForm"));
            form.setGeometry(placed);
            form.show();
            // The window system may still place or resize a window until it is shown, so the
            // geometry is stored only after that.
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            TCCompStorage storage(&form, true);
            storage.StorePosition = true;
            QVERIFY(storage.store());
        }
        // Twice: a second start must not move the window again.
        for (int start = 0; start < 2; ++start) {
            QWidget form;
            // The registry key is named after the object name, so this new form has to carry the
            // same name to find what the first one stored.
            form.setObjectName(QStringLiteral("PlacedForm"));
            TCCompStorage storage(&form, true);
            storage.StorePosition = true;
            QVERIFY(storage.restore());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.geometry(), placed);
            // Stores what was just restored. An offset added on each pass, such as that of the
            // window frame, would show up in the next one.
            QVERIFY(storage.store());
        }
    }

    void propertiesAndColumnsRoundTrip() {
        // Builds the same form twice, once to store and once to restore. The components are found
        // by object name, so the names must match the property list; the form owns them as its
        // children.
        auto makeForm = [](QWidget& form) {
            form.setObjectName(QStringLiteral("SelDevForm"));
            auto* check = new QCheckBox(&form);
            check->setObjectName(QStringLiteral("flbx1"));
            auto* edit = new QLineEdit(&form);
            edit->setObjectName(QStringLiteral("hstEditFN"));
            auto* list = new QTreeWidget(&form);
            list->setObjectName(QStringLiteral("lv1"));
            list->setColumnCount(2);
            list->setHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
        };
        // An entry is component and property, "[Width]" asks for the width of every column, and a
        // name without a dot belongs to the form itself. The last entry names a component that
        // does not exist.
        const QStringList props = {"flbx1.Checked", "hstEditFN.text", "lv1.Columns:[Width]",
                                   "windowTitle", "missing.text"};
        {
            QWidget form;
            makeForm(form);
            form.setWindowTitle(QStringLiteral("title"));
            form.findChild<QCheckBox*>(QStringLiteral("flbx1"))->setChecked(true);
            form.findChild<QLineEdit*>(QStringLiteral("hstEditFN"))
                ->setText(QStringLiteral("a.pfx"));
            auto* list = form.findChild<QTreeWidget*>(QStringLiteral("lv1"));
            list->setColumnWidth(0, 111);
            list->setColumnWidth(1, 222);
            TCCompStorage storage(&form, true);
            storage.SetStoredProps(props);
            QCOMPARE(storage.formKeyPath(), QStringLiteral("Software\\Verdan\\SelDevForm"));
            // The missing component fails its line, the others are stored.
            QVERIFY(!storage.store());
        }
        TCRegKey columns;
        // Column widths go into a subkey of the form's key, named after the list and its property.
        QVERIFY(columns.open(HKEY::CurrentUser, "Software\\Verdan\\SelDevForm\\lv1.Columns",
                             kRegReadOnly));
        std::uint32_t width = 0;
        // Items are numbered from zero, so Item001 is the second column, set to 222 above.
        QVERIFY(columns.readDword("Item001.Width", width, 0));
        QCOMPARE(width, 222u);

        QWidget form;
        makeForm(form);
        TCCompStorage storage(&form, true);
        storage.SetStoredProps(props);
        // Unlike store, restore succeeds although the list still names the missing component.
        QVERIFY(storage.restore());
        QVERIFY(form.findChild<QCheckBox*>(QStringLiteral("flbx1"))->isChecked());
        QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("hstEditFN"))->text(),
                 QStringLiteral("a.pfx"));
        // Qt stretches the last column of a tree by default, so the first one is the column whose
        // width stays as set.
        QCOMPARE(form.findChild<QTreeWidget*>(QStringLiteral("lv1"))->columnWidth(0), 111);
        QCOMPARE(form.windowTitle(), QStringLiteral("title"));
    }

    void restoreWithoutAStoredKeyFailsAndLeavesTheForm() {
        QWidget form;
        form.setObjectName(QStringLiteral("NeverStored"));
        form.resize(300, 200);
        TCCompStorage storage(&form, true);
        storage.StorePosition = true;
        // No key exists for this object name, so restore reports failure and must not fall back to
        // corrected default bounds.
        QVERIFY(!storage.restore());
        QCOMPARE(form.size(), QSize(300, 200));
    }

    void captionTranslation_data() {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<QString>("shown");
        // The doubled backslash puts two characters, a backslash and an n, into the translation;
        // the caption shown has a real line break in their place.
        QTest::newRow("backslash n makes two lines") << "Строка"
                                                     << "Line one\\nline two"
                                                     << "Line one\nline two";
        // An empty translation means there is none: the original comes back whole, with the
        // carriage return that was cut off for the lookup.
        QTest::newRow("no translation keeps the text") << "Текст\r"
                                                       << ""
                                                       << "Текст\r";
        // The lookup gets the text without its two blanks, and they are not added to the
        // translation again.
        QTest::newRow("trailing blanks are not looked up") << "Да  "
                                                           << "Yes"
                                                           << "Yes";
    }
    void captionTranslation() {
        QFETCH(QString, original);
        QFETCH(QString, translation);
        QFETCH(QString, shown);
        QString lookedUp;
        // The lookup is passed in, so the test can note the exact text asked for and needs no
        // catalog.
        const QString result = translatedCaption(original, [&](const QString& text) {
            lookedUp = text;
            return translation;
        });
        QCOMPARE(result, shown);
        QVERIFY(!lookedUp.endsWith(QLatin1Char(' ')) && !lookedUp.contains(QLatin1Char('\r')));
    }

    void untranslatedFormIsMarkedOnceWhenActivated() {
        setCurrentLanguageID(kLangEnglish);
        QWidget mainForm;
        TCFormTranslator translator(&mainForm);
        // With markers on, the translator hangs a marker object under each window it has handled
        // and notes the language there.
        translator.UseMarkers = true;
        translator.loaded();
        QWidget other;
        other.setWindowTitle(QStringLiteral("x"));
        QEvent activate(QEvent::WindowActivate);
        // The event goes to a window the translator was not given, so it has to watch more than
        // its own form. sendEvent returns only after delivery, so the marker can be looked up at
        // once.
        QCoreApplication::sendEvent(&other, &activate);
        auto* marker = other.findChild<TCFormTranslMarker*>();
        QVERIFY(marker != nullptr);
        QCOMPARE(marker->lastLanguage, int(kLangEnglish));
        // A second activation in the same language must find the marker and not add another.
        QCoreApplication::sendEvent(&other, &activate);
        QCOMPARE(other.findChildren<TCFormTranslMarker*>().size(), 1);
        // The language is global to the program, and later tests count on Russian being current.
        setCurrentLanguageID(kLangRussian);
    }

    void formTextsAreTranslatedFromTheCatalogs() {
        setCurrentLanguageID(kLangEnglish);
        QWidget form;
        form.setWindowTitle(QString::fromUtf8("Информация"));
        auto* button = new QPushButton(QString::fromUtf8("Закрыть"), &form);
        button->setToolTip(QString::fromUtf8("Копировать"));
        auto* unknown = new QLabel(QStringLiteral("as it is"), &form);
        translateComponentProperties(&form);
        // Put back before the comparisons, because a failed QCOMPARE leaves the function and would
        // carry English into the next tests.
        setCurrentLanguageID(kLangRussian);
        QCOMPARE(form.windowTitle(), QStringLiteral("Information"));
        QCOMPARE(button->text(), QStringLiteral("Close"));
        QCOMPARE(button->toolTip(), QStringLiteral("Copy"));
        // A text the catalogs do not know stays as it was.
        QCOMPARE(unknown->text(), QStringLiteral("as it is"));
        setCurrentLanguageID(kLangUkrainian);
        // The wide and the narrow function must agree, and an unknown text comes back unchanged.
        QCOMPARE(vdnTranslateStringW(std::wstring(L"Закрыть")), std::wstring(L"Закрити"));
        QCOMPARE(vdnTranslateStringAS("Закрыть"), TCString("Закрити"));
        QCOMPARE(vdnTranslateStringW(std::wstring(L"нет такого текста")),
                 std::wstring(L"нет такого текста"));
        setCurrentLanguageID(kLangRussian);
    }

    void designLanguageIsNotTranslated() {
        QWidget form;
        form.setWindowTitle(QString::fromUtf8("Информация"));
        TCFormTranslator translator(&form);
        // The texts were written in this language and it is also the current one, so there is
        // nothing to translate and the title must stay.
        translator.DefLanguageID = kLangRussian;
        translator.TranslateFormCaptions();
        QCOMPARE(form.windowTitle(), QString::fromUtf8("Информация"));
    }

    void languageMenuStoresTheChoice() {
        QWidget form;
        QMenu menu;
        TCFormTranslator translator(&form);
        translator.SelectLanguageMenuItem = &menu;
        QString notice;
        // Catches the notice shown after a choice, so the test can tell whether there was one.
        translator.OnMessage = [&](const QString& text, int, unsigned) { notice = text; };
        translator.initLangMenuItem();
        // One entry for each language, with Russian first and English last.
        QCOMPARE(menu.actions().size(), 3);
        QAction* english = menu.actions().at(2);
        QVERIFY(menu.actions().at(0)->isChecked());  // Russian is current
        english->trigger();
        QCOMPARE(getStoredLanguageID(), int(kLangEnglish));
        QVERIFY(!notice.isEmpty());
        // Cleared so that the check below sees only what the second choice brings.
        notice.clear();
        // Choosing the language that is already stored must stay silent.
        english->trigger();
        QVERIFY(notice.isEmpty());
    }

    void propertyListIsSortedWithoutDuplicates() {
        QWidget form;
        TCFormTranslator translator(&form);
        // Order and repeats in the input do not matter: four names go in and three come out in
        // alphabetical order.
        translator.setPropsToChange(QStringLiteral("Items,Caption,Hint,Caption"));
        QCOMPARE(translator.propsToChange(), QStringList({"Caption", "Hint", "Items"}));
    }

    void styleBackgrounds_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<uint>("colour");
        QTest::newRow("Light Sky Blue") << "Light Sky Blue" << 16710907u;
        QTest::newRow("Obsidian") << "Obsidian" << 12632256u;
        QTest::newRow("Windows10 SlateGray") << "Windows10 SlateGray" << 8816256u;
        // A result of 0 means that the style has no entry; it is not used as black.
        QTest::newRow("outside the table") << "Nonexistent" << 0u;
    }
    void styleBackgrounds() {
        QFETCH(QString, style);
        QFETCH(uint, colour);
        QCOMPARE(styleBackgroundFor(style), colour);
        QTextBrowser viewer;
        setGuiStyle(style, false);
        QVERIFY(applyStyleBackground(&viewer));
        // A style outside the table gets the default background instead of 0.
        const unsigned expected = colour == 0 ? kDefaultHtmlBackground : colour;
        // Red is the lowest byte and blue the third: 16710907 is 0xFEFCFB, so red is 251 and blue
        // 254.
        QCOMPARE(viewer.palette().color(QPalette::Base).red(), int(expected & 0xFF));
        QCOMPARE(viewer.palette().color(QPalette::Base).blue(), int((expected >> 16) & 0xFF));
        // The viewport is a plain widget inside the viewer, and for it the call must report that
        // nothing was applied.
        QVERIFY(!applyStyleBackground(viewer.viewport()));
    }

    void styleNameIsSavedAndApplied() {
        // With true as the second argument the name is also written to the registry, where it is
        // read back below.
        setGuiStyle(QStringLiteral("Silver"), true);
        char buffer[256];
        QVERIFY(readRegString(guiStyleValueName().toStdString(), buffer, sizeof buffer, ""));
        QCOMPARE(QString::fromUtf8(buffer), QStringLiteral("Silver"));
        applyGuiStyle(QStringLiteral("Light Sky Blue"));
        // Light Sky Blue has 16710907 in the table above, so the name passed in gives way to the
        // Silver saved before.
        QCOMPARE(styleBackground(), 16448250u);
    }

  private:
    // A member, so that it lasts from initTestCase through all the tests.
    TestHome home_;
};

// The forms are real widgets and need the QApplication this macro creates.
QTEST_MAIN(FormStateTest)
#include "formstate_test.moc"
