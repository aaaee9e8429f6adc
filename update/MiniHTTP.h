#pragma once
// A minimal HTTP client for one GET at a time: its socket thread receives the reply while the
// owner polls the state. The body is received whole into memory, within the limits.

#include "update/HttpAddress.h"
#include "update/HttpTransfer.h"
#include "update/NetworkLimits.h"

#include "core/threads/Thread.h"

#include <atomic>
#include <mutex>

namespace Ombrin
{

class CMiniHTTP
{
public:
    enum State : int
    {
        kStateFailed = 0,      // failed or stopped
        kStateIdle = 1,        // the next getFile starts a transfer
        kStateStarted = 2,     // socket thread created
        kStateConnecting = 3,  // resolving, connecting, sending, reading the header
        kStateSending = 4,     // not reported separately: the HTTP library does 3 to 5 in one go
        kStateHeader = 5,
        kStateNoContent = 6,   // answer 204
        kStateWaiting = 7,     // header complete; waits until the owner sets the proceed flag
        kStateReceiving = 8,
        kStateDone = 9
    };

    CMiniHTTP() = default;
    ~CMiniHTTP();
    CMiniHTTP(const CMiniHTTP&) = delete;
    CMiniHTTP& operator=(const CMiniHTTP&) = delete;

    // Stops a running transfer and joins its thread, frees what it left, state 1. Owner's thread.
    void init();

    // Polled by the owner's thread; returns the state. In state 1 starts a transfer (a host or
    // path that does not fit its field, or a bad host, fails: state 0); in 7 stores the proceed
    // flag; in 9 hands out the body once (a malloc'd buffer with a zero byte after it, freed by
    // the caller with free) and a null body afterwards; in 0 joins the socket thread.
    int getFile(const char* host, unsigned short port, void** body, long* length, bool proceed,
                const char* path, bool secure = false);

    // Any thread: ends a transfer (state 0) and waits for the socket thread.
    void shutDown();

    // Owner's thread, before a transfer.
    void setLimits(const NetworkLimits& limits) { limits_ = limits; }
    const NetworkLimits& limits() const { return limits_; }

    int getState() const { return state_.load(); }
    int getStatus() const { return status_.load(); }
    // For progress: bytes so far, and the declared length (0 when none was declared).
    long getReceived() const { return static_cast<long>(received_.load()); }
    long getCapacity() const { return static_cast<long>(declared_.load()); }

private:
    static void* threadHandler(void* self);
    void run();
    bool onHeader(int status, long long length);
    bool onData(const char* data, size_t size);
    void joinThread();
    void freeBody();
    // Moves from one state to another unless somebody changed it meanwhile (a stop).
    bool advance(int from, int to) { return state_.compare_exchange_strong(from, to); }

    std::mutex threadLock_; // guards thread_ (owner and shutDown may both join)
    Core::Threads::ThreadHandle thread_ = nullptr;
    std::atomic<int> status_{0};
    std::atomic<bool> proceed_{false};
    std::atomic<int> state_{kStateIdle};
    char* body_ = nullptr; // socket thread's until state 9, then the owner's
    std::atomic<size_t> received_{0};
    std::atomic<size_t> declared_{0};
    size_t bodyCapacity_ = 0;
    bool lengthKnown_ = false;
    char path_[kPathFieldSize] = {};
    char host_[kHostFieldSize] = {};
    unsigned short port_ = kHttpPort;
    bool secure_ = false;
    NetworkLimits limits_;
    HttpTransfer transfer_;
};

} // namespace Ombrin
