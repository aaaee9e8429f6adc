// The installer download against servers of our own on the loopback address: progress, the
// file on the desktop, and every way a server can misbehave.

#include "update/DownloadFile.h"
#include "update/MiniHTTP.h"
#include "update/SimpleHTTPDownloader.h"

#include "core/files/FileIO.h"
#include "platform/os/Folders.h"
#include "platform/os/Spawn.h"
#include "tests/os/TempHome.h"
#include "tests/update/TestServers.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace Ombrin;
using TestSupport::LoopbackServer;
using TestSupport::RawServer;

namespace
{

// Short enough that the fault tests stay fast, long enough for a loaded machine.
NetworkLimits shortLimits()
{
    NetworkLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.readTimeoutMs = 300;
    limits.transferTimeoutMs = 5000;
    // 16 << 20 is 16777216 bytes; the malformed-reply test announces 16777217, exactly one more.
    limits.maxBodyBytes = 16 << 20;
    return limits;
}

// Records what the downloader reports. Some tests run the download on a second thread and poll
// count() meanwhile, so calls is touched only under the lock while a transfer may be running.
struct Events
{
    std::mutex lock;
    std::vector<std::pair<int, float>> calls;
    // Given back for header calls: 1 lets the transfer go on, 0 holds it at the header and makes
    // the downloader ask again. Set it before the download starts, as it is not written under the
    // lock.
    int headerAnswer = 1;

    // Static so that it can be passed as a plain function pointer; the Events object travels in
    // data.
    static int callback(void* data, int kind, int, float value, void*)
    {
        auto* self = static_cast<Events*>(data);
        std::lock_guard<std::mutex> guard(self->lock);
        self->calls.emplace_back(kind, value);
        return kind == kDownloadHeaderReceived ? self->headerAnswer : 1;
    }
    int count(int kind)
    {
        std::lock_guard<std::mutex> guard(lock);
        int n = 0;
        for (auto& c : calls) n += c.first == kind;
        return n;
    }
};

// Fills the address by hand instead of parsing a text, so the path reaches the downloader exactly
// as the test wrote it, blanks included.
HttpAddress loopback(int port, const std::string& path)
{
    HttpAddress address;
    address.host = TestSupport::kLoopback;
    address.port = static_cast<unsigned short>(port);
    address.path = path;
    return address;
}

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot upset the limits tested
// here.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

class Downloader : public TestSupport::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The short limits hold for every test of this fixture until it calls setLimits itself.
        downloader.setLimits(shortLimits());
    }
    CSimpleHTTPDownloader downloader;
    Events events;
};

TEST_F(Downloader, FetchesAFewMegabytesWithProgressToTheDesktop)
{
    // The odd 17 bytes keep the size off any round block size, so the last read is a partial one.
    // The total stays below the 16 MiB body limit.
    const std::string body = TestSupport::patternBody(3 * 1024 * 1024 + 17);
    LoopbackServer server([&](httplib::Server& s) {
        // The route is written with a blank because httplib matches the decoded path, while
        // targets() below shows the escaped form that went over the wire.
        s.Get("/dl/My Setup.dmg", [&](const httplib::Request&, httplib::Response& response) {
            response.set_content(body, "application/octet-stream");
        });
    });
    const std::string desktop = Platform::OS::desktopFolder();
    ASSERT_FALSE(desktop.empty());
    const std::string destination = desktop + "/" + cleanDownloadName("/dl/My%20Setup.dmg");
    std::string saved;
    ASSERT_EQ(downloader.DownloadFromURLToFile(loopback(server.port(), "/dl/My Setup.dmg"), destination.c_str(),
                                               &Events::callback, &events, &saved),
              kDownloadOk);
    EXPECT_EQ(saved, desktop + "/My Setup.dmg");
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of three
    // megabytes.
    EXPECT_TRUE(TestSupport::readFile(saved) == body) << "the file differs from what was sent";
    // A single entry also shows that the file was fetched with one request.
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/dl/My%20Setup.dmg"});

    // Progress rises to the end, then the one finished call; nothing fails.
    float last = 0.0f;
    int progress = 0;
    for (auto& [kind, value] : events.calls)
    {
        if (kind != kDownloadProgress) continue;
        EXPECT_GE(value, last);
        EXPECT_LE(value, 1.0f);
        last = value;
        ++progress;
    }
    EXPECT_GE(progress, 1);
    EXPECT_EQ(events.count(kDownloadFinished), 1);
    EXPECT_EQ(events.count(kDownloadFailed), 0);
    // The finished call has to be the last of all, not just present: a listener may take it as the
    // end of the transfer.
    EXPECT_EQ(events.calls.back().first, kDownloadFinished);

    // A second download of the same name keeps the first file.
    ASSERT_EQ(downloader.DownloadFromURLToFile(loopback(server.port(), "/dl/My Setup.dmg"), destination.c_str(),
                                               nullptr, nullptr, &saved),
              kDownloadOk);
    EXPECT_EQ(saved, desktop + "/My Setup (2).dmg");
}

TEST_F(Downloader, RequestIsOneGetWithTheHostHeader)
{
    RawServer server([](int fd, auto&) { RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"); });
    void* body = nullptr;
    long length = 0;
    // The path mixes an existing escape with a raw blank. "%41" goes out unchanged, neither
    // decoded to 'A' nor escaped again to "%2541", while the blank becomes "%20".
    ASSERT_EQ(downloader.DownloadFromURL(loopback(server.port(), "/dl/a%41 b"), &body, &length, nullptr, nullptr),
              kDownloadOk);
    ASSERT_EQ(length, 10);
    // Eleven bytes are compared although length is 10: the buffer carries a zero byte after the
    // body that length does not count. The explicit size is needed, as a string built from the
    // literal alone would stop before that zero.
    EXPECT_EQ(std::string(static_cast<char*>(body), 11), std::string("0123456789\0", 11));
    // A successful download hands the buffer to the caller, who releases it with free.
    std::free(body);
    const std::string request = server.lastRequest();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dl/a%41%20b HTTP/1.1");
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), std::string::npos);
}

TEST_F(Downloader, StatusesOtherThanSuccessFail)
{
    // "/missing" has no route, so the server answers it with 404. "/elsewhere" would succeed,
    // which makes it visible if the redirect from "/moved" were followed.
    LoopbackServer server([](httplib::Server& s) {
        s.Get("/moved", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/elsewhere"); });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& r) { r.status = 204; });
        s.Get("/zero", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "text/plain"); });
        s.Get("/elsewhere", [](const httplib::Request&, httplib::Response& r) { r.set_content("x", "text/plain"); });
    });
    // The 204 of "/empty" counts as a failure too, although it lies in the 2xx range; "/zero"
    // below is a 200 with no bytes and succeeds.
    for (const char* path : {"/moved", "/missing", "/empty"})
    {
        // A new recorder per path, so that the count of one failure belongs to this request alone.
        Events seen;
        EXPECT_EQ(downloader.DownloadFromURL(loopback(server.port(), path), nullptr, nullptr, &Events::callback, &seen),
                  kDownloadError)
            << path;
        EXPECT_EQ(seen.count(kDownloadFailed), 1) << path;
    }
    // Content-Length 0: a success that writes no file.
    const std::string destination = root + "/zero.bin";
    EXPECT_EQ(downloader.DownloadFromURLToFile(loopback(server.port(), "/zero"), destination.c_str(), nullptr, nullptr),
              kDownloadOk);
    EXPECT_FALSE(fileExists(destination.c_str()));
    // The exact list shows that the redirect was not followed and that no failed request was
    // repeated.
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/moved", "/missing", "/empty", "/zero"}));
}

TEST_F(Downloader, MalformedOrOversizedRepliesFailCleanly)
{
    // Each reply is sent byte for byte by a raw socket server, since a real HTTP library would not
    // produce them. "short body" promises 100 bytes and delivers 10, so the missing 90 must turn
    // it into an error rather than a shorter success.
    struct Case
    {
        const char* name;
        std::string reply;
    } cases[] = {
        {"garbage", "garbage\r\n\r\n"},
        {"letters for a length", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nabc"},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc"},
        {"length beyond the limit", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc"},
        {"length above the body limit", "HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\n\r\nabc"},
        {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n0123456789"},
        {"over-long header line", "HTTP/1.1 200 OK\r\nX-Long: " + std::string(100000, 'x') + "\r\n\r\nabc"},
        {"closed before the header", "HTTP/1.1 200 OK\r\nContent-Le"},
    };
    for (const auto& c : cases)
    {
        RawServer server([&](int fd, auto&) { RawServer::sendAll(fd, c.reply); });
        Events seen;
        // Body and length start with values no failure should leave behind. Finding null and 0
        // afterwards proves that the failed call wrote both, so a caller never holds a stray
        // pointer to free.
        void* body = reinterpret_cast<void*>(1);
        long length = 7;
        EXPECT_EQ(downloader.DownloadFromURL(loopback(server.port(), "/x"), &body, &length, &Events::callback, &seen),
                  kDownloadError)
            << c.name;
        EXPECT_EQ(body, nullptr) << c.name;
        EXPECT_EQ(length, 0) << c.name;
        EXPECT_EQ(seen.count(kDownloadFailed), 1) << c.name;
        EXPECT_EQ(seen.count(kDownloadFinished), 0) << c.name;
    }
    // The downloader is not left broken by any of them.
    RawServer good([](int fd, auto&) { RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"); });
    void* body = nullptr;
    long length = 0;
    EXPECT_EQ(downloader.DownloadFromURL(loopback(good.port(), "/x"), &body, &length, nullptr, nullptr), kDownloadOk);
    EXPECT_EQ(length, 2);
    std::free(body);
}

TEST_F(Downloader, SilentAndEndlessServersTimeOut)
{
    // Accepts and never answers: the read time-out ends it.
    const auto failsSoon = [this](const RawServer& server, const char* what) {
        // The clock starts before the call, so connecting counts towards the limit as well.
        const auto start = Clock::now();
        EXPECT_EQ(downloader.DownloadFromURL(loopback(server.port(), "/x"), nullptr, nullptr, nullptr, nullptr),
                  kDownloadError)
            << what;
        // Three seconds lie below the 5000 ms transfer time-out of shortLimits, so for the silent
        // server only the 300 ms read time-out can have ended the wait in time.
        EXPECT_LT(secondsSince(start), 3.0) << what;
    };
    // Handlers must poll stopping(), or the server could not end its thread when it is destroyed.
    RawServer silent([](int, auto& stopping) {
        while (!stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    failsSoon(silent, "silent");

    // A body without end and without a length: the whole-transfer time-out ends it.
    auto endless = [](const std::string& head) {
        // The head is captured by value because the returned handler outlives the string passed to
        // endless().
        return [head](int fd, auto& stopping) {
            if (!RawServer::sendAll(fd, head)) return;
            const std::string chunk(4096, 'z');
            while (!stopping() && RawServer::sendAll(fd, chunk)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    };
    NetworkLimits limits = shortLimits();
    limits.transferTimeoutMs = 400;
    // With 4096 bytes at most every millisecond, 400 ms bring under 2 MB, far from this limit of 1
    // GiB. Data keeps arriving, so the read time-out stays quiet and the transfer time-out has to
    // do the work.
    limits.maxBodyBytes = size_t(1) << 30;
    downloader.setLimits(limits);
    RawServer forever(endless("HTTP/1.1 200 OK\r\n\r\n"));
    failsSoon(forever, "endless body");

    // The same, with the body limit reached first.
    limits.transferTimeoutMs = 60000;
    // 256 KiB are 64 chunks of 4096 bytes, reached within a fraction of a second, while the
    // transfer time-out now stands at 60 s. An end within three seconds is therefore the limit's
    // doing.
    limits.maxBodyBytes = 256 * 1024;
    downloader.setLimits(limits);
    RawServer large(endless("HTTP/1.1 200 OK\r\n\r\n"));
    failsSoon(large, "body limit");

    // Header lines without end.
    limits.transferTimeoutMs = 400;
    downloader.setLimits(limits);
    // Each line is complete and comes well within the read time-out, so a check on the single line
    // or the single read would never end this.
    RawServer headers([](int fd, auto& stopping) {
        if (!RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\n")) return;
        while (!stopping() && RawServer::sendAll(fd, "X-More: yes\r\n")) std::this_thread::sleep_for(std::chrono::microseconds(50));
    });
    failsSoon(headers, "endless header");
}

TEST_F(Downloader, RefusesHostsAndPathsThatDoNotFit)
{
    CMiniHTTP client;
    // One character too many: the field holds kHostFieldSize bytes including the terminating zero.
    const std::string longHost(kHostFieldSize, 'a');
    EXPECT_EQ(client.getFile(longHost.c_str(), 80, nullptr, nullptr, true, "/x"), CMiniHTTP::kStateFailed);
    // A refusal leaves the client in kStateFailed, so it is initialised again before each further
    // call; otherwise a later check could pass on the earlier failure.
    client.init();
    const std::string longPath = "/" + std::string(kPathFieldSize, 'p');
    EXPECT_EQ(client.getFile("127.0.0.1", 80, nullptr, nullptr, true, longPath.c_str()), CMiniHTTP::kStateFailed);
    client.init();
    EXPECT_EQ(client.getFile("bad host", 80, nullptr, nullptr, true, "/x"), CMiniHTTP::kStateFailed);
    client.init();
    EXPECT_EQ(client.getFile("127.0.0.1", 80, nullptr, nullptr, true, "relative"), CMiniHTTP::kStateFailed);
    // The downloader passes the refusal on as an ordinary error.
    EXPECT_EQ(downloader.DownloadFromURL(loopback(80, longPath), nullptr, nullptr, nullptr, nullptr), kDownloadError);
}

TEST_F(Downloader, HeldAtTheHeaderUntilShutDown)
{
    RawServer server([](int fd, auto& stopping) {
        RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody");
        while (!stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Must come before the thread starts, as the callback reads it from there.
    events.headerAnswer = 0;
    // -1 means that the download has not returned yet.
    std::atomic<int> result{-1};
    std::thread caller([&] {
        result = downloader.DownloadFromURL(loopback(server.port(), "/x"), nullptr, nullptr, &Events::callback, &events);
    });
    while (events.count(kDownloadHeaderReceived) < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // By now the header has been offered at least three times, and the server sent the body along
    // with it. The call still has not returned, so the zero answer is really holding it.
    EXPECT_EQ(result.load(), -1);
    downloader.shutDown();
    // shutDown returns only once the transfer's threads are done: its failure was reported.
    EXPECT_EQ(events.count(kDownloadFailed), 1);
    // The result is stored after the call returns, so it is read only once the thread has been
    // joined.
    caller.join();
    EXPECT_EQ(result.load(), kDownloadError);
    EXPECT_EQ(events.count(kDownloadFinished), 0);
    // Once shut down, nothing starts again.
    EXPECT_EQ(downloader.DownloadFromURL(loopback(server.port(), "/x"), nullptr, nullptr, nullptr, nullptr), kDownloadError);
    // Still one connection: the download after shutDown was refused before it reached the network.
    EXPECT_EQ(server.accepted(), 1);
}

TEST_F(Downloader, ShutDownStopsARunningTransfer)
{
    // Sends a large body slowly, so the transfer is surely running when shutDown comes.
    RawServer slow([](int fd, auto& stopping) {
        if (!RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n")) return;
        const std::string chunk(1024, 's');
        while (!stopping() && RawServer::sendAll(fd, chunk)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    NetworkLimits limits = shortLimits();
    // 200 MiB, because the announced 100000000 bytes exceed the 16 MiB of shortLimits and would be
    // refused at the header, leaving no running transfer to stop.
    limits.maxBodyBytes = size_t(200) << 20;
    downloader.setLimits(limits);
    std::atomic<int> result{-1};
    std::thread caller([&] {
        result = downloader.DownloadFromURL(loopback(slow.port(), "/x"), nullptr, nullptr, &Events::callback, &events);
    });
    while (events.count(kDownloadProgress) < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = Clock::now();
    downloader.shutDown();
    // Well under the 5000 ms transfer time-out, so it is shutDown that ended the transfer and not
    // the clock.
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(events.count(kDownloadFailed), 1);
    caller.join();
    EXPECT_EQ(result.load(), kDownloadError);
}

// https addresses go over TLS and the peer is verified: a certificate nobody vouches for is
// refused; the same server is accepted once its certificate is trusted.
TEST_F(Downloader, HttpsVerifiesThePeer)
{
    if (Platform::OS::findProgram("openssl").empty()) GTEST_SKIP() << "no openssl program";
    const std::string key = root + "/key.pem", cert = root + "/cert.pem";
    ASSERT_EQ(Platform::OS::runProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                                        "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                        "subjectAltName=IP:127.0.0.1"}),
              0);
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/s.pkg", [](const httplib::Request&, httplib::Response& r) { r.set_content("secure", "text/plain"); });
    // Binding first yields the port before the listening thread starts; listen_after_bind then
    // blocks that thread until stop().
    const int port = server.bind_to_any_port(TestSupport::kLoopback);
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    HttpAddress address;
    ASSERT_TRUE(parseHttpAddress("https://127.0.0.1:" + std::to_string(port) + "/s.pkg", address));
    // With the default trust the self-signed certificate has no known issuer, so the handshake
    // fails.
    EXPECT_EQ(downloader.DownloadFromURL(address, nullptr, nullptr, nullptr, nullptr), kDownloadError);

    // A downloader of its own, differing from the first only in the certificate file, so that the
    // trust alone explains the different outcome.
    CSimpleHTTPDownloader trusting;
    NetworkLimits limits = shortLimits();
    limits.caCertificateFile = cert;
    trusting.setLimits(limits);
    void* body = nullptr;
    long length = 0;
    EXPECT_EQ(trusting.DownloadFromURL(address, &body, &length, nullptr, nullptr), kDownloadOk);
    EXPECT_EQ(std::string(static_cast<char*>(body), size_t(length)), "secure");
    std::free(body);
    // Plain HTTP to the TLS port gets no answer it could take for one.
    address.secure = false;
    EXPECT_EQ(trusting.DownloadFromURL(address, nullptr, nullptr, nullptr, nullptr), kDownloadError);
    // stop() has to come before join(), since the thread returns from listening only then.
    server.stop();
    thread.join();
}
