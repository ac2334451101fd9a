// Progress of token work: long token operations report a text when they start and an end call
// when they finish. One hook per process (set by the key-container library for its prompt);
// nested operations report their texts, the end call comes once, when the outermost one ends.
#pragma once

#include "baselib/types.h"

using TP11ProgressTextFunc = void (*)(const char* text, void* userData);
using TP11ProgressEndFunc = void (*)(void* userData);

// Installs the hook (null functions: none); safe from any thread.
void setP11ProgressHook(TP11ProgressTextFunc onText, TP11ProgressEndFunc onEnd, void* userData);

// Reports the translated text on construction and, for the outermost scope, the end call on
// destruction. The hook runs on the thread of the operation.
class TCP11ProgressScope {
  public:
    explicit TCP11ProgressScope(const char* russianText);
    ~TCP11ProgressScope();
    TCP11ProgressScope(const TCP11ProgressScope&) = delete;
    TCP11ProgressScope& operator=(const TCP11ProgressScope&) = delete;
};
