#include "dialogs/chainviewform.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <unordered_map>

#include "baselib/messages.h"
#include "components/advancedlistview.h"
#include "dialogs/chainview.h"
#include "dialogs/filedialogs.h"
#include "dialogs/htmlviewer.h"
#include "dialogs/modalresults.h"
#include "dialogs/viewrules.h"
#include "framework/aboutform.h"
#include "framework/compstorage.h"
#include "framework/formtranslator.h"
#include "framework/messageview.h"
#include "framework/tcolor.h"
#include "framework/translate.h"
#include "pkicore/certchain.h"

namespace {

constexpr int kCertificateRole = Qt::UserRole + 1;
constexpr int kSerialNumberNid = 105;
const char* const kChainFilter = TR_NOOP("Файлы цепочек(*.p7b)|*.p7b|Все файлы|*.*");

// A small certificate picture for each image of the page image list.
QIcon certificateIcon(int image) {
    static const std::unordered_map<int, QColor> colours = {
        {8, QColor(0x2e, 0x7d, 0x32)},  {9, QColor(0x15, 0x65, 0xc0)},
        {11, QColor(0x6a, 0x1b, 0x9a)}, {12, QColor(0x54, 0x6e, 0x7a)},
        {13, QColor(0xc6, 0x28, 0x28)}, {14, QColor(0xef, 0x6c, 0x00)}};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::white);
    painter.setPen(colours.at(image));
    painter.drawRoundedRect(1, 2, 14, 11, 2, 2);
    painter.setBrush(colours.at(image));
    painter.drawEllipse(QPointF(11, 11), 3, 3);
    painter.drawLine(3, 5, 10, 5);
    painter.drawLine(3, 8, 8, 8);
    return QIcon(pixmap);
}

QString ownerOf(const TLyX509& certificate) {
    return QString::fromUtf8(certificate.ownerName());
}

QString quotedOwner(const TLyX509& certificate) {
    return QLatin1Char('"') + ownerOf(certificate) + QLatin1Char('"');
}

const TLyX509* certificateOf(const QTreeWidgetItem* item) {
    return item == nullptr ? nullptr
                           : reinterpret_cast<const TLyX509*>(
                                 item->data(0, kCertificateRole).value<quintptr>());
}

void showMessage(const QString& text, int kind) {
    MessageView(text, kind, msgButton(MsgButton::Ok));
}

}  // namespace

TChainViewForm::TChainViewForm(QWidget* owner, TCXCertsChain& chain, bool confirm)
    : QDialog(owner), chain_(chain), confirm_(confirm) {
    setObjectName(QStringLiteral("ChainViewForm"));
    // Smaller than the main window, which it opens over.
    resize(860, 480);
    actOk = makeAction(TR_NOOP("Продолжить"), TR_NOOP("Продолжить|Продолжить текущую операцию"),
                       Qt::Key_Return);
    actCancel =
        makeAction(TR_NOOP("Отменить"),
                   TR_NOOP("Отменить текущую операцию|Отменить текущую операцию"), Qt::Key_Escape);
    actLoad = makeAction(TR_NOOP("Загрузить цепочку"),
                         TR_NOOP("Загрузить цепочку|Загрузить цепочку сертификатов"),
                         QKeySequence(Qt::CTRL | Qt::Key_O));
    actAdd =
        makeAction(TR_NOOP("Добавить посертификатно"),
                   TR_NOOP("Добавить посертификатно|Добавить в цепочку сертификаты по очереди"),
                   Qt::Key_Insert);
    actSave = makeAction(TR_NOOP("Сохранить цепочку"),
                         TR_NOOP("Сохранить цепочку|Сохранить цепочку в файл"),
                         QKeySequence(Qt::CTRL | Qt::Key_S));
    actSaveCrt =
        makeAction(TR_NOOP("Сохранить сертификат"),
                   TR_NOOP("Сохранить сертификат|Сохранить текущий сертификат в файл"), {});
    actPrint = makeAction(TR_NOOP("Печатать"),
                          TR_NOOP("Печатать|Печатать информацию о текущем сертификате"), {});
    actSaveHTML = makeAction(
        TR_NOOP("Сохранить в HTML"),
        TR_NOOP("Сохранить в HTML|Сохранить информацию о текущем сертификате в HTML-файл"), {});
    actVerify =
        makeAction(TR_NOOP("Проверить"), TR_NOOP("Проверить|Проверить цепочку сертификатов"), {});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menuBar = new QMenuBar(this);
    QMenu* actions = menuBar->addMenu(vdnTranslateStringW("Действия"));
    actions->addActions({actOk, actCancel});
    actions->addSeparator();
    actions->addActions({actLoad, actAdd, actSave, actSaveCrt});
    QMenu* view = menuBar->addMenu(vdnTranslateStringW("Просмотр"));
    view->addActions({actVerify, actPrint, actSaveHTML});
    QMenu* help = menuBar->addMenu(vdnTranslateStringW("Справка"));
    help->addAction(vdnTranslateStringW("О программе"), this, [] { showAbout({}); });
    layout->setMenuBar(menuBar);

    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar_->addActions({actOk, actCancel});
    toolBar_->addSeparator();
    toolBar_->addActions({actLoad, actAdd, actSave});
    toolBar_->addSeparator();
    toolBar_->addActions({actSaveCrt, actPrint, actSaveHTML});
    toolBar_->addSeparator();
    toolBar_->addAction(actVerify);
    layout->addWidget(toolBar_);

    auto* horizontal = new QSplitter(Qt::Horizontal, this);
    auto* left = new QSplitter(Qt::Vertical, horizontal);
    left->setObjectName(QStringLiteral("pnl2"));
    lv1_ = new TCAdvancedListView(left);
    lv1_->setObjectName(QStringLiteral("lv1"));
    lv1_->setColumnCount(2);
    lv1_->setHeaderLabels(
        {vdnTranslateStringW("Владелец"), vdnTranslateStringW("Сер. № издателя")});
    lv1_->setColumnWidth(0, 190);
    lv1_->setColumnWidth(1, 110);
    lv1_->setRootIsDecorated(false);
    lv1_->setContextMenuPolicy(Qt::ActionsContextMenu);
    lv1_->addActions({actLoad, actSave, actAdd});
    auto* treePanel = new QWidget(left);
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(2, 2, 2, 2);
    lbl1_ = new QLabel(
        vdnTranslateStringW("Цепочка сертификатов ключа \r\nвладельца").remove(QLatin1Char('\r')),
        treePanel);
    tv1_ = new QTreeWidget(treePanel);
    tv1_->setHeaderHidden(true);
    tv1_->setContextMenuPolicy(Qt::ActionsContextMenu);
    tv1_->addActions({actSaveCrt, actVerify});
    treeLayout->addWidget(lbl1_);
    treeLayout->addWidget(tv1_);
    htmlvwrLite1_ = makeHtmlViewer(horizontal);
    htmlvwrLite1_->setContextMenuPolicy(Qt::ActionsContextMenu);
    htmlvwrLite1_->addActions({actSaveCrt, actSaveHTML, actPrint});
    horizontal->setStretchFactor(1, 1);
    horizontal->setSizes({330, 530});
    layout->addWidget(horizontal, 1);
    auto* status = new QStatusBar(this);
    layout->addWidget(status);
    for (QAction* action : actions->actions() + view->actions()) {
        connect(action, &QAction::hovered, status,
                [status, action] { status->showMessage(action->statusTip()); });
    }

    connect(lv1_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { selectRow(current); });
    connect(tv1_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (const TLyX509* certificate = certificateOf(current)) {
            showCertificate(*certificate);
        }
    });
    connect(actOk, &QAction::triggered, this, [this] { okExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { done(kModalCancel); });
    connect(actVerify, &QAction::triggered, this, [this] { verifyExecute(); });
    connect(actPrint, &QAction::triggered, this, [this] { printExecute(); });
    connect(actSaveHTML, &QAction::triggered, this, [this] { saveHtmlPages(pagesShown_, this); });
    connect(actSaveCrt, &QAction::triggered, this, [this] {
        if (const TLyX509* certificate = selectedCertificate()) {
            saveCertificateToFile(*certificate);
        }
    });
    connect(actLoad, &QAction::triggered, this, [this] { loadExecute(); });
    connect(actSave, &QAction::triggered, this, [this] { saveExecute(); });
    connect(actAdd, &QAction::triggered, this, [this] { addExecute(); });

    actOk->setVisible(confirm_);
    for (QAction* action : {actLoad, actAdd, actSave, actSaveCrt}) {
        action->setVisible(!confirm_);
    }
    if (!confirm_) {
        actCancel->setText(vdnTranslateStringW("Закрыть"));
        actCancel->setToolTip(vdnTranslateStringW("Закрыть окно"));
        actCancel->setStatusTip(vdnTranslateStringW("Закрыть окно"));
    }
    tidyToolBar();

    cmpstrg1_ = new TCCompStorage(this);
    cmpstrg1_->RegKey = QStringLiteral("Software\\Verdan\\LX509");
    cmpstrg1_->StorePosition = true;
    cmpstrg1_->SetStoredProps({QStringLiteral("pnl2.Width"), QStringLiteral("lv1.Height")});
    fill();
}

QAction* TChainViewForm::makeAction(const char* caption, const char* hint,
                                    const QKeySequence& key) {
    auto* action = new QAction(vdnTranslateStringW(caption), this);
    const QStringList hints = vdnTranslateStringW(hint).split(QLatin1Char('|'));
    action->setToolTip(hints.value(0));
    action->setStatusTip(hints.value(1, hints.value(0)));
    if (!key.isEmpty()) {
        action->setShortcut(key);
    }
    addAction(action);
    return action;
}

const TLyX509* TChainViewForm::selectedCertificate() const {
    return certificateOf(lv1_->currentItem());
}

void TChainViewForm::fill() {
    if (const TLyX509* first = chain_.getFirst()) {
        setWindowTitle(vdnTranslateStringW("Цепочка сертификатов ключей владельца ") +
                       quotedOwner(*first));
    }
    const TLyX509* toSelect = selectedCertificate();
    if (toSelect == nullptr || chain_.indexOf(toSelect) < 0) {
        toSelect = chain_.getFirst() != nullptr ? chain_.getFirst() : chain_.at(0);
    }
    lv1_->setUpdatesEnabled(false);
    lv1_->clear();
    QTreeWidgetItem* selected = nullptr;
    for (int i = 0; i < chain_.count(); ++i) {
        const TLyX509* certificate = chain_.at(i);
        auto* row = new QTreeWidgetItem(
            lv1_, {ownerOf(*certificate),
                   QString::fromUtf8(certificate->getIssuer().getEntryByNid(kSerialNumberNid))});
        row->setIcon(0, certificateIcon(certificateImageIndex(certificate->kindFlags())));
        row->setData(0, kCertificateRole, QVariant::fromValue(quintptr(certificate)));
        if (chainRowHighlighted(certificate->kindFlags())) {
            for (int column = 0; column < 2; ++column) {
                row->setBackground(column, fromTColor(kChainRowColour));
            }
        }
        if (certificate == toSelect) {
            selected = row;
        }
    }
    lv1_->setUpdatesEnabled(true);
    if (selected != nullptr) {
        lv1_->setCurrentItem(selected);
    } else {
        tv1_->clear();
        htmlvwrLite1_->clear();
    }
    updateActions();
}

void TChainViewForm::selectRow(QTreeWidgetItem* row) {
    if (const TLyX509* certificate = certificateOf(row)) {
        buildTree(*certificate);
        showCertificate(*certificate);
    }
    updateActions();
}

void TChainViewForm::buildTree(const TLyX509& certificate) {
    tv1_->blockSignals(true);
    tv1_->clear();
    const TLyX509* current = &certificate;
    QTreeWidgetItem* parent = nullptr;
    QTreeWidgetItem* root = nullptr;
    while (current != nullptr) {
        auto* node = parent == nullptr ? new QTreeWidgetItem(tv1_) : new QTreeWidgetItem(parent);
        node->setText(0, ownerOf(*current));
        node->setIcon(0, certificateIcon(certificateImageIndex(current->kindFlags())));
        node->setData(0, kCertificateRole, QVariant::fromValue(quintptr(current)));
        if (root == nullptr) {
            root = node;
        }
        const TLyX509* signer = chain_.findSigner(*current);
        if (signer == current) {
            break;
        }
        parent = node;
        current = signer;
    }
    tv1_->expandAll();
    tv1_->blockSignals(false);
}

void TChainViewForm::showCertificate(const TLyX509& certificate) {
    TCString html;
    certificate.htmlDescription(html, 0);
    htmlvwrLite1_->setHtml(QString::fromUtf8(html));
    pagesShown_.push_back(std::move(html));
}

void TChainViewForm::updateActions() {
    const bool hasRow = selectedCertificate() != nullptr;
    actOk->setEnabled(!chain_.empty());
    actSave->setEnabled(!chain_.empty());
    actAdd->setEnabled(chain_.empty());
    for (QAction* action : {actVerify, actPrint, actSaveHTML, actSaveCrt}) {
        action->setEnabled(hasRow);
    }
}

void TChainViewForm::tidyToolBar() {
    const QList<QAction*> items = toolBar_->actions();
    std::vector<TCToolButtonState> states;
    for (QAction* item : items) {
        states.push_back({item->isSeparator(), item->isVisible()});
    }
    for (int index : redundantSeparators(states)) {
        toolBar_->removeAction(items[index]);
    }
}

void TChainViewForm::okExecute() {
    int index = 0;
    const TResult status = chain_.verify(index);
    if (isErrorCode(status)) {
        showMessage(QString::fromUtf8(tcs::format(
                        vdnTranslateString("Проверка %d-того сертификата цепочки !\n %s!"), index,
                        BLIB_GetTextMessage(status).c_str())),
                    mkError);
        return;
    }
    done(kModalOk);
}

void TChainViewForm::verifyExecute() {
    const TLyX509* certificate = selectedCertificate();
    if (certificate == nullptr) {
        return;
    }
    const TResult status = chain_.verifyCert(*certificate);
    if (isSuccessCode(status)) {
        showMessage(vdnTranslateStringW("Цепочка сертификатов ключей владельца ") +
                        quotedOwner(*certificate) + vdnTranslateStringW(" проверена успешно."),
                    mkInformation);
    } else {
        showMessage(vdnTranslateStringW("Проверка цепочки сертификата ключей владельца ") +
                        quotedOwner(*certificate) + QStringLiteral("!\n ") +
                        QString::fromUtf8(BLIB_GetTextMessage(status)) + QLatin1Char('!'),
                    mkError);
    }
}

void TChainViewForm::printExecute() {
    const TLyX509* certificate = selectedCertificate();
    QPrinter printer;
    if (certificate != nullptr && runPrintDialog(printer, this, 0)) {
        TCString html;
        certificate->htmlDescription(html, 0);
        printHtmlPage(html, printer);
    }
}

void TChainViewForm::loadExecute() {
    QString path = chainFileName_;
    if (!openFileDialog(path, TR_NOOP("Загрузка цепочки сертификатов"), kChainFilter, "p7b")) {
        return;
    }
    TLyX509List loaded;
    if (isErrorCode(loaded.readP7(path.toStdString()))) {
        showMessage(vdnTranslateStringW("Ошибка чтения цепочки из файла ") + QLatin1Char('"') +
                        path + QStringLiteral("\"!"),
                    mkError);
        return;
    }
    lv1_->clear();
    static_cast<TLyX509List&>(chain_) = std::move(loaded);
    chainFileName_ = path;
    fill();
}

void TChainViewForm::saveExecute() {
    QString path = chainFileName_;
    if (!saveFileDialog(path, TR_NOOP("Сохранение цепочки сертификатов"), kChainFilter, "p7b")) {
        return;
    }
    if (isErrorCode(chain_.writeP7(path.toStdString(), false))) {
        showMessage(vdnTranslateStringW("Ошибка записи цепочки в файл ") + QLatin1Char('"') + path +
                        QStringLiteral("\"!"),
                    mkError);
        return;
    }
    chainFileName_ = path;
}

void TChainViewForm::addExecute() {
    TLyX509 first;
    if (!loadCertificateFromFile(TR_NOOP("Загрузка первого сертификата цепочки"), first, true)) {
        return;
    }
    chain_.load(first);
    fill();
}

bool showCertChain(TCXCertsChain& chain, bool confirm) {
    TChainViewForm form(nullptr, chain, confirm);
    return form.exec() == kModalOk;
}

void TChainViewForm::reject() {
    done(kModalCancel);
}
