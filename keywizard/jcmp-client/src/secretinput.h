// Passwords of the command line: read from files or typed, never taken from the arguments.
#pragma once

#include "baselib/types.h"

// A password that is wiped when it goes.
class TCSecret {
  public:
    TCSecret() = default;
    ~TCSecret();
    TCSecret(const TCSecret&) = delete;
    TCSecret& operator=(const TCSecret&) = delete;

    const TCString& text() const { return text_; }
    TCString& text() { return text_; }

  private:
    TCString text_;
};

// The first line of the file (without its line end); false when it cannot be read.
bool readSecretFile(const TCString& path, TCSecret& secret);
// One line from standard input; on a terminal the prompt goes to standard error and the typing
// is not echoed. False at the end of the input.
bool readSecretFromInput(const char* prompt, TCSecret& secret);
