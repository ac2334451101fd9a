/*
 * Saves a form's geometry, window state and listed properties under one registry key of the
 * current user and puts them back. In automatic mode the event filter calls restore() at the first
 * Show and store() at each Close; a manual storage leaves both calls to its user. resolvePath()
 * turns each property line into an object, a property and a value name, then storeLine() and
 * restoreLine() pick the stored format by the property's type, so a format changed in one must
 * change in the other. Objects are found by objectName, which must be set before either runs.
 */
#include "framework/compstorage.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMetaProperty>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>
#include <atomic>

namespace {

// Read by restore() alone: store(), loadString() and loadInt() work as before when it is set, and
// nothing here clears it again.
std::atomic<bool> noRestore{false};

// Counted in UTF-8 bytes, not characters: 4096 bytes hold 2048 Cyrillic letters.
constexpr int kMaxListLine = 4096;

// One parsed property line. "ListView1.Columns: [Width]" gives the object ListView1 as target,
// "Columns" as property, "Width" as the single sub-property and "ListView1.Columns" as valueName.
struct PropertyPath {
    QObject* target = nullptr;
    QString property;
    QStringList subProperties;
    QString valueName;
};

TCString utf8(const QString& text) {
    return text.toStdString();
}

// The property by its stored name; the forms' capitalised names ("Checked", "Text") also find
// the class library's lower-case ones.
QMetaProperty findProperty(const QObject* target, const QString& name) {
    const QMetaObject* meta = target->metaObject();
    int index = meta->indexOfProperty(name.toUtf8().constData());
    if (index < 0 && !name.isEmpty()) {
        // Only the first letter is lowered, so "WindowTitle" becomes "windowTitle".
        const QString lowered = name.left(1).toLower() + name.mid(1);
        index = meta->indexOfProperty(lowered.toUtf8().constData());
    }
    // With no match the index is -1 and the result is an invalid property, so callers must test
    // isValid().
    return meta->property(index);
}

QObject* findOwned(QObject* owner, const QString& name) {
    // Searches the whole tree below the owner, not just its direct children. Names should be
    // unique there, as a single match is returned.
    return owner->findChild<QObject*>(name, Qt::FindChildrenRecursively);
}

// The parts before the last name objects, each searched for below the one before it; the last part
// is the property. A lone "Enabled" is therefore a property of the root itself. On an empty path
// or an unknown object the result is false and target stays null.
bool resolvePath(QObject* root, const QString& line, PropertyPath& path) {
    const QString trimmed = line.trimmed();
    const QString pathText = trimmed.section(QLatin1Char(':'), 0, 0).trimmed();
    QString list = trimmed.section(QLatin1Char(':'), 1).trimmed();
    // The brackets are simply dropped, so "Columns: Width" and "Columns: [Width]" mean the same.
    list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    for (const QString& sub : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        path.subProperties.append(sub.trimmed());
    }
    const QStringList parts = pathText.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return false;
    }
    QObject* target = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        target = findOwned(target, parts[i]);
        if (target == nullptr) {
            return false;
        }
    }
    path.target = target;
    path.property = parts.last();
    // The path as written becomes the value name, so respelling a line loses sight of what was
    // stored under the old spelling.
    path.valueName = pathText;
    return true;
}

// The columns of a tree view, kept as a collection of items with Caption and Width.
bool isColumnCollection(const PropertyPath& path) {
    return path.property == QLatin1String("Columns") &&
           qobject_cast<QTreeView*>(path.target) != nullptr;
}

QStringList columnProperties(const QStringList& listed) {
    // A line without a list keeps both. Names other than these two are passed on, and the column
    // loops ignore them.
    return listed.isEmpty() ? QStringList{QStringLiteral("Caption"), QStringLiteral("Width")}
                            : listed;
}

QString itemValueName(int index, const QString& property) {
    // Column 2 and "Width" give "Item002.Width"; indexes count from 0.
    return QStringLiteral("Item%1.%2").arg(index, 3, 10, QLatin1Char('0')).arg(property);
}

bool isIntegerType(int type) {
    switch (type) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}

// An object directly below the root, or below a parent without a name, is stored by its own name.
// Otherwise the parent's name goes in front: "ok" in another form "Options" becomes "Options.ok".
QString referenceName(const QObject* root, const QObject* object) {
    const QObject* owner = object->parent();
    if (owner != nullptr && owner != root && !owner->objectName().isEmpty()) {
        return owner->objectName() + QLatin1Char('.') + object->objectName();
    }
    return object->objectName();
}

// Reverses referenceName(): "Options.ok" splits into "Options" and "ok", while a plain "ok" has an
// empty owner name. Owners are sought among top-level windows only; when the stored parent was a
// panel inside the form, no window matches and the object is found below the root by its own name.
QObject* findReference(QObject* root, const QString& name) {
    const QString ownerName = name.section(QLatin1Char('.'), 0, -2);
    const QString ownName = name.section(QLatin1Char('.'), -1);
    if (!ownerName.isEmpty()) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == ownerName) {
                return findOwned(top, ownName);
            }
        }
    }
    return findOwned(root, ownName);
}

}  // namespace

// Edges and empty sizes are corrected first because the overflow tests read the corrected values.
// On a 1920 x 1080 screen a left of 1915 exceeds 1910 and becomes 1; with a width of 1920 the
// right edge is then 1921, so the width becomes 1910.
TFormBounds correctRestoredBounds(TFormBounds b, QSize screen) {
    const int screenWidth = screen.width();
    const int screenHeight = screen.height();
    if (b.left < 0 || b.left > screenWidth - 10) {
        b.left = 1;
    }
    if (b.top < 0 || b.top > screenHeight - 10) {
        b.top = 1;
    }
    if (b.height <= 0) {
        b.height = 400;
    }
    if (b.width <= 0) {
        b.width = 600;
    }
    // Only a window at the left edge is narrowed: on a 1920 pixel screen, left 100 with width 1900
    // stays as it is.
    if (b.left < 5 && b.left + b.width > screenWidth) {
        b.width = screenWidth - 10;
    }
    // The vertical test already reacts 10 pixels above the bottom and leaves more room: a height
    // of 1080 at top 1 on a 1080 pixel screen becomes 1025.
    if (b.top < 5 && b.top + b.height > screenHeight - 10) {
        b.height = screenHeight - 55;
    }
    return b;
}

void cstNoRestoreComponens() {
    noRestore = true;
}

// The owner plays two parts: as parent it deletes the storage, and as root its objectName names
// the key and property paths start from it. store() and restore() therefore need an owner.
TCCompStorage::TCCompStorage(QObject* owner, bool manual)
    : QObject(owner), root_(owner), manual_(manual) {
    setObjectName(QStringLiteral("CompStorage"));
    if (!manual_ && owner != nullptr) {
        owner->installEventFilter(this);
    }
}

// With RegKey "\Software\Verdan" and a form named "MainForm" the result is
// "Software\Verdan\MainForm". An empty ValueName counts as the placeholder, and leading
// backslashes go because the path is relative to the root key.
QString TCCompStorage::formKeyPath() const {
    QString key = RegKey;
    if (!key.endsWith(QLatin1Char('\\'))) {
        key += QLatin1Char('\\');
    }
    key += ValueName.isEmpty() || ValueName == QLatin1String("%FORMNAME%") ? root_->objectName()
                                                                           : ValueName;
    while (key.startsWith(QLatin1Char('\\'))) {
        key.remove(0, 1);
    }
    return key;
}

bool TCCompStorage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root_) {
        if (event->type() == QEvent::Show && !restored_) {
            // Set before the call, so a Show event during the restore cannot start another. A form
            // hidden and shown again keeps what the user has since changed.
            restored_ = true;
            restore();
        } else if (event->type() == QEvent::Close) {
            // The filter runs before the form's own close handling, so the values are stored even
            // when the form then refuses to close.
            store();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool TCCompStorage::store() {
    TCRegKey key;
    if (!key.open(HKEY::CurrentUser, utf8(formKeyPath()), kRegCreate)) {
        return false;
    }
    // Each write below stands to the left of "&& ok", so it runs even after an earlier one failed,
    // and a single failure still makes the result false.
    bool ok = true;
    auto* form = qobject_cast<QWidget*>(root_);
    // Gives names such as "MainForm.Left". The root's name is used here even when ValueName picks
    // a different key.
    const QString prefix = root_->objectName() + QLatin1Char('.');
    // A form embedded in another widget is placed by its parent, so its geometry and state are
    // left out.
    if (form != nullptr && form->isWindow()) {
        if (StorePosition) {
            // The window's own area, without the frame: restoring places that area, so a stored
            // frame corner would move the window by the frame on every start.
            const QRect normal = form->isMaximized() || form->isMinimized() ? form->normalGeometry()
                                                                            : form->geometry();
            ok = key.writeDword(utf8(prefix + QStringLiteral("Left")), normal.x()) && ok;
            ok = key.writeDword(utf8(prefix + QStringLiteral("Top")), normal.y()) && ok;
            ok = key.writeDword(utf8(prefix + QStringLiteral("Width")), normal.width()) && ok;
            ok = key.writeDword(utf8(prefix + QStringLiteral("Height")), normal.height()) && ok;
        }
        if (StoreState) {
            // A window minimized while maximized can carry both states; asking for maximized first
            // keeps that one.
            const char* state = form->isMaximized()   ? "wsMaximized"
                                : form->isMinimized() ? "wsMinimized"
                                                      : "wsNormal";
            ok = key.writeText(utf8(prefix + QStringLiteral("WindowState")), state) && ok;
        }
    }
    for (const QString& line : storedProps_) {
        ok = storeLine(key, line) && ok;
    }
    key.closeKey();
    return ok;
}

bool TCCompStorage::restore() {
    // Reports success, so callers cannot take a switched-off restore for a failure.
    if (noRestore) {
        return true;
    }
    TCRegKey key;
    if (!key.open(HKEY::CurrentUser, utf8(formKeyPath()), kRegReadOnly)) {
        return false;
    }
    auto* form = qobject_cast<QWidget*>(root_);
    const QString prefix = root_->objectName() + QLatin1Char('.');
    if (form != nullptr && form->isWindow()) {
        if (StorePosition) {
            const QRect current = form->geometry();
            // Starting from the present geometry means that a value missing from the registry
            // leaves its side as it is.
            TFormBounds bounds{current.x(), current.y(), current.width(), current.height()};
            std::uint32_t value = 0;
            for (auto [name, field] :
                 {std::pair{"Left", &bounds.left}, std::pair{"Top", &bounds.top},
                  std::pair{"Width", &bounds.width}, std::pair{"Height", &bounds.height}}) {
                // The cast back to int recovers negative positions: -1200 is stored as 4294966096
                // and read as -1200, which the correction below then moves to 1.
                if (key.readDword(utf8(prefix + QLatin1String(name)), value, 0)) {
                    *field = static_cast<int>(value);
                }
            }
            const QScreen* screen = QApplication::primaryScreen();
            const QSize screenSize = screen != nullptr ? screen->size() : QSize(1024, 768);
            bounds = correctRestoredBounds(bounds, screenSize);
            form->setGeometry(bounds.left, bounds.top, bounds.width, bounds.height);
        }
        TCString state;
        if (StoreState && key.readString(utf8(prefix + QStringLiteral("WindowState")), state)) {
            // Applied after the geometry, so a maximized window still has the restored bounds to
            // return to. A stored "wsMinimized" matches neither branch, and the window does not
            // start minimized.
            if (state == "wsMaximized") {
                form->setWindowState(Qt::WindowMaximized);
            } else if (state == "wsNormal") {
                form->setWindowState(Qt::WindowNoState);
            }
        }
    }
    for (const QString& line : storedProps_) {
        // The result is ignored: a line whose object or value is gone neither stops the others nor
        // changes the outcome, unlike in store().
        restoreLine(key, line);
    }
    key.closeKey();
    return true;
}

bool TCCompStorage::storeLine(TCRegKey& key, const QString& line) {
    PropertyPath path;
    if (!resolvePath(root_, line, path)) {
        return false;
    }
    // Tested before the property lookup, because a tree view has no property called "Columns".
    if (isColumnCollection(path)) {
        auto* view = qobject_cast<QTreeView*>(path.target);
        TCRegKey sub;
        // The columns get a key of their own below the form's, for example
        // "Software\Verdan\MainForm\ListView1.Columns".
        if (!sub.open(HKEY::CurrentUser, utf8(formKeyPath() + QLatin1Char('\\') + path.valueName),
                      kRegCreate)) {
            return false;
        }
        // Captions need the header item of a QTreeWidget; for a plain QTreeView this is null and
        // only widths are kept.
        auto* tree = qobject_cast<QTreeWidget*>(view);
        bool ok = true;
        // Counts logical columns, so an order the user made by dragging headers is not stored.
        for (int i = 0; i < view->header()->count(); ++i) {
            for (const QString& property : columnProperties(path.subProperties)) {
                if (property == QLatin1String("Width")) {
                    ok = sub.writeDword(utf8(itemValueName(i, property)),
                                        static_cast<std::uint32_t>(view->columnWidth(i))) &&
                         ok;
                } else if (property == QLatin1String("Caption") && tree != nullptr) {
                    ok = sub.writeText(utf8(itemValueName(i, property)),
                                       utf8(tree->headerItem()->text(i))) &&
                         ok;
                }
            }
        }
        return ok;
    }
    const QMetaProperty property = findProperty(path.target, path.property);
    if (!property.isValid()) {
        return false;
    }
    const QVariant value = property.read(path.target);
    const TCString name = utf8(path.valueName);
    // Enums are stored by key name, not number. For flags the "|" between the names becomes a
    // comma, "A|B" turning into "A,B", and restoreLine() reverses that.
    if (property.isEnumType()) {
        const QMetaEnum enumerator = property.enumerator();
        return key.writeText(
            name, property.isFlagType()
                      ? enumerator.valueToKeys(value.toInt()).replace('|', ',').toStdString()
                      : TCString(enumerator.valueToKey(value.toInt())));
    }
    const int type = value.typeId();
    if (type == QMetaType::Bool) {
        return key.writeText(name, value.toBool() ? "True" : "False");
    }
    if (isIntegerType(type)) {
        return key.writeDword(name, static_cast<std::uint32_t>(value.toLongLong()));
    }
    if (type == QMetaType::QString || type == QMetaType::QChar) {
        return key.writeText(name, utf8(value.toString()));
    }
    // A list gets its own key with "Count" and the entries "str000", "str001" and so on. Entries
    // left by a longer earlier list may remain, but Count keeps them from being read.
    if (type == QMetaType::QStringList) {
        TCRegKey sub;
        const QStringList lines = value.toStringList();
        if (!sub.open(HKEY::CurrentUser, utf8(formKeyPath() + QLatin1Char('\\') + path.valueName),
                      kRegCreate) ||
            !sub.writeDword("Count", static_cast<std::uint32_t>(lines.size()))) {
            return false;
        }
        bool ok = true;
        for (int i = 0; i < lines.size(); ++i) {
            ok = sub.writeText(QString::asprintf("str%03d", i).toStdString(), utf8(lines[i])) && ok;
        }
        return ok;
    }
    // A pointer is meaningless in the next run, so the object's name is stored, or an empty text
    // for null.
    if (property.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject* referenced = value.value<QObject*>();
        return key.writeText(
            name, referenced != nullptr ? utf8(referenceName(root_, referenced)) : TCString());
    }
    // Types without a branch, such as double or QColor, are not stored, and the false makes
    // store() report failure.
    return false;
}

bool TCCompStorage::restoreLine(TCRegKey& key, const QString& line) {
    PropertyPath path;
    if (!resolvePath(root_, line, path)) {
        return false;
    }
    const TCString subKey = utf8(formKeyPath() + QLatin1Char('\\') + path.valueName);
    if (isColumnCollection(path)) {
        auto* view = qobject_cast<QTreeView*>(path.target);
        auto* tree = qobject_cast<QTreeWidget*>(view);
        TCRegKey sub;
        if (!sub.open(HKEY::CurrentUser, subKey, kRegReadOnly)) {
            return false;
        }
        // Goes by the columns the view has now; stored values for columns that no longer exist are
        // not read.
        for (int i = 0; i < view->header()->count(); ++i) {
            for (const QString& property : columnProperties(path.subProperties)) {
                std::uint32_t width = 0;
                TCString caption;
                if (property == QLatin1String("Width") &&
                    sub.readDword(utf8(itemValueName(i, property)), width, 0)) {
                    view->setColumnWidth(i, static_cast<int>(width));
                } else if (property == QLatin1String("Caption") && tree != nullptr &&
                           sub.readString(utf8(itemValueName(i, property)), caption)) {
                    tree->headerItem()->setText(i, QString::fromStdString(caption));
                }
            }
        }
        return true;
    }
    const QMetaProperty property = findProperty(path.target, path.property);
    if (!property.isValid() || !property.isWritable()) {
        return false;
    }
    const TCString name = utf8(path.valueName);
    const int type = property.metaType().id();
    TCString text;
    std::uint32_t number = 0;
    if (property.isEnumType()) {
        bool ok = false;
        const QMetaEnum enumerator = property.enumerator();
        const int value =
            property.isFlagType()
                ? enumerator.keysToValue(
                      QByteArray::fromStdString(key.readString(name, text) ? text : "")
                          .replace(',', '|'),
                      &ok)
                : enumerator.keyToValue(key.readString(name, text) ? text.c_str() : "", &ok);
        // A single enum name that is missing or unknown leaves ok false, and the property keeps
        // its value.
        return ok && property.write(path.target, value);
    }
    if (type == QMetaType::Bool) {
        // Only the exact spellings that storeLine() writes count; other text leaves the property
        // alone instead of meaning false.
        return key.readString(name, text) && (text == "True" || text == "False") &&
               property.write(path.target, text == "True");
    }
    if (isIntegerType(type)) {
        // Passed as an int whatever the property's integer type; the write converts it.
        return key.readDword(name, number, 0) &&
               property.write(path.target, QVariant(static_cast<int>(number)));
    }
    if (type == QMetaType::QString || type == QMetaType::QChar) {
        return key.readString(name, text) &&
               property.write(path.target, QString::fromStdString(text));
    }
    if (type == QMetaType::QStringList) {
        TCRegKey sub;
        if (!sub.open(HKEY::CurrentUser, subKey, kRegReadOnly) ||
            !sub.readDword("Count", number, 0)) {
            return false;
        }
        QStringList lines;
        char buffer[kMaxListLine + 1];
        for (std::uint32_t i = 0; i < number; ++i) {
            // Stops at the first unreadable entry, and the lines read so far still replace the
            // property's list.
            if (!sub.readText(QString::asprintf("str%03u", i).toStdString(), buffer, sizeof buffer,
                              nullptr)) {
                break;
            }
            lines.append(QString::fromUtf8(buffer));
        }
        return property.write(path.target, lines);
    }
    if (property.metaType().flags() & QMetaType::PointerToQObject) {
        if (!key.readString(name, text)) {
            return false;
        }
        QObject* referenced = findReference(root_, QString::fromStdString(text));
        // When no object has the stored name, the present reference stays.
        return referenced != nullptr &&
               property.write(path.target, QVariant::fromValue(referenced));
    }
    return false;
}

// These save and load calls open the form's key anew each time and work without store(). The name
// gets no prefix, so one such as "Edit1.Text" would share its value with a property line of that
// path.
bool TCCompStorage::saveString(const QString& name, const QString& value) {
    TCRegKey key;
    return key.open(HKEY::CurrentUser, utf8(formKeyPath()), kRegCreate) &&
           key.writeText(utf8(name), utf8(value));
}

bool TCCompStorage::saveInt(const QString& name, int value) {
    TCRegKey key;
    // Negative numbers survive the unsigned store: -5 is written as 4294967291, and loadInt()
    // casts it back to -5.
    return key.open(HKEY::CurrentUser, utf8(formKeyPath()), kRegCreate) &&
           key.writeDword(utf8(name), static_cast<std::uint32_t>(value));
}

QString TCCompStorage::loadString(const QString& name, const QString& def) {
    TCRegKey key;
    TCString text;
    return key.open(HKEY::CurrentUser, utf8(formKeyPath()), kRegReadOnly) &&
                   key.readString(utf8(name), text)
               ? QString::fromStdString(text)
               : def;
}

int TCCompStorage::loadInt(const QString& name, int def) {
    TCRegKey key;
    std::uint32_t value = 0;
    // The 0 given as the read default never reaches the caller: a failed read returns false, and
    // def is used instead.
    return key.open(HKEY::CurrentUser, utf8(formKeyPath()), kRegReadOnly) &&
                   key.readDword(utf8(name), value, 0)
               ? static_cast<int>(value)
               : def;
}
