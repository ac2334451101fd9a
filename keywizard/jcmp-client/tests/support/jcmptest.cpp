/*
 * Sets up a live service for each test and gives the tests ways to run programs against it and
 * read the results. SetUp() starts the service, takes its address from the ready line, then runs
 * the demo and ca-cert commands as separate processes on the same data folder. client() depends on
 * that address, and inspect() on the demo files and the CA file, so both need a completed SetUp().
 * jsonOf() and codeOf() turn printed output into values, and inspectContainer() reads a container
 * directly through the library, without the client.
 */
#include "jcmptest.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "pkiapi/container.h"
#include "pkicore/certchain.h"
#include "scratchdir.h"

namespace jcmptest {

namespace {

constexpr const char* kReadyLine = "jcmp-service: ready on ";

std::string programFromEnvironment(const char* variable) {
    const char* path = std::getenv(variable);
    // Building a std::string from a null pointer is undefined, so an unset variable becomes an
    // empty string, which SetUp() checks for.
    return path ? path : "";
}

std::string demoFolder(const testpki::TempDir& dir) {
    return dir.file("demo");
}

}  // namespace

void JcmpServiceTest::SetUp() {
    const std::string program = programFromEnvironment("JCMP_SERVICE_PROGRAM");
    ASSERT_FALSE(program.empty()) << "JCMP_SERVICE_PROGRAM is not set";
    ASSERT_FALSE(programFromEnvironment("JCMP_CLIENT_PROGRAM").empty());
    // Port 0 lets the system pick a free port, so the real address is known only from the ready
    // line.
    ASSERT_TRUE(service_.start({program, "--listen", "127.0.0.1:0", "--data", dir_.file("data")}));
    const auto ready = service_.waitForLine(kReadyLine, std::chrono::seconds(30));
    // The message is evaluated only on failure: stop() ends the service and hands over the error
    // output collected so far.
    ASSERT_TRUE(ready) << service_.stop().err;
    url_ = ready->substr(std::string(kReadyLine).size());

    const ProgramRun demo = service({"demo", demoFolder(dir_)});
    ASSERT_EQ(demo.exitStatus, 0) << demo.err;
    const ProgramRun ca = service({"ca-cert"});
    ASSERT_EQ(ca.exitStatus, 0) << ca.err;
    caFile_ = dir_.file("ca.pem");
    testpki::writeFile(caFile_, ca.out);
}

void JcmpServiceTest::TearDown() {
    // Google Test calls this even after a fatal failure in SetUp(); stop() then does nothing if no
    // process was started.
    service_.stop();
}

ProgramRun JcmpServiceTest::client(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv = {programFromEnvironment("JCMP_CLIENT_PROGRAM"), "--url", url_};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, input);
}

ProgramRun JcmpServiceTest::service(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {programFromEnvironment("JCMP_SERVICE_PROGRAM"), "--data",
                                     dir_.file("data")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

std::string JcmpServiceTest::container(const std::string& name) const {
    return demoFolder(dir_) + "/" + name;
}

std::string JcmpServiceTest::passwordFile(const std::string& name) const {
    // The extension is replaced: "due.pfx" gives "due.password". A name without a dot is kept
    // whole and gets the suffix.
    return demoFolder(dir_) + "/" + name.substr(0, name.rfind('.')) + ".password";
}

std::string JcmpServiceTest::password(const std::string& name) const {
    std::ifstream file(passwordFile(name));
    std::string line;
    // getline drops the newline, which would otherwise become part of the password. A missing file
    // gives an empty one.
    std::getline(file, line);
    return line;
}

ContainerState JcmpServiceTest::inspect(const std::string& name) const {
    return inspectContainer(container(name), password(name), caFile());
}

int closedPort() {
    // Bound to port 0, then closed again.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // The port was 0 in the bind call; this fills in the number the system assigned, in network
    // byte order.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

nlohmann::json jsonOf(const ProgramRun& run) {
    // With exceptions off, bad output gives a discarded value that is not an object, and codeOf()
    // maps it to 0xFFFFFFFF.
    return nlohmann::json::parse(run.out, nullptr, false);
}

TResult codeOf(const nlohmann::json& reply) {
    // The fallback lies above 0xC0000000, so output without a code cannot pass a test for success.
    if (!reply.is_object() || !reply.contains("code") || !reply["code"].is_string())
        return 0xFFFFFFFFu;
    return static_cast<TResult>(std::stoul(reply["code"].get<std::string>(), nullptr, 16));
}

// Fills the state step by step and returns at the first obstacle. verified stays 0 when the
// container has no current certificate, so check that certificateKeyId is not empty before relying
// on it.
ContainerState inspectContainer(const std::string& path, const std::string& password,
                                const std::string& caFile) {
    ContainerState state;
    TLyX509Csp csp;
    state.loaded = csp.load(path, password.c_str());
    if (isErrorCode(state.loaded))
        return state;
    TCStringList ids;
    csp.getReqsIDList(ids);
    for (std::size_t i = 0; i < ids.count(); ++i) state.requestIds.push_back(ids[i]);
    const TLyX509* certificate = csp.getSelfCrt();
    if (!certificate)
        return state;
    const std::vector<unsigned char> keyId = certificate->getKeyID();
    state.certificateKeyId = pkitest::hex(keyId.data(), keyId.size());
    TLyX509 ca;
    state.verified = ca.loadFromFile(caFile);
    if (isErrorCode(state.verified))
        return state;
    TCXCertsChain chain;
    // The CA goes in twice: as a member of the chain and as the trusted root the chain must end
    // in.
    chain.addCopy(ca);
    TLyX509List roots;
    roots.addCopy(ca);
    chain.setTrustedRoots(roots);
    state.verified = chain.verifyCert(*certificate);
    return state;
}

}  // namespace jcmptest
