// The current user's registry behind the settings classes: Windows' registry there, elsewhere a
// file per root key in the user's configuration folder (verdan/registry/<root>.reg), written
// through QSettings with the value types kept (dword, text, binary).
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "baselib/types.h"

class QSettings;

enum class HKEY : int {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData,
};

// Modes of TCRegKey and openRegKey.
constexpr unsigned kRegReadOnly = 1;
constexpr unsigned kRegCreate = 2;

constexpr std::size_t kMaxKeyPathLength = 259;
constexpr std::size_t kMaxListEntryLength = 259;

// A settings store; the base fails every value operation and implements the text lists over
// them.
class TCBaseCFGFile {
  public:
    virtual ~TCBaseCFGFile() = default;

    virtual bool writeDword(const TCString& name, std::uint32_t value);
    // value takes the default when reading fails.
    virtual bool readDword(const TCString& name, std::uint32_t& value, std::uint32_t def);
    virtual bool readBinary(const TCString& name, void* buffer, std::size_t size);
    virtual bool writeBinary(const TCString& name, const void* data, std::size_t size);
    // At most bufferSize - 1 bytes and a terminator; the default (when given) when reading fails.
    virtual bool readText(const TCString& name, char* buffer, std::size_t bufferSize,
                          const char* def);
    virtual bool writeText(const TCString& name, const TCString& text);
    virtual bool readTextList(const TCString& name, TCStringList& list);
    virtual bool writeTextList(const TCString& name, const TCStringList& list);
    virtual bool keyExists();
    virtual bool openKey();
    virtual void closeKey();
    virtual bool openSubPath(const TCString& path);
    virtual TCString keyPath() const;
};

// An open registry key: a QSettings positioned on the key's group.
class TCRegHandle;
using TCRegHandlePtr = std::unique_ptr<TCRegHandle>;

class TCRegKey : public TCBaseCFGFile {
  public:
    TCRegKey();
    ~TCRegKey() override;

    bool open(HKEY root, const TCString& path, unsigned mode);
    bool isOpen() const { return handle_ != nullptr; }

    bool writeDword(const TCString& name, std::uint32_t value) override;
    bool readDword(const TCString& name, std::uint32_t& value, std::uint32_t def) override;
    bool readBinary(const TCString& name, void* buffer, std::size_t size) override;
    bool writeBinary(const TCString& name, const void* data, std::size_t size) override;
    bool readText(const TCString& name, char* buffer, std::size_t bufferSize,
                  const char* def) override;
    bool writeText(const TCString& name, const TCString& text) override;
    bool keyExists() override;
    bool openKey() override;
    void closeKey() override;
    bool openSubPath(const TCString& path) override;
    TCString keyPath() const override { return path_; }

    // For callers that keep texts longer than a buffer: the text, false when missing or not text.
    bool readString(const TCString& name, TCString& text);
    bool deleteValue(const TCString& name);

  private:
    HKEY root_ = HKEY::CurrentUser;
    TCRegHandlePtr handle_;
    unsigned mode_ = 0;
    TCString path_;
};

bool openRegKey(HKEY root, const TCString& path, TCRegHandlePtr& handle, unsigned mode);
// fullName is the key path, ".", and the value name; a null root means HKEY_CURRENT_USER.
bool readRegString(const TCString& fullName, char* buffer, std::size_t size, const char* def,
                   const HKEY* root = nullptr);
bool writeRegString(const TCString& fullName, const TCString& text, const HKEY* root = nullptr);
