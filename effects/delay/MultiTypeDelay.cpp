/*
 * Runs a stereo feedback delay in eight layouts, all carved out of one shared float buffer, and
 * outputs only the delayed signal. The setters turn times, patterns and cut-offs into sample
 * lengths and coefficients; processAudio then cuts a block into pieces that fit the scratch
 * buffers, and processChunk places the rings for the current type. Six layouts run
 * processDelayLine once or twice, while the stereo ping-pong and the pattern type run both
 * channels together in runTwinRings. The write positions, filter records and reducers are shared
 * by the layouts, so positions are wrapped again whenever a chunk starts.
 */
#include "effects/delay/MultiTypeDelay.h"
#include "dsp/BlockPieces.h"
#include "dsp/SampleRates.h"

#include "dsp/AntiDenormal.h"
#include "dsp/BeatTime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace DSP
{
namespace DELAY
{
namespace
{
// Largest magnitude that runTwinRings still counts as silent when it stores a sample in a ring.
constexpr float kSilence = 1e-10f;
// Layout 6 starts its second ring this many cells past the end of the first.
constexpr long kRingGap = 10;
// Cells past the rings' reach that a reset clears as well.
constexpr long kReachSlack = 2;
// Cells the buffer holds beyond four of the longest delays: room for the gap and the slack.
constexpr long kCapacitySlack = 100;

// The order matches kPatterns, so one index selects both name and taps; the closing null lets a
// reader walk the list without a count.
constexpr const char* kPatternTexts[CMultiTypeDelay::kNumPatterns + 1] = {
    "1-3", "2-3",     "2-5",     "3-4",     "3-5",     "3-6",  "4-5",
    "7-8", "2-2+1ms", "3-3+1ms", "4-4+1ms", "5-5+1ms", nullptr};

// Pattern taps in units: (A, B) and whether B carries the extra millisecond.
struct PatternTaps
{
    int a, b;
    bool plusMs;
};
// With a clamped unit of 1000 samples at 44100 Hz, row 3 gives taps of 3000 and 4000, and row 8
// gives 2000 and 2044, the extra millisecond being cut to 44 samples. No multiplier may exceed 8,
// because setDelayPattern limits the unit to an eighth of the longest delay.
constexpr PatternTaps kPatterns[CMultiTypeDelay::kNumPatterns] = {
    {1, 3, false}, {2, 3, false}, {2, 5, false}, {3, 4, false}, {3, 5, false}, {3, 6, false},
    {4, 5, false}, {7, 8, false}, {2, 2, true},  {3, 3, true},  {4, 4, true},  {5, 5, true}};

// One direct-form-I step of a biquad's first channel.
inline float biquad(Filter::CEQFilter& f, float x, float denormal)
{
    // The state holds the last two inputs in s[0] and s[1] and the last two outputs in s[2] and
    // s[3]. The older slot of a pair is filled first, or its value would be lost. The tiny added
    // constant keeps a decaying tail out of denormal numbers.
    float* s = f.state0;
    const float y = f.c0 * x + f.c1 * s[0] + f.c2 * s[1] - f.c3 * s[2] - f.c4 * s[3] + denormal;
    s[1] = s[0];
    s[0] = x;
    s[3] = s[2];
    s[2] = y;
    return y;
}

// Ghost Q's share of the peak gain near the ends of the range.
inline float peakScale(float f)
{
    // Fades in linearly from 10 Hz to 100 Hz, so 55 Hz gets half the gain; above 18000 Hz it falls
    // again, reaching nearly zero at 22050 Hz.
    if (f < 100.0f) return (f - 10.0f) / 90.0f;
    if (f > 18000.0f) return 1.0f - (f - 18000.0f) / 4051.0f;
    return 1.0f;
}

// NaN fails the comparison and infinity exceeds the bound, so both count as not finite.
inline bool finite(float v)
{
    return std::fabs(v) <= 3.0e38f;
}

// A new zeroed buffer, or null when the memory is not there.
MEMORY::CFloatBuffer* makeBuffer(long n)
{
    auto* fresh = new (std::nothrow) MEMORY::CFloatBuffer(n);
    // The object can exist while its sample memory does not; it is then released through its
    // reference count and reported as a plain failure.
    if (fresh && !fresh->getData())
    {
        fresh->releaseRef();
        fresh = nullptr;
    }
    return fresh;
}
} // namespace

// Clears the running state only. The coefficients stay, so the cut-offs survive a type change or a
// reset.
void FilterRecord::clear()
{
    lowPassState[0] = lowPassState[1] = 0.0f;
    highPassState[0] = highPassState[1] = 0.0f;
}

// The cell at the write position was stored one ring length ago, so reading it before overwriting
// it makes the delay equal to the length: 4410 cells at 44100 Hz give 100 ms. Input and feedback
// are filtered and reduced before they are stored, so the first echo is already coloured and later
// ones are coloured again. A null input means silence, leaving only the feedback.
void processDelayLine(delayline_t& line, const float* in, float* out, long n)
{
    float* ring = line.ring;
    const int length = *line.length;
    int w = *line.writeIndex;
    const float fb = *line.feedback;
    FilterRecord& r = *line.filters;
    float lp = r.lowPassState[0];
    float hp = r.highPassState[0];
    const float lpc = r.lowPassCoefficient;
    const float hpc = r.highPassCoefficient;
    for (long i = 0; i < n; ++i)
    {
        // Read before writing: the output may be the input's own channel.
        const float input = in ? in[i] : 0.0f;
        const float y = ring[w];
        // The vibrato sits on the output only; the feedback uses the unmodulated sample, so pitch
        // wobble does not build up from repeat to repeat.
        out[i] = line.vibrato->processSample(y);
        float x = input + fb * y;
        x = biquad(*line.lowPassPeak, x, 1e-23f);
        x = biquad(*line.highPassPeak, x, 1e-23f);
        // Bounds the loop when feedback and peak gain together exceed one; without it the repeats
        // could grow without limit.
        x = std::clamp(x, -2.0f, 2.0f);
        // Two one-pole smoothers: lp follows the input, hp follows lp, and their difference is the
        // band kept. From zero state, x = 1 with coefficients 0.5 and 0.1 gives lp = 0.5, hp =
        // 0.05 and a stored 0.45.
        lp += (x - lp) * lpc;
        hp += (lp - hp) * hpc;
        ring[w] = lp - hp;
        line.reducer->processReplace(ring[w]);
        // A compare is enough to wrap only because callers bring the index below the length first.
        if (++w >= length) w = 0;
    }
    r.lowPassState[0] = lp;
    r.highPassState[0] = hp;
    *line.writeIndex = w;
}

CMultiTypeDelay::CMultiTypeDelay()
{
    // This allocation may fail and leave the buffer null, which processAudio and the time setters
    // check for.
    buffer = makeBuffer(ringCapacity(sampleRate));
    vibrato1 = new FX::CVibrato();
    vibrato2 = new FX::CVibrato();
    for (FX::CVibrato* v : {vibrato1, vibrato2})
    {
        v->setParameter(FX::CVibrato::kSpeed, 6.0f);
        v->setParameter(FX::CVibrato::kDepth, 1.0f);
    }
    for (Filter::CEQFilter* f : {&lowPassPeakLeft, &lowPassPeakRight, &highPassPeakLeft, &highPassPeakRight})
        f->setSampleRate(DSP::kDefaultSampleRate);
    // Comes after the peak filters have been given a rate, since both cut-off setters recompute
    // the coefficients of the four peaks.
    setLPF(22000.0f);
    setHPF(1.0f);
}

CMultiTypeDelay::~CMultiTypeDelay()
{
    if (buffer) buffer->releaseRef();
    delete vibrato1;
    delete vibrato2;
    MEMORY::freeBuffer(mixScratch);
    MEMORY::freeBuffer(spareScratch);
}

long CMultiTypeDelay::samplesForMs(float ms) const
{
    const double limit = static_cast<double>(kMaxDelaySeconds) * sampleRate;
    double n = static_cast<double>(ms) * sampleRate * 0.001;
    // At least one sample is needed because the lengths serve as divisors when positions are
    // wrapped. As an ordinary case, 250 ms at 44100 Hz gives 11025.
    if (!(n >= 1.0)) n = 1.0; // also NaN
    return static_cast<long>(std::min(n, limit));
}

long CMultiTypeDelay::ringCapacity(float rate)
{
    // The stereo ping-pong needs the most room: two rings of twice the delay plus the gap, so four
    // longest delays and a little more.
    return 4 * static_cast<long>(kMaxDelaySeconds * rate) + kCapacitySlack;
}

bool CMultiTypeDelay::sizeRings(float rate)
{
    const long wanted = ringCapacity(rate);
    // An unchanged size keeps the buffer and its contents. Otherwise the new buffer is obtained
    // before the old one is let go, so a failed allocation leaves the delay working as before.
    if (getBufferSize() == wanted) return true;
    MEMORY::CFloatBuffer* fresh = makeBuffer(wanted);
    if (!fresh) return false;
    if (buffer) buffer->releaseRef();
    buffer = fresh;
    // The new buffer is zeroed already, so nothing in it needs clearing at the next reset.
    usedFront = usedBack = 0;
    return true;
}

long CMultiTypeDelay::fittingSamples(long n) const
{
    // Only a ring that could not be sized at set-up is short; the time then stops at what it holds.
    const long most = (getBufferSize() - 100) / 4;
    return std::max(1L, std::min(n, most));
}

// Fixes the single and double ring lengths and restarts the write positions, the second one a
// delay ahead of the first. The rings are not cleared here, so earlier sound stays until it is
// overwritten. The requested time is kept rather than the fitted one, so a later rate change
// starts from the request.
bool CMultiTypeDelay::setDelayTime(float ms)
{
    if (!buffer) return false;
    const long n = fittingSamples(samplesForMs(ms));
    delayLength = static_cast<int>(n);
    doubleLength = static_cast<int>(2 * n);
    writeIndex1 = 0;
    writeIndex2 = static_cast<int>(n);
    tailLength = n;
    delayTime = ms;
    return true;
}

// Stores nothing; the result only tells whether the tempo is usable and a buffer exists.
bool CMultiTypeDelay::setTempo(float bpm)
{
    // The rings hold the longest synced time at any tempo already (see sizeRings).
    return std::isfinite(bpm) && bpm > 0.0f && buffer;
}

// Turns a pattern and its unit length into two ring lengths in samples. On failure the previous
// taps stay in force. A unit of zero is accepted, but a tap of zero length makes placeTwinRings
// refuse the layout, which gives silence.
bool CMultiTypeDelay::setDelayPattern(int pattern, long unit)
{
    pattern = std::clamp(pattern, 0, kNumPatterns - 1);
    const long limit = static_cast<long>(kMaxDelaySeconds * sampleRate);
    unit = std::clamp(unit, 0L, limit / 8);
    const long ms = static_cast<long>(sampleRate * 0.001f);
    const PatternTaps& p = kPatterns[pattern];
    const long a = p.a * unit;
    const long b = p.b * unit + (p.plusMs ? ms : 0);
    const long longest = std::max(a, b);
    // The second ring starts in the middle of the buffer, so the longer tap has to fit in half of
    // it.
    if (!buffer || 2 * longest > getBufferSize()) return false;
    tapA = a;
    tapB = b;
    return true;
}

bool CMultiTypeDelay::setSampleRate(float rate)
{
    // Written as a negated range so that NaN is refused too.
    if (!(rate >= 1.0f && rate <= 1.0e7f)) return false;
    // Runs before any member changes; if the memory is missing, the old rate, lengths and
    // coefficients still agree with each other.
    if (!sizeRings(rate)) return false;
    sampleRate = rate;
    const long n = fittingSamples(samplesForMs(delayTime));
    delayLength = static_cast<int>(n);
    doubleLength = static_cast<int>(2 * n);
    writeIndex1 = 0;
    writeIndex2 = static_cast<int>(n);
    tailLength = n;
    vibrato1->setSampleRate(rate);
    vibrato2->setSampleRate(rate);
    for (Filter::CEQFilter* f : {&lowPassPeakLeft, &lowPassPeakRight, &highPassPeakLeft, &highPassPeakRight})
        f->setSampleRate(static_cast<long>(rate));
    for (FilterRecord* r : {&filtersLeft, &filtersRight})
    {
        // The coefficient is the cut-off divided by half the rate, so scaling by old over new rate
        // keeps the frequency: 0.5 at 44100 Hz becomes 0.25 at 88200 Hz, both 11025 Hz. The
        // record's own rate must be updated last, as both lines read it.
        r->lowPassCoefficient = r->lowPassCoefficient * r->sampleRate / rate;
        r->highPassCoefficient = r->highPassCoefficient * r->sampleRate / rate;
        r->sampleRate = rate;
    }
    // The peaks follow the new half rate so that none is left at or above it.
    lowPassFrequency = std::min(lowPassRequest, rate * 0.5f);
    highPassFrequency = std::min(highPassRequest, rate * 0.5f);
    updatePeaks();
    return true;
}

bool CMultiTypeDelay::setBlockSize(long frames)
{
    if (frames < 1) return false;
    // Both buffers are obtained before either is exchanged, so a failure keeps the old pair and
    // the old block size together.
    float* mix = MEMORY::getEmptyBufferFloat(frames + 2);
    float* spare = MEMORY::getEmptyBufferFloat(frames + 2);
    if (!mix || !spare)
    {
        MEMORY::freeBuffer(mix);
        MEMORY::freeBuffer(spare);
        return false;
    }
    std::swap(mix, mixScratch);
    std::swap(spare, spareScratch);
    blockSize = frames;
    // After the swaps these names hold the old buffers.
    MEMORY::freeBuffer(mix);
    MEMORY::freeBuffer(spare);
    return true;
}

void CMultiTypeDelay::setLPF(float hz)
{
    const float f = std::min(hz, 22000.0f);
    // The request is kept apart from the limited value so that a higher rate can restore it: 20000
    // Hz is held to 16000 Hz at a rate of 32000 Hz and returns in full at 48000 Hz.
    lowPassRequest = f;
    lowPassFrequency = std::min(f, sampleRate * 0.5f);
    filtersLeft.lowPassCoefficient = filtersRight.lowPassCoefficient = f / (sampleRate * 0.5f);
    updatePeaks();
}

void CMultiTypeDelay::setHPF(float hz)
{
    const float f = std::min(hz, 22000.0f);
    highPassRequest = f;
    highPassFrequency = std::min(f, sampleRate * 0.5f);
    // A small coefficient makes the smoother follow slowly, so subtracting it removes only the
    // lowest content. Both channels get the same value, which runTwinRings relies on when it reads
    // the left record alone.
    filtersLeft.highPassCoefficient = filtersRight.highPassCoefficient = f / (sampleRate * 0.5f);
    updatePeaks();
}

void CMultiTypeDelay::updatePeaks()
{
    // A peak exactly at half the rate has its poles on the unit circle: keep it just below.
    const float top = sampleRate * 0.499f;
    peakFrequencyLowPass = std::min(lowPassFrequency, top);
    const float highPeak = std::min(highPassFrequency, top);
    // The gain share uses the cut-off before it is held below half the rate. With a Q gain of 10
    // and a cut-off of 55 Hz, the low-pass peak gets 12.275 and the high-pass peak would get 5.
    peakGainLowPass = qGain * peakScale(lowPassFrequency) * 2.455f;
    const float highGain = qGain * peakScale(highPassFrequency);
    lowPassPeakLeft.update_coeffs(Filter::CEQFilter::kPeaking, peakFrequencyLowPass, qWidth, peakGainLowPass,
                                  false);
    lowPassPeakRight.update_coeffs(Filter::CEQFilter::kPeaking, peakFrequencyLowPass, qWidth, peakGainLowPass,
                                   false);
    highPassPeakLeft.update_coeffs(Filter::CEQFilter::kPeaking, highPeak, qWidth, highGain, false);
    highPassPeakRight.update_coeffs(Filter::CEQFilter::kPeaking, highPeak, qWidth, highGain, false);
}

void CMultiTypeDelay::setVibratoSpeed(float hz)
{
    vibrato1->setParameter(FX::CVibrato::kSpeed, hz);
    vibrato2->setParameter(FX::CVibrato::kSpeed, hz);
}

void CMultiTypeDelay::setVibratoDepth(float depth)
{
    vibrato1->setParameter(FX::CVibrato::kDepth, depth);
    vibrato2->setParameter(FX::CVibrato::kDepth, depth);
}

void CMultiTypeDelay::setQGain(float db)
{
    qGain = db;
    updatePeaks();
}

void CMultiTypeDelay::setQWidth(float q)
{
    qWidth = q;
    updatePeaks();
}

void CMultiTypeDelay::setLofi(float amount)
{
    // The sign picks the effect: 0.3 sets the rate to 0.7 and leaves the bits at 1, -0.3 does the
    // reverse, and 0 leaves both at 1. The unused setting is written back to 1 so that crossing
    // zero does not leave both reductions on.
    for (FX::CRateReduction* r : {&reducerLeft, &reducerRight})
    {
        if (amount > 0.0f)
        {
            r->setRate(1.0f - amount);
            r->setBits(1.0f);
        }
        else
        {
            r->setRate(1.0f);
            r->setBits(1.0f + amount);
        }
    }
}

// Leaves the rings, peak filters and vibratos alone; reset and the fault path clear those
// separately.
void CMultiTypeDelay::clearLoopState()
{
    filtersLeft.clear();
    filtersRight.clear();
    reducerLeft.reset();
    reducerRight.reset();
}

void CMultiTypeDelay::setDelayType(int t)
{
    type = std::clamp(t, 0, 7);
    // The layouts share these filter and reducer states, so the new type must not continue from
    // values left by the previous one. The ring contents remain.
    clearLoopState();
}

// Silences the stored sound and the filter memory, while times, type, cut-offs and write positions
// keep their values.
void CMultiTypeDelay::reset()
{
    clearUsedRings();
    crossLine.reset();
    vibrato1->reset();
    vibrato2->reset();
    for (Filter::CEQFilter* f : {&lowPassPeakLeft, &lowPassPeakRight, &highPassPeakLeft, &highPassPeakRight})
        f->Clear();
    clearLoopState();
}

void CMultiTypeDelay::resetTail()
{
    silenceCounter = 0;
    active = true;
}

const char* const* CMultiTypeDelay::getPatternTextList()
{
    return kPatternTexts;
}

void CMultiTypeDelay::processAudio(float** in, float** out, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    // Without its buffers the call returns and leaves the output untouched.
    if (!buffer || !mixScratch || !spareScratch) return;
    // What the layouts can reach: two double-length rings from the start (plus the gap of layout 6),
    // the pattern's second ring from the middle.
    usedFront = std::max(usedFront, 2L * doubleLength + kRingGap + kReachSlack);
    if (type == kPattern)
    {
        usedFront = std::max(usedFront, tapA + 1);
        // The second pattern ring is tracked apart because it starts at the middle of the buffer;
        // a reset can then skip the unused cells between the two.
        usedBack = std::max(usedBack, tapB + 1);
    }
    // The scratch buffers were sized for blockSize frames, so longer blocks have to be split.
    DSP::forEachPiece(frames, blockSize,
                      [&](long done, long n)
                      {
                          float* inPart[2] = {in[0] + done, in[1] + done};
                          float* outPart[2] = {out[0] + done, out[1] + done};
                          processChunk(inPart, outPart, n);
                      });
    recoverFromNonFinite();
    active = silenceCounter < tailLength;
}

void CMultiTypeDelay::processChunk(float** in, float** out, long frames)
{
    float* data = buffer->getData();
    const long size = buffer->getSize();
    const int n = delayLength;
    const int n2 = doubleLength;
    // The views point at the members themselves, so write positions advanced in a line carry over
    // to the next piece, and a layout can change a ring or length by redirecting one pointer.
    delayline_t left{vibrato1, &reducerLeft, &lowPassPeakLeft, &highPassPeakLeft, &filtersLeft,
                     data,     &delayLength, &writeIndex1,     &feedback};
    delayline_t right{vibrato2, &reducerRight, &lowPassPeakRight, &highPassPeakRight, &filtersRight,
                      data,     &delayLength,  &writeIndex2,      &feedback};
    switch (type)
    {
    case kMono:
    case kMonoLeft:
    case kMonoRight:
    {
        // The position may come from a layout with longer rings: with a delay of 1000, an index of
        // 1500 wraps to 500.
        writeIndex1 %= n;
        const float* source = in[0];
        if (type == kMono)
        {
            for (long i = 0; i < frames; ++i)
                mixScratch[i] = 0.5f * (in[0][i] + in[1][i]);
            source = mixScratch;
        }
        else if (type == kMonoRight)
        {
            source = in[1];
        }
        processDelayLine(left, source, out[0], frames);
        std::memcpy(out[1], out[0], sizeof(float) * static_cast<size_t>(frames));
        break;
    }
    case kStereo:
    {
        writeIndex1 %= n;
        // Two rings of one delay each lie side by side and run in step.
        writeIndex2 = writeIndex1;
        right.ring = data + n;
        // The right input is read after the left output is written: keep it when they alias.
        std::memcpy(spareScratch, in[1], sizeof(float) * static_cast<size_t>(frames));
        processDelayLine(left, in[0], out[0], frames);
        processDelayLine(right, spareScratch, out[1], frames);
        break;
    }
    case kCrossOver:
    case kPingPong:
    {
        writeIndex1 %= n2;
        writeIndex2 = (n + writeIndex1) % n2;
        left.length = &doubleLength;
        right.length = &doubleLength;
        const float* leftSource = in[0];
        const float* rightSource = nullptr;
        if (type == kPingPong)
        {
            // The mono sum enters the left line only; the right line gets a null source and lives
            // on what it finds in the shared ring.
            for (long i = 0; i < frames; ++i)
                mixScratch[i] = 0.5f * (in[0][i] + in[1][i]);
            leftSource = mixScratch;
        }
        else
        {
            // The left pass may overwrite the right input when buffers alias, so it is saved
            // first.
            std::memcpy(spareScratch, in[1], sizeof(float) * static_cast<size_t>(frames));
            rightSource = spareScratch;
        }
        processDelayLine(left, leftSource, out[0], frames);
        processDelayLine(right, rightSource, out[1], frames);
        break;
    }
    default:
        processTypes6And7(in, out, frames, size / 2);
        break;
    }
}

void CMultiTypeDelay::processTypes6And7(float** in, float** out, long frames, long half)
{
    TwinRings rings;
    if (!placeTwinRings(half, rings))
    {
        std::memset(out[0], 0, sizeof(float) * static_cast<size_t>(frames));
        std::memset(out[1], 0, sizeof(float) * static_cast<size_t>(frames));
        // Frames without usable taps count as silent, so the tail can still run out.
        silenceCounter += frames;
        return;
    }
    runTwinRings(in, out, frames, rings);
}

bool CMultiTypeDelay::placeTwinRings(long half, TwinRings& rings)
{
    float* data = buffer->getData();
    const long size = buffer->getSize();
    rings.ring1 = data;
    if (type == kPingPongStereo)
    {
        // Both rings are two delays long; the half-way echoes come from the cross line instead of
        // from the ring offset.
        rings.length1 = rings.length2 = doubleLength;
        writeIndex1 %= doubleLength;
        writeIndex2 = writeIndex1;
        rings.ring2 = data + doubleLength + kRingGap;
        return true;
    }
    // Taps that were never set (or do not fit) leave the rings without length: silence.
    if (tapA < 1 || tapB < 1 || tapA > half || tapB > size - half) return false;
    rings.length1 = static_cast<int>(tapA);
    rings.length2 = static_cast<int>(tapB);
    // A new pattern may have shortened the rings, so old positions are brought back inside.
    writeIndex1 %= rings.length1;
    writeIndex2 %= rings.length2;
    rings.ring2 = data + half;
    return true;
}

// Handles both channels frame by frame, because they share one reducer call and one silence count.
// Inputs are read before outputs are written, which permits processing in place.
void CMultiTypeDelay::runTwinRings(float** in, float** out, long frames, const TwinRings& rings)
{
    float* ring1 = rings.ring1;
    float* ring2 = rings.ring2;
    const int length1 = rings.length1, length2 = rings.length2;
    const bool crossed = type == kPingPongStereo;
    const float crossDelay = static_cast<float>(delayLength);
    const float fb = feedback;
    float lp1 = filtersLeft.lowPassState[0], hp1 = filtersLeft.highPassState[0];
    float lp2 = filtersRight.lowPassState[0], hp2 = filtersRight.highPassState[0];
    const float lpc = filtersLeft.lowPassCoefficient, hpc = filtersLeft.highPassCoefficient;
    int w1 = writeIndex1, w2 = writeIndex2;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (long i = 0; i < frames; ++i)
    {
        const float y1 = ring1[w1];
        const float y2 = ring2[w2];
        const float xl = inL[i];
        const float xr = inR[i];
        float x1, x2, heardRight;
        if (crossed)
        {
            // The cross line holds the right input back by one delay n. It is heard at n and then
            // recirculates through the 2n ring, so right echoes fall at n, 3n, 5n while left ones
            // fall at 2n, 4n. Only fb times z enters the ring, because z itself has already been
            // heard.
            const float z = crossLine.step(xr, crossDelay);
            x1 = xl + fb * y1;
            x2 = fb * (y2 + z);
            heardRight = z + vibrato2->processSample(y2);
        }
        else
        {
            x1 = xl + fb * y1;
            x2 = xr + fb * y2;
            heardRight = vibrato2->processSample(y2);
        }
        outL[i] = vibrato1->processSample(y1);
        outR[i] = heardRight;
        x1 = biquad(highPassPeakLeft, biquad(lowPassPeakLeft, x1, DSP::kAntiDenormalFine),
                    DSP::kAntiDenormalFine);
        x2 = biquad(highPassPeakRight, biquad(lowPassPeakRight, x2, DSP::kAntiDenormalFine),
                    DSP::kAntiDenormalFine);
        lp1 += (x1 - lp1) * lpc;
        hp1 += (lp1 - hp1) * hpc;
        lp2 += (x2 - lp2) * lpc;
        hp2 += (lp2 - hp2) * hpc;
        float e1 = lp1 - hp1;
        float e2 = lp2 - hp2;
        // The left reducer treats the pair together here; the right one is not used by these two
        // layouts.
        reducerLeft.processReplace(e1, e2);
        ring1[w1] = e1;
        ring2[w2] = e2;
        // Both stored samples must be quiet to extend the run; one louder sample starts the count
        // over. processAudio compares the count with tailLength to decide whether the delay is
        // still active.
        if (std::fabs(e1) <= kSilence && std::fabs(e2) <= kSilence)
            ++silenceCounter;
        else
            silenceCounter = 0;
        if (++w1 >= length1) w1 = 0;
        if (++w2 >= length2) w2 = 0;
    }
    filtersLeft.lowPassState[0] = lp1;
    filtersLeft.highPassState[0] = hp1;
    filtersRight.lowPassState[0] = lp2;
    filtersRight.highPassState[0] = hp2;
    writeIndex1 = w1;
    writeIndex2 = w2;
}

void CMultiTypeDelay::clearUsedRings()
{
    if (!buffer) return;
    // The rings are sized for the longest time at set-up; a reset clears only what was written since
    // the last one, so it costs what the delay uses, not what it could use.
    float* data = buffer->getData();
    const long size = buffer->getSize();
    const long front = std::min(size, usedFront);
    // Must be the same midpoint that processChunk passes on for the pattern's second ring, or the
    // wrong cells would be cleared.
    const long half = size / 2;
    const long back = std::min(size - half, usedBack);
    if (front > 0) std::memset(data, 0, sizeof(float) * static_cast<size_t>(front));
    if (back > 0) std::memset(data + half, 0, sizeof(float) * static_cast<size_t>(back));
    usedFront = usedBack = 0;
}

void CMultiTypeDelay::recoverFromNonFinite()
{
    // Checking the loop state stands in for scanning the rings: once NaN enters a smoother it
    // stays, since each update builds on the old value.
    bool ok = finite(filtersLeft.lowPassState[0]) && finite(filtersLeft.highPassState[0]) &&
              finite(filtersRight.lowPassState[0]) && finite(filtersRight.highPassState[0]);
    for (Filter::CEQFilter* f : {&lowPassPeakLeft, &lowPassPeakRight, &highPassPeakLeft, &highPassPeakRight})
        ok = ok && finite(f->state0[0]) && finite(f->state0[2]) && finite(f->state0[3]);
    ok = ok && finite(vibrato1->getCurrentDelay()) && finite(vibrato2->getCurrentDelay());
    if (ok) return;
    // Rare fault path (NaN input or a runaway loop): clearing here costs one pass over the rings.
    clearUsedRings();
    crossLine.reset();
    vibrato1->reset();
    vibrato2->reset();
    for (Filter::CEQFilter* f : {&lowPassPeakLeft, &lowPassPeakRight, &highPassPeakLeft, &highPassPeakRight})
        f->Clear();
    clearLoopState();
}

} // namespace DELAY
} // namespace DSP
