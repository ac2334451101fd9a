// The lyx-container tool as people and scripts use it: a demo, a look inside a container, key
// change requests issued by the demo CA and installed with the library.
#include "containerfixture.h"
#include "pkcs12codec.h"

#include <pkicore/signedreq.h>
#include <pkicore/x509req.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A status of -1 means the tool gave no exit code of its own, because it was not started or did
// not exit normally. The tests expect 0, 1 or 2, so a run that went wrong this way cannot pass for
// a result.
struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Single quotes stop the shell that popen starts from splitting or expanding the text, so paths
// with spaces or Cyrillic letters arrive as one argument. The text must not hold a single quote
// itself, since that would end the quoting early.
std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// Runs the built tool with arguments (trusted test text).
ToolRun runTool(const std::string& arguments) {
    ToolRun run;
    const char* tool = std::getenv("LYX_CONTAINER_TOOL");
    if (tool == nullptr) {
        // The failure is recorded here and not thrown, so the caller goes on with status -1 and an
        // empty output.
        ADD_FAILURE() << "LYX_CONTAINER_TOOL is not set";
        return run;
    }
    // popen hands over standard output alone. The redirection joins the error stream to it, so a
    // test can look for an error code and for normal text in the same string.
    const std::string command = quoted(tool) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    // The loop ends when fread delivers nothing more. Reading up to that point before pclose
    // matters: a tool with much to print would otherwise be cut off in the middle of its writing.
    // The buffer has no terminating zero, hence the append with a length.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) {
        run.output.append(buffer, n);
    }
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 0x0200,
    // and WEXITSTATUS takes the 2 out of it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The password the demo printed for a container: the line after its path, after the last ": ".
std::string demoPassword(const std::string& demoOutput, const std::string& path) {
    std::istringstream lines(demoOutput);
    for (std::string line; std::getline(lines, line);) {
        // The three conditions depend on their order. The size check keeps the unsigned
        // subtraction from wrapping round on lines shorter than the path, the comparison then
        // looks at the end of the line, and the last one replaces the line with the next. If the
        // path stands on the last line, getline fails and the function ends with an empty string.
        if (line.size() >= path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0 &&
            std::getline(lines, line)) {
            // Searching from the right lets the label before the password hold a colon of its own.
            // In "Password: abc" the separator is at index 8, so the text from index 10, "abc", is
            // returned. A line without the separator gives an empty string, which callers can test
            // for.
            const std::size_t colon = line.rfind(": ");
            return colon == std::string::npos ? std::string() : line.substr(colon + 2);
        }
    }
    return {};
}

// Sets the tool's password variable for the lifetime of the object.
class PasswordVariable {
  public:
    // The variable is set in the test process itself, and each tool started while the object lives
    // inherits it. The last argument makes setenv replace a value that is already there.
    explicit PasswordVariable(const std::string& password) {
        setenv("LYX_CONTAINER_PASSWORD", password.c_str(), 1);
    }
    // The variable is removed, not set back to an earlier value, so objects of this class should
    // not be nested.
    ~PasswordVariable() { unsetenv("LYX_CONTAINER_PASSWORD"); }
    // A copy would remove the variable at its own end while the first object still counts on it.
    PasswordVariable(const PasswordVariable&) = delete;
    PasswordVariable& operator=(const PasswordVariable&) = delete;
};

// Every test works on a demo folder of its own, made by the tool in SetUp, so it may change or add
// files without touching another test. The demo's output is kept because the container passwords
// are read from it with demoPassword.
class LyxContainerToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerPkiApiMessages();
        demo_ = runTool("demo " + quoted(dir_.file("demo")));
        // A fatal failure in SetUp makes GoogleTest leave out the test body, so the tests can rely
        // on a complete demo.
        ASSERT_EQ(demo_.status, 0) << demo_.output;
    }

    // The result must match the path as the demo prints it, because demoPassword compares it with
    // the ends of the output lines. Both are built from the same dir_.file call for that reason.
    std::string demoFile(const std::string& name) const { return dir_.file("demo/" + name); }

    // Changes the container's keys with the library and saves the requests as <base>.rq7 and
    // <base>_ka.rq7; the key ids of the new signature and key agreement keys.
    static void changeKeys(const std::string& container, const std::string& password,
                           const std::string& base, std::string& signKeyId, std::string& kaKeyId) {
        // The object is local, so the container is closed again on return and the tool or another
        // object can open it. Key ids come back through references because the ASSERT macros need
        // a function that returns void.
        TLyX509Csp csp;
        ASSERT_EQ(csp.load(container, password.c_str()), 0u);
        ASSERT_EQ(csp.beginUpdate(), 0u);
        std::vector<unsigned char> sign(0x4000), ka(0x4000);
        // The lengths go in as the room in each buffer, 0x4000 or 16384 bytes, and come back as
        // the bytes used. The resize calls below cut the buffers to that size; without them the
        // saved files would carry zeros after the request.
        unsigned signLength = 0x4000, kaLength = 0x4000;
        ASSERT_EQ(csp.LyX_ChangeDefaultKeysEx(0, sign.data(), &signLength, ka.data(), &kaLength),
                  0u);
        ASSERT_EQ(csp.endUpdate(), 0u);
        sign.resize(signLength);
        ka.resize(kaLength);
        testcontainer::writeBytes(base + ".rq7", sign);
        testcontainer::writeBytes(base + "_ka.rq7", ka);
        // The positions are relied on here: the signature request comes first and the key
        // agreement request second. The count is asserted first so that both getReqAt calls have
        // something to return.
        ASSERT_EQ(csp.reqCount(), 2);
        signKeyId = csp.getReqAt(0)->getKeyIDStr();
        kaKeyId = csp.getReqAt(1)->getKeyIDStr();
    }

    testpki::TempDir dir_;
    ToolRun demo_;
};

TEST_F(LyxContainerToolTest, DemoShowKeyChangeIssueAndInstall) {
    for (const char* name : {"demo-ca.pfx", "due.pfx", "notdue.pfx", "start.pfx"}) {
        EXPECT_TRUE(std::filesystem::exists(demoFile(name))) << name;
    }
    struct stat caPassword {};
    ASSERT_EQ(stat(demoFile("demo-ca.pass").c_str(), &caPassword), 0);
    // The mask keeps the permission bits of group and others. Mode 0600 gives 0 and passes, while
    // 0640 would leave 040 and fail.
    EXPECT_EQ(caPassword.st_mode & 077, 0u) << "readable by its owner only";

    const std::string due = demoFile("due.pfx");
    const std::string password = demoPassword(demo_.output, due);
    // An empty password means that the path was not found in the demo's output. Stopping here
    // shows that output and not a confusing wrong password later.
    ASSERT_FALSE(password.empty()) << demo_.output;
    {
        // The block limits the variable to this one run. It is gone when the next container is
        // shown, so that run has to take its password from the file.
        PasswordVariable variable(password);
        const ToolRun shown = runTool("show " + quoted(due));
        EXPECT_EQ(shown.status, 0) << shown.output;
        EXPECT_NE(shown.output.find("Демо Владелец Смена"), std::string::npos) << shown.output;
        EXPECT_NE(shown.output.find("0x80800002"), std::string::npos) << "due, self-confirmed";
    }
    const std::string notDue = demoFile("notdue.pfx");
    const std::string passwordFile = dir_.file("notdue.pass");
    // The newline is deliberate: a password file written by an editor or by echo ends with one,
    // and the tool must not count it as part of the password.
    testpki::writeFile(passwordFile, demoPassword(demo_.output, notDue) + "\n");
    const ToolRun shownNotDue =
        runTool("show " + quoted(notDue) + " --password-file " + quoted(passwordFile));
    EXPECT_EQ(shownNotDue.status, 0) << shownNotDue.output;
    EXPECT_NE(shownNotDue.output.find("0x00000000"), std::string::npos) << shownNotDue.output;

    // Key change with the library, the requests saved next to the container.
    std::string signKeyId, kaKeyId;
    // An ASSERT inside changeKeys leaves only that helper. This wrapper stops the test as well,
    // which would otherwise go on without requests or key ids.
    ASSERT_NO_FATAL_FAILURE(changeKeys(due, password, demoFile("due"), signKeyId, kaKeyId));

    // No --ca or --ca-password-file is given, so the tool has to find the demo CA by itself. The
    // requests lie in the demo folder next to demo-ca.pfx and demo-ca.pass.
    const ToolRun issued =
        runTool("issue " + quoted(demoFile("due.rq7")) + " " + quoted(demoFile("due_ka.rq7")));
    ASSERT_EQ(issued.status, 0) << issued.output;
    for (const char* name : {"due.crt", "due.p7b", "due_ka.crt", "due_ka.p7b"}) {
        EXPECT_TRUE(std::filesystem::exists(demoFile(name))) << name;
    }

    TLyX509Csp csp;
    ASSERT_EQ(csp.load(due, password.c_str()), 0u);
    // The signature certificate is installed from the .crt file, and the key agreement one further
    // down from its .p7b chain, so both forms that the tool writes are put to use.
    TLyX509 signCert;
    ASSERT_EQ(signCert.loadFromFile(demoFile("due.crt")), 0u);
    const std::vector<unsigned char> signDer = signCert.der();
    ASSERT_EQ(csp.putStorageCertificate(signDer.data(), static_cast<unsigned>(signDer.size())), 0u);

    TLyX509List signChain;
    ASSERT_EQ(signChain.readP7(demoFile("due.p7b")), 0u);
    // One entry is the holder's certificate and the other its issuer. The next checks tell them
    // apart by key id and by findSigner, not by position.
    ASSERT_EQ(signChain.count(), 2);
    ASSERT_NE(signChain.byKeyIDStr(signKeyId), nullptr);
    EXPECT_EQ(signChain.byKeyIDStr(signKeyId)->der(), signDer);
    EXPECT_NE(signChain.findSigner(signCert), nullptr) << "the chain carries the demo CA";

    TLyX509List kaChain;
    ASSERT_EQ(kaChain.readP7(demoFile("due_ka.p7b")), 0u);
    const TLyX509* kaCert = kaChain.byKeyIDStr(kaKeyId);
    ASSERT_NE(kaCert, nullptr);
    const std::vector<unsigned char> kaDer = kaCert->der();
    ASSERT_EQ(csp.putStorageCertificate(kaDer.data(), static_cast<unsigned>(kaDer.size())), 0u);

    // A fresh object reads the container from disk again. No update bracket was opened around the
    // two installs, so this shows that putStorageCertificate saved its work: the two requests are
    // gone and the own certificate belongs to the new signature key.
    TLyX509Csp reloaded;
    ASSERT_EQ(reloaded.load(due, password.c_str()), 0u);
    EXPECT_EQ(reloaded.reqCount(), 0);
    ASSERT_NE(reloaded.getSelfCrt(), nullptr);
    EXPECT_EQ(reloaded.getSelfCrt()->getKeyIDStr(), signKeyId);
}

TEST_F(LyxContainerToolTest, WrongPasswordFailsWithItsCodeAndLeavesTheFile) {
    const std::string due = demoFile("due.pfx");
    // The whole file is kept as bytes, so the comparison at the end would notice a rewrite even if
    // the container still opened.
    const std::string before = testpki::readFile(due);
    PasswordVariable variable("not the password");
    const ToolRun shown = runTool("show " + quoted(due));
    // Status 1 stands for a command that was understood but failed. Mistakes in the command line
    // give 2, as the usage test below expects.
    EXPECT_EQ(shown.status, 1) << shown.output;
    EXPECT_NE(shown.output.find("0xC0800201"), std::string::npos) << shown.output;
    EXPECT_EQ(testpki::readFile(due), before);
}

// The demo CA issues only for a confirmation the registration service would accept: a request
// confirmed under another demo CA (of the same name) or naming another holder than its
// confirming certificate is refused with its code, and nothing is written.
TEST_F(LyxContainerToolTest, IssueRefusesAConfirmationThatDoesNotVerify) {
    namespace fs = std::filesystem;
    const std::string foreign = dir_.file("foreign");
    // A second demo run makes a CA with the same name but another key. Its request is sound in
    // itself, so a check that compared issuer names alone would let it through.
    const ToolRun foreignDemo = runTool("demo " + quoted(foreign));
    ASSERT_EQ(foreignDemo.status, 0) << foreignDemo.output;
    const std::string foreignDue = foreign + "/due.pfx";
    // The ids are filled only because changeKeys returns them; this test needs just the request
    // file.
    std::string signKeyId, kaKeyId;
    ASSERT_NO_FATAL_FAILURE(changeKeys(foreignDue, demoPassword(foreignDemo.output, foreignDue),
                                       foreign + "/due", signKeyId, kaKeyId));

    // The start holder's own key and certificate confirm a request for someone else.
    const std::string start = demoFile("start.pfx");
    // The container is decoded directly, not opened through TLyX509Csp, because the private key
    // itself is needed to confirm a request made by hand.
    const std::string image = testpki::readFile(start);
    pkiapi::TLyXKeySet keys;
    ASSERT_EQ(
        pkiapi::decodePkcs12(image.data(), image.size(), demoPassword(demo_.output, start), keys),
        0u);
    const auto& holder = keys.currentOf(pkiapi::TLyXKeyPurpose::signature);
    // Both the key entry and its certificate may be absent, and both are dereferenced below.
    ASSERT_TRUE(holder && holder->certificate);
    TLyXReqParams params;
    params.subject = {{"CN", "Чужой Владелец"}, {"C", "UA"}};
    TLyX509Req request;
    // The request is signed with its own new key, and the confirmation around it with the start
    // holder's key and certificate. Both signatures are therefore good, and the differing holder
    // name is left as the ground for refusal. The temporary key pair lives until the end of this
    // statement, long enough for the call.
    ASSERT_EQ(makeX509Req(makeLyXKeyPair().get(), params, request), 0u);
    TLyXSignedReq otherHolder;
    ASSERT_EQ(makeSignedReq(request, holder->key.key.get(), *holder->certificate, otherHolder), 0u);
    testcontainer::writeBytes(demoFile("other.rq7"), otherHolder.der());

    // The first demo's CA is named outright because the foreign request lies in a folder that has
    // a CA of its own. The space at the end separates the options from the request path added
    // later.
    const std::string caOptions = "--ca " + quoted(demoFile("demo-ca.pfx")) +
                                  " --ca-password-file " + quoted(demoFile("demo-ca.pass")) + " ";
    struct Case {
        const char* name;
        std::string request;
        const char* code;
        const char* cause;  // the chain's code behind the refusal, or null
    };
    const Case cases[] = {
        {"confirmed under another CA", foreign + "/due.rq7", "(0xC080010F)", "(0xC0800031)"},
        {"holder differs from the confirming certificate", demoFile("other.rq7"), "(0xC0800110)",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool("issue " + caOptions + quoted(c.request));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.code), std::string::npos) << run.output;
        // The foreign request must show two codes, the refusal and the chain error behind it. The
        // other request has a sound chain, so there is no second code to look for.
        if (c.cause != nullptr) {
            EXPECT_NE(run.output.find(c.cause), std::string::npos) << run.output;
        }
        // Results are written next to the request under its name, so the four characters of ".rq7"
        // are cut off: "foreign/due.rq7" gives "foreign/due", and then due.crt and due.p7b must
        // not exist.
        const std::string base = c.request.substr(0, c.request.size() - 4);
        EXPECT_FALSE(fs::exists(base + ".crt"));
        EXPECT_FALSE(fs::exists(base + ".p7b"));
    }
}

// --help shows the commands; a command line that makes none gets the hint to --help.
TEST(LyxContainerToolUsageTest, HelpAndUnknownCommands) {
    struct Case {
        const char* arguments;
        int status;
        const char* shown;
    };
    // Besides an empty line and unknown words, the list has "show" and "issue" without their file
    // arguments. Those are known commands, yet they end with 2 like the unknown ones. The type is
    // spelled out in each entry because a range-for cannot deduce it from bare braces.
    for (const Case& c :
         {Case{"--help", 0, "lyx-container demo"}, Case{"", 2, "lyx-container --help"},
          Case{"frobnicate", 2, "frobnicate"}, Case{"show", 2, "show"},
          Case{"issue", 2, "lyx-container --help"}, Case{"--verbose", 2, "--verbose"}}) {
        const ToolRun run = runTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << c.arguments << run.output;
    }
}

// Paths that name no readable file, wherever the tool reads one: a code and a message, never an
// abort, and nothing written.
TEST_F(LyxContainerToolTest, BadPathsEndInTheReadFailureCodeAndWriteNothing) {
    namespace fs = std::filesystem;
    const std::string bad = dir_.file("bad");
    fs::create_directory(bad);
    fs::create_directory(bad + "/папка.rq7");
    // Opening a FIFO for reading normally waits for a writer, and there is none here. A tool that
    // simply opened the path would hang, and this test with it.
    ASSERT_EQ(mkfifo((bad + "/fifo.rq7").c_str(), 0600), 0);
    // A link may be created before its target exists, so the two can point at each other.
    // Following them never reaches a file, and the system reports an error.
    fs::create_symlink(bad + "/loop-b.rq7", bad + "/loop-a.rq7");
    fs::create_symlink(bad + "/loop-a.rq7", bad + "/loop-b.rq7");
    { std::ofstream(bad + "/oversized.rq7"); }  // sparse: costs no disk space
    // The file claims 64 MiB and so stands for input that is too large by its stated size.
    // /dev/zero in the list below is the opposite case: it states no size but never ends, so
    // looking at the size alone would not be enough.
    fs::resize_file(bad + "/oversized.rq7", 64u * 1024u * 1024u);
    const std::vector<std::string> paths = {bad + "/папка.rq7",   bad + "/fifo.rq7",
                                            "/dev/zero",          bad + "/loop-a.rq7",
                                            bad + "/missing.rq7", bad + "/oversized.rq7"};
    const std::string due = demoFile("due.pfx");
    const std::string caOptions =
        "--ca " + quoted(demoFile("demo-ca.pfx")) + " --ca-password-file ";
    // Directory iteration has no fixed order, so the names are sorted to make two listings
    // comparable. The listing is recursive because the tool writes next to its inputs, which lie
    // in different subfolders.
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
            names.push_back(entry.path().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    // The snapshot is taken after the bad paths have been made; otherwise they would themselves
    // show up as a difference.
    const std::vector<std::string> before = listing();
    // The right password in the variable: a named password file must not fall back to it.
    PasswordVariable variable(demoPassword(demo_.output, due));
    // Each path is tried as the container, as its password file, as the request and as the CA's
    // password file. Six paths in four places make 24 runs, and SCOPED_TRACE names the one that
    // fails.
    for (const std::string& path : paths) {
        for (const std::string& arguments :
             {"show " + quoted(path), "show " + quoted(due) + " --password-file " + quoted(path),
              "issue " + caOptions + quoted(demoFile("demo-ca.pass")) + " " + quoted(path),
              "issue " + caOptions + quoted(path) + " " + quoted(demoFile("due.rq7"))}) {
            SCOPED_TRACE(arguments);
            const ToolRun run = runTool(arguments);
            EXPECT_EQ(run.status, 1) << run.output;
            EXPECT_NE(run.output.find("(0xC0800002)"), std::string::npos) << run.output;
        }
    }
    EXPECT_EQ(listing(), before);
}

TEST_F(LyxContainerToolTest, LegacyFileOpensAndWithoutTheLegacyProviderIsNotSupported) {
    testpki::Issued holder = testpki::makeCert({.commonName = "Holder legacy"});
    const std::string passwordFile = dir_.file("legacy.pass");
    testpki::writeFile(passwordFile, "пароль экспорта\n");
    const std::string legacy = dir_.file("legacy.pfx");
    ASSERT_NO_FATAL_FAILURE(testcontainer::exportLegacyPkcs12(dir_, holder, passwordFile, legacy));
    // The same command line is used for both runs, so the module folder is the one thing that
    // differs between success and refusal.
    const std::string show = "show " + quoted(legacy) + " --password-file " + quoted(passwordFile);
    const ToolRun opened = runTool(show);
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("Holder legacy"), std::string::npos) << opened.output;

    // OpenSSL finds no providers in an empty folder: RC2 is not available.
    const std::string noModules = dir_.file("no-modules");
    std::filesystem::create_directory(noModules);
    // The variable reaches the tool through the inherited environment and is removed right after
    // the run, before any check, so that later tools in this process find their providers again.
    setenv("OPENSSL_MODULES", noModules.c_str(), 1);
    const ToolRun refused = runTool(show);
    unsetenv("OPENSSL_MODULES");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("(0xC080020D)"), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("0xC0800201"), std::string::npos) << "not a wrong password";
}

TEST_F(LyxContainerToolTest, KeyThatDoesNotMatchItsCertificateIsRefused) {
    testpki::Issued holder = testpki::makeCert({.commonName = "Holder"});
    testpki::Issued other = testpki::makeCert({.commonName = "Other"});
    pkiapi::TLyXKeySet keys;
    // adoptKey takes over one reference to the key, while holder releases its own at the end of
    // the test. Without the extra reference the key would be freed twice.
    EVP_PKEY_up_ref(holder.key.get());
    keys.currentOf(pkiapi::TLyXKeyPurpose::signature) =
        pkiapi::TLyXCurrentKey{{pkiapi::adoptKey(holder.key.get()), {}}, other.lyx()};
    pkiapi::TLyXBytes image;
    // The encoder accepts the mismatched pair, as the expected 0 shows. The check therefore has to
    // happen when the container is opened.
    ASSERT_EQ(pkiapi::encodePkcs12(keys, "пароль", image), 0u);
    const std::string path = dir_.file("mismatch.pfx");
    testcontainer::writeBytes(path, image);
    PasswordVariable variable("пароль");
    const ToolRun shown = runTool("show " + quoted(path));
    EXPECT_EQ(shown.status, 1) << shown.output;
    EXPECT_NE(shown.output.find("(0xC0800209)"), std::string::npos) << shown.output;
}

}  // namespace
