// A hermetic SoftHSM2 token store for one test: its own configuration and token folder in a
// temporary directory, the module selected for the HSM media type.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tokenstore/p11slot.h"
#include "tokenstore/p11token.h"

class SoftHsmFixture : public ::testing::Test {
  protected:
    static constexpr const char* kSoPin = "so-pin-1234";
    static constexpr const char* kUserPin = "user-pin-5678";

    void SetUp() override;
    void TearDown() override;

    // Initialises the free slot with softhsm2-util (label, the PINs above); true on success.
    bool initTokenWithTool(const std::string& label);
    // The slot of the HSM media type whose token has this label.
    ::testing::AssertionResult findSlot(const std::string& label, TCP11Slot& slot);
    // A token made with the tool, opened read-write and logged into as its user.
    ::testing::AssertionResult openUserToken(const std::string& label, TCP11Token& token);
    const std::string& modulePath() const { return modulePath_; }
    const std::filesystem::path& directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
    std::string modulePath_;
    std::string util_;
};
