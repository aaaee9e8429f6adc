#pragma once
// One GET over cpp-httplib under the update notifier's limits, which another thread can end.
// Nothing is followed (a redirect is an ordinary status), nothing is decompressed, and https
// peers are verified against the system's certificates (or the limits' own file).

#include "update/HttpAddress.h"
#include "update/NetworkLimits.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace httplib
{
class Client;
}

namespace Ombrin
{

class HttpTransfer
{
public:
    enum class Outcome
    {
        kComplete,  // the whole body was received
        kStopped,   // a handler ended it, or cancel()
        kFailed,    // no connection, a broken or malformed reply, a refused certificate
        kTimedOut,  // the whole transfer took longer than its limit
        kTooLarge   // the reply declared or sent more than the limit allows
    };

    // kUnknownLength: the reply declared no length (chunked, or read until the peer closes).
    static constexpr long long kUnknownLength = -1;

    struct Handlers
    {
        // Once the header is in: the status and the declared body length, checked against the
        // limits. False ends the transfer. May block (the wait is not counted as transfer time).
        std::function<bool(int status, long long length)> onHeader;
        // Each piece of the body; false ends the transfer.
        std::function<bool(const char* data, size_t size)> onData;
    };

    HttpTransfer();
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Runs the request on the calling thread (never the audio or GUI thread: it blocks on the
    // network for up to the limits' time-outs). The path is escaped here.
    Outcome get(const HttpAddress& address, const NetworkLimits& limits, const Handlers& handlers);

    // Any thread: ends a running get at its next read and makes later gets end at once, until
    // rearm(). Never blocks on the network.
    void cancel();
    // Owner's thread, while no get runs.
    void rearm() { cancelled_.store(false); }
    bool cancelled() const { return cancelled_.load(); }

    // The declared length when it is a plain decimal number within maxBody; kUnknownLength when
    // none was declared; false for anything else.
    static bool parseContentLength(const char* text, bool present, size_t maxBody, long long& length);

private:
    std::mutex clientLock_; // guards client_ against cancel()
    std::unique_ptr<httplib::Client> client_;
    std::atomic<bool> cancelled_{false};
};

} // namespace Ombrin
