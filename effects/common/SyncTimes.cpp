/*
 * Turns note-value indices into milliseconds, samples, rates in Hz and display texts. The Pavo
 * functions start from ten plain factors and derive dotted and triplet lengths by arithmetic,
 * while the libFX functions look up all 18 values in one table. The render functions turn a
 * parameter value into an index and write its text into the caller's buffer.
 */
#include "effects/common/SyncTimes.h"

#include "core/text/Format.h"

#include <cmath>

namespace
{
// Texts are written into host and GUI buffers of at least this size.
constexpr size_t kTextRoom = 64;

// Fractions of a whole note, in the order of SyncTimeStrings; index 4 is 1/1.
constexpr float kPlainFactors[10] = {1.0f / 16.0f, 1.0f / 8.0f, 1.0f / 4.0f, 1.0f / 2.0f, 1.0f,
                                     2.0f,         4.0f,        8.0f,        16.0f,       32.0f};

struct BeatTime
{
    const char* text;
    float beats;
};
// Lengths in quarter notes, in the order of SyncBeatTimes, which indexes this table.
constexpr BeatTime kBeatTimes[libFX::kNumSyncBeatTimes] = {
    {"1/32", 0.125f},
    {"1/16", 0.25f},
    {"1/8", 0.5f},
    {"1/4", 1.0f},
    {"1/2", 2.0f},
    {"1/1", 4.0f},
    {"1/32D", 0.125f * 1.5f},
    {"1/16D", 0.25f * 1.5f},
    {"1/8D", 0.5f * 1.5f},
    {"1/4D", 1.5f},
    {"1/2D", 2.0f * 1.5f},
    {"1/1D", 4.0f * 1.5f},
    {"1/32T", 0.125f * 2.0f / 3.0f},
    {"1/16T", 0.25f * 2.0f / 3.0f},
    {"1/8T", 0.5f * 2.0f / 3.0f},
    {"1/4T", 2.0f / 3.0f},
    {"1/2T", 2.0f * 2.0f / 3.0f},
    {"1/1T", 4.0f * 2.0f / 3.0f},
};

// Whole-note milliseconds times the factor; 0 without a tempo.
float noteMs(float bpm, float factor)
{
    // The negated comparison also turns NaN away.
    if (!(bpm > 0.0f) || !std::isfinite(bpm)) return 0.0f;
    // At 120 bpm a whole note lasts 60 / 120 * 4000 = 2000 ms, so a factor of 1/4 gives 500 ms.
    return 60.0f / bpm * 4000.0f * factor;
}
} // namespace

namespace Pavo
{
bAudio::String SyncTimeStrings[10] = {
    bAudio::String(std::string("1/16")), bAudio::String(std::string("1/8")),
    bAudio::String(std::string("1/4")),  bAudio::String(std::string("1/2")),
    bAudio::String(std::string("1/1")),  bAudio::String(std::string("2/1")),
    bAudio::String(std::string("4/1")),  bAudio::String(std::string("8/1")),
    bAudio::String(std::string("16/1")), bAudio::String(std::string("32/1"))};

void initializeSyncTimeStrings(bAudio::String* list)
{
    if (!list) return;
    for (int i = 0; i < 10; ++i)
    {
        list[i] = SyncTimeStrings[i];
        // The offsets match the groups BeatTime2Hz gets from index / 10: entry 12 is "1/4D", entry
        // 22 is "1/4T".
        list[10 + i] = bAudio::String(SyncTimeStrings[i].str() + "D");
        list[20 + i] = bAudio::String(SyncTimeStrings[i].str() + "T");
    }
}

long getBeatTime_samples(float bpm, int index, float sampleRate)
{
    const float factor = index >= 0 && index < 10 ? kPlainFactors[index] : 1.0f;
    const float ms = noteMs(bpm, factor);
    const long n = static_cast<long>(static_cast<double>(ms) * sampleRate * 0.001);
    // Without a tempo the length comes out as 0 and is raised to 1 here.
    return n < 1 ? 1 : n;
}

float BeatTime2Hz(int index, float bpm, float sampleRate)
{
    if (!(bpm > 0.0f) || !std::isfinite(bpm) || !(sampleRate > 0.0f)) return 0.0f;
    // Index 12 splits into group 1 (dotted) and sub 2 (1/4).
    const int group = index / 10;
    int sub = index - 10 * group;
    if (sub < 0 || sub > 9) sub = 4; // outside the table: a whole note
    double ms = noteMs(bpm, kPlainFactors[sub]);
    if (group == 1)
        ms *= 1.5;
    else if (group == 2)
        ms *= 2.0 / 3.0;
    // At 120 bpm and 48000 Hz index 12 lasts 750 ms, so 36000 samples or about 1.33 Hz.
    long n = static_cast<long>(ms * sampleRate * 0.001);
    if (n < 1) n = 1;
    return static_cast<float>(sampleRate / static_cast<double>(n));
}

void renderDegrees(float value, char* text, bool)
{
    if (text) Core::formatText(text, kTextRoom, "%.1f", static_cast<double>(value));
}
} // namespace Pavo

namespace libFX
{
float getBeatTime(int index, float bpm)
{
    if (index < 0 || index >= kNumSyncBeatTimes) return 100.0f;
    // Avoids a division by zero.
    if (bpm == 0.0f) bpm = 1.0f;
    return 60000.0f / bpm * kBeatTimes[index].beats;
}

const char* getBeatTimeText(int index)
{
    return index >= 0 && index < kNumSyncBeatTimes ? kBeatTimes[index].text : "";
}
} // namespace libFX

bAudio::String gPhaserSyncTimeStrings[30];

void renderBeat(float value, char* text, bool)
{
    if (!text) return;
    // The offset keeps a value just below a whole number from being cut to the entry before: 2.99
    // becomes 3.01 and gives index 3.
    const float v = value + 0.02f;
    // Casting a value beyond int is undefined: such values have no text.
    const int index = v > -1.0f && v < 100.0f ? static_cast<int>(v) : -1;
    Core::formatText(text, kTextRoom, "%s", libFX::getBeatTimeText(index));
}

void renderSyncTimes(float value, char* text, bool)
{
    renderSyncTimesFrom(gPhaserSyncTimeStrings, value, text);
}

void renderSyncTimesFrom(const bAudio::String* list, float value, char* text)
{
    if (!text || !list) return;
    const float v = value + 0.01f;
    // NaN fails the comparison and takes entry 0. The limits are tested before the cast, which is
    // undefined for values beyond int.
    int index = !(v > 0.0f) ? 0 : (v >= 29.0f ? 29 : static_cast<int>(v));
    Core::formatText(text, kTextRoom, "%s", list[index].c_str());
}
