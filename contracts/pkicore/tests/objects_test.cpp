// The object model: classes, captions, buildLyXBase with a DER round trip for every class, the
// revocation request's DER form, signers for the views, HTML pages and display texts.
#include "testpki.h"

#include <gtest/gtest.h>

#include "pkicore/corecodes.h"
#include "pkicore/crl.h"
#include "pkicore/htmlview.h"
#include "pkicore/kindflags.h"
#include "pkicore/lyxcodes.h"
#include "pkicore/objtexts.h"
#include "pkicore/pkcs7.h"
#include "pkicore/revreq.h"
#include "pkicore/signedreq.h"
#include "pkicore/x509req.h"

#include <baselib/translation.h>

namespace {

// Captions and status texts follow a process-wide language setting. Tests start in Russian and
// reset it afterwards, so one that switches language does not affect the next.
class ObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override { setCurrentLanguageID(kLangRussian); }
    void TearDown() override { resetCurrentLanguageID(); }
};

// One filled object of each class, as DER.
std::vector<std::pair<int, std::vector<unsigned char>>> derOfEveryClass() {
    // The CA issues the holder's certificate, and both feed the later objects: the holder signs
    // the request, is the subject of the revocation request and appears in the CA's revocation
    // list.
    testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    testpki::Issued holder = testpki::makeCert({.commonName = "Holder"}, &ca);
    // The request is for a newly generated key, while the signature around it is made with the
    // holder's existing key and certificate.
    pkicore::EvpPkeyPtr key = makeLyXKeyPair();
    TLyXReqParams params;
    params.subject = {{"CN", "Holder"}};
    TLyX509Req request;
    // EXPECT is used because the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(makeX509Req(key.get(), params, request), kResultOk);
    TLyXSignedReq signedRequest;
    EXPECT_EQ(makeSignedReq(request, holder.key.get(), holder.lyx(), signedRequest), kResultOk);
    TLyX509List bundle;
    // The list takes ownership of each object, so it gets new TLyX509 objects built from the
    // certificates rather than pointers to holder and ca.
    bundle.add(std::make_unique<TLyX509>(holder.cert.get()));
    bundle.add(std::make_unique<TLyX509>(ca.cert.get()));
    // Each DER is paired with the class code that buildLyXBase needs to make a matching empty
    // object. A new class has to be added here to be covered by the round-trip and damage tests,
    // and the count of 6 must follow.
    return {
        {lyxClassCertificate, holder.lyx().der()},
        {lyxClassRequest, request.der()},
        {lyxClassSignedRequest, signedRequest.der()},
        {lyxClassRevRequest, TLyXRevReq(holder.lyx(), 1, 1767139200).der()},
        {lyxClassCrl, TLyXCrl(testpki::makeCrl(ca, {{&holder, 1}}).get()).der()},
        {lyxClassPkcs7, TLyXPkcs7(bundle).der()},
    };
}

TEST_F(ObjectsTest, EveryClassIsBuiltAndRoundTripsItsDer) {
    auto objects = derOfEveryClass();
    ASSERT_EQ(objects.size(), 6u);
    for (const auto& [objectClass, der] : objects) {
        SCOPED_TRACE(objectClass);
        ASSERT_FALSE(der.empty());
        // A built object already knows its class but holds no data: empty() is true and der()
        // gives an empty vector, not an error.
        std::unique_ptr<TLyX509Base> object = buildLyXBase(objectClass);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->getClass(), objectClass);
        EXPECT_TRUE(object->empty());
        EXPECT_EQ(object->der(), std::vector<unsigned char>());
        ASSERT_EQ(object->fromDER(der.data(), der.size()), kResultOk);
        EXPECT_FALSE(object->empty());
        // Re-encoding must give back the same bytes, since signatures are computed over the
        // encoding.
        EXPECT_EQ(object->der(), der);
        // Class code 0 is one that buildLyXBase does not know, so a caption different from its
        // caption shows that the class has a text of its own.
        EXPECT_NE(object->caption(), getLyXCaption(0));
        std::string page;
        object->htmlDescription(page, 0);
        // The caption is escaped before the search because the page holds the escaped form. The
        // closing element checked next shows that the page was written to its end.
        EXPECT_NE(page.find(htmlEscape(object->caption())), std::string::npos);
        EXPECT_NE(page.find("</html>"), std::string::npos);
        // Another class's DER is refused and leaves the object empty.
        for (const auto& [otherClass, otherDer] : objects) {
            // A bundle takes the certificates of any SignedData, a signed request's too.
            if (otherClass == objectClass ||
                (objectClass == lyxClassPkcs7 && otherClass == lyxClassSignedRequest))
                continue;
            // A new object for each attempt, so that empty() afterwards reflects this refusal and
            // not an earlier state.
            std::unique_ptr<TLyX509Base> other = buildLyXBase(objectClass);
            EXPECT_EQ(other->fromDER(otherDer.data(), otherDer.size()), kLyXBadDer) << otherClass;
            EXPECT_TRUE(other->empty());
        }
    }
    EXPECT_EQ(buildLyXBase(5), nullptr);
    EXPECT_EQ(buildLyXBase(0), nullptr);
}

// Truncated and corrupted DER of every class is refused or read, never crashes, and what is read
// still renders.
TEST_F(ObjectsTest, DamagedDerOfEveryClassIsHandled) {
    for (const auto& [objectClass, der] : derOfEveryClass()) {
        SCOPED_TRACE(objectClass);
        // Tries each proper prefix, from zero bytes up to one byte short. The outer length then
        // promises more than is present, so each must be refused.
        for (std::size_t length = 0; length < der.size(); ++length) {
            std::unique_ptr<TLyX509Base> object = buildLyXBase(objectClass);
            ASSERT_EQ(object->fromDER(der.data(), length), kLyXBadDer) << length;
            ASSERT_TRUE(object->empty());
        }
        for (std::size_t at = 0; at < der.size(); ++at) {
            std::vector<unsigned char> damaged = der;
            // XOR with a nonzero value always changes the byte; for instance a leading SEQUENCE
            // tag 0x30 becomes 0x6A. One byte is damaged per pass, on a fresh copy.
            damaged[at] ^= 0x5A;
            std::unique_ptr<TLyX509Base> object = buildLyXBase(objectClass);
            TResult code = object->fromDER(damaged.data(), damaged.size());
            // Both outcomes are legitimate: damage to a tag or length breaks the structure, while
            // damage inside a signature or a name can leave it readable. The next check ties
            // emptiness to the result code.
            ASSERT_TRUE(code == kResultOk || code == kLyXBadDer) << at;
            ASSERT_EQ(object->empty(), code != kResultOk) << at;
            std::string page;
            // These calls also run when decoding failed, so they must cope with an empty object.
            // Their results are ignored; the point is that they return.
            object->htmlDescription(page, 0);
            object->kindFlags();
            object->ownerName();
        }
    }
}

TEST_F(ObjectsTest, CaptionsNameTheClass) {
    EXPECT_EQ(getLyXCaption(lyxClassCertificate), "Сертификат");
    // Passing false gives the lower-case form, for use inside a sentence.
    EXPECT_EQ(getLyXCaption(lyxClassCertificate, false), "сертификат");
    // The genitive form, for phrases that need "of the certificate". Like the lower-case form it
    // is a text of its own.
    EXPECT_EQ(getLyXGI_caption(lyxClassCertificate), "сертификата");
    EXPECT_EQ(getLyXCaption(lyxClassCrl), "Список отозванных сертификатов");
    // A code that names no class gets the general word for an object instead of an empty string.
    EXPECT_EQ(getLyXCaption(77), "Объект");
    TLyXPkcs7 pkcs7;
    pkcs7.setClass(lyxClassPkcs7);
    EXPECT_EQ(pkcs7.gi_caption(), "цепочки сертификатов PKCS#7");
    TLyX509 cert;
    // The caption follows the class code set on the object, not its C++ type: a TLyX509 marked as
    // a request is captioned as a request.
    cert.setClass(lyxClassRequest);
    EXPECT_EQ(cert.caption(), "Запрос на сертификат");
}

TEST_F(ObjectsTest, CaptionsAreTranslated) {
    ASSERT_EQ(setCurrentLanguageID(kLangEnglish), kResultOk);
    EXPECT_EQ(getLyXCaption(lyxClassCertificate), "Certificate");
    // Status and revocation texts go through the same language setting as captions, so the switch
    // reaches them without anything being reloaded.
    EXPECT_EQ(getXStatusText(0x2004), "Revoked");
    ASSERT_EQ(setCurrentLanguageID(kLangUkrainian), kResultOk);
    EXPECT_EQ(getLyXCaption(lyxClassCertificate), "Сертифікат");
    EXPECT_EQ(getRevokedReason(1), "Компрометація ключа");
}

// The key's kind is part of one translated phrase, so each language keeps its own word order.
TEST_F(ObjectsTest, KeyCaptionsReadAsWholePhrasesInEveryLanguage) {
    testpki::Issued holder = testpki::makeCert({.commonName = "Holder"});
    const TLyX509 certificate = holder.lyx();
    pkicore::EvpPkeyPtr key = makeLyXKeyPair();
    TLyXReqParams params;
    params.subject = {{"CN", "Holder"}};
    // This usage makes the key a key agreement key, in contrast to the certificate above, whose
    // default usage yields the electronic signature wording.
    params.keyUsage = KU_KEY_AGREEMENT;
    TLyX509Req request;
    ASSERT_EQ(makeX509Req(key.get(), params, request), kResultOk);
    // An empty certificate has no key usage to read, so its caption must leave the kind out and
    // still be a proper phrase.
    const TLyX509 noKind;

    struct Expected {
        int language;
        const char* certificate;
        const char* requestBrief;
        const char* requestDetailed;
        const char* noKind;
    };
    const Expected cases[] = {
        {kLangRussian, "Сертификат ключа электронной подписи", "Запрос на сертификат ключа связи",
         "Запрос на сертификат ключа связи (согласования ключей)", "Сертификат ключа"},
        {kLangUkrainian, "Сертифікат ключа електронного підпису",
         "Запит на сертифікат ключа зв'язку",
         "Запит на сертифікат ключа зв'язку (узгодження ключів)", "Сертифікат ключа"},
        {kLangEnglish, "Electronic signature key certificate",
         "Key agreement key certificate request", "Key agreement key certificate request",
         "Key certificate"},
    };
    // The objects are built once, before the loop. Only the language changes between passes, so
    // captions must be composed when asked for, not stored at creation.
    for (const Expected& expected : cases) {
        ASSERT_EQ(setCurrentLanguageID(expected.language), kResultOk);
        EXPECT_EQ(certificate.keyCaption(true), expected.certificate);
        // False asks for the brief phrase and true for the detailed one, which adds the use in
        // brackets in Russian and Ukrainian. In English the two are equal.
        EXPECT_EQ(request.keyCaption(false), expected.requestBrief);
        EXPECT_EQ(request.keyCaption(true), expected.requestDetailed);
        EXPECT_EQ(noKind.keyCaption(true), expected.noKind);
        std::string page;
        certificate.htmlDescription(page, 0);
        EXPECT_NE(page.find(htmlEscape(expected.certificate)), std::string::npos) << page;
    }
    // A revocation list has no key, so keyCaption falls back to the plain caption. Both sides are
    // read in the same language, whichever the loop left set.
    EXPECT_EQ(TLyXCrl().keyCaption(true), TLyXCrl().caption());
}

TEST_F(ObjectsTest, ExtensionsAndUsagesAreShownInTheProgramsLanguage) {
    const testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    const TLyX509 holder =
        testpki::makeCert({.commonName = "Holder", .extendedKeyUsage = {"clientAuth"}}, &ca).lyx();
    struct Expected {
        int language;
        std::vector<std::string> shown;
    };
    const Expected cases[] = {
        {kLangUkrainian,
         {"Використання ключа", "Цифровий підпис, Неспростовність",
          "Перевірка автентичності клієнта", "Ідентифікатор ключа видавця"}},
        {kLangEnglish,
         {"Key usage", "Digital signature, Non-repudiation", "Client authentication",
          "Issuer key identifier"}},
    };
    for (const Expected& expected : cases) {
        SCOPED_TRACE(expected.language);
        ASSERT_EQ(setCurrentLanguageID(expected.language), kResultOk);
        std::string page;
        holder.htmlDescription(page, 0);
        for (const std::string& text : expected.shown)
            EXPECT_NE(page.find(htmlEscape(text)), std::string::npos) << text;
        // "X509v3" and "TLS Web Client" begin OpenSSL's own English names for extensions and
        // usages. Finding either would mean that a text came from OpenSSL instead of the
        // translations.
        EXPECT_EQ(page.find("X509v3"), std::string::npos);
        EXPECT_EQ(page.find("TLS Web Client"), std::string::npos);
    }
}

TEST_F(ObjectsTest, RevocationRequestHasItsDocumentedDerForm) {
    testpki::Issued holder = testpki::makeCert({.commonName = "Revoke Me"});
    TLyXRevReq request(holder.lyx(), 4, 1767139200);
    std::vector<unsigned char> der = request.der();
    std::vector<unsigned char> certificate = holder.lyx().der();
    // SEQUENCE { Certificate, ENUMERATED 4, GeneralizedTime "20251231000000Z" }
    const unsigned char* cursor = der.data();
    long length = 0;
    int tag = 0, tagClass = 0;
    // ASN1_get_object sets bit 0x80 in its result on error. On success it moves the cursor past
    // the header, to the first content byte.
    ASSERT_EQ(
        ASN1_get_object(&cursor, &length, &tag, &tagClass, static_cast<long>(der.size())) & 0x80,
        0);
    EXPECT_EQ(tag, V_ASN1_SEQUENCE);
    // The certificate must stand directly after the SEQUENCE header, byte for byte as issued and
    // without a wrapper.
    ASSERT_TRUE(std::equal(certificate.begin(), certificate.end(), cursor));
    cursor += certificate.size();
    // ENUMERATED tag, length 1, value 4: the reason given to the constructor.
    EXPECT_EQ(std::vector<unsigned char>(cursor, cursor + 3),
              (std::vector<unsigned char>{0x0A, 0x01, 0x04}));
    // The offset 5 skips the three ENUMERATED bytes and the two-byte GeneralizedTime header. The
    // 15 characters are 1767139200 seconds after the epoch, written in UTC.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cursor + 5), 15), "20251231000000Z");

    TLyXRevReq decoded;
    ASSERT_EQ(decoded.fromDER(der.data(), der.size()), kResultOk);
    ASSERT_NE(decoded.revokedCert(false), nullptr);
    EXPECT_TRUE(decoded.revokedCert(false)->sameAs(holder.lyx()));
    // With true the caller receives a separate copy and must delete it, hence the unique_ptr. With
    // false the pointer belongs to the request and must not be freed.
    std::unique_ptr<const TLyX509> copy(decoded.revokedCert(true));
    EXPECT_NE(copy.get(), decoded.revokedCert(false));
    EXPECT_EQ(decoded.reason(), 4);
    EXPECT_EQ(decoded.requestTime(), 1767139200);
    EXPECT_EQ(decoded.ownerName(), "Revoke Me");
    // Nothing at all, a cut in the middle and a single missing byte. After each refusal the
    // request must hold no certificate.
    for (std::size_t cut : {std::size_t{0}, der.size() / 2, der.size() - 1}) {
        TLyXRevReq bad;
        EXPECT_EQ(bad.fromDER(der.data(), cut), kLyXBadDer) << cut;
        EXPECT_EQ(bad.revokedCert(false), nullptr);
    }
}

TEST_F(ObjectsTest, SignersAreOfferedToTheViews) {
    testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    TLyX509 cert = testpki::makeCert({.commonName = "Holder"}, &ca).lyx();
    // Being issued by a CA does not make a certificate count as signed here; that takes an
    // attached signer.
    EXPECT_FALSE(cert.isSigned());
    EXPECT_EQ(cert.signer(0), nullptr);
    cert.attachSigner(ca.lyx());
    // Checks the copy rather than the original, so the copy constructor must carry the signers
    // along. An index past the last signer gives null.
    TLyX509 copy(cert);
    ASSERT_TRUE(copy.isSigned());
    ASSERT_EQ(copy.signerCount(), 1);
    EXPECT_EQ(copy.signer(0)->ownerName(), "CA");
    EXPECT_EQ(copy.signer(1), nullptr);
}

TEST_F(ObjectsTest, PagesAreCompleteAndEscaped) {
    testpki::Issued ca = testpki::makeCert({.commonName = "CA", .ca = true});
    TLyX509 cert =
        testpki::makeCert({.commonName = "<script>alert('x')</script> & Co", .profile = 110}, &ca)
            .lyx();
    // The status is set on the object before rendering and is not part of the DER. The page must
    // show its text, the last entry in the list below.
    cert.setStatus(0x2001);
    std::string screen, print;
    cert.htmlDescription(screen, 0);
    cert.htmlDescription(print, 1);
    EXPECT_EQ(screen.find("<script>"), std::string::npos);
    // The angle brackets, the quotes and the ampersand of the name must all appear as entities, so
    // the name is shown as text and not read as markup.
    EXPECT_NE(screen.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; Co"),
              std::string::npos);
    for (const std::string& expected :
         {std::string("Издатель"), std::string("Серийный номер"), cert.serialHex(),
          std::string("Действителен по"), std::string("EC prime256v1"), cert.getKeyIDStr(),
          std::string("Расширения"), std::string("110"), std::string("Действующий")})
        EXPECT_NE(screen.find(expected), std::string::npos) << expected;
    EXPECT_NE(screen, print);
    // The second argument picks the form: 0 for the screen, 1 for print, which adds a line saying
    // that the page was printed.
    EXPECT_NE(print.find("Напечатано"), std::string::npos);
}

TEST_F(ObjectsTest, DisplayTexts) {
    EXPECT_EQ(getXStatusText(0x2001), "Действующий");
    // The additional bit 0x100 does not alter the text, so a status may carry it and still be
    // recognised.
    EXPECT_EQ(getXStatusText(0x2001 | 0x100), "Действующий");
    EXPECT_EQ(getXStatusText(4104), "Сертификат издан");
    // An unknown status shows its number in decimal, so the user can still report it. Unknown
    // revocation reasons work the same way.
    EXPECT_EQ(getXStatusText(12345), "Неизвестный статус (12345)");
    EXPECT_EQ(getRevokedReason(1), "Компрометация ключа");
    EXPECT_EQ(getRevokedReason(7), "Неизвестная причина (7)");
    EXPECT_EQ(getFlagsDescriprion(0), "");
    EXPECT_EQ(getFlagsDescriprion(lyxKindSignature | lyxKindKeyAdmin),
              "ключ ЭП, администратор средств управления ключами");
    // A flag without a text is named by its bit position, 30 here, not by its value.
    EXPECT_EQ(getFlagsDescriprion(1u << 30), "роль 30");
    EXPECT_EQ(pkicoreCodeText(kLyXRevoked), "Сертификат отозван");
    // A code without a text yields an empty string, which tells the caller to look elsewhere, as
    // the registered callback in the next test allows.
    EXPECT_EQ(pkicoreCodeText(0xC0800180u), "");
}

TEST_F(ObjectsTest, FacilityTextsReachBaselib) {
    // 0xC0800201: one of the key-container library's own codes, which this library has no text for.
    ASSERT_EQ(LyX_RegisterFacilityTexts([](TResult code) -> TCString {
                  return code == 0xC0800201u ? "container text" : "";
              }),
              kResultOk);
    // One registration serves three sources: the core code texts, the callback given above and the
    // configuration code texts.
    EXPECT_EQ(BLIB_GetTextMessage(kLyXChainBroken), pkicoreCodeText(kLyXChainBroken));
    EXPECT_EQ(BLIB_GetTextMessage(0xC0800201u), "container text");
    EXPECT_EQ(BLIB_GetTextMessage(kLyXUnknownMacro), pkicoreCfgCodeText(kLyXUnknownMacro));
    EXPECT_EQ(BLIB_GetFacilityCaption(kLyXRevoked), "Библиотека PKI");
    // The registration lives in baselib and not in the fixture, so it is removed here to keep it
    // from reaching later tests.
    BLIB_RemoveFacilityMessages(kLyXFacility);
}

}  // namespace
