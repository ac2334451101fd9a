#include "dialogs/keyviewform.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/htmlviewer.h"
#include "dialogs/modalresults.h"
#include "dialogs/viewrules.h"
#include "framework/compstorage.h"
#include "framework/formtranslator.h"
#include "framework/translate.h"
#include "pkicore/crl.h"
#include "pkicore/revreq.h"
#include "pkicore/x509.h"

namespace {

constexpr int kScreenPageReserve = 16384;
constexpr int kPrintPageReserve = 32768;
const char* const kObjectProperty = "lyxObject";

TCString objectPage(const TLyX509Base& object, int forPrint) {
    TCString html;
    html.reserve(forPrint != 0 ? kPrintPageReserve : kScreenPageReserve);
    object.htmlDescription(html, forPrint);
    return html;
}

}  // namespace

TKeyViewFormEx::TKeyViewFormEx(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("KeyViewFormEx"));
    setWindowTitle(vdnTranslateStringW("Просмотр"));
    resize(760, 560);
    auto* layout = new QVBoxLayout(this);
    lbl1_ = new QLabel(this);
    lbl1_->setAlignment(Qt::AlignCenter);
    lbl1_->setWordWrap(true);
    lbl1_->setStyleSheet(QStringLiteral("QLabel { color: navy; font-weight: bold; }"));
    lbl1_->hide();
    layout->addWidget(lbl1_);

    body_ = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    htmlLite1_ = makeHtmlViewer(body_);
    bodyLayout->addWidget(htmlLite1_);
    layout->addWidget(body_, 1);

    PrintAction_ = new QAction(vdnTranslateStringW("Печатать"), this);
    SaveHTMLAction_ = new QAction(vdnTranslateStringW("Сохранить в HTML"), this);
    connect(PrintAction_, &QAction::triggered, this, [this] { printPage(); });
    connect(SaveHTMLAction_, &QAction::triggered, this, [this] { saveHtml(); });
    htmlLite1_->setContextMenuPolicy(Qt::ActionsContextMenu);
    htmlLite1_->addAction(PrintAction_);
    htmlLite1_->addAction(SaveHTMLAction_);

    auto* bottom = new QHBoxLayout;
    struct ButtonSpec {
        const char* caption;
        int result;
    };
    const ButtonSpec specs[] = {{TR_NOOP("Закрыть"), kModalCancel},
                                {TR_NOOP("Продолжить"), kModalOk},
                                {TR_NOOP("Продолжить"), kModalOk},
                                {TR_NOOP("Выполнить"), kModalOk}};
    for (const auto& spec : specs) {
        auto* button = new QPushButton(vdnTranslateStringW(spec.caption), this);
        const int result = spec.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons_.push_back(button);
    }
    for (QAction* action : {PrintAction_, SaveHTMLAction_}) {
        auto* button = new QPushButton(action->text(), this);
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        buttons_.push_back(button);
    }
    bottom->addWidget(buttons_[4]);
    bottom->addWidget(buttons_[5]);
    bottom->addStretch();
    for (int i : {3, 1, 2, 0}) {
        bottom->addWidget(buttons_[static_cast<std::size_t>(i)]);
    }
    layout->addLayout(bottom);
    setButtonMode(kViewModeClose);

    storage_ = new TCCompStorage(this);
    storage_->RegKey = QStringLiteral("Software\\Verdan\\LX509");
    storage_->StorePosition = true;
    translator_ = new TCFormTranslator(this);
    translator_->setPropsToChange(QStringLiteral("Caption,Hint,Items"));
}

QPushButton* TKeyViewFormEx::button(int number) const {
    return buttons_.at(static_cast<std::size_t>(number - 1));
}

void TKeyViewFormEx::showPage(const TCString& html) {
    keptPage_ = html;
    htmlLite1_->setHtml(QString::fromUtf8(html));
}

void TKeyViewFormEx::setButtonMode(int mode) {
    for (int i = 0; i < 4; ++i) {
        buttons_[static_cast<std::size_t>(i)]->hide();
        buttons_[static_cast<std::size_t>(i)]->setDefault(false);
    }
    QPushButton* close = buttons_[0];
    if (mode == kViewModeConfirm) {
        QPushButton* run = buttons_[1];
        run->setText(vdnTranslateStringW("Выполнить"));
        run->setDefault(true);
        run->show();
        close->setText(vdnTranslateStringW("Прекратить"));
    } else {
        close->setText(vdnTranslateStringW("Закрыть"));
        close->setDefault(true);
    }
    close->show();
}

void TKeyViewFormEx::showNote(const QString& text) {
    lbl1_->setText(text);
    lbl1_->show();
}

void TKeyViewFormEx::printPage() {
    QPrinter printer;
    if (runPrintDialog(printer, this, 0)) {
        printHtmlPage(keptPage_, printer);
    }
}

void TKeyViewFormEx::saveHtml() {
    saveHtmlPages({keptPage_}, this);
}

TCViewLyX509BaseForm::TCViewLyX509BaseForm(QWidget* owner) : TKeyViewFormEx(owner) {
    setObjectName(QStringLiteral("ViewLyX509BaseForm"));
    actViewCRLElements_ = new QAction(vdnTranslateStringW("Показать список элементов"), this);
    actViewCRLElements_->setToolTip(vdnTranslateStringW("Показать список элементов"));
    actViewCRLElements_->setStatusTip(vdnTranslateStringW("Показать список элементов отзыва "));
    actViewCRLElements_->setVisible(false);
    connect(actViewCRLElements_, &QAction::triggered, this, [this] { showCrlElements(); });
    htmlLite1_->addAction(actViewCRLElements_);
}

void TCViewLyX509BaseForm::setObject(const TLyX509Base& object) {
    mainObject_ = &object;
    htmlLite1_->setProperty(kObjectProperty, QVariant::fromValue(quintptr(&object)));
    const auto* crl = dynamic_cast<const TLyXCrl*>(&object);
    if (crl != nullptr && crl->numRev() <= kCrlFullViewLimit) {
        TCString html;
        html.reserve(static_cast<std::size_t>(crl->numRev()) * 100 + kScreenPageReserve);
        crl->htmlView(html, false);
        showPage(html);
        actViewCRLElements_->setVisible(false);
    } else {
        showPage(objectPage(object, 0));
        actViewCRLElements_->setVisible(crl != nullptr);
        actViewCRLElements_->setEnabled(crl != nullptr);
    }
    if (ts1_ != nullptr) {
        pgc1_->setTabText(0, QString::fromUtf8(objectTabTitle(object)));
    }
    tabTitle_ = QString::fromUtf8(objectTabTitle(object));

    if (const auto* revocation = dynamic_cast<const TLyXRevReq*>(&object)) {
        if (const TLyX509* revoked = revocation->revokedCert(false)) {
            addObjectTab(*revoked,
                         vdnTranslateStringW("Отзываемый сертификат, владелец-") +
                             QLatin1Char('"') + QString::fromUtf8(revoked->ownerName()) +
                             QLatin1Char('"'),
                         -1);
        }
    }
    if (object.isSigned()) {
        for (int i = 0; i < object.signerCount(); ++i) {
            const TLyX509* signer = object.signer(i);
            if (signer == nullptr) {
                break;
            }
            addObjectTab(*signer, QString::fromUtf8(signerTabTitle(object.getClass(), *signer)),
                         -1);
        }
    }
}

void TCViewLyX509BaseForm::addObjectTab(const TLyX509Base& object, const QString& title,
                                        int pageIndex) {
    if (pgc1_ == nullptr) {
        pgc1_ = new QTabWidget(body_);
        // Whole titles: the form widens for them, and scrolls them when the screen is too narrow.
        pgc1_->setElideMode(Qt::ElideNone);
        pgc1_->setUsesScrollButtons(true);
        ts1_ = new QWidget(pgc1_);
        auto* ts1Layout = new QVBoxLayout(ts1_);
        ts1Layout->setContentsMargins(0, 0, 0, 0);
        body_->layout()->removeWidget(htmlLite1_);
        htmlLite1_->setParent(ts1_);
        ts1Layout->addWidget(htmlLite1_);
        pgc1_->addTab(ts1_, tabTitle_.isEmpty() ? vdnTranslateStringW("Объект") : tabTitle_);
        body_->layout()->addWidget(pgc1_);
        pgc1_->setCurrentIndex(0);
    }
    auto* sheet = new QWidget(pgc1_);
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    QTextBrowser* viewer = cloneHtmlViewer(*htmlLite1_, sheet);
    viewer->setProperty(kObjectProperty, QVariant::fromValue(quintptr(&object)));
    viewer->setHtml(QString::fromUtf8(objectPage(object, 0)));
    sheetLayout->addWidget(viewer);
    sheet->setProperty(kObjectProperty, QVariant::fromValue(quintptr(&object)));
    if (pageIndex >= 0) {
        pgc1_->insertTab(pageIndex, sheet, title);
    } else {
        pgc1_->addTab(sheet, title);
    }
    widenForTabTitles();
}

void TCViewLyX509BaseForm::widenForTabTitles() {
    const QScreen* screen = QApplication::primaryScreen();
    const int widest = screen != nullptr ? screen->availableGeometry().width() * 9 / 10 : width();
    constexpr int kFormMargins = 48;  // the form's and the tab frame's margins
    const int needed = pgc1_->tabBar()->sizeHint().width() + kFormMargins;
    if (needed > width()) {
        resize(std::min(needed, std::max(widest, width())), height());
    }
}

const TLyX509Base* TCViewLyX509BaseForm::currentObject() const {
    if (pgc1_ == nullptr) {
        return mainObject_;
    }
    QWidget* front = pgc1_->currentWidget();
    if (front == ts1_) {
        return mainObject_;
    }
    return reinterpret_cast<const TLyX509Base*>(front->property(kObjectProperty).value<quintptr>());
}

void TCViewLyX509BaseForm::printPage() {
    const TLyX509Base* object = currentObject();
    if (object == nullptr) {
        TKeyViewFormEx::printPage();
        return;
    }
    QPrinter printer;
    if (runPrintDialog(printer, this, 0)) {
        printHtmlPage(objectPage(*object, 1), printer);
    }
}

void TCViewLyX509BaseForm::saveHtml() {
    const TLyX509Base* object = currentObject();
    if (object == nullptr) {
        TKeyViewFormEx::saveHtml();
        return;
    }
    saveHtmlPages({objectPage(*object, 1)}, this);
}

void TCViewLyX509BaseForm::showCrlElements() {
    const auto* crl = dynamic_cast<const TLyXCrl*>(mainObject_);
    if (crl == nullptr) {
        return;
    }
    TCString html;
    html.reserve(static_cast<std::size_t>(crl->numRev()) * 100 + kScreenPageReserve);
    crl->htmlView(html, false);
    showPage(html);
    actViewCRLElements_->setEnabled(false);
}

TKeyRegFormEx::TKeyRegFormEx(QWidget* owner) : TCViewLyX509BaseForm(owner) {
    setObjectName(QStringLiteral("KeyRegFormEx"));
    setWindowTitle(vdnTranslateStringW("Регистрация сертификата"));
    setMinimumSize(716, 518);
}

void TKeyViewFormEx::reject() {
    done(kModalCancel);
}
