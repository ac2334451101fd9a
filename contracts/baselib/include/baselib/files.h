// Paths, files and the string records and stream callbacks the serialisers share.
// Paths use '/'; texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "baselib/result.h"
#include "baselib/types.h"

// The running program's file (from /proc/self/exe) and its folder (no trailing '/').
TCString getModuleFileName();
TCString getMainPathName();

// folder + '/' + name with exactly one separator between them; either part may be empty.
TCString makePathName(std::string_view folder, std::string_view name);
// The path with the extension of its file name replaced by ext (".pfx" or "pfx"; empty: removed).
TCString changeFileExt(std::string_view path, std::string_view ext);
// The path with its file name replaced by name, in the same folder.
TCString changeFileName(std::string_view path, std::string_view name);
// The folder part of a path without the trailing '/' ("/" for a file in the root); empty when the
// path names no folder.
TCString extractDirectory(std::string_view path);
// True when the path names something that exists and is not a folder.
bool fileExists(std::string_view path);

// The largest file the libraries read whole: far above any container, request, certificate,
// password or configuration file, and small enough that a wrong path cannot exhaust memory.
constexpr std::size_t kMaxReadFileSize = 8u * 1024u * 1024u;

// The whole content of a regular file (symbolic links followed) of at most maxSize bytes. 0,
// kErrFileNotFound (nothing at the path) or kErrFileRead (a folder, FIFO, device or socket, a
// link loop, no permission, a file above maxSize, a read error); content is changed only on
// success. Opening never blocks (a FIFO without a writer is refused, not waited on).
TResult readRegularFile(std::string_view path, std::string& content,
                        std::size_t maxSize = kMaxReadFileSize);
// readRegularFile with the default limit; false on any failure.
bool readWholeFile(const std::string& path, std::string& content);

// The largest password file read.
constexpr std::size_t kMaxPasswordFileSize = 64u * 1024u;
// The first line of a password file (without its line end), read as readRegularFile does with
// the limit kMaxPasswordFileSize and with its codes; the bytes read are wiped from memory.
TResult readPasswordFile(std::string_view path, TCString& secret);

// openFile modes.
constexpr int kOpenRead = 0;       // an existing file, for reading
constexpr int kOpenWrite = 1;      // an existing file, for writing
constexpr int kOpenReadWrite = 2;  // an existing file, for both
constexpr int kOpenAppend = 3;     // for appending, created when missing
constexpr int kOpenCreate = 99;    // created, or emptied when it exists, for writing

// A file descriptor (>= 0), or a negative errno value: -ENOENT for a missing file, -EINVAL for an
// unknown mode. New files get the permissions 0666 less the process's umask.
int openFile(std::string_view path, int mode);
// False when the handle was not open.
bool closeFile(int handle);

// The file a path names, symbolic links followed (the path itself when it cannot be resolved).
TCString realFilePath(std::string_view path);

// Writes the file atomically: the data go to a new file in the same folder (readable by its owner
// only until it is complete), are flushed to disk and then take the place of the old file
// (keeping its permissions; a new file gets 0666 less the umask), so a failure never leaves a
// partial file. Through a symbolic link the file it names is replaced, and an existing file the
// caller may not write is left as it is. 0, or kErrInvalidArgument (no path, or no data with a
// length), kErrFileNotFound (the folder is missing) or kErrFileWrite.
TResult writeBuff(std::string_view path, const void* data, std::size_t length);
// writeBuff for keys and passwords: a file it creates is readable by its owner only (an existing
// one keeps its permissions).
TResult writeSecretBuff(std::string_view path, const void* data, std::size_t length);

// Removes the temporary files that writeBuff calls on path left behind because their writer was
// killed before the rename (their process is gone); the number removed. Callers that serialise
// their writes of a file call it before writing it.
int removeStaleTemporaries(std::string_view path);

// Stream callbacks shared by the serialisers: bytes moved (fewer or negative on failure).
using TCStreamReadCbk = int (*)(void* stream, void* buffer, int length);
using TCStreamWriteCbk = int (*)(void* stream, const void* data, int length);

// The callbacks over a TCMemoryIOStream (stream points at it).
int readMemStrmCbk(void* stream, void* buffer, int length);
int writeMemStrmCbk(void* stream, const void* data, int length);

// A string record: its length as 4 bytes little-endian, then its bytes.
constexpr std::size_t kMaxStringRecord = 16u * 1024u * 1024u;

// 0 or kErrFileWrite; kErrInvalidArgument for a text longer than kMaxStringRecord.
TResult writeString(TCStreamWriteCbk write, void* stream, std::string_view text);
// 0, kErrFileRead (short record) or kErrBadFormat (a length above maxLength; nothing more is
// read). out is changed only on success.
TResult readString(TCStreamReadCbk read, void* stream, TCString& out,
                   std::size_t maxLength = kMaxStringRecord);
// The same records on a file handle of openFile.
TResult writeString(int handle, std::string_view text);
TResult readString(int handle, TCString& out, std::size_t maxLength = kMaxStringRecord);
