// Socket objects: the common base and the client side of a TCP connection. Every operation is
// blocking and bounded: transfers go in slices limited by the data time-out.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <baselib/result.h>
#include <baselib/threads.h>
#include <baselib/types.h>

#include "securelink/dataheader.h"
#include "securelink/securelink_export.h"

class TCVerdanSocketQuery;

// State bits of every socket object (in the thread object's state word).
constexpr std::uint32_t kSocketConnected = 0x01;
constexpr std::uint32_t kSocketLoggedIn = 0x02;
constexpr std::uint32_t kSocketInExchange = 0x04;
constexpr std::uint32_t kSocketLoggedOut = 0x08;
constexpr std::uint32_t kSocketAuthenticated = 0x10;
constexpr std::uint32_t kSocketBrokenByServer = 0x20;

constexpr int kNoSocket = -1;
// Address texts and host names are cut to this many characters.
constexpr std::size_t kMaxPeerTextLength = 255;

class SECURELINK_EXPORT TCSocketObject : public TCThreadObject {
  public:
    TCSocketObject();
    ~TCSocketObject() override;

    // Shuts the socket down and closes it (when one is open); bit 1 cleared, handle -1.
    virtual void close();
    // "VerdanSocket_%d" with the identifier; "%s(%s)" with address text and host name.
    TCString getDebugName() const override;
    TCString getName() const override;
    // close, then inactive.
    virtual void breakConnection();

    void setSocket(int socket) { socket_.store(socket); }
    int getSocket() const { return socket_.load(); }
    std::uint16_t port() const { return port_; }
    const TCString& address() const { return address_; }
    const TCString& hostName() const { return hostName_; }
    void setPeer(const TCString& address, const TCString& hostName);
    bool hostDetection() const { return hostDetection_; }
    void setHostDetection(bool on) { hostDetection_ = on; }

    // The linger option stays as the system sets it.
    void enableLinger() {}
    void disableLinger() {}

    // True for an object whose alive markers are gone (destroyed, or marked so).
    bool isDelteted() const;
    void setIsDeleted();

    // The SRV code of a Windows Sockets number (or of the calling thread's last socket error),
    // kept as the last error and traced.
    TResult wsaError(int wsaErrorNumber);
    TResult wsaError();

  protected:
    // kSrvErrSocketsInit before the sockets layer started, kSrvErrBadHandle without a socket.
    TResult checkUsable() const;
    void setPort(std::uint16_t port) { port_ = port; }

  private:
    // Another thread may close the socket while the owner's thread works on it.
    std::atomic<int> socket_{kNoSocket};
    std::uint16_t port_ = 0;
    std::uint32_t aliveMarker1_;
    TCString address_;
    TCString hostName_;
    bool hostDetection_ = false;
    std::uint32_t aliveMarker2_;
};

class SECURELINK_EXPORT TCClientSocket : public TCSocketObject {
  public:
    TCClientSocket();
    ~TCClientSocket() override;

    // A 4-byte length, then that many bytes into the read buffer.
    virtual TResult doRead();
    // A 4-byte length, then the bytes; a failure breaks the connection.
    virtual TResult doWrite(const void* data, unsigned n);
    // Waits up to timeoutMs for writability first.
    virtual TResult doWriteTime(const void* data, unsigned n, int timeoutMs);
    // The read buffer with room for size bytes (kept when large enough); null on failure.
    virtual void* getReadBuffer(unsigned size);
    virtual bool isEqual(TCClientSocket* other);
    // Encryption of a frame's payload; nothing here, the encrypted sessions replace them.
    virtual TResult codeQuery(TCVerdanSocketQuery* query);
    virtual TResult decodeQuery(TCVerdanSocketQuery* query);

    // Connects to host (dotted quad or name) at service (a "tcp" service name or a number).
    TResult connect(const char* host, const char* service);
    // Readability without a limit / within ms (kSrvErrWaitTimeout); writability within ms
    // (the code of a Windows Sockets time-out).
    TResult waitForData();
    TResult waitForDataTime(unsigned ms);
    TResult waitForDataWrite(unsigned ms);
    // The number of bytes waiting; kSrvErrWaitTimeout when none are (or the query failed).
    TResult getRecvDataLength();

    // Sliced blocking transfers of exactly n bytes; peek leaves the bytes in the socket.
    TResult streamableWrite(const void* data, unsigned n, int slices);
    TResult streamableRead(void* data, unsigned n, int slices, bool peek);

    // Peeks the 16 header bytes of the next message and checks them, frame size included.
    TResult readHeader(TCSSocketsDataHeader* header);
    // Sends header->size bytes starting at header.
    TResult write(const TCSSocketsDataHeader* header);
    // readHeader, then the whole frame into query (header included). The frame is not checked.
    TResult readQuery(TCVerdanSocketQuery* query);
    // readQuery, then the frame's check, whose CRC is computed piece by piece as the frame
    // arrives. Only for frames whose payload travels as it is checked (not encrypted).
    TResult readCheckedQuery(TCVerdanSocketQuery* query);

    const std::uint8_t* readBuffer() const { return readBuffer_.get(); }
    unsigned readBufferSize() const { return readBufferSize_; }
    // Length of the data the last doRead received.
    unsigned readLength() const { return readLength_; }

  protected:
    void doClose() override;
    // Readiness for events within ms: kResultOk, a failure, or nothing on a time-out (which,
    // unlike waitForDataTime's, is not logged).
    std::optional<TResult> waitReady(short events, unsigned ms);

  private:
    TResult resolveAndConnect(int socket, const char* host, std::uint16_t port);
    // streamableWrite of the parts in order, as one gather send per pass; parts is used up.
    TResult streamableWriteParts(std::span<iovec> parts, int slices);
    // streamableRead that, when crc is given, adds to it the CRC of each piece as it is received,
    // leaving out the first 4 bytes of the transfer (a frame's CRC field).
    TResult streamableReadCrc(void* data, unsigned n, int slices, bool peek, std::uint32_t* crc);
    // A transfer whose time ran out: the time-out code, recorded and logged with format (a
    // translated text taking the debug name).
    TResult transferTimedOut(const char* format);
    // readQuery, with streamableReadCrc's crc for the frame.
    TResult readQueryCrc(TCVerdanSocketQuery* query, std::uint32_t* crc);
    // Bounds every blocking send and receive of the socket to ms (set once per socket and value).
    void useTransferTimeout(int ms);

    std::unique_ptr<std::uint8_t[]> readBuffer_;
    unsigned readBufferSize_ = 0;
    unsigned readLength_ = 0;
    int timedSocket_ = kNoSocket;
    int transferTimeoutMs_ = 0;
};
