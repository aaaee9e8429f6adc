/*
 * Gathers samples into a linear input buffer and publishes a copy whenever it is full. Three slots
 * rotate between writer, mailbox and reader; the mailbox value holds a slot number in its low two
 * bits and the unread mark as 4. If the reader is slow, a newer snapshot replaces the unread one.
 */
#include "effects/equalizer/SpectrumFeed.h"

#include <algorithm>
#include <cstring>

CSpectrumFeed::CSpectrumFeed()
{
    setFFTSize(kDefaultSize);
}

bool CSpectrumFeed::setFFTSize(long n)
{
    // The bit test accepts powers of two: 2048 & 2047 is 0, but 1536 & 1535 is 1024.
    if (n < 2 || n > 65536 || (n & (n - 1)) != 0) return false;
    size_ = n;
    // The first call has no trigger yet and takes the full size; later calls keep the chosen one,
    // cut to the new size.
    trigger_ = std::min(trigger_ > 0 ? trigger_ : n, n);
    fill_ = 0;
    input_ = std::make_unique<float[]>(static_cast<size_t>(n));
    for (auto& slot : slots_)
        slot = std::make_unique<float[]>(static_cast<size_t>(n));
    back_ = 0;
    front_ = 1;
    middle_.store(2, std::memory_order_relaxed);
    return true;
}

void CSpectrumFeed::setFFTTriggerSamples(long k)
{
    if (k >= 1) trigger_ = std::min(k, size_);
}

void CSpectrumFeed::copyData(const float* samples, long count)
{
    if (!samples) return;
    while (count > 0)
    {
        const long take = std::min(count, size_ - fill_);
        std::memcpy(&input_[fill_], samples, sizeof(float) * static_cast<size_t>(take));
        fill_ += take;
        samples += take;
        count -= take;
        if (fill_ == size_) publish();
    }
}

void CSpectrumFeed::copyData(const float* left, const float* right, long count)
{
    if (!left || !right) return;
    for (long i = 0; i < count; ++i)
    {
        const float mono = 0.5f * (left[i] + right[i]);
        copyData(&mono, 1);
    }
}

void CSpectrumFeed::publish()
{
    std::memcpy(slots_[back_].get(), input_.get(), sizeof(float) * static_cast<size_t>(size_));
    // From the initial state, back 0 and middle 2, this leaves 4 in the mailbox and slot 2 to
    // write next.
    back_ = middle_.exchange(back_ | kNewData, std::memory_order_acq_rel) & 3;
    published_.fetch_add(1, std::memory_order_relaxed);
    // Overlapping transforms keep the newest size - trigger samples.
    const long keep = size_ - trigger_;
    if (keep > 0) std::memmove(input_.get(), &input_[trigger_], sizeof(float) * static_cast<size_t>(keep));
    // With size 2048 and trigger 512, 1536 samples stay and the next 512 complete a transform.
    fill_ = keep;
}

// Swapping in front_ without the mark makes the mailbox read as empty. A null out still consumes
// the snapshot.
bool CSpectrumFeed::takeSnapshot(float* out)
{
    if (!(middle_.load(std::memory_order_acquire) & kNewData)) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & 3;
    if (out) std::memcpy(out, slots_[front_].get(), sizeof(float) * static_cast<size_t>(size_));
    return true;
}
