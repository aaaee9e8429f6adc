#pragma once
// Bounds on every request to the outside: no thread waits forever on a silent or endless server,
// and no reply is trusted with more memory than it may use.

#include <cstddef>
#include <string>

namespace Ombrin
{

struct NetworkLimits
{
    int connectTimeoutMs = 10000;
    // Longest silence while a reply is read.
    int readTimeoutMs = 20000;
    // The whole transfer, connect to last byte; the time an owner takes to let a body be
    // received is not counted.
    int transferTimeoutMs = 30 * 60 * 1000;
    size_t maxBodyBytes = size_t(512) << 20;
    // Certificates that https peers are checked against; empty: the system's store.
    std::string caCertificateFile;
};

// The check's reply is a few short lines.
constexpr size_t kMaxCheckReplyBytes = 64 * 1024;

} // namespace Ombrin
