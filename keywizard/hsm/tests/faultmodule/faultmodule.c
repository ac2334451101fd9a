/* A PKCS#11 module for tests: it forwards every call to the module named by the environment
 * variable FAULT_P11_TARGET (SoftHSM2 in the tests) and fails, once armed, the Nth call of one
 * chosen function with CKR_DEVICE_ERROR, without passing that call on. */
#include <dlfcn.h>
#include <p11-kit/pkcs11.h>
#include <stdlib.h>
#include <string.h>

#define EXPORTED __attribute__((visibility("default")))

enum { kNone, kDestroyObject, kSetAttributeValue, kCreateObject };

static CK_FUNCTION_LIST forwarded;
static CK_FUNCTION_LIST_PTR target;
static int armedFunction = kNone;
static long callsLeft;
static int fired;

/* Counts a call of the function; true when this is the one to fail. */
static int failsNow(int function) {
    if (armedFunction != function || fired) {
        return 0;
    }
    if (--callsLeft > 0) {
        return 0;
    }
    fired = 1;
    return 1;
}

static CK_RV faultDestroyObject(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object) {
    return failsNow(kDestroyObject) ? CKR_DEVICE_ERROR : target->C_DestroyObject(session, object);
}

static CK_RV faultSetAttributeValue(CK_SESSION_HANDLE session, CK_OBJECT_HANDLE object,
                                    CK_ATTRIBUTE_PTR templ, CK_ULONG count) {
    return failsNow(kSetAttributeValue)
               ? CKR_DEVICE_ERROR
               : target->C_SetAttributeValue(session, object, templ, count);
}

static CK_RV faultCreateObject(CK_SESSION_HANDLE session, CK_ATTRIBUTE_PTR templ, CK_ULONG count,
                               CK_OBJECT_HANDLE_PTR object) {
    return failsNow(kCreateObject) ? CKR_DEVICE_ERROR
                                   : target->C_CreateObject(session, templ, count, object);
}

/* Arms the fault: the nth call (from 1) of function ("C_DestroyObject", "C_SetAttributeValue" or
 * "C_CreateObject") from now on fails; a null function disarms it and keeps faultP11Fired. */
EXPORTED void faultP11Arm(const char* function, long nth) {
    armedFunction = function == NULL                               ? kNone
                    : strcmp(function, "C_DestroyObject") == 0     ? kDestroyObject
                    : strcmp(function, "C_SetAttributeValue") == 0 ? kSetAttributeValue
                    : strcmp(function, "C_CreateObject") == 0      ? kCreateObject
                                                                   : kNone;
    callsLeft = nth;
    if (function != NULL) {
        fired = 0;
    }
}

/* Whether the armed call has failed. */
EXPORTED int faultP11Fired(void) {
    return fired;
}

EXPORTED CK_RV C_GetFunctionList(CK_FUNCTION_LIST_PTR_PTR list) {
    if (list == NULL) {
        return CKR_ARGUMENTS_BAD;
    }
    if (target == NULL) {
        const char* path = getenv("FAULT_P11_TARGET");
        void* module = path != NULL ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : NULL;
        CK_C_GetFunctionList get =
            module != NULL ? (CK_C_GetFunctionList)dlsym(module, "C_GetFunctionList") : NULL;
        if (get == NULL || get(&target) != CKR_OK) {
            target = NULL;
            return CKR_GENERAL_ERROR;
        }
        forwarded = *target;
        forwarded.C_DestroyObject = faultDestroyObject;
        forwarded.C_SetAttributeValue = faultSetAttributeValue;
        forwarded.C_CreateObject = faultCreateObject;
    }
    *list = &forwarded;
    return CKR_OK;
}
