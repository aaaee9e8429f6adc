#pragma once
// The control-rate oscillator of the delay's vibrato, the phaser, the modulation effects, the flanger
// and the chorus: one value per call, eight shapes, no table and no virtual call. Each shape is a plain
// function over the oscillator's record, chosen when the shape is set.

#include "dsp/SampleRates.h"
#include <cstdint>

namespace DSP
{
namespace Generators
{

class CFastLFO
{
public:
    enum Shape
    {
        kNone = -1,
        kSine = 0,
        kTriangle = 1,
        kSaw = 2,
        kDoubleSine = 3,
        kAbsDoubleSine = 4,
        kRandomSquare = 5,
        kRandomTriangle = 6,
        kSquare = 7
    };

    struct SineState
    {
        double cosw = 0.0, sinw = 0.0;
        double s = 0.0, c = 0.0;
        double reference = 0.0;
        double jumpS = 0.0, jumpC = 0.0;
    };
    struct TriangleState
    {
        double value = 0.0;
        double step = 0.0;
        double phase = 0.0; // cycles, 0 .. 1
        double direction = 1.0;
        double jumpValue = 0.0, jumpDirection = 1.0;
    };
    struct SawState
    {
        double accumulator = 0.0;
        double step = 0.0;
        double reference = 0.0;
        double jumpAccumulator = 0.0;
    };
    struct DoubleSineState
    {
        double cosw = 0.0, sinw = 0.0, cos2w = 0.0, sin2w = 0.0;
        double s1 = 0.0, c1 = 0.0, s2 = 0.0, c2 = 0.0;
        double reference1 = 0.0, reference2 = 0.0;
        double jumpS1 = 0.0, jumpC1 = 0.0, jumpS2 = 0.0, jumpC2 = 0.0;
    };
    struct RandomState
    {
        double accumulator = 0.0;
        double step = 0.0;
        double value = 0.0;
        double difference = 0.0;
    };
    struct SquareState
    {
        float accumulator = 0.0f;
        float step = 0.0f;
    };

    struct LFO_DATA;
    using ShapeFunction = double (*)(LFO_DATA&);
    using SyncConversion = double (*)(int index, double bpm);

    // The whole oscillator: every shape function works on this record alone.
    struct LFO_DATA
    {
        double sampleRate = DSP::kDefaultSampleRateD;
        double frequency = 10.0;
        int32_t syncMode = 0; // 0 free running, else a sync index 1 .. 24
        double tempo = DSP::kDefaultTempo;
        double startPhase = 0.0; // cycles
        bool jumpPending = false;
        SineState sine;
        TriangleState triangle;
        SawState saw;
        DoubleSineState doubleSine;
        RandomState random;
        SquareState square;
        int32_t shape = kNone;
        ShapeFunction function;
        SyncConversion syncConversion;
        uint32_t randomState = 0xCAC6701Fu;
        uint32_t randomMultiplier = 0x2E687B5Bu;

        // The next value of the generator of the random shapes, in [-1, 1).
        double drawRandom();
    };

    CFastLFO();

    // Any thread that owns the oscillator; no allocation. A new shape restarts at the start phase.
    void setShape(int shape);
    int getShape() const { return data.shape; }
    // Keeps the waveform running; only the increments change.
    void setFrequency(double hz);
    double getFrequency() const { return data.frequency; }
    // Restarts the waveform at its start phase.
    void setSampleRate(double rate);
    void reset();
    // Applies the phase to the running oscillator; the jump shows on the next sample.
    void setStartPhase(double phase);
    double getStartPhase() const { return data.startPhase; }
    // Audio thread: one sample.
    double getSample() { return data.function(data); }
    // 0 increments, 1 reset state, 2 apply the start phase.
    void update_lfo(int what);
    // Restarts at the start phase while a sync mode is set.
    void resync();
    // 0 runs free at the last frequency set; 1 .. 24 runs at the sync conversion's rate of the tempo.
    // The waveform keeps running; only the increments change.
    void syncMode(int mode);
    // Beats per minute; retunes the frequency while a sync mode is set.
    void setTempo(double bpm);
    // Restarts where the waveform would be after running the given samples (negative too) from its
    // start phase; the start phase stays as it was set.
    void restartAtPosition(double samples);

    // Rate in Hz of a sync index 1 .. 24 at the given tempo; 1 Hz outside.
    static double convert_sync_to_frequency(int index, double bpm);

    LFO_DATA data;

private:
    void updateIncrements();
    void resetState();
    void applyStartPhase();
};

double empty_lfo(CFastLFO::LFO_DATA& d);
double sine_lfo_function(CFastLFO::LFO_DATA& d);
double tri_lfo_function(CFastLFO::LFO_DATA& d);
double saw_lfo_function(CFastLFO::LFO_DATA& d);
double double_sine_lfo_function(CFastLFO::LFO_DATA& d);
double abs_double_sine_lfo_function(CFastLFO::LFO_DATA& d);
double random_sqr_lfo_function(CFastLFO::LFO_DATA& d);
double random_tri_lfo_function(CFastLFO::LFO_DATA& d);
double square_lfo_function(CFastLFO::LFO_DATA& d);

} // namespace Generators
} // namespace DSP
