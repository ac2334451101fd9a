// The key-container prompt: where the container lies and, as a rule, its password.
#pragma once

#include <baselib/passwords.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "baselib/result.h"
#include "baselib/types.h"
#include "dialogs/keydevices.h"

// Prompt flags.
constexpr std::uint32_t PROMPT_WRITE = 0x1;        // keys are about to be written
constexpr std::uint32_t PROMPT_NO_PASSWORD = 0x2;  // no password is asked

// Buffer sizes of the callers: the path (259 characters of UTF-8, up to four bytes each, and the
// terminator) and the password.
constexpr std::size_t kContainerPathSize = 4 * 259 + 1;
constexpr std::size_t kPromptPasswordSize = kPasswordBufferSize;

// The loading step of loadContainerWithPrompt: the container's load (path, password).
using TCContainerLoad = std::function<TResult(const char* path, const char* password)>;

// Asks for the container (caption "Загрузка контейнера <what>") and loads it with `load`.
// passwordBuffer: the caller's kPromptPasswordSize bytes, or null (a local buffer, wiped
// afterwards). The load's status, or kUserCancelled when the user cancelled; a failed load is
// shown.
TResult loadContainerWithPrompt(const char* what, const TCContainerLoad& load,
                                std::uint32_t flags = 0, char* passwordBuffer = nullptr,
                                const char* historyName = nullptr);

// The modal prompt. pathOut: kContainerPathSize bytes; passwordBuffer null means
// PROMPT_NO_PASSWORD. True when the user accepted.
bool promptKeyContainer(const char* title, char* pathOut, char* passwordBuffer, std::uint32_t flags,
                        const char* historyName, int keyKind);

// The HSM token list in selection mode (writeMode passed along), for device option 32: true
// with the token's name, false when cancelled. Unset until the HSM token windows exist.
using TCHsmTokenChooser = std::function<bool(bool writeMode, TCString& tokenName)>;
void setHsmTokenChooser(TCHsmTokenChooser chooser);
TCHsmTokenChooser hsmTokenChooser();
