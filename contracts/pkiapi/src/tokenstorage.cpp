// Objects of a container on a token (CKA_ID = the key identifier):
//   key pairs "lyx-sign", "lyx-ka"          the current keys
//   key pairs "lyx-new-sign", "lyx-new-ka"  new keys waiting for their certificates, each with a
//                                           data object of the same label holding its request
//   key pairs "lyx-draft"                   keys made inside an update, not yet committed
//   certificates "lyx-sign", "lyx-ka"       the current certificates
//   certificates "lyx-ca", "lyx-retired"    the other certificates
//   data object "lyx-commit"               the commit record: the generation and every object of
//                                           the key set it stands for
// A commit creates the objects that are new, then the record of the new set (the switch: one
// object creation, so either the old record or the new one names a complete set), then relabels
// the keys and destroys the objects and the record of the old set. Loading takes the newest
// record whose objects are all there; a container without a record (written by other means) is
// read by its labels and gets its record with its first commit.
#include "tokenstorage.h"

#include "containerroles.h"
#include "devicepaths.h"
#include "pkiapi/codes.h"
#include "pkiapi/devices.h"

#include <tokenstore/tokenstore.h>

#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace pkiapi {
namespace {

// Keys made inside an update, not yet committed: a token's own role.
constexpr const char* kRoleDraft = "lyx-draft";
constexpr const char* kRequestApplication = "lyx-request";
// relabelKeys searches the token by these labels alone. A key role left out of the list would be
// neither relabelled nor reported as unused.
constexpr const char* kKeyLabels[] = {kRoleSign, kRoleKa, kRoleNewSign, kRoleNewKa, kRoleDraft};
constexpr const char* kCertificateLabels[] = {kRoleSign, kRoleKa, kRoleCa, kRoleRetired};
constexpr std::size_t kDraftIdSize = 20;
constexpr const char* kCommitLabel = "lyx-commit";
constexpr const char* kCommitApplication = "lyx-commit";

// Attributes passed as nullopt stay unset in the filter, so one helper serves lookups by label, by
// CKA_ID or by both.
TCP11ObjectFilter filterOf(CK_OBJECT_CLASS objectClass, std::optional<TCString> label,
                           std::optional<TCP11Bytes> id = std::nullopt) {
    TCP11ObjectFilter filter;
    filter.objectClass = objectClass;
    filter.label = std::move(label);
    filter.id = std::move(id);
    return filter;
}

TCP11ObjectFilter requestFilterOf(const char* label) {
    TCP11ObjectFilter filter = filterOf(CKO_DATA, label);
    // Commit records are CKO_DATA objects too, and the application value keeps requests apart from
    // them.
    filter.application = kRequestApplication;
    return filter;
}

// One certificate that cannot be read or parsed fails the whole call, and out may then hold those
// added before it. Callers therefore pass a list of their own and hand it on only on success.
TResult readCertificates(TCP11Token& token, const char* label, TLyX509List& out) {
    std::vector<CK_OBJECT_HANDLE> found;
    if (TResult code = token.findObjects(filterOf(CKO_CERTIFICATE, label), found);
        isErrorCode(code)) {
        return code;
    }
    for (CK_OBJECT_HANDLE object : found) {
        TCP11Bytes der;
        TLyX509 cert;
        if (isErrorCode(token.readValue(object, der)) ||
            isErrorCode(cert.fromDER(der.data(), der.size()))) {
            return kLyXTokenNoContainer;
        }
        out.addCopy(cert);
    }
    return 0;
}

// The public key of the key pair with this CKA_ID.
TResult readPublicKey(TCP11Token& token, const TCP11Bytes& id, TLyXKeyPtr& key) {
    CK_OBJECT_HANDLE publicKey = CK_INVALID_HANDLE;
    TCP11Bytes spki;
    if (isErrorCode(token.findObject(filterOf(CKO_PUBLIC_KEY, std::nullopt, id), publicKey)) ||
        isErrorCode(token.publicKeyDer(publicKey, spki))) {
        return kLyXTokenNoContainer;
    }
    // d2i_PUBKEY moves the pointer it is given past the parsed bytes, so it gets a copy and not
    // the vector's own pointer. It returns null on malformed input, which becomes
    // kLyXTokenNoContainer below.
    const unsigned char* cursor = spki.data();
    key = adoptKey(d2i_PUBKEY(nullptr, &cursor, static_cast<long>(spki.size())));
    return key ? 0 : kLyXTokenNoContainer;
}

// The key pair whose private key carries the label; none is no error.
TResult readKeyPair(TCP11Token& token, const char* label, std::optional<TLyXKey>& out) {
    CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
    if (token.findObject(filterOf(CKO_PRIVATE_KEY, label), privateKey) != 0) {
        return 0;
    }
    TLyXKey key;
    if (TResult code = token.readId(privateKey, key.tokenId); isErrorCode(code)) {
        return code;
    }
    // The public half is found by the CKA_ID just read from the private one, so both objects of a
    // pair have to carry the same identifier. makeKey and relabelKeys keep them equal.
    if (TResult code = readPublicKey(token, key.tokenId, key.key); isErrorCode(code)) {
        return code;
    }
    out = std::move(key);
    return 0;
}

TResult readCurrentKey(TCP11Token& token, TLyXKeyPurpose purpose,
                       std::optional<TLyXCurrentKey>& out) {
    std::optional<TLyXKey> key;
    // When no key carries the label the code is 0 and out stays empty: the purpose simply has no
    // current key, which readLabelledSet accepts.
    if (TResult code = readKeyPair(token, currentRoleOf(purpose), key); isErrorCode(code) || !key) {
        return code;
    }
    TLyXCurrentKey current{*key, {}};
    TLyX509List certs;
    if (TResult code = readCertificates(token, currentRoleOf(purpose), certs); isErrorCode(code)) {
        return code;
    }
    // The role may have several certificates, for example an old one beside its successor. The
    // public key decides which belongs to the key, not the CKA_ID, and the last match wins.
    for (int i = 0; i < certs.count(); ++i) {
        if (EVP_PKEY_eq(key->key.get(), X509_get0_pubkey(certs.at(i)->handle())) == 1) {
            current.certificate = *certs.at(i);
        }
    }
    // Certificates of the role, none of them for its key: not a container to work with.
    if (certs.count() > 0 && !current.certificate) {
        // A key with no certificate at all passes, because the count is 0. With one certificate
        // made for another key the count is 1 and nothing was chosen, so the load stops here.
        return kLyXKeyMismatch;
    }
    out = std::move(current);
    return 0;
}

// A new key counts only with its request; a key left without one is dropped at the next commit.
TResult readPendingKey(TCP11Token& token, TLyXKeyPurpose purpose,
                       std::optional<TLyXPendingKey>& out) {
    std::optional<TLyXKey> key;
    if (TResult code = readKeyPair(token, pendingRoleOf(purpose), key); isErrorCode(code) || !key) {
        return code;
    }
    std::vector<CK_OBJECT_HANDLE> found;
    if (TResult code = token.findObjects(requestFilterOf(pendingRoleOf(purpose)), found);
        isErrorCode(code)) {
        return code;
    }
    for (CK_OBJECT_HANDLE object : found) {
        TCP11Bytes der;
        TLyXSignedReq request;
        if (isErrorCode(token.readValue(object, der)) ||
            isErrorCode(request.fromDER(der.data(), der.size()))) {
            return kLyXTokenNoContainer;
        }
        // Requests for other keys are passed over. If none matches, out stays empty and the call
        // still succeeds, so the key is left out of the loaded set.
        if (EVP_PKEY_eq(key->key.get(), X509_REQ_get0_pubkey(request.request().handle())) == 1) {
            out = TLyXPendingKey{*key, request};
        }
    }
    return 0;
}

// The certificate and data objects a key set asks for: class, label, id, DER.
struct ValueObject {
    CK_OBJECT_CLASS objectClass;
    TCString label;
    TCP11Bytes id;
    TCP11Bytes der;
};

// Both the objects a write creates and the entries of its commit record come from this function,
// so the record names exactly what the write put or kept on the token. A change to what is listed
// here changes both together.
std::vector<ValueObject> valueObjectsOf(const TLyXKeySet& keys) {
    std::vector<ValueObject> objects;
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        const auto& current = keys.currentOf(purpose);
        // A current key still without a certificate adds nothing here; it appears in the record
        // through keyLabelsOf alone.
        if (current && current->certificate) {
            std::vector<unsigned char> der = current->certificate->der();
            objects.push_back({CKO_CERTIFICATE,
                               currentRoleOf(purpose),
                               current->key.tokenId,
                               {der.begin(), der.end()}});
        }
        const auto& pending = keys.pendingOf(purpose);
        if (pending) {
            std::vector<unsigned char> der = pending->request.der();
            objects.push_back(
                {CKO_DATA, pendingRoleOf(purpose), pending->key.tokenId, {der.begin(), der.end()}});
        }
    }
    auto addList = [&objects](const TLyX509List& list, const char* label) {
        for (int i = 0; i < list.count(); ++i) {
            std::vector<unsigned char> der = list.at(i)->der();
            // Certificates in these lists are not matched to a key of the set, so their identifier
            // comes from the certificate itself.
            std::vector<unsigned char> id = list.at(i)->getKeyID();
            objects.push_back(
                {CKO_CERTIFICATE, label, {id.begin(), id.end()}, {der.begin(), der.end()}});
        }
    };
    addList(keys.certificates, kRoleCa);
    addList(keys.retired, kRoleRetired);
    return objects;
}

// The label each key pair of a key set carries, by CKA_ID.
std::map<TCP11Bytes, TCString> keyLabelsOf(const TLyXKeySet& keys) {
    std::map<TCP11Bytes, TCString> labels;
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        if (const auto& current = keys.currentOf(purpose)) {
            labels[current->key.tokenId] = currentRoleOf(purpose);
        }
        if (const auto& pending = keys.pendingOf(purpose)) {
            labels[pending->key.tokenId] = pendingRoleOf(purpose);
        }
    }
    // Keys without a CKA_ID, such as those made in software, would all fall under the empty
    // identifier. Dropping it keeps them out of commit records and keeps dropKeys from building a
    // filter with an empty identifier.
    labels.erase(TCP11Bytes{});
    return labels;
}

TCP11Bytes digestOf(const TCP11Bytes& value) {
    TCP11Bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(value.data(), value.size(), digest.data());
    return digest;
}

// "-" stands for no bytes, so that every field of a record line is a word.
std::string hexField(const TCP11Bytes& bytes) {
    return bytes.empty() ? "-" : hexText(bytes);
}

// Reverses hexField: "0a1f" has four characters and gives the two bytes 0x0A and 0x1F, while "-"
// gives none. Text of odd length such as "abc" is refused before any digit is read.
bool parseHexField(const std::string& text, TCP11Bytes& bytes) {
    bytes.clear();
    if (text == "-") {
        return true;
    }
    if (text.size() % 2 != 0) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        // strtoul stops at the first character that is not a hex digit. For "0g" end points at the
        // g and not at the terminator, so the field is refused.
        if (*end != '\0') {
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return true;
}

// One object of a committed key set: a key pair by its CKA_ID, a certificate or a request by
// its value's digest.
struct CommitEntry {
    CK_OBJECT_CLASS objectClass;  // CKO_PRIVATE_KEY stands for the key pair
    TCString role;
    TCP11Bytes id;
    // Empty for a key pair, otherwise the 32-byte SHA-256 of the object's DER.
    TCP11Bytes digest;
};

// A record as parsed from the token. The handle lets a later write destroy the record object once
// a newer one has replaced it.
struct CommitRecord {
    unsigned long generation = 0;
    std::vector<CommitEntry> entries;
    CK_OBJECT_HANDLE handle = CK_INVALID_HANDLE;
};

// Key pairs come first, in the order of their CKA_IDs because the map is sorted, then the value
// objects. Loading does not depend on this order, since readCommittedSet goes over the entries
// twice.
std::vector<CommitEntry> commitEntriesOf(const TLyXKeySet& keys) {
    std::vector<CommitEntry> entries;
    for (const auto& [id, label] : keyLabelsOf(keys)) {
        entries.push_back({CKO_PRIVATE_KEY, label, id, {}});
    }
    for (const ValueObject& object : valueObjectsOf(keys)) {
        entries.push_back({object.objectClass, object.label, object.id, digestOf(object.der)});
    }
    return entries;
}

// These words are written into the record and parseCommit compares against the same ones, so they
// have to change together. The default stands for CKO_DATA, the one remaining class that
// commitEntriesOf produces.
const char* kindOf(CK_OBJECT_CLASS objectClass) {
    switch (objectClass) {
        case CKO_PRIVATE_KEY:
            return "key";
        case CKO_CERTIFICATE:
            return "certificate";
        default:
            return "request";
    }
}

// For generation 2 and a signature key with CKA_ID 0a 1f the text is "generation 2", then "key
// lyx-sign 0a1f -". The fields are split at blanks when read back, so a role label must not
// contain one.
TCP11Bytes commitText(unsigned long generation, const std::vector<CommitEntry>& entries) {
    std::string text = "generation " + std::to_string(generation) + "\n";
    for (const CommitEntry& entry : entries) {
        text += std::string(kindOf(entry.objectClass)) + " " + entry.role + " " +
                hexField(entry.id) + " " + hexField(entry.digest) + "\n";
    }
    return TCP11Bytes(text.begin(), text.end());
}

// Reads words and not lines, so line breaks count as blanks. On false the record may be partly
// filled; readCommits then discards it.
bool parseCommit(const TCP11Bytes& value, CommitRecord& record) {
    std::istringstream lines(std::string(value.begin(), value.end()));
    std::string word;
    if (!(lines >> word) || word != "generation" || !(lines >> record.generation)) {
        return false;
    }
    std::string kind, role, id, digest;
    while (lines >> kind >> role >> id >> digest) {
        CommitEntry entry{kind == "key"           ? CKO_PRIVATE_KEY
                          : kind == "certificate" ? CKO_CERTIFICATE
                                                  : CKO_DATA,
                          role,
                          {},
                          {}};
        // A kind that is none of the three words was mapped to CKO_DATA above, so it has to be
        // refused by name here or it would pass for a request.
        if ((kind != "key" && kind != "certificate" && kind != "request") ||
            !parseHexField(id, entry.id) || !parseHexField(digest, entry.digest)) {
            return false;
        }
        record.entries.push_back(std::move(entry));
    }
    return lines.eof();
}

// The commit records on the token, newest first; records that do not parse are left out.
TResult readCommits(TCP11Token& token, std::vector<CommitRecord>& records) {
    TCP11ObjectFilter filter = filterOf(CKO_DATA, kCommitLabel);
    filter.application = kCommitApplication;
    std::vector<CK_OBJECT_HANDLE> found;
    if (TResult code = token.findObjects(filter, found); isErrorCode(code)) {
        return code;
    }
    for (CK_OBJECT_HANDLE object : found) {
        TCP11Bytes value;
        CommitRecord record;
        record.handle = object;
        // A record that cannot be read or parsed is skipped and not reported, so an older record
        // can still be used. Such an object is also missing from the list of old records that a
        // write destroys.
        if (!isErrorCode(token.readValue(object, value)) && parseCommit(value, record)) {
            records.push_back(std::move(record));
        }
    }
    // Loading tries the records in this order and a write numbers its record from the first one.
    // Generations 3, 5 and 4 become 5, 4, 3, and the next commit gets 6.
    std::sort(records.begin(), records.end(), [](const CommitRecord& a, const CommitRecord& b) {
        return a.generation > b.generation;
    });
    return 0;
}

// A certificate or request object of the container on the token.
struct StoredValue {
    CK_OBJECT_HANDLE handle;
    CK_OBJECT_CLASS objectClass;
    TCString label;
    TCP11Bytes der;
    TCP11Bytes digest;
};

// Unlike readCommits, this fails as a whole when one object cannot be read, and both loading
// through a record and writing stop with that code. The values are read once, then compared by
// digest without going back to the token.
TResult readStoredValues(TCP11Token& token, std::vector<StoredValue>& values) {
    auto collect = [&token, &values](const TCP11ObjectFilter& filter) -> TResult {
        std::vector<CK_OBJECT_HANDLE> found;
        if (TResult code = token.findObjects(filter, found); isErrorCode(code)) {
            return code;
        }
        for (CK_OBJECT_HANDLE object : found) {
            // Class and label are taken from the filter and not read from the object, so each
            // filter passed in must have both set. filterOf and requestFilterOf do so here.
            StoredValue value{object, *filter.objectClass, *filter.label, {}, {}};
            if (TResult code = token.readValue(object, value.der); isErrorCode(code)) {
                return code;
            }
            value.digest = digestOf(value.der);
            values.push_back(std::move(value));
        }
        return 0;
    };
    for (const char* label : kCertificateLabels) {
        if (TResult code = collect(filterOf(CKO_CERTIFICATE, label)); isErrorCode(code)) {
            return code;
        }
    }
    for (const char* label : {kRoleNewSign, kRoleNewKa}) {
        if (TResult code = collect(requestFilterOf(label)); isErrorCode(code)) {
            return code;
        }
    }
    return 0;
}

// The value object an entry names, or null. The value decides: a certificate written by other
// means may carry another CKA_ID.
const StoredValue* findStoredValue(const std::vector<StoredValue>& values,
                                   const CommitEntry& entry) {
    // The label is not compared either. While a certificate is moving from lyx-sign to lyx-retired
    // the token may hold a copy under each label; either satisfies the entry, and the role comes
    // from the entry.
    auto found = std::find_if(values.begin(), values.end(), [&entry](const StoredValue& value) {
        return value.objectClass == entry.objectClass && value.digest == entry.digest;
    });
    return found == values.end() ? nullptr : &*found;
}

// Roles that belong to no purpose, such as lyx-ca or lyx-draft, give nullopt, and so does a
// pending role when a current one is asked for.
std::optional<TLyXKeyPurpose> purposeOfRole(const TCString& role, bool pending) {
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        if (role == (pending ? pendingRoleOf(purpose) : currentRoleOf(purpose))) {
            return purpose;
        }
    }
    return std::nullopt;
}

// The key set a commit record names; kLyXTokenNoContainer when one of its objects is missing.
TResult readCommittedSet(TCP11Token& token, const CommitRecord& record,
                         const std::vector<StoredValue>& values, TLyXKeySet& keys) {
    // Filled apart from keys, so a record that fails halfway leaves the caller's set untouched and
    // readTokenSet can go on to an older record.
    TLyXKeySet loaded;
    // Indexed by the numeric value of the purpose, so the purposes must be 0 and 1. A third one
    // needs a larger array.
    std::array<std::optional<TLyXKey>, 2> pendingKeys;
    // The keys are gathered in a first pass, since the second one checks every request and every
    // current certificate against its key and attaches it there.
    for (const CommitEntry& entry : record.entries) {
        if (entry.objectClass != CKO_PRIVATE_KEY) {
            continue;
        }
        CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
        TLyXKey key;
        key.tokenId = entry.id;
        // The search goes by CKA_ID without a label. After an interrupted tidy-up a key recorded
        // as lyx-sign may still be labelled lyx-draft or lyx-new-sign, and it must be found all
        // the same.
        if (token.findObject(filterOf(CKO_PRIVATE_KEY, std::nullopt, entry.id), privateKey) != 0 ||
            isErrorCode(readPublicKey(token, entry.id, key.key))) {
            return kLyXTokenNoContainer;
        }
        if (auto purpose = purposeOfRole(entry.role, false)) {
            loaded.currentOf(*purpose) = TLyXCurrentKey{key, {}};
        } else if (auto pendingPurpose = purposeOfRole(entry.role, true)) {
            // A pending key is set aside here and enters the set together with its request in the
            // second pass.
            pendingKeys[static_cast<int>(*pendingPurpose)] = key;
        } else {
            return kLyXTokenNoContainer;
        }
    }
    for (const CommitEntry& entry : record.entries) {
        if (entry.objectClass == CKO_PRIVATE_KEY) {
            continue;
        }
        const StoredValue* value = findStoredValue(values, entry);
        if (value == nullptr) {
            return kLyXTokenNoContainer;
        }
        if (entry.objectClass == CKO_DATA) {
            auto purpose = purposeOfRole(entry.role, true);
            TLyXSignedReq request;
            // A request whose role is not a pending one, or whose key the record does not list,
            // makes the record unusable.
            if (!purpose || !pendingKeys[static_cast<int>(*purpose)] ||
                isErrorCode(request.fromDER(value->der.data(), value->der.size()))) {
                return kLyXTokenNoContainer;
            }
            if (EVP_PKEY_eq(pendingKeys[static_cast<int>(*purpose)]->key.get(),
                            X509_REQ_get0_pubkey(request.request().handle())) != 1) {
                return kLyXKeyMismatch;
            }
            loaded.pendingOf(*purpose) =
                TLyXPendingKey{*pendingKeys[static_cast<int>(*purpose)], request};
            continue;
        }
        TLyX509 cert;
        if (isErrorCode(cert.fromDER(value->der.data(), value->der.size()))) {
            return kLyXTokenNoContainer;
        }
        // Certificates in these two lists need no key on the token, so they are taken without a
        // comparison. A certificate of a current role must match the key that the first pass
        // loaded.
        if (entry.role == kRoleCa) {
            loaded.certificates.addCopy(cert);
        } else if (entry.role == kRoleRetired) {
            loaded.retired.addCopy(cert);
        } else if (auto purpose = purposeOfRole(entry.role, false);
                   purpose && loaded.currentOf(*purpose)) {
            if (EVP_PKEY_eq(loaded.currentOf(*purpose)->key.key.get(),
                            X509_get0_pubkey(cert.handle())) != 1) {
                return kLyXKeyMismatch;
            }
            loaded.currentOf(*purpose)->certificate = cert;
        } else {
            return kLyXTokenNoContainer;
        }
    }
    // A new key waits with its request; one without it is not part of the set.
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        if (pendingKeys[static_cast<int>(purpose)] && !loaded.pendingOf(purpose)) {
            return kLyXTokenNoContainer;
        }
    }
    keys = std::move(loaded);
    return 0;
}

// The container by the labels of its objects (a token without a commit record).
TResult readLabelledSet(TCP11Token& token, TLyXKeySet& keys) {
    // Collected in a local set, so keys changes only when every part could be read. One failing
    // role fails the load, while a role with no objects stays empty.
    TLyXKeySet loaded;
    for (TLyXKeyPurpose purpose : kKeyPurposes) {
        if (TResult code = readCurrentKey(token, purpose, loaded.currentOf(purpose));
            isErrorCode(code)) {
            return code;
        }
        if (TResult code = readPendingKey(token, purpose, loaded.pendingOf(purpose));
            isErrorCode(code)) {
            return code;
        }
    }
    if (TResult code = readCertificates(token, kRoleCa, loaded.certificates); isErrorCode(code)) {
        return code;
    }
    if (TResult code = readCertificates(token, kRoleRetired, loaded.retired); isErrorCode(code)) {
        return code;
    }
    keys = std::move(loaded);
    return 0;
}

// The newest committed set whose objects are all there, else the labelled one.
TResult readTokenSet(TCP11Token& token, TLyXKeySet& keys) {
    std::vector<CommitRecord> records;
    std::vector<StoredValue> values;
    if (TResult code = readCommits(token, records); isErrorCode(code)) {
        return code;
    }
    // The value objects are needed only to check records. A token without any goes straight to its
    // labels and is spared the extra reads.
    if (!records.empty()) {
        if (TResult code = readStoredValues(token, values); isErrorCode(code)) {
            return code;
        }
    }
    for (const CommitRecord& record : records) {
        // Any failure moves on to the next older record, a mismatched key as much as a missing
        // object. If generation 4 names a certificate that is gone, generation 3 is tried, and the
        // labels come last.
        if (readCommittedSet(token, record, values, keys) == 0) {
            return 0;
        }
    }
    return readLabelledSet(token, keys);
}

// Owns the open token session for as long as the container is in use. Keys made by makeKey are on
// the token at once as drafts, can be used for signing by their CKA_ID, and join the container
// when write commits a set that contains them.
class TokenStorage : public TLyXStorage {
  public:
    TokenStorage(TCString path, std::unique_ptr<TCP11Token> token, TLyXKeySet stored)
        : path_(std::move(path)), token_(std::move(token)), stored_(std::move(stored)) {}

    bool isFile() const override { return false; }
    TCString location() const override { return path_; }

    TResult write(const TLyXKeySet& keys, const TCString&) override {
        TCP11ProgressScope progress("Запись контейнера ключей на носитель");
        std::vector<CommitRecord> records;
        std::vector<StoredValue> values;
        // Records and values are listed before anything is created. The clean-up at the end works
        // from these lists, so it cannot touch an object or a record made by this write.
        if (TResult code = readCommits(*token_, records); isErrorCode(code)) {
            return code;
        }
        if (TResult code = readStoredValues(*token_, values); isErrorCode(code)) {
            return code;
        }
        // A container read by its labels first gets the record of what it holds: the new
        // objects below must not join the old set while the new one is not complete.
        if (records.empty()) {
            CommitRecord adopted;
            // The adopted record takes generation 1, so the record of the new set below gets 2 and
            // is preferred on loading. The adopted one then counts as an old record and is
            // destroyed with the rest.
            adopted.generation = 1;
            if (TResult code =
                    createCommit(adopted.generation, commitEntriesOf(stored_), adopted.handle);
                isErrorCode(code)) {
                return code;
            }
            records.push_back(adopted);
        }
        std::vector<CK_OBJECT_HANDLE> kept;
        // A failure in this loop leaves the old record in force. Objects already created stay on
        // the token; the next write keeps those it asks for and destroys the others as unused.
        for (const ValueObject& object : valueObjectsOf(keys)) {
            if (TResult code = keepOrCreate(object, values, kept); isErrorCode(code)) {
                return code;
            }
        }
        CK_OBJECT_HANDLE record = CK_INVALID_HANDLE;
        // The records are sorted newest first, so one more than the first generation is above them
        // all. With 7 in front the new record gets 8.
        if (TResult code =
                createCommit(records.front().generation + 1, commitEntriesOf(keys), record);
            isErrorCode(code)) {
            return code;
        }
        // The new set is the container now. What follows tidies the token; what it leaves
        // undone the next commit does, and a load is not misled by it.
        stored_ = keys;
        std::vector<CK_OBJECT_HANDLE> unused;
        // Success is returned even though relabelling failed, since the commit has already
        // happened. The old objects are left alone, and keys are found by CKA_ID whatever label
        // they still carry.
        if (isErrorCode(relabelKeys(keyLabelsOf(keys), unused))) {
            return 0;
        }
        std::vector<CK_OBJECT_HANDLE> replaced;
        // The old records go first, ahead of the objects they name. If the clean-up stops early,
        // what remains is mostly unnamed objects and not records that point to nothing.
        for (const CommitRecord& old : records) {
            replaced.push_back(old.handle);
        }
        // Stored objects that the new set did not take over are removed. This covers replaced
        // certificates, answered requests and leftovers of a write that failed before its record.
        for (const StoredValue& value : values) {
            if (std::find(kept.begin(), kept.end(), value.handle) == kept.end()) {
                replaced.push_back(value.handle);
            }
        }
        replaced.insert(replaced.end(), unused.begin(), unused.end());
        for (CK_OBJECT_HANDLE old : replaced) {
            if (isErrorCode(token_->destroyObject(old))) {
                return 0;
            }
        }
        return 0;
    }

    // The key pair is made on the token under the draft label; a commit gives it its role.
    TResult makeKey(TLyXKeyPurpose purpose, TLyXKey& key) override {
        // The final identifier is derived from the public key, which exists only after generation,
        // so the pair starts under 20 random bytes.
        TCP11Bytes draftId(kDraftIdSize);
        if (RAND_bytes(draftId.data(), static_cast<int>(draftId.size())) != 1) {
            return kLyXCryptoFailure;
        }
        const bool signing = purpose == TLyXKeyPurpose::signature;
        TCP11KeyPair pair;
        if (TResult code = token_->generateEcKeyPair(
                kRoleDraft, draftId, signing ? TP11KeyUsage::sign : TP11KeyUsage::derive, pair);
            isErrorCode(code)) {
            return code;
        }
        TLyXKey made;
        // Only a key agreement key takes this step, since it was generated for derivation; a
        // signature key goes on with code 0. From here on each step runs only while code holds no
        // error, so the first error is the one returned.
        TResult code = signing ? 0 : token_->allowProofSignature(pair.privateKey);
        if (!isErrorCode(code)) {
            // The public key is looked up by the draft identifier, so this has to come before
            // setLabelAndId replaces it.
            code = readPublicKey(*token_, draftId, made.key);
        }
        made.tokenId = keyIdentifierOf(made.key.get());
        if (!isErrorCode(code)) {
            // Without an identifier the key could not be found again by CKA_ID, so an empty one
            // counts as a failure.
            code = made.tokenId.empty() ? kLyXCryptoFailure : 0;
        }
        if (!isErrorCode(code)) {
            // Both halves get the same new identifier and keep the draft label. If only one were
            // changed, readPublicKey could no longer find the public key from the private one.
            code = token_->setLabelAndId(pair.privateKey, kRoleDraft, made.tokenId);
        }
        if (!isErrorCode(code)) {
            code = token_->setLabelAndId(pair.publicKey, kRoleDraft, made.tokenId);
        }
        if (isErrorCode(code)) {
            // A pair that was not finished is removed at once. The results of these calls are
            // ignored so that the caller gets the error that stopped the work.
            token_->destroyObject(pair.privateKey);
            token_->destroyObject(pair.publicKey);
            return code;
        }
        key = std::move(made);
        return 0;
    }

    void dropKeys(const TLyXKeySet& before, const TLyXKeySet& after) override {
        const auto kept = keyLabelsOf(before);
        // With keys A and B in after and only A in before, B is destroyed. The filter holds
        // nothing but the CKA_ID, so the private key, the public key and any other object under
        // that identifier go together.
        for (const auto& [id, label] : keyLabelsOf(after)) {
            if (kept.count(id) == 0) {
                TCP11ObjectFilter filter;
                filter.id = id;
                token_->destroyObjects(filter);
            }
        }
    }

    TResult signDigest(const TLyXKey& key, const TLyXBytes& sha256,
                       TLyXBytes& derSignature) override {
        CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
        if (TResult code = findPrivateKey(key, privateKey); isErrorCode(code)) {
            return code;
        }
        return token_->signEcdsaDigest(privateKey, sha256, derSignature);
    }

    // Not part of the TLyXStorage interface; tokenSign reaches it through a cast. It passes the
    // data itself to the token session, while signDigest expects a SHA-256 digest that the caller
    // has computed.
    TResult sign(const TLyXKey& key, const void* data, std::size_t length, TLyXBytes& signature) {
        CK_OBJECT_HANDLE privateKey = CK_INVALID_HANDLE;
        if (TResult code = findPrivateKey(key, privateKey); isErrorCode(code)) {
            return code;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        return token_->signEcdsaSha256(privateKey, TCP11Bytes(bytes, bytes + length), signature);
    }

  private:
    TResult findPrivateKey(const TLyXKey& key, CK_OBJECT_HANDLE& privateKey) {
        // No label is given, so a draft made during the current update can sign before it is
        // committed.
        return token_->findObject(filterOf(CKO_PRIVATE_KEY, std::nullopt, key.tokenId), privateKey);
    }

    // The whole record goes out in one createData call, and a write relies on that for its switch.
    // The handle is returned so that an adopted record can be destroyed later in the same write.
    TResult createCommit(unsigned long generation, const std::vector<CommitEntry>& entries,
                         CK_OBJECT_HANDLE& created) {
        return token_->createData(kCommitLabel, kCommitApplication, commitText(generation, entries),
                                  &created);
    }

    // An object of the new set that the token holds already is kept; another one is made.
    TResult keepOrCreate(const ValueObject& object, const std::vector<StoredValue>& values,
                         std::vector<CK_OBJECT_HANDLE>& kept) {
        const TCP11Bytes digest = digestOf(object.der);
        for (const StoredValue& value : values) {
            // The label has to match here, unlike in findStoredValue. A certificate that moves
            // from lyx-sign to lyx-retired is created anew under the new label, and the old object
            // is left out of kept and so destroyed.
            if (value.objectClass == object.objectClass && value.label == object.label &&
                value.digest == digest &&
                std::find(kept.begin(), kept.end(), value.handle) == kept.end()) {
                kept.push_back(value.handle);
                return 0;
            }
        }
        // A request is stored without its CKA_ID. Reading by labels pairs it with its key by
        // comparing public keys, and the commit record keeps the identifier in its entry.
        return object.objectClass == CKO_DATA
                   ? token_->createData(object.label, kRequestApplication, object.der)
                   : token_->createCertificate(object.label, object.id, object.der);
    }

    // Gives every key object of the container the label of its role; unused receives the key
    // objects that no longer have one (replaced keys, drafts of an abandoned change).
    TResult relabelKeys(const std::map<TCP11Bytes, TCString>& labels,
                        std::vector<CK_OBJECT_HANDLE>& unused) {
        // An object moved to a label later in the list is found a second time there, but its role
        // then equals the label and nothing happens. An object without a role keeps its label, so
        // it is reported as unused once.
        for (const char* label : kKeyLabels) {
            for (CK_OBJECT_CLASS objectClass : {CKO_PRIVATE_KEY, CKO_PUBLIC_KEY}) {
                std::vector<CK_OBJECT_HANDLE> found;
                if (TResult code = token_->findObjects(filterOf(objectClass, label), found);
                    isErrorCode(code)) {
                    return code;
                }
                for (CK_OBJECT_HANDLE object : found) {
                    TCP11Bytes id;
                    if (TResult code = token_->readId(object, id); isErrorCode(code)) {
                        return code;
                    }
                    auto role = labels.find(id);
                    if (role == labels.end()) {
                        // The object is only reported here. Destroying it is left to write, which
                        // does so after all keys have their labels.
                        unused.push_back(object);
                    } else if (role->second != label) {
                        if (TResult code = token_->setLabelAndId(object, role->second, id);
                            isErrorCode(code)) {
                            return code;
                        }
                    }
                }
            }
        }
        return 0;
    }

    TCString path_;
    std::unique_ptr<TCP11Token> token_;
    TLyXKeySet stored_;  // the set the token holds, as last read or committed
};

// The session is handed over only once login has succeeded; on an earlier return the local pointer
// destroys it and token stays as it was.
TResult openToken(const TCString& path, const TCString& pin, std::unique_ptr<TCP11Token>& token) {
    TCP11Slot slot;
    if (TResult code = findDeviceSlot(path, slot); isErrorCode(code)) {
        return code;
    }
    auto opened = std::make_unique<TCP11Token>();
    if (TResult code = opened->startSession(slot, true); isErrorCode(code)) {
        return code;
    }
    if (TResult code = opened->login(pin, false); isErrorCode(code)) {
        // A wrong PIN is turned into the code for a wrong container password, so callers can treat
        // token and file alike. Other login errors pass through unchanged.
        return code == p11ResultCode(CKR_PIN_INCORRECT) ? kLyXWrongPassword : code;
    }
    token = std::move(opened);
    return 0;
}

}  // namespace

TResult loadTokenContainer(const TCString& path, const TCString& pin, TLyXKeySet& keys,
                           std::unique_ptr<TLyXStorage>& storage) {
    // The path is checked before any device is searched for, so one that names no known medium
    // fails without a login attempt.
    if (mediaTypeOf(LyX_GetContainerType(path)) < 0) {
        return kLyXUnknownDevice;
    }
    TCP11ProgressScope progress("Чтение контейнера ключей с носителя");
    std::unique_ptr<TCP11Token> token;
    if (TResult code = openToken(path, pin, token); isErrorCode(code)) {
        return code;
    }
    TLyXKeySet loaded;
    if (TResult code = readTokenSet(*token, loaded); isErrorCode(code)) {
        return code;
    }
    // At least one current key is needed. A token holding nothing but certificates, or only new
    // keys waiting for their certificates, is not accepted as a container.
    if (!loaded.currentOf(TLyXKeyPurpose::signature) &&
        !loaded.currentOf(TLyXKeyPurpose::keyAgreement)) {
        return kLyXTokenNoContainer;
    }
    // keys gets a copy first, because the line below moves the set into the storage, which needs
    // it as the stored state for its first write.
    keys = loaded;
    storage = std::make_unique<TokenStorage>(path, std::move(token), std::move(loaded));
    return 0;
}

TResult tokenSign(TLyXStorage& storage, const TLyXKey& key, const void* data, std::size_t length,
                  TLyXBytes& derSignature) {
    // The cast gives null for any storage that is not a TokenStorage, and the caller then gets
    // kLyXDeviceUnsupported.
    auto* token = dynamic_cast<TokenStorage*>(&storage);
    return token ? token->sign(key, data, length, derSignature) : kLyXDeviceUnsupported;
}

TResult cleanTokenContainer(const TCString& path, const TCString& pin) {
    TCP11ProgressScope progress("Удаление ключей с носителя");
    std::unique_ptr<TCP11Token> token;
    if (TResult code = openToken(path, pin, token); isErrorCode(code)) {
        return code;
    }
    // The filter has a label and no class, so each round removes private and public keys,
    // certificates and data objects of that label. Objects under other labels stay. A new role has
    // to be added here, or its objects would survive the cleaning.
    for (const char* label : {kRoleSign, kRoleKa, kRoleNewSign, kRoleNewKa, kRoleDraft, kRoleCa,
                              kRoleRetired, kCommitLabel}) {
        TCP11ObjectFilter filter;
        filter.label = label;
        // The first failure ends the cleaning with the later labels still in place. Calling it
        // again is enough to go on, since the objects already destroyed are no longer found.
        if (TResult code = token->destroyObjects(filter); isErrorCode(code)) {
            return code;
        }
    }
    return 0;
}

// Builds the DER record around a signature made on the token, then lets sign parse it, so the
// result passes through the same fromDER as a record read from outside.
TResult signRecordFromDer(const TCIdentifier& keyId, const TLyXBytes& derSignature,
                          TLyXSign& sign) {
    // SEQUENCE { OCTET STRING keyId, OID ecdsa-with-SHA256, OCTET STRING signature }
    static const std::uint8_t kAlgorithm[] = {0x06, 0x08, 0x2A, 0x86, 0x48,
                                              0xCE, 0x3D, 0x04, 0x03, 0x02};
    // DER writes a length below 128 as one byte and puts a count byte before longer ones: 70 gives
    // 46, 200 gives 81 C8, and 300 gives 82 01 2C in hex. Two length bytes reach up to 65535, so
    // the length must not exceed that.
    auto appendLength = [](TLyXBytes& out, std::size_t length) {
        if (length < 0x80) {
            out.push_back(static_cast<std::uint8_t>(length));
        } else if (length < 0x100) {
            out.insert(out.end(), {0x81, static_cast<std::uint8_t>(length)});
        } else {
            out.insert(out.end(), {0x82, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length & 0xFF)});
        }
    };
    // The content is built first, because the length of the outer SEQUENCE stands before it and
    // must be known. With a key identifier of 20 bytes and a signature of 70 the body has 22 + 10
    // + 72 = 104 bytes, so the record starts with 30 68 in hex.
    TLyXBytes body;
    body.push_back(0x04);
    appendLength(body, keyId.length());
    body.insert(body.end(), keyId.bytes().begin(), keyId.bytes().end());
    body.insert(body.end(), std::begin(kAlgorithm), std::end(kAlgorithm));
    body.push_back(0x04);
    appendLength(body, derSignature.size());
    body.insert(body.end(), derSignature.begin(), derSignature.end());
    TLyXBytes record{0x30};
    appendLength(record, body.size());
    record.insert(record.end(), body.begin(), body.end());
    return sign.fromDER(record.data(), record.size());
}

}  // namespace pkiapi
