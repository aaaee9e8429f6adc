/*
 * Decides when to ask the update server, asks on one thread, offers the result to the user and
 * fetches the installer on another. handleAutoUpdate drives it: the owner calls it repeatedly, and
 * a call first delivers pending download events, then handles one stage, from undecided through
 * check due and offer to done. The threads do not call the listener; they post to atomics and to
 * strings under a lock, which the polling call picks up. initialize must come first, since the
 * product name selects the preferences and the cache file. Among sessions alive together, the one
 * that claims the handler slot does the checking.
 */
#include "update/OmbrinSession.h"

#include "update/DownloadFile.h"
#include "update/ResultParser.h"

#include "core/alerts/MessageBox.h"
#include "core/files/FileIO.h"
#include "core/files/Paths.h"
#include "core/prefs/Preferences.h"
#include "core/text/Format.h"
#include "core/threads/Time.h"
#include "platform/os/SystemInfo.h"

#include <cstdio>
#include <ctime>

namespace Ombrin
{

const char* const gRequests[] = {"update_available.php?WEB_ID=%s&VERSION=%s&INTERFACE=%s&PLATFORM=%s"};
const char* const gOmbrinRegistryUpdateTime = "LastUpdateCheck";
const char* const gOmbrinServerKey = "UpdateServer";
const char* const gOmbrinBrand = "TOLLAN";

namespace
{

constexpr const char* kHttpPrefix = "http://";
constexpr const char* kCacheFolder = "Tollan/";
constexpr const char* kCacheFile = "0.cache";
constexpr const char* kProductPageKey = "PRODUCT_PAGE";
constexpr const char* kUpdateKey = "UPDATE";
constexpr const char* kUrlKey = "URL";
constexpr int kStatusOk = 200;
constexpr int kDownloadThreadPriority = -1;
// The longest check request, and the longest product page we keep.
constexpr size_t kMaxCheckPathBytes = 2048;
constexpr size_t kMaxProductPageBytes = 2048;
// Room for the longest line written: key 12, '=' 1, page 2048 and line end 1 make 2062 bytes.
constexpr size_t kMaxCacheFileBytes = 4096;
constexpr size_t kPathBufferSize = 2048;
constexpr size_t kVersionTextSize = 12;

// Per bundle: every bundle carries its own copy of these.
std::atomic<int> gLiveSessions{0};
std::atomic<int> gSessionNumbers{0};
// Number of the session that does the checking, or -1 while none has claimed it. Session numbers
// start at 1, so the two cannot be confused.
std::atomic<int> update_handling_session{-1};

std::string withoutHttpPrefix(const std::string& address)
{
    const std::string prefix = kHttpPrefix;
    return address.compare(0, prefix.size(), prefix) == 0 ? address.substr(prefix.size()) : address;
}

} // namespace

COmbrinSession::COmbrinSession(int mode) : mode_(mode)
{
    ++gLiveSessions;
    // Numbers are never reused, so two live sessions can never both be the update handler.
    number_ = ++gSessionNumbers;
}

COmbrinSession::~COmbrinSession()
{
    shutDown();
    if (--gLiveSessions == 0) update_handling_session.store(-1);
}

void COmbrinSession::shutDown()
{
    // Both transfers are stopped before either join, so the waits below do not last until the
    // network time-outs.
    downloader_.shutDown();
    checkTransfer_.cancel();
    if (checkThread_)
    {
        if (checkThread_->joinable()) checkThread_->join();
        checkThread_.reset();
    }
    if (downloadThread_)
    {
        Core::Threads::waitForThreadDone(downloadThread_);
        Core::Threads::releaseThreadHandle(downloadThread_);
        downloadThread_ = nullptr;
    }
}

void COmbrinSession::initialize(const char* productName, const char* webId, int packedVersion,
                                const unsigned long long*)
{
    // Longer names are cut to the field, as the server has always seen them.
    Core::copyText(productName_, sizeof productName_, productName ? productName : "");
    Core::copyText(webId_, sizeof webId_, webId ? webId : "");
    version_ = packedVersion;
    readProductPageCache();
}

void COmbrinSession::setWrapperType(const char* wrapperType) { wrapperType_ = wrapperType ? wrapperType : ""; }

void COmbrinSession::setNetworkLimits(const NetworkLimits& limits)
{
    limits_ = limits;
    downloader_.setLimits(limits);
}

std::string COmbrinSession::getProductPage() const
{
    Core::Threads::ScopedLock guard(dataLock_);
    return productPage_;
}

std::string COmbrinSession::getDownloadAddress() const
{
    Core::Threads::ScopedLock guard(dataLock_);
    return downloadAddress_;
}

std::string COmbrinSession::getUpdateURL() const
{
    std::string address = getDownloadAddress();
    if (address.empty()) return address;
    HttpAddress parsed;
    if (!parseHttpAddress(address, parsed)) return std::string();
    return parsed.secure ? address : kHttpPrefix + address;
}

void COmbrinSession::autoUpdateResetState()
{
    // A running check posts its own result; starting a second beside it would ask twice.
    if (checkRunning_.load()) return;
    state_.store(kStateUndecided);
}

// A running download goes on without a listener; deliverDownloadEvents then drops its progress and
// marks its end as delivered.
void COmbrinSession::onGUIClosed() { listener_ = nullptr; }

// Starts the quiet period that handleAutoUpdate measures. It is called for an offer declined in
// the message box and for a saved installer, so a failed download leaves the old time in place.
void COmbrinSession::storeUpdateTime() const
{
    char now[32];
    Core::formatText(now, sizeof now, "%llu", static_cast<unsigned long long>(std::time(nullptr)));
    Core::CRegistryHandler(gOmbrinBrand, productName_).setString(gOmbrinRegistryUpdateTime, now);
}

void COmbrinSession::handleAutoUpdate(IOmbrinSessionListener* listener)
{
    // Comes before the done test, because a download may still be on its way after the state has
    // reached done.
    deliverDownloadEvents();
    if (state_.load() == kStateDone) return;
    int handler = update_handling_session.load();
    if (handler >= 0 && handler != number_) return;
    // When another session claims the slot in between, the failed swap puts that session's number
    // in handler, and this one leaves.
    if (handler < 0 && !update_handling_session.compare_exchange_strong(handler, number_) && handler != number_)
        return;

    const uint32_t now = Core::Time::getTicks();
    if (!haveFirstTick_)
    {
        firstTick_ = now;
        haveFirstTick_ = true;
    }
    // Unsigned subtraction stays right when the tick counter wraps: a first tick of 4294967000 and
    // a present one of 704 give 296 + 704 = 1000 ms.
    if (uint32_t(now - firstTick_) <= startDelayMs_) return;

    switch (state_.load())
    {
    case kStateUndecided:
    {
        Core::CRegistryHandler prefs(gOmbrinBrand, productName_);
        char value[Core::Prefs::kValueBufferSize];
        prefs.getString(gOmbrinRegistryUpdateTime, value, "0");
        const long last = read_ASCII_Number(value);
        char server[Core::Prefs::kValueBufferSize];
        prefs.getString(gOmbrinServerKey, server, "");
        // Without a usable server nothing leaves the machine.
        const bool due = std::time(nullptr) - static_cast<std::time_t>(last) > kUpdateQuietSeconds;
        state_.store(due && server[0] && parseHttpAddress(server, server_) ? kStateCheckDue : kStateDone);
        break;
    }
    case kStateCheckDue:
        // Busy is set before the thread exists; set afterwards, it could overwrite the result of a
        // quick check.
        state_.store(kStateBusy);
        if (checkThread_)
        {
            // autoUpdateResetState refuses while a check runs, so an old thread is at its very end
            // here and the join is short.
            checkThread_->join();
            checkThread_.reset();
        }
        // Raised before the start, because runCheck lowers it as its last step; when no thread
        // started it is lowered below instead.
        checkRunning_.store(true);
        checkThread_ = std::make_unique<Core::Threads::thread_t>([this] { runCheck(); }, 0);
        if (!checkThread_->started())
        {
            checkRunning_.store(false);
            state_.store(kStateDone);
        }
        break;
    case kStateOffer:
        // Leaving the offer state first keeps a call made while the modal box is open from putting
        // up a second one.
        state_.store(kStateBusy);
        if (!listener) break;
        if (listener->isOmbrinHandlerType())
        {
            listener->setUpdateAvailable();
            break;
        }
        if (Core::System::MessageBoxModal(listener->getSystemWindow(), Core::System::kMessageBoxOkCancel,
                                          "Update Available",
                                          "A update for %s is available, should it be downloaded to your desktop?",
                                          productName_) == 1)
            startDownload(listener);
        else
            storeUpdateTime();
        state_.store(kStateDone);
        break;
    default:
        break;
    }
}

void COmbrinSession::setDownloadConfirmation(bool download, IOmbrinSessionListener* listener)
{
    if (!download || !listener || !listener->isOmbrinHandlerType()) return;
    startDownload(listener);
    state_.store(kStateDone);
}

void COmbrinSession::startDownload(IOmbrinSessionListener* listener)
{
    if (downloadThread_)
    {
        // One installer at a time; a second yes while one is on its way changes nothing.
        if (pendingEnd_.load() == kNoEvent) return;
        Core::Threads::waitForThreadDone(downloadThread_);
        Core::Threads::releaseThreadHandle(downloadThread_);
        downloadThread_ = nullptr;
    }
    listener_ = listener;
    // Events of an earlier download are cleared before the thread starts; done later, this could
    // wipe out what the new one has posted.
    progressPending_.store(false);
    pendingEnd_.store(kNoEvent);
    endDelivered_ = false;
    downloadThread_ = Core::Threads::createThread(&COmbrinSession::downloadThread, this, kDownloadThreadPriority);
    // Without a thread nobody else would post an end, so the failure is posted here and reaches
    // the listener at the next handleAutoUpdate.
    if (!downloadThread_) pendingEnd_.store(kEventFailed);
}

void COmbrinSession::deliverDownloadEvents()
{
    if (endDelivered_) return;
    // The end is read first: progress posted before it is then visible too and goes out first.
    const int end = pendingEnd_.load();
    const bool hasProgress = progressPending_.exchange(false);
    const float progress = pendingProgress_.load();
    if (end != kNoEvent) endDelivered_ = true;
    if (!listener_) return;
    if (hasProgress) listener_->setDownloadProgress(progress);
    if (end == kEventFinished) listener_->setDownloadFinished();
    if (end == kEventFailed) listener_->setDownloadFailed();
}

int COmbrinSession::downloadCallback(void* raw, int kind, int, float value, void*)
{
    auto* self = static_cast<COmbrinSession*>(raw);
    if (kind == kDownloadProgress)
    {
        // The value goes in before the flag, so a reader that sees the flag finds this value or a
        // newer one.
        self->pendingProgress_.store(value);
        self->progressPending_.store(true);
    }
    // Finished and failed are posted by the download thread once the file is (or is not) there.
    return 1;
}

void* COmbrinSession::downloadThread(void* raw)
{
    auto* self = static_cast<COmbrinSession*>(raw);
    HttpAddress address;
    bool ok = parseHttpAddress(self->getDownloadAddress(), address);
    if (ok)
    {
        char destination[kPathBufferSize];
        const std::string name = cleanDownloadName(address.path);
        Core::System::getOSPath(destination, Core::System::kOSPathDesktop, name.c_str());
        // An empty body counts as a failure: there would be nothing on the desktop to run.
        void* body = nullptr;
        long length = 0;
        // An empty destination ends the attempt before anything is fetched.
        ok = destination[0] && self->downloader_.DownloadFromURL(address, &body, &length, &downloadCallback, self) ==
                                   kDownloadOk;
        ok = ok && length > 0 && saveNewFile(destination, static_cast<const char*>(body), size_t(length));
        std::free(body);
    }
    if (ok) self->storeUpdateTime();
    // Posted last, after the file and the time are written: from here on the listener may be told
    // of the end, and startDownload may join this thread and start another.
    self->pendingEnd_.store(ok ? kEventFinished : kEventFailed);
    return nullptr;
}

bool COmbrinSession::buildCheckPath(std::string& path) const
{
    char version[kVersionTextSize];
    convert_int_version_to_string(version, static_cast<unsigned>(version_));
    char request[kMaxCheckPathBytes];
    // Escaping keeps a value inside its own parameter: a web id "a&b" is sent as "a%26b" instead
    // of opening a new parameter.
    if (!Core::formatText(request, sizeof request, gRequests[0], escapeQueryValue(webId_).c_str(),
                          escapeQueryValue(version).c_str(), escapeQueryValue(wrapperType_).c_str(),
                          escapeQueryValue(Platform::OS::kPlatformText).c_str()))
        return false;
    std::string base = server_.path;
    if (base.empty() || base.back() != '/') base += '/';
    path = base + request;
    return path.size() < kMaxCheckPathBytes;
}

void COmbrinSession::runCheck()
{
    std::string reply;
    int status = 0;
    HttpAddress address = server_;
    bool ok = buildCheckPath(address.path);
    if (ok)
    {
        NetworkLimits limits = limits_;
        if (limits.maxBodyBytes > kMaxCheckReplyBytes) limits.maxBodyBytes = kMaxCheckReplyBytes;
        HttpTransfer::Handlers handlers;
        handlers.onHeader = [&](int code, long long) {
            status = code;
            // Codes besides 200, redirects included, end the transfer here, so an error page is
            // not parsed as a reply.
            return code == kStatusOk;
        };
        handlers.onData = [&](const char* data, size_t size) {
            reply.append(data, size);
            return true;
        };
        ok = checkTransfer_.get(address, limits, handlers) == HttpTransfer::Outcome::kComplete &&
             status == kStatusOk && !reply.empty();
    }
    int next = kStateDone;
    if (ok)
    {
        CResultParser parser(reply.data(), static_cast<int>(reply.size()));
        const std::string page = parser.getValueForKey_string(kProductPageKey);
        // A reply without a page keeps the one remembered.
        if (!page.empty() && page.size() <= kMaxProductPageBytes)
        {
            {
                Core::Threads::ScopedLock guard(dataLock_);
                productPage_ = page;
            }
            writeProductPageCache(page);
        }
        if (parser.getValueForKey_bool(kUpdateKey))
        {
            const std::string offered = withoutHttpPrefix(parser.getValueForKey_string(kUrlKey));
            HttpAddress parsed;
            // An address we could not fetch is no offer.
            if (parseHttpAddress(offered, parsed) && parsed.path.size() > 1)
            {
                Core::Threads::ScopedLock guard(dataLock_);
                downloadAddress_ = offered;
                next = kStateOffer;
            }
        }
    }
    // The address is in place before the offer is posted, and the running flag drops last: the
    // other way round, autoUpdateResetState could slip in between and have its undecided state
    // overwritten by this result.
    state_.store(next);
    checkRunning_.store(false);
}

// An empty product name or folder gives an empty path, which both callers take as having no cache.
std::string COmbrinSession::cacheFilePath() const
{
    if (!productName_[0]) return std::string();
    char folder[kPathBufferSize];
    const std::string sub = std::string(kCacheFolder) + productName_ + "/";
    if (!Core::System::getOSPath(folder, Core::System::kOSPathUserAppSupport, sub.c_str())[0]) return std::string();
    return std::string(folder) + kCacheFile;
}

void COmbrinSession::writeProductPageCache(const std::string& page) const
{
    const std::string file = cacheFilePath();
    if (file.empty()) return;
    Core::File::mkDirRecursive(getFilePath(file.c_str()));
    const std::string line = std::string(kProductPageKey) + "=" + page + "\n";
    saveBufferToFile(file.c_str(), line.data(), static_cast<long>(line.size()));
}

void COmbrinSession::readProductPageCache()
{
    const std::string file = cacheFilePath();
    if (file.empty() || !fileExists(file.c_str())) return;
    FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return;
    char text[kMaxCacheFileBytes];
    // The text gets no terminating zero, so the parser is given the count; bytes beyond the buffer
    // are left unread.
    const size_t length = std::fread(text, 1, sizeof text, in);
    std::fclose(in);
    CResultParser parser(text, static_cast<int>(length));
    const std::string page = parser.getValueForKey_string(kProductPageKey);
    Core::Threads::ScopedLock guard(dataLock_);
    productPage_ = page;
}


std::string COmbrinSession::getDownloadPageURL() const
{
    // The server is read from the preferences again, since server_ is filled by handleAutoUpdate
    // and may not be set yet.
    Core::CRegistryHandler prefs(gOmbrinBrand, productName_);
    char server[Core::Prefs::kValueBufferSize];
    prefs.getString(gOmbrinServerKey, server, "");
    HttpAddress address;
    if (!server[0] || !parseHttpAddress(server, address)) return {};
    std::string url = address.secure ? "https://" : "http://";
    url += address.host;
    // The port is written when it differs from the scheme's own: https on 443 adds nothing, on
    // 8443 it adds ":8443".
    if (address.port != (address.secure ? kHttpsPort : kHttpPort))
    {
        url += ':';
        url += std::to_string(address.port);
    }
    std::string base = address.path;
    if (base.empty() || base.back() != '/') base += '/';
    return url + escapePath(base) + "plugins.php?sub=" + escapeQueryValue("Tollanset Verdan FX Bundle") +
           "&issue=DOWNLOADS";
}

} // namespace Ombrin
