#pragma once
// One plug-in instance's update session: asks the maker's server whether a newer version of the
// suite exists (at most once per loaded bundle at a time, and not within 79200 s of a declined or
// finished update, as all bundles and processes of the user agree through the shared preferences),
// remembers the product page it names, and downloads the installer to the desktop on request. The
// installer is never run by us.
//
// Threads: the GUI thread owns the session and calls everything here; the check thread and the
// installer-download thread (with the downloader's own) do the network work and only post what
// they found; the GUI thread takes it up in handleAutoUpdate and tells the listener there.

#include "update/HttpAddress.h"
#include "update/HttpTransfer.h"
#include "update/NetworkLimits.h"
#include "update/OmbrinSessionListener.h"
#include "update/SimpleHTTPDownloader.h"

#include "core/threads/CriticalSection.h"
#include "core/threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Ombrin
{

// The request of the check, filled with the web id, version, plug-in format and platform.
extern const char* const gRequests[];
// The preference that holds the time of the last declined or finished update, in seconds.
extern const char* const gOmbrinRegistryUpdateTime;
// The preference that names the update server ("host", "host:port" or with an "http://" or
// "https://" scheme). Empty, the default: no request is ever made.
extern const char* const gOmbrinServerKey;
// The preferences' brand word.
extern const char* const gOmbrinBrand;

// Seconds after a declined or finished update before the next offer.
constexpr long kUpdateQuietSeconds = 79200;
// Milliseconds after the first tick before the check is decided.
constexpr uint32_t kCheckStartDelayMs = 1000;
constexpr size_t kNameFieldSize = 129;

class COmbrinSession
{
public:
    enum UpdateState : int
    {
        kStateUndecided = 0, // the time of the last check is read next
        kStateCheckDue = 1,  // start the check thread
        kStateOffer = 2,     // the server reported an update: offer it
        kStateBusy = 3,      // a check runs, or the offer is with the editor's notice
        kStateDone = -1      // nothing more until autoUpdateResetState
    };

    // GUI thread. mode: what the notice asks (the editor shell passes 1).
    explicit COmbrinSession(int mode);
    // GUI thread; stops the check and the download and joins their threads (bounded by the
    // network limits' time-outs).
    ~COmbrinSession();
    COmbrinSession(const COmbrinSession&) = delete;
    COmbrinSession& operator=(const COmbrinSession&) = delete;

    // GUI thread. Names are cut to 128 bytes; reads the product-page cache. unused may be null.
    void initialize(const char* productName, const char* webId, int packedVersion, const unsigned long long* unused);
    // GUI thread: the plug-in format the host loaded us as, sent as INTERFACE.
    void setWrapperType(const char* wrapperType);

    // GUI thread, from the notice's timer: hands what the network threads posted to the listener
    // that accepted the download, then takes one step of the state machine. May block while a
    // modal question is asked (only for a listener that is no in-editor handler).
    void handleAutoUpdate(IOmbrinSessionListener* listener);
    // GUI thread: the user's answer to the in-editor offer. Yes starts the download.
    void setDownloadConfirmation(bool download, IOmbrinSessionListener* listener);
    bool autoUpdateDone() const { return state_.load() == kStateDone; }
    // GUI thread: back to state 0, so the next tick decides afresh; a running check is left alone.
    void autoUpdateResetState();
    // GUI thread: the listener is going away; nothing reaches it afterwards.
    void onGUIClosed();

    // Any thread.
    int getUpdateState() const { return state_.load(); }
    int getMode() const { return mode_; }
    std::string getProductPage() const;
    // The download address as the server named it, without a leading "http://".
    std::string getDownloadAddress() const;
    // The same as a full address for the browser.
    std::string getUpdateURL() const;
    // The suite's download page on the update server, for the browser; empty without a usable
    // server preference. Any thread.
    std::string getDownloadPageURL() const;

    // GUI thread, before the first tick: time-outs and sizes (tests make them short), and the
    // delay after the first tick.
    void setNetworkLimits(const NetworkLimits& limits);
    void setStartDelay(uint32_t milliseconds) { startDelayMs_ = milliseconds; }

    // The product-page cache file; empty when no folder can be had.
    std::string cacheFilePath() const;

private:
    enum PendingEvent : int
    {
        kNoEvent = 0,
        kEventFinished = 1,
        kEventFailed = 2
    };

    void runCheck();
    bool buildCheckPath(std::string& path) const;
    void writeProductPageCache(const std::string& page) const;
    void readProductPageCache();
    void storeUpdateTime() const;
    void startDownload(IOmbrinSessionListener* listener);
    void deliverDownloadEvents();
    void shutDown();
    static void* downloadThread(void* self);
    static int downloadCallback(void* self, int kind, int, float value, void*);

    int number_;
    char productName_[kNameFieldSize] = {};
    char webId_[kNameFieldSize] = {};
    int version_ = 0;
    std::string wrapperType_;
    std::string downloadAddress_; // guarded by dataLock_
    std::string productPage_;     // guarded by dataLock_
    int mode_;
    std::atomic<int> state_{kStateUndecided};
    uint32_t firstTick_ = 0;
    bool haveFirstTick_ = false;
    uint32_t startDelayMs_ = kCheckStartDelayMs;
    HttpAddress server_;
    NetworkLimits limits_;

    std::unique_ptr<Core::Threads::thread_t> checkThread_;
    std::atomic<bool> checkRunning_{false};
    HttpTransfer checkTransfer_;
    Core::Threads::ThreadHandle downloadThread_ = nullptr;
    CSimpleHTTPDownloader downloader_;

    mutable Core::Threads::CriticalSection dataLock_;
    // The listener that accepted the download; GUI thread only.
    IOmbrinSessionListener* listener_ = nullptr;
    // Posted by the download threads, taken up on the GUI thread.
    std::atomic<float> pendingProgress_{0.0f};
    std::atomic<bool> progressPending_{false};
    std::atomic<int> pendingEnd_{kNoEvent};
    bool endDelivered_ = false;
};

} // namespace Ombrin
