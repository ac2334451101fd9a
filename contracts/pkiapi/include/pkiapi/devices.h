// Key devices: the types of container, the connected tokens, and the PKCS#11 layer's lifetime.
//
// A container path is a file path, or a device path: the device type's code, ":" and the
// token's name ("$:SoftHSM #1a2b3c"), or the bare "$:" that names the type. Device types:
//   0    file container (PKCS#12, ".pfx")
//   'P'  PKCS#11 token (the module configured for media type 1)
//   '$'  HSM token (the module of the HSM media type; see tokenstore/settings.h)
#pragma once

#include <tokenstore/progress.h>

#include <baselib/result.h>
#include <baselib/types.h>

constexpr int kLyXDeviceFile = 0;
constexpr int kLyXDeviceToken = 'P';
constexpr int kLyXDeviceHSM = '$';
constexpr int kLyXMediaToken = 1;  // tokenstore media type of 'P'

// Makes token access ready: registers the message texts and loads the module of every token
// type that has one configured (tokenstore/settings.h), so that opening a container finds it
// loaded. A type without a configured module is skipped. Returns 0, or the first failure to
// load a configured module (the other types are loaded all the same). Harmless to call again.
TResult initP11Lib();
// Shuts the PKCS#11 layer down: device lists handed out become invalid, modules are unloaded.
void doneP11Lib();

// One entry per device type: the display name (Russian; translate it before showing) and the
// type code as the entry's object. withFiles false leaves out the file container.
int LyX_GetSupportedDevices(TCStringList& list, bool withFiles);
// The connected devices of the type that path names: entry text = the device path, object =
// a TCP11Slot* (valid until the next call or doneP11Lib). Returns the number found (0 also when
// the module cannot be loaded).
int LyX_GetDevicesList(const TCString& path, TCStringList& list, int flags);
// The type code of a path (0 = file); LyX_IsFileContainer: 1 for a file container, else 0.
int LyX_GetContainerType(const TCString& path);
int LyX_IsFileContainer(const TCString& path);
// 0 when keys of that purpose are on the device (a file: the file exists), kLyXNoKeys when none;
// any other code: the device could not be searched.
TResult LyX_FileExistsEx(const TCString& path, const char* password, unsigned keyKind);
// Removes the container's keys from the device (a file: the file). Success below 0xC0000000.
TResult LyX_CleanStorage(const TCString& path, const char* password);
// Progress of device work: onText for each text, then onEnd (userData passed back).
void LyX_SetDevPogress(TP11ProgressTextFunc onText, TP11ProgressEndFunc onEnd, void* userData);
// The token name of a device path ("$:name" -> "name"); empty for a file path.
TCString deviceTokenName(const TCString& path);
