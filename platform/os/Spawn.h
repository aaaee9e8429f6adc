#pragma once
// Starting helper programs by argument vector, never through a command shell.

#include <string>
#include <sys/types.h>
#include <vector>

namespace Platform::OS
{

// The full path of an executable named name on $PATH (a name with '/' is checked as it is);
// empty when there is none.
std::string findProgram(const char* name);

// Starts argv[0] (searched on $PATH unless it holds a '/') with exactly these arguments. The child
// reads /dev/null, keeps standard output and error (or writes its output into stdoutFd when it is
// >= 0), inherits no other descriptor and starts with default signal handling. -1 when it cannot start.
pid_t startProgram(const std::vector<std::string>& argv, int stdoutFd = -1);

// Runs argv and waits for it; its exit status, or -1 when it could not start or ended by a signal.
// The child's standard output goes into out when out is not null.
int runProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

// Starts argv without waiting for it. The child is reaped by a later call, so none lingers for
// long; no signal handler and no waiting thread are installed in the host's process.
bool startDetached(const std::vector<std::string>& argv);

// Reaps detached children that have ended; returns how many are still running.
int reapDetachedChildren();

} // namespace Platform::OS
