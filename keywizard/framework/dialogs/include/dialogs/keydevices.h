// The key-device calls of the key-container prompt, behind one interface so that the dialogs do
// not depend on how the key-container library names them and tests can give their own devices.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

class TCP11Slot;

// Device-type code of file containers; `$` is the HSM-token type.
constexpr char kFileContainerType = 0;
constexpr char kHsmDeviceType = '$';

// Answers of fileExistsEx.
constexpr TResult kKeysPresent = 0;
constexpr TResult kKeysAbsent = 0xC0800019u;
// The user cancelled (the key-container library's code).
constexpr TResult kUserCancelled = 0xC0800024u;

struct TCDeviceType {
    TCString name;  // untranslated display name
    char code;
};

struct TCDeviceEntry {
    TCString text;                    // the device string
    const TCP11Slot* slot = nullptr;  // HSM devices only; owned by the device layer
};

class TCKeyDevices {
  public:
    virtual ~TCKeyDevices() = default;
    virtual void initLib() = 0;
    // Progress of device operations: text while one runs, end when it is over.
    virtual void setProgress(std::function<void(const TCString&)> onText,
                             std::function<void()> onEnd) = 0;
    virtual std::vector<TCDeviceType> supportedDevices() = 0;
    // The devices connected for the type that `path` names.
    virtual std::vector<TCDeviceEntry> devicesList(const TCString& path) = 0;
    virtual bool isFileContainer(const TCString& path) = 0;
    virtual char containerType(const TCString& path) = 0;
    // kKeysPresent, kKeysAbsent, or a failure.
    virtual TResult fileExistsEx(const TCString& path, const char* password, int keyKind) = 0;
    virtual TResult cleanStorage(const TCString& path, const char* password) = 0;
};

// File containers only: the type list holds the file type alone; any path is a file path.
class TCFileKeyDevices : public TCKeyDevices {
  public:
    void initLib() override {}
    void setProgress(std::function<void(const TCString&)>, std::function<void()>) override {}
    std::vector<TCDeviceType> supportedDevices() override;
    std::vector<TCDeviceEntry> devicesList(const TCString&) override { return {}; }
    bool isFileContainer(const TCString&) override { return true; }
    char containerType(const TCString&) override { return kFileContainerType; }
    TResult fileExistsEx(const TCString& path, const char* password, int keyKind) override;
    TResult cleanStorage(const TCString&, const char*) override { return kResultOk; }
};

// The devices the prompt works with: the key-container library's when it is built in, else the
// file-only layer, until the program or a test sets another.
// Set once at start-up (or by a test); thread-safe.
std::shared_ptr<TCKeyDevices> keyDevices();
void setKeyDevices(std::shared_ptr<TCKeyDevices> devices);
