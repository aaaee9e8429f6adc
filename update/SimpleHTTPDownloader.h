#pragma once
// Fetches one installer over HTTP or HTTPS into memory and then into a file, reporting progress
// through the owner's callback. The caller blocks until the transfer has ended.

#include "update/HttpAddress.h"
#include "update/MiniHTTP.h"
#include "update/NetworkLimits.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace Ombrin
{

// The owner's callback: (data, kind, unused, value, unused). Runs on the downloader's polling
// thread, never on the GUI or audio thread.
using DownloadCallback = int (*)(void* data, int kind, int unused, float value, void* unusedData);

enum DownloadEvent : int
{
    kDownloadProgress = 1,       // value: fraction received, 0 to 1 (0 while the length is unknown)
    kDownloadFinished = 2,       // value 1; comes before the body is written to its file
    kDownloadHeaderReceived = 3, // a result of 1 lets the body come
    kDownloadFailed = 4
};

enum DownloadResult : int
{
    kDownloadOk = 0,
    kDownloadError = 1,
    kDownloadWriteError = 2
};

class CSimpleHTTPDownloader
{
public:
    CSimpleHTTPDownloader() = default;
    virtual ~CSimpleHTTPDownloader();
    CSimpleHTTPDownloader(const CSimpleHTTPDownloader&) = delete;
    CSimpleHTTPDownloader& operator=(const CSimpleHTTPDownloader&) = delete;

    // 0 and the body (malloc'd, freed by the caller with free; null when empty), or 1. Blocks
    // the calling thread (a worker of the owner's, never the GUI thread) until the transfer ends.
    int DownloadFromURL(const HttpAddress& address, void** body, long* length, DownloadCallback callback,
                        void* data);
    // As DownloadFromURL, then the body goes to a new file next to destination (see
    // DownloadFile.h): 0 (also for an empty body, which writes nothing), 1, or 2 when it could not
    // be written. savedAs, when given, receives the file's final path.
    int DownloadFromURLToFile(const HttpAddress& address, const char* destination, DownloadCallback callback,
                              void* data, std::string* savedAs = nullptr);

    // Any thread: ends the running transfer and waits until every caller has returned; later
    // downloads fail at once.
    void shutDown();

    // Before the first download.
    void setLimits(const NetworkLimits& limits) { limits_ = limits; }

private:
    struct Transfer;
    static void* pollingThread(void* record);

    std::mutex lock_; // guards active_ and shutDown_
    std::condition_variable idle_;
    int active_ = 0;
    bool shutDown_ = false;
    NetworkLimits limits_;
    CMiniHTTP client_;
};

} // namespace Ombrin
