// The run-server name and the check whether a server of that name runs.
#include <gtest/gtest.h>

#include <baselib/threads.h>

#include "securelink/runserver.h"

namespace {

// Checks the process-wide name of the run server, and that a server counts as running just while a
// mutex of its name exists.
TEST(RunServer, NameIsTheStorageServiceUntilChanged) {
    EXPECT_EQ("Global\\LyX509_PSTORAGE_RUNNING", getRunServerName());
    setRunServerName("Global\\LyX509_TEST_RUNNING");
    EXPECT_EQ("Global\\LyX509_TEST_RUNNING", getRunServerName());
    // Puts the default back for later tests in the same process.
    setRunServerName("Global\\LyX509_PSTORAGE_RUNNING");
}

TEST(RunServer, RunsWhileItsMutexIsHeld) {
    const char* name = "Global\\LyX509_RUN_SERVER_TEST";
    EXPECT_FALSE(isServerRun(name));
    {
        // The inner block destroys the mutex before the last checks, which need it gone.
        TCAMutex running(name, true);
        ASSERT_TRUE(running.isValid());
        EXPECT_TRUE(isServerRun(name));
        EXPECT_FALSE(isServerRun("Global\\LyX509_OTHER_SERVER"));
    }
    EXPECT_FALSE(isServerRun(name));
    EXPECT_FALSE(isServerRun(""));
}

}  // namespace
