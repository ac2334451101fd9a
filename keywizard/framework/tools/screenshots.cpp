// Renders each window and dialog of the framework and components into PNG files:
//   kw_screenshots <folder> <language number>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimer>

#include "baselib/logging.h"
#include "baselib/translation.h"
#include "components/boolbox.h"
#include "components/checkboxes.h"
#include "components/compoundhistoryedit.h"
#include "components/datetimepicker.h"
#include "components/diagnosticsdialog.h"
#include "components/eventview.h"
#include "components/historyedit.h"
#include "components/listdialogs.h"
#include "components/numberedit.h"
#include "framework/aboutform.h"
#include "framework/guistyle.h"
#include "framework/loggrabber.h"
#include "framework/messageview.h"
#include "framework/operationlog.h"
#include "framework/progressform.h"
#include "framework/translate.h"
#include "screenshots.h"

namespace {

// Gives the list, search and sort pictures their common rows. Only the headings are translated;
// the module names stay fixed, which lets main search for one of them in each language.
void fillList(TCAdvancedListView& view) {
    view.setColumnCount(3);
    view.setHeaderLabels(
        {vdnTranslateStringW("Модуль"), vdnTranslateStringW("Версия"), vdnTranslateStringW("Код")});
    view.setColumnWidth(0, 220);
    const char* rows[][3] = {{"keywizard", "0.1.0.0", "1"},
                             {"securelink", "0.1.0.0", "2"},
                             {"hsmproxy", "0.1.0.0", "3"}};
    for (const auto& row : rows) {
        // The view passed as parent takes ownership of the item and adds it as a row, so nothing
        // has to be deleted here.
        new QTreeWidgetItem(&view, {row[0], row[1], row[2]});
    }
    view.resize(480, 160);
}

}  // namespace

// Builds one window after another with sample content and hands each to shots.take under its own
// picture name. The application object comes first because widgets need it, and as the first local
// it is also destroyed after them.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Both arguments are read below, so a shorter command line ends with code 2 before anything is
    // rendered.
    if (argc < 3) {
        return 2;
    }
    TCScreenshots shots(argv[1], argv[2]);
    // Set before the first form is created, so that all the pictures are made after the style
    // call.
    setGuiStyle(QStringLiteral("Light Sky Blue"), false);
    QApplication::setApplicationDisplayName(QStringLiteral("Key Wizard"));

    TMessageViewForm question;
    // The Russian text is what is handed to the translation, so a changed letter here asks for a
    // different string.
    question.prepare(
        vdnTranslateStringW("Языковые изменения вступят в силу после перезагрузки программы!"),
        mkConfirmation,
        msgButton(MsgButton::Yes) | msgButton(MsgButton::No) | msgButton(MsgButton::Cancel));
    shots.take(question, QStringLiteral("message_question"));
    TMessageViewForm error;
    error.prepare(
        vdnTranslateStringW("Нарушена целостность описателя системы!"), mkError,
        msgButton(MsgButton::Abort) | msgButton(MsgButton::Retry) | msgButton(MsgButton::Ignore));
    shots.take(error, QStringLiteral("message_error"));

    TCStringList lines;
    lines.add(vdnTranslateString("Сервер") + TCString(": 200 OK"), 0);
    lines.add("register: 2 requests", 0);
    // The failing line is last: as messages_test.cpp shows for operationLogPicture, with flag 0 an
    // error code on the last line selects the error picture, while one further up does not.
    lines.add(vdnTranslateString("Нарушена целостность описателя системы!"),
              static_cast<std::intptr_t>(0xC0900003u));
    TLogGrabViewForm log;
    log.prepare(lines, 0, QString(), QString());
    shots.take(log, QStringLiteral("operation_log"));

    TCProgressForm progress;
    progress.showText(vdnTranslateStringW("Параметры вывода отладочной информации"));
    // Range and position are set in one call: 3 of 10, so the bar is drawn partly filled.
    progress.setProgress(QString(), 3, kProgressSetMaximum | kProgressSetPosition, 10);
    shots.take(progress, QStringLiteral("progress"));
    // showText has made the window visible, so it is hidden again before the next forms are taken.
    progress.hide();

    TNAboutForm about;
    // This date leaves the animation off in the test of the form; 1 April would turn it on and
    // change the picture.
    about.fill({}, QDate(2025, 5, 2));
    shots.take(about, QStringLiteral("about"));
    // The same form is used for both pictures, so the closed state has to be taken before this
    // toggle.
    about.toggleVersions();
    shots.take(about, QStringLiteral("about_versions"));

    TEventView events;
    // Set ahead of the first addText, so that the three rows are all added under the same mode.
    // They carry three different codes.
    events.RefreshMode = TEventViewerRefreshMode::evNone;
    events.addText(QStringLiteral("keywizard 0.1.0"), 0);
    events.addText(vdnTranslateStringW("Результат операции"), 0x80800001u);
    events.addText(vdnTranslateStringW("Нарушена целостность описателя системы!"), 0xC0900003u);
    events.resize(640, 140);
    shots.take(events, QStringLiteral("event_view"));

    TCAdvancedListView list;
    fillList(list);
    list.ColClick(0);
    // The text matches the securelink row. The search runs before the picture, and the dialogs
    // below take their state from the same view afterwards.
    list.SearchText(QStringLiteral("secure"), true, false, true);
    shots.take(list, QStringLiteral("list_view"));

    TCSearchDialog find(nullptr, false, QString());
    find.setFromView(list);
    shots.take(find, QStringLiteral("find_value"));
    TCSearchDialog findRecord(nullptr, true, QString());
    findRecord.setFromView(list);
    shots.take(findRecord, QStringLiteral("find_record"));
    // The dialog is built from the list itself, so the columns filled by fillList have to be there
    // already.
    TCSortDialog sort(list);
    shots.take(sort, QStringLiteral("sort"));

    // Both descriptors are registered before the dialog is built. The mask passed to it,
    // 0x80000000, has the bit of the second one and not that of the first.
    csAddDbgMaskDescriptor(0x1, "Сервер");
    csAddDbgMaskDescriptor(0x80000000u, "Диагностика");
    TCDiagnosticsDialog diagnostics(nullptr, 0x80000000u, 1);
    shots.take(diagnostics, QStringLiteral("diagnostics"));

    QWidget editors;
    editors.setWindowTitle(QStringLiteral("editors"));
    auto* form = new QFormLayout(&editors);
    // Editors are created without a parent; addRow places each in the layout of the editors
    // window, which then owns and deletes it.
    auto* flags = new TCFlagsBox;
    flags->AddItem(vdnTranslateStringW("Сервер"), 1);
    flags->AddItem(vdnTranslateStringW("Диагностика"), 2);
    flags->AddItem(vdnTranslateStringW("Ошибка"), 4);
    // The values are bits: 5 is 1 + 4, so the first and third items are checked and the second, 2,
    // is not.
    flags->setChecked(5);
    form->addRow(QStringLiteral("TCFlagsBox"), flags);
    form->addRow(QStringLiteral("TCBoolBox"), new TCBoolBox);
    auto* number = new TCNumberEdit;
    number->setValue(255);
    form->addRow(QStringLiteral("TCNumberEdit"), number);
    auto* date = new TUXDateTimePicker;
    // A fixed time, used for the next editor as well, keeps the pictures from changing with the
    // clock.
    date->setTime(1735689600);
    form->addRow(QStringLiteral("TUXDateTimePicker"), date);
    auto* dateTime = new TUXDatetimeEditor;
    dateTime->setTime(1735689600);
    form->addRow(QStringLiteral("TUXDatetimeEditor"), dateTime);
    auto* history = new THistoryEdit;
    history->addItems({QStringLiteral("C:/keys/user.pfx"), QStringLiteral("C:/keys/old.pfx")});
    form->addRow(QStringLiteral("THistoryEdit"), history);
    auto* compound = new TCompoundHistoryEdit;
    compound->setSaveHistory(true);
    compound->AddHistoryStr(QStringLiteral("token-1"));
    form->addRow(QStringLiteral("TCompoundHistoryEdit"), compound);
    auto* boxes = new TCheckBoxes;
    boxes->setTitle(vdnTranslateStringW("Диагностика"));
    // The trailing space belongs to the text looked up for translation, so trimming it would ask
    // for another string.
    boxes->setItems({vdnTranslateStringW("На экран "), vdnTranslateStringW("В файл журнала")});
    boxes->setChecked(1);
    form->addRow(QStringLiteral("TCheckBoxes"), boxes);
    // Taken after the last row is added, because the size hint grows with the rows; the width is
    // fixed at 460.
    editors.resize(460, editors.sizeHint().height());
    shots.take(editors, QStringLiteral("editors"));
    // The list is a widget of its own, so it is opened first and then rendered separately. Its box
    // belongs to the editors window, which lives until main returns.
    flags->showList();
    shots.take(*flags->list(), QStringLiteral("flags_list"));
    return 0;
}
