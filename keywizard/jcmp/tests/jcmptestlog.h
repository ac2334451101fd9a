// What the tests of the registration-service client share: Russian texts, the jCMP facility and
// the event-log lines written while a test runs.
#pragma once

#include <baselib/logging.h>
#include <baselib/translation.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "jcmp/jcmpclient.h"

class TCCapturedLog {
  public:
    TCCapturedLog() {
        lines().clear();
        previous_ = csSetZQ_HLogOutFunc(&TCCapturedLog::record);
    }
    ~TCCapturedLog() { csSetZQ_HLogOutFunc(previous_); }
    TCCapturedLog(const TCCapturedLog&) = delete;
    TCCapturedLog& operator=(const TCCapturedLog&) = delete;

    static std::vector<std::pair<TResult, std::string>>& lines() {
        static std::vector<std::pair<TResult, std::string>> captured;
        return captured;
    }
    // True when some line has that code and contains the text.
    static bool has(TResult code, const std::string& text) {
        for (const auto& [lineCode, line] : lines()) {
            if (lineCode == code && line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

  private:
    static void record(TResult code, const char* text) { lines().emplace_back(code, text); }

    TLogOutFunc previous_;
};

class JcmpTestBase : public ::testing::Test {
  protected:
    void SetUp() override {
        setCurrentLanguageID(kLangRussian);
        registerJcmpFacility();
    }
    void TearDown() override { resetCurrentLanguageID(); }

    TCCapturedLog log_;
};
