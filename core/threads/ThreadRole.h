#pragma once
// Debug-build checks that a host reaches each adapter entry point on the thread its contract names.
// The adapters mark the threads a host calls them on: the factory, initialize and the editor's open mark
// the host's main thread; every process call marks the thread that runs it as an audio thread, and so does
// activation where MIDI may come first (VST 2.4 resume, Audio Unit Initialize), for hosts that run
// everything on one thread. The audio mark follows process rather than being fixed once: hosts move
// processing to another thread between activations, spread it over a pool, and some process before they
// activate or never activate at all. One thread may carry both marks, and a thread with no mark has not met
// an adapter yet, so a check fails only where a thread's own marks contradict the contract: a thread that
// only ever processed asking for the state or closing the editor, a thread the host only used for its
// interface handing over a block's MIDI. A mark is a bit in a thread_local word and a check one compare;
// release builds (NDEBUG) compile marks and checks to nothing, so they never reach the audio output.

#include <cstdio>
#include <cstdlib>

namespace Core::Threads
{
enum ThreadRole : unsigned
{
    kMainThreadRole = 1u << 0,
    kAudioThreadRole = 1u << 1
};

namespace Detail
{
inline thread_local unsigned tThreadRoles = 0;
} // namespace Detail

// Any thread; never allocates, locks or blocks.
inline void markThreadRole(ThreadRole role) noexcept
{
    Detail::tThreadRoles |= role;
}

// Any thread: true when this thread carries the role. A thread with no mark yet takes the role and
// passes: the first call a host makes on a thread shows what the thread is for.
inline bool claimThreadRole(ThreadRole role) noexcept
{
    if (Detail::tThreadRoles == 0) Detail::tThreadRoles = role;
    return (Detail::tThreadRoles & role) != 0;
}

[[noreturn]] inline void threadRoleViolated(const char* expected, const char* file, int line) noexcept
{
    std::fprintf(stderr, "%s:%d: called off the host's %s thread\n", file, line, expected);
    std::abort();
}
} // namespace Core::Threads

#if !defined(NDEBUG)
#define ZH_MARK_MAIN_THREAD() ::Core::Threads::markThreadRole(::Core::Threads::kMainThreadRole)
#define ZH_MARK_AUDIO_THREAD() ::Core::Threads::markThreadRole(::Core::Threads::kAudioThreadRole)
#define ZH_ASSERT_MAIN_THREAD()                                                                          \
    (::Core::Threads::claimThreadRole(::Core::Threads::kMainThreadRole)                                  \
         ? (void)0                                                                                       \
         : ::Core::Threads::threadRoleViolated("main", __FILE__, __LINE__))
#define ZH_ASSERT_AUDIO_THREAD()                                                                         \
    (::Core::Threads::claimThreadRole(::Core::Threads::kAudioThreadRole)                                 \
         ? (void)0                                                                                       \
         : ::Core::Threads::threadRoleViolated("audio", __FILE__, __LINE__))
#else
#define ZH_MARK_MAIN_THREAD() ((void)0)
#define ZH_MARK_AUDIO_THREAD() ((void)0)
#define ZH_ASSERT_MAIN_THREAD() ((void)0)
#define ZH_ASSERT_AUDIO_THREAD() ((void)0)
#endif
