// The client of the protected storage service: it connects to this computer only, logs in with
// the storage client identity, trusts only the storage server's certificate and works on the
// service's named containers. TCAPIProtStorageClient is the object behind the pst handles.
#pragma once

#include <cstdint>
#include <memory>

#include <baselib/result.h>
#include <baselib/types.h>

#include "securelink/clientsession.h"
#include "securelink/pstoragecodes.h"
#include "securelink/securelink_export.h"

class TLyX509;
class TLyX509Csp;

class SECURELINK_EXPORT TLyXProtStorageClient : public TLyXExtClient {
  public:
    // service: "835" when null. The key container comes from the storage client container
    // setting (with its password setting), the server certificate from the storage server
    // certificate setting; the login parameters are empty.
    explicit TLyXProtStorageClient(const char* service = nullptr);
    ~TLyXProtStorageClient() override;

    // Without a client name the program's file name (without its folder) is used.
    void setupLoginPars(const char* clientName, std::uint32_t userLow, std::uint32_t userHigh,
                        std::uint32_t loginOptions);
    // Login options, profile 0, the client name and the user identifier; kSrvErrBadContainer
    // without a certificate in the key container.
    TResult createLoginInfo(std::uint32_t code, TCClientLoginInfo* record) override;
    // Only the stored server certificate, and only for its own key identifier
    // (kLyXCertNotFound otherwise): this pins the storage server.
    TResult getServerCertificate(const TCIdentifier* keyId, TLyX509* out) override;

    TResult checkExistsContainer(const char* name);
    TResult createContainer(const char* name, std::uint64_t first, std::uint64_t second);
    TResult setContainerData(const char* name, const void* data, unsigned n);
    // size: the capacity in, the data's length out. kPstNoMemory (size set to the length, nothing
    // read) when the data does not fit.
    TResult getContainerData(const char* name, void* out, unsigned& size);
    TResult getContainerDataSize(const char* name, unsigned& size);
    TResult deleteContainer(const char* name);
    TResult listContainers(TCStringList& names);
    TResult deleteAll();

    // What loading the key container from its setting gave.
    TResult containerLoadResult() const { return containerLoad_; }
    const TCString& clientName() const { return clientName_; }

  private:
    // The counted name into the emptied output stream; kPstWriteError when it cannot be.
    TResult writeName(const char* name);

    std::unique_ptr<TLyX509Csp> container_;
    std::unique_ptr<TLyX509> serverCertificate_;
    TResult containerLoad_ = kResultOk;
    TCString clientName_;
    std::uint32_t userLow_ = 0;
    std::uint32_t userHigh_ = 0;
    std::uint32_t loginOptions_ = 0;
};

class SECURELINK_EXPORT TCAPIProtStorageClient : public TLyXProtStorageClient {
  public:
    explicit TCAPIProtStorageClient(const char* service);
    // The marker and the handle value are overwritten, so a stale handle never matches.
    ~TCAPIProtStorageClient() override;

    // True for the live object issued under that handle value.
    bool isValidHandle(std::uint32_t value) const;
    std::uint32_t handleValue() const { return handle_; }
    void setHandleValue(std::uint32_t value) { handle_ = value; }

  private:
    std::uint32_t marker_;
    std::uint32_t handle_ = 0;
};
