// The rules of the key-container prompt without widgets: paths, offered device types, history
// names, the OK button, and the checks that run before the prompt is accepted.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"
#include "dialogs/keydevices.h"

// "%c:" of a device type; empty for the file type.
TCString deviceTypePrefix(char code);
// Leaving the path field and accepting: a file path without extension that names no existing
// file gets ".pfx"; any other path is the file the user chose.
TCString withDefaultPfxExtension(const TCString& path, bool isFileContainer);

// The types offered: every type but the HSM one, which needs option 16 (write) or 8 (read).
std::vector<TCDeviceType> offeredDeviceTypes(const std::vector<TCDeviceType>& supported,
                                             bool writeMode, std::uint32_t deviceOptions);

// Program name, history name, and "_Sv" when writing.
TCString promptHistoryBaseName(const TCString& programName, const TCString& historyName,
                               bool writeMode);

// The OK button after a change of the password: always with the password hidden; else a
// trimmed password of at least minLength characters and a path.
bool promptOkEnabled(bool passwordVisible, const TCString& password, int minLength,
                     const TCString& path);
// Ctrl+Alt+2: the history entry to switch to (index 1 when the text is entry 0, 0 when it is
// entry 1), or -1.
int switchedHistoryEntry(const std::vector<TCString>& history, const TCString& current);

// Sort order of the device lists: column, ascending.
struct TCDeviceSortOrder {
    int column = 0;
    bool ascending = true;
};
// A click on a header: the same column reverses the order, another sorts it ascending.
TCDeviceSortOrder nextDeviceSortOrder(TCDeviceSortOrder current, int clickedColumn);

// Characters (not bytes) of a UTF-8 text.
int utf8Length(const TCString& text);

// What the checks ask the user. Texts are translated already.
class TCPromptAsker {
  public:
    virtual ~TCPromptAsker() = default;
    virtual void error(const TCString& text) = 0;
    virtual bool askYesNo(const TCString& text) = 0;
    virtual bool askOkCancel(const TCString& text) = 0;
    virtual void inform(const TCString& text) = 0;
    // A failure of the key-container library, with a caption.
    virtual void libraryError(TResult code, const TCString& caption) = 0;
    // The device list; on OK the chosen device string replaces path.
    virtual bool selectDevice(const std::vector<TCDeviceEntry>& list, TCString& path) = 0;
    // The trace output of the device calls.
    virtual void trace(const TCString& text) = 0;
};

class TCPromptChecks {
  public:
    TCPromptChecks(TCKeyDevices& devices, TCPromptAsker& asker, std::uint32_t flags, int keyKind)
        : devices_(devices), asker_(asker), flags_(flags), keyKind_(keyKind) {}

    // Accepting the prompt: accepted receives the path (".pfx" for files, the device for a bare
    // type); false keeps the dialog open.
    bool validate(const TCString& path, const char* password, TCString& accepted);
    // Before a container is written over: true when writing may go on.
    bool checkOverwrite(const TCString& path, const char* password);
    // A file can be made beside the container.
    bool writeAccessTest(const TCString& path);

  private:
    TCKeyDevices& devices_;
    TCPromptAsker& asker_;
    std::uint32_t flags_;
    int keyKind_;
};
