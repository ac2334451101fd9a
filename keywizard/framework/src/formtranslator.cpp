#include "framework/formtranslator.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <mutex>

#include "baselib/translation.h"
#include "framework/messageview.h"
#include "framework/translate.h"

namespace {

std::mutex translatorsMutex;
QList<TCFormTranslator*> translators;
TCFormTranslator* mainOne = nullptr;

constexpr int kLanguageMenuGroup = 111;

QString translateText(const QString& text) {
    return vdnTranslateStringUN(text);
}

QString translated(const QString& original) {
    return translatedCaption(original, translateText);
}

void translateStringProperty(QObject* object, const char* name) {
    const QVariant value = object->property(name);
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) {
        return;
    }
    object->setProperty(name, translated(value.toString()));
}

void translateCaption(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget != nullptr && widget->isWindow()) {
        const QString title = widget->windowTitle();
        if (!title.isEmpty()) {
            widget->setWindowTitle(translated(title));
        }
    } else if (qobject_cast<QGroupBox*>(object) != nullptr) {
        translateStringProperty(object, "title");
    } else if (auto* menu = qobject_cast<QMenu*>(object)) {
        translateStringProperty(menu->menuAction(), "text");
    } else if (qobject_cast<QAbstractButton*>(object) != nullptr ||
               qobject_cast<QLabel*>(object) != nullptr ||
               qobject_cast<QAction*>(object) != nullptr) {
        translateStringProperty(object, "text");
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(object)) {
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, translated(tabs->tabText(i)));
        }
    }
    if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int i = 0; i < header->columnCount(); ++i) {
            header->setText(i, translated(header->text(i)));
        }
    }
}

void translateItems(QObject* object) {
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        if (!combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i) {
                combo->setItemText(i, translated(combo->itemText(i)));
            }
        }
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setText(translated(list->item(i)->text()));
        }
    }
}

}  // namespace

QString translatedCaption(const QString& original,
                          const std::function<QString(const QString&)>& translate) {
    QString text = original;
    text.remove(QLatin1Char('\r'));
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) {
        --end;
    }
    QString result = translate(text.left(end));
    if (result.isEmpty()) {
        return original;
    }
    return result.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

void translateComponentWith(QObject* component, const QStringList& props) {
    if (props.contains(QLatin1String("Caption"))) {
        translateCaption(component);
    }
    if (props.contains(QLatin1String("Hint"))) {
        translateStringProperty(component, "toolTip");
    }
    if (props.contains(QLatin1String("Items"))) {
        translateItems(component);
    }
    for (QObject* child : component->children()) {
        if (qobject_cast<TCFormTranslMarker*>(child) == nullptr) {
            translateComponentWith(child, props);
        }
    }
}

void translateComponentProperties(QObject* component) {
    QStringList props;
    {
        std::lock_guard lock(translatorsMutex);
        props = mainOne != nullptr ? mainOne->propsToChange()
                                   : QStringList{QStringLiteral("Caption"), QStringLiteral("Hint"),
                                                 QStringLiteral("Items")};
    }
    translateComponentWith(component, props);
}

TCFormTranslMarker::TCFormTranslMarker(QObject* form, int defLanguage)
    : QObject(form), defLanguage(defLanguage) {}

TCFormTranslator::TCFormTranslator(QWidget* owner) : QObject(owner), owner_(owner) {
    setPropsToChange(QStringLiteral("Caption,Hint,Items"));
    std::lock_guard lock(translatorsMutex);
    translators.append(this);
    if (mainOne == nullptr) {
        mainOne = this;
    }
}

TCFormTranslator::~TCFormTranslator() {
    if (watchingActivation_) {
        qApp->removeEventFilter(this);
    }
    std::lock_guard lock(translatorsMutex);
    translators.removeAll(this);
    if (mainOne == this) {
        mainOne = nullptr;
    }
}

TCFormTranslator* TCFormTranslator::mainTranslator() {
    std::lock_guard lock(translatorsMutex);
    return mainOne;
}

void TCFormTranslator::setPropsToChange(const QString& commaList) {
    QStringList props;
    for (const QString& prop : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        props.append(prop.trimmed());
    }
    props.sort();
    props.removeDuplicates();
    props_ = props;
}

void TCFormTranslator::loaded() {
    initLangMenuItem();
    TranslateFormCaptions();
    if (mainTranslator() == this && UseMarkers && !watchingActivation_) {
        qApp->installEventFilter(this);
        watchingActivation_ = true;
    }
}

void TCFormTranslator::TranslateFormCaptions() {
    const int current = getCurrentLanguageID();
    if (current != -1 && current != DefLanguageID && owner_ != nullptr) {
        translateComponentProps(owner_);
    }
}

void TCFormTranslator::translateComponentProps(QObject* component) const {
    translateComponentWith(component, props_);
}

void TCFormTranslator::initLangMenuItem() {
    if (SelectLanguageMenuItem == nullptr || !Active) {
        return;
    }
    SelectLanguageMenuItem->clear();
    delete languageGroup_;
    languageGroup_ = new QActionGroup(this);
    languageGroup_->setObjectName(QStringLiteral("group%1").arg(kLanguageMenuGroup));
    const int current = getCurrentLanguageID();
    for (const TCLanguageInfo& language : getSupportedLanguages()) {
        QAction* item = SelectLanguageMenuItem->addAction(QString::fromUtf8(language.name));
        item->setCheckable(true);
        item->setData(language.id);
        item->setChecked(language.id == (current != -1 ? current : DefLanguageID));
        if (item->isChecked()) {
            checkedLanguage_ = language.id;
        }
        languageGroup_->addAction(item);
        const int id = language.id;
        connect(item, &QAction::triggered, this, [this, id] { ChangeLanguageClick(id); });
    }
}

void TCFormTranslator::ChangeLanguageClick(int languageId) {
    if (languageId == checkedLanguage_ || isErrorCode(storeLanguageID(languageId))) {
        return;
    }
    checkedLanguage_ = languageId;
    const QString notice =
        vdnTranslateStringW("Языковые изменения вступят в силу после перезагрузки программы!");
    if (OnMessage) {
        OnMessage(notice, mkInformation, msgButton(MsgButton::Ok));
    } else {
        MessageView(notice, mkInformation, msgButton(MsgButton::Ok));
    }
}

void TCFormTranslator::translateActivatedForm(QWidget* form) {
    if (form->findChild<TCFormTranslator*>(QString(), Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    auto* marker = form->findChild<TCFormTranslMarker*>(QString(), Qt::FindDirectChildrenOnly);
    if (marker == nullptr) {
        marker = new TCFormTranslMarker(form, DefLanguageID);
    }
    const int current = getCurrentLanguageID();
    if (current != marker->lastLanguage) {
        if (current != marker->defLanguage) {
            translateComponentProps(form);
        }
        marker->lastLanguage = current;
    }
}

bool TCFormTranslator::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        auto* form = qobject_cast<QWidget*>(watched);
        if (form != nullptr && form->isWindow()) {
            translateActivatedForm(form);
        }
    }
    return QObject::eventFilter(watched, event);
}
