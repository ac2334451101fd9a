// The file dialogs as the holder meets them: each default filter lists the files it names.
#include <QAbstractItemModel>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTest>

#include "dialogs/filedialogs.h"
#include "modalhelper.h"
#include "testhome.h"

namespace {

// The step's chain-first filter, as the wizard passes it.
const char kChainFilter[] =
    "Файлы цепочек сертификатов(p7b)|*.p7b|Файлы сертификатов(crt)|*.crt|Файлы "
    "сертификатов(cer)|*.cer|Все файлы|*.*";

// Reads the rows the dialog itself shows, under the view's current root, so a file hidden by the
// filter is missing from the result. The view is found by its object name, which exists only in
// Qt's own widget dialog; when it is not found the list is empty. Sorting makes the result
// independent of the view's order.
QStringList listedFiles(QFileDialog* dialog) {
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (view == nullptr) {
        return names;
    }
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        names << model->index(row, 0, view->rootIndex()).data().toString();
    }
    names.sort();
    return names;
}

}  // namespace

// Checks the filter text twice: as the strings Qt gets, and by the files a real dialog lists with
// them.
class FileDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(home_.enter()); }

    void nameFiltersCarryTheirPatterns_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("bracketed word")
            << QString("Файлы цепочек(p7b)|*.p7b") << QStringList{"Файлы цепочек (*.p7b)"};
        // Brackets that already hold the pattern are kept once, not doubled, while a bracketed
        // word such as p7b above is replaced by the pattern after the bar.
        QTest::newRow("bracketed pattern")
            << QString("Файлы (*.crt)|*.crt") << QStringList{"Файлы (*.crt)"};
        // A plain * also matches names without a dot, such as the readme file used below.
        QTest::newRow("bare name, all files")
            << QString("Все файлы|*.*") << QStringList{"Все файлы (*)"};
        // Semicolons turn into spaces, which is how Qt separates the patterns of one name filter.
        QTest::newRow("several patterns")
            << QString("Сертификаты|*.crt;*.cer") << QStringList{"Сертификаты (*.crt *.cer)"};
    }
    void nameFiltersCarryTheirPatterns() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(qtNameFilters(filter), expected);
    }

    void eachFilterListsTheFilesItNames() {
        const QString folder = home_.filePath(QStringLiteral("issued"));
        QVERIFY(QDir().mkpath(folder));
        // The name without an extension shows up only under the all-files filter.
        for (const char* name : {"due.p7b", "due_ka.p7b", "due.crt", "readme"}) {
            QFile file(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QStringList p7b, crt, all;
        // The handler has to be in place before openFileDialog is called, because that call
        // returns only once the dialog is closed.
        whenModalShown([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            const QStringList filters = dialog->nameFilters();
            // The folder is read in the background, so the check polls. The expected counts 2, 1
            // and 4 differ, so each wait also proves that the newly selected filter has taken
            // effect.
            QTRY_COMPARE(listedFiles(dialog).size(), 2);
            p7b = listedFiles(dialog);
            dialog->selectNameFilter(filters.at(1));
            QTRY_COMPARE(listedFiles(dialog).size(), 1);
            crt = listedFiles(dialog);
            dialog->selectNameFilter(filters.last());
            QTRY_COMPARE(listedFiles(dialog).size(), 4);
            all = listedFiles(dialog);
            // Rejecting ends the modal call, which then returns false.
            dialog->reject();
        });
        QString path = folder + QStringLiteral("/due.p7b");
        QVERIFY(!openFileDialog(path, "Загрузка сертификата", kChainFilter, "p7b"));
        QCOMPARE(p7b, (QStringList{"due.p7b", "due_ka.p7b"}));
        QCOMPARE(crt, QStringList{"due.crt"});
        QCOMPARE(all, (QStringList{"due.crt", "due.p7b", "due_ka.p7b", "readme"}));
    }

  private:
    TestHome home_;
};

QTEST_MAIN(FileDialogsTest)
#include "file_dialogs_test.moc"
