#pragma once
// A hand-shake between two threads: one triggers, the other waits.

#include <pthread.h>

namespace Core::Threads
{

class ThreadEvent
{
public:
    ThreadEvent();
    virtual ~ThreadEvent();
    ThreadEvent(const ThreadEvent&) = delete;
    ThreadEvent& operator=(const ThreadEvent&) = delete;

    // Sets the flag and wakes one waiting thread.
    void trigger();
    // Sets the flag without waking anybody.
    void set();
    void reset();
    // Blocks until the flag is set; clears it on leaving when autoReset is true.
    void wait();
    // As wait, but gives up after the given milliseconds; true when the flag was seen.
    bool waitFor(int milliseconds);

private:
    struct Block;
    Block* block_;

public:
    unsigned char signaled = 0;
    unsigned char autoReset = 0;
};

} // namespace Core::Threads
