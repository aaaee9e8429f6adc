#pragma once
// Threads of the framework: a thread object that runs a function, and C-style handles.

#include <atomic>
#include <functional>
#include <mutex>
#include <pthread.h>

namespace Core::Threads
{

class thread_t
{
public:
    enum Flags
    {
        kDeleteSelf = 1 // the thread deletes its thread_t when the function has returned
    };

    // Starts the thread at once, one step below the default priority.
    thread_t(std::function<void()> function, int flags = 0);
    ~thread_t();
    thread_t(const thread_t&) = delete;
    thread_t& operator=(const thread_t&) = delete;

    // Returns at once when called on the thread itself.
    void join();
    bool joinable() const;
    bool started() const { return started_; }

private:
    static void* run(void* self);

    pthread_t handle_{};
    std::function<void()> function_;
    int flags_;
    bool started_ = false;
    std::mutex startGate_;
};

using ThreadFunction = void* (*)(void*);
using ThreadHandle = void*;

// Starts a joinable thread at the default priority plus delta (a refused priority is ignored);
// null when no thread could be started.
ThreadHandle createThread(ThreadFunction function, void* argument, int priorityDelta);
// Asks the thread to stop (see threadShouldStop), wakes it from threadSleep and joins it.
void killThread(ThreadHandle handle);
// Joins the thread; the join result is returned.
int waitForThreadDone(ThreadHandle handle);
// Frees what the handle holds; call once after waitForThreadDone or killThread.
void releaseThreadHandle(ThreadHandle handle);
// Sleeps the calling thread; returns early when the thread is asked to stop.
void threadSleep(int milliseconds);
// Kept for the callers that announce themselves as stoppable; stopping is always cooperative.
void threadAllowCancel();
// True once killThread has been called for the calling thread (false on other threads).
bool threadShouldStop();

} // namespace Core::Threads
