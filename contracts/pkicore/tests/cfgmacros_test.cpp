// Configuration macros: expansion rules, unknown names, cycles, threads.
#include "pkicore/cfgmacros.h"
#include "pkicore/corecodes.h"

#include <baselib/datadir.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Registers the same macros before each test and doesn't remove them, so registering a name again
// must succeed. LoopA and LoopB refer to each other in another case, so the cycle exists only
// because names ignore case.
class CfgMacros : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(registerCFGMacro("APPL", "keywizard"), kResultOk);
        ASSERT_EQ(registerCFGMacro("APPLDATA", "$ALLUSERS$/verdan/$APPL$"), kResultOk);
        ASSERT_EQ(registerCFGMacro("LoopA", "a$LOOPB$"), kResultOk);
        ASSERT_EQ(registerCFGMacro("LoopB", "b$LOOPA$"), kResultOk);
    }
};

TEST_F(CfgMacros, Expansion) {
    struct Case {
        const char* text;
        bool nested;
        std::string expected;
        TResult status;
    };
    const std::string data = getSharedDataDir();
    // With nesting, $APPLDATA$ first becomes $ALLUSERS$/verdan/$APPL$, and then both inner names
    // are replaced; without it the first step is the result. An unknown or looping reference stays
    // in the text as written, while known macros beside it are still expanded.
    const Case cases[] = {
        {"$APPL$.xcfg", true, "keywizard.xcfg", kResultOk},
        {"$appl$", true, "keywizard", kResultOk},  // names ignore case
        {"$APPLDATA$/xcfg", true, data + "/verdan/keywizard/xcfg", kResultOk},
        {"$APPLDATA$", false, "$ALLUSERS$/verdan/$APPL$", kResultOk},
        {"100$$ sure", true, "100$ sure", kResultOk},
        {"price $5", true, "price $5", kResultOk},  // no closing '$'
        {"$NOSUCH$/x", true, "$NOSUCH$/x", kLyXUnknownMacro},
        {"$APPL$-$NOSUCH$", true, "keywizard-$NOSUCH$", kLyXUnknownMacro},
        {"[$LOOPA$]", true, "[$LOOPA$]", kLyXMacroLoop},
        {"", true, "", kResultOk},
    };
    ASSERT_GT(std::size(cases), 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a value that no case expects, so a call that leaves the status unset is
        // noticed.
        TResult status = 0xFFFFFFFFu;
        EXPECT_EQ(substCFGMacroValues(c.text, c.nested, &status), c.expected);
        EXPECT_EQ(status, c.status);
    }
}

// A value that names its own macro many times stops at once, rather than after a number of
// expansions that grows with the power of the nesting limit.
TEST_F(CfgMacros, CycleWithManyReferencesStopsAtOnce) {
    std::string burst;
    // Twelve references to itself would make 144 after two rounds of plain expansion, and twelve
    // times more with each further round.
    for (int i = 0; i < 12; ++i) burst += "$BURST$";
    ASSERT_EQ(registerCFGMacro("Burst", burst), kResultOk);
    ASSERT_EQ(registerCFGMacro("Twice", "$APPL$+$APPL$"), kResultOk);
    TResult status = kResultOk;
    EXPECT_EQ(substCFGMacroValues("<$burst$>", true, &status), "<$burst$>");
    EXPECT_EQ(status, kLyXMacroLoop);
    // The same macro twice side by side is no cycle.
    EXPECT_EQ(substCFGMacroValues("$TWICE$", true, &status), "keywizard+keywizard");
    EXPECT_EQ(status, kResultOk);
    // Removed again so that the other tests see just the fixture's macros.
    unregisterCFGMacro("Burst");
    unregisterCFGMacro("Twice");
}

TEST_F(CfgMacros, RegistryRules) {
    EXPECT_EQ(registerCFGMacro("", "x"), kLyXBadMacroName);
    EXPECT_EQ(registerCFGMacro("A$B", "x"), kLyXBadMacroName);
    // An unset macro reads as an empty string, so only isCFGMacroSet can tell it from one
    // registered with an empty value.
    EXPECT_FALSE(isCFGMacroSet("APPLDATA_NAME"));
    EXPECT_EQ(getCFGMacroValue("APPLDATA_NAME"), "");
    ASSERT_EQ(registerCFGMacro("APPLDATA_NAME", ""), kResultOk);
    EXPECT_TRUE(isCFGMacroSet("applData_Name"));
    unregisterCFGMacro("APPLDATA_NAME");
    EXPECT_FALSE(isCFGMacroSet("APPLDATA_NAME"));
    // ALLUSERS is the shared data folder until someone sets it.
    EXPECT_EQ(getCFGMacroValue("ALLUSERS"), getSharedDataDir());
    ASSERT_EQ(registerCFGMacro("ALLUSERS", "/srv/data"), kResultOk);
    EXPECT_EQ(substCFGMacroValues("$APPLDATA$"), "/srv/data/verdan/keywizard");
    // Without this the override would outlast the test, and Expansion, which expects the shared
    // data folder, could fail.
    unregisterCFGMacro("ALLUSERS");
}

TEST_F(CfgMacros, ConcurrentUse) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            // Each thread writes a name of its own, so the value read back must be the one it has
            // just registered, while all threads read APPL together.
            const std::string name = "T" + std::to_string(t);
            for (int i = 0; i < 500; ++i) {
                registerCFGMacro(name, std::to_string(i));
                EXPECT_EQ(substCFGMacroValues("$" + name + "$/$APPL$"),
                          std::to_string(i) + "/keywizard");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

}  // namespace
