// One exchange per command against a real registration service: the JSON each command prints
// and its exit status.
#include <filesystem>

#include "pkiapi/container.h"
#include "pkicore/x509list.h"
#include "support/jcmptest.h"

namespace jcmptest {
namespace {

// Failure codes are compared whole with what codeOf() reads from the JSON. The low 20 bits of
// kConnectionRefused are 0x274D = 10061, above 10000, so it carries a socket error number.
constexpr TResult kBufferTooSmall = 0xC0C00324u;
constexpr TResult kConnectionRefused = 0xC0C0274Du;
constexpr TResult kAlreadyRegistered = 0xC0900007u;
constexpr int kStatusReady = 4104;

class JcmpClientSingleOperations : public JcmpServiceTest {
  protected:
    // A signature-key request made on a copy of a demo container: the .rq7 file and its id.
    std::string makeRequest(const std::string& name, std::string& id) {
        // copy_file throws when the target exists, so one test can call this only once for each
        // container name. The container is loaded from the copy, and the demo file under its own
        // name is only read.
        const std::string copy = file("copy-" + name);
        std::filesystem::copy_file(container(name), copy);
        TLyX509Csp csp;
        // These checks are EXPECT because ASSERT returns without a value and does not compile in a
        // function that returns a string.
        EXPECT_EQ(csp.load(copy, password(name).c_str()), 0u);
        std::vector<unsigned char> request(0x4000);
        unsigned length = static_cast<unsigned>(request.size());
        // length goes in as the capacity, 0x4000 = 16384 bytes, and is then taken as the request's
        // size, so only that many bytes reach the file.
        EXPECT_EQ(csp.LyX_ChangeDefaultKeysEx(0x20000, request.data(), &length, nullptr, nullptr),
                  0u);
        TCStringList ids;
        csp.getReqsIDList(ids);
        // Exactly one id must be present, because ids[0] is what the tests later use to ask for
        // status and to find the certificate.
        EXPECT_EQ(ids.count(), 1u);
        id = ids.empty() ? "" : ids[0];
        const std::string path = file(name + ".rq7");
        testpki::writeFile(path, std::string(request.begin(), request.begin() + length));
        return path;
    }
};

TEST_F(JcmpClientSingleOperations, RegisteredRequestIsReportedAndLoadedOnceApproved) {
    std::string id;
    const std::string request = makeRequest("due.pfx", id);

    ProgramRun run = client({"--json", "register", "8", request});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    // Any code below 0xC0000000 passes, so a nonzero code that is not an error is accepted here.
    EXPECT_LT(codeOf(jsonOf(run)), 0xC0000000u);
    // The identical request a second time must be refused with its own code and must also turn the
    // exit status to 1.
    run = client({"--json", "register", "8", request});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(codeOf(jsonOf(run)), kAlreadyRegistered);

    run = client({"--json", "status", "8", id});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    auto reply = jsonOf(run);
    EXPECT_NE(reply.value("value", 0), kStatusReady);
    EXPECT_FALSE(reply.value("description", "").empty());

    // The approval comes from a second service process working on the same data folder, while the
    // one started in SetUp keeps answering the client.
    ASSERT_EQ(service({"approve", "--all"}).exitStatus, 0);
    run = client({"--json", "status", "8", id});
    EXPECT_EQ(jsonOf(run).value("value", 0), kStatusReady) << run.out;

    const std::string chain = file("chain.p7b");
    run = client({"--json", "load", "20", id, "--out", chain});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    reply = jsonOf(run);
    EXPECT_EQ(reply.value("size", 0), static_cast<int>(std::filesystem::file_size(chain)));
    TLyX509List certificates;
    EXPECT_EQ(certificates.readP7(chain), 0u);
    EXPECT_NE(certificates.byKeyIDStr(id), nullptr);

    // A capacity of 16 bytes cannot hold the chain. The reply must still give the full size, equal
    // to the file saved above, so that a caller knows how much room to provide.
    run = client({"--json", "load", "20", id, "--capacity", "16"});
    EXPECT_EQ(run.exitStatus, 1);
    reply = jsonOf(run);
    EXPECT_EQ(codeOf(reply), kBufferTooSmall);
    EXPECT_EQ(reply.value("size", 0), static_cast<int>(std::filesystem::file_size(chain)));
}

TEST_F(JcmpClientSingleOperations, StartConfirmedRequestIsIssuedAtOnce) {
    std::string id;
    const std::string request = makeRequest("start.pfx", id);
    const std::string issued = file("issued.p7b");
    // No approve step stands between request and certificate here, unlike the test with due.pfx:
    // one command sends the request and writes the issued chain.
    const ProgramRun run =
        client({"--json", "issue", "8", request, "--full-chain", "--out", issued});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const auto reply = jsonOf(run);
    EXPECT_NE(reply.value("type", 0), 0);
    EXPECT_EQ(reply.value("size", 0), static_cast<int>(std::filesystem::file_size(issued)));
    TLyX509List certificates;
    std::string bytes = testpki::readFile(issued);
    EXPECT_EQ(certificates.fromBin(bytes.data(), bytes.size()), 0u);
    EXPECT_NE(certificates.byKeyIDStr(id), nullptr);
}

TEST_F(JcmpClientSingleOperations, RestrictionsKeepTheBitsPassedIn) {
    ProgramRun run = client({"--json", "restrictions"});
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    const unsigned word = jsonOf(run).value("word", 0u);
    EXPECT_NE(word & 128u, 0u) << "issuing is enabled by default";

    // 0x100000F1 is 0x10000001 plus 0xF0, the four bits 16, 32, 64 and 128 that the service's
    // answer sets or clears. The other two must survive. If word is 128, the result must be
    // 0x10000081, with 16, 32 and 64 cleared although they were passed in.
    run = client({"--json", "restrictions", "--word", "0x100000F1"});
    ASSERT_EQ(run.exitStatus, 0);
    EXPECT_EQ(jsonOf(run).value("word", 0u), 0x10000001u | word);
}

TEST_F(JcmpClientSingleOperations, NonexistentRequestIsAnError) {
    const ProgramRun run = client({"--json", "status", "8", "00ff00ff"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_GE(codeOf(jsonOf(run)), 0xC0000000u);
}

// A plain TEST rather than the fixture, since no service may be running; the client's path is
// therefore read from the environment here.
TEST(JcmpClientOffline, RefusedConnectionFailsEveryOperation) {
    const char* program = std::getenv("JCMP_CLIENT_PROGRAM");
    ASSERT_NE(program, nullptr);
    testpki::TempDir dir;
    const std::string request = dir.file("request.rq7");
    testpki::writeFile(request, std::string("\x30\x03\x02\x01\x01", 5));
    const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    const std::vector<std::vector<std::string>> commands = {
        {"register", "8", request}, {"issue", "8", request}, {"status", "8", "0102"},
        {"load", "20", "0102"},     {"restrictions"},
    };
    for (const auto& command : commands) {
        // The loop shares its expectations among five commands, so the trace names the one that
        // failed.
        SCOPED_TRACE(command.front());
        std::vector<std::string> argv = {program, "--url", url, "--json"};
        argv.insert(argv.end(), command.begin(), command.end());
        const ProgramRun run = runProgram(argv);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(codeOf(jsonOf(run)), kConnectionRefused) << run.out;
    }
}

}  // namespace
}  // namespace jcmptest
