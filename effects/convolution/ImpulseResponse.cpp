/*
 * Shapes the held samples into convolver pairs on the main thread and plays them block by block in
 * process_replace. A new pair travels through three atomic pointers: publish puts it in pending,
 * takePending moves it to live and pushes the former one onto retired, and collectRetired frees
 * that list. Parameters cross threads as atomic targets, which the stages approach sample by
 * sample. Within a block, inputBuffer keeps the dry signal, delayedBuffer feeds the convolvers and
 * wetBuffer carries the result through the later stages. setBlockSize has to succeed before blocks
 * can be convolved.
 */
#include "effects/convolution/ImpulseResponse.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterHandOver.h"
#include "dsp/AntiDenormal.h"
#include "dsp/EQFilter.h"
#include "platform/ipp/IppsMemory.h"
#include "platform/ipp/IppsVector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// 0.25 x 10^(-14/20): the two convolvers' output scale.
constexpr float kConvolverScale = 0.04988156f;
} // namespace

// Cuts the text to capacity - 1 characters and ends it; null gives an empty field. The capacity
// must be at least 1.
void CImpulseResponse::copyField(char* field, size_t capacity, const char* text)
{
    const size_t n = text ? strnlen(text, capacity - 1) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

CImpulseResponse::CImpulseResponse()
{
    copyField(sampleName, sizeof sampleName, "no file");
    copyField(samplePath, sizeof samplePath, "no file");
    preDelayRing.alloc(kPreDelayRing, 2);
    // Set before makeConvolvers, which reads it when it builds the tail.
    threading = true;
    // Stored directly instead of through publish: no block can run yet, and there is no earlier
    // response to retire.
    live = makeConvolvers(nullptr, 0);
    midFilter = new DSP::Filter::CEQFilter();
    midFilter->setSampleRate(DSP::kEngineRate);
    // The type given here must match the initial midTypeApplied, or equalizerStage would believe a
    // type is in place that is not.
    midFilter->update_coeffs(6, 500.0f, 1.34f, 0.0f, true);
    highFilter = new DSP::Filter::CEQFilter();
    highFilter->setSampleRate(DSP::kEngineRate);
    highFilter->update_coeffs(6, 10154.0f, 2.62f, 0.0f, true);
}

// No block may be running any more, since the live response is deleted along with the waiting and
// retired ones.
CImpulseResponse::~CImpulseResponse()
{
    freeSamples();
    delete pending.exchange(nullptr);
    delete live.exchange(nullptr);
    collectRetired();
    delete midFilter;
    delete highFilter;
}

void CImpulseResponse::freeSamples()
{
    ippsFree(samples[0]);
    ippsFree(samples[1]);
    samples[0] = samples[1] = nullptr;
    sampleLength = 0;
}

CImpulseResponse::Convolvers::~Convolvers()
{
    delete head; // stops the tail worker first
    delete tail;
}

// Prefers the waiting response, because it is the one the next block will play. For the main
// thread the result stays valid even if a swap happens meanwhile: the audio thread only retires a
// response and does not free it.
const CImpulseResponse::Convolvers& CImpulseResponse::current() const
{
    static const Convolvers none;
    const Convolvers* waiting = pending.load();
    const Convolvers* playing = live.load();
    return waiting ? *waiting : (playing ? *playing : none);
}

CImpulseResponse::Convolvers* CImpulseResponse::makeConvolvers(float** shaped, int64_t length)
{
    auto* c = new Convolvers();
    // The head takes the first (8 * 2048 + 16384) / 2 = 16384 samples and the tail takes the rest.
    // A response of 20000 samples splits into 16384 and 3616; one of 10000 goes wholly to the head
    // and leaves the tail inactive.
    const int H = int(std::min<int64_t>(((tailSize / headSize) * headSize + tailSize) / 2, length));
    c->head = new CImp_FFTConvolve(headSize, shaped, H, false);
    float* rest[2] = {shaped ? shaped[0] + H : nullptr, shaped ? shaped[1] + H : nullptr};
    c->tailActive = length - H > 0;
    c->tail = new CImp_FFTConvolve(tailSize, c->tailActive ? rest : nullptr,
                                   int(std::max<int64_t>(0, length - H)), threading.load());
    c->head->setOutputScale(kConvolverScale);
    c->tail->setOutputScale(kConvolverScale);
    c->unusable = !(c->head->isReady() && c->tail->isReady());
    return c;
}

void CImpulseResponse::publish(Convolvers* fresh)
{
    // Frees what earlier swaps left behind, so retired responses do not pile up across rebuilds.
    collectRetired();
    // One that was never taken was never played: it goes at once.
    delete pending.exchange(fresh);
    // With no block able to run, nobody else would take the response, so this thread does the swap
    // itself and can free the old one at once.
    if (!handOver || !handOver->mustHandOver())
    {
        takePending();
        collectRetired();
    }
}

void CImpulseResponse::takePending()
{
    Convolvers* fresh = pending.exchange(nullptr);
    if (!fresh) return;
    // live goes straight from the old response to the new one and is never null in between.
    Convolvers* old = live.exchange(fresh);
    if (!old) return;
    // Onto the retired list without a lock; the main thread frees it (and joins its worker).
    old->nextRetired = retired.load();
    // If another change to the list gets in between, the failed exchange reloads nextRetired with
    // the current head, so the next try links correctly.
    while (!retired.compare_exchange_weak(old->nextRetired, old))
    {
    }
}

void CImpulseResponse::collectRetired()
{
    // Detaching the whole list in one exchange lets the audio thread go on pushing while this one
    // walks its private copy.
    Convolvers* r = retired.exchange(nullptr);
    while (r)
    {
        // The link lives inside the object, so it has to be read before the delete.
        Convolvers* next = r->nextRetired;
        delete r;
        r = next;
    }
}

// Maps the parameter to a speed with 1 at the centre: 1 gives 2 (an octave up), -1 gives 0.5 (an
// octave down) and -0.5 gives 0.75. A value of 3 would give 4 and is clamped to 2.
float CImpulseResponse::getImpulsePitchCoeff() const
{
    const float p = parameters[kImpPitch].load(std::memory_order_relaxed);
    // Only restored blobs could reach beyond one octave; the pre-processor needs a positive step.
    return std::clamp(p > 0 ? 1.0f + p : 1.0f + 0.5f * p, 0.5f, 2.0f);
}

bool CImpulseResponse::setBlockSize(long n)
{
    const bool ok = inputBuffer.alloc(n, 2) && delayedBuffer.alloc(n, 2) && wetBuffer.alloc(n, 2) &&
                    tailBuffer.alloc(n, 2);
    // After a failed allocation the length is 0, so process_replace finds each block too long and
    // does not touch the buffers.
    workLength = ok ? n : 0;
    return ok;
}

float CImpulseResponse::getParameter(int row) const
{
    return row >= 0 && row < kImpulseParamCount ? parameters[row].load(std::memory_order_relaxed) : 0.0f;
}

void CImpulseResponse::setParameter(int row, float v)
{
    // A NaN must not get in: as a low-pass target it would enter the one-pole states and stay
    // there until reset.
    if (row < 0 || row >= kImpulseParamCount || !std::isfinite(v)) return;
    parameters[row].store(v, std::memory_order_relaxed);
    applyParameter(row, v);
}

void CImpulseResponse::applyParameter(int row, float v)
{
    switch (row)
    {
    case kImpInputGain:
        inputGain.target = v;
        break;
    case kImpOutputGain:
        outputGain.target = v;
        break;
    case kImpDryWet:
        dryWet.target = v;
        break;
    case kImpPreDelay:
        preDelayTime = v;
        break;
    case kImpStereoWidth:
        width.target = v;
        break;
    case kImpLowPass:
        // Squaring gives finer control near the low end, where a setting of 0.5 becomes the
        // coefficient 0.25 and 0.1 becomes 0.01.
        lowPass.target = v * v;
        break;
    case kImpHighPass:
        highPass.target = v * v;
        break;
    case kImpImpulseGain:
        impulseGain.target = v;
        break;
    case kImpMonoLevel:
        mono.target = v;
        break;
    case kImpMidBoost:
        midGain = v;
        // Boost and cut use different filter types, and 0 counts as cut. Only the number is stored
        // here; equalizerStage applies it.
        midType = v > 0 ? 6 : 7;
        break;
    case kImpHighBoost:
        highGain = v;
        break;
    default:
        break; // pitch and envelope rows: read by the next rebuild
    }
}

// Copies the rows into a plain struct, so that one rebuild works with one set of values even if
// parameters change while it runs.
void CImpulseResponse::refreshEnvelope()
{
    auto row = [this](int r) { return parameters[r].load(std::memory_order_relaxed); };
    envelope.startLevel = row(kImpEnvStartLevel);
    envelope.attackTime = row(kImpEnvAttackTime);
    envelope.attackCurve = row(kImpEnvAttackCurve);
    envelope.attackLevel = row(kImpEnvAttackLevel);
    envelope.releaseTime = row(kImpEnvReleaseTime);
    envelope.releaseCurve = row(kImpEnvReleaseCurve);
    envelope.releaseLevel = row(kImpEnvReleaseLevel);
    envelope.pitchFactor = getImpulsePitchCoeff();
}

// Input and output may be the same arrays, as they are for the impulse gain.
void CImpulseResponse::gainStage(Smoothed& g, const float* inL, const float* inR, float* outL, float* outR,
                                 int n)
{
    const float t = g.target.load(std::memory_order_relaxed);
    float c = g.current;
    // Unity gain costs only a copy, or nothing in place. Both values must be near 1, otherwise a
    // glide towards or away from 1 would be cut short.
    if (std::fabs(c - 1.0f) <= 1e-5f && std::fabs(t - 1.0f) <= 1e-5f)
    {
        if (outL != inL) std::memcpy(outL, inL, sizeof(float) * size_t(n));
        if (outR != inR) std::memcpy(outR, inR, sizeof(float) * size_t(n));
        return;
    }
    if (std::fabs(t - c) > 1e-4f)
    {
        for (int i = 0; i < n; ++i)
        {
            // Each sample covers 0.5 % of the remaining distance: from 1 towards 0.5 the first
            // step gives 0.9975, and after 200 samples about 37 % of the gap is left.
            c = float(double(c) + double(t - c) * 0.005);
            outL[i] = inL[i] * c;
            outR[i] = inR[i] * c;
        }
        g.current = c;
        return;
    }
    // Settled: a block multiply; the value never snaps to the target.
    for (int i = 0; i < n; ++i)
    {
        outL[i] = inL[i] * c;
        outR[i] = inR[i] * c;
    }
}

void CImpulseResponse::process_replace(const float* inL, const float* inR, float* outL, float* outR, int n)
{
    if (n <= 0) return;
    // Done once, before live is read, so the whole block is played with a single response.
    takePending();
    const Convolvers* c = live.load(std::memory_order_acquire);
    // A response whose convolvers could not be set up gives silence, unlike an empty one, which
    // passes the input through.
    if (!c || c->unusable)
    {
        std::memset(outL, 0, sizeof(float) * size_t(n));
        std::memset(outR, 0, sizeof(float) * size_t(n));
        return;
    }
    if (c->head->getPartitionCount() == 0 || n > workLength)
    {
        // No response (or buffers not sized for this block): the input passes through unchanged.
        if (outL != inL) std::memmove(outL, inL, sizeof(float) * size_t(n));
        if (outR != inR) std::memmove(outR, inR, sizeof(float) * size_t(n));
        return;
    }
    float* wetL = wetBuffer.channel(0);
    float* wetR = wetBuffer.channel(1);
    // The input is copied into a buffer of its own because dryWetStage needs it again at the end.
    // The output arrays are written only by the last stage, so they may be the input arrays.
    gainStage(inputGain, inL, inR, inputBuffer.channel(0), inputBuffer.channel(1), n);
    preDelayStage(n);
    convolutionStage(*c, n);
    filterStage(n);
    gainStage(impulseGain, wetL, wetR, wetL, wetR, n);
    equalizerStage(n);
    widthStage(n);
    dryWetStage(n);
    gainStage(outputGain, wetL, wetR, outL, outR, n);
}

void CImpulseResponse::preDelayStage(int n)
{
    const float* dryL = inputBuffer.channel(0);
    const float* dryR = inputBuffer.channel(1);
    float* delL = delayedBuffer.channel(0);
    float* delR = delayedBuffer.channel(1);
    const double want = std::fabs(double(preDelayTime.load(std::memory_order_relaxed) * sampleRate) * 0.001);
    // 50 ms at 44100 Hz gives 2205 samples. The absolute value and the limit keep P between 0 and
    // 44100, inside the ring.
    const int P = int(std::min(want, double(kMaxPreDelay)));
    const int P0 = int(preDelayLength);
    float* ringL = preDelayRing.channel(0);
    float* ringR = preDelayRing.channel(1);
    if (P != P0)
    {
        // Only the first P0 slots hold recent audio; those above may still hold sound from an
        // earlier, longer delay. Going from 2205 to 4410 would otherwise replay slots 2205 to
        // 4409. Coming from 0 clears the full range.
        std::memset(ringL + P0, 0, sizeof(float) * size_t(kMaxPreDelay - P0));
        std::memset(ringR + P0, 0, sizeof(float) * size_t(kMaxPreDelay - P0));
    }
    preDelayLength = float(P);
    if (P > 0)
    {
        int w = preDelayWrite;
        for (int i = 0; i < n; ++i)
        {
            // Reading before writing is what makes the delay: with P slots in use, the slot holds
            // the sample written P steps ago.
            delL[i] = ringL[w];
            delR[i] = ringR[w];
            ringL[w] = dryL[i];
            ringR[w] = dryR[i];
            // After the delay is shortened, w can lie beyond P; the comparison then sends it back
            // to 0 after one sample.
            w = P > w + 1 ? w + 1 : 0;
        }
        preDelayWrite = w;
    }
    else
    {
        std::memcpy(delL, dryL, sizeof(float) * size_t(n));
        std::memcpy(delR, dryR, sizeof(float) * size_t(n));
    }
}

void CImpulseResponse::convolutionStage(const Convolvers& c, int n)
{
    // The tail answers exactly the head's length late, so together they add no latency.
    const float* delL = delayedBuffer.channel(0);
    const float* delR = delayedBuffer.channel(1);
    float* wetL = wetBuffer.channel(0);
    float* wetR = wetBuffer.channel(1);
    c.head->processReplace(delL, delR, wetL, wetR, n, true);
    if (!c.tailActive) return;
    float* tL = tailBuffer.channel(0);
    float* tR = tailBuffer.channel(1);
    // The tail gets the same delayed input but writes to its own buffer, since wetBuffer already
    // holds the head's output.
    c.tail->processReplace(delL, delR, tL, tR, n, false);
    ippsAdd_32f_I(tL, wetL, n);
    ippsAdd_32f_I(tR, wetR, n);
}

void CImpulseResponse::filterStage(int n)
{
    // Low-pass then high-pass, one-pole each.
    const float aT = lowPass.target.load(std::memory_order_relaxed);
    const float bT = highPass.target.load(std::memory_order_relaxed);
    const bool moving = std::fabs(lowPass.current - aT) > 1e-4f || std::fabs(highPass.current - bT) > 1e-4f;
    float* ch[2] = {wetBuffer.channel(0), wetBuffer.channel(1)};
    float* lp[2] = {&lpLeft, &lpRight};
    float* hp[2] = {&hpLeft, &hpRight};
    float aEnd = aT, bEnd = bT;
    for (int c = 0; c < 2; ++c)
    {
        // Both channels start from the same current values and so run through the same glide; the
        // members are updated only after both are done.
        float a = moving ? lowPass.current : aT;
        float b = moving ? highPass.current : bT;
        float l = *lp[c], h = *hp[c];
        float* x = ch[c];
        for (int i = 0; i < n; ++i)
        {
            if (moving)
            {
                a = float(double(a) + DSP::kAntiDenormalD + double(aT - a) * 0.005);
                b = float(double(b) + DSP::kAntiDenormalD + double(bT - b) * 0.005);
            }
            // The added constant keeps the states from decaying into denormal numbers, which are
            // slow to compute. With a = 1 the low-pass follows the input directly; with b = 0 the
            // high-pass state gets no signal, so nothing is taken away.
            l = float(double(l) + DSP::kAntiDenormalD + double(x[i] - l) * a);
            h = float(double(h) + DSP::kAntiDenormalD + double(l - h) * b);
            x[i] = l - h;
        }
        *lp[c] = l;
        *hp[c] = h;
        aEnd = a;
        bEnd = b;
    }
    if (moving)
    {
        lowPass.current = aEnd;
        highPass.current = bEnd;
    }
}

void CImpulseResponse::equalizerStage(int n)
{
    // Coefficients once per block. The type changes here, on the audio thread, so the coefficients are
    // never rewritten while in use.
    const int type = midType.load(std::memory_order_relaxed);
    if (type != midTypeApplied)
    {
        // The type is set before the gain, and the gain is set on every block, so a new type also
        // receives the current gain.
        midFilter->setFilterType(type);
        midTypeApplied = type;
    }
    midFilter->setGain(midGain.load(std::memory_order_relaxed));
    highFilter->setGain(highGain.load(std::memory_order_relaxed));
    float* wetL = wetBuffer.channel(0);
    float* wetR = wetBuffer.channel(1);
    for (int i = 0; i < n; ++i)
    {
        wetL[i] = highFilter->tick(0, midFilter->tick(0, wetL[i]));
        wetR[i] = highFilter->tick(1, midFilter->tick(1, wetR[i]));
    }
}

void CImpulseResponse::widthStage(int n)
{
    // Stereo width and mono level.
    const float wT = width.target.load(std::memory_order_relaxed);
    const float mT = mono.target.load(std::memory_order_relaxed);
    const bool moving = std::fabs(width.current - wT) > 1e-4f || std::fabs(mono.current - mT) > 1e-4f;
    float w = moving ? width.current : wT;
    float m = moving ? mono.current : mT;
    float* wetL = wetBuffer.channel(0);
    float* wetR = wetBuffer.channel(1);
    for (int i = 0; i < n; ++i)
    {
        if (moving)
        {
            // A step of 0.1 % per sample, five times slower than the 0.5 % used by the other
            // glides.
            m = float(double(m) + DSP::kAntiDenormalD + double(mT - m) * 0.001);
            w = float(double(w) + DSP::kAntiDenormalD + double(wT - w) * 0.001);
        }
        // Splits into the shared middle and each side's difference from it. For left 1 and right
        // 0, mid is 0.5: width 0 gives 0.5 on both sides, width 1 leaves them unchanged, and width
        // 2 gives 1.5 and -0.5.
        const float mid = (wetL[i] + wetR[i]) * 0.5f;
        const float l = (wetL[i] - mid) * w + mid * m;
        const float r = mid * m + (wetR[i] - mid) * w;
        wetL[i] = l;
        wetR[i] = r;
    }
    if (moving)
    {
        width.current = w;
        mono.current = m;
    }
}

void CImpulseResponse::dryWetStage(int n)
{
    // 0 dry only, 0.5 both at full level, 1 wet only; the dry signal is the input after its gain.
    const float t = dryWet.target.load(std::memory_order_relaxed);
    const bool moving = std::fabs(dryWet.current - t) > 1e-4f;
    float c = moving ? dryWet.current : t;
    const float* dryL = inputBuffer.channel(0);
    const float* dryR = inputBuffer.channel(1);
    float* wetL = wetBuffer.channel(0);
    float* wetR = wetBuffer.channel(1);
    for (int i = 0; i < n; ++i)
    {
        if (moving) c = float(double(c) + DSP::kAntiDenormalD + double(t - c) * 0.005);
        // At 0.2 the wet gain is 0.4 while the dry gain, 1.6 before the clamp, stays 1; at 0.75
        // the wet gain is 1 and the dry gain 0.5.
        const float wg = std::clamp(2.0f * c, 0.0f, 1.0f);
        const float dg = std::clamp(2.0f * (1.0f - c), 0.0f, 1.0f);
        wetL[i] = wetL[i] * wg + dryL[i] * dg;
        wetR[i] = wetR[i] * wg + dryR[i] * dg;
    }
    if (moving) dryWet.current = c;
}

// The held samples stay unshaped, so each rebuild starts from the original and envelopes do not
// add up. With no samples L is 0, and an empty response is published.
bool CImpulseResponse::rebuild()
{
    refreshEnvelope();
    CImpulsePreProcessor pre(samples, int(sampleLength), envelope);
    const int64_t L = std::max<int64_t>(0, pre.getApproxImpulseLenth());
    float* shaped[2] = {nullptr, nullptr};
    if (L > 0)
    {
        shaped[0] = ippsMalloc_32f(int(L));
        shaped[1] = ippsMalloc_32f(int(L));
        if (!shaped[0] || !shaped[1])
        {
            ippsFree(shaped[0]);
            ippsFree(shaped[1]);
            // The audio thread keeps playing the response it has.
            return false;
        }
        pre.process(shaped[0], shaped[1], long(L));
    }
    Convolvers* fresh = makeConvolvers(shaped, L);
    // The shaped copies are needed only while the convolvers are being built.
    ippsFree(shaped[0]);
    ippsFree(shaped[1]);
    // Read before publish, which gives the response away. An unusable one is handed over too, so
    // false then goes with silent blocks.
    const bool ok = !fresh->unusable;
    publish(fresh);
    return ok;
}

bool CImpulseResponse::update_sliceData()
{
    return rebuild();
}

// Values copied to their targets here start the next block without a glide. The convolvers keep
// their history; muteBuffers clears that.
void CImpulseResponse::reset()
{
    inputGain.current = inputGain.target;
    outputGain.current = outputGain.target;
    dryWet.current = dryWet.target;
    mono.current = mono.target;
    lowPass.current = lowPass.target;
    highPass.current = highPass.target;
    impulseGain.current = impulseGain.target;
    lpLeft = lpRight = hpLeft = hpRight = 0;
    preDelayWrite = 0;
    preDelayRing.clear();
}

// Touches the live convolvers directly, so it must not run alongside a block on another thread.
// The one-pole filter states are left to reset.
void CImpulseResponse::muteBuffers()
{
    inputBuffer.clear();
    delayedBuffer.clear();
    wetBuffer.clear();
    tailBuffer.clear();
    preDelayRing.clear();
    if (Convolvers* c = live.load(std::memory_order_acquire))
    {
        c->head->clearBuffer();
        c->tail->clearBuffer();
    }
}

// Returns the engine's own arrays, before pitch and envelope; the caller must not free them.
float** CImpulseResponse::getSampleData(int& length)
{
    length = int(sampleLength);
    return samples;
}

bool CImpulseResponse::getThreadingState() const
{
    const CImp_FFTConvolve* tail = current().tail;
    return tail ? tail->isThreaded() : threading.load();
}

void CImpulseResponse::setThreadingState(bool on)
{
    // The setting lives here so that responses built later follow it.
    threading = on;
    if (CImp_FFTConvolve* tail = current().tail)
    {
        tail->setThreaded(on);
        // Reads the state back from the tail, so the setting records what it really runs with, not
        // merely what was asked for.
        threading = tail->isThreaded();
    }
}
