#pragma once
// FFTW's measured plans kept across processes: the planner's wisdom in a per-user cache file, so only
// the first process of a user (per machine and FFTW version) pays for measuring. Wisdom is FFTW's
// process-wide state, shared with every bundle and anything else using libfftw3f in the process.
// Main or set-up thread only, under the planner's lock.

#include <cstddef>
#include <string>

namespace Zh::Ipp
{

// The most we read from a wisdom file; ours hold a few KB, and a larger one is not ours.
constexpr size_t kMaxWisdomBytes = 1 << 20;

// $XDG_CACHE_HOME (when absolute) or $HOME/.cache, then "/Zuvo Holm/fftw3f.wisdom"; empty when
// neither is known.
std::string wisdomFilePath();

// Adds the file's wisdom to FFTW's. False for a missing, unreadable, oversized, non-regular or
// malformed file, which leaves FFTW's wisdom as it was.
bool importWisdomFile(const std::string& path);

// Writes all of FFTW's wisdom to the file through a temporary file and a rename, so a reader in another
// process sees the old file or the new one, never part of one. Makes the folder if needed.
bool exportWisdomFile(const std::string& path);

} // namespace Zh::Ipp
