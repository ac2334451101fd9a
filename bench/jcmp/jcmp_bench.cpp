// One "register" and one "status" exchange made by TCjCMPClient, against a bare libcurl easy
// handle and against the curl program sending the same requests (same body, same headers), all
// in the same run and alternating, so that the service's state and the machine's load are the
// same for each. The curl program's figure includes its process start, the libcurl one does not.
// Then renew (the whole key change, issued at once) for 100 start containers, one jcmp-client
// run each, against the same service: containers per second.
//
// JCMP_SERVICE_PROGRAM, JCMP_CLIENT_PROGRAM and CURL_PROGRAM override the built-in paths.
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baselib/logging.h"
#include "baselib/types.h"
#include "childprocess.h"
#include "jcmp/jcmpclient.h"
#include "pkiapi/container.h"
#include "scratchdir.h"

namespace {

using Clock = std::chrono::steady_clock;
// What follows this prefix on the line is the service's base URL. The service is started on port
// 0, where the system picks a free port, so the address is not known before.
constexpr const char* kReadyLine = "jcmp-service: ready on ";
constexpr int kExchangeRounds = 500;
constexpr int kProgramRounds = 50;
constexpr int kRenewContainers = 100;

// A variable set to an empty string counts as unset.
std::string setting(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

// The paths are appended to the URL as they are, so it has to end in a slash.
struct Exchange {
    std::string url;
    std::string registerBody;
    std::string statusPath;
};

// Without a callback libcurl would write the answer to standard output. Returning less than was
// offered would make the transfer fail with CURLE_WRITE_ERROR.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// The same two requests on a fresh easy handle each, as a one-shot client makes them.
bool curlExchange(const Exchange& exchange) {
    bool ok = true;
    // Step 0 posts the registration, step 1 asks for the status.
    for (int step = 0; step < 2 && ok; ++step) {
        CURL* curl = curl_easy_init();
        curl_slist* headers =
            curl_slist_append(nullptr, "Content-Type: application/json; charset=utf-8");
        const std::string url =
            exchange.url + (step == 0 ? std::string("register") : exchange.statusPath);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        if (step == 0) {
            // libcurl keeps just the pointer to the body, so the string in the exchange has to
            // live until the transfer is over.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, exchange.registerBody.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE,
                             static_cast<long>(exchange.registerBody.size()));
        }
        // Tells whether the transfer worked, not what the service answered: without
        // CURLOPT_FAILONERROR an HTTP error status still gives CURLE_OK. The refused repeats of
        // the registration therefore do not stop the run.
        ok = curl_easy_perform(curl) == CURLE_OK;
        // The handle refers to this list without copying it, so it is freed after the transfer.
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
    }
    return ok;
}

// Starts the program twice, one process per request. Without its -f option curl exits with 0 on an
// HTTP error too, so success means the same here as in curlExchange().
bool programExchange(const std::string& curlProgram, const Exchange& exchange,
                     const std::string& bodyFile) {
    const jcmptest::ProgramRun posted =
        jcmptest::runProgram({curlProgram, "-s", "-o", "/dev/null", "-H",
                              "Content-Type: application/json; charset=utf-8", "--data-binary",
                              "@" + bodyFile, exchange.url + "register"});
    const jcmptest::ProgramRun got = jcmptest::runProgram(
        {curlProgram, "-s", "-o", "/dev/null", exchange.url + exchange.statusPath});
    return posted.exitStatus == 0 && got.exitStatus == 0;
}

// A signature-key request made on a copy of the demo container, and its key id.
bool makeRequest(const std::string& container, const std::string& password, const std::string& copy,
                 std::string& der, std::string& id) {
    // The key change is made on the copy, so the demo container stays as it was. copy_file()
    // throws if the target already exists.
    std::filesystem::copy_file(container, copy);
    TLyX509Csp csp;
    if (csp.load(copy, password.c_str()) != 0)
        return false;
    std::vector<unsigned char> request(0x4000);
    // Goes in as the room in the buffer, 0x4000 = 16384 bytes, and comes back as the length of the
    // request; the rest of the buffer is cut off below.
    unsigned length = static_cast<unsigned>(request.size());
    if (csp.LyX_ChangeDefaultKeysEx(0x20000, request.data(), &length, nullptr, nullptr) != 0)
        return false;
    TCStringList ids;
    csp.getReqsIDList(ids);
    if (ids.empty())
        return false;
    der.assign(request.begin(), request.begin() + length);
    id = ids[0];
    return true;
}

std::string firstLine(const std::string& path) {
    std::string text = testpki::readFile(path);
    // Without a line end find_first_of() gives npos and the whole text is returned; "abc\r\n"
    // gives "abc".
    return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

int main() {
    const std::string serviceProgram = setting("JCMP_SERVICE_PROGRAM", JCMP_SERVICE_DEFAULT);
    const std::string clientProgram = setting("JCMP_CLIENT_PROGRAM", JCMP_CLIENT_DEFAULT);
    const std::string curlProgram = setting("CURL_PROGRAM", CURL_PROGRAM_DEFAULT);
    testpki::TempDir dir;
    const std::string data = dir.file("data");

    jcmptest::BackgroundProgram service;
    if (!service.start({serviceProgram, "--listen", "127.0.0.1:0", "--data", data})) {
        std::fprintf(stderr, "cannot start %s\n", serviceProgram.c_str());
        return 1;
    }
    const auto ready = service.waitForLine(kReadyLine, std::chrono::seconds(30));
    if (!ready) {
        std::fprintf(stderr, "the service did not start: %s\n", service.stop().err.c_str());
        return 1;
    }
    Exchange exchange;
    exchange.url = ready->substr(std::string(kReadyLine).size());
    const std::string demo = dir.file("demo");
    // Works on the data directory of the running service, so that the demo containers and the
    // service share one state.
    if (jcmptest::runProgram({serviceProgram, "--data", data, "demo", demo}).exitStatus != 0) {
        std::fprintf(stderr, "jcmp-service demo failed\n");
        return 1;
    }
    const jcmptest::ProgramRun ca =
        jcmptest::runProgram({serviceProgram, "--data", data, "ca-cert"});
    const std::string caFile = dir.file("ca.pem");
    testpki::writeFile(caFile, ca.out);
    registerJcmpFacility();
    // Repeated registrations of one request are refused by the service; their log lines are
    // not the measurement's business.
    csSetZQ_HLogOutFunc([](TResult, const char*) {});

    // (a) one register and one status exchange.
    std::string der;
    std::string id;
    if (!makeRequest(demo + "/due.pfx", firstLine(demo + "/due.password"), dir.file("request.pfx"),
                     der, id)) {
        std::fprintf(stderr, "cannot make a request\n");
        return 1;
    }
    // The type number 8 has to be the same here, in the status path and in the calls of the client
    // below, or the contenders would ask for different things.
    exchange.registerBody =
        tcs::format("{\"x509object\":{\"type\":\"%d\", \"base64object\" :\"%s\" }}", 8,
                    tcs::toBase64(der).c_str());
    exchange.statusPath = "status/8/" + id;
    const std::string bodyFile = dir.file("body.json");
    testpki::writeFile(bodyFile, exchange.registerBody);

    TCjCMPClient client(exchange.url);
    // The result of the registration is ignored, since from the second round on the service
    // refuses it. Success is judged by the status query alone.
    auto ours = [&] {
        int value = 0;
        TCString description;
        client.registerObject(reinterpret_cast<const unsigned char*>(der.data()),
                              static_cast<int>(der.size()), 8, false);
        return !isErrorCode(client.getStatus(8, id, value, &description));
    };
    // An untimed round of both. It also gets the first registration out of the way, so that the
    // timed rounds all meet a request the service already knows.
    if (!ours() || !curlExchange(exchange)) {
        std::fprintf(stderr, "the exchange fails: 0x%08X %s\n", client.lastCode(),
                     client.lastMessage().c_str());
        return 1;
    }
    Clock::duration oursTime{};
    Clock::duration curlTime{};
    // The client is timed anew beside the curl program, so that each ratio compares rounds that
    // ran in turns.
    Clock::duration oursAgainstProgram{};
    Clock::duration programTime{};
    auto timed = [](Clock::duration& total, const std::function<bool()>& work) {
        const auto start = Clock::now();
        const bool ok = work();
        total += Clock::now() - start;
        return ok;
    };
    bool ok = true;
    for (int round = 0; round < kExchangeRounds && ok; ++round) {
        // The first failure skips the rest of the round and ends both loops.
        ok = timed(oursTime, ours) && timed(curlTime, [&] { return curlExchange(exchange); });
    }
    for (int round = 0; round < kProgramRounds && ok; ++round) {
        ok = timed(oursAgainstProgram, ours) &&
             timed(programTime, [&] { return programExchange(curlProgram, exchange, bodyFile); });
    }
    if (!ok) {
        std::fprintf(stderr, "an exchange failed during the run\n");
        return 1;
    }
    auto perRound = [](Clock::duration total, int rounds) {
        // For example, 0.4 s over 500 rounds is 400000 / 500 = 800 us per round.
        return std::chrono::duration<double, std::micro>(total).count() / rounds;
    };
    const double oursUs = perRound(oursTime, kExchangeRounds);
    const double curlUs = perRound(curlTime, kExchangeRounds);
    const double oursProgramUs = perRound(oursAgainstProgram, kProgramRounds);
    const double programUs = perRound(programTime, kProgramRounds);
    std::printf("register+status, TCjCMPClient:        %8.1f us\n", oursUs);
    std::printf(
        "register+status, libcurl easy handle: %8.1f us   ratio ours/libcurl %.2f "
        "(target <= 1.20)\n",
        curlUs, oursUs / curlUs);
    std::printf("register+status, TCjCMPClient:        %8.1f us\n", oursProgramUs);
    std::printf(
        "register+status, curl program x2:     %8.1f us   ratio ours/curl    %.2f "
        "(process start included)\n",
        programUs, oursProgramUs / programUs);

    // (b) renew of start containers, issued at once.
    std::vector<std::string> containers;
    // The path of the password file, not the password; the copies share it.
    const std::string password = demo + "/start.password";
    // Each run gets a container of its own, as renewing changes it. The copies are made before the
    // clock starts.
    for (int i = 0; i < kRenewContainers; ++i) {
        containers.push_back(dir.file("renew-" + std::to_string(i) + ".pfx"));
        std::filesystem::copy_file(demo + "/start.pfx", containers.back());
    }
    int failed = 0;
    const auto start = Clock::now();
    for (const std::string& container : containers) {
        // The runs follow one another, so the rate is that of a single client with its process
        // start included.
        const jcmptest::ProgramRun run =
            jcmptest::runProgram({clientProgram, "--url", exchange.url, "--container", container,
                                  "--password-file", password, "--ca-file", caFile, "renew"});
        if (run.exitStatus != 0) {
            // Only the first failure is printed in full; the others are just counted.
            if (++failed == 1)
                std::fprintf(stderr, "renew failed: %s%s\n", run.out.c_str(), run.err.c_str());
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf(
        "renew, %d start containers issued at once: %.2f s, %.1f containers/s, %d "
        "failed\n",
        kRenewContainers, seconds, kRenewContainers / seconds, failed);
    service.stop();
    // A failed renewal fails the program, after the figures are out. A missed target does not.
    return failed == 0 ? 0 : 1;
}
