#include "framework/regkey.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <cstring>

#include "baselib/logging.h"

class TCRegHandle {
  public:
    std::unique_ptr<QSettings> settings;
    bool readOnly = false;
};

namespace {

const char* rootName(HKEY root) {
    switch (root) {
        case HKEY::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case HKEY::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case HKEY::Users:
            return "HKEY_USERS";
        case HKEY::PerformanceData:
            return "HKEY_PERFORMANCE_DATA";
        case HKEY::CurrentConfig:
            return "HKEY_CURRENT_CONFIG";
        case HKEY::DynData:
            return "HKEY_DYN_DATA";
        default:
            return "HKEY_CURRENT_USER";
    }
}

QString groupOf(const TCString& path) {
    QString group = QString::fromUtf8(path);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (group.startsWith(QLatin1Char('/'))) {
        group.remove(0, 1);
    }
    while (group.endsWith(QLatin1Char('/'))) {
        group.chop(1);
    }
    return group;
}

#ifndef Q_OS_WIN
// One line per value: <key, percent-encoded>=<type>:<payload>, the types of the registry kept.
bool readRegistryFile(QIODevice& device, QSettings::SettingsMap& map) {
    while (!device.atEnd()) {
        const QByteArray line = device.readLine().trimmed();
        const qsizetype eq = line.indexOf('=');
        const qsizetype colon = line.indexOf(':', eq + 1);
        if (eq <= 0 || colon < 0) {
            continue;
        }
        const QString key = QUrl::fromPercentEncoding(line.left(eq));
        const QByteArray type = line.mid(eq + 1, colon - eq - 1);
        const QByteArray payload = line.mid(colon + 1);
        if (type == "dword") {
            bool ok = false;
            const uint value = payload.toUInt(&ok, 16);
            if (ok) {
                map.insert(key, QVariant::fromValue(value));
            }
        } else if (type == "sz") {
            map.insert(key, QUrl::fromPercentEncoding(payload));
        } else if (type == "hex") {
            map.insert(key, QByteArray::fromHex(payload));
        }
    }
    return true;
}

bool writeRegistryFile(QIODevice& device, const QSettings::SettingsMap& map) {
    for (auto it = map.begin(); it != map.end(); ++it) {
        QByteArray line = QUrl::toPercentEncoding(it.key(), "/._-") + '=';
        const QVariant& value = it.value();
        if (value.typeId() == QMetaType::QByteArray) {
            line += "hex:" + value.toByteArray().toHex();
        } else if (value.typeId() == QMetaType::QString) {
            line += "sz:" + QUrl::toPercentEncoding(value.toString());
        } else {
            line += "dword:" + QByteArray::number(value.toUInt(), 16).rightJustified(8, '0');
        }
        device.write(line + '\n');
    }
    return true;
}

QSettings::Format registryFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("reg"), readRegistryFile, writeRegistryFile);
    return format;
}
#endif

std::unique_ptr<QSettings> rootSettings(HKEY root) {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QString::fromLatin1(rootName(root)),
                                       QSettings::NativeFormat);
#else
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/verdan/registry");
    QDir().mkpath(folder);
    return std::make_unique<QSettings>(
        folder + QLatin1Char('/') + QString::fromLatin1(rootName(root)) + QStringLiteral(".reg"),
        registryFormat());
#endif
}

bool groupExists(QSettings& settings, const QString& group) {
    settings.beginGroup(group);
    const bool exists = !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
    settings.endGroup();
    return exists;
}

void reportCreateFailure(const QString& path) {
    ZQ_HLogFmtText(0xC0000005u, "Cannot create the registry key \"%s\"", path.toUtf8().constData());
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QStringLiteral("Access is denied: %1").arg(path));
    }
}

QString valueName(const TCString& name) {
    return QString::fromUtf8(name);
}

}  // namespace

bool openRegKey(HKEY root, const TCString& path, TCRegHandlePtr& handle, unsigned mode) {
    handle.reset();
    auto opened = std::make_unique<TCRegHandle>();
    opened->settings = rootSettings(root);
    opened->readOnly = (mode & kRegReadOnly) != 0;
    const QString group = groupOf(path);
    if (!group.isEmpty() && !groupExists(*opened->settings, group)) {
        if (opened->readOnly || !(mode & kRegCreate)) {
            return false;
        }
        if (!opened->settings->isWritable()) {
            reportCreateFailure(group);
            return false;
        }
    }
    opened->settings->beginGroup(group);
    handle = std::move(opened);
    return true;
}

// The base store: every value operation fails.
bool TCBaseCFGFile::writeDword(const TCString&, std::uint32_t) {
    return false;
}
bool TCBaseCFGFile::readDword(const TCString&, std::uint32_t& value, std::uint32_t def) {
    value = def;
    return false;
}
bool TCBaseCFGFile::readBinary(const TCString&, void*, std::size_t) {
    return false;
}
bool TCBaseCFGFile::writeBinary(const TCString&, const void*, std::size_t) {
    return false;
}
bool TCBaseCFGFile::readText(const TCString&, char* buffer, std::size_t bufferSize,
                             const char* def) {
    if (def != nullptr && buffer != nullptr && bufferSize > 0) {
        std::strncpy(buffer, def, bufferSize - 1);
        buffer[bufferSize - 1] = '\0';
    }
    return false;
}
bool TCBaseCFGFile::writeText(const TCString&, const TCString&) {
    return false;
}
bool TCBaseCFGFile::keyExists() {
    return false;
}
bool TCBaseCFGFile::openKey() {
    return false;
}
void TCBaseCFGFile::closeKey() {}
bool TCBaseCFGFile::openSubPath(const TCString&) {
    return true;
}
TCString TCBaseCFGFile::keyPath() const {
    return TCString();
}

bool TCBaseCFGFile::readTextList(const TCString& name, TCStringList& list) {
    std::uint32_t count = 0;
    if (!readDword(name + "_count", count, 0)) {
        return false;
    }
    char buffer[kMaxListEntryLength + 1];
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!readText(tcs::format("%s_%02u", name.c_str(), i), buffer, sizeof buffer, "")) {
            return false;
        }
        list.add(buffer);
    }
    return true;
}

bool TCBaseCFGFile::writeTextList(const TCString& name, const TCStringList& list) {
    if (!writeDword(name + "_count", static_cast<std::uint32_t>(list.count()))) {
        return false;
    }
    for (std::size_t i = 0; i < list.count(); ++i) {
        const TCString& entry = list.at(i);
        if (!writeText(tcs::format("%s_%02zu", name.c_str(), i),
                       entry.substr(0, tcs::utf8PrefixLength(entry, kMaxListEntryLength)))) {
            return false;
        }
    }
    return true;
}

TCRegKey::TCRegKey() = default;
TCRegKey::~TCRegKey() = default;

bool TCRegKey::open(HKEY root, const TCString& path, unsigned mode) {
    closeKey();
    root_ = root;
    path_ = path.substr(0, tcs::utf8PrefixLength(path, kMaxKeyPathLength));
    mode_ = mode;
    return openKey();
}

bool TCRegKey::openKey() {
    closeKey();
    return openRegKey(root_, path_, handle_, mode_);
}

void TCRegKey::closeKey() {
    if (handle_ != nullptr) {
        handle_->settings->sync();
        handle_.reset();
    }
}

bool TCRegKey::keyExists() {
    TCRegHandlePtr probe;
    return openRegKey(root_, path_, probe, kRegReadOnly);
}

bool TCRegKey::openSubPath(const TCString& path) {
    return open(root_, path, mode_);
}

bool TCRegKey::writeDword(const TCString& name, std::uint32_t value) {
    if (handle_ == nullptr || handle_->readOnly) {
        return false;
    }
    handle_->settings->setValue(valueName(name), QVariant::fromValue(static_cast<uint>(value)));
    handle_->settings->sync();
    return handle_->settings->status() == QSettings::NoError;
}

bool TCRegKey::readDword(const TCString& name, std::uint32_t& value, std::uint32_t def) {
    value = def;
    if (handle_ == nullptr) {
        return false;
    }
    const QVariant stored = handle_->settings->value(valueName(name));
    const int type = stored.typeId();
    if (type != QMetaType::UInt && type != QMetaType::Int) {
        return false;
    }
    value = stored.toUInt();
    return true;
}

bool TCRegKey::readBinary(const TCString& name, void* buffer, std::size_t size) {
    if (handle_ == nullptr) {
        return false;
    }
    const QVariant stored = handle_->settings->value(valueName(name));
    if (stored.typeId() != QMetaType::QByteArray) {
        return false;
    }
    const QByteArray bytes = stored.toByteArray();
    if (static_cast<std::size_t>(bytes.size()) > size) {
        return false;
    }
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool TCRegKey::writeBinary(const TCString& name, const void* data, std::size_t size) {
    if (handle_ == nullptr || handle_->readOnly) {
        return false;
    }
    handle_->settings->setValue(
        valueName(name), QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(size)));
    handle_->settings->sync();
    return handle_->settings->status() == QSettings::NoError;
}

bool TCRegKey::readString(const TCString& name, TCString& text) {
    if (handle_ == nullptr) {
        return false;
    }
    const QVariant stored = handle_->settings->value(valueName(name));
    if (stored.typeId() != QMetaType::QString) {
        return false;
    }
    text = stored.toString().toStdString();
    return true;
}

bool TCRegKey::readText(const TCString& name, char* buffer, std::size_t bufferSize,
                        const char* def) {
    TCString text;
    if (buffer == nullptr || bufferSize == 0 || !readString(name, text)) {
        return TCBaseCFGFile::readText(name, buffer, bufferSize, def);
    }
    const std::size_t length = tcs::utf8PrefixLength(text, bufferSize - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return true;
}

bool TCRegKey::writeText(const TCString& name, const TCString& text) {
    if (handle_ == nullptr || handle_->readOnly) {
        return false;
    }
    handle_->settings->setValue(valueName(name), QString::fromUtf8(text));
    handle_->settings->sync();
    return handle_->settings->status() == QSettings::NoError;
}

bool TCRegKey::deleteValue(const TCString& name) {
    if (handle_ == nullptr || handle_->readOnly) {
        return false;
    }
    handle_->settings->remove(valueName(name));
    handle_->settings->sync();
    return true;
}

namespace {

bool splitFullName(const TCString& fullName, TCString& path, TCString& name) {
    const std::size_t dot = fullName.rfind('.');
    if (dot == TCString::npos) {
        return false;
    }
    path = fullName.substr(0, dot);
    name = fullName.substr(dot + 1);
    return !path.empty() && !name.empty();
}

}  // namespace

bool readRegString(const TCString& fullName, char* buffer, std::size_t size, const char* def,
                   const HKEY* root) {
    TCString path;
    TCString name;
    TCRegKey key;
    if (!splitFullName(fullName, path, name) ||
        !key.open(root != nullptr ? *root : HKEY::CurrentUser, path, kRegReadOnly)) {
        return key.TCBaseCFGFile::readText(name, buffer, size, def);
    }
    return key.readText(name, buffer, size, def);
}

bool writeRegString(const TCString& fullName, const TCString& text, const HKEY* root) {
    TCString path;
    TCString name;
    TCRegKey key;
    return splitFullName(fullName, path, name) &&
           key.open(root != nullptr ? *root : HKEY::CurrentUser, path, kRegCreate) &&
           key.writeText(name, text);
}
