// Decodes the input as the content of a certificate file, checks that the DER it gives comes back
// from its PEM and bare Base64 forms, and that reading the same bytes from a file agrees with
// decoding them in memory.
#include "filecontent.h"
#include "fuzzcheck.h"

#include <pkicore/crl.h>
#include <pkicore/lyxcodes.h>
#include <pkicore/x509.h>

#include <baselib/types.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using pkifuzz::require;

namespace {

std::string g_folder;
std::string g_path;

void removeScratch() {
    std::remove(g_path.c_str());
    rmdir(g_folder.c_str());
}

std::string decoded(std::string_view content) {
    std::string der;
    require(pkicore::derFromFileContent(content, der) == kResultOk);
    return der;
}

void writeScratch(std::string_view content) {
    std::FILE* file = std::fopen(g_path.c_str(), "wb");
    require(file != nullptr);
    require(std::fwrite(content.data(), 1, content.size(), file) == content.size());
    require(std::fclose(file) == 0);
}

template <class Object>
void checkFileReader(const std::string& der, TResult decodeStatus) {
    Object fromFile;
    Object fromMemory;
    const TResult fileStatus = fromFile.loadFromFile(g_path);
    if (decodeStatus != kResultOk) {
        require(fileStatus == decodeStatus && fromFile.empty());
        return;
    }
    require(fileStatus == fromMemory.fromDER(der.data(), der.size()));
    require(fromFile.der() == fromMemory.der());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                          "/pkicore_filecontent_fuzz.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_folder = pattern;
    g_path = g_folder + "/input.cer";
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content = pkifuzz::asText(data, size);
    std::string der;
    const TResult status = pkicore::derFromFileContent(content, der);
    require(status == kResultOk || status == kLyXBadEncoding);

    if (status == kResultOk && !der.empty()) {
        if (content.find("-----BEGIN ") == std::string_view::npos && content[0] == 0x30) {
            require(der == content);
        }
        const TCString base64 = tcs::toBase64(der);
        require(decoded("-----BEGIN CERTIFICATE-----\n" + base64 +
                        "\n-----END CERTIFICATE-----\n") == der);
        // Base64 that starts with '0' reads as DER (its first byte is the SEQUENCE tag).
        if (base64[0] != '0') {
            require(decoded(base64) == der);
        }
    }

    writeScratch(content);
    checkFileReader<TLyX509>(der, status);
    checkFileReader<TLyXCrl>(der, status);
    return 0;
}
