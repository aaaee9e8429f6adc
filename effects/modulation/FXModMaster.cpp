/*
 * Runs one of four stereo modulation effects, a ring modulator, an auto-pan or two vibrato
 * variants, and blends it with the dry signal. parameterChanged() turns property values into plain
 * members; process() reads them, advances the modulation LFO sample by sample and pushes its value
 * into the selected effect once per chunk, before processChunk() renders that chunk. Note events
 * and the host's bar grid both restart the LFO through retriggerCountdown, a number of samples in
 * which -1 means that nothing is pending.
 */
#include "effects/modulation/FXModMaster.h"
#include "dsp/SampleRates.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"
#include "core/text/Format.h"
#include "dsp/AntiDenormal.h"
#include "dsp/BeatTime.h"
#include "dsp/BufferMath.h"
#include "effects/common/SyncTimes.h"
#include "effects/modulation/FXModMasterEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// Share of the remaining distance covered per sample, a time constant of about 9000 samples
// whatever the sample rate.
constexpr double kPanGateGlide = 0.00011;
constexpr float kGateFrequency = 0.0101f; // at or below: the modulation fades out
constexpr float kCarrierRange = 16000.0f;
constexpr float kPanRange = 100.0f;
constexpr float kMinRate = 0.01f;
constexpr float kLfoSwing = 0.9f;
constexpr float kOffsetNarrowing = 0.9f;
constexpr float kSilence = 1e-10f;
constexpr int kShapeCount = 6;
// The rate row's curve: the sync index is 23 times its knob position.
constexpr float kRateCurve = 50.0f;
constexpr float kRateMaximum = 100.0f;

// "Mod LFO Shape" to the oscillator's shapes; 3 runs the saw inverted.
constexpr int kShapeMap[kShapeCount] = {
    DSP::Generators::CFastLFO::kSine,       DSP::Generators::CFastLFO::kTriangle,
    DSP::Generators::CFastLFO::kSaw,        DSP::Generators::CFastLFO::kSaw,
    DSP::Generators::CFastLFO::kDoubleSine, DSP::Generators::CFastLFO::kAbsDoubleSine};
constexpr int kRampUp = 3;

const char* const kShapeTexts[8] = {"Sine",     "Tri",        "Ramp Down", "Ramp Up",
                                    "Dbl Sine", "AbsDblSine", "RandomSqr", "Random Tri"};

// The bar grid's note values: beat types of the core's note lengths (1 = 4/1 = 16 beats .. 7 = 1/16).
struct SyncNote
{
    const char* text;
    int beatType;
    float multiplier;
};
constexpr SyncNote kSyncNoteTable[CFXModMaster::kSyncNotes] = {
    {"4/1", 1, 1.0f},         {"3/1", 3, 3.0f},         {"2/1", 2, 2.0f},         {"1/1", 3, 1.0f},
    {"1/2", 4, 1.0f},         {"1/4", 5, 1.0f},         {"1/8", 6, 1.0f},         {"1/16", 7, 1.0f},
    {"4/1T", 1, 2.0f / 3.0f}, {"3/1T", 3, 2.0f},        {"2/1T", 3, 4.0f / 3.0f}, {"1/1T", 3, 2.0f / 3.0f},
    {"1/2T", 4, 2.0f / 3.0f}, {"1/4T", 5, 2.0f / 3.0f}, {"1/8T", 6, 2.0f / 3.0f}, {"1/16T", 7, 2.0f / 3.0f},
    {"4/1D", 1, 1.5f},        {"3/1D", 3, 4.5f},        {"2/1D", 2, 3.0f},        {"1/1D", 3, 1.5f},
    {"1/2D", 4, 1.5f},        {"1/4D", 5, 1.5f},        {"1/8D", 6, 1.5f},        {"1/16D", 7, 1.5f},
};

// The text hooks receive no buffer size, so a buffer handed to them has to hold this many
// characters.
constexpr size_t kTextRoom = 64;

// 23 times the knob position of a rate value on the curve-50 row: index 23 only at the end of travel.
float syncPosition(float rate)
{
    // At a rate of 3, n is 0.03 and the position 23 * 1.53 / 2.5 = 14.08, so index 14, the 1/8T
    // entry. A rate of 100 gives exactly 23, the last entry.
    const float n = rate / kRateMaximum;
    return 23.0f * (51.0f * n) / (kRateCurve * n + 1.0f);
}
} // namespace

const char* const mode_items[4] = {"RingMod", "AutoPan", "FreqMod", "FrqM.Nasty"};
const char* const shape_items[6] = {"Sine", "Tri", "RampDwn", "RampUp", "DblSine", "AbsDblSin"};
const char* const sync_items[2] = {"Off", "On"};

// getPPSetup() indexes this table by row, while the constructor and parameterChanged() go by
// numericId, so a row's place and its id have to agree.
const Arvo::ParameterPropertySetup kRingModParams[12] = {
    {"#FX#kPad%iFX%iRingModFreq", "Mod Freq.", "ModFRQ", 0.0f, 1.0f, 0.1f, 0.1f, true, 0.0f,
     Arvo::kUnitPercent, CFXModMaster::kFrequency},
    {"#FX#kPad%iFX%iRingModStrth", "Mod Strngth", "ModStr", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f,
     Arvo::kUnitPercent, CFXModMaster::kStrength},
    {"#FX#kPad%iFX%iRingModLFOStrth", "Mod LFO->Rate", "MLFORate", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXModMaster::kLfoToRate},
    {"#FX#kPad%iFX%iRingLFOAmntStr", "Mod LFO->Strgth", "MLFOStr", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXModMaster::kLfoToStrength},
    {"#FX#kPad%iFX%iRingModMode", "Mod Mode", "ModMode", 0.0f, 3.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitInteger, CFXModMaster::kMode},
    {"#FX#kPad%iFX%iRingModLShape", "Mod LFO Shape", "LFOShp", 0.0f, 5.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitInteger, CFXModMaster::kLfoShape},
    {"#FX#kPad%iFX%iRingModLPhase", "Mod LFO Phase", "LFOPhs", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXModMaster::kLfoPhase},
    {"#FX#kPad%iFX%iRingModLRate", "Mod LFO Rate", "LFORte", 0.0f, kRateMaximum, 3.0f, 3.0f, true, kRateCurve,
     Arvo::kUnitHertz, CFXModMaster::kLfoRate},
    {"#FX#kPad%iFX%iRingModLSync", "Mod LFO Sync", "LFOSnc", 0.0f, 1.0f, 0.0f, 0.0f, false, 0.0f,
     Arvo::kUnitOnOff, CFXModMaster::kLfoSync},
    {"#FX#kPad%iFX%iRingModLRtgr", "Mod LFO Rtgr", "LFORtg", 0.0f, 2.0f, 0.0f, 0.0f, false, 0.0f,
     Arvo::kUnitInteger, CFXModMaster::kLfoRetrigger},
    {"#FX#kPad%iFX%iRingModMix", "Mix", "Mix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, Arvo::kUnitPercent,
     CFXModMaster::kMix},
    {"#FX#kPad%iFX%iRingModLOffset", "Mod LFO Offset", "LFOOfst", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitPercent, CFXModMaster::kLfoOffset},
};

void renderLFOShapeText_with_ramp(float value, char* text, bool)
{
    if (!text) return;
    // The range is tested before the cast, because converting NaN or a huge float to int is
    // undefined. Such values get an empty text.
    const int i = value > -1.0f && value < 8.0f ? static_cast<int>(value) : -1;
    Core::formatText(text, kTextRoom, "%s", i >= 0 && i < 7 ? kShapeTexts[i] : "");
}

int CFXModMaster::syncIndex(float value)
{
    // Zero, negative and NaN positions fall to the first note and anything past the end to the
    // last, so the result can index kSyncNoteTable directly.
    const float position = syncPosition(value);
    if (!(position > 0.0f)) return 0;
    return std::min(static_cast<int>(position), kSyncNotes - 1);
}

void CFXModMaster::render_sync_speed(const Arvo::ParameterProperty*, char* text, bool appendUnit, void* data,
                                     float value)
{
    if (!text) return;
    // The hook's data pointer is the sync property, which decides between a note name and a
    // frequency: a rate of 3 reads 1/8T with sync on and 3.00Hz with sync off.
    const auto* syncProperty = static_cast<const Arvo::ParameterProperty*>(data);
    if (!syncProperty)
    {
        Core::formatText(text, kTextRoom, "Error");
        return;
    }
    if (syncProperty->getCurrentValue() > 0.5f)
    {
        const float position = syncPosition(value);
        // Values off the table show as blank here, where syncIndex() would clamp them to an end.
        const int k = position >= 0.0f && position < float(kSyncNotes) ? static_cast<int>(position) : -1;
        Core::formatText(text, kTextRoom, "%s", k >= 0 ? kSyncNoteTable[k].text : "");
        return;
    }
    Core::formatText(text, kTextRoom, value < 1.0f ? "%0.3f%s" : "%.2f%s", static_cast<double>(value),
                     appendUnit ? "Hz" : "");
}

CFXModMaster::CFXModMaster() : vibrato(std::make_unique<DSP::FX::CVibrato>())
{
    ringMod.setSampleRate(DSP::kDefaultSampleRate);
    ringMod.setParameter(DSP::FX::CFXRingMod::kFrequency, 2000.0f);
    ringMod.setParameter(DSP::FX::CFXRingMod::kDepth, 1.0f);
    panLFO.setShape(DSP::Generators::CFastLFO::kSine);
    vibrato->setParameter(DSP::FX::CVibrato::kDepth, 1.0f);
    vibrato->reset();
    Arvo::ParameterProperty* syncProperty = nullptr;
    for (const auto& row : kRingModParams)
    {
        Arvo::ParameterProperty* p = properties_.CreateProperty(&row);
        if (!p) continue;
        if (row.numericId == kLfoShape) p->setTextHook(&renderLFOShapeText_with_ramp);
        if (row.numericId == kLfoRate)
        {
            p->setTextHookWithData(&CFXModMaster::render_sync_speed);
            rateProperty = p;
        }
        if (row.numericId == kLfoSync) syncProperty = p;
        p->AddListener(this, false);
    }
    // Done after the loop because the rate row is created before the sync row, whose property it
    // needs.
    if (rateProperty) rateProperty->setDataPointer(syncProperty);
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

Pavo::CFXGenericEditor* CFXModMaster::getEditor()
{
    return editor.get(this);
}

CFXModMaster::~CFXModMaster()
{
    // Takes this object off the listener lists while it is still whole, so that no later change
    // can call into a destroyed effect.
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

void CFXModMaster::updateBarGrid(const Arvo::CHostTimeInfo& time)
{
    if (!(time.playing && sync))
    {
        syncedBefore = false;
        return;
    }
    // Entering synced playback drops any pending restart, which makes the test below compute a
    // fresh one from the song position.
    if (!syncedBefore) retriggerCountdown = -1;
    syncedBefore = true;
    const SyncNote& note = kSyncNoteTable[syncIndex(rate)];
    const long period = static_cast<long>(DSP::Math::getBeatTime_samples(tempo_, note.beatType, sampleRate_) *
                                          note.multiplier);
    // No tempo leaves no grid to follow.
    if (period < 1) return;
    const double position = time.samplePosition;
    // Rejects NaN, negative positions and values too large for the 64-bit cast below.
    if (!(position >= 0.0 && position < 9.0e18)) return;
    // A new restart is worked out once the last one has fired. While one is pending, playback
    // moves less than a period from the last computation, so a larger distance means that the host
    // has jumped.
    if (retriggerCountdown < 0 || std::fabs(position - lastResyncPosition) > static_cast<double>(period))
    {
        const long phase = static_cast<long>(static_cast<int64_t>(position) % period);
        // With a period of 24000 and a position of 60000 the phase is 12000, so the restart is
        // 12000 samples away. The outer modulo turns a full period into 0, so a block that begins
        // on the grid restarts at its first sample.
        retriggerCountdown = static_cast<int>((period - phase) % period);
        lastResyncPosition = position;
    }
}

void CFXModMaster::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    if (bypass_)
    {
        DSP::BufferMath::copyStereoBuffer(out, in, frames);
        return;
    }
    // A host without a usable tempo keeps the last real one.
    if (Pavo::isUsableHostTempo(time.tempo)) tempo_ = time.tempo;
    // The tempo is settled before updateBarGrid(), which derives its period from tempo_.
    modLFO.setTempo(tempo_);
    if (transportStart.update(time.playing, time.samplePosition, frames))
    {
        // A synced oscillator restarts on the bar grid below; a free one at the start of playback.
        if (!sync) modLFO.restartAtPosition(time.samplePosition);
        ringMod.restartCarrierAtPosition(time.samplePosition);
        panLFO.restartAtPosition(time.samplePosition);
        vibrato->restartLFOAtPosition(time.samplePosition);
    }
    updateBarGrid(time);
    for (long done = 0; done < frames; done += kChunk)
    {
        const long n = std::min(kChunk, frames - done);
        // The oscillator has to run for every sample to keep its phase and to restart on the exact
        // sample, though only the chunk's last value is used.
        for (long i = 0; i < n; ++i)
        {
            if (retriggerCountdown >= 0)
            {
                // The restart comes before the sample is drawn, so a countdown of 2 restarts on
                // the third sample. The decrement after 0 leaves -1, which is idle.
                if (retriggerCountdown == 0) modLFO.reset();
                --retriggerCountdown;
            }
            lfoValue = (static_cast<float>(modLFO.getSample()) * lfoScale + lfoOffset) * kLfoSwing;
        }
        // Ramp up shares the saw with ramp down in kShapeMap. One sign change after the loop is
        // enough, since the earlier values are overwritten.
        if (lfoShape == kRampUp) lfoValue = -lfoValue;
        applyFrequencyTarget();
        applyStrengthTarget();
        processChunk(in[0] + done, in[1] + done, out[0] + done, out[1] + done, n);
    }
}

void CFXModMaster::processChunk(const float* inL, const float* inR, float* outL, float* outR, long n)
{
    for (long i = 0; i < n; ++i)
    {
        // Both inputs are read before either output is written, so the output buffers may be the
        // input buffers.
        float xL = inL[i], xR = inR[i];
        float yL = xL, yR = xR;
        switch (mode)
        {
        case kRingMod:
            ringMod.process(xL, xR, yL, yR);
            break;
        case kAutoPan:
        {
            // Glides towards 0 or 1, so that the pan drifts back to the centre without a click
            // when the rate falls to its minimum.
            panGate =
                static_cast<float>(panGate + DSP::kAntiDenormalD + (panGateTarget - panGate) * kPanGateGlide);
            const float q = panGate * panDepth;
            // p is 0.5 in the centre, where both gains are 1. An LFO value of 1 with q = 0.5 gives
            // p = 0.75: the left gain is 0.5 and the right one, 1.5, is clamped to 1. Panning
            // therefore lowers one side and does not raise the other.
            const float p = static_cast<float>(panLFO.getSample()) * 0.5f * q + 0.5f;
            yL = std::clamp(2.0f * (1.0f - p), 0.0f, 1.0f) * xL;
            yR = std::clamp(2.0f * p, 0.0f, 1.0f) * xR;
            break;
        }
        case kFreqMod:
            vibrato->processSample(xL, xR, &yL, &yR);
            break;
        case kFreqModNasty:
            vibrato->processSample_nasty(xL, xR, &yL, &yR);
            break;
        default:
            break;
        }
        // A mix of 0 returns the dry input and 1 the effect alone.
        const float oL = xL + (yL - xL) * mix;
        const float oR = xR + (yR - xR) * mix;
        outL[i] = oL;
        outR[i] = oR;
        // Counts consecutive samples on which both channels are silent, up to tailLength_; one
        // louder sample on either channel starts it again.
        if (std::fabs(oL) > kSilence || std::fabs(oR) > kSilence)
            tailCounter_ = 0;
        else if (tailCounter_ < tailLength_)
            ++tailCounter_;
    }
}

void CFXModMaster::applyFrequencyTarget()
{
    // Shifts the LFO from -1..1 to 0..1, so a positive lfoToRate only raises the rate above the
    // knob's setting.
    const float u = 0.5f + 0.5f * lfoValue;
    const float g = std::clamp(frequency + u * lfoToRate, 0.0f, 1.0f);
    // The cube gives fine control at the low end: g = 0.1 yields 16.01, 0.5 yields 2000.01 and 1
    // yields 16000.01.
    const float g3 = g * g * g;
    switch (mode)
    {
    case kRingMod:
        ringMod.setParameter(DSP::FX::CFXRingMod::kFrequency, kCarrierRange * g3 + kMinRate);
        break;
    case kAutoPan:
    {
        const float f = kPanRange * g3 + kMinRate;
        // With the 0.01 floor added, the gate opens once g exceeds about 0.01; below that the pan
        // counts as stopped.
        panGateTarget = f > kGateFrequency ? 1.0f : 0.0f;
        panLFO.setFrequency(f);
        break;
    }
    case kFreqMod:
    case kFreqModNasty:
        vibrato->setParameter(DSP::FX::CVibrato::kSpeed, kCarrierRange * g3 + kMinRate);
        break;
    default:
        break;
    }
}

void CFXModMaster::applyStrengthTarget()
{
    const float u = 0.5f + 0.5f * lfoValue;
    // Strength follows the knob linearly, without the cube used for the rate, and goes only to the
    // effect selected by mode.
    const float l = std::clamp(strength + u * lfoToStrength, 0.0f, 1.0f);
    switch (mode)
    {
    case kRingMod:
        ringMod.setParameter(DSP::FX::CFXRingMod::kDepth, l);
        break;
    case kAutoPan:
        panDepth = l;
        break;
    case kFreqMod:
    case kFreqModNasty:
        vibrato->setParameter(DSP::FX::CVibrato::kDepth, l);
        break;
    default:
        break;
    }
}

void CFXModMaster::applyLfoRate()
{
    if (sync)
    {
        // Mode 0 means free running, so the note index is shifted up by one.
        modLFO.syncMode(syncIndex(rate) + 1);
        // A pending restart belongs to the old note length; dropping it lets updateBarGrid()
        // compute one for the new period.
        retriggerCountdown = -1;
    }
    else
    {
        modLFO.syncMode(0);
        modLFO.setFrequency(rate);
    }
}

void CFXModMaster::processMidiNoteEvent(bool noteOn, char, float, long sampleOffset)
{
    if (noteOn)
    {
        // Mode 1 restarts only when no other note is held, so of two overlapping notes just the
        // first counts; mode 2 restarts on each. Notes are counted in every mode, so the count is
        // right when the mode changes.
        const bool first = heldNotes == 0;
        ++heldNotes;
        if (retriggerMode == 2 || (retriggerMode == 1 && first))
            retriggerCountdown = static_cast<int>(std::clamp(sampleOffset, 0L, long(1 << 30)));
    }
    else if (heldNotes > 0)
    {
        // Guarded by the test above, so a stray note-off, for instance after reset(), cannot push
        // the count below zero.
        --heldNotes;
    }
}

void CFXModMaster::setSampleRate(float rate_)
{
    // The negated range test also turns NaN away; the old rate then stays in force everywhere.
    if (!(rate_ >= 1.0f && rate_ <= 1.0e7f)) return;
    sampleRate_ = rate_;
    ringMod.setSampleRate(rate_);
    vibrato->setSampleRate(rate_);
    modLFO.setSampleRate(rate_);
    panLFO.setSampleRate(rate_);
}

void CFXModMaster::reset()
{
    ringMod.reset();
    vibrato->reset();
    modLFO.reset();
    // Jumps straight to the target, so the pan does not glide in after a reset.
    panGate = panGateTarget;
    heldNotes = 0;
}

Arvo::ParameterProperty* CFXModMaster::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXModMaster::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXModMaster::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &kRingModParams[row] : nullptr;
}

void CFXModMaster::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    // Has to come before modValues is indexed with the row.
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues[row]);
    switch (row)
    {
    case kFrequency:
        frequency = v;
        applyFrequencyTarget();
        break;
    case kStrength:
        strength = v;
        applyStrengthTarget();
        break;
    case kLfoToRate:
        lfoToRate = v;
        break;
    case kLfoToStrength:
        lfoToStrength = v;
        break;
    case kMode:
        mode = std::clamp(static_cast<int>(v), 0, 3);
        // Only the selected effect receives updates, so the newly chosen one may hold an old speed
        // and gets the current one now. Its strength follows with the next chunk in process().
        applyFrequencyTarget();
        vibrato->resetLFO();
        break;
    case kLfoShape:
        // The small addition absorbs values just under a whole number: 2.99 becomes shape 3 and
        // not 2.
        lfoShape = std::clamp(static_cast<int>(v + 0.02f), 0, kShapeCount - 1);
        modLFO.setShape(kShapeMap[lfoShape]);
        break;
    case kLfoPhase:
        modLFO.setStartPhase(v);
        break;
    case kLfoRate:
        rate = v;
        applyLfoRate();
        break;
    case kLfoSync:
        sync = v > 0.5f;
        applyLfoRate();
        // The rate's text changes with sync: its listeners redraw it.
        if (rateProperty && rateProperty->getNotifySwitch()) rateProperty->notifyListeners();
        break;
    case kLfoRetrigger:
        // The thresholds lie halfway between the whole steps, which rounds the value to the
        // nearest mode.
        retriggerMode = v > 1.5f ? 2 : (v > 0.5f ? 1 : 0);
        break;
    case kMix:
        mix = v;
        break;
    case kLfoOffset:
    {
        // The swing shrinks as the centre moves, so the sum stays within -1..1. Full offset gives
        // t = 0.9, a centre of 0.45 and a scale of 0.1: an oscillator swing of -1..1 becomes
        // 0.35..0.55, before kLfoSwing is applied.
        const float t = kOffsetNarrowing * v;
        lfoOffset = 0.5f * t;
        lfoScale = 1.0f - std::fabs(t);
        break;
    }
    default:
        break;
    }
}
