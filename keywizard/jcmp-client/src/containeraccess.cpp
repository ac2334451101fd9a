/*
 * Gets the container's password, loads the container and gives the client its CA certificate. Each
 * function writes message only when it fails, so a caller can pass one string through all the
 * steps and report it at the first error.
 */
#include "containeraccess.h"

#include "baselib/messages.h"
#include "baselib/translation.h"
#include "clientcodes.h"
#include "jcmp/jcmpclient.h"
#include "pkiapi/container.h"

bool readPasswordFile(const TCString& path, TCSecret& password, TCString& message) {
    if (readSecretFile(path, password))
        return true;
    message =
        tcs::format(vdnTranslateString("Не удалось прочитать файл пароля \"%s\""), path.c_str());
    return false;
}

bool readContainerPassword(const TCClientOptions& options, TCSecret& password, TCString& message) {
    // A named file that cannot be read is an error. There is no fallback to standard input, so an
    // unattended run does not stop to wait for typing.
    if (!options.passwordFile.empty())
        return readPasswordFile(options.passwordFile, password, message);
    if (readSecretFromInput(vdnTranslateString("Пароль контейнера: "), password))
        return true;
    message = vdnTranslateString("Пароль контейнера не введен");
    return false;
}

TResult openContainer(const TCString& path, const TCSecret& password, TLyX509Csp& csp,
                      TCString& message) {
    const TResult code = csp.load(path, password.text().c_str());
    if (isErrorCode(code))
        message = tcs::format(vdnTranslateString("Загрузка контейнера \"%s\": %s"), path.c_str(),
                              BLIB_GetTextMessage(code).c_str());
    return code;
}

TResult applyTrustedCa(const TCClientOptions& options, TCjCMPClient& client, TCString& message) {
    // With no CA file named the client is left as it was, and 0 counts as success.
    if (options.caFile.empty())
        return 0;
    const TResult code = client.setTrustedCaFile(options.caFile);
    if (isErrorCode(code))
        message = tcs::format(vdnTranslateString("Сертификат ЦСК \"%s\": %s"),
                              options.caFile.c_str(), BLIB_GetTextMessage(code).c_str());
    return code;
}
