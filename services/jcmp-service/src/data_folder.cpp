/*
 * Keeps the paths of the service's files in one folder and creates those that are missing.
 * Preparation makes the folder, takes a file lock and, while holding it, looks for the CA files
 * and the restrictions and writes what is not there. Loading the CA takes no lock and creates
 * nothing, so on a new folder preparation has to come first. The database is only given a path
 * here.
 */
#include "data_folder.h"

#include "console.h"
#include "restrictions.h"

#include <cafiles.h>

#include <baselib/files.h>
#include <baselib/messages.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The subject of the service's own CA (certificate content, not an interface text).
constexpr const char* kCaCommonName = "Локальный ЦСК jCMP";

// Holds an exclusive lock on a lock file while it lives (the folder itself is locked by the
// container library while it writes a container).
class TFileLock {
  public:
    // Creates the lock file if needed and waits until any other holder lets go. If either step
    // fails the descriptor is -1, which locked() reports, so callers must check it.
    explicit TFileLock(const std::string& path)
        : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~TFileLock() {
        if (fd_ >= 0) {
            // Closing the descriptor releases the lock; the file itself stays for the next
            // program.
            close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;
    bool locked() const { return fd_ >= 0; }

  private:
    int fd_;
};

}  // namespace

std::string TJcmpDataFolder::caFile() const {
    return makePathName(path_, "ca.pfx");
}

std::string TJcmpDataFolder::caPasswordFile() const {
    return makePathName(path_, "ca.password");
}

std::string TJcmpDataFolder::restrictionsFile() const {
    return makePathName(path_, "restrictions.ini");
}

std::string TJcmpDataFolder::databaseFile() const {
    return makePathName(path_, "jcmp.db");
}

TJcmpOutcome TJcmpDataFolder::prepare() const {
    // A folder that already exists is fine. If the name belongs to a plain file, mkdir gives
    // EEXIST too, and opening the lock file inside it then fails.
    if (mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
        return {kJcmpInternal,
                formatText(TR_NOOP("Не удалось создать каталог данных \"%s\""), path_.c_str())};
    }
    // Held until prepareLocked has returned, so a second program looks for the files only after
    // the first has written them.
    const TFileLock lock(makePathName(path_, "jcmp.lock"));
    if (!lock.locked()) {
        return {kJcmpInternal,
                formatText(TR_NOOP("Каталог данных \"%s\" недоступен"), path_.c_str())};
    }
    return prepareLocked();
}

// Expects the caller to hold the lock, because the checks for existing files and the writing must
// not interleave with another program's.
TJcmpOutcome TJcmpDataFolder::prepareLocked() const {
    const bool haveCa = fileExists(caFile());
    const bool havePassword = fileExists(caPasswordFile());
    // One file without the other is an error and not a reason to start afresh: a new CA would be
    // saved to both paths, over the file that is left.
    if (haveCa != havePassword) {
        return {kJcmpInternal,
                formatText(TR_NOOP("В каталоге данных \"%s\" нет одного из файлов ЦСК (%s, %s)"),
                           path_.c_str(), "ca.pfx", "ca.password")};
    }
    if (!haveCa) {
        TDemoCa ca;
        TResult code = makeDemoCa(kCaCommonName, ca);
        if (!isErrorCode(code)) {
            // Runs only if the CA was made; either failure ends in the same message below.
            code = saveDemoCa(ca, caFile(), caPasswordFile());
        }
        if (isErrorCode(code)) {
            return {kJcmpInternal, formatText(TR_NOOP("Ошибка создания ЦСК в каталоге \"%s\": %s"),
                                              path_.c_str(), BLIB_GetTextMessage(code).c_str())};
        }
    }
    // An existing restrictions file is left alone, so changes made to it survive a restart.
    if (!fileExists(restrictionsFile())) {
        if (TResult code = writeDefaultRestrictions(restrictionsFile()); isErrorCode(code)) {
            return {kJcmpInternal,
                    formatText(TR_NOOP("Ошибка записи файла \"%s\": %s"),
                               restrictionsFile().c_str(), BLIB_GetTextMessage(code).c_str())};
        }
    }
    return {};
}

TJcmpOutcome TJcmpDataFolder::loadCa(TDemoCa& ca) const {
    if (TResult code = loadDemoCa(caFile(), caPasswordFile(), ca); isErrorCode(code)) {
        return {kJcmpInternal, formatText(TR_NOOP("Ошибка загрузки ЦСК из \"%s\": %s"),
                                          caFile().c_str(), BLIB_GetTextMessage(code).c_str())};
    }
    return {};
}
