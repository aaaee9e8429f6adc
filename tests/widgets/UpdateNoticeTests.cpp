// The update notice in the editor shell of the test bundle's instance, as a user meets it: the
// session asks a real HTTP server of ours on 127.0.0.1, the badge appears, its question downloads
// the installer with the progress shown, a window closed mid-transfer hears nothing more, and the
// system page's Update button hands the download page to the opener (a recording script).

#include "tests/gui/GuiTestSupport.h"
#include "tests/os/TempHome.h"
#include "tests/update/TestServers.h"
#include "tests/widgets/EditorInstance.h"

#include "core/plugin/ArvoCallback.h"
#include "core/plugin/PluginList.h"
#include "core/plugin/VerdanPlugin.h"
#include "core/prefs/Preferences.h"
#include "platform/os/Opener.h"
#include "platform/os/Folders.h"
#include "platform/ui/HeadlessSink.h"
#include "update/OmbrinSession.h"
#include "update/views/UpdateNotification.h"
#include "widgets/buttons/Pavo_ActionButton.h"
#include "widgets/shell/CFXEditorWrapper.h"
#include "widgets/syspage/CSysPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using Ombrin::CUpdateMessageBox;
using Ombrin::CUpdateNotification;

namespace
{
struct NullCallback : Arvo::ArvoCallback
{
};

// The server's handlers capture this and read offer, installerHost and installer when a request
// comes in, not when the routes are set up. A test therefore shapes the answer by changing these
// members before it opens the window. EditorInstance supplies the plugin instance, its shell, the
// headless window and the clock that the helpers below use.
class UpdateNotice : public EditorTest::EditorInstance<NullCallback>
{
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        server = std::make_unique<TestSupport::LoopbackServer>([this](httplib::Server& s) {
            s.Get("/update_available.php", [this](const httplib::Request&, httplib::Response& r) {
                r.set_content("PRODUCT_PAGE = https://example.com/holm\nUPDATE=" + std::string(offer ? "1" : "0") +
                                  "\nURL=http://" + installerHost + "/dl/Holm.bin\n",
                              "text/plain");
            });
            s.Get("/dl/Holm.bin", [this](const httplib::Request&, httplib::Response& r) {
                r.set_content(installer, "application/octet-stream");
            });
        });
        // The port is known once the server runs, so the name is filled in after construction. The
        // update answer is built per request from this string, which lets a test point the
        // download at another server later.
        installerHost = server->hostAndPort();
        ASSERT_TRUE(Core::CRegistryHandler(Ombrin::gOmbrinBrand, "Zuvo Holm")
                        .setString(Ombrin::gOmbrinServerKey, server->hostAndPort().c_str()));
        makeInstance();
        // A fatal assertion inside makeInstance() leaves that function alone, not this one.
        // Without this check SetUp would go on to use a shell that may not exist.
        if (HasFatalFailure()) return;
        Ombrin::NetworkLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.readTimeoutMs = 2000;
        limits.transferTimeoutMs = 10000;
        shell->getUpdateSession().setNetworkLimits(limits);
        // With no start delay the session can ask as soon as the window opens, so pump() need not
        // sit through a waiting period first.
        shell->getUpdateSession().setStartDelay(0);
    }
    void TearDown() override
    {
        // The instance goes before the server, so no session is left talking to a server that is
        // being torn down. The opener program is a process-wide setting and is put back to
        // nullptr, or the next test would inherit this one's script.
        closeInstance();
        Platform::OS::setOpenerProgram(nullptr);
        server.reset();
        TempHomeTest::TearDown();
    }

    // Runs the window's timers (the notice ticks every 15 ms) until done() holds, at most 10 s.
    bool pump(const std::function<bool()>& done)
    {
        // Two clocks run here. 2000 rounds of 5 ms real sleep make the 10 s limit and give the
        // network threads time to work, while the window's clock moves 15 ms a round, up to 30 s
        // in all. Timer-driven animation therefore runs about three times faster than the wall
        // clock.
        for (int i = 0; i < 2000; ++i)
        {
            clock.advance(15);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Null while the window is closed, and a reopened window has its own notice. Pointers taken
    // from it must be fetched again after close() and open().
    CUpdateNotification* notice() const { return shell->getUpdateNotification(); }
    // A missing view counts as not visible, so conditions can be polled before the view exists.
    bool visible(Pavo::CView* v) const { return v && v->getVisibleFlag(); }
    void click(const Pavo::CPoint& p)
    {
        window.mouseDown(p.x, p.y, Pavo::kMouseLeft);
        window.mouseUp(p.x, p.y, Pavo::kMouseLeft);
    }
    Pavo::CPoint centre(const Pavo::CRect& r) const { return r.center(); }
    // False covers three cases: the shell did not open, it has no notice, or the badge stayed
    // hidden for the whole of pump()'s limit.
    bool openWithBadge()
    {
        if (!shell->open(&window) || !notice()) return false;
        return pump([&] { return visible(notice()->getBadge()); });
    }

    bool offer = true;
    std::string installerHost;
    // 3145733 bytes: large enough to arrive in many pieces, and the five extra bytes keep the end
    // off a block boundary, so a lost or repeated tail shows up in the comparison.
    const std::string installer = TestSupport::patternBody(3 * 1024 * 1024 + 5);
    std::unique_ptr<TestSupport::LoopbackServer> server;
};
} // namespace

TEST_F(UpdateNotice, NoServerOrNoUpdateShowsNothing)
{
    offer = false;
    ASSERT_TRUE(shell->open(&window));
    ASSERT_NE(notice(), nullptr);
    ASSERT_TRUE(pump([&] { return shell->getUpdateSession().autoUpdateDone(); }));
    // The check is made once per opened window, so an answer of UPDATE=0 must leave exactly one
    // request on record.
    EXPECT_EQ(server->targets().size(), 1u);
    EXPECT_FALSE(visible(notice()->getBadge()));
    EXPECT_FALSE(visible(notice()->getMessageBox()));
    shell->close();

    // Without a server preference not one request leaves the machine.
    ASSERT_TRUE(Core::CRegistryHandler(Ombrin::gOmbrinBrand, "Zuvo Holm").setString(Ombrin::gOmbrinServerKey, ""));
    // The server would now offer an update, so a request sent by mistake would show both in the
    // count and as a badge.
    offer = true;
    instance.reset();
    instance.reset(createArvoInstance(&callback, 0));
    // Resetting the instance left shell pointing at a destroyed editor, so it is taken again from
    // the new instance. The new session has its own settings too, hence the start delay is set a
    // second time.
    shell = static_cast<CFXEditorWrapper*>(static_cast<CVerdan_ArvoPlugin*>(instance.get())->getEditor());
    shell->getUpdateSession().setStartDelay(0);
    const size_t asked = server->targets().size();
    ASSERT_TRUE(shell->open(&window));
    // The result is ignored on purpose of the check that follows: what counts is the number of
    // requests, whether or not the session reports itself done without a server.
    pump([&] { return shell->getUpdateSession().autoUpdateDone(); });
    for (int i = 0; i < 20; ++i) clock.advance(15);
    EXPECT_EQ(server->targets().size(), asked);
    EXPECT_FALSE(visible(notice()->getBadge()));
    shell->close();
}

TEST_F(UpdateNotice, TheBadgeAsksAndTheDownloadShowsItsProgressAndEnds)
{
    ASSERT_TRUE(openWithBadge());
    CUpdateNotification* n = notice();
    EXPECT_EQ(n->getBadge()->getViewSize(), Pavo::CRect(2, 2, 102, 42));
    clock.advance(400);
    std::filesystem::create_directories(ZH_SCREENSHOT_DIR);
    EXPECT_TRUE(window.sink().writeLastFramePNG((std::string(ZH_SCREENSHOT_DIR) + "/shell-update-badge.png").c_str()));

    click(centre(n->getBadge()->getViewSize()));
    CUpdateMessageBox* box = n->getMessageBox();
    ASSERT_TRUE(visible(box));
    EXPECT_EQ(box->getPage(), CUpdateMessageBox::kPageQuestion);
    EXPECT_FALSE(visible(n->getBadge()));
    // A click beside the dialog only flashes the veil.
    click(Pavo::CPoint(10, 400));
    EXPECT_TRUE(visible(box));
    window.mouseMoved(box->getButtonRect(0).right, box->getButtonRect(0).top + 5);
    clock.advance(400);
    EXPECT_TRUE(
        window.sink().writeLastFramePNG((std::string(ZH_SCREENSHOT_DIR) + "/shell-update-question.png").c_str()));

    // OK on the button's right edge still counts.
    click(Pavo::CPoint(box->getButtonRect(0).right, box->getButtonRect(0).top + 5));
    EXPECT_FALSE(visible(box));
    ASSERT_TRUE(visible(n->getMeter()));
    float seen = 0.0f;
    bool meterShownWhileRunning = false;
    // The condition also samples the meter on each tick. Because seen starts at 0, a meter that is
    // visible but still at zero does not count as progress. The wait ends when the message box
    // comes back with its closing page.
    ASSERT_TRUE(pump([&] {
        if (visible(n->getMeter()) && n->getMeter()->getTarget() > seen)
        {
            seen = n->getMeter()->getTarget();
            meterShownWhileRunning = true;
        }
        return visible(box);
    }));
    EXPECT_TRUE(meterShownWhileRunning);
    EXPECT_GT(n->getMeter()->getShown(), 0.0f);
    EXPECT_EQ(box->getPage(), CUpdateMessageBox::kPageFinished);
    EXPECT_FALSE(visible(n->getMeter()));
    // Comparing inside EXPECT_TRUE keeps a mismatch to one line; EXPECT_EQ would print both
    // three-megabyte strings.
    EXPECT_TRUE(TestSupport::readFile(Platform::OS::desktopFolder() + "/Holm.bin") == installer);
    clock.advance(400);
    EXPECT_TRUE(
        window.sink().writeLastFramePNG((std::string(ZH_SCREENSHOT_DIR) + "/shell-update-finished.png").c_str()));
    click(centre(box->getButtonRect(1)));
    EXPECT_FALSE(visible(box));
    shell->close();
}

TEST_F(UpdateNotice, AWindowClosedMidTransferHearsNothing)
{
    // Written by the test and read on the server's thread, hence atomic. It is declared before
    // slow, whose handler holds a reference to it, so it outlives that server.
    std::atomic<bool> release{false};
    const size_t size = 1024 * 1024;
    TestSupport::RawServer slow([&](int fd, auto& stopping) {
        if (!TestSupport::RawServer::sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) +
                                                     "\r\n\r\n"))
            return;
        size_t sent = 0;
        // Half of the promised megabyte goes out in 512 pieces of 1024 bytes, then the handler
        // holds the connection open until release. Testing stopping() as well lets the server shut
        // down if an assertion ends the test before release is set.
        while (!release.load() && !stopping() && sent < size / 2)
        {
            if (!TestSupport::RawServer::sendAll(fd, std::string(1024, 'i'))) return;
            sent += 1024;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        while (!release.load() && !stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Sends exactly what is missing, so the body matches Content-Length even if release came
        // before the first half was out.
        if (release.load()) TestSupport::RawServer::sendAll(fd, std::string(size - sent, 'i'));
    });
    // The fixture's server still answers the update question; just the installer's address in that
    // answer changes. It has to be set before the window opens and asks.
    installerHost = slow.hostAndPort();
    ASSERT_TRUE(openWithBadge());
    click(centre(notice()->getBadge()->getViewSize()));
    click(centre(notice()->getMessageBox()->getButtonRect(0)));
    // Waiting for a target above zero proves that data is flowing, so the close really falls in
    // the middle of a transfer.
    ASSERT_TRUE(pump([&] { return notice()->getMeter()->getTarget() > 0.0f; }));
    shell->close();
    EXPECT_EQ(notice(), nullptr);

    // The transfer ends while a new window is open: its views were never the listener.
    ASSERT_TRUE(shell->open(&window));
    CUpdateNotification* again = notice();
    release = true;
    const std::string file = Platform::OS::desktopFolder() + "/Holm.bin";
    pump([&] { return std::filesystem::exists(file); });
    // Another 300 ms of window time after the file appears gives a stray notification the chance
    // to reach the new views before they are checked.
    for (int i = 0; i < 20; ++i) clock.advance(15);
    EXPECT_FALSE(visible(again->getMessageBox()));
    EXPECT_FALSE(visible(again->getMeter()));
    EXPECT_EQ(again->getMeter()->getTarget(), 0.0f);
    shell->close();
    // slow is local and dies at the end of this body, before TearDown runs. The instance is
    // destroyed first, so its session is gone before that server is.
    instance.reset();
}

TEST_F(UpdateNotice, TheSystemPagesUpdateButtonOpensTheDownloadPage)
{
    const std::string record = root + "/record";
    // The script writes the argument count and each argument followed by a bar, then appends <end>
    // as a separate step. Finding <end> means the earlier part is complete.
    Platform::OS::setOpenerProgram(
        makeScript("opener", "printf '%s|' \"$#\" \"$@\" > '" + record + "'; echo '<end>' >> '" + record + "'\n")
            .c_str());
    ASSERT_TRUE(shell->open(&window));
    Pavo::CSysPage* page = shell->getSysPage();
    Pavo::Pavo_ActionButton* update = nullptr;
    for (long i = 0; i < page->getNbViews(); ++i)
        if (auto* c = dynamic_cast<Pavo::Pavo_ActionButton*>(page->getView(i)))
            if (c->getTag() == Pavo::CSysPage::kTagUpdate) update = c;
    ASSERT_NE(update, nullptr);
    // 1 and then 0 stand for the press and release of the button, handed straight to the page
    // without mouse events.
    update->setValue(1.0f);
    page->valueChanged(update);
    update->setValue(0.0f);
    page->valueChanged(update);
    std::string text;
    // The opener is a separate process, so the record is polled for up to 5 s (500 times 10 ms).
    for (int i = 0; i < 500 && text.find("<end>") == std::string::npos; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        text = TestSupport::readFile(record);
    }
    // The leading 1 shows that the whole address arrived as a single argument, with its & not
    // taken by a shell as a separator.
    EXPECT_EQ(text, "1|http://" + server->hostAndPort() +
                        "/plugins.php?sub=Tollanset%20Verdan%20FX%20Bundle&issue=DOWNLOADS|<end>\n");
    shell->close();
}
