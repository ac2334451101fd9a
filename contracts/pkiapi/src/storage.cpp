#include "storage.h"

#include "pkcs12codec.h"
#include "pkiapi/codes.h"

#include <baselib/files.h>

#include <openssl/crypto.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace pkiapi {
namespace {

std::atomic<TLyXCommitProbe> commitProbe{nullptr};

void probe(int stage) {
    if (TLyXCommitProbe hook = commitProbe.load()) {
        hook(stage);
    }
}

TResult makeSoftwareKey(TLyXKey& key) {
    key.key = adoptKey(EVP_EC_gen("P-256"));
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

class FileStorage : public TLyXStorage {
  public:
    explicit FileStorage(TCString path) : path_(std::move(path)) {}
    bool isFile() const override { return true; }
    TCString location() const override { return path_; }

    TResult write(const TLyXKeySet& keys, const TCString& password) override {
        TLyXBytes image;
        if (TResult code = encodePkcs12(keys, password, image); isErrorCode(code)) {
            return code;
        }
        probe(1);
        // A new container is readable by its owner only; writeBuff keeps the permissions.
        if (!fileExists(path_)) {
            int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd >= 0) {
                ::close(fd);
            }
        }
        TResult code = writeBuff(path_, image.data(), image.size());
        OPENSSL_cleanse(image.data(), image.size());
        if (isErrorCode(code)) {
            return kLyXFileWrite;
        }
        probe(2);
        return 0;
    }
    TResult makeKey(TLyXKeyPurpose, TLyXKey& key) override { return makeSoftwareKey(key); }
    void dropKeys(const TLyXKeySet&, const TLyXKeySet&) override {}

  private:
    TCString path_;
};

}  // namespace

TResult TLyXStorage::signDigest(const TLyXKey&, const TLyXBytes&, TLyXBytes&) {
    return kLyXDeviceUnsupported;
}

std::unique_ptr<TLyXStorage> makeMemoryStorage() {
    return std::make_unique<MemoryStorage>();
}

std::unique_ptr<TLyXStorage> makeFileStorage(const TCString& path) {
    return std::make_unique<FileStorage>(path);
}

TResult readFileContainer(const TCString& path, const TCString& password, TLyXKeySet& keys) {
    std::ifstream file(path, std::ios::binary);
    if (!fileExists(path) || !file) {
        return kLyXFileRead;
    }
    TLyXBytes image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return kLyXFileRead;
    }
    TResult code = decodePkcs12(image.data(), image.size(), password, keys);
    OPENSSL_cleanse(image.data(), image.size());
    return code;
}

void setCommitProbe(TLyXCommitProbe hook) {
    commitProbe.store(hook);
}

}  // namespace pkiapi
