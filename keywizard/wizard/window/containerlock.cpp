#include "containerlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The lock file of a container: in the user's run-time folder, named after the container's
// canonical path, so that any spelling of the path meets the same lock.
QString lockFileOf(const TCString& path) {
    const QString given = QString::fromStdString(path);
    const QString canonical = QFileInfo(given).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((canonical.isEmpty() ? given : canonical).toUtf8(),
                                 QCryptographicHash::Sha256)
            .toHex();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/keywizard-") + QString::fromLatin1(digest) +
           QStringLiteral(".lock");
}

}  // namespace

bool TCContainerLock::acquire(const TCString& path) {
    lock_.reset();
    auto lock = std::make_unique<QLockFile>(lockFileOf(path));
    // Only a lock whose run has ended is stale, however long the holder has been working.
    lock->setStaleLockTime(0);
    if (lock->tryLock()) {
        lock_ = std::move(lock);
        return true;
    }
    // Only a lock held by another run refuses the container; a folder where no lock can be made
    // must not keep the holder from their keys.
    return lock->error() != QLockFile::LockFailedError;
}
