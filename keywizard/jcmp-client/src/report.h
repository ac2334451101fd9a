// What a command prints: one JSON object (--json) or the same as readable lines.
#pragma once

#include <variant>
#include <vector>

#include "baselib/result.h"
#include "baselib/types.h"

class TCCommandReport {
  public:
    void setResult(TResult code, const TCString& message);
    TResult code() const { return code_; }

    // Outputs, in the order they are added. key is one of "type", "size", "value",
    // "description", "word", "requests", "stored", "status".
    void addNumber(const char* key, long long value);
    void addText(const char* key, const TCString& value);

    // To standard output.
    void print(bool json) const;

  private:
    TCString toJson() const;
    TCString toLines() const;

    struct TCField {
        const char* key;
        std::variant<long long, TCString> value;
    };

    TResult code_ = 0;
    TCString message_;
    std::vector<TCField> fields_;
};
