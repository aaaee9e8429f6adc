/*
 * Runs one blocking HTTP transfer at a time and can save its body to a file. DownloadFromURL
 * claims the single client under lock_, then starts a polling thread that steps the client,
 * reports events to the owner's callback and leaves the outcome in a Transfer record on the
 * caller's stack. The caller waits for that thread, gives up its claim and hands over or frees the
 * body. shutDown refuses new transfers and waits until the claim is gone.
 */
#include "update/SimpleHTTPDownloader.h"

#include "update/DownloadFile.h"

#include "core/threads/Thread.h"
#include "core/threads/ThreadEvent.h"

#include <cstdlib>

namespace Ombrin
{
namespace
{

constexpr int kPollingThreadPriority = -1;
// The polling thread's pause between looks at the client.
constexpr int kPollIntervalMs = 2;

} // namespace

struct CSimpleHTTPDownloader::Transfer
{
    HttpAddress address;
    Core::Threads::ThreadEvent done;
    CMiniHTTP* client = nullptr;
    DownloadCallback callback = nullptr;
    void* data = nullptr;
    void* body = nullptr;
    long length = 0;
    // Starts as true, so a polling thread that could not be created counts as a failed download;
    // the callback hears nothing in that case.
    bool error = true;
};

CSimpleHTTPDownloader::~CSimpleHTTPDownloader() { shutDown(); }

void* CSimpleHTTPDownloader::pollingThread(void* raw)
{
    auto* transfer = static_cast<Transfer*>(raw);
    CMiniHTTP& client = *transfer->client;
    const auto report = [&](int kind, float value) {
        return transfer->callback ? transfer->callback(transfer->data, kind, 0, value, nullptr) : 1;
    };
    // Without a callback nobody can hold the body back. With one, the header question is repeated
    // at each waiting poll until the answer is 1.
    bool proceed = transfer->callback == nullptr;
    // No real count is -1, so a first count of 0 is still reported, and an empty body still gets
    // its final progress event.
    long reported = -1;
    for (;;)
    {
        void* body = nullptr;
        long length = 0;
        const int state = client.getFile(transfer->address.host.c_str(), transfer->address.port, &body, &length,
                                         proceed, transfer->address.path.c_str(), transfer->address.secure);
        if (state == CMiniHTTP::kStateDone)
        {
            // A body faster than the polls still shows its progress reach the end.
            if (reported != length) report(kDownloadProgress, 1.0f);
            report(kDownloadFinished, 1.0f);
            transfer->body = body;
            transfer->length = length;
            transfer->error = false;
            break;
        }
        if (state == CMiniHTTP::kStateFailed || state == CMiniHTTP::kStateNoContent)
        {
            report(kDownloadFailed, 0.0f);
            break;
        }
        if (state == CMiniHTTP::kStateWaiting && !proceed)
            proceed = report(kDownloadHeaderReceived, 0.0f) == 1;
        else if (state == CMiniHTTP::kStateReceiving)
        {
            const long received = client.getReceived();
            const long capacity = client.getCapacity();
            if (received != reported)
            {
                // Remembered so that polls without new bytes don't call the owner again.
                reported = received;
                report(kDownloadProgress, capacity > 0 ? float(double(received) / double(capacity)) : 0.0f);
            }
        }
        Core::Threads::threadSleep(kPollIntervalMs);
    }
    // Comes after the last use of the record.
    transfer->done.trigger();
    return nullptr;
}

int CSimpleHTTPDownloader::DownloadFromURL(const HttpAddress& address, void** body, long* length,
                                           DownloadCallback callback, void* data)
{
    if (body) *body = nullptr;
    if (length) *length = 0;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // One transfer at a time: the client has one slot.
        if (shutDown_ || active_ > 0) return kDownloadError;
        ++active_;
        // Done under the same lock as the shutDown_ test, so init never follows the client's
        // shutDown.
        client_.init();
        client_.setLimits(limits_);
    }
    Transfer transfer;
    transfer.address = address;
    transfer.client = &client_;
    transfer.callback = callback;
    transfer.data = data;
    Core::Threads::ThreadHandle poller =
        Core::Threads::createThread(&CSimpleHTTPDownloader::pollingThread, &transfer, kPollingThreadPriority);
    if (poller)
    {
        transfer.done.wait();
        // Joined here, so the record on this stack outlives every use of it.
        Core::Threads::waitForThreadDone(poller);
        Core::Threads::releaseThreadHandle(poller);
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        --active_;
    }
    idle_.notify_all();
    // From here the body belongs to this call: it goes to the caller, or is freed when it is empty
    // or the caller passed no place for it.
    if (transfer.error) return kDownloadError;
    if (transfer.length > 0)
    {
        if (body)
            *body = transfer.body;
        else
            std::free(transfer.body);
        if (length) *length = transfer.length;
    }
    else
        std::free(transfer.body);
    return kDownloadOk;
}

int CSimpleHTTPDownloader::DownloadFromURLToFile(const HttpAddress& address, const char* destination,
                                                 DownloadCallback callback, void* data, std::string* savedAs)
{
    void* body = nullptr;
    long length = 0;
    if (DownloadFromURL(address, &body, &length, callback, data) != kDownloadOk) return kDownloadError;
    if (!body || length <= 0) return kDownloadOk;
    // The callback has already heard kDownloadFinished by now, so a failed save shows just in the
    // return value.
    const bool written = saveNewFile(destination, static_cast<const char*>(body), static_cast<size_t>(length), savedAs);
    std::free(body);
    return written ? kDownloadOk : kDownloadWriteError;
}

void CSimpleHTTPDownloader::shutDown()
{
    std::unique_lock<std::mutex> guard(lock_);
    shutDown_ = true;
    client_.shutDown();
    // Waiting releases lock_, which DownloadFromURL needs to lower active_.
    idle_.wait(guard, [this] { return active_ == 0; });
}

} // namespace Ombrin
