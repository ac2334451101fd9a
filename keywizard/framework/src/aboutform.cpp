/*
 * Builds and shows a modal window with the program's title, its version and a hidden list of
 * module versions. showAbout() creates the form on the stack, fills it for the current date and
 * blocks in exec() until it is closed. The constructor makes only the widgets; the title, the
 * versions and the choice between logo and animation come from fill(), so fill() has to run before
 * the window is shown. After that toggleVersions() flips the list panel, whose own visibility is
 * the state it reads.
 */
#include "framework/aboutform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "baselib/files.h"
#include "baselib/verinfo.h"
#include "framework/dialogowner.h"
#include "framework/progressform.h"
#include "framework/translate.h"

namespace {

constexpr int kLogoSize = 48;

QString programPath() {
    return QString::fromStdString(getModuleFileName());
}

}  // namespace

QString moduleVersionText(const QString& path) {
    TCFileVerInfo info;
    if (!getFileVerInfo(path.toStdString(), info)) {
        return vdnTranslateStringW("Нет данных!");
    }
    return QString::fromStdString(info.text());
}

// ListView1_ is created inside Panel2_. Members are initialised in the order of their declaration
// in the class, so Panel2_ must stay declared before ListView1_.
TNAboutForm::TNAboutForm(QWidget* owner)
    : QDialog(owner),
      img1_(new QLabel(this)),
      img2_(new TCAnimatedPicture(this)),
      StaticText1_(new QLabel(this)),
      txt2_(new QLabel(this)),
      Button2_(new QPushButton(vdnTranslateStringW("Версии >>"), this)),
      Panel2_(new QWidget(this)),
      ListView1_(new QTreeWidget(Panel2_)) {
    setObjectName(QStringLiteral("NAboutForm"));
    setWindowTitle(vdnTranslateStringW("Информация"));
    // An application without a window icon would leave the logo blank, so the style's computer
    // icon stands in.
    const QIcon logo = QApplication::windowIcon().isNull()
                           ? style()->standardIcon(QStyle::SP_ComputerIcon)
                           : QApplication::windowIcon();
    // An icon may hand out a smaller pixmap than requested; scaling brings it up to the label's
    // size.
    img1_->setPixmap(
        logo.pixmap(kLogoSize, kLogoSize)
            .scaled(kLogoSize, kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    img1_->setFixedSize(kLogoSize, kLogoSize);
    img2_->setFixedSize(kLogoSize, kLogoSize);
    img2_->hide();
    QFont titleFont = StaticText1_->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    StaticText1_->setFont(titleFont);
    auto* close = new QPushButton(vdnTranslateStringW("Закрыть"), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2_, &QPushButton::clicked, this, &TNAboutForm::toggleVersions);

    ListView1_->setObjectName(QStringLiteral("ListView1"));
    ListView1_->setRootIsDecorated(false);
    ListView1_->setHeaderLabels({vdnTranslateStringW("Модуль"), vdnTranslateStringW("Версия")});
    ListView1_->setColumnWidth(0, 400);
    ListView1_->setColumnWidth(1, 87);
    ListView1_->setMinimumWidth(400 + 87 + 4);
    auto* panelLayout = new QVBoxLayout(Panel2_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(ListView1_);
    Panel2_->hide();

    auto* texts = new QVBoxLayout;
    texts->addWidget(StaticText1_);
    texts->addWidget(txt2_);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(img1_, 0, Qt::AlignTop);
    top->addWidget(img2_, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Panel2_);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint: it grows and shrinks by itself when
    // toggleVersions() shows or hides the panel, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TNAboutForm::fill(const QList<TAboutModule>& modules, const QDate& today) {
    StaticText1_->setText(programTitle());
    const QString program = programPath();
    const QString programVersion = moduleVersionText(program);
    txt2_->setText(QStringLiteral("v ") + programVersion);
    // Without this a second fill() would list the rows twice.
    ListView1_->clear();
    // The item adds itself to the list, which then owns it, so no pointer is kept.
    new QTreeWidgetItem(ListView1_, {vdnTranslateStringW("Версия программы"), programVersion});
    const QDir folder = QFileInfo(program).absoluteDir();
    for (const TAboutModule& module : modules) {
        const QString path = folder.filePath(module.fileName);
        // A module that is not installed gets no row, while one that exists without version data
        // is listed with "Нет данных!".
        if (QFileInfo::exists(path)) {
            new QTreeWidgetItem(ListView1_,
                                {vdnTranslateStringUN(module.caption), moduleVersionText(path)});
        }
    }
    // On 1 April the animated picture takes the logo's place.
    const bool firstOfApril = today.month() == 4 && today.day() == 1;
    img1_->setVisible(!firstOfApril);
    img2_->setVisible(firstOfApril);
    img2_->setAnimated(firstOfApril);
}

bool TNAboutForm::versionsShown() const {
    // Asks whether the panel would show if the form did; isVisible() would be false for as long as
    // the form itself is hidden.
    return Panel2_->isVisibleTo(this);
}

bool TNAboutForm::showsAnimation() const {
    return img2_->isVisibleTo(this);
}

void TNAboutForm::toggleVersions() {
    const bool show = !versionsShown();
    Panel2_->setVisible(show);
    Button2_->setText(show ? vdnTranslateStringW("<< Версии") : vdnTranslateStringW("Версии >>"));
}

void showAbout(const QList<TAboutModule>& modules) {
    QWidget* owner = dialogOwner();
    TNAboutForm form(owner);
    form.fill(modules, QDate::currentDate());
    centreOnOwner(&form, nullptr);
    form.exec();
}
