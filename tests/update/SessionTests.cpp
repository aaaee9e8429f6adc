// The update session end to end against a server of ours on the loopback address: the check
// request, the reply, the offer, the download to the desktop and the threads' ends.

#include "update/OmbrinSession.h"

#include "core/files/FileIO.h"
#include "core/prefs/Preferences.h"
#include "platform/os/Alert.h"
#include "platform/os/Folders.h"
#include "platform/os/Spawn.h"
#include "tests/os/TempHome.h"
#include "tests/update/TestServers.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Ombrin;
using TestSupport::LoopbackServer;
using TestSupport::RawServer;

namespace
{

using Clock = std::chrono::steady_clock;
// Set for the child process by the test that starts it, so the child's test can tell it was not
// run on its own. The child finds the server's address in the preferences.
constexpr const char* kChildPortVariable = "ZH_UPDATE_TEST_SERVER";
// The values come from makeSession: "Holm", 65552 written as 1.0.16, and "VST 3" with its blank
// escaped. The order of the parameters is part of what is compared.
const std::string kCheckTarget = "/update_available.php?WEB_ID=Holm&VERSION=1.0.16&INTERFACE=VST%203&PLATFORM=LINUX_64";

// The same store the session uses, so tests can plant a server or a check time and read back what
// the session wrote.
Core::CRegistryHandler prefs()
{
    return Core::CRegistryHandler("TOLLAN", "Zuvo Holm");
}

// A missing key and an empty value both give "", so an empty result here means that nothing useful
// is stored.
std::string pref(const char* key)
{
    char value[Core::Prefs::kValueBufferSize];
    return prefs().getString(key, value, "") ? value : "";
}

NetworkLimits shortLimits()
{
    NetworkLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.readTimeoutMs = 300;
    limits.transferTimeoutMs = 5000;
    return limits;
}

// A session ready to tick. Delay and limits are set before the first handleAutoUpdate, so the very
// first check already runs with them; a delay of 0 lets it start without waiting.
std::unique_ptr<COmbrinSession> makeSession()
{
    auto session = std::make_unique<COmbrinSession>(1);
    session->initialize("Zuvo Holm", "Holm", 65552, nullptr);
    session->setWrapperType("VST 3");
    session->setStartDelay(0);
    session->setNetworkLimits(shortLimits());
    return session;
}

// What the editor's notice would hear; every call must come on the test's (GUI) thread.
struct Notice : IOmbrinSessionListener
{
    // inEditor decides how an offer is put: true gets setUpdateAvailable, false leads to the modal
    // alert.
    explicit Notice(bool inEditor = true) : inEditor(inEditor) {}
    bool isOmbrinHandlerType() override { return inEditor; }
    void* getSystemWindow() override { return nullptr; }
    void setUpdateAvailable() override { note("available"); }
    void setDownloadProgress(float fraction) override
    {
        // Progress may repeat but not fall. lastProgress is not reset, so one Notice can follow
        // only one download.
        EXPECT_GE(fraction, lastProgress);
        lastProgress = fraction;
        // Counted apart from events, because the number of progress calls varies from run to run
        // and would spoil the exact comparisons of events.
        ++progress;
        checkThread();
    }
    void setDownloadFinished() override { note("finished"); }
    void setDownloadFailed() override { note("failed"); }

    void note(const char* what)
    {
        events.push_back(what);
        checkThread();
    }
    void checkThread() { EXPECT_EQ(std::this_thread::get_id(), gui) << "a listener call off the GUI thread"; }

    bool inEditor;
    // Taken at construction, so a Notice has to be created on the thread that pumps the session.
    std::thread::id gui = std::this_thread::get_id();
    std::vector<std::string> events;
    int progress = 0;
    float lastProgress = 0.0f;
};

// Ticks the session as the notice's timer would until done() or the time is up; the states seen
// before and after each tick, without repeats.
template <class Done>
std::vector<int> pump(COmbrinSession& session, IOmbrinSessionListener* listener, Done done, int timeoutMs = 5000)
{
    // The list begins with the state before any tick, which is why the expected sequences start
    // with 0 for a fresh session.
    std::vector<int> states{session.getUpdateState()};
    const auto seen = [&] {
        if (states.back() != session.getUpdateState()) states.push_back(session.getUpdateState());
    };
    // Running out of time is not reported as a failure; the caller finds out from the states or
    // events it checks afterwards.
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && Clock::now() < end)
    {
        seen();
        session.handleAutoUpdate(listener);
        seen();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    seen();
    return states;
}

std::vector<int> pumpUntilState(COmbrinSession& session, IOmbrinSessionListener* listener, int state)
{
    return pump(session, listener, [&] { return session.getUpdateState() == state; });
}

// A few hundred milliseconds of ticks: long enough for any check that would start to be seen.
void pumpAWhile(COmbrinSession& session, IOmbrinSessionListener* listener)
{
    // The condition is never true, so each call lasts the full 200 ms.
    pump(session, listener, [] { return false; }, 200);
}

std::string nowText(long offsetSeconds = 0)
{
    // A negative offset gives a time in the past, in the whole-second text form the preferences
    // hold.
    return std::to_string(static_cast<long long>(std::time(nullptr)) + offsetSeconds);
}

} // namespace

class UpdateSession : public TestSupport::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        server = std::make_unique<LoopbackServer>([this](httplib::Server& s) {
            s.Get("/update_available.php", [this](const httplib::Request&, httplib::Response& r) {
                // The handler runs on a server thread while answer() changes the reply from the
                // test's thread. The installer needs no lock, as it is const.
                std::lock_guard<std::mutex> guard(lock);
                r.status = replyStatus;
                r.set_content(reply, "text/plain");
            });
            s.Get("/dl/x.bin", [this](const httplib::Request&, httplib::Response& r) {
                r.set_content(installer, "application/octet-stream");
            });
        });
        // Comes last: the preferences belong to the temporary home that TempHome::SetUp creates,
        // and the port is known only once the server exists.
        useServer(server->hostAndPort());
    }
    void TearDown() override
    {
        // The server goes first, since its handlers use members of this fixture.
        server.reset();
        TempHome::TearDown();
    }
    void useServer(const std::string& host) { ASSERT_TRUE(prefs().setString(gOmbrinServerKey, host.c_str())); }
    void answer(const std::string& text, int status = 200)
    {
        std::lock_guard<std::mutex> guard(lock);
        reply = text;
        replyStatus = status;
    }
    // A reply that offers an update, with the installer on this same server. A path without a
    // route makes the later download fail while the offer stays good.
    std::string offer(const std::string& path = "/dl/x.bin")
    {
        return "PRODUCT_PAGE = https://example.com/holm\nUPDATE=1\nURL=http://" + server->hostAndPort() + path + "\n";
    }

    std::mutex lock;
    std::string reply = "UPDATE=0\n";
    int replyStatus = 200;
    const std::string installer = TestSupport::patternBody(2 * 1024 * 1024 + 3);
    std::unique_ptr<LoopbackServer> server;
};

TEST_F(UpdateSession, AsksWithTheExactRequestAndEndsWithoutAnUpdate)
{
    auto session = makeSession();
    Notice notice;
    const auto states = pumpUntilState(*session, &notice, COmbrinSession::kStateDone);
    // 0 is kStateUndecided and -1 is kStateDone; the check passes through 1 and 3 between them.
    // Going straight from 0 to -1, as in the next test, means that no request was made.
    EXPECT_EQ(states, (std::vector<int>{0, 1, 3, -1}));
    EXPECT_EQ(server->targets(), std::vector<std::string>{kCheckTarget});
    EXPECT_TRUE(notice.events.empty());
    EXPECT_TRUE(session->autoUpdateDone());
    // Nothing more happens once done, until the state is reset.
    pumpAWhile(*session, &notice);
    EXPECT_EQ(server->targets().size(), 1u);
}

TEST_F(UpdateSession, NoRequestWithoutAServerOrWithinTheQuietTime)
{
    struct Case
    {
        const char* name;
        const char* server;      // null: the key is never written
        std::string lastCheck;   // empty: never written
    } cases[] = {
        {"no server key", nullptr, ""},
        {"empty server", "", ""},
        {"bad server", "not a host", ""},
        {"checked 1000 s ago", "use", nowText(-1000)},
        {"checked 79000 s ago", "use", nowText(-79000)},
    };
    for (const auto& c : cases)
    {
        // Each case gets an empty home, so no key of the case before is left. Only TempHome's own
        // steps are repeated; the fixture's would replace the server whose requests are being
        // counted.
        TempHome::TearDown();
        TempHome::SetUp();
        // "use" stands for the running server, whose port no table could know. A null pointer
        // skips the call, so that the key is absent rather than empty.
        if (c.server) useServer(std::string(c.server) == "use" ? server->hostAndPort() : c.server);
        if (!c.lastCheck.empty()) prefs().setString(gOmbrinRegistryUpdateTime, c.lastCheck.c_str());
        // The server is shared by all cases, so only the difference counts.
        const size_t before = server->targets().size();
        auto session = makeSession();
        Notice notice;
        EXPECT_EQ(pumpUntilState(*session, &notice, COmbrinSession::kStateDone), (std::vector<int>{0, -1})) << c.name;
        pumpAWhile(*session, &notice);
        EXPECT_EQ(server->targets().size(), before) << c.name;
    }
    // Past the quiet time, or with a value that is no number, the check runs.
    for (const std::string& last : {nowText(-79300), std::string("never")})
    {
        // 79000 s was still quiet and 79300 s is not, so the limit lies between the two, with room
        // for a slow machine. "never" has no leading digits, so it does not count as a recent
        // check.
        prefs().setString(gOmbrinRegistryUpdateTime, last.c_str());
        const size_t before = server->targets().size();
        auto session = makeSession();
        pumpUntilState(*session, nullptr, COmbrinSession::kStateDone);
        EXPECT_EQ(server->targets().size(), before + 1) << last;
    }
}

TEST_F(UpdateSession, AnOfferIsShownAndItsProductPageRemembered)
{
    answer("PRODUCT_PAGE = a\nUPDATE=1\nURL=http://h/x.dmg");
    auto session = makeSession();
    Notice notice;
    // Waits for the event and not for kStateDone, since an open offer does not end the update.
    const auto states = pump(*session, &notice, [&] { return !notice.events.empty(); });
    // Up to the first 3 this matches a check without an offer; then 2 leads to the notice, and the
    // session rests in 3 until the answer comes.
    EXPECT_EQ(states, (std::vector<int>{0, 1, 3, 2, 3}));
    EXPECT_EQ(notice.events, std::vector<std::string>{"available"});
    EXPECT_EQ(session->getProductPage(), "a");
    // The download address drops the scheme, while getUpdateURL keeps the text as the server sent
    // it.
    EXPECT_EQ(session->getDownloadAddress(), "h/x.dmg");
    EXPECT_EQ(session->getUpdateURL(), "http://h/x.dmg");
    // The cache is written in its own form, without the blanks of the reply "PRODUCT_PAGE = a".
    EXPECT_EQ(TestSupport::readFile(session->cacheFilePath()), "PRODUCT_PAGE=a\n");
    EXPECT_EQ(session->cacheFilePath(), home + "/.local/share/Tollan/Zuvo Holm/0.cache");
    // The offer stays with the notice until it is answered; no is no download.
    pumpAWhile(*session, &notice);
    session->setDownloadConfirmation(false, &notice);
    EXPECT_EQ(session->getUpdateState(), COmbrinSession::kStateBusy);
    Notice modal(false);
    session->setDownloadConfirmation(true, &modal); // only an in-editor notice confirms
    EXPECT_EQ(session->getUpdateState(), COmbrinSession::kStateBusy);
    // Ended before the next session is made, because only one session at a time handles updates.
    session.reset();

    // The next session starts with the page from the cache.
    auto next = makeSession();
    // No tick has run yet, so the page can only come from the cache file.
    EXPECT_EQ(next->getProductPage(), "a");
}

TEST_F(UpdateSession, NoUpdateStillRewritesTheCache)
{
    answer("PRODUCT_PAGE=https://example.com/new\nUPDATE=0\n");
    auto session = makeSession();
    pumpUntilState(*session, nullptr, COmbrinSession::kStateDone);
    EXPECT_EQ(TestSupport::readFile(session->cacheFilePath()), "PRODUCT_PAGE=https://example.com/new\n");
    EXPECT_EQ(session->getProductPage(), "https://example.com/new");
    EXPECT_TRUE(session->getDownloadAddress().empty());
}

TEST_F(UpdateSession, BadRepliesEndQuietlyAndKeepWhatWasKnown)
{
    {
        // Fills the cache with "old" for all the cases below. The block ends this session, so that
        // the next one may take over the updates.
        answer("PRODUCT_PAGE=old\nUPDATE=0\n");
        auto first = makeSession();
        pumpUntilState(*first, nullptr, COmbrinSession::kStateDone);
    }
    // The 404 carries a perfectly good offer, so the status alone must rule it out. Likewise the
    // reply with 70000 extra bytes begins with a valid offer and must be dropped for its size.
    struct Case
    {
        const char* name;
        std::string reply;
        int status;
    } cases[] = {
        {"not found", "PRODUCT_PAGE=new\nUPDATE=1\nURL=h/x.dmg", 404},
        {"empty body", "", 200},
        {"too large", "PRODUCT_PAGE=new\nUPDATE=1\nURL=h/x.dmg\n" + std::string(70000, '#'), 200},
        {"no address", "UPDATE=1\n", 200},
        {"address of another scheme", "UPDATE=1\nURL=ftp://h/x.dmg\n", 200},
        {"address without a file", "UPDATE=1\nURL=http://h/\n", 200},
        {"address with a bad port", "UPDATE=1\nURL=http://h:99999/x.dmg\n", 200},
        {"address too long", "UPDATE=1\nURL=http://h/" + std::string(300, 'x') + "\n", 200},
        {"garbage", std::string("\x01\x02\xff\n=\r\n", 7), 200},
    };
    for (const auto& c : cases)
    {
        answer(c.reply, c.status);
        auto session = makeSession();
        Notice notice;
        pumpUntilState(*session, &notice, COmbrinSession::kStateDone);
        EXPECT_TRUE(notice.events.empty()) << c.name;
        // Two kinds of reply are covered here: those that name the page "new" but are rejected
        // whole, and those without a PRODUCT_PAGE, which must not blank the known one.
        EXPECT_EQ(session->getProductPage(), "old") << c.name;
        EXPECT_TRUE(session->getDownloadAddress().empty()) << c.name;
        EXPECT_EQ(TestSupport::readFile(session->cacheFilePath()), "PRODUCT_PAGE=old\n") << c.name;
    }

    // A server that accepts and never answers ends the check by its time-out.
    RawServer silent([](int, auto& stopping) {
        while (!stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // The address is changed before the session exists, so its first check already goes to the
    // silent server.
    useServer(silent.hostAndPort());
    auto session = makeSession();
    const auto start = Clock::now();
    pumpUntilState(*session, nullptr, COmbrinSession::kStateDone);
    // Checked separately because pumpUntilState also returns, without complaint, when its five
    // seconds are over.
    EXPECT_TRUE(session->autoUpdateDone());
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 3.0);
}

TEST_F(UpdateSession, DownloadsTheInstallerToTheDesktop)
{
    answer(offer());
    auto session = makeSession();
    Notice notice;
    pump(*session, &notice, [&] { return !notice.events.empty(); });
    ASSERT_EQ(notice.events, std::vector<std::string>{"available"});
    // Showing an offer does not start the quiet time; the user's answer or the download's end
    // decides that.
    ASSERT_TRUE(pref(gOmbrinRegistryUpdateTime).empty());

    session->setDownloadConfirmation(true, &notice);
    // The check counts as done as soon as the offer is accepted, although the download is just
    // beginning. Its progress and its end still arrive through handleAutoUpdate, so ticking has to
    // go on.
    EXPECT_TRUE(session->autoUpdateDone());
    pump(*session, &notice, [&] { return notice.events.size() > 1; });
    EXPECT_EQ(notice.events, (std::vector<std::string>{"available", "finished"}));
    EXPECT_GE(notice.progress, 1);
    const std::string file = Platform::OS::desktopFolder() + "/x.bin";
    EXPECT_TRUE(TestSupport::readFile(file) == installer) << "the installer on the desktop differs";
    // A finished download starts the quiet time.
    const long long stored = std::atoll(pref(gOmbrinRegistryUpdateTime).c_str());
    // Five seconds allow for the time between storing and checking. A missing entry reads as 0 and
    // fails by a wide margin.
    EXPECT_LE(std::llabs(stored - static_cast<long long>(std::time(nullptr))), 5);
    // Nothing is delivered twice.
    pumpAWhile(*session, &notice);
    EXPECT_EQ(notice.events.size(), 2u);
}

TEST_F(UpdateSession, AFailedDownloadStoresNothing)
{
    // This path has no route on the server, so the offer is accepted and the download then meets a
    // 404.
    answer(offer("/dl/missing.bin"));
    auto session = makeSession();
    Notice notice;
    pump(*session, &notice, [&] { return !notice.events.empty(); });
    session->setDownloadConfirmation(true, &notice);
    pump(*session, &notice, [&] { return notice.events.size() > 1; });
    EXPECT_EQ(notice.events, (std::vector<std::string>{"available", "failed"}));
    // With no check time stored, the quiet time cannot block the second attempt below.
    EXPECT_TRUE(pref(gOmbrinRegistryUpdateTime).empty());

    // The editor opened again asks again, and this time the download can succeed.
    answer(offer());
    Notice reopened;
    // Closing detaches the old notice, and the reset makes the session decide again. Without the
    // reset it would stay done and send no new request.
    session->onGUIClosed();
    session->autoUpdateResetState();
    pump(*session, &reopened, [&] { return !reopened.events.empty(); });
    session->setDownloadConfirmation(true, &reopened);
    pump(*session, &reopened, [&] { return reopened.events.size() > 1; });
    EXPECT_EQ(reopened.events, (std::vector<std::string>{"available", "finished"}));
    // The first notice heard nothing of the second download.
    EXPECT_EQ(notice.events.size(), 2u);
}

TEST_F(UpdateSession, WithoutAnInEditorNoticeTheQuestionIsModal)
{
    std::vector<Platform::OS::AlertRequest> asked;
    int choice = 0; // "Cancel"
    // Replaces the real dialog and answers with a button's index: 0 is "Cancel", 1 is "Ok". It
    // captures choice by reference, so the second half of the test can change the answer without a
    // new handler.
    auto previous = Platform::OS::setAlertHandler([&](const Platform::OS::AlertRequest& request) {
        asked.push_back(request);
        return choice;
    });
    answer(offer());
    {
        auto session = makeSession();
        Notice window(false);
        const auto states = pumpUntilState(*session, &window, COmbrinSession::kStateDone);
        // The alert is answered within the tick, so 2 goes straight to -1, where an in-editor
        // notice would leave the session waiting in 3.
        EXPECT_EQ(states, (std::vector<int>{0, 1, 3, 2, -1}));
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Update Available");
        EXPECT_EQ(asked[0].message, "A update for Zuvo Holm is available, should it be downloaded to your desktop?");
        EXPECT_EQ(asked[0].buttons, (std::vector<std::string>{"Cancel", "Ok"}));
        // Declined: the quiet time starts, nothing is fetched.
        EXPECT_FALSE(pref(gOmbrinRegistryUpdateTime).empty());
        // Only the check itself reached the server.
        EXPECT_EQ(server->targets().size(), 1u);
    }
    // A check time of 0 lies far in the past and cancels the quiet time the refusal has just
    // started; otherwise the second session would end without asking.
    prefs().setString(gOmbrinRegistryUpdateTime, "0");
    choice = 1; // "Ok"
    {
        auto session = makeSession();
        Notice window(false);
        pump(*session, &window, [&] { return !window.events.empty(); });
        // No "available" here: the alert has asked the question, and the listener hears only how
        // the download went.
        EXPECT_EQ(window.events, std::vector<std::string>{"finished"});
        EXPECT_TRUE(TestSupport::readFile(Platform::OS::desktopFolder() + "/x.bin") == installer);
    }
    // The handler refers to local variables of this test, so it must not stay installed after the
    // test returns.
    Platform::OS::setAlertHandler(previous);
}

TEST_F(UpdateSession, OnlyOneSessionOfTheBundleHandlesUpdates)
{
    auto first = makeSession();
    auto second = makeSession();
    // Both sessions exist, but only the second is ticked so far, and it makes the check.
    pumpUntilState(*second, nullptr, COmbrinSession::kStateDone);
    EXPECT_EQ(server->targets().size(), 1u);
    first->autoUpdateResetState();
    // The first now starts undecided and is ticked with nothing in its way except the other
    // session. It neither sends a request nor leaves its state.
    pumpAWhile(*first, nullptr);
    EXPECT_EQ(first->getUpdateState(), COmbrinSession::kStateUndecided); // returns at once
    // The handler's end while another session lives hands nothing over.
    second.reset();
    pumpAWhile(*first, nullptr);
    EXPECT_EQ(first->getUpdateState(), COmbrinSession::kStateUndecided);
    // Once the last session is gone, the next one handles updates again.
    first.reset();
    auto third = makeSession();
    pumpUntilState(*third, nullptr, COmbrinSession::kStateDone);
    // The second request in all: one by the second session and one by the third, none by the
    // first.
    EXPECT_EQ(server->targets().size(), 2u);
}

TEST_F(UpdateSession, ResetDecidesAfresh)
{
    auto session = makeSession();
    pumpUntilState(*session, nullptr, COmbrinSession::kStateDone);
    // Stored after the first check, so that the repeated decision can be told from the old one: it
    // has to read the preferences again to see the quiet time.
    prefs().setString(gOmbrinRegistryUpdateTime, nowText().c_str());
    session->autoUpdateResetState();
    EXPECT_EQ(session->getUpdateState(), COmbrinSession::kStateUndecided);
    EXPECT_EQ(pumpUntilState(*session, nullptr, COmbrinSession::kStateDone), (std::vector<int>{0, -1}));
    EXPECT_EQ(server->targets().size(), 1u);
}

// Adds a second server that sends the installer slowly, while the check still goes to the server
// of the base fixture. Tests thereby get a download that is certainly under way.
class SlowInstaller : public UpdateSession
{
protected:
    void SetUp() override
    {
        UpdateSession::SetUp();
        slow = std::make_unique<RawServer>([this](int fd, auto& stopping) {
            if (!RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n")) return;
            size_t sent = 0;
            // At 1024 bytes every 2 ms, the 4 MiB take 4096 rounds and over 8 s, beyond the 5000
            // ms transfer time-out. A download therefore succeeds only if the test sets release.
            while (!stopping() && sent < kSize && !release.load())
            {
                if (!RawServer::sendAll(fd, std::string(1024, 'i'))) return;
                sent += 1024;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // Once released, the remainder goes out in one piece, so the body has exactly the
            // announced length.
            if (release.load() && sent < kSize) RawServer::sendAll(fd, std::string(kSize - sent, 'i'));
        });
        answer("UPDATE=1\nURL=http://" + slow->hostAndPort() + "/dl/slow.bin\n");
    }
    void TearDown() override
    {
        // Stopped before the base fixture is torn down, as the handler still reads release.
        slow.reset();
        UpdateSession::TearDown();
    }
    static constexpr size_t kSize = 4 << 20;
    // Written by the test's thread and read by the server's.
    std::atomic<bool> release{false};
    std::unique_ptr<RawServer> slow;
};

TEST_F(SlowInstaller, ClosingTheEditorStopsTheCallsButNotTheDownload)
{
    auto session = makeSession();
    auto notice = std::make_unique<Notice>();
    pump(*session, notice.get(), [&] { return !notice->events.empty(); });
    session->setDownloadConfirmation(true, notice.get());
    // Waiting for progress makes sure that the listener is in use before the editor closes.
    pump(*session, notice.get(), [&] { return notice->progress > 0; });
    ASSERT_GT(notice->progress, 0);
    // Must come before the notice is destroyed; the session would otherwise go on calling a
    // listener that no longer exists.
    session->onGUIClosed();
    notice.reset(); // the editor and its notice are gone
    release.store(true);
    Notice reopened;
    // With the old notice gone nobody is told about the end, so the stored check time serves as
    // the sign that the download succeeded.
    pump(*session, &reopened, [] { return !pref(gOmbrinRegistryUpdateTime).empty(); });
    EXPECT_FALSE(pref(gOmbrinRegistryUpdateTime).empty());
    // More ticks with a new listener, to show that no leftover progress or finish is delivered to
    // it.
    pumpAWhile(*session, &reopened);
    EXPECT_TRUE(reopened.events.empty());
    EXPECT_EQ(reopened.progress, 0);
    // All 4194304 bytes arrived, so closing the editor did not cut the file short.
    EXPECT_EQ(TestSupport::readFile(Platform::OS::desktopFolder() + "/slow.bin").size(), kSize);
}

TEST_F(SlowInstaller, DestroyingTheSessionMidTransferStopsAndJoinsEverything)
{
    auto session = makeSession();
    Notice notice;
    pump(*session, &notice, [&] { return !notice.events.empty(); });
    session->setDownloadConfirmation(true, &notice);
    pump(*session, &notice, [&] { return notice.progress > 0; });
    ASSERT_GT(notice.progress, 0);
    const auto start = Clock::now();
    // The destructor has to stop the transfer and wait for its threads; release is never set, so
    // the server would go on sending for seconds.
    session.reset();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
    // No half file anywhere on the desktop, and no quiet time.
    const std::string desktop = Platform::OS::desktopFolder();
    EXPECT_FALSE(fileExists((desktop + "/slow.bin").c_str()));
    // "ls -A" lists hidden names too, so a leftover temporary file that starts with a dot would
    // also be found.
    EXPECT_EQ(system(("test -z \"$(ls -A '" + desktop + "')\"").c_str()), 0);
    EXPECT_TRUE(pref(gOmbrinRegistryUpdateTime).empty());
}

// The quiet time lives in the shared preferences: a decline in one process holds in another.
TEST_F(UpdateSession, TheQuietTimeHoldsAcrossProcesses)
{
    answer(offer());
    // The child inherits the environment, and with it the temporary home that holds the
    // preferences.
    setEnv(kChildPortVariable, server->hostAndPort().c_str());
    // Starts this same test program again, limited to one test. Its DISABLED_ prefix keeps that
    // test out of normal runs, so the extra flag is needed to run it here.
    ASSERT_EQ(Platform::OS::runProgram({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                                        "--gtest_filter=UpdateChild.DISABLED_DeclinesTheOffer"}),
              0);
    // The child's check is the only request so far; this process has not created a session yet.
    EXPECT_EQ(server->targets().size(), 1u);
    EXPECT_FALSE(pref(gOmbrinRegistryUpdateTime).empty());
    auto session = makeSession();
    // From 0 straight to -1: the time stored by the child is enough to keep this process from
    // asking.
    EXPECT_EQ(pumpUntilState(*session, nullptr, COmbrinSession::kStateDone), (std::vector<int>{0, -1}));
    EXPECT_EQ(server->targets().size(), 1u);
}

// Run only by the test above, in a process of its own and in its home.
TEST(UpdateChild, DISABLED_DeclinesTheOffer)
{
    // Stops the test if it is run directly, without the parent that prepares the server and the
    // offer.
    ASSERT_NE(std::getenv(kChildPortVariable), nullptr);
    // Answers every alert with button 0, "Cancel". It is not put back, because the process ends
    // after this test.
    Platform::OS::setAlertHandler([](const Platform::OS::AlertRequest&) { return 0; });
    auto session = makeSession();
    // Not an in-editor notice, so the offer goes to the alert handler and is declined without
    // anyone at the screen.
    Notice window(false);
    pumpUntilState(*session, &window, COmbrinSession::kStateDone);
    ASSERT_FALSE(pref(gOmbrinRegistryUpdateTime).empty());
}
