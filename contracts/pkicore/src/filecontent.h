// Reading and writing the files of certificates, requests and lists.
#pragma once

#include <baselib/result.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace pkicore {

// Turns the content of a certificate, request or list file into DER: DER as it is, PEM (the first
// block), or bare Base64 of the DER. kLyXBadEncoding when text does not decode.
TResult derFromFileContent(std::string_view content, std::string& der);
// A regular file up to baselib's kMaxReadFileSize; kLyXFileRead for anything else.
TResult readFileContent(const std::string& path, std::string& content);
// readFileContent, then derFromFileContent.
TResult readDerFile(const std::string& path, std::string& der);
// Atomic write (baselib writeBuff); any failure is kLyXFileWrite.
TResult writeWholeFile(const std::string& path, const void* data, std::size_t length);

}  // namespace pkicore
