// A session on a token: initialisation, login, PINs, and the objects and EC P-256 keys that a
// key container keeps there. The session (and its login) ends with closeSession or the
// destructor. PINs are passed straight to the module, never copied or logged. One object serves
// one thread at a time (like the PKCS#11 session it holds).
#pragma once

#include <p11-kit/pkcs11.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"
#include "tokenstore/p11slot.h"

using TCP11Bytes = std::vector<std::uint8_t>;

// Which objects a search matches; an unset field matches any value.
struct TCP11ObjectFilter {
    std::optional<CK_OBJECT_CLASS> objectClass;
    std::optional<TCString> label;
    std::optional<TCP11Bytes> id;
    std::optional<TCString> application;  // data objects only
};

// What a key pair may do; signature and key-agreement keys are kept apart.
enum class TP11KeyUsage { sign, derive };

struct TCP11KeyPair {
    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
};

class TCP11Token {
  public:
    TCP11Token() = default;
    ~TCP11Token() { closeSession(); }
    TCP11Token(const TCP11Token&) = delete;
    TCP11Token& operator=(const TCP11Token&) = delete;

    // Initialises (wipes) the token in the slot with the security officer's PIN and a label
    // (at most 32 bytes). Closes a session this object holds first.
    TResult initToken(const TCP11Slot& slot, const TCString& soPin, const TCString& label);
    // Opens a session on the slot's token, read-write when asked.
    TResult startSession(const TCP11Slot& slot, bool readWrite);
    // Logs in as the security officer or as the user.
    TResult login(const TCString& pin, bool asSecurityOfficer);
    // Gives the token its user PIN (C_InitPIN; needs a security officer login).
    TResult setUserPin(const TCString& pin);
    // Changes the PIN of the logged-in user (C_SetPIN).
    TResult changePin(const TCString& oldPin, const TCString& newPin);
    // Logs out (if logged in) and closes the session; harmless when none is open.
    void closeSession();

    bool hasSession() const { return session_ != CK_INVALID_HANDLE; }
    bool isLoggedIn() const { return loggedIn_; }
    const TCP11Slot& slot() const { return slot_; }

    // Objects. Handles are valid for this session.
    TResult findObjects(const TCP11ObjectFilter& filter, std::vector<CK_OBJECT_HANDLE>& found);
    // The single match; kP11ObjectNotFound when none matches (the first when several do).
    TResult findObject(const TCP11ObjectFilter& filter, CK_OBJECT_HANDLE& found);
    TResult destroyObject(CK_OBJECT_HANDLE object);
    // Destroys every match; removed (optional) receives their number.
    TResult destroyObjects(const TCP11ObjectFilter& filter, std::size_t* removed = nullptr);

    // A private data object (CKO_DATA) kept on the token.
    TResult createData(const TCString& label, const TCString& application, const TCP11Bytes& value,
                       CK_OBJECT_HANDLE* created = nullptr);
    // An X.509 certificate object (subject, issuer and serial taken from the DER).
    TResult createCertificate(const TCString& label, const TCP11Bytes& id, const TCP11Bytes& der,
                              CK_OBJECT_HANDLE* created = nullptr);
    // CKA_VALUE of a data or certificate object.
    // Values are fixed at creation (many tokens refuse changes): replace an object by creating
    // the new one before destroying the old.
    TResult readValue(CK_OBJECT_HANDLE object, TCP11Bytes& value);
    TResult readLabel(CK_OBJECT_HANDLE object, TCString& label);
    TResult readId(CK_OBJECT_HANDLE object, TCP11Bytes& id);
    // Renames an object (label and ID), e.g. when new keys become the current ones.
    TResult setLabelAndId(CK_OBJECT_HANDLE object, const TCString& label, const TCP11Bytes& id);

    // EC P-256 keys: a token key pair (private key sensitive, never extractable).
    TResult generateEcKeyPair(const TCString& label, const TCP11Bytes& id, TP11KeyUsage usage,
                              TCP11KeyPair& pair);
    // The public key as DER SubjectPublicKeyInfo (uncompressed point).
    TResult publicKeyDer(CK_OBJECT_HANDLE publicKey, TCP11Bytes& spkiDer);
    // ECDSA with SHA-256 over data; the signature as DER ECDSA-Sig-Value.
    TResult signEcdsaSha256(CK_OBJECT_HANDLE privateKey, const TCP11Bytes& data,
                            TCP11Bytes& derSignature);
    // ECDSA (CKM_ECDSA) over a SHA-256 digest the caller made of prepared bytes; the signature
    // as DER ECDSA-Sig-Value. kP11BadArgument when the digest is not 32 bytes long.
    TResult signEcdsaDigest(CK_OBJECT_HANDLE privateKey, const TCP11Bytes& sha256Digest,
                            TCP11Bytes& derSignature);
    // Lets a key-agreement private key also sign, so that it can prove its possession in its
    // own certificate request (CKA_SIGN set on the key).
    TResult allowProofSignature(CK_OBJECT_HANDLE privateKey);
    // ECDH with the peer's DER SubjectPublicKeyInfo; the shared secret (the x-coordinate).
    TResult deriveEcdh(CK_OBJECT_HANDLE privateKey, const TCP11Bytes& peerSpkiDer,
                       TCP11Bytes& sharedSecret);

  private:
    CK_FUNCTION_LIST_PTR functions() const;
    TResult requireSession() const;
    TResult getAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type, TCP11Bytes& value);

    TCP11Slot slot_;
    CK_SESSION_HANDLE session_ = CK_INVALID_HANDLE;
    bool loggedIn_ = false;
    bool userLoggedIn_ = false;  // counted among the sessions sharing the user login
};

// Whether the token of that name (HSM media type) holds keys. 0: none (or the token is not
// initialised); kP11TokenHasKeys: keys found, keyText names their CKA_IDs in upper-case hex,
// separated by ","; another code: the token could not be searched. The search runs without a
// login, so it sees the public objects: a key pair through its public key.
TResult isTokenEmpty(const TCString& tokenName, TCString& keyText);
