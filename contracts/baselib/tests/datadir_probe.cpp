// Prints the shared data folder it finds; the data-folder test runs it from the build tree and
// copies of it from elsewhere.
#include <cstdio>

#include "baselib/datadir.h"

int main() {
    std::printf("%s\n", getSharedDataDir().c_str());
    return 0;
}
