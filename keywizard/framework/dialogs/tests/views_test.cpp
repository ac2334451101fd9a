// The object views driven for real: a certificate shown for checking, signer tabs, the request
// review, the page view's buttons.
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include "dialogs/keyviewform.h"
#include "dialogs/objectviews.h"
#include "dialogs/viewrules.h"
#include "framework/translate.h"
#include "modalhelper.h"
#include "pkicore/crl.h"
#include "testhome.h"
#include "testpki.h"

namespace {

// A revocation list of the CA with `entries` serials (1, 2, ...).
TLyXCrl crlWithEntries(const testpki::Issued& ca, int entries) {
    // Sized once up front, because the list keeps pointers to the elements and a growing vector
    // would move them.
    std::vector<testpki::Issued> revoked(static_cast<std::size_t>(entries));
    std::vector<std::pair<const testpki::Issued*, int>> list;
    for (int i = 0; i < entries; ++i) {
        testpki::Issued& entry = revoked[static_cast<std::size_t>(i)];
        entry.cert.reset(X509_new());
        // Serials run from 0x100000 upwards, so 1000 entries end at 0x1003E7. All have the same
        // number of digits, so searching a page for one serial cannot hit part of another.
        ASN1_INTEGER_set(X509_get_serialNumber(entry.cert.get()), 0x100000 + i);
        list.emplace_back(&entry, -1);
    }
    const auto crl = testpki::makeCrl(ca, list);
    return TLyXCrl(crl.get());
}

}  // namespace

// Checks the printed text, the modal forms and the certificate view used without showing it. Modal
// calls block until a button or key closes the form, so their handlers are registered first; the
// values returned show which button counts as OK and which as cancel.
class ViewsTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(home_.enter()); }

    void eachPrintedObjectStartsItsOwnSheet() {
        const auto ca = testpki::makeCert({.commonName = "Test CA", .ca = true});
        const TLyX509 signature = testpki::makeCert({.commonName = "Петренко Петро"}, &ca).lyx();
        const TLyX509 agreement = testpki::makeCert({.commonName = "Іваненко Іван"}, &ca).lyx();
        QTextDocument printed;
        printed.setHtml(QString::fromStdString(printableHtml({&signature, &agreement})));
        // With this much room on a page, a second page can come only from a forced break between
        // the two objects.
        printed.setPageSize(QSizeF(2000, 4000));  // room for either on one sheet
        QCOMPARE(printed.pageCount(), 2);
        QVERIFY(printed.toPlainText().contains(QStringLiteral("Петренко Петро")));
        QVERIFY(printed.toPlainText().contains(QStringLiteral("Іваненко Іван")));
    }

    void certificateIsShownForChecking() {
        const auto ca = testpki::makeCert({.commonName = "Test CA", .ca = true});
        const TLyX509 holder = testpki::makeCert({.commonName = "Петренко Петро"}, &ca).lyx();
        whenModalShown([](QWidget* modal) {
            auto* form = qobject_cast<TCViewLyX509BaseForm*>(modal);
            QVERIFY(form != nullptr);
            // Only the start and the end of the title are compared; the text between them is left
            // open.
            QVERIFY(form->windowTitle().startsWith(QStringLiteral("Загрузка ")));
            QVERIFY(
                form->windowTitle().endsWith(QStringLiteral(", владелец - \"Петренко Петро\"")));
            QVERIFY(form->note()->isVisible());
            QVERIFY(form->viewer()->toPlainText().contains(QStringLiteral("Петренко Петро")));
            // Not signed by an attached certificate: one page, no tabs.
            QVERIFY(form->tabs() == nullptr);
            QVERIFY(form->button(2)->isVisible());
            QCOMPARE(form->button(2)->text(), QStringLiteral("Выполнить"));
            QCOMPARE(form->button(1)->text(), QStringLiteral("Прекратить"));
            // Button 2 ends the form with kModalOk, the value checkObject hands back.
            form->button(2)->click();
        });
        QCOMPARE(checkObject(holder, true, QStringLiteral("Загрузка")), kModalOk);
    }

    void signerGetsATabAndTheFrontTabIsCurrent() {
        const auto ca = testpki::makeCert({.commonName = "Test CA", .ca = true});
        TLyX509 holder = testpki::makeCert({.commonName = "Петренко Петро"}, &ca).lyx();
        // The signer is attached before setObject, which builds the tabs from what the object
        // holds at that moment.
        holder.attachSigner(ca.lyx());
        TCViewLyX509BaseForm form(nullptr);
        form.setObject(holder);
        QVERIFY(form.tabs() != nullptr);
        QCOMPARE(form.tabs()->count(), 2);
        QCOMPARE(form.tabs()->tabText(1), QStringLiteral("Издатель: \"Test CA\""));
        // The addresses are compared: the form refers to the caller's object instead of a copy, so
        // the object must outlive it. Here holder is declared before form and is therefore
        // destroyed after it.
        QCOMPARE(form.currentObject(), &holder);
        form.tabs()->setCurrentIndex(1);
        QVERIFY(form.currentObject() != nullptr);
        QCOMPARE(form.currentObject()->ownerName(), std::string("Test CA"));
    }

    void revocationListEntriesUpToTheLimitAreShownAtOnce() {
        const auto ca = testpki::makeCert({.commonName = "Test CA", .ca = true});
        // Exactly at the limit. Indexes start at 0, so the last of 1000 entries is number 999, and
        // the last of 1001 below is number 1000.
        const TLyXCrl atLimit = crlWithEntries(ca, 1000);
        const std::string lastSerial = atLimit.revokedSerial(999);
        TCViewLyX509BaseForm full(nullptr);
        full.setObject(atLimit);
        QVERIFY(full.keptPage().find(lastSerial) != std::string::npos);
        // An action keeps its own visible flag, so this can be checked without showing the form.
        QVERIFY(!full.crlElementsAction()->isVisible());

        const TLyXCrl overLimit = crlWithEntries(ca, 1001);
        TCViewLyX509BaseForm summary(nullptr);
        summary.setObject(overLimit);
        // One entry over the limit: the last serial is left out of the page, and the action that
        // adds the entries is offered.
        QVERIFY(summary.keptPage().find(overLimit.revokedSerial(1000)) == std::string::npos);
        QVERIFY(summary.crlElementsAction()->isVisible());
        QVERIFY(summary.crlElementsAction()->isEnabled());
        // The page is rebuilt within this call, so the last serial can be looked up right after
        // it. The action is then disabled, as everything is already shown.
        summary.crlElementsAction()->trigger();
        QVERIFY(summary.keptPage().find(overLimit.revokedSerial(1000)) != std::string::npos);
        QVERIFY(!summary.crlElementsAction()->isEnabled());
    }

    void reviewWithoutRequestsShowsNothing() {
        // A window shown here would block the test: nothing answers it.
        QCOMPARE(reviewRequests(std::vector<const TLyX509Base*>{}, QStringLiteral("Запросы")),
                 kModalCancel);
    }

    void reviewShowsEveryRequestAndCanBeStopped() {
        const TLyX509 first = testpki::makeCert({.commonName = "Перший"}).lyx();
        const TLyX509 second = testpki::makeCert({.commonName = "Другий"}).lyx();
        whenModalShown([](QWidget* modal) {
            auto* form = qobject_cast<TKeyRegFormEx*>(modal);
            QVERIFY(form != nullptr);
            QCOMPARE(form->windowTitle(), QStringLiteral("Запросы"));
            QVERIFY(form->tabs() != nullptr);
            QCOMPARE(form->tabs()->count(), 2);
            // Tabs are numbered from 0, so tab 1 belongs to the second request.
            QVERIFY(
                form->tabs()->tabText(1).startsWith(QStringLiteral("Запрос на сертификат ключа")));
            QVERIFY(form->tabs()->tabText(1).endsWith(QStringLiteral("\"Другий\"")));
            // One click on button 1 ends the whole review as cancelled, although the second tab
            // was never opened.
            form->button(1)->click();
        });
        QCOMPARE(reviewRequests({&first, &second}, QStringLiteral("Запросы")), kModalCancel);
    }

    void pageInCloseModeShowsOnlyClose() {
        whenModalShown([](QWidget* modal) {
            auto* form = qobject_cast<TKeyViewFormEx*>(modal);
            QVERIFY(form != nullptr);
            QVERIFY(form->viewer()->toPlainText().contains(QStringLiteral("Состояние")));
            // Buttons 2 to 4 are hidden in this mode; button 1 remains and is also the default, so
            // Enter presses it.
            for (int number = 2; number <= 4; ++number) {
                QVERIFY(!form->button(number)->isVisible());
            }
            QCOMPARE(form->button(1)->text(), QStringLiteral("Закрыть"));
            QVERIFY(form->button(1)->isDefault());
            QTest::keyClick(form, Qt::Key_Escape);  // Esc answers as "Закрыть"
        });
        // Esc gives the same kModalCancel as the close button.
        QCOMPARE(showHtmlPage("<h1>Состояние</h1>", QStringLiteral("Запросы"), kViewModeClose),
                 kModalCancel);
    }

  private:
    TestHome home_;
};

QTEST_MAIN(ViewsTest)
#include "views_test.moc"
