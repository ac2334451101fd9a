// The editors built from edit entries: the editors box, the tree edit box and the check control.
#include <QCheckBox>
#include <QTest>

#include "components/boolbox.h"
#include "components/checkcontrol.h"
#include "components/compoundhistoryedit.h"
#include "components/datetimepicker.h"
#include "components/editorsbox.h"
#include "components/numberedit.h"
#include "components/simpleeditors.h"
#include "components/treeeditbox.h"
#include "testhome.h"

namespace {

struct TypedEntry {
    TCXEditType type;
    const char* editorClass;
    const char* value;
};

// One entry of every type, with a value its editor keeps as it is.
const TypedEntry kEveryType[] = {
    {TCXEditType::xetNumber, "TCNumberEdit", "42"},
    {TCXEditType::xetBool, "TCBoolBox", "TRUE"},
    {TCXEditType::xetFileName, "TCFileNameEdit", "/tmp/key.pem"},
    {TCXEditType::xetDateTimePicker, "TUXDateTimePicker", "20260131000000"},
    {TCXEditType::xetDateTimeEdit, "TUXDatetimeEditor", "20260131123456"},
    {TCXEditType::xetText, "TCompoundEdit", "текст"},
    {TCXEditType::xetFlags, "TCDescriptedFlagsBox", "0x0"},
};

TCXEditsList entriesOfEveryType() {
    TCXEditsList list;
    for (const TypedEntry& typed : kEveryType) {
        list.add(typed.editorClass, typed.editorClass, typed.type, typed.value);
    }
    return list;
}

}  // namespace

class EntryEditorsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() {
        QVERIFY(home_.enter());
        qputenv("TZ", "UTC");
    }

    void editorsBoxBuildsTheEditorOfEachTypeWithItsValue() {
        TCXEditsList list = entriesOfEveryType();
        TCEditorsBox box;
        QVERIFY(box.setEntries(list));
        QCOMPARE(box.editors().links().size(), std::size(kEveryType));
        for (const TypedEntry& typed : kEveryType) {
            TCompoundEdit* editor = box.editorOf(typed.editorClass);
            QVERIFY2(editor != nullptr, typed.editorClass);
            QCOMPARE(editor->metaObject()->className(), typed.editorClass);
            QCOMPARE(editor->getTextValue(), TCString(typed.value));
        }
        qobject_cast<TCNumberEdit*>(box.editorOf("TCNumberEdit"))->setValue(7);
        box.storeValues();
        QCOMPARE(list.find("TCNumberEdit")->value, TCString("7"));
        QCOMPARE(list.find("TCBoolBox")->value, TCString("TRUE"));
    }

    void valuesTravelThroughTheCallbacks() {
        TCXEditsList list;
        list.add("name", "Имя", TCXEditType::xetText, "stored");
        list.add("custom", "Своё", TCXEditType::xetText);
        TCEditorsBox box;
        box.OnSetEditorValue = [](TCEditorsBox*, TCXEditsEntry& entry, TCString& value) {
            value = entry.name == "name" ? "name:" + value : "1.2.643";
        };
        box.OnGetEditorValue = [](TCEditorsBox*, TCXEditsEntry&, TCString& value) { value += "!"; };
        box.OnCreateEditor = [](TCEditorsBox*, TCXEditsEntry& entry) -> TCompoundEdit* {
            return entry.name == "custom" ? new TCOIDEdit : nullptr;
        };
        QVERIFY(box.setEntries(list));
        QCOMPARE(box.editorOf("name")->getTextValue(), TCString("name:stored"));
        QVERIFY(qobject_cast<TCOIDEdit*>(box.editorOf("custom")) != nullptr);
        QCOMPARE(box.editorOf("custom")->getTextValue(), TCString("1.2.643"));
        box.storeValues();
        QCOMPARE(list.find("name")->value, TCString("name:stored!"));
    }

    void refusedValueIsReported() {
        TCXEditsList list;
        list.add("flag", "Флаг", TCXEditType::xetBool, "возможно");
        TCEditorsBox box;
        QVERIFY(!box.setEntries(list));
    }

    void readOnlyReachesEveryEditorBeforeAndAfterBuilding() {
        TCXEditsList list = entriesOfEveryType();
        TCEditorsBox box;
        box.setReadOnly(true);
        QVERIFY(box.setEntries(list));
        for (const auto& link : box.editors().links()) {
            QVERIFY2(!link.editor->isEnabled(), link.entry->name.c_str());
        }
        box.setReadOnly(false);
        for (const auto& link : box.editors().links()) {
            QVERIFY2(link.editor->isEnabled(), link.entry->name.c_str());
        }
    }

    void mustBeFilledEntriesDecideIsFilled() {
        TCXEditsList list;
        list.add("optional", "Необязательное", TCXEditType::xetText);
        list.add("required", "Обязательное", TCXEditType::xetText, {}, true);
        TCEditorsBox box;
        QVERIFY(box.setEntries(list));
        QVERIFY(!box.isFilled(false));
        box.editorOf("required")->setTextValue("  x ");
        QVERIFY(box.isFilled(false));
    }

    void savedValuesComeBackAsHistoryOfANewBox() {
        TCXEditsList list;
        list.add("host", "Адрес", TCXEditType::xetText, "ca.example");
        {
            TCEditorsBox box;
            box.SaveValues = true;
            box.HistoryPrefix = QStringLiteral("Editors_");
            QVERIFY(box.setEntries(list));
            box.storeValues();
        }
        TCEditorsBox box;
        box.SaveValues = true;
        box.HistoryPrefix = QStringLiteral("Editors_");
        QVERIFY(box.setEntries(list));
        auto* edit = qobject_cast<TCompoundHistoryEdit*>(box.editorOf("host"));
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->RegInfo().ValueName, QStringLiteral("Editors_host"));
        QCOMPARE(edit->Items(), QStringList{QStringLiteral("ca.example")});
    }

    void treeShowsSubEntriesUnderTheirBranch() {
        TCXEditsList list;
        TCXEditsEntry& server = list.add("server", "Сервер", TCXEditType::xetText);
        server.subEntries.add("host", "Адрес", TCXEditType::xetText, "localhost");
        server.subEntries.add("port", "Порт", TCXEditType::xetNumber, "443");
        list.add("timeout", "Ожидание", TCXEditType::xetNumber, "30");
        TCTreeEditBox tree;
        QVERIFY(tree.setEntries(list));
        QCOMPARE(tree.topLevelItemCount(), 2);
        QTreeWidgetItem* branch = tree.topLevelItem(0);
        QCOMPARE(branch->text(0), QStringLiteral("Сервер"));
        QCOMPARE(branch->childCount(), 2);
        QVERIFY(tree.itemWidget(branch, 1) == nullptr);
        QCOMPARE(tree.itemWidget(branch->child(1), 1), tree.editorOf("port"));
        QCOMPARE(tree.editorOf("port")->getTextValue(), TCString("443"));
        // Branches have no editor; the leaves at every depth do.
        QCOMPARE(tree.editors().links().size(), std::size_t(3));
        tree.setReadOnly(true);
        QVERIFY(!tree.editorOf("host")->isEnabled());
        tree.setReadOnly(false);
        tree.editorOf("host")->setTextValue("pki.example");
        tree.storeValues();
        QCOMPARE(server.subEntries.find("host")->value, TCString("pki.example"));
    }

    void checkControlEnablesItsEditorWhileChecked() {
        TCCheckControl control(nullptr, TCXEditType::xetNumber);
        control.setCaption(QStringLiteral("Срок"));
        control.Flag = 4;
        QVERIFY(qobject_cast<TCNumberEdit*>(control.editor()) != nullptr);
        QVERIFY(!control.editor()->isEnabled());
        int clickedFlag = -1;
        control.OnChkClick = [&](TCCheckControl*, int flag) { clickedFlag = flag; };
        control.findChild<QCheckBox*>()->click();
        QVERIFY(control.checked());
        QCOMPARE(clickedFlag, 4);
        QVERIFY(control.editor()->isEnabled());
        control.setReadOnly(true);
        QVERIFY(!control.editor()->isEnabled());
        control.setReadOnly(false);
        QVERIFY(control.setText(QStringLiteral("12")));
        control.setType(TCXEditType::xetText);
        QCOMPARE(control.text(), QStringLiteral("12"));
        QVERIFY(control.editor()->isEnabled());
    }

    void checkControlReportsMustBeFilledOnlyWhileChecked() {
        TCCheckControl control;
        control.MustBeFilled = true;
        QVERIFY(control.isFilled(false));
        control.setChecked(true);
        QVERIFY(!control.isFilled(false));
        control.setText(QStringLiteral("значение"));
        QVERIFY(control.isFilled(false));
    }

  private:
    TestHome home_;
};

QTEST_MAIN(EntryEditorsTest)
#include "entryeditors_test.moc"
