// Renders each dialog and view of the shared dialogs into PNG files:
//   kw_dialogs_screenshots <folder> <language number>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include "baselib/passwords.h"
#include "baselib/translation.h"
#include "components/flagsbox.h"
#include "components/historyedit.h"
#include "dialogs/chainviewform.h"
#include "dialogs/deviceoptions.h"
#include "dialogs/filedialogs.h"
#include "dialogs/keyviewform.h"
#include "dialogs/passworddialog.h"
#include "dialogs/promptdialog.h"
#include "dialogs/promptframe.h"
#include "dialogs/seldevform.h"
#include "dialogs/viewrules.h"
#include "framework/guistyle.h"
#include "framework/qttranslations.h"
#include "framework/translate.h"
#include "pkicore/certchain.h"
#include "screenshots.h"
#include "testpki.h"

// Builds each dialog with sample data, brings it into the state to be pictured and passes it to a
// TCScreenshots object made from the two arguments. Style, password limits and device options are
// set first, because the dialogs created afterwards depend on them. The forms are not run modally,
// so nothing waits for an answer; only the file dialog at the end needs the event loop to run for
// a while before its picture is taken.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already removed the options it knows, such as -platform, from argc and
    // argv, so only the program's own arguments are counted here.
    if (argc < 3) {
        return 2;
    }
    TCScreenshots shots(argv[1], argv[2]);
    setGuiStyle(QStringLiteral("Light Sky Blue"), false);
    setPassMinMax(8, 32, "");
    setDeviceOptions(kDevOptHsmRead | kDevOptHsmWrite);

    // The template and the words put in place of %s are translated separately and then joined.
    TNctxLoadPaswordPrompt prompt(
        nullptr, QString::fromUtf8(tcs::format(vdnTranslateString("Загрузка контейнера %s"),
                                               vdnTranslateString("личных ключей"))));
    prompt.frame()->fillDeviceTypes();
    prompt.frame()->init("");
    prompt.frame()->setPath("/home/ivanenko/keys/ivanenko.pfx");
    prompt.passwordEdit()->setText(QStringLiteral("password"));
    shots.take(prompt, QStringLiteral("container_prompt"));
    // The open list is a widget of its own outside the prompt's picture, so takeScreen gets both.
    // The list is hidden again afterwards.
    prompt.frame()->typeBox()->showList();
    shots.takeScreen(prompt, *prompt.frame()->typeBox()->list(),
                     QStringLiteral("container_prompt_types"));
    prompt.frame()->typeBox()->hideList();

    TNctxLoadPaswordPrompt pathOnly(nullptr, vdnTranslateStringW("Запись"));
    pathOnly.frame()->fillDeviceTypes();
    pathOnly.show();
    // The password field is hidden only after the window is shown, so the picture has the shrunken
    // form.
    pathOnly.setPasswordVisible(false);
    shots.take(pathOnly, QStringLiteral("container_prompt_no_password"));

    TSelDevForm devices(nullptr, false);
    devices.fill({{"E:eToken 0123"}, {"E:eToken 4567"}});
    shots.take(devices, QStringLiteral("device_list"));

    TMakePasswordForm password(nullptr, vdnTranslateStringW("Смена пароля шифрования контейнера"));
    // Only the first field is filled. The texts are not equal, so the picture shows the save
    // button disabled.
    password.passwordEdit()->setText(QStringLiteral("12345678"));
    shots.take(password, QStringLiteral("new_password"));

    const auto ca =
        testpki::makeCert({.commonName = "Demo CA", .subjectSerial = "UA-CA-1", .ca = true});
    const auto holder = testpki::makeCert(
        {.commonName = "Іваненко Іван Іванович", .subjectSerial = "UA-1234567890"}, &ca);
    // A named object, because the view refers to it and does not copy it; it has to live as long
    // as the view. The attached signer gives the view its second tab.
    TLyX509 shown = holder.lyx();
    shown.attachSigner(ca.lyx());

    TCViewLyX509BaseForm view(nullptr);
    view.setObject(shown);
    view.setWindowTitle(vdnTranslateStringW("Загрузка") + ' ' +
                        QString::fromUtf8(checkObjectCaption(shown)));
    view.showNote(QStringLiteral(" \n") + view.windowTitle() + QStringLiteral(" \n"));
    view.setButtonMode(0);
    shots.take(view, QStringLiteral("check_certificate"));
    // The same form is pictured again with the issuer's tab, number 1, in front.
    view.tabs()->setCurrentIndex(1);
    shots.take(view, QStringLiteral("check_certificate_issuer"));

    const TLyX509 second = ca.lyx();
    TKeyRegFormEx review(nullptr);
    review.setButtonMode(0);
    review.setObject(holder.lyx());
    review.addObjectTab(second, QString::fromUtf8(requestTabTitle(second)), 1);
    review.setWindowTitle(vdnTranslateStringW("Регистрация сертификата"));
    shots.take(review, QStringLiteral("review_requests"));

    TKeyViewFormEx page(nullptr);
    page.setWindowTitle(vdnTranslateStringW("Просмотр"));
    page.showPage("<h3>Demo</h3><p>2 / 2</p>");
    page.setButtonMode(3);
    shots.take(page, QStringLiteral("html_page"));

    TCXCertsChain chain;
    chain.addCopy(holder.lyx());
    chain.addCopy(ca.lyx());
    // Both chain forms use the same chain, holder first and then issuer, and differ only in the
    // last argument.
    TChainViewForm confirm(nullptr, chain, true);
    shots.take(confirm, QStringLiteral("chain_confirm"));
    TChainViewForm browse(nullptr, chain, false);
    shots.take(browse, QStringLiteral("chain_view"));

    // Qt's own file dialog in the program's language, on a folder of issued chains.
    loadQtTranslations(getCurrentLanguageID());
    // The folder and its files are removed when this object goes out of scope at the end of main.
    QTemporaryDir issued;
    // With the first filter selected, due.rq7 is hidden and the two p7b files are listed.
    for (const char* name : {"due.p7b", "due_ka.p7b", "due.rq7"}) {
        QFile file(issued.filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
    }
    QFileDialog files(nullptr, vdnTranslateStringW("Загрузка цепочки сертификатов"));
    // A system dialog is not a Qt widget and could not be rendered; this option makes Qt draw its
    // own.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setFileMode(QFileDialog::ExistingFile);
    files.setNameFilters(
        qtNameFilters(vdnTranslateStringW("Файлы цепочек(*.p7b)|*.p7b|Все файлы|*.*")));
    files.setDirectory(issued.path());
    files.resize(720, 420);
    files.show();
    // The folder is read in the background.
    QElapsedTimer waited;
    waited.start();
    // Runs the event loop for a fixed two seconds, in passes of at most 50 ms, so that the file
    // list arrives and is painted. A plain sleep would not deliver those events.
    while (waited.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    shots.take(files, QStringLiteral("file_dialog"));
    return 0;
}
