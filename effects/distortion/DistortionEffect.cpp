/*
 * Shapes stereo audio block by block with one of three interchangeable algorithms.
 * parameterChanged turns each property's modulated value into a coefficient, gain or clip bound in
 * one shared PROCESS_CONTEXT, or stores the chosen algorithm's pointer; process loads that pointer
 * once per block and hands it the context. Each algorithm takes a sample through the tone
 * high-pass, its own shaping and the clip low-pass, then blends the result with the dry input. The
 * filter states stay in the context from block to block, even across a change of algorithm. The
 * digital algorithm also reads the table that the constructor fills.
 */
#include "effects/distortion/DistortionEffect.h"

#include "core/params/ParameterProperty.h"
#include "core/params/ParameterPropertySetup.h"
#include "core/text/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// Rows stand in the order of CFXDistortion::Row, because getPPSetup indexes this table by row
// while parameterChanged goes by the property's numeric ID; a new parameter must keep the two in
// agreement.
const Arvo::ParameterPropertySetup gDistortionParams[7] = {
    {"#FX#kPad%iFX%iDistLevel", "Distortion Level", "DistLvl", 0.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1,
     CFXDistortion::kLevel},
    {"#FX#kPad%iFX%iDistPostGain", "Distortion Gain", "DistGain", -24.0f, 24.0f, 0.0f, 0.0f, true, 0.0f, 4,
     CFXDistortion::kPostGain},
    {"#FX#kPad%iFX%iDistMix", "Distortion Mix", "DistMix", 0.0f, 1.0f, 1.0f, 1.0f, true, 0.0f, 1,
     CFXDistortion::kMix},
    {"#FX#kPad%iFX%iDistTone", "Distortion Tone", "Tone", 20.0f, 20000.0f, 20.0f, 20.0f, true, 10.0f, 5,
     CFXDistortion::kTone},
    {"#FX#kPad%iFX%iDistAlgorithm", "Distortion Algorithm", "DistAlgo", 0.0f, 2.0f, 0.0f, 0.0f, false, 0.0f,
     13, CFXDistortion::kAlgorithm},
    {"#FX#kPad%iFX%iDistSymmetry", "Distortion Symmetry", "DistSymm", -1.0f, 1.0f, 0.0f, 0.0f, true, 0.0f, 1,
     CFXDistortion::kSymmetry},
    {"#FX#kPad%iFX%iDistClipFilter", "Distortion Clip Filter", "DistFltr", 20.0f, 22050.0f, 22050.0f,
     22050.0f, true, 10.0f, 5, CFXDistortion::kClipFilter},
};

// Index k names the algorithm that parameterChanged selects for the value k, so both orders must
// change together.
const char* const Pavo::gAlgorithmMenuItems[3] = {"Digital", "Clip Distortion", "Logic"};

float gDist_tbl[kDistTableSize];

namespace
{
std::once_flag gDistTbl_init;

// Fixed fractions of 22050: the filters do not follow the sample rate.
float filterCoeff(float hz)
{
    // At 22050 the ratio is 1 and a filter's state jumps straight to its input; at the floor of 20
    // it is about 0.0009 and the state creeps.
    return std::max(20.0f, hz) / 22050.0f + 1e-12f;
}

inline float tableLookup(float h)
{
    // Truncation of huge or NaN values is undefined: clamp before converting.
    const float scaled = 32000.0f * h;
    // The negated test also catches NaN, which then matches neither sign and gives 0; larger
    // inputs take the last entry with their own sign.
    if (!(std::fabs(scaled) < 32001.0f))
        return scaled > 0.0f ? gDist_tbl[32000] : (scaled < 0.0f ? -gDist_tbl[32000] : 0.0f);
    const int i = static_cast<int>(scaled);
    // The table holds only the positive half, so a negative index is mirrored: h = -0.5 gives i =
    // -16000 and returns -gDist_tbl[16000].
    return i >= 0 ? gDist_tbl[std::min(i, 32000)] : -gDist_tbl[std::min(-i, 32000)];
}

inline float toneStep(float x, float& state, float coeff)
{
    // The state follows the slow part of x; subtracting it after the update leaves the fast part,
    // which makes this a high-pass.
    state += (x - state) * coeff;
    return x - state;
}

inline float clipStep(float u, float& state, float coeff)
{
    state += (u - state) * coeff;
    return state;
}
} // namespace

void fillDistortionTable()
{
    std::call_once(gDistTbl_init,
                   []
                   {
                       for (int j = 0; j < kDistTableSize; ++j)
                       {
                           const float x = static_cast<float>(j) / 32001.0f;
                           const float ax = std::fabs(x);
                           // The slope near zero is about 0.28 * 160 = 44.8, then the curve
                           // flattens quickly: x = 0.1 gives about 0.265 and the last entry about
                           // 0.28.
                           gDist_tbl[j] = 0.28f * (160.0f + ax) * x / (x * x + 1.0f + 159.0f * ax);
                       }
                   });
}

void CFXDistortion::processDigitalDistortion(float** in, float** out, PROCESS_CONTEXT& ctx, long frames)
{
    const float a = std::fabs(ctx.symmetry);
    // Ramps from 0 to 1 over the first tenth of the level range, so level 0.05 gives 0.5. Below
    // that tenth dd leans back towards the dry input, and at level 0 it is the dry input.
    const float w = static_cast<float>(std::clamp(static_cast<double>(ctx.level) / 0.1, 0.0, 1.0));
    const float quarter = static_cast<float>(0.25 * static_cast<double>(a));
    for (int c = 0; c < 2; ++c)
    {
        const float* x = in[c];
        float* y = out[c];
        for (long i = 0; i < frames; ++i)
        {
            const float h = toneStep(x[i], ctx.toneState[c], ctx.toneCoeff);
            const float d = h + (tableLookup(h) - h) * ctx.level;
            float b;
            // Symmetry adds dry signal to one half-wave and pushes the other towards zero: at
            // symmetry 1 a negative input with d = -0.2 reaches 0.05 and is clamped to 0. The
            // blend into u is weighted by a, so symmetry 0 takes nothing from b.
            if (ctx.symmetry > 0.0f)
                b = x[i] >= 0.0f ? a * x[i] + d : std::clamp(d + quarter, -1.0f, 0.0f);
            else
                b = x[i] <= 0.0f ? a * x[i] + d : std::clamp(d - quarter, 0.0f, 1.0f);
            const float dd = d + (x[i] - d) * (1.0f - w);
            const float u = (dd + (b - dd) * a) * ctx.outputGain;
            const float cl = clipStep(u, ctx.clipState[c], ctx.clipCoeff);
            y[i] = x[i] + (cl - x[i]) * ctx.mix;
        }
    }
}

void CFXDistortion::processClipDistortion(float** in, float** out, PROCESS_CONTEXT& ctx, long frames)
{
    const float a = std::fabs(ctx.symmetry);
    // The threshold falls from 1 to 0.125 as level rises to 1, while the gain inside f climbs from
    // 1 to 20, so f ends at 20 * 0.125 = 2.5.
    const float e = static_cast<float>(1.0 - 0.875 * static_cast<double>(ctx.level));
    const float f = (19.0f * ctx.level + 1.0f) * e;
    for (int c = 0; c < 2; ++c)
    {
        const float* x = in[c];
        float* out_c = out[c];
        for (long i = 0; i < frames; ++i)
        {
            const float h = toneStep(x[i], ctx.toneState[c], ctx.toneCoeff);
            // y keeps the sign of h, so only the bound on that side can act. At level 1 and
            // symmetry 1, positive peaks stop at 0.125 * 4 = 0.5 and negative half-waves are
            // flattened to 0.
            float upper, lower;
            if (ctx.symmetry > 0.0f)
            {
                upper = h >= 0.0f ? e * (1.0f + 3.0f * a) : e;
                lower = h >= 0.0f ? -e : -e * (1.0f - a);
            }
            else
            {
                upper = h <= 0.0f ? e : e * (1.0f - a);
                lower = h <= 0.0f ? -e * (1.0f + 3.0f * a) : -e;
            }
            float y = h * f;
            y = y > upper ? upper : std::max(y, lower);
            const float cl = clipStep(y * ctx.outputGain, ctx.clipState[c], ctx.clipCoeff);
            out_c[i] = x[i] + (cl - x[i]) * ctx.mix;
        }
    }
}

void CFXDistortion::processAlgoLogic(float** in, float** out, PROCESS_CONTEXT& ctx, long frames)
{
    // Level 0 passes the input unchanged whatever the mix; level 0.05 with full mix gives 0.5, and
    // from 0.1 upwards the mix applies whole.
    const float q = static_cast<float>(std::clamp(static_cast<double>(ctx.level) / 0.1, -1.0, 1.0) *
                                       static_cast<double>(ctx.mix));
    for (int c = 0; c < 2; ++c)
    {
        const float* x = in[c];
        float* out_c = out[c];
        for (long i = 0; i < frames; ++i)
        {
            const float h = toneStep(x[i], ctx.toneState[c], ctx.toneCoeff);
            float y = h * ctx.drive;
            y = y > ctx.upperClip ? ctx.upperClip : std::max(y, ctx.lowerClip);
            const float cl = clipStep(y * ctx.logicScale, ctx.clipState[c], ctx.clipCoeff);
            // The output gain comes after the clip filter here, while the other two algorithms
            // apply it before.
            out_c[i] = x[i] + (cl * ctx.outputGain - x[i]) * q;
        }
    }
}

CFXDistortion::CFXDistortion()
{
    for (const auto& row : gDistortionParams)
    {
        // The loop binds by reference, so CreateProperty receives the address of the static table
        // row and not of a loop copy.
        Arvo::ParameterProperty* p = properties_.CreateProperty(&row);
        if (!p) continue;
        if (row.numericId == kAlgorithm) p->setTextHook(&CFXDistortion::renderAlorithmValue);
        p->AddListener(this, true);
    }
    tailLength_ = 10;
    fillDistortionTable();
    attachParameterToSlot(0, 0);
    loadDefaultSettings();
}

CFXDistortion::~CFXDistortion()
{
    // The properties belong to the base and outlast this destructor, so a listener left registered
    // would dangle.
    for (int row = 0; row < kNumRows; ++row)
        if (Arvo::ParameterProperty* p = properties_.getPropertyByID(row)) p->ForgetListener(this);
}

void CFXDistortion::process(float** in, float** out, Arvo::CHostTimeInfo&, long frames)
{
    if (!in || !out || !in[0] || !in[1] || !out[0] || !out[1] || frames < 1) return;
    if (bypass_)
    {
        // Bypass leaves the filter states and the tail counter as they were.
        for (int c = 0; c < 2; ++c)
            if (in[c] != out[c]) std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(frames));
        return;
    }
    algorithm_.load(std::memory_order_relaxed)(in, out, context_, frames);
    // One NaN or infinite input would stick in the filter states for good (reset keeps them).
    for (int c = 0; c < 2; ++c)
    {
        if (!std::isfinite(context_.toneState[c])) context_.toneState[c] = 0.0f;
        if (!std::isfinite(context_.clipState[c])) context_.clipState[c] = 0.0f;
    }
    for (long i = 0; i < frames; ++i)
    {
        // One sample above 1e-10 on either side restarts the count. Only a wholly quiet block adds
        // its frames, so with tailLength_ at 10 a silent block of 64 is enough to make isActive
        // false.
        if (std::fabs(out[0][i]) > 1e-10f || std::fabs(out[1][i]) > 1e-10f)
        {
            tailCounter_ = 0;
            return;
        }
    }
    tailCounter_ += frames;
}

Arvo::ParameterProperty* CFXDistortion::getParameterProperty(int numericId)
{
    return properties_.getPropertyByID(numericId);
}

float* CFXDistortion::getModValuePRT(int row)
{
    // Points into the effect's own array; a value written there takes effect only when
    // parameterChanged next runs for that row.
    return row >= 0 && row < kNumRows ? &modValues_[row] : nullptr;
}

const Arvo::ParameterPropertySetup* CFXDistortion::getPPSetup(int row)
{
    return row >= 0 && row < kNumRows ? &gDistortionParams[row] : nullptr;
}

void CFXDistortion::updateSymmetry()
{
    // Runs after a change of level or symmetry, since drive depends on the first and the rest on
    // the second. Symmetry 0 gives bounds of about ±0.063 and a scale of 3.98, so peaks reach
    // about 0.25; symmetry 1 gives bounds of 1 and 0 and a scale of 1.
    const float s = context_.symmetry;
    const float a = std::fabs(s);
    context_.drive = context_.level * context_.level * 125.892586f + 1.0f;
    context_.logicScale = 1.0f + 2.981072f * (1.0f - a);
    if (s >= 0.0f)
    {
        context_.upperClip = 0.063095726f + 0.93690425f * a;
        context_.lowerClip = -0.063095726f * (1.0f - a);
    }
    else
    {
        context_.upperClip = 0.063095726f * (1.0f - a);
        context_.lowerClip = -(0.063095726f + 0.93690425f * a);
    }
}

void CFXDistortion::parameterChanged(Arvo::ParameterProperty* property)
{
    if (!property) return;
    const int64_t row = property->getNumericID();
    if (row < 0 || row >= kNumRows) return;
    const float v = property->getCurrentValueModified(modValues_[row]);
    switch (row)
    {
    case kLevel:
        context_.level = v;
        updateSymmetry();
        break;
    case kPostGain:
        // Decibels to a linear factor: 0 gives 1 and -20 gives 0.1.
        context_.outputGain = std::pow(10.0f, 0.05f * v);
        break;
    case kMix:
        context_.mix = v;
        break;
    case kTone:
        context_.toneCoeff = filterCoeff(v);
        break;
    case kAlgorithm:
    {
        // The small offset keeps a value such as 0.99 from truncating to the algorithm below;
        // whatever is not 1 or 2 falls back to the digital one.
        const int k = static_cast<int>(static_cast<double>(v) + 0.02);
        algorithm_.store(k == 1   ? &CFXDistortion::processClipDistortion
                         : k == 2 ? &CFXDistortion::processAlgoLogic
                                  : &CFXDistortion::processDigitalDistortion,
                         std::memory_order_relaxed);
        break;
    }
    case kSymmetry:
        context_.symmetry = v;
        updateSymmetry();
        break;
    case kClipFilter:
        context_.clipCoeff = filterCoeff(v);
        break;
    default:
        break;
    }
}

void CFXDistortion::renderAlorithmValue(float value, char* text, bool)
{
    if (!text) return;
    // Uses the same offset as parameterChanged, so the text matches the algorithm that runs.
    const int k = static_cast<int>(value + 0.02f);
    Core::copyText(text, Arvo::kParameterTextSize,
                   k >= 0 && k < 3 ? Pavo::gAlgorithmMenuItems[k] : "Index Error");
}
