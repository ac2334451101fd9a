/*
 * Keeps a key set either in memory alone or in a PKCS#12 file whose replacement is guarded against
 * other writers. A file write encodes the set, locks the container's folder, compares the file's
 * SHA-256 digest with the one remembered, writes the new image and remembers its digest.
 * readFileContainer supplies the first remembered digest from the bytes it decoded, so a change
 * made after that read is noticed at the next write. Both storages make P-256 keys in software and
 * inherit the refusal of signDigest. The commit probe is a process-wide atomic hook that file
 * writes call.
 */
#include "storage.h"

#include "pkcs12codec.h"
#include "pkiapi/codes.h"

#include <baselib/files.h>

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>

namespace pkiapi {
namespace {

std::atomic<TLyXCommitProbe> commitProbe{nullptr};

void probe(int stage) {
    // The hook is loaded once into a local, so clearing it from another thread between the test
    // and the call cannot lead to a call through null.
    if (TLyXCommitProbe hook = commitProbe.load()) {
        hook(stage);
    }
}

TResult makeSoftwareKey(TLyXKey& key) {
    key.key = adoptKey(EVP_EC_gen("P-256"));
    // A key held in memory has no CKA_ID, and a reused key object must not keep the one it had.
    key.tokenId.clear();
    return key.key ? 0 : kLyXCryptoFailure;
}

class MemoryStorage : public TLyXStorage {
  public:
    bool isFile() const override { return false; }
    TCString location() const override { return {}; }
    TResult write(const TLyXKeySet&, const TCString&) override { return 0; }
    TResult makeKey(TLyXKeyPurpose, TLyXKey& key) override { return makeSoftwareKey(key); }
    void dropKeys(const TLyXKeySet&, const TLyXKeySet&) override {}
};

TLyXBytes digestOf(const void* data, std::size_t length) {
    TLyXBytes digest(SHA256_DIGEST_LENGTH);
    SHA256(static_cast<const unsigned char*>(data), length, digest.data());
    return digest;
}

// Commits of the containers of one folder take turns, so that checking the file and replacing it
// are one step for every writer.
class FolderLock {
  public:
    explicit FolderLock(const TCString& file) {
        const TCString folder = extractDirectory(file);
        // An empty folder part means the current folder. O_CLOEXEC keeps a program started
        // meanwhile from inheriting the descriptor and holding the lock on.
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_EX);
        }
    }
    // Closing the descriptor also gives up the flock, so every return from the locked scope lets
    // the next writer in.
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_ = -1;
};

class FileStorage : public TLyXStorage {
  public:
    // loadedDigest: the digest of the file as it was read (empty: a new container).
    FileStorage(TCString path, TLyXBytes loadedDigest)
        : path_(std::move(path)), expectedDigest_(std::move(loadedDigest)) {}
    bool isFile() const override { return true; }
    TCString location() const override { return path_; }

    TResult write(const TLyXKeySet& keys, const TCString& password) override {
        TLyXBytes image;
        if (TResult code = encodePkcs12(keys, password, image); isErrorCode(code)) {
            return code;
        }
        probe(1);
        // Through a symbolic link: the folder locked and the file compared are the container's.
        const TCString target = realFilePath(path_);
        FolderLock lock(target);
        removeStaleTemporaries(target);
        // Another writer's commit (new keys, perhaps) must not be overwritten unseen.
        std::string onDisk;
        // An empty expected digest skips the comparison, which is how a new container replaces
        // whatever is at the path.
        if (!expectedDigest_.empty() && readWholeFile(target, onDisk) &&
            digestOf(onDisk.data(), onDisk.size()) != expectedDigest_) {
            OPENSSL_cleanse(image.data(), image.size());
            return kLyXContainerChanged;
        }
        // A new container is readable by its owner only.
        TResult code = writeSecretBuff(target, image.data(), image.size());
        // The digest has to be taken before the cleanse below wipes the image.
        TLyXBytes written = digestOf(image.data(), image.size());
        OPENSSL_cleanse(image.data(), image.size());
        if (isErrorCode(code)) {
            return kLyXFileWrite;
        }
        // Updated only after a successful write, so this object can write again without taking its
        // own file for a foreign change.
        expectedDigest_ = std::move(written);
        probe(2);
        return 0;
    }
    TResult makeKey(TLyXKeyPurpose, TLyXKey& key) override { return makeSoftwareKey(key); }
    void dropKeys(const TLyXKeySet&, const TLyXKeySet&) override {}

  private:
    TCString path_;
    TLyXBytes expectedDigest_;
};

}  // namespace

TResult TLyXStorage::signDigest(const TLyXKey&, const TLyXBytes&, TLyXBytes&) {
    return kLyXDeviceUnsupported;
}

std::unique_ptr<TLyXStorage> makeMemoryStorage() {
    return std::make_unique<MemoryStorage>();
}

std::unique_ptr<TLyXStorage> makeFileStorage(const TCString& path) {
    return std::make_unique<FileStorage>(path, TLyXBytes{});
}

TResult readFileContainer(const TCString& path, const TCString& password, TLyXKeySet& keys,
                          std::unique_ptr<TLyXStorage>& storage) {
    std::string image;
    if (isErrorCode(readRegularFile(path, image))) {
        return kLyXFileRead;
    }
    {
        FolderLock lock(realFilePath(path));
        removeStaleTemporaries(path);
    }
    TResult code = decodePkcs12(image.data(), image.size(), password, keys);
    if (!isErrorCode(code)) {
        storage = std::make_unique<FileStorage>(path, digestOf(image.data(), image.size()));
    }
    // Reached on failure as well, because the image holds the encoded keys even when decoding
    // refuses it.
    OPENSSL_cleanse(image.data(), image.size());
    return code;
}

void setCommitProbe(TLyXCommitProbe hook) {
    commitProbe.store(hook);
}

}  // namespace pkiapi
