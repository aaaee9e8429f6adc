/*
 * A stereo flanger: two delay lines, read at a time swept by one shared sine oscillator, are fed
 * back and mixed with the dry input. Parameter properties report to parameterChanged, which
 * converts a row's modulated value into the member that process works from. Changes of tempo,
 * sample rate, sync or either speed row end in applyRate, which picks the free or the tempo-synced
 * frequency for the oscillator. Stored settings pass through an id converter first, so that ids of
 * an older layout reach today's rows.
 */
#include "effects/flanger/FXFlanger.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/params/ParameterUnitType.h"
#include "core/text/Format.h"
#include "dsp/AntiDenormal.h"
#include "dsp/BufferMath.h"
#include "effects/common/SyncTimes.h"
#include "effects/flanger/FXFlangerEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Added to the time row, so its range of 0.01 to 50 ms becomes a centre delay of 10.01 to 60 ms.
constexpr double kTimeOffsetMs = 10.0;
constexpr float kMinDelay = 1.0f;
constexpr float kSilence = 1e-10f;
constexpr int kSyncedValues = 30;
// Spread and phase this close to 0 restart the oscillator.
constexpr float kSpreadRestart = 0.01f;
constexpr float kPhaseRestart = 1.0f;

// The unit type of the phase rows, whose text hook shows degrees.
constexpr int32_t kUnitDegrees = 15;

// The two %i take the slot counted from 1 and the effect index: slot_ 0 and index_ 2 give
// "#FX#kPad1FX2FlangerTime".
#define ZH_FLANGER_ID(suffix) "#FX#kPad%iFX%i" suffix

// Older layout to today's; every pair not listed maps an id to itself.
struct LegacyId
{
    const char* oldId;
    const char* newId;
};
// Four old ids trade meanings: the old spread is today's mix, the old mix today's LFO speed, the
// old speed today's depth and the old depth today's spread. The "!" in the new ids keeps them from
// matching an old one, so settings stored in today's layout are not rotated again.
constexpr LegacyId kFlipNames[12] = {
    {ZH_FLANGER_ID("FlangerTime"), ZH_FLANGER_ID("FlangerTime")},
    {ZH_FLANGER_ID("FlangerFeedback"), ZH_FLANGER_ID("FlangerFeedback")},
    {ZH_FLANGER_ID("FlangerSpread"), ZH_FLANGER_ID("FlangerMIX!")},
    {ZH_FLANGER_ID("FlangerMIX"), ZH_FLANGER_ID("FlangerLFOSpeed!")},
    {ZH_FLANGER_ID("FlangerLFOSpeed"), ZH_FLANGER_ID("FlangerLFODepth!")},
    {ZH_FLANGER_ID("FlangerLFODepth"), ZH_FLANGER_ID("FlangerSpread!")},
    {ZH_FLANGER_ID("FlangerPhaseFB"), ZH_FLANGER_ID("FlangerPhaseFB")},
    {ZH_FLANGER_ID("FlangerPhaseOutput"), ZH_FLANGER_ID("FlangerPhaseOutput")},
    {ZH_FLANGER_ID("FlangerGain"), ZH_FLANGER_ID("FlangerGain")},
    {ZH_FLANGER_ID("FlangerSync"), ZH_FLANGER_ID("FlangerSync")},
    {ZH_FLANGER_ID("FlangerPhase"), ZH_FLANGER_ID("FlangerPhase")},
    {ZH_FLANGER_ID("FlangerLFOSpeedSnc"), ZH_FLANGER_ID("FlangerLFOSpeedSnc")},
};

void renderFlangerSyncTimes(float value, char* text, bool)
{
    renderSyncTimesFrom(gFlangerSyncTimeStrings, value, text);
}
} // namespace

bAudio::String gFlangerSyncTimeStrings[30];

// getPPSetup reads this table by position, while properties and modulation values are looked up by
// numeric id, so a row has to stand at the index equal to its id.
const Arvo::ParameterPropertySetup gFlangerParams[12] = {
    {ZH_FLANGER_ID("FlangerTime"), "Flanger Time", "Flanger Time", 0.01f, 50.0f, 2.5f, 2.5f, true, 10.0f,
     Arvo::kUnitMilliseconds, CFXFlanger::kTime},
    {ZH_FLANGER_ID("FlangerFeedback"), "Flanger Feedback", "Flanger Feedback", -0.95f, 0.95f, 0.0f, 0.0f,
     true, 0.0f, Arvo::kUnitPercent, CFXFlanger::kFeedback},
    {ZH_FLANGER_ID("FlangerLFOSpeed!"), "Flanger LFO Speed", "LFO Speed", 0.0001f, 10.0f, 0.2f, 0.2f, true,
     10.0f, Arvo::kUnitHertz, CFXFlanger::kSpeed},
    {ZH_FLANGER_ID("FlangerLFODepth!"), "Flanger LFO Depth", "LFO Depth", 0.0f, 0.96f, 0.96f, 0.96f, true,
     0.0f, Arvo::kUnitPercent, CFXFlanger::kDepth},
    {ZH_FLANGER_ID("FlangerSpread!"), "Flanger Stereo Sprd", "Stereo Spread", 0.0f, 1.0f, 0.0f, 0.0f, true,
     0.0f, Arvo::kUnitPercent, CFXFlanger::kSpread},
    {ZH_FLANGER_ID("FlangerMIX!"), "Flanger Mix", "Flanger MIX", 0.0f, 1.0f, 0.5f, 0.5f, true, 0.0f,
     Arvo::kUnitPercent, CFXFlanger::kMix},
    {ZH_FLANGER_ID("FlangerPhaseFB"), "Flanger PhaseFeedback", "Phase FB", 0.0f, 1.0f, 0.0f, 0.0f, false,
     0.0f, Arvo::kUnitOnOff, CFXFlanger::kPhaseFeedback},
    {ZH_FLANGER_ID("FlangerPhaseOutput"), "Flanger Phase Output", "Phase Outout", 0.0f, 1.0f, 0.0f, 0.0f,
     false, 0.0f, Arvo::kUnitOnOff, CFXFlanger::kPhaseOutput},
    {ZH_FLANGER_ID("FlangerGain"), "Flanger Phase Output", "Output", 0.0f, 2.0f, 1.0f, 1.0f, false, 0.0f,
     Arvo::kUnitGain, CFXFlanger::kGain},
    {ZH_FLANGER_ID("FlangerSync"), "Flanger Sync", "Sync", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f,
     Arvo::kUnitOnOff, CFXFlanger::kSync},
    {ZH_FLANGER_ID("FlangerPhase"), "Flanger Phase", "Phase", -180.0f, 180.0f, 0.0f, 0.0f, true, 0.0f,
     kUnitDegrees, CFXFlanger::kPhase},
    {ZH_FLANGER_ID("FlangerLFOSpeedSnc"), "Flanger LFO Speed Synced", "LFO Speed Synced", 0.0f, 29.0f, 4.0f,
     4.0f, true, 1.0f, Arvo::kUnitInteger, CFXFlanger::kSpeedSynced},
};

// Lets the base class convert first, then compares the result with the old ids formatted for this
// slot and index. Without a match the base result is returned unchanged. A mapped id lies in
// mapped_ and is overwritten by the next match.
const char* CFXFlanger::CFlangerFXPPIDConverter::convertID(const char* storedId)
{
    const char* id = CInserFXPPIDConverter::convertID(storedId);
    if (!id || id[0] != '#') return id;
    char oldId[128], newId[128];
    for (const LegacyId& pair : kFlipNames)
    {
        Core::formatText(oldId, sizeof oldId, pair.oldId, slot_ + 1, index_);
        if (std::strcmp(oldId, id) != 0) continue;
        Core::formatText(newId, sizeof newId, pair.newId, slot_ + 1, index_);
        Core::copyText(mapped_, sizeof mapped_, newId);
        return mapped_;
    }
    return id;
}

CFXFlanger::CFXFlanger()
{
    lfo.setShape(DSP::Generators::CFastLFO::kSine);
    Pavo::initializeSyncTimeStrings(gFlangerSyncTimeStrings);
    // Without its lines the flanger passes its input through (process checks them).
    left.allocate(kLineLength);
    right.allocate(kLineLength);
    for (const auto& row : gFlangerParams)
    {
        Arvo::ParameterProperty* p = properties_.CreateProperty(&row);
        if (!p) continue;
        if (row.numericId == kPhase) p->setTextHook(&Pavo::renderDegrees);
        p->AddListener(this, false);
    }
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
    if (Arvo::ParameterProperty* p = properties_.getPropertyByID(kSpeedSynced))
        p->setTextHook(&renderFlangerSyncTimes);
}

Pavo::CFXGenericEditor* CFXFlanger::getEditor()
{
    return editor.get(this);
}

// Undoes the constructor's listener registration while the object is still whole, so its
// properties cannot call into a partly destroyed flanger.
CFXFlanger::~CFXFlanger()
{
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

void CFXFlanger::process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames <= 0) return;
    // Tempo and transport are followed before the bypass test, so they stay current while the
    // effect is bypassed.
    if (Pavo::isUsableHostTempo(time.tempo) && time.tempo != tempo_) setTempo(time.tempo);
    if (transportStart.update(time.playing, time.samplePosition, frames))
        lfo.restartAtPosition(time.samplePosition);
    if (bypass_ || !left.isValid() || !right.isValid())
    {
        DSP::BufferMath::copyStereoBuffer(out, in, frames);
        return;
    }
    // Both signals are at full level at mix 0.5, and each half of the range fades only one of
    // them: 0.25 gives wet 0.5 and dry 1, 0.75 gives wet 1 and dry 0.5.
    const float wet = std::clamp(2.0f * mix, 0.0f, 1.0f);
    const float dry = std::clamp(2.0f * (1.0f - mix), 0.0f, 1.0f);
    const float wetSign = phaseOutput ? -wet : wet;
    // Only the right channel's feedback is inverted, whereas phaseOutput inverts the wet signal of
    // both channels.
    const float rightFeedback = phaseFeedback ? -feedback : feedback;
    // The centre delay in samples: 12.5 ms at 44100 Hz is 551.25. It is derived again on each
    // call, so a new rate or time needs no further update.
    const float base =
        static_cast<float>(std::clamp(sampleRate_ * 0.001 * delayTime, double(kMinDelay), double(kMaxDelay)));
    for (long i = 0; i < frames; ++i)
    {
        // Both inputs are taken before either output is written, so in and out may be the same
        // buffers.
        const float xL = in[0][i], xR = in[1][i];
        const float m = static_cast<float>(depth * lfo.getSample());
        const float dL = std::clamp(base * m + base, kMinDelay, kMaxDelay);
        // The line is read before it is written because the new entry contains the delayed sample
        // as feedback. The small constant added there keeps a fading loop out of the slow denormal
        // range.
        const float yL = left.read(dL);
        left.write(xL + feedback * yL + DSP::kAntiDenormal);
        // Spread 1 mirrors the sweep on the right: 1 - m in place of 1 + m.
        const float dR = std::clamp(spread * base * (1.0f - m) + (1.0f - spread) * dL, kMinDelay, kMaxDelay);
        const float yR = right.read(dR);
        right.write(xR + rightFeedback * yR + DSP::kAntiDenormal);
        out[0][i] = (xL * dry + yL * wetSign) * gain;
        out[1][i] = (xR * dry + yR * wetSign) * gain;
        // Counts consecutive frames in which both delayed signals are silent, up to tailLength_;
        // one louder sample on either side starts the count again.
        if (std::fabs(yL) > kSilence || std::fabs(yR) > kSilence)
            tailCounter_ = 0;
        else if (tailCounter_ < tailLength_)
            ++tailCounter_;
    }
}

void CFXFlanger::setSampleRate(float rate)
{
    // Written as a negated range test so that NaN is rejected too.
    if (!(rate >= 1.0f && rate <= 1.0e7f)) return;
    sampleRate_ = rate;
    lfo.setSampleRate(rate);
    applyRate(); // a synced period is counted in whole samples of the new rate
}

bool CFXFlanger::setDataChunk(char* data, long size)
{
    CFlangerFXPPIDConverter converter(index_, slot_, presetLoad_);
    return restoreDataChunk(data, size, converter);
}

void CFXFlanger::reset()
{
    lfo.reset();
    left.reset();
    right.reset();
}

void CFXFlanger::setTempo(float bpm)
{
    if (!Pavo::isUsableHostTempo(bpm)) return;
    // Kept even with sync off, so that switching sync on later starts from the current tempo.
    tempo_ = bpm;
    if (sync) applyRate();
}

Arvo::ParameterProperty* CFXFlanger::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

// Writing through this pointer changes nothing audible by itself: the value is taken up when
// parameterChanged next runs for that row.
float* CFXFlanger::getModValuePRT(int row)
{
    return row >= 0 && row < kNumRows ? &modValues[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXFlanger::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gFlangerParams[row] : nullptr;
}

void CFXFlanger::applyRate()
{
    lfo.setFrequency(sync ? Pavo::BeatTime2Hz(syncIndex, tempo_, sampleRate_) : freeSpeed);
}

double CFXFlanger::startPhase() const
{
    // The oscillator counts its phase in cycles.
    double p = phaseAngle / kTwoPi;
    if (p < 0.0) p += 1.0;
    return p;
}

// Runs a row's handler again with its present value, as if the property had just reported a
// change.
void CFXFlanger::applyRow(int row)
{
    if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) parameterChanged(p);
}

void CFXFlanger::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues[row]);
    switch (row)
    {
    case kTime:
        delayTime = v + kTimeOffsetMs;
        break;
    case kFeedback:
        feedback = v;
        break;
    case kSpeed:
        freeSpeed = v;
        applyRate();
        break;
    case kDepth:
        depth = v;
        break;
    case kSpread:
        spread = v;
        if (v < kSpreadRestart) lfo.reset();
        lfo.setStartPhase(startPhase());
        break;
    case kMix:
        mix = v;
        break;
    case kPhaseFeedback:
        phaseFeedback = v != 0.0f;
        break;
    case kPhaseOutput:
        phaseOutput = v != 0.0f;
        break;
    case kGain:
        gain = v;
        break;
    case kSync:
        sync = v > 0.5f;
        // sync must already be set here, because the row handler calls applyRate, which chooses
        // the frequency by it. The nested call ends there, as neither speed row applies another
        // row.
        applyRow(sync ? kSpeedSynced : kSpeed);
        if (!sync)
        {
            lfo.reset();
            lfo.setStartPhase(0.0);
            // The spread handler sets the start phase from phaseAngle again, replacing the 0 set
            // just before.
            applyRow(kSpread);
        }
        applyRate();
        break;
    case kPhase:
        phaseAngle = static_cast<float>(v * kPi / 180.0);
        if (v > -kPhaseRestart && v < kPhaseRestart) lfo.reset();
        lfo.setStartPhase(startPhase());
        break;
    case kSpeedSynced:
        // The small addition keeps a value just below a whole number from being cut to the step
        // beneath: 3.995 becomes 4.005 and gives 4. The clamp holds modulated values within the 30
        // steps.
        syncIndex = std::clamp(static_cast<int>(v + 0.01f), 0, kSyncedValues - 1);
        applyRate();
        break;
    default:
        break;
    }
}
