#include "extensions.h"

#include <baselib/messages.h>
#include <baselib/translation.h>
#include "ossl_util.h"
#include "pkicore/kindflags.h"
#include "pkicore/oids.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace pkicore {

long arcNumber(const ASN1_OBJECT* object, const char* arc) {
    std::string oid = objectOid(object);
    std::size_t arcLength = std::strlen(arc);
    if (oid.size() <= arcLength + 1 || oid.compare(0, arcLength, arc) != 0 || oid[arcLength] != '.')
        return -1;
    const char* digits = oid.c_str() + arcLength + 1;
    char* end = nullptr;
    long number = std::strtol(digits, &end, 10);
    if (end == digits || *end != '\0' || number < 0)
        return -1;
    return number;
}

std::uint32_t kindFlagsFromExtensions(const STACK_OF(X509_EXTENSION) * extensions) {
    std::uint32_t flags = 0;
    int critical = 0;
    if (BasicConstraintsPtr constraints{static_cast<BASIC_CONSTRAINTS*>(
            X509V3_get_d2i(extensions, NID_basic_constraints, &critical, nullptr))};
        constraints && constraints->ca)
        flags |= lyxKindCA;
    if (Asn1BitStringPtr usage{static_cast<ASN1_BIT_STRING*>(
            X509V3_get_d2i(extensions, NID_key_usage, &critical, nullptr))}) {
        auto has = [&](int bit) { return ASN1_BIT_STRING_get_bit(usage.get(), bit) == 1; };
        if (has(0))
            flags |= lyxKindSignature;
        if (has(1))
            flags |= lyxKindNonRepudiation;
        if (has(2) || has(4))
            flags |= lyxKindKeyAgreement;
        if (has(6))
            flags |= lyxKindCrlSigner;
    }
    if (ExtKeyUsagePtr extended{static_cast<EXTENDED_KEY_USAGE*>(
            X509V3_get_d2i(extensions, NID_ext_key_usage, &critical, nullptr))}) {
        for (int i = 0; i < sk_ASN1_OBJECT_num(extended.get()); ++i) {
            const ASN1_OBJECT* purpose = sk_ASN1_OBJECT_value(extended.get(), i);
            int nid = OBJ_obj2nid(purpose);
            if (nid == NID_server_auth)
                flags |= lyxKindServer;
            if (nid == NID_client_auth)
                flags |= lyxKindClient;
            long role = arcNumber(purpose, LYX_OID_ROLE_ARC);
            if (role >= 0 && role < 32)
                flags |= 1u << role;
        }
    }
    return flags;
}

int profileFromExtensions(const STACK_OF(X509_EXTENSION) * extensions) {
    int critical = 0;
    CertPoliciesPtr policies{static_cast<CERTIFICATEPOLICIES*>(
        X509V3_get_d2i(extensions, NID_certificate_policies, &critical, nullptr))};
    if (!policies)
        return -1;
    for (int i = 0; i < sk_POLICYINFO_num(policies.get()); ++i) {
        long number =
            arcNumber(sk_POLICYINFO_value(policies.get(), i)->policyid, LYX_OID_PROFILE_ARC);
        if (number >= 0 && number <= 0x7FFFFFFF)
            return static_cast<int>(number);
    }
    return -1;
}

namespace {

// The program's own names of the common extensions; others keep OpenSSL's.
constexpr TCodeText kExtensionCaptions[] = {
    {NID_basic_constraints, TR_NOOP("Основные ограничения")},
    {NID_key_usage, TR_NOOP("Использование ключа")},
    {NID_ext_key_usage, TR_NOOP("Расширенное использование ключа")},
    {NID_subject_key_identifier, TR_NOOP("Идентификатор ключа субъекта")},
    {NID_authority_key_identifier, TR_NOOP("Идентификатор ключа издателя")},
    {NID_certificate_policies, TR_NOOP("Политики сертификата")},
    {NID_subject_alt_name, TR_NOOP("Дополнительное имя субъекта")},
    {NID_issuer_alt_name, TR_NOOP("Дополнительное имя издателя")},
    {NID_crl_distribution_points, TR_NOOP("Точки распространения СОС")},
    {NID_info_access, TR_NOOP("Доступ к информации издателя")},
    {NID_private_key_usage_period, TR_NOOP("Срок использования личного ключа")},
    {NID_crl_number, TR_NOOP("Номер СОС")},
    {NID_crl_reason, TR_NOOP("Причина отзыва")},
    {NID_invalidity_date, TR_NOOP("Дата компрометации")},
};

// The extended key usages the program names itself.
constexpr TCodeText kPurposeCaptions[] = {
    {NID_server_auth, TR_NOOP("Проверка подлинности сервера")},
    {NID_client_auth, TR_NOOP("Проверка подлинности клиента")},
    {NID_email_protect, TR_NOOP("Защита электронной почты")},
    {NID_code_sign, TR_NOOP("Подпись кода")},
    {NID_time_stamp, TR_NOOP("Метки времени")},
    {NID_OCSP_sign, TR_NOOP("Подпись ответов OCSP")},
};

// The program's name of an object in the table, else OpenSSL's.
std::string captionOf(std::span<const TCodeText> table, const ASN1_OBJECT* object) {
    const std::string caption = codeTextOf(table, static_cast<std::uint32_t>(OBJ_obj2nid(object)));
    return caption.empty() ? objectName(object) : caption;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::string keyUsageText(const ASN1_BIT_STRING* usage) {
    static const char* const names[] = {
        "Цифровая подпись",  "Неотрекаемость",      "Шифрование ключей",
        "Шифрование данных", "Согласование ключей", "Подпись сертификатов",
        "Подпись СОС",       "Только шифрование",   "Только расшифрование",
    };
    std::vector<std::string> parts;
    for (int bit = 0; bit < static_cast<int>(std::size(names)); ++bit) {
        if (ASN1_BIT_STRING_get_bit(usage, bit) == 1)
            parts.push_back(vdnTranslateString(names[bit]));
    }
    return joined(parts);
}

std::string extendedUsageText(const EXTENDED_KEY_USAGE* usages) {
    std::vector<std::string> parts;
    for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i)
        parts.push_back(captionOf(kPurposeCaptions, sk_ASN1_OBJECT_value(usages, i)));
    return joined(parts);
}

// The value in the program's words where it has them, else as OpenSSL prints it.
std::string extensionValue(X509_EXTENSION* extension) {
    switch (OBJ_obj2nid(X509_EXTENSION_get_object(extension))) {
        case NID_key_usage:
            if (Asn1BitStringPtr usage{static_cast<ASN1_BIT_STRING*>(X509V3_EXT_d2i(extension))})
                return keyUsageText(usage.get());
            break;
        case NID_ext_key_usage:
            if (ExtKeyUsagePtr usages{static_cast<EXTENDED_KEY_USAGE*>(X509V3_EXT_d2i(extension))})
                return extendedUsageText(usages.get());
            break;
        case NID_basic_constraints:
            if (BasicConstraintsPtr constraints{
                    static_cast<BASIC_CONSTRAINTS*>(X509V3_EXT_d2i(extension))}) {
                std::string text =
                    vdnTranslateString(constraints->ca ? "Центр сертификации" : "Конечный субъект");
                if (constraints->ca && constraints->pathlen)
                    text += tcs::format(vdnTranslateString(", длина пути не более %ld"),
                                        ASN1_INTEGER_get(constraints->pathlen));
                return text;
            }
            break;
        default:
            break;
    }
    return extensionValueText(extension);
}

}  // namespace

void describeExtensions(TLyXHtmlPage& page, const STACK_OF(X509_EXTENSION) * extensions) {
    int count = sk_X509_EXTENSION_num(extensions);
    if (count <= 0)
        return;
    page.section(vdnTranslateString("Расширения"));
    for (int i = 0; i < count; ++i) {
        X509_EXTENSION* extension = sk_X509_EXTENSION_value(extensions, i);
        std::string name = captionOf(kExtensionCaptions, X509_EXTENSION_get_object(extension));
        if (X509_EXTENSION_get_critical(extension))
            name += vdnTranslateString(" (критическое)");
        page.row(name, extensionValue(extension));
    }
}

}  // namespace pkicore
