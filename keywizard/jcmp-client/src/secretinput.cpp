/*
 * Reads one password line from a file or standard input into a TCSecret, whose destructor wipes
 * the text. Both readers strip the line end, so a password file may end in LF, CRLF or nothing.
 */
#include "secretinput.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "dialogs/wipe.h"

namespace {

void dropLineEnd(TCString& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

// Turns the terminal's echo off for its lifetime.
class TCNoEcho {
  public:
    TCNoEcho() {
        if (tcgetattr(STDIN_FILENO, &saved_) != 0)
            return;
        termios quiet = saved_;
        // Only the echo bit is cleared; line editing keeps working.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~TCNoEcho() {
        // Restores the saved settings only if they were really changed.
        if (active_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    TCNoEcho(const TCNoEcho&) = delete;
    TCNoEcho& operator=(const TCNoEcho&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

}  // namespace

TCSecret::~TCSecret() {
    wipeString(text_);
}

bool readSecretFile(const TCString& path, TCSecret& secret) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::getline(file, secret.text());
    dropLineEnd(secret.text());
    // An empty file still gives true, with an empty secret.
    return !file.bad();
}

bool readSecretFromInput(const char* prompt, TCSecret& secret) {
    if (!isatty(STDIN_FILENO)) {
        const bool read = static_cast<bool>(std::getline(std::cin, secret.text()));
        dropLineEnd(secret.text());
        return read;
    }
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    bool read = false;
    {
        TCNoEcho quiet;
        read = static_cast<bool>(std::getline(std::cin, secret.text()));
    }
    // The user's Enter was not echoed, so the line is ended here.
    std::fputc('\n', stderr);
    dropLineEnd(secret.text());
    return read;
}
