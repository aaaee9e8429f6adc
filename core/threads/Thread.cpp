#include "core/threads/Thread.h"

#include "core/threads/ThreadEvent.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <sched.h>

namespace Core::Threads
{
namespace
{

// What a C-style handle points at. Stopping is cooperative: asynchronous cancellation would
// leave locks held and memory half-written.
struct ThreadRecord
{
    pthread_t thread{};
    ThreadFunction function = nullptr;
    void* argument = nullptr;
    std::atomic<bool> stop{false};
    std::atomic<bool> joined{false};
    ThreadEvent wake;
    void* result = nullptr;
};

thread_local ThreadRecord* tCurrent = nullptr;

// Linux refuses raised or lowered priorities for normal threads; the thread then runs at the
// default priority instead of failing to start.
void applyPriority(pthread_attr_t& attributes, int delta)
{
    int policy = SCHED_OTHER;
    pthread_attr_getschedpolicy(&attributes, &policy);
    int lowest = sched_get_priority_min(policy);
    int highest = sched_get_priority_max(policy);
    sched_param parameter{};
    pthread_attr_getschedparam(&attributes, &parameter);
    int wanted = parameter.sched_priority + delta;
    if (wanted < lowest || wanted > highest) return;
    parameter.sched_priority = wanted;
    pthread_attr_setschedparam(&attributes, &parameter);
}

void* runRecord(void* raw)
{
    auto* record = static_cast<ThreadRecord*>(raw);
    tCurrent = record;
    return record->function(record->argument);
}

} // namespace

thread_t::thread_t(std::function<void()> function, int flags) : function_(std::move(function)), flags_(flags)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    applyPriority(attributes, -1);
    // The gate keeps a self-deleting thread from finishing before the handle is stored.
    startGate_.lock();
    started_ = pthread_create(&handle_, &attributes, &thread_t::run, this) == 0;
    startGate_.unlock();
    pthread_attr_destroy(&attributes);
    // A self-deleting thread that failed to start stays with its creator, who may still hold
    // the pointer; deleting it here would leave that pointer dangling.
}

thread_t::~thread_t() = default;

void* thread_t::run(void* raw)
{
    auto* self = static_cast<thread_t*>(raw);
    self->startGate_.lock();
    self->startGate_.unlock();
    if (self->function_) self->function_();
    if (self->flags_ & kDeleteSelf)
    {
        // Nobody joins a self-deleting thread, so it must not linger as a zombie.
        pthread_detach(pthread_self());
        delete self;
    }
    return nullptr;
}

void thread_t::join()
{
    if (!started_ || pthread_equal(pthread_self(), handle_)) return;
    pthread_join(handle_, nullptr);
    started_ = false;
}

bool thread_t::joinable() const { return !pthread_equal(pthread_self(), handle_); }

ThreadHandle createThread(ThreadFunction function, void* argument, int priorityDelta)
{
    if (!function) return nullptr;
    auto* record = new ThreadRecord;
    record->function = function;
    record->argument = argument;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    applyPriority(attributes, priorityDelta);
    int error = pthread_create(&record->thread, &attributes, runRecord, record);
    pthread_attr_destroy(&attributes);
    if (error != 0)
    {
        delete record;
        return nullptr;
    }
    return record;
}

void killThread(ThreadHandle handle)
{
    auto* record = static_cast<ThreadRecord*>(handle);
    if (!record) return;
    record->stop.store(true);
    record->wake.trigger();
    waitForThreadDone(handle);
}

int waitForThreadDone(ThreadHandle handle)
{
    auto* record = static_cast<ThreadRecord*>(handle);
    if (!record) return EINVAL;
    if (pthread_equal(pthread_self(), record->thread)) return EDEADLK;
    bool expected = false;
    if (!record->joined.compare_exchange_strong(expected, true)) return 0;
    return pthread_join(record->thread, &record->result);
}

void releaseThreadHandle(ThreadHandle handle)
{
    auto* record = static_cast<ThreadRecord*>(handle);
    if (!record) return;
    // A handle released without a join must not leave a zombie behind.
    bool expected = false;
    if (record->joined.compare_exchange_strong(expected, true)) pthread_detach(record->thread);
    delete record;
}

void threadSleep(int milliseconds)
{
    if (milliseconds <= 0) return;
    if (ThreadRecord* record = tCurrent)
    {
        if (record->stop.load()) return;
        record->wake.waitFor(milliseconds);
        return;
    }
    timespec duration{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&duration, &duration) == -1 && errno == EINTR)
    {
    }
}

void threadAllowCancel() {}

bool threadShouldStop()
{
    ThreadRecord* record = tCurrent;
    return record && record->stop.load();
}

} // namespace Core::Threads
