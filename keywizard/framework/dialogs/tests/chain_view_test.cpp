// The chain window driven for real: a whole chain, a broken one, a ".p7b" file read as a chain.
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include "components/advancedlistview.h"
#include "dialogs/chainview.h"
#include "dialogs/chainviewform.h"
#include "dialogs/modalresults.h"
#include "framework/messageview.h"
#include "modalhelper.h"
#include "pkicore/certchain.h"
#include "testhome.h"
#include "testpki.h"

namespace {

struct TwoLevels {
    testpki::Issued ca =
        testpki::makeCert({.commonName = "Test CA", .subjectSerial = "CA-01", .ca = true});
    testpki::Issued holder =
        testpki::makeCert({.commonName = "Іваненко Іван", .subjectSerial = "UA-7"}, &ca);
};

}  // namespace

class ChainViewTest : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase() { QVERIFY(home_.enter()); }

    void wholeChainIsConfirmed() {
        TwoLevels pki;
        TCXCertsChain chain;
        chain.addCopy(pki.holder.lyx());
        chain.addCopy(pki.ca.lyx());
        whenModalShown([](QWidget* modal) {
            auto* form = qobject_cast<TChainViewForm*>(modal);
            QVERIFY(form != nullptr);
            QCOMPARE(form->list()->topLevelItemCount(), 2);
            QVERIFY(form->windowTitle().endsWith(QStringLiteral("\"Іваненко Іван\"")));
            // The holder is selected: its path to the root is the tree.
            QCOMPARE(form->selectedCertificate()->ownerName(), std::string("Іваненко Іван"));
            QTreeWidgetItem* root = form->tree()->topLevelItem(0);
            QVERIFY(root != nullptr);
            QCOMPARE(root->childCount(), 1);
            QCOMPARE(root->child(0)->text(0), QStringLiteral("Test CA"));
            QCOMPARE(root->child(0)->childCount(), 0);
            QVERIFY(form->viewer()->toPlainText().contains(QStringLiteral("Іваненко")));
            QVERIFY(!form->actLoad->isVisible());
            QVERIFY(form->actOk->isEnabled());
            form->actOk->trigger();
        });
        QVERIFY(showCertChain(chain, true));
        QCOMPARE(chain.count(), 2);
    }

    void brokenChainIsReportedAndStaysOpen() {
        TwoLevels pki;
        TCXCertsChain chain;
        chain.addCopy(pki.holder.lyx());
        QString reported;
        whenModalShown([&reported](QWidget* modal) {
            auto* form = qobject_cast<TChainViewForm*>(modal);
            QVERIFY(form != nullptr);
            whenModalShown(
                [&reported, form](QWidget* box) {
                    auto* message = qobject_cast<TMessageViewForm*>(box);
                    QVERIFY(message != nullptr);
                    reported = message->textLabel()->text();
                    message->done(1);
                    QTimer::singleShot(0, form, [form] {
                        QVERIFY(form->isVisible());
                        form->actCancel->trigger();
                    });
                },
                form);
            form->actOk->trigger();
        });
        QVERIFY(!showCertChain(chain, true));
        QVERIFY2(reported.contains(QStringLiteral("Проверка 1-того сертификата цепочки")),
                 qPrintable(reported));
    }

    void selfSignedCertificateHasAOneNodeTree() {
        TwoLevels pki;
        TCXCertsChain chain;
        chain.addCopy(pki.ca.lyx());
        TChainViewForm form(nullptr, chain, false);
        QCOMPARE(form.tree()->topLevelItemCount(), 1);
        QCOMPARE(form.tree()->topLevelItem(0)->childCount(), 0);
    }

    void confirmationToolBarHasNoSeparatorsSideBySide() {
        TCXCertsChain chain;
        TChainViewForm form(nullptr, chain, true);
        bool previousWasSeparator = false;
        for (QAction* action : form.toolBar()->actions()) {
            if (!action->isVisible() && !action->isSeparator()) {
                continue;
            }
            QVERIFY(!(previousWasSeparator && action->isSeparator()));
            previousWasSeparator = action->isSeparator();
        }
        QVERIFY(!form.actOk->isEnabled());
    }

    void p7bFileIsReadAsAChain() {
        TwoLevels pki;
        TLyX509List bundle;
        bundle.addCopy(pki.ca.lyx());
        bundle.addCopy(pki.holder.lyx());
        const QString file = home_.filePath(QStringLiteral("issued.P7B"));
        QCOMPARE(bundle.writeP7(file.toStdString(), false), kResultOk);

        TCXCertsChain chain;
        whenModalShown([file](QWidget* modal) {
            auto* form = qobject_cast<TChainViewForm*>(modal);
            QVERIFY(form != nullptr);
            // An empty chain: only "Добавить посертификатно" of the chain actions is on.
            QCOMPARE(form->list()->topLevelItemCount(), 0);
            QVERIFY(form->actAdd->isEnabled());
            QVERIFY(!form->actSave->isEnabled());
            QVERIFY(!form->actVerify->isEnabled());
            whenModalShown(
                [file](QWidget* dialog) {
                    auto* chooser = qobject_cast<QFileDialog*>(dialog);
                    QVERIFY(chooser != nullptr);
                    chooser->selectFile(file);
                    QMetaObject::invokeMethod(chooser, "accept");
                },
                form);
            form->actLoad->trigger();
            QCOMPARE(form->list()->topLevelItemCount(), 2);
            QCOMPARE(form->selectedCertificate()->ownerName(), std::string("Іваненко Іван"));
            QVERIFY(form->windowTitle().contains(QStringLiteral("Іваненко Іван")));
            QVERIFY(!form->actAdd->isEnabled());
            form->actCancel->trigger();
        });
        QVERIFY(!showCertChain(chain, false));
        QCOMPARE(chain.count(), 2);
        QVERIFY(chain.getFirst() != nullptr);
        QCOMPARE(chain.getFirst()->ownerName(), std::string("Іваненко Іван"));
        int failing = -1;
        QVERIFY(isSuccessCode(chain.verify(failing)));
    }

  private:
    TestHome home_;
};

QTEST_MAIN(ChainViewTest)
#include "chain_view_test.moc"
