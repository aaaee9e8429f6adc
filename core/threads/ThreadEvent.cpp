/*
 * Lets a thread sleep until another raises a flag, using a pthread mutex and condition kept in a
 * heap block. The flag, not the wake-up, carries the message, so a trigger that comes before the
 * wait is not lost. With autoReset the waiter that sees the flag consumes it; otherwise it stays
 * up until reset.
 */
#include "core/threads/ThreadEvent.h"

#include <cerrno>
#include <ctime>

namespace Core::Threads
{

struct ThreadEvent::Block
{
    pthread_mutex_t mutex;
    pthread_mutexattr_t attributes;
    pthread_cond_t condition;
};

ThreadEvent::ThreadEvent() : block_(new Block{})
{
    pthread_mutexattr_init(&block_->attributes);
    pthread_mutexattr_settype(&block_->attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&block_->mutex, &block_->attributes);
    pthread_condattr_t conditionAttributes;
    pthread_condattr_init(&conditionAttributes);
    // waitFor takes its deadline from CLOCK_MONOTONIC, so the condition must measure by the same
    // clock.
    pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
    pthread_cond_init(&block_->condition, &conditionAttributes);
    pthread_condattr_destroy(&conditionAttributes);
}

// No thread may still be waiting here: the mutex and condition go away with the block.
ThreadEvent::~ThreadEvent()
{
    pthread_cond_destroy(&block_->condition);
    pthread_mutex_destroy(&block_->mutex);
    pthread_mutexattr_destroy(&block_->attributes);
    delete block_;
}

void ThreadEvent::trigger()
{
    pthread_mutex_lock(&block_->mutex);
    signaled = 1;
    pthread_cond_signal(&block_->condition);
    pthread_mutex_unlock(&block_->mutex);
}

void ThreadEvent::set()
{
    pthread_mutex_lock(&block_->mutex);
    signaled = 1;
    pthread_mutex_unlock(&block_->mutex);
}

void ThreadEvent::reset()
{
    pthread_mutex_lock(&block_->mutex);
    signaled = 0;
    pthread_mutex_unlock(&block_->mutex);
}

void ThreadEvent::wait()
{
    pthread_mutex_lock(&block_->mutex);
    while (!signaled) pthread_cond_wait(&block_->condition, &block_->mutex);
    if (autoReset) signaled = 0;
    pthread_mutex_unlock(&block_->mutex);
}

bool ThreadEvent::waitFor(int milliseconds)
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    if (milliseconds < 0) milliseconds = 0;
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L)
    {
        // A timespec needs tv_nsec below one second: 0.7 s plus 1500 ms gives 1 s and 1200000000
        // ns, carried to 2 s and 200000000 ns.
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    pthread_mutex_lock(&block_->mutex);
    int result = 0;
    // The deadline is absolute, so a spurious wake-up resumes the wait without lengthening it.
    while (!signaled && result != ETIMEDOUT)
        result = pthread_cond_timedwait(&block_->condition, &block_->mutex, &deadline);
    bool seen = signaled != 0;
    if (seen && autoReset) signaled = 0;
    pthread_mutex_unlock(&block_->mutex);
    return seen;
}

} // namespace Core::Threads
