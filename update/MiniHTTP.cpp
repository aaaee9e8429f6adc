/*
 * Receives one reply into a heap buffer on a socket thread while the owner polls getFile. An
 * atomic state carries the handshake: forward steps are made by compare-and-swap, so a stop that
 * writes the failed state in between is not overwritten by progress. The header callback allocates
 * the buffer and may hold the transfer until the owner's proceed flag is set, the data callback
 * fills it, and the done state passes it to the owner. After a finished or failed transfer, init
 * must run before the next one can start.
 */
#include "update/MiniHTTP.h"

#include "core/text/Format.h"

#include <cstdlib>
#include <cstring>

namespace Ombrin
{
namespace
{

constexpr int kSocketThreadPriority = -2;
// How often the socket thread looks whether the owner has let the body come.
constexpr int kProceedPollMs = 10;
// A body of unknown length grows its buffer in steps of at least this.
constexpr size_t kGrowStep = 64 * 1024;

constexpr int kStatusNoContent = 204;

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

CMiniHTTP::~CMiniHTTP()
{
    shutDown();
    freeBody();
}

// The first caller to get the lock joins and clears the handle; a second one then finds null and
// returns.
void CMiniHTTP::joinThread()
{
    std::lock_guard<std::mutex> guard(threadLock_);
    if (!thread_) return;
    Core::Threads::waitForThreadDone(thread_);
    Core::Threads::releaseThreadHandle(thread_);
    thread_ = nullptr;
}

void CMiniHTTP::freeBody()
{
    std::free(body_);
    body_ = nullptr;
    bodyCapacity_ = 0;
}

void CMiniHTTP::init()
{
    // The old socket thread must be gone before the buffer it writes to is freed and the stop flag
    // is cleared.
    shutDown();
    freeBody();
    transfer_.rearm();
    received_.store(0);
    declared_.store(0);
    status_.store(0);
    state_.store(kStateIdle);
}

void CMiniHTTP::shutDown()
{
    // The state goes first: a socket thread waiting for the proceed flag watches the state, while
    // cancel() ends one that is reading.
    state_.store(kStateFailed);
    transfer_.cancel();
    joinThread();
}

int CMiniHTTP::getFile(const char* host, unsigned short port, void** body, long* length, bool proceed,
                       const char* path, bool secure)
{
    const int state = state_.load();
    switch (state)
    {
    case kStateIdle:
    {
        freeBody();
        received_.store(0);
        declared_.store(0);
        lengthKnown_ = false;
        if (!host || !path || !isValidHostName(host) || path[0] != '/' ||
            !Core::copyText(host_, sizeof host_, host) || !Core::copyText(path_, sizeof path_, path))
        {
            state_.store(kStateFailed);
            return kStateFailed;
        }
        port_ = port;
        secure_ = secure;
        proceed_.store(proceed);
        // A shutDown meanwhile wins: its state 0 stays.
        if (!advance(kStateIdle, kStateStarted)) return state_.load();
        // Held until the handle is stored, so a shutDown from another thread cannot miss a thread
        // that is just being created. A shutDown that came earlier has changed the state, and run
        // leaves at its first step.
        std::lock_guard<std::mutex> guard(threadLock_);
        thread_ = Core::Threads::createThread(&CMiniHTTP::threadHandler, this, kSocketThreadPriority);
        if (!thread_)
        {
            state_.store(kStateFailed);
            return kStateFailed;
        }
        return kStateStarted;
    }
    case kStateWaiting:
        proceed_.store(proceed);
        return kStateWaiting;
    case kStateDone:
        joinThread();
        if (body) *body = body_;
        if (length) *length = body_ ? static_cast<long>(received_.load()) : 0;
        // Dropping the pointer keeps a later freeBody from freeing what the caller now owns.
        body_ = nullptr;
        bodyCapacity_ = 0;
        return kStateDone;
    case kStateFailed:
    case kStateNoContent:
        joinThread();
        return state;
    default:
        return state;
    }
}

void* CMiniHTTP::threadHandler(void* self)
{
    static_cast<CMiniHTTP*>(self)->run();
    return nullptr;
}

void CMiniHTTP::run()
{
    if (!advance(kStateStarted, kStateConnecting)) return;
    HttpAddress address;
    address.secure = secure_;
    address.host = host_;
    address.port = port_;
    address.path = path_;
    HttpTransfer::Handlers handlers;
    handlers.onHeader = [this](int status, long long length) { return onHeader(status, length); };
    handlers.onData = [this](const char* data, size_t size) { return onData(data, size); };
    HttpTransfer::Outcome outcome = transfer_.get(address, limits_, handlers);

    // The 204 answer made onHeader end the transfer, so the outcome reads as stopped; leaving here
    // keeps it from being turned into a failure.
    if (state_.load() == kStateNoContent) return;
    // A declared length must arrive whole; a short body is a failure, never a success.
    const bool whole = !lengthKnown_ || received_.load() == declared_.load();
    if (outcome == HttpTransfer::Outcome::kComplete && whole && body_)
    {
        body_[received_.load()] = 0;
        // Fails when a stop came meanwhile; the buffer then stays with the object until freeBody.
        if (advance(kStateReceiving, kStateDone)) return;
    }
    state_.store(kStateFailed);
}

bool CMiniHTTP::onHeader(int status, long long length)
{
    status_.store(status);
    if (status == kStatusNoContent)
    {
        advance(kStateConnecting, kStateNoContent);
        return false;
    }
    if (!isSuccessStatus(status)) return false;
    lengthKnown_ = length != HttpTransfer::kUnknownLength;
    // One byte more than declared, for the terminator: a length of 0 still gets a buffer of 1
    // byte, so an empty body can end as done.
    const size_t capacity = lengthKnown_ ? static_cast<size_t>(length) + 1 : kGrowStep;
    body_ = static_cast<char*>(std::malloc(capacity));
    if (!body_) return false;
    bodyCapacity_ = capacity;
    body_[0] = 0;
    declared_.store(lengthKnown_ ? static_cast<size_t>(length) : 0);

    if (!proceed_.load())
    {
        if (!advance(kStateConnecting, kStateWaiting)) return false;
        while (!proceed_.load())
        {
            if (state_.load() != kStateWaiting) return false;
            Core::Threads::threadSleep(kProceedPollMs);
        }
        return advance(kStateWaiting, kStateReceiving);
    }
    return advance(kStateConnecting, kStateReceiving);
}

bool CMiniHTTP::onData(const char* data, size_t size)
{
    if (state_.load() != kStateReceiving) return false;
    const size_t have = received_.load();
    // One byte always stays free for the terminator.
    if (size >= bodyCapacity_ - have)
    {
        if (lengthKnown_) return false; // more than declared
        // The buffer at least doubles, up to the limit plus the terminator. With a capacity of
        // 65536, 60000 bytes used and 10000 arriving, it grows to 131072.
        size_t wanted = bodyCapacity_ + (size > kGrowStep ? size : kGrowStep);
        if (wanted < bodyCapacity_ * 2) wanted = bodyCapacity_ * 2;
        if (wanted > limits_.maxBodyBytes + 1) wanted = limits_.maxBodyBytes + 1;
        if (size >= wanted - have) return false;
        char* grown = static_cast<char*>(std::realloc(body_, wanted));
        if (!grown) return false;
        body_ = grown;
        bodyCapacity_ = wanted;
    }
    std::memcpy(body_ + have, data, size);
    received_.store(have + size);
    return true;
}

} // namespace Ombrin
