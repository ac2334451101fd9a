// Query codes: kind in bits 16..23, number in bits 0..15, modifier flags in bits 24..27.
#pragma once

#include <cstdint>

#include <baselib/types.h>

#include "securelink/securelink_export.h"

// Every known code with its trace name (the name is the constant's own).
#define SECURELINK_QUERY_CODES(X)        \
    X(cmLogin, 0x10010)                  \
    X(cmAuthRequest, 0x10011)            \
    X(cmAuthResponce, 0x10012)           \
    X(cmLogout, 0x10013)                 \
    X(cmI_mLive, 0x10014)                \
    X(cmCommandLogout, 0x10015)          \
    X(cmLoadObjectRecord, 0x20010)       \
    X(cmLoadObject, 0x20011)             \
    X(cmSelectObjects, 0x20012)          \
    X(cmDeleteRecord, 0x20013)           \
    X(cmSaveObject, 0x20014)             \
    X(cmVerifyObject, 0x20015)           \
    X(cmGetObjectStatus, 0x20016)        \
    X(cmGetObjectStatuses, 0x20017)      \
    X(cmReadCRL, 0x20018)                \
    X(cmChangeObjectStatus, 0x20019)     \
    X(cmRevokeCertificate, 0x2001A)      \
    X(cmFindCertByCerial, 0x2001B)       \
    X(cmSendCrlTo, 0x2001C)              \
    X(cmSendCertsTo, 0x2001D)            \
    X(cmProduseCertificate, 0x20020)     \
    X(cmLdap_addCert, 0x20021)           \
    X(cmLdap_readCert, 0x20022)          \
    X(cmLdap_deleteCert, 0x20023)        \
    X(cmLdap_writeCRL, 0x20024)          \
    X(cmLdap_readCRL, 0x20025)           \
    X(cmSendReceive, 0x20026)            \
    X(cmSendCrlToAll, 0x20027)           \
    X(cmArchObject, 0x20028)             \
    X(cmUnarchObject, 0x20029)           \
    X(cmLoadCurrlog, 0x20030)            \
    X(cmLoadOtherlog, 0x20031)           \
    X(cmLoadLogList, 0x20032)            \
    X(cmLoadRecipientList, 0x20033)      \
    X(cmUpdateRecipientList, 0x20034)    \
    X(cmGetServerConfig, 0x20035)        \
    X(cmIsOwnUser, 0x20036)              \
    X(cmVerifyLyX509Object, 0x20037)     \
    X(cmInitNotification, 0x20038)       \
    X(cmGetNotification, 0x20039)        \
    X(cmLockAC, 0x2003A)                 \
    X(cmUnlockAC, 0x2003B)               \
    X(cmCanMakeCertificate, 0x2003C)     \
    X(cmGetLogNotification, 0x2003E)     \
    X(cmBatchArcObjects, 0x2003F)        \
    X(cmRejectRequest, 0x20041)          \
    X(cmLoadObjList, 0x20042)            \
    X(cmInitClientDBMode, 0x20043)       \
    X(cmDoAutoConfirm, 0x20044)          \
    X(cmGetACList, 0x20045)              \
    X(cmSetACList, 0x20046)              \
    X(cmDoAutoConfirmRule, 0x20047)      \
    X(cmGetServerOpts, 0x20048)          \
    X(cmLdap_updateCert, 0x20049)        \
    X(cmBatchMakeCerts, 0x20050)         \
    X(cmBatchConfirmRevokes, 0x20051)    \
    X(cmBatchRevokeCerts, 0x20052)       \
    X(cmBatchPutLdapCerts, 0x20053)      \
    X(cmBatchDeleteLdapCerts, 0x20054)   \
    X(cmSyncCertCRLStatus, 0x20055)      \
    X(cmRevokeLocked, 0x20056)           \
    X(cmProcessCRLNow, 0x20057)          \
    X(cmUpdateRecord, 0x20058)           \
    X(cmGetSereverStatus, 0x30001)       \
    X(cmGetMyClientID, 0x400C5)          \
    X(cmGetServerStatus, 0x400C6)        \
    X(cmGetStatusText, 0x400C7)          \
    X(cmNLoadObjectRecord, 0x200010)     \
    X(cmGetNtfNotification, 0x200039)    \
    X(cmGetNtfLogNotification, 0x20003E) \
    X(cmNLoadObjList, 0x200042)          \
    X(cmNUpdateCrlList, 0x200043)        \
    X(cmNPutServerLogMessage, 0x200044)  \
    X(cmNUpdateMailStatus, 0x200045)     \
    X(cmNGetMailStatus, 0x200046)        \
    X(cmNGetCAStatus, 0x200047)          \
    X(cmNGetLDAPStatus, 0x200048)        \
    X(cmNGetStatusHTML, 0x200049)        \
    X(cmNGetServerConfig, 0x20004A)      \
    X(cmNChangeObjectStatus, 0x20004B)   \
    X(cmNLoadCrlObjectList, 0x20004C)    \
    X(cmNGetSoonExpiredKeys, 0x20004D)   \
    X(cmNTestCAConnections, 0x200050)    \
    X(cmNGetTextByCode, 0x200051)        \
    X(cmNGetServerOpts, 0x200052)        \
    X(cmNLoadObject, 0x200053)           \
    X(cmNGetObjectStatus, 0x200054)      \
    X(cmNReadCRL, 0x200056)              \
    X(cmNFindCertByCerial, 0x200057)     \
    X(cmNLoadBaseList, 0x200058)         \
    X(cmNLoadHistory, 0x200059)          \
    X(cmNLoadHSMTokesnList, 0x200060)    \
    X(cmNUpdateHSMTokesnList, 0x200061)  \
    X(cmNProduseCertificate, 0x200062)   \
    X(cmIntSendReceive, 0x800026)        \
    X(cmAutoConfirm, 0x800040)

enum TCQueryCode : std::uint32_t {
#define SECURELINK_QUERY_CODE_CONSTANT(name, value) name = value,
    SECURELINK_QUERY_CODES(SECURELINK_QUERY_CODE_CONSTANT)
#undef SECURELINK_QUERY_CODE_CONSTANT
};

// Code kinds (TCSQueryControlBlock::kind).
constexpr std::uint32_t kQueryKindMask = 0x00FF0000u;
constexpr std::uint32_t kQueryKindLogin = 0x00010000u;
constexpr std::uint32_t kQueryKindData = 0x00020000u;
constexpr std::uint32_t kQueryKindControl = 0x00030000u;
constexpr std::uint32_t kQueryKindCommon = 0x00040000u;
constexpr std::uint32_t kQueryKindAlert = 0x00070000u;
constexpr std::uint32_t kQueryKindIntermediate = 0x00080000u;
constexpr std::uint32_t kQueryKindAnswer = 0x00100000u;
constexpr std::uint32_t kQueryKindNotification = 0x00200000u;
constexpr std::uint32_t kQueryKindInternal = 0x00800000u;

// Modifier flags.
constexpr std::uint32_t kQueryFlagLogged = 0x01000000u;      // the client logs its failures
constexpr std::uint32_t kQueryFlagKeyRenewal = 0x02000000u;  // key renewal request only
constexpr std::uint32_t kQueryFlagAckAtOnce = 0x08000000u;   // acknowledged on receipt, no answer
constexpr std::uint32_t kQueryFlagBits = 0x0F000000u;
// A code is named after this mask, which drops the three modifier flags.
constexpr std::uint32_t kQueryNameMask = 0xF4FFFFFFu;

// The trace name of a code ("cmLogin"), or its value as "0x%X" when it has none.
SECURELINK_EXPORT TCString getQueryCodeName(std::uint32_t code);
