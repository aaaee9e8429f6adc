/*
 * Produces a control waveform one value per call by running the shape function picked in setShape
 * over the shared LFO_DATA record. Setters store a field and then call update_lfo, which
 * recomputes increments (0), returns the state to phase 0 (1) or applies the start phase (2). A
 * restart needs 1 before 2, because 1 clears the jump that 2 leaves pending. Sine, triangle, saw
 * and both double-sine shapes store a phase change as jump values, taken up at the next sample.
 * The square writes it straight into its accumulator, and the random shapes ignore it.
 */
#include "effects/common/FastLFO.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
namespace Generators
{
namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

// The jump formulas clamp in single precision, as the oscillator always did.
inline double clampUnit(double v)
{
    // Rounding can carry a rotated coordinate just past 1, where asin would return NaN.
    return static_cast<double>(std::clamp(static_cast<float>(v), -1.0f, 1.0f));
}

// A rotation pair moved by a phase difference, via the angle each coordinate stands for.
inline void jumpPair(double s, double c, double delta, double& js, double& jc)
{
    // From the reset pair (0, -1), a delta of 0.25 cycles gives (1, 0), the sine and negated
    // cosine of a quarter turn.
    js = clampUnit(std::sin(std::asin(clampUnit(s)) + kTwoPi * delta));
    jc = clampUnit(std::sin(std::asin(clampUnit(c)) + kTwoPi * delta));
}

// A rotation pair's jump values at the target phase; false (the jump values the pair itself) when
// the pair's reference is there already.
bool jumpPairTo(double s, double c, double& reference, double target, double& js, double& jc)
{
    // The reference is the phase last jumped to, not the running phase, so the pair moves only by
    // the difference between two settings.
    const double delta = target - reference;
    if (delta == 0.0)
    {
        // Filled even without a move, because jumpDoubleSine marks the jump pending whatever this
        // returns and the shape function then copies these values.
        js = s;
        jc = c;
        return false;
    }
    jumpPair(s, c, delta, js, jc);
    reference = target;
    return true;
}

// The start phase of each shape, taken up at its next sample (jumpPending).
void jumpSine(CFastLFO::LFO_DATA& data, double p)
{
    CFastLFO::SineState& st = data.sine;
    data.jumpPending = jumpPairTo(st.s, st.c, st.reference, p, st.jumpS, st.jumpC);
}

void jumpTriangle(CFastLFO::LFO_DATA& data, double p)
{
    CFastLFO::TriangleState& st = data.triangle;
    if (p == st.phase) return;
    double q = std::max(p, 0.0);
    while (q > 1.0)
        q -= 1.0;
    double value;
    double direction;
    if (q < 0.25)
    {
        value = 4.0 * q;
        direction = 1.0;
    }
    else if (q < 0.5)
    {
        value = 1.0 - 4.0 * (q - 0.25);
        direction = -1.0;
    }
    else if (q < 0.75)
    {
        value = -4.0 * (q - 0.5);
        direction = -1.0;
    }
    else
    {
        value = 4.0 * (q - 0.75) - 1.0;
        direction = 1.0;
    }
    st.jumpValue = std::clamp(value, -1.0, 1.0);
    st.jumpDirection = direction;
    st.phase = q;
    data.jumpPending = true;
}

// The reference keeps the wrapped phase, while the accumulator is held to 0 .. 1, so a negative
// phase starts the ramp at 0.
void jumpSaw(CFastLFO::LFO_DATA& data, double p)
{
    CFastLFO::SawState& st = data.saw;
    if (p == st.reference) return;
    double q = p;
    while (q > 1.0)
        q -= 1.0;
    st.reference = q;
    st.jumpAccumulator = std::clamp(q, 0.0, 1.0);
    data.jumpPending = true;
}

// Both partials move: the second runs at twice the phase.
void jumpDoubleSine(CFastLFO::LFO_DATA& data, double p)
{
    CFastLFO::DoubleSineState& st = data.doubleSine;
    jumpPairTo(st.s1, st.c1, st.reference1, p, st.jumpS1, st.jumpC1);
    jumpPairTo(st.s2, st.c2, st.reference2, 2.0 * p, st.jumpS2, st.jumpC2);
    data.jumpPending = true;
}

// Turns the pair by one sample's angle w. The pair holds (sin, -cos) of the phase, so from (0, -1)
// one turn gives (sin w, -cos w).
inline void rotate(double& s, double& c, double cosw, double sinw)
{
    const double ns = s * cosw - c * sinw;
    const double nc = c * cosw + s * sinw;
    s = ns;
    c = nc;
}

// Indexed by the Shape values 0 .. 7, so the order must match that enum.
constexpr CFastLFO::ShapeFunction kShapes[8] = {sine_lfo_function,
                                                tri_lfo_function,
                                                saw_lfo_function,
                                                double_sine_lfo_function,
                                                abs_double_sine_lfo_function,
                                                random_sqr_lfo_function,
                                                random_tri_lfo_function,
                                                square_lfo_function};
} // namespace

// Maps the upper 16 bits of the state onto 32000 steps: a remainder of 0 gives -1 and 31999 gives
// 0.9999375. The value is read before the state advances, and the unsigned arithmetic wraps by
// design of the type.
double CFastLFO::LFO_DATA::drawRandom()
{
    const double v = (static_cast<double>((randomState >> 16) % 32000u) - 16000.0) / 16000.0;
    randomState = randomMultiplier * randomState + 1u;
    return v;
}

double empty_lfo(CFastLFO::LFO_DATA&)
{
    return 0.0;
}

double sine_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::SineState& st = d.sine;
    if (d.jumpPending)
    {
        st.s = st.jumpS;
        st.c = st.jumpC;
        d.jumpPending = false;
    }
    rotate(st.s, st.c, st.cosw, st.sinw);
    return st.s;
}

double tri_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::TriangleState& st = d.triangle;
    if (d.jumpPending)
    {
        st.value = st.jumpValue;
        st.direction = st.jumpDirection;
        d.jumpPending = false;
    }
    // A pending jump is loaded before this step, so the first output lies one step past the
    // requested phase.
    st.value += st.direction * st.step;
    if (st.value > 1.0)
    {
        // Reflects the overshoot back into range: 1.1 becomes 1 + (1 - 1.1) = 0.9, and below, -1.1
        // becomes 0.1 - 1 = -0.9.
        st.value = std::floor(st.value) + (1.0 - st.value);
        st.direction = -st.direction;
    }
    else if (st.value < -1.0)
    {
        st.value = (-1.0 - st.value) - std::floor(-st.value);
        st.direction = -st.direction;
    }
    // The height moves four units per cycle, so a quarter of the step is the advance in cycles.
    // The phase does not shape the output; jumpTriangle compares against it.
    st.phase += st.step * 0.25;
    if (st.phase >= 1.0) st.phase = 0.0;
    return st.value;
}

double saw_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::SawState& st = d.saw;
    if (d.jumpPending)
    {
        st.accumulator = st.jumpAccumulator;
        d.jumpPending = false;
    }
    st.accumulator += st.step;
    if (st.accumulator > 1.0) st.accumulator -= std::floor(st.accumulator);
    // The ramp falls from 1 at accumulator 0 to -1 at accumulator 1.
    return 1.0 - 2.0 * st.accumulator;
}

double double_sine_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::DoubleSineState& st = d.doubleSine;
    if (d.jumpPending)
    {
        st.s1 = st.jumpS1;
        st.c1 = st.jumpC1;
        st.s2 = st.jumpS2;
        st.c2 = st.jumpC2;
        d.jumpPending = false;
    }
    rotate(st.s1, st.c1, st.cosw, st.sinw);
    rotate(st.s2, st.c2, st.cos2w, st.sin2w);
    return (st.s1 + st.s2) * 0.5;
}

double abs_double_sine_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::DoubleSineState& st = d.doubleSine;
    if (d.jumpPending)
    {
        st.s1 = st.jumpS1;
        st.c1 = st.jumpC1;
        st.s2 = st.jumpS2;
        st.c2 = st.jumpC2;
        d.jumpPending = false;
    }
    // Only the first pair turns for this shape; the second does not enter the output.
    rotate(st.s1, st.c1, st.cosw, st.sinw);
    // The negative half-wave folds up at half height.
    return st.s1 >= 0.0 ? st.s1 : -0.5 * st.s1;
}

double random_sqr_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::RandomState& st = d.random;
    st.accumulator += st.step;
    // Holds the last value until the accumulator completes a unit; the remainder is carried over,
    // so the average draw rate stays exact.
    if (st.accumulator < 1.0) return st.value;
    st.accumulator -= std::floor(st.accumulator);
    st.value = d.drawRandom();
    return st.value;
}

double random_tri_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::RandomState& st = d.random;
    st.accumulator += st.step;
    if (st.accumulator >= 1.0)
    {
        st.accumulator -= std::floor(st.accumulator);
        const double v = d.drawRandom();
        st.difference = v - st.value;
        st.value = v;
    }
    // Glides from the previous value to the new one, one draw behind. With 0.2 before and 0.6
    // drawn, difference is 0.4 and the output at accumulator 0.5 is 0.6 - 0.4 * 0.5 = 0.4.
    return st.value - st.difference * (1.0 - st.accumulator);
}

double square_lfo_function(CFastLFO::LFO_DATA& d)
{
    CFastLFO::SquareState& st = d.square;
    st.accumulator += st.step;
    if (st.accumulator >= 1.0f) st.accumulator -= std::floor(st.accumulator);
    return st.accumulator < 0.5f ? 1.0 : -1.0;
}

// With no shape set, getSample returns 0 through empty_lfo; the function pointer must be valid
// from the start because getSample calls it unchecked.
CFastLFO::CFastLFO()
{
    data.function = empty_lfo;
    data.syncConversion = convert_sync_to_frequency;
}

void CFastLFO::setShape(int shape)
{
    // Setting the same shape again leaves the waveform running undisturbed.
    if (shape == data.shape) return;
    data.shape = shape;
    data.function = shape >= 0 && shape < 8 ? kShapes[shape] : empty_lfo;
    // updateIncrements fills only the current shape's record, so a newly chosen shape needs its
    // increments computed as well as its state restarted.
    update_lfo(0);
    update_lfo(1);
    update_lfo(2);
}

void CFastLFO::setFrequency(double hz)
{
    // While a sync mode is set, this frequency lasts until the next setTempo or non-zero syncMode
    // replaces it.
    data.frequency = hz;
    update_lfo(0);
}

void CFastLFO::setSampleRate(double rate)
{
    data.sampleRate = rate;
    update_lfo(0);
    update_lfo(1);
    update_lfo(2);
}

void CFastLFO::reset()
{
    update_lfo(1);
    update_lfo(2);
}

void CFastLFO::setStartPhase(double phase)
{
    data.startPhase = phase;
    update_lfo(2);
}

void CFastLFO::resync()
{
    if (data.syncMode != 0) reset();
}

void CFastLFO::syncMode(int mode)
{
    data.syncMode = mode;
    if (mode != 0) data.frequency = data.syncConversion(mode, data.tempo);
    update_lfo(0);
}

void CFastLFO::setTempo(double bpm)
{
    data.tempo = bpm;
    if (data.syncMode != 0) data.frequency = data.syncConversion(data.syncMode, data.tempo);
    update_lfo(0);
}

// Takes the whole and fractional cycles run so far, keeps the fraction and jumps there from a
// fresh reset. At 2 Hz and 48000 samples per second, 30000 samples are 1.25 cycles; with a start
// phase of 0.5 the jump goes to 0.75. The random shapes only have their accumulator cleared.
void CFastLFO::restartAtPosition(double samples)
{
    const double start = data.startPhase;
    double cycles = data.sampleRate > 0.0 ? samples * data.frequency / data.sampleRate : 0.0;
    // An infinite phase would keep the wrapping loops of jumpTriangle and jumpSaw from ending.
    if (!std::isfinite(cycles)) cycles = 0.0;
    // Floor rounds downwards, so negative positions wrap forwards too: -0.25 becomes 0.75.
    cycles -= std::floor(cycles);
    // From the reset state at phase 0, a start phase is an absolute phase.
    data.startPhase = 0.0;
    reset();
    setStartPhase(start + cycles);
    // A later reset returns to the start phase itself.
    data.startPhase = start;
}

void CFastLFO::update_lfo(int what)
{
    switch (what)
    {
    case 0:
        updateIncrements();
        break;
    case 1:
        resetState();
        break;
    case 2:
        applyStartPhase();
        break;
    default:
        break;
    }
}

void CFastLFO::updateIncrements()
{
    // A rate of 0 would make every increment infinite: the oscillator then stands still.
    const double perSample = data.sampleRate > 0.0 ? data.frequency / data.sampleRate : 0.0;
    const double w = kTwoPi * perSample;
    switch (data.shape)
    {
    case kSine:
        data.sine.cosw = std::cos(w);
        data.sine.sinw = std::sin(w);
        break;
    case kTriangle:
        // One cycle travels 0 to 1 to -1 to 0, four units in all.
        data.triangle.step = 4.0 * perSample;
        break;
    case kSaw:
        data.saw.step = perSample;
        break;
    case kDoubleSine:
    case kAbsDoubleSine:
        data.doubleSine.cosw = std::cos(w);
        data.doubleSine.sinw = std::sin(w);
        data.doubleSine.cos2w = std::cos(2.0 * w);
        data.doubleSine.sin2w = std::sin(2.0 * w);
        break;
    case kRandomSquare:
    case kRandomTriangle:
        // Four draws per cycle: at 10 Hz the random shapes take 40 new values a second.
        data.random.step = 4.0 * perSample;
        break;
    case kSquare:
        data.square.step = static_cast<float>(perSample);
        break;
    default:
        break;
    }
}

void CFastLFO::resetState()
{
    // A jump left pending from before the reset would otherwise override the fresh state.
    data.jumpPending = false;
    switch (data.shape)
    {
    case kSine:
        data.sine.s = 0.0;
        data.sine.c = -1.0;
        data.sine.reference = 0.0;
        break;
    case kTriangle:
        data.triangle.value = 0.0;
        data.triangle.direction = 1.0;
        data.triangle.phase = 0.0;
        break;
    case kSaw:
        data.saw.accumulator = 0.0;
        data.saw.reference = 0.0;
        break;
    case kDoubleSine:
    case kAbsDoubleSine:
        data.doubleSine.s1 = 0.0;
        data.doubleSine.c1 = -1.0;
        data.doubleSine.s2 = 0.0;
        data.doubleSine.c2 = -1.0;
        data.doubleSine.reference1 = 0.0;
        data.doubleSine.reference2 = 0.0;
        break;
    case kRandomSquare:
    case kRandomTriangle:
        // The held value, its difference and the generator state survive, so a reset does not
        // replay the same random sequence.
        data.random.accumulator = 0.0;
        break;
    case kSquare:
        data.square.accumulator = 0.0f;
        break;
    default:
        break;
    }
}

void CFastLFO::applyStartPhase()
{
    const double p = data.startPhase;
    switch (data.shape)
    {
    case kSine:
        jumpSine(data, p);
        break;
    case kTriangle:
        jumpTriangle(data, p);
        break;
    case kSaw:
        jumpSaw(data, p);
        break;
    case kDoubleSine:
    case kAbsDoubleSine:
        jumpDoubleSine(data, p);
        break;
    case kSquare:
        data.square.accumulator = static_cast<float>(p);
        break;
    default:
        break;
    }
}

// Splits the index into a group of eight and a place within it. At 120 bpm, index 6 is one beat, 2
// Hz; index 14 is its triplet, 3 Hz; index 22 is dotted, 1.33 Hz.
double CFastLFO::convert_sync_to_frequency(int index, double bpm)
{
    if (index < 1 || index > 24) return 1.0;
    // Periods of 16, 12, 8, 4, 2, 1, 1/2 and 1/4 beats; then as triplets; then dotted.
    static constexpr double kPerBeat[8] = {1.0 / 16.0, 1.0 / 12.0, 1.0 / 8.0, 1.0 / 4.0, 0.5, 1.0, 2.0, 4.0};
    const double x = bpm / 60.0;
    const int group = (index - 1) / 8;
    const double rate = x * kPerBeat[(index - 1) % 8];
    if (group == 1) return rate * 1.5;
    if (group == 2) return rate * (2.0 / 3.0);
    return rate;
}

} // namespace Generators
} // namespace DSP
