// Finding, creating, reading and removing token objects.
#include "osslhandles.h"
#include "p11template.h"
#include "tokenstore/codes.h"
#include "tokenstore/p11token.h"

namespace {

// Creates the object the template describes; its handle goes to `created` when asked for.
TResult createObject(CK_FUNCTION_LIST_PTR functions, CK_SESSION_HANDLE session,
                     TCP11Template& object, CK_OBJECT_HANDLE* created) {
    CK_OBJECT_HANDLE handle = CK_INVALID_HANDLE;
    const CK_RV rv =
        functions->C_CreateObject(session, object.attributes(), object.count(), &handle);
    // The handle starts as CK_INVALID_HANDLE, so a failed call does not pass on an uninitialised
    // value.
    if (created != nullptr) {
        *created = handle;
    }
    return p11ResultCode(rv);
}

}  // namespace

// When the search breaks off midway, found keeps the handles read so far, so the status has to be
// checked before they are used.
TResult TCP11Token::findObjects(const TCP11ObjectFilter& filter,
                                std::vector<CK_OBJECT_HANDLE>& found) {
    found.clear();
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    CK_FUNCTION_LIST_PTR f = functions();
    TCP11Template query = templateOf(filter);
    CK_RV rv = f->C_FindObjectsInit(session_, query.attributes(), query.count());
    if (rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    CK_OBJECT_HANDLE batch[32];
    CK_ULONG got = 0;
    // The search ends at an empty batch, not at a short one. If the module fills its batches, 70
    // matches arrive as 32, 32 and 6, and a fourth call returns 0.
    while ((rv = f->C_FindObjects(session_, batch, std::size(batch), &got)) == CKR_OK && got > 0) {
        found.insert(found.end(), batch, batch + got);
    }
    // This runs after a failed C_FindObjects too, since a search left open would make the
    // session's next C_FindObjectsInit fail. An error of the search itself takes precedence over
    // one from closing it.
    const CK_RV finalRv = f->C_FindObjectsFinal(session_);
    return p11ResultCode(rv != CKR_OK ? rv : finalRv);
}

// Several matches are not an error: the first in the module's order is taken. A caller that needs
// a unique object has to use findObjects and count.
TResult TCP11Token::findObject(const TCP11ObjectFilter& filter, CK_OBJECT_HANDLE& found) {
    found = CK_INVALID_HANDLE;
    std::vector<CK_OBJECT_HANDLE> matches;
    if (const TResult status = findObjects(filter, matches); isErrorCode(status)) {
        return status;
    }
    if (matches.empty()) {
        return kP11ObjectNotFound;
    }
    found = matches.front();
    return kResultOk;
}

TResult TCP11Token::destroyObject(CK_OBJECT_HANDLE object) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    return p11ResultCode(functions()->C_DestroyObject(session_, object));
}

// The handles are collected first, so the search is closed before anything is deleted. The first
// failure stops the run and earlier deletions stand: with five matches and a failure at the third,
// removed holds 2. No match at all is a success with 0.
TResult TCP11Token::destroyObjects(const TCP11ObjectFilter& filter, std::size_t* removed) {
    if (removed != nullptr) {
        *removed = 0;
    }
    std::vector<CK_OBJECT_HANDLE> matches;
    if (const TResult status = findObjects(filter, matches); isErrorCode(status)) {
        return status;
    }
    for (CK_OBJECT_HANDLE object : matches) {
        if (const TResult status = destroyObject(object); isErrorCode(status)) {
            return status;
        }
        if (removed != nullptr) {
            ++*removed;
        }
    }
    return kResultOk;
}

// A private object can be created, and later found, only while the user is logged in.
// CKA_MODIFIABLE leaves room for later changes such as setLabelAndId.
TResult TCP11Token::createData(const TCString& label, const TCString& application,
                               const TCP11Bytes& value, CK_OBJECT_HANDLE* created) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    TCP11Template object;
    object.addUlong(CKA_CLASS, CKO_DATA)
        .addBool(CKA_TOKEN, true)
        .addBool(CKA_PRIVATE, true)
        .addBool(CKA_MODIFIABLE, true)
        .addText(CKA_LABEL, label)
        .addText(CKA_APPLICATION, application)
        .addBytes(CKA_VALUE, value);
    return createObject(functions(), session_, object, created);
}

// Subject, issuer and serial number are taken from der itself, so the attributes used for
// searching agree with the stored value. The object is not private, so it can be found without a
// login.
TResult TCP11Token::createCertificate(const TCString& label, const TCP11Bytes& id,
                                      const TCP11Bytes& der, CK_OBJECT_HANDLE* created) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    const unsigned char* cursor = der.data();
    X509Ptr certificate(d2i_X509(nullptr, &cursor, static_cast<long>(der.size())));
    // d2i_X509 stops after one certificate. Anything behind it is refused, because der is stored
    // whole as CKA_VALUE.
    if (!certificate || cursor != der.data() + der.size()) {
        return kP11BadKeyData;
    }
    TCP11Template object;
    object.addUlong(CKA_CLASS, CKO_CERTIFICATE)
        .addUlong(CKA_CERTIFICATE_TYPE, CKC_X_509)
        .addBool(CKA_TOKEN, true)
        .addBool(CKA_PRIVATE, false)
        .addText(CKA_LABEL, label)
        .addBytes(CKA_ID, id)
        .addBytes(CKA_SUBJECT, derOf(X509_get_subject_name(certificate.get()), i2d_X509_NAME))
        .addBytes(CKA_ISSUER, derOf(X509_get_issuer_name(certificate.get()), i2d_X509_NAME))
        .addBytes(CKA_SERIAL_NUMBER,
                  derOf(X509_get0_serialNumber(certificate.get()), i2d_ASN1_INTEGER))
        .addBytes(CKA_VALUE, der);
    return createObject(functions(), session_, object, created);
}

// Asks twice: with a null buffer the module reports just the length, then the same attribute is
// read into a buffer of that size.
TResult TCP11Token::getAttribute(CK_OBJECT_HANDLE object, CK_ATTRIBUTE_TYPE type,
                                 TCP11Bytes& value) {
    value.clear();
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    CK_ATTRIBUTE attribute{type, nullptr, 0};
    CK_RV rv = functions()->C_GetAttributeValue(session_, object, &attribute, 1);
    if (rv != CKR_OK) {
        return p11ResultCode(rv);
    }
    value.resize(attribute.ulValueLen);
    attribute.pValue = value.data();
    rv = functions()->C_GetAttributeValue(session_, object, &attribute, 1);
    // The length is taken again because the second call may report less than the first; a failure
    // leaves value empty. For an empty attribute data() may be null, and the second call is then
    // one more length query with the same result.
    value.resize(rv == CKR_OK ? attribute.ulValueLen : 0);
    return p11ResultCode(rv);
}

TResult TCP11Token::readValue(CK_OBJECT_HANDLE object, TCP11Bytes& value) {
    return getAttribute(object, CKA_VALUE, value);
}

TResult TCP11Token::readId(CK_OBJECT_HANDLE object, TCP11Bytes& id) {
    return getAttribute(object, CKA_ID, id);
}

// A failed read leaves bytes empty, so label is emptied as well and does not keep its old text.
TResult TCP11Token::readLabel(CK_OBJECT_HANDLE object, TCString& label) {
    TCP11Bytes bytes;
    const TResult status = getAttribute(object, CKA_LABEL, bytes);
    label.assign(bytes.begin(), bytes.end());
    return status;
}

// Both attributes are replaced in one call. To change just one, pass the other's current value,
// read with readLabel or readId. A token object needs a read-write session for this.
TResult TCP11Token::setLabelAndId(CK_OBJECT_HANDLE object, const TCString& label,
                                  const TCP11Bytes& id) {
    if (const TResult status = requireSession(); isErrorCode(status)) {
        return status;
    }
    TCP11Template update;
    update.addText(CKA_LABEL, label).addBytes(CKA_ID, id);
    return p11ResultCode(
        functions()->C_SetAttributeValue(session_, object, update.attributes(), update.count()));
}
