#include "dialogs/pkiapidevices.h"

#include <mutex>

#include "pkiapi/devices.h"

namespace {

class TCPkiApiKeyDevices : public TCKeyDevices {
  public:
    ~TCPkiApiKeyDevices() override { LyX_SetDevPogress(nullptr, nullptr, nullptr); }

    void initLib() override { initP11Lib(); }

    void setProgress(std::function<void(const TCString&)> onText,
                     std::function<void()> onEnd) override {
        {
            std::lock_guard lock(progressLock_);
            onText_ = std::move(onText);
            onEnd_ = std::move(onEnd);
        }
        LyX_SetDevPogress(&TCPkiApiKeyDevices::progressText, &TCPkiApiKeyDevices::progressEnd,
                          this);
    }

    std::vector<TCDeviceType> supportedDevices() override {
        TCStringList list;
        LyX_GetSupportedDevices(list, true);
        std::vector<TCDeviceType> types;
        for (std::size_t i = 0; i < list.count(); ++i) {
            types.push_back({list.at(i), static_cast<char>(list.objectAt(i))});
        }
        return types;
    }

    std::vector<TCDeviceEntry> devicesList(const TCString& path) override {
        TCStringList list;
        LyX_GetDevicesList(path, list, 0);
        std::vector<TCDeviceEntry> entries;
        for (std::size_t i = 0; i < list.count(); ++i) {
            entries.push_back({list.at(i), reinterpret_cast<const TCP11Slot*>(list.objectAt(i))});
        }
        return entries;
    }

    bool isFileContainer(const TCString& path) override { return LyX_IsFileContainer(path) == 1; }
    char containerType(const TCString& path) override {
        return static_cast<char>(LyX_GetContainerType(path));
    }
    TResult fileExistsEx(const TCString& path, const char* password, int keyKind) override {
        return LyX_FileExistsEx(path, password, static_cast<unsigned>(keyKind));
    }
    TResult cleanStorage(const TCString& path, const char* password) override {
        return LyX_CleanStorage(path, password);
    }

  private:
    static void progressText(const char* text, void* self) {
        auto* devices = static_cast<TCPkiApiKeyDevices*>(self);
        std::function<void(const TCString&)> onText;
        {
            std::lock_guard lock(devices->progressLock_);
            onText = devices->onText_;
        }
        if (onText) {
            onText(text != nullptr ? text : "");
        }
    }
    static void progressEnd(void* self) {
        auto* devices = static_cast<TCPkiApiKeyDevices*>(self);
        std::function<void()> onEnd;
        {
            std::lock_guard lock(devices->progressLock_);
            onEnd = devices->onEnd_;
        }
        if (onEnd) {
            onEnd();
        }
    }

    std::mutex progressLock_;
    std::function<void(const TCString&)> onText_;
    std::function<void()> onEnd_;
};

}  // namespace

std::shared_ptr<TCKeyDevices> makePkiApiKeyDevices() {
    return std::make_shared<TCPkiApiKeyDevices>();
}
