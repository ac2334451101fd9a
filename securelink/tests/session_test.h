// The fixture of session tests: the identities made once, trusted for each test, and a run
// mutex name of the test process's own.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include <baselib/translation.h>

#include "securelink/defcerts.h"
#include "securelink/runserver.h"
#include "session_peers.h"

class SessionTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { pki_ = new SessionPki(); }
    static void TearDownTestSuite() {
        delete pki_;
        pki_ = nullptr;
    }
    void SetUp() override {
        // The log lines the tests look for are the untranslated ones.
        setCurrentLanguageID(kLangRussian);
        setRunServerName(("LyX509_SESSION_TEST_" + std::to_string(::getpid())).c_str());
        pki_->trust();
    }
    void TearDown() override {
        resetCurrentLanguageID();
        clearDefCertList();
        setRunServerName("Global\\LyX509_PSTORAGE_RUNNING");
    }
    static const SessionPki& pki() { return *pki_; }

  private:
    static inline SessionPki* pki_ = nullptr;
};
