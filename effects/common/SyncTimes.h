#pragma once
// Tempo-synced note values. Two independent schemes: the phaser and flanger one (Pavo: 30 values, lengths
// in samples and rates in Hz) and the delay one (libFX: 18 values, lengths in ms). Value-text hooks write
// into buffers of at least 64 bytes. Any thread.

#include "core/text/String.h"

#include <cmath>

namespace Pavo
{
// "1/16" ... "32/1", built when the bundle loads.
extern bAudio::String SyncTimeStrings[10];

// Fills 30 entries: the ten values, then each followed by "D", then each followed by "T".
void initializeSyncTimeStrings(bAudio::String* list);
// A plain note value (index 0 .. 9, any other is a whole note) in samples; at least 1.
long getBeatTime_samples(float bpm, int index, float sampleRate);
// The rate whose period is the note value (index 0 .. 29), the period rounded down to whole samples.
// No tempo gives 0 Hz; a note shorter than one sample gives the sample rate.
float BeatTime2Hz(int index, float bpm, float sampleRate);
void renderDegrees(float value, char* text, bool appendUnit);

// Below this a host tempo means "no tempo" (a VST 3 block without a context reports 1 bpm); synced
// effects keep their last real tempo rather than follow it.
constexpr float kMinHostTempo = 10.0f;
inline bool isUsableHostTempo(float bpm)
{
    return bpm >= kMinHostTempo && std::isfinite(bpm);
}

// Tells when the host transport starts rolling, or jumps while it rolls: the modulation effects restart
// their oscillators there at the phase the position gives, so that a passage rendered twice (with any
// pre-roll) sounds the same. Audio thread.
class CTransportStart
{
public:
    // One call per block; true when this block starts playback.
    bool update(bool playing, double position, long frames)
    {
        const bool starts = playing && (!wasPlaying || position != expected);
        wasPlaying = playing;
        expected = position + static_cast<double>(frames);
        return starts;
    }

private:
    bool wasPlaying = false;
    double expected = 0.0;
};
} // namespace Pavo

namespace libFX
{
enum SyncBeatTimes
{
    k1_32 = 0,
    k1_16,
    k1_8,
    k1_4,
    k1_2,
    k1_1,
    k1_32D,
    k1_16D,
    k1_8D,
    k1_4D,
    k1_2D,
    k1_1D,
    k1_32T,
    k1_16T,
    k1_8T,
    k1_4T,
    k1_2T,
    k1_1T,
    kNumSyncBeatTimes
};

// Milliseconds of the note value; a tempo of 0 counts as 1 bpm; an index outside 0 .. 17 gives 100 ms.
float getBeatTime(int index, float bpm);
// "1/32" ... "1/1T"; the empty text outside 0 .. 17.
const char* getBeatTimeText(int index);
} // namespace libFX

// The phaser's list of synced-time texts, filled by initializeSyncTimeStrings.
extern bAudio::String gPhaserSyncTimeStrings[30];

// The delay's synced time: the text of index int(value + 0.02).
void renderBeat(float value, char* text, bool appendUnit);
// The phaser's synced time: entry int(value + 0.01), clamped to 0 .. 29, of gPhaserSyncTimeStrings.
void renderSyncTimes(float value, char* text, bool appendUnit);
// The same from another effect's list of 30 texts.
void renderSyncTimesFrom(const bAudio::String* list, float value, char* text);
