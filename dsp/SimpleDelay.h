#pragma once
// The shell's latency-compensation delay: a stereo ring of fixed capacity, whole samples.

class CSimpleDelay
{
public:
    // Set-up thread: allocates both rings.
    explicit CSimpleDelay(int capacity);
    ~CSimpleDelay();
    CSimpleDelay(const CSimpleDelay&) = delete;
    CSimpleDelay& operator=(const CSimpleDelay&) = delete;

    // Any thread outside processing: clamps to 0 .. capacity, keeps the ring contents.
    void setDelay(int samples);
    int getDelay() const { return delay; }
    int getCapacity() const { return capacity; }
    // Audio thread: output = input of exactly delay samples earlier; works in place.
    void process(float* inLeft, float* inRight, float* outLeft, float* outRight, int n);
    // Audio thread: keeps the ring filled while its output is not needed.
    void process_no_output(float* inLeft, float* inRight, int n);

private:
    float* ringLeft;
    float* ringRight;
    int delay = 0;
    int position = 0;
    int capacity;
    // Cells past the capacity that are allocated but never reached.
    static constexpr int kRingSlack = 4;
};
