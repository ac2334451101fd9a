#include "extensions.h"

#include <baselib/translation.h>
#include "ossl_util.h"
#include "pkicore/kindflags.h"
#include "pkicore/oids.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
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
const char* extensionCaption(int nid) {
    switch (nid) {
        case NID_basic_constraints:
            return "Основные ограничения";
        case NID_key_usage:
            return "Использование ключа";
        case NID_ext_key_usage:
            return "Расширенное использование ключа";
        case NID_subject_key_identifier:
            return "Идентификатор ключа субъекта";
        case NID_authority_key_identifier:
            return "Идентификатор ключа издателя";
        case NID_certificate_policies:
            return "Политики сертификата";
        case NID_subject_alt_name:
            return "Дополнительное имя субъекта";
        case NID_issuer_alt_name:
            return "Дополнительное имя издателя";
        case NID_crl_distribution_points:
            return "Точки распространения СОС";
        case NID_info_access:
            return "Доступ к информации издателя";
        case NID_private_key_usage_period:
            return "Срок использования личного ключа";
        case NID_crl_number:
            return "Номер СОС";
        case NID_crl_reason:
            return "Причина отзыва";
        case NID_invalidity_date:
            return "Дата компрометации";
        default:
            return nullptr;
    }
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
    for (int i = 0; i < sk_ASN1_OBJECT_num(usages); ++i) {
        const ASN1_OBJECT* purpose = sk_ASN1_OBJECT_value(usages, i);
        const char* caption = nullptr;
        switch (OBJ_obj2nid(purpose)) {
            case NID_server_auth:
                caption = "Проверка подлинности сервера";
                break;
            case NID_client_auth:
                caption = "Проверка подлинности клиента";
                break;
            case NID_email_protect:
                caption = "Защита электронной почты";
                break;
            case NID_code_sign:
                caption = "Подпись кода";
                break;
            case NID_time_stamp:
                caption = "Метки времени";
                break;
            case NID_OCSP_sign:
                caption = "Подпись ответов OCSP";
                break;
            default:
                break;
        }
        parts.push_back(caption ? std::string(vdnTranslateString(caption)) : objectName(purpose));
    }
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
        const ASN1_OBJECT* object = X509_EXTENSION_get_object(extension);
        const char* caption = extensionCaption(OBJ_obj2nid(object));
        std::string name = caption ? std::string(vdnTranslateString(caption)) : objectName(object);
        if (X509_EXTENSION_get_critical(extension))
            name += vdnTranslateString(" (критическое)");
        page.row(name, extensionValue(extension));
    }
}

}  // namespace pkicore
