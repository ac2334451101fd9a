// The editing components: flags boxes, the bool box, check boxes, history rules, the number edit
// and the date-time text forms.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "components/boolbox.h"
#include "components/checkboxes.h"
#include "components/compoundhistoryedit.h"
#include "components/datetimepicker.h"
#include "components/flagsbox.h"
#include "components/historyedit.h"
#include "components/numberedit.h"
#include "components/resimagelist.h"
#include "framework/messageview.h"
#include "testhome.h"

class EditorsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home_.enter());
        qputenv("TZ", "UTC");
    }

    void checkboxesMaskWithBothRules() {
        TCFlagsModel model;
        model.addItem(QStringLiteral("one"), 1);
        model.addItem(QStringLiteral("two"), 2);
        model.addItem(QStringLiteral("four"), 4);
        QCOMPARE(model.text(), QStringLiteral("[]"));
        model.setChecked(6);
        QCOMPARE(model.text(), QStringLiteral("[two,four]"));
        QCOMPARE(model.checked(), std::uint64_t(6));
        // A value that is already there renames its item.
        QCOMPARE(model.addItem(QStringLiteral("deux"), 2), 1);
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.text(), QStringLiteral("[deux,four]"));
    }

    void exclusionMaskUnchecksTheItemsInsideIt() {
        TCFlagsModel model;
        model.addItem(QStringLiteral("a"), 1);
        model.addItem(QStringLiteral("b"), 2);
        model.addItem(QStringLiteral("ab"), 3, true, 3);
        model.addItem(QStringLiteral("c"), 8);
        for (int index : {0, 1, 3}) {
            QVERIFY(model.toggle(index));
        }
        QCOMPARE(model.text(), QStringLiteral("[a,b,c]"));
        QVERIFY(model.toggle(2));
        QCOMPARE(model.text(), QStringLiteral("[ab,c]"));
    }

    void disabledItemsAndSingleSelection() {
        TCFlagsModel model;
        model.addItem(QStringLiteral("a"), 1);
        model.addItem(QStringLiteral("b"), 2, false);
        model.addItem(QStringLiteral("c"), 4);
        QVERIFY(!model.toggle(1));
        model.setDisabledItems(4);
        QVERIFY(model.at(2).disabled);
        QVERIFY(!model.at(1).disabled);
        model.setListType(TCCheckListType::clsSingleSelection);
        model.setChecked(1);
        QCOMPARE(model.checked(), std::uint64_t(1));
        model.setChecked(16);  // no item has it: the check stays
        QCOMPARE(model.checked(), std::uint64_t(1));
        model.checkNext();
        QCOMPARE(model.checked(), std::uint64_t(2));
        model.checkNext();
        model.checkNext();
        QCOMPARE(model.checked(), std::uint64_t(1));
    }

    // Destroyed while its editor or its open list holds the focus: the focus-out and the hide
    // of the list come while the box is still whole.
    void flagsBoxDestroyedWithTheFocus_data() {
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("editor focused") << false;
        QTest::newRow("list open") << true;
    }
    void flagsBoxDestroyedWithTheFocus() {
        QFETCH(bool, listOpen);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit;
        auto* box = new TCFlagsBox;
        box->AddItem(QStringLiteral("a"), 1);
        box->AddItem(QStringLiteral("b"), 2);
        layout->addWidget(other);
        layout->addWidget(box);
        window.show();
        QApplication::setActiveWindow(&window);
        box->lineEdit()->setFocus();
        QTRY_VERIFY(box->lineEdit()->hasFocus());
        int hides = 0;
        box->OnListHide = [&hides](TCFlagsBox*) { ++hides; };
        if (listOpen) {
            box->showList();
            QVERIFY(box->isListVisible());
        }
        const QPointer<QLineEdit> editor = box->lineEdit();
        delete box;
        QVERIFY(editor.isNull());
        QCOMPARE(hides, listOpen ? 1 : 0);
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }

    void editedTextChecksTheNamedItems_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("between brackets") << "[b, a"
                                          << "[a,b]";
        QTest::newRow("unknown names drop") << "[c,x]"
                                            << "[c]";
        QTest::newRow("empty changes nothing") << "[]"
                                               << "[b]";
    }
    void editedTextChecksTheNamedItems() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        TCFlagsBox box;
        for (const char* caption : {"a", "b", "c"}) {
            box.AddItem(QString::fromLatin1(caption), 1u << (caption[0] - 'a'));
        }
        box.setChecked(2);
        int changes = 0;
        box.OnItemChecked = [&](TCFlagsBox*, int, std::uint64_t) { ++changes; };
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), typed);
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QCOMPARE(box.lineEdit()->text(), shown);
        QCOMPARE(box.toolTip(), shown);
        QVERIFY(changes > 0 || shown == QStringLiteral("[b]"));
    }

    void boolBoxTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("value");
        QTest::newRow("Да") << QString::fromUtf8("Да") << true << "TRUE";
        QTest::newRow("yes") << "YES" << true << "TRUE";
        QTest::newRow("так") << QString::fromUtf8("так") << true << "TRUE";
        QTest::newRow("ні") << QString::fromUtf8("Ні") << true << "FALSE";
        QTest::newRow("0") << "0" << true << "FALSE";
        QTest::newRow("maybe") << "maybe" << false << "TRUE";
    }
    void boolBoxTexts() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, value);
        TCBoolBox box;
        QCOMPARE(box.lineEdit()->text(), QString::fromUtf8("[Нет]"));
        box.setChecked(1);
        QCOMPARE(box.setTextValue(text.toStdString()), accepted);
        QCOMPARE(QString::fromStdString(box.getTextValue()), value);
    }

    void checkBoxGroupBits() {
        TCheckBoxes group;
        group.setItems({QStringLiteral("a"), QStringLiteral("b")});
        group.setBitsOffset(4);
        uint clicked = 0;
        group.OnChekBoxClick = [&](QCheckBox*, uint bit) { clicked = bit; };
        group.box(0)->click();
        QCOMPARE(group.checked(), 0x10u);
        QCOMPARE(clicked, 0x10u);
        group.setChecked(0x20);
        QVERIFY(!group.box(0)->isChecked());
        QVERIFY(group.box(1)->isChecked());
    }

    void historyRules() {
        THistoryList history(20);
        history.add(QStringLiteral("ABC"));
        history.add(QStringLiteral("x"));
        history.add(QStringLiteral("abc"));
        QCOMPARE(history.entries(), QStringList({"abc", "x"}));
        for (int i = 0; i < 25; ++i) {
            history.add(QStringLiteral("e%1").arg(i));
        }
        QCOMPARE(history.entries().size(), 20);
        QCOMPARE(history.entries().first(), QStringLiteral("e24"));
        QCOMPARE(history.entries().last(), QStringLiteral("e5"));
        history.setMaxCount(3);
        QCOMPARE(history.entries(), QStringList({"e24", "e23", "e22"}));
        THistoryList none(0);
        QVERIFY(!none.add(QStringLiteral("a")));
    }

    void historyEditKeepsItsEntriesPerUser() {
        QWidget form;
        form.setObjectName(QStringLiteral("SelDevForm"));
        {
            auto* edit = new THistoryEdit(&form);
            edit->setObjectName(QStringLiteral("hstEditFN"));
            edit->setSaveValue(true);
            edit->setSaveHistory(true);
            QCOMPARE(edit->RegInfo().Key, QStringLiteral("Software\\Verdan\\SelDevForm"));
            edit->setEditText(QStringLiteral("first"));
            edit->addCurrentText();
            edit->setEditText(QStringLiteral("second"));
            edit->addCurrentText();
            delete edit;
        }
        auto* again = new THistoryEdit(&form);
        again->setObjectName(QStringLiteral("hstEditFN"));
        again->setSaveValue(true);
        again->setSaveHistory(true);
        QCOMPARE(again->history().entries(), QStringList({"second", "first"}));
        QCOMPARE(again->currentText(), QStringLiteral("second"));
    }

    void popupListSelectsWhatIsTyped() {
        TCompoundHistoryEdit edit;
        edit.AddHistoryStr(QStringLiteral("abd"));
        edit.AddHistoryStr(QStringLiteral("abc"));
        edit.show();
        edit.showList();
        QVERIFY(edit.isListVisible());
        QTest::keyClicks(edit.list(), QStringLiteral("ABD"));
        QCOMPARE(edit.lineEdit()->text(), QStringLiteral("ABD"));
        QCOMPARE(edit.list()->currentItem()->text(), QStringLiteral("abd"));
        QTest::keyClick(edit.list(), Qt::Key_Return);
        QVERIFY(!edit.isListVisible());
        QCOMPARE(edit.lineEdit()->text(), QStringLiteral("abd"));
        // With the list closed Ctrl+Down steps round the entries.
        QTest::keyClick(edit.lineEdit(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(edit.lineEdit()->text(), QStringLiteral("abc"));
        QTest::keyClick(edit.lineEdit(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(edit.lineEdit()->text(), QStringLiteral("abd"));
    }

    void numberEditKeysAndBounds() {
        QVERIFY(!numberEditAccepts(QLatin1Char('-'), false, true));
        QVERIFY(numberEditAccepts(QLatin1Char('-'), false, false));
        QVERIFY(!numberEditAccepts(QLatin1Char('a'), false, false));
        QVERIFY(numberEditAccepts(QLatin1Char('a'), true, true));
        QVERIFY(!numberEditAccepts(QLatin1Char('g'), true, true));

        TCNumberEdit edit;
        edit.setIsUnsigned(true);
        edit.lineEdit()->clear();
        QTest::keyClicks(edit.lineEdit(), QStringLiteral("-12"));
        QCOMPARE(edit.lineEdit()->text(), QStringLiteral("12"));
        edit.setMinValue(1);
        edit.setMaxValue(10);
        edit.setUseBounds(true);
        edit.setValue(50);
        QCOMPARE(edit.value(), 10);
        edit.setAllowHex(true);
        edit.setValue(255);
        QCOMPARE(edit.lineEdit()->text(), QStringLiteral("A"));
        QVERIFY(!edit.setTextValue("zz"));
        QVERIFY(edit.setTextValue("7"));
        QCOMPARE(edit.value(), 7);
    }

    void numberEditOutsideItsBoundsReportsAndShowsItsPage() {
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("first"));
        auto* page = new QWidget;
        auto* edit = new TCNumberEdit(page);
        tabs.addTab(page, QStringLiteral("second"));
        tabs.show();
        edit->setMinValue(1);
        edit->setMaxValue(5);
        edit->setUseBounds(true);
        edit->lineEdit()->setText(QStringLiteral("9"));
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<TMessageViewForm*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            shown = box->textLabel()->text();
            box->buttons().first()->click();
        });
        QVERIFY(!edit->validate());
        QCOMPARE(shown, QString::fromUtf8("Значение поля должно лежать между 1 и 5!"));
        QCOMPARE(tabs.currentIndex(), 1);
    }

    void dateTimeTextForms_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        const QDate day(2024, 3, 7);
        QTest::newRow("date") << int(TDateTimeKind::dtkDate) << QDateTime(day, QTime(13, 5, 9))
                              << "20240307000000";
        QTest::newRow("time") << int(TDateTimeKind::dtkTime) << QDateTime(day, QTime(13, 5, 9))
                              << "130509";
        QTest::newRow("midnight") << int(TDateTimeKind::dtkTime) << QDateTime(day, QTime(0, 0, 0))
                                  << "";
        QTest::newRow("hour 0, second 0")
            << int(TDateTimeKind::dtkTime) << QDateTime(day, QTime(0, 30, 0)) << "";
        QTest::newRow("hour 0, minute and second")
            << int(TDateTimeKind::dtkTime) << QDateTime(day, QTime(0, 30, 5)) << "003005";
    }
    void dateTimeTextForms() {
        QFETCH(int, kind);
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(dateTimeTextValue(TDateTimeKind(kind), value), text);
        if (!text.isEmpty()) {
            QDateTime back(QDate(2000, 1, 1), QTime(0, 0));
            QVERIFY(parseDateTimeTextValue(TDateTimeKind(kind), text, back));
            QCOMPARE(dateTimeTextValue(TDateTimeKind(kind), back), text);
        }
    }

    void autoGrayedPickerForNoTime() {
        TUXDateTimePicker picker;
        picker.setAutoGrayed(true);
        picker.setTime(0);
        QVERIFY(picker.grayed());
        QCOMPARE(picker.getTextValue(), TCString());
        const std::time_t day = 1709769600;  // 2024-03-07 00:00 UTC
        picker.setTime(day);
        QVERIFY(!picker.grayed());
        QCOMPARE(picker.getTextValue(), TCString("20240307000000"));
        QCOMPARE(picker.time(), day);
        QVERIFY(picker.setTextValue(""));
        QVERIFY(picker.grayed());
    }

    void dateTimeEditorRoundTrip() {
        TUXDatetimeEditor editor;
        const std::time_t moment = 1709816709;  // 2024-03-07 13:05:09 UTC
        editor.setTime(moment);
        QCOMPARE(editor.time(), moment);
        editor.setTime(0);
        QCOMPARE(editor.time(), moment);
    }

    void imageStripIsCutIntoMaskedSquares() {
        QImage strip(48, 16, QImage::Format_RGB32);
        strip.fill(Qt::magenta);
        strip.setPixelColor(20, 5, Qt::blue);
        const QList<QPixmap> images = cutImageStrip(strip);
        QCOMPARE(images.size(), 3);
        const QImage second = images[1].toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(second.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(second.pixel(4, 5)), 255);
        TResImageList missing;
        missing.BitmapFileName = QStringLiteral("toolbar.bmp");
        missing.load();
        QVERIFY(missing.images().isEmpty());
        QCOMPARE(TResImageList::defaultResourceName(missing.BitmapFileName),
                 QStringLiteral("BMP_toolbar"));
    }

    void emptyEditorIsNotFilledUnlessHidden() {
        QWidget form;
        auto* edit = new TCNumberEdit(&form);
        edit->lineEdit()->clear();
        QVERIFY(!edit->isFilled(false));
        edit->hide();
        QVERIFY(edit->isFilled(false));
    }

  private:
    TestHome home_;
};

QTEST_MAIN(EditorsTest)
#include "editors_test.moc"
