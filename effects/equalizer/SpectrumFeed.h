#pragma once
// The audio side of the equalizer's spectrum analyser: collects the effect's mono output until one
// transform's worth is there and publishes it as a snapshot the GUI thread takes when it redraws.
// Three buffers change hands by one atomic exchange, so the audio thread never waits and the GUI never
// reads a snapshot that is being written.

#include <atomic>
#include <memory>

class CSpectrumFeed
{
public:
    static constexpr long kDefaultSize = 2048;

    CSpectrumFeed();
    CSpectrumFeed(const CSpectrumFeed&) = delete;
    CSpectrumFeed& operator=(const CSpectrumFeed&) = delete;

    // Main thread, not while the audio thread feeds: a power of two from 2 to 65536; false otherwise.
    bool setFFTSize(long n);
    long getFFTSize() const { return size_; }
    // Main thread: new samples between two snapshots, at most the transform size.
    void setFFTTriggerSamples(long k);
    long getFFTTriggerSamples() const { return trigger_; }

    // Audio thread: no allocation, no lock.
    void copyData(const float* samples, long count);
    // Audio thread: the average of two channels.
    void copyData(const float* left, const float* right, long count);

    // GUI thread: copies the newest unread snapshot of getFFTSize() samples; false when none is new.
    bool takeSnapshot(float* out);
    long getSnapshotCount() const { return published_.load(std::memory_order_relaxed); }

private:
    void publish();

    static constexpr int kNewData = 4;
    long size_ = 0;
    long trigger_ = 0;
    long fill_ = 0;
    std::unique_ptr<float[]> input_;
    std::unique_ptr<float[]> slots_[3];
    int back_ = 0;  // the audio thread's slot
    int front_ = 1; // the GUI thread's slot
    std::atomic<int> middle_{2};
    std::atomic<long> published_{0};
};
