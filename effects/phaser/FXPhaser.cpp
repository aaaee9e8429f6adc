/*
 * Turns parameter changes into ready-to-use settings for two all-pass channels, then runs both
 * channels sample by sample with a dry/wet mix and a gliding gain. parameterChanged is the one
 * entry for new values: it scales them, writes them to both channels and calls applyRate or
 * updateStartPhases where the oscillators are concerned. process follows the host's tempo,
 * position and transport start, and counts down to the next note boundary while synced. The tail
 * counter it keeps decides when the effect reports itself inactive.
 */
#include "effects/phaser/FXPhaser.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"
#include "dsp/AntiDenormal.h"
#include "dsp/BufferMath.h"
#include "effects/common/SyncTimes.h"
#include "effects/phaser/FXPhaserEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
// Each sample closes 0.5 % of the remaining distance, so about 63 % of a gain change is done after
// 200 samples.
constexpr float kGainGlide = 0.005f;
constexpr float kDepthScale = 0.99f;
constexpr float kFeedbackScale = 0.98f;
constexpr float kOffsetScale = 0.45f;
constexpr float kOffsetNarrowing = 0.9f;
constexpr float kSweepScale = 0.9f;
constexpr float kDepthSteps = 255.0f;
constexpr long kTailSamples = 100;
constexpr float kSilence = 1e-10f;
// Must equal the top value of the "Phaser Time Synced" row plus 1, here 29 + 1.
constexpr int kSyncedValues = 30;
// Spread and phase this close to 0 realign the two channels.
constexpr float kSpreadRealign = 0.01f;
constexpr float kPhaseRealign = 1.0f;

// The unit type of the phase rows, whose text hook shows degrees.
constexpr int32_t kUnitDegrees = 15;
} // namespace

// Rows stand in the order of the Row ids, because getPPSetup indexes the table by id.
const Arvo::ParameterPropertySetup gPhaserParams[13] = {
    {"#FX#kPad%iFX%iPhaserSpeed", "Phaser Time", "PhaserTime", 0.01f, 10.0f, 0.2f, 0.2f, true, 10.0f,
     Arvo::kUnitHertz, CFXPhaser::kTime},
    {"#FX#kPad%iFX%iPhaserDepth", "Phaser Depth", "PhaserDepth", 0.0f, 1.0f, 3.0f, 2.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kDepth},
    {"#FX#kPad%iFX%iPhaserStages", "Phaser Stages", "PhaserMStg", 1.0f, 12.0f, 4.0f, 4.0f, true, 0.0f,
     Arvo::kUnitInteger, CFXPhaser::kStages},
    {"#FX#kPad%iFX%iPhaserSpread", "Phaser Spread", "PhaserSprd", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kSpread},
    {"#FX#kPad%iFX%iPhaserFeedback", "Phaser Feedback", "PhaserFB", -1.0f, 1.0f, 0.25f, 0.25f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kFeedback},
    {"#FX#kPad%iFX%iPhaserMix", "Phaser Mix", "PhaserMIX", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kMix},
    {"#FX#kPad%iFX%iPhaserMin", "PhaserMin", "PhaserMin", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kMin},
    {"#FX#kPad%iFX%iPhaserMax", "PhaserMax", "PhaserMax", 0.0f, 1.0f, 0.9f, 0.9f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kMax},
    {"#FX#kPad%iFX%iPhaserGain", "Phaser Gain", "PhaserGn", 0.0f, 2.0f, 1.0f, 1.0f, false, 0.0f,
     Arvo::kUnitGain, CFXPhaser::kGain},
    {"#FX#kPad%iFX%iPhaserOffset", "Phaser Offset", "PhaserOfst", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXPhaser::kOffset},
    {"#FX#kPad%iFX%iPhaserSync", "Phaser Sync", "PhaserSync", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitOnOff, CFXPhaser::kSync},
    {"#FX#kPad%iFX%iPhaserPhase", "Phaser Phase", "PhaserPhase", -180.0f, 180.0f, 0.0f, 0.0f, true, 0.0f,
     kUnitDegrees, CFXPhaser::kPhase},
    {"#FX#kPad%iFX%iPhaserSpeedSnc", "Phaser Time Synced", "PhaserTime S", 0.0f, 29.0f, 4.0f, 4.0f, true,
     1.0f, Arvo::kUnitInteger, CFXPhaser::kTimeSynced},
};

CFXPhaser::CFXPhaser_AP::CFXPhaser_AP()
{
    lfo.setShape(DSP::Generators::CFastLFO::kTriangle);
    lfo.setSampleRate(sampleRate);
    lfo.setFrequency(rate);
    lfo.reset();
}

// With oscillator value 0, offset 0, curve 1, depth 0.99, minimum 0 and maximum 0.9, u is 0.5, e
// about 0.378 and the coefficient about 0.56. The curve must not be 0, which would make e 0/0. The
// clamp of d leaves a faint sweep of 1/255 at depth 0 and caps modulated depths above 1.
void CFXPhaser::CFXPhaser_AP::updateCoefficient(float l)
{
    // The sweep position u (0 .. 1) shaped by an exponential of scale m, narrowed by the depth.
    const float u = ((l * lfoAmount + offset) * kSweepScale + 1.0f) * 0.5f;
    const float e = (std::exp(u * curve) - 1.0f) / (std::exp(curve) - 1.0f);
    const float d = std::clamp(kDepthSteps * depth, 1.0f, kDepthSteps);
    coefficient = minimum + (maximum - minimum) * (1.0f - d * e / kDepthSteps);
}

// Drops only the audio memory. The oscillator, counter and coefficient go on, so recovery from a
// non-finite sample does not restart the sweep.
void CFXPhaser::CFXPhaser_AP::flush()
{
    std::memset(state, 0, sizeof(state));
    lastOutput = 0.0f;
}

void CFXPhaser::CFXPhaser_AP::clear()
{
    flush();
    // Counting from 0 means the coefficient stays 0 until the 20th sample after a clear.
    updateCounter = 0;
    coefficient = 0.0f;
    lfo.reset();
}

CFXPhaser::CFXPhaser()
{
    Pavo::initializeSyncTimeStrings(gPhaserSyncTimeStrings);
    for (const auto& row : gPhaserParams)
    {
        Arvo::ParameterProperty* p = properties_.CreateProperty(&row);
        if (!p) continue;
        if (row.numericId == kPhase) p->setTextHook(&Pavo::renderDegrees);
        p->AddListener(this, false);
    }
    tailLength_ = kTailSamples;
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
    if (Arvo::ParameterProperty* p = properties_.getPropertyByID(kTimeSynced))
        p->setTextHook(&renderSyncTimes);
}

Pavo::CFXGenericEditor* CFXPhaser::getEditor()
{
    return editor.get(this);
}

CFXPhaser::~CFXPhaser()
{
    // The properties belong to the base class and outlive this part of the object, so they must
    // not keep a pointer to it as listener.
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

void CFXPhaser::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (Pavo::isUsableHostTempo(time.tempo) && time.tempo != tempo_)
    {
        tempo_ = time.tempo;
        if (synced) applyRate();
    }
    long period = 0;
    if (synced)
    {
        period = Pavo::getBeatTime_samples(tempo_, syncedIndex, sampleRate_);
        // A negative, NaN or huge position counts as 0, since converting it to a 64-bit integer
        // could be undefined or give a negative remainder.
        const double position =
            time.samplePosition >= 0.0 && time.samplePosition < 9.0e18 ? time.samplePosition : 0.0;
        // With a period of 24000, position 60000 leaves 12000 samples, and position 48000, on a
        // boundary, leaves the full 24000. The result is therefore at least 1.
        samplesToBoundary = period - static_cast<long>(static_cast<int64_t>(position) % period);
    }
    else
    {
        samplesToBoundary = -1;
    }
    // Runs ahead of the bypass return, so the transport is tracked through bypassed blocks too.
    if (transportStart.update(time.playing, time.samplePosition, frames))
    {
        channel1.restartSweep(time.samplePosition);
        channel2.restartSweep(time.samplePosition);
    }
    if (bypass_)
    {
        DSP::BufferMath::copyStereoBuffer(out, in, frames);
        return;
    }

    for (long i = 0; i < frames; ++i)
    {
        gain += DSP::kAntiDenormal + (gainTarget - gain) * kGainGlide;
        // Both inputs are read before either output is written, which lets in and out be the same
        // buffers.
        const float xL = in[0][i], xR = in[1][i];
        float yL = xL, yR = xR;
        CFXPhaser_AP::processPair(channel1, channel2, yL, yR);
        // The resync comes after this sample's chain has run, so it first affects the next sample.
        // In free mode the count is -1 and this never fires.
        if (samplesToBoundary > 0 && --samplesToBoundary == 0)
        {
            // The oscillators' own sync mode stays 0, so they keep running: the sweep stays continuous
            // across the bar grid.
            channel1.lfo.resync();
            channel2.lfo.resync();
            samplesToBoundary = period;
        }
        const float oL = (xL + (yL - xL) * mix) * gain;
        const float oR = (xR + (yR - xR) * mix) * gain;
        out[0][i] = oL;
        out[1][i] = oR;
        // One sample above the threshold in either channel restarts the count; 100 silent samples
        // in a row end the tail.
        if (std::fabs(oL) > kSilence || std::fabs(oR) > kSilence)
            tailCounter_ = 0;
        else if (tailCounter_ < tailLength_)
            ++tailCounter_;
    }
}

void CFXPhaser::setSampleRate(float rate)
{
    // The negated form rejects NaN as well, because its comparisons are false.
    if (!(rate >= 1.0f && rate <= 1.0e7f)) return;
    sampleRate_ = rate;
    for (CFXPhaser_AP* c : {&channel1, &channel2})
    {
        c->sampleRate = rate;
        c->lfo.setSampleRate(rate);
    }
    clearChannels();
    tailLength_ = kTailSamples;
    // A synced period is counted in whole samples of the new rate.
    applyRate();
}

void CFXPhaser::reset()
{
    clearChannels();
    channel1.lfo.resync();
    channel2.lfo.resync();
    // A full tail count makes the effect inactive until process produces audible output, and the
    // gain jumps to its target without a glide.
    tailCounter_ = tailLength_;
    gain = gainTarget;
}

void CFXPhaser::setTempo(float bpm)
{
    if (!Pavo::isUsableHostTempo(bpm)) return;
    // Kept in free mode too, so a later switch to sync starts from the current tempo.
    tempo_ = bpm;
    if (synced) applyRate();
}

Arvo::ParameterProperty* CFXPhaser::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

// An offset written through this pointer counts only when parameterChanged next runs for the row.
float* CFXPhaser::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXPhaser::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gPhaserParams[row] : nullptr;
}

void CFXPhaser::clearChannels()
{
    channel1.clear();
    channel2.clear();
}

// Both oscillators get the same rate, so the phase distance between them holds.
void CFXPhaser::applyRate()
{
    const float rate = synced ? Pavo::BeatTime2Hz(syncedIndex, tempo_, sampleRate_) : freeRate;
    for (CFXPhaser_AP* c : {&channel1, &channel2})
    {
        c->rate = rate;
        c->lfo.setFrequency(rate);
    }
}

void CFXPhaser::updateStartPhases()
{
    // The oscillator counts its phase in cycles.
    float first = phaseAngle / kTwoPi;
    // A phase of 90 degrees with a spread of 0.5 gives 0.25 and 0.5 cycles. The lowest possible
    // value is -0.5, so adding 1 once is enough.
    float second = (phaseAngle + spreadAngle) / kTwoPi;
    if (first < 0.0f) first += 1.0f;
    if (second < 0.0f) second += 1.0f;
    const float phases[2] = {first, second};
    CFXPhaser_AP* channels[2] = {&channel1, &channel2};
    for (int c = 0; c < 2; ++c)
    {
        channels[c]->startPhase = phases[c];
        channels[c]->lfo.setStartPhase(phases[c]);
        // Only a start phase of exactly 0 restarts its oscillator here.
        if (phases[c] == 0.0f) channels[c]->lfo.reset();
    }
}

// Runs a row's handler again with its present value. The sync case uses it for rows whose handlers
// do not call back into sync, so the nesting ends there.
void CFXPhaser::applyRow(int row)
{
    if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) parameterChanged(p);
}

void CFXPhaser::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues[row]);
    switch (row)
    {
    case kTime:
        freeRate = v;
        applyRate();
        break;
    case kDepth:
        channel1.depth = channel2.depth = kDepthScale * v;
        break;
    case kStages:
        // A value of 4.9 is cut to 4 and gives 8 stages. The clamp keeps modulated values inside
        // the state array, and both channels must match because processPair reads the count from
        // the first one.
        channel1.stages = channel2.stages = std::clamp(2 * static_cast<int>(v), 2, CFXPhaser_AP::kMaxStages);
        break;
    case kSpread:
        if (v < kSpreadRealign) clearChannels();
        spreadAngle = kPi * v;
        updateStartPhases();
        break;
    case kFeedback:
        // Staying at or below 0.98 in size keeps the loop through the all-pass chain under unity,
        // so it dies away.
        channel1.feedback = channel2.feedback = kFeedbackScale * v;
        break;
    case kMix:
        mix = v;
        break;
    case kMin:
        channel1.minimum = channel2.minimum = v;
        break;
    case kMax:
        channel1.maximum = channel2.maximum = v;
        break;
    case kGain:
        gainTarget = v;
        break;
    case kOffset:
        for (CFXPhaser_AP* c : {&channel1, &channel2})
        {
            c->offset = kOffsetScale * v;
            // The sweep shrinks as it shifts: at 1 the offset is 0.45 and the amount 0.1, so an
            // oscillator between -1 and 1 keeps u within 0.05 and 0.95.
            c->lfoAmount = 1.0f - std::fabs(kOffsetNarrowing * v);
        }
        break;
    case kSync:
        synced = v > 0.5f;
        applyRow(synced ? kTimeSynced : kTime);
        if (!synced)
        {
            clearChannels();
            for (CFXPhaser_AP* c : {&channel1, &channel2})
            {
                c->startPhase = 0.0f;
                c->lfo.setStartPhase(0.0);
                c->lfo.reset();
            }
            // The start phases were just set to 0; the spread handler works them out again from
            // both the spread and the phase angle.
            applyRow(kSpread);
        }
        applyRate();
        break;
    case kPhase:
        if (v > -kPhaseRealign && v < kPhaseRealign) clearChannels();
        phaseAngle = v * kPi / 180.0f;
        updateStartPhases();
        break;
    case kTimeSynced:
        // The small addition lets a value just under a whole number, such as 3.995, select 4
        // instead of 3.
        syncedIndex = std::clamp(static_cast<int>(v + 0.01f), 0, kSyncedValues - 1);
        applyRate();
        break;
    default:
        break;
    }
}
