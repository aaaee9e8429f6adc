/*
 * Runs one blocking GET and decides how it ended. The calling thread sits inside the library while
 * two callbacks check the header and body against the limits and pass them to the owner's
 * handlers, and a watchdog thread stops the client when the total time is used up. A callback that
 * ends the transfer records its reason in a shared outcome first, because the library just reports
 * a cancelled request. The client pointer is shared with cancel() under one lock, and a
 * cancellation holds for later transfers until the owner rearms.
 */
#include "update/HttpTransfer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>

namespace Ombrin
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kMsPerSecond = 1000;
constexpr int kUsPerMs = 1000;
// How often the watchdog looks at the transfer's clock. Header lines without end never reach
// our handlers, so the clock is also kept from outside.
constexpr auto kWatchdogStep = std::chrono::milliseconds(20);

std::string baseAddress(const HttpAddress& address)
{
    return std::string(address.secure ? "https://" : "http://") + address.host + ":" +
           std::to_string(address.port);
}

// Splits milliseconds into the seconds and microseconds the library takes: 1500 becomes 1 and
// 500000. Zero or less is raised to 1 ms.
template <class Setter> void applyTimeout(int milliseconds, Setter setter)
{
    if (milliseconds < 1) milliseconds = 1;
    setter(time_t(milliseconds / kMsPerSecond), time_t((milliseconds % kMsPerSecond) * kUsPerMs));
}

} // namespace

HttpTransfer::HttpTransfer() = default;
HttpTransfer::~HttpTransfer() = default;

bool HttpTransfer::parseContentLength(const char* text, bool present, size_t maxBody, long long& length)
{
    if (!present)
    {
        length = kUnknownLength;
        return true;
    }
    if (!text || !*text) return false;
    unsigned long long value = 0;
    // The limit is tested after each digit, so a long run of digits stops as soon as it passes the
    // limit: with 65536 allowed, "70000" is refused at its fifth digit. Signs, blanks and lists
    // such as "5, 5" fail the digit test.
    for (const char* p = text; *p; ++p)
    {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + unsigned(*p - '0');
        if (value > maxBody) return false;
    }
    length = static_cast<long long>(value);
    return true;
}

HttpTransfer::Outcome HttpTransfer::get(const HttpAddress& address, const NetworkLimits& limits,
                                        const Handlers& handlers)
{
    if (!isValidHostName(address.host) || address.path.empty() || address.path[0] != '/')
        return Outcome::kFailed;
    auto client = std::make_unique<httplib::Client>(baseAddress(address));
    if (!client->is_valid()) return Outcome::kFailed;
    applyTimeout(limits.connectTimeoutMs, [&](time_t s, time_t us) { client->set_connection_timeout(s, us); });
    applyTimeout(limits.readTimeoutMs, [&](time_t s, time_t us) { client->set_read_timeout(s, us); });
    applyTimeout(limits.readTimeoutMs, [&](time_t s, time_t us) { client->set_write_timeout(s, us); });
    client->set_keep_alive(false);
    client->set_follow_location(false);
    // The path goes through escapePath before the call, so the library must not escape it again.
    client->set_url_encode(false);
    client->set_decompress(false);
    if (address.secure)
    {
        client->enable_server_certificate_verification(true);
        if (!limits.caCertificateFile.empty()) client->set_ca_cert_path(limits.caCertificateFile);
    }
    {
        std::lock_guard<std::mutex> guard(clientLock_);
        // Tested under the lock that cancel() takes after setting the flag: either the flag is
        // seen here, or cancel() finds the stored client and stops it.
        if (cancelled_.load()) return Outcome::kStopped;
        client_ = std::move(client);
    }

    Outcome ending = Outcome::kComplete;
    const Clock::time_point start = Clock::now();
    // Time an owner takes in onHeader is not transfer time.
    std::atomic<Clock::rep> paused{0};
    std::atomic<bool> pausing{false};
    // Elapsed time less the wait in onHeader: 50 s after the start, with 40 s spent in the
    // handler, counts as 10 s.
    const auto overTime = [&] {
        if (pausing.load()) return false;
        return Clock::now() - start - Clock::duration(paused.load()) > std::chrono::milliseconds(limits.transferTimeoutMs);
    };

    std::mutex watchLock;
    std::condition_variable watchWake;
    bool finished = false;
    std::atomic<bool> expired{false};
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> guard(watchLock);
        while (!finished)
        {
            watchWake.wait_for(guard, kWatchdogStep);
            if (!finished && overTime())
            {
                // Set before the stop, so that get, woken by the broken connection, finds the
                // reason after the join and reports a time-out.
                expired.store(true);
                std::lock_guard<std::mutex> clientGuard(clientLock_);
                if (client_) client_->stop();
                return;
            }
        }
    });
    size_t received = 0;

    auto onResponse = [&](const httplib::Response& response) {
        long long length = kUnknownLength;
        if (!parseContentLength(response.get_header_value("Content-Length").c_str(),
                                response.has_header("Content-Length"), limits.maxBodyBytes, length))
        {
            ending = Outcome::kTooLarge;
            return false;
        }
        if (cancelled_.load() || overTime())
        {
            ending = cancelled_.load() ? Outcome::kStopped : Outcome::kTimedOut;
            return false;
        }
        const Clock::time_point before = Clock::now();
        pausing.store(true);
        bool carryOn = !handlers.onHeader || handlers.onHeader(response.status, length);
        // The wait is added before the pause flag drops; the other way round the watchdog could
        // count it as transfer time and stop the client.
        paused.fetch_add((Clock::now() - before).count());
        pausing.store(false);
        if (!carryOn || cancelled_.load())
        {
            ending = Outcome::kStopped;
            return false;
        }
        return true;
    };
    auto onContent = [&](const char* data, size_t size) {
        if (cancelled_.load())
        {
            ending = Outcome::kStopped;
            return false;
        }
        if (overTime())
        {
            ending = Outcome::kTimedOut;
            return false;
        }
        // received stays within the limit, so this subtraction cannot wrap.
        if (size > limits.maxBodyBytes - received)
        {
            ending = Outcome::kTooLarge;
            return false;
        }
        received += size;
        if (handlers.onData && !handlers.onData(data, size))
        {
            ending = Outcome::kStopped;
            return false;
        }
        return true;
    };

    httplib::Result result = client_->Get(escapePath(address.path).c_str(), httplib::Headers{}, onResponse, onContent);
    {
        // Set under the lock the watchdog tests it with. The join below must come before client_
        // is reset and before the locals the watchdog captured go out of scope.
        std::lock_guard<std::mutex> guard(watchLock);
        finished = true;
    }
    watchWake.notify_all();
    watchdog.join();
    {
        std::lock_guard<std::mutex> guard(clientLock_);
        client_.reset();
    }
    // The watchdog's stop shows up as an error of the request, so expiry is looked at first, then
    // a callback's reason, then the library's own error, which a cancel() may have caused.
    if (expired.load()) return Outcome::kTimedOut;
    if (ending != Outcome::kComplete) return ending;
    if (!result || result.error() != httplib::Error::Success) return cancelled_.load() ? Outcome::kStopped : Outcome::kFailed;
    if (overTime()) return Outcome::kTimedOut;
    return Outcome::kComplete;
}

void HttpTransfer::cancel()
{
    cancelled_.store(true);
    std::lock_guard<std::mutex> guard(clientLock_);
    if (client_) client_->stop();
}

} // namespace Ombrin
