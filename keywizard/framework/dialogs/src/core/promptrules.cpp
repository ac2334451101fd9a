#include "dialogs/promptrules.h"

#include <unistd.h>

#include "baselib/files.h"
#include "baselib/translation.h"

namespace {

// The extension of the path's file name with its dot; empty when it has none.
TCString fileExtension(const TCString& path) {
    const auto slash = path.rfind('/');
    const TCString name = slash == TCString::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    return dot == TCString::npos || dot == 0 ? TCString() : name.substr(dot);
}

TCString formatted(const char* russian, const TCString& path) {
    return tcs::format(vdnTranslateString(russian), path.c_str());
}

}  // namespace

TCString deviceTypePrefix(char code) {
    if (code == kFileContainerType) {
        return {};
    }
    return TCString(1, code) + ":";
}

TCString withDefaultPfxExtension(const TCString& path, bool isFileContainer) {
    if (path.empty() || !isFileContainer || !fileExtension(path).empty() || fileExists(path)) {
        return path;
    }
    return path + ".pfx";
}

std::vector<TCDeviceType> offeredDeviceTypes(const std::vector<TCDeviceType>& supported,
                                             bool writeMode, std::uint32_t deviceOptions) {
    const std::uint32_t hsmBit = writeMode ? 16u : 8u;
    const bool hsmAllowed = (deviceOptions & hsmBit) == hsmBit;
    std::vector<TCDeviceType> offered;
    for (const auto& type : supported) {
        if (type.code != kHsmDeviceType || hsmAllowed) {
            offered.push_back(type);
        }
    }
    return offered;
}

TCString promptHistoryBaseName(const TCString& programName, const TCString& historyName,
                               bool writeMode) {
    return programName + historyName + (writeMode ? "_Sv" : "");
}

TCDeviceSortOrder nextDeviceSortOrder(TCDeviceSortOrder current, int clickedColumn) {
    if (current.column == clickedColumn) {
        return {clickedColumn, !current.ascending};
    }
    return {clickedColumn, true};
}

int utf8Length(const TCString& text) {
    int count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

bool promptOkEnabled(bool passwordVisible, const TCString& password, int minLength,
                     const TCString& path) {
    if (!passwordVisible) {
        return true;
    }
    return utf8Length(tcs::trim(password)) >= minLength && !path.empty();
}

int switchedHistoryEntry(const std::vector<TCString>& history, const TCString& current) {
    if (history.size() < 2) {
        return -1;
    }
    if (current == history[0]) {
        return 1;
    }
    return current == history[1] ? 0 : -1;
}

bool TCPromptChecks::validate(const TCString& path, const char* password, TCString& accepted) {
    const TCString trimmed = tcs::trim(path);
    const bool isFile = devices_.isFileContainer(trimmed);
    accepted = withDefaultPfxExtension(trimmed, isFile);
    if (isFile || accepted.size() > 2) {
        return checkOverwrite(accepted, password);
    }
    asker_.trace("**Button1Click, Call LyX_GetDevicesList");
    const auto devices = devices_.devicesList(accepted);
    asker_.trace(tcs::format("**LyX_GetDevicesList result: %d", static_cast<int>(devices.size())));
    if (devices.empty()) {
        asker_.error(vdnTranslateString("Нет ни одного подключенного носителя выбранного типа!"));
        return false;
    }
    if (devices.size() == 1) {
        accepted = devices.front().text;
    } else if (!asker_.selectDevice(devices, accepted)) {
        return false;
    }
    return checkOverwrite(accepted, password);
}

bool TCPromptChecks::checkOverwrite(const TCString& path, const char* password) {
    if ((flags_ & 1u) == 0) {
        return true;
    }
    const bool isFile = devices_.isFileContainer(path);
    bool present = false;
    if (isFile) {
        present = fileExists(path);
    } else {
        asker_.trace("**CheckOverwrite, Call LyX_FileExistsEx");
        const TResult found = devices_.fileExistsEx(path, password, keyKind_);
        asker_.trace(tcs::format("**LyX_FileExistsEx result: %d ", static_cast<int>(found)));
        if (found != kKeysAbsent && found != kKeysPresent) {
            asker_.libraryError(
                found, formatted(TR_NOOP("Поиск аналогичных ключей на носителе '%s'"), path));
            return false;
        }
        present = found == kKeysPresent;
    }
    if (!present) {
        return writeAccessTest(path);
    }
    if (isFile) {
        return asker_.askYesNo(
            formatted(TR_NOOP("Заменить обнаруженный файл контейнера личных ключей '%s'?"), path));
    }
    if (!path.empty() && path[0] == kHsmDeviceType) {
        asker_.inform(formatted(
            TR_NOOP(
                "На HSM-токене '%s' обнаружены сгенерированные ранее ключи.\nДля повторного "
                "использования токена необходимо произвести инициализацию носителя в окне работы "
                "со списком HSM-токенов."),
            path));
        return false;
    }
    if (!asker_.askOkCancel(
            formatted(TR_NOOP("На носителе '%s' обнаружены ключи аналогичного "
                              "назначения.\nПеред записью ключей носитель будет очищен "
                              "от аналогичных данных."),
                      path))) {
        return false;
    }
    return isSuccessCode(devices_.cleanStorage(path, password));
}

bool TCPromptChecks::writeAccessTest(const TCString& path) {
    if (!devices_.isFileContainer(path)) {
        return true;
    }
    const TCString probe = path + ".tmp";
    const int handle = openFile(probe, kOpenCreate);
    if (handle < 0) {
        asker_.error(formatted(
            TR_NOOP(
                "Программе не удалось создать тестовый файл в указанной в пути к контейнеру: '%s' "
                "папке. Проверьте доступность данной папки для записи или введите другой путь."),
            path));
        return false;
    }
    closeFile(handle);
    ::unlink(probe.c_str());
    return true;
}
