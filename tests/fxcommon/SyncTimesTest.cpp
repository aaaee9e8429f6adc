// Tempo-sync lengths, rates and texts against hand-computed tables (120 bpm, 44.1 kHz unless noted).
#include "effects/common/SyncTimes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(SyncTimes, DelayScheme)
{
    // beat = 500 ms at 120 bpm
    const float ms[18] = {62.5f,    125.0f,   250.0f,    500.0f,    1000.0f,   2000.0f,
                          93.75f,   187.5f,   375.0f,    750.0f,    1500.0f,   3000.0f,
                          41.6667f, 83.3333f, 166.6667f, 333.3333f, 666.6667f, 1333.3333f};
    const char* texts[18] = {"1/32", "1/16", "1/8",  "1/4",   "1/2",   "1/1",  "1/32D", "1/16D", "1/8D",
                             "1/4D", "1/2D", "1/1D", "1/32T", "1/16T", "1/8T", "1/4T",  "1/2T",  "1/1T"};
    for (int i = 0; i < 18; ++i)
    {
        EXPECT_NEAR(libFX::getBeatTime(i, 120.0f), ms[i], 1e-3f) << i;
        char text[64] = "x";
        renderBeat(float(i), text, true);
        EXPECT_STREQ(text, texts[i]);
    }
    // The dotted eighth at 120 bpm: 375 ms, 16537.5 samples at 44.1 kHz.
    EXPECT_FLOAT_EQ(libFX::getBeatTime(libFX::k1_8D, 120.0f) * 44100.0f * 0.001f, 16537.5f);
    EXPECT_FLOAT_EQ(libFX::getBeatTime(libFX::k1_4, 0.0f), 60000.0f);
    EXPECT_FLOAT_EQ(libFX::getBeatTime(-1, 120.0f), 100.0f);
    EXPECT_FLOAT_EQ(libFX::getBeatTime(18, 120.0f), 100.0f);
    EXPECT_NEAR(libFX::getBeatTime(libFX::k1_4D, 93.0f), 60000.0f / 93.0f * 1.5f, 1e-3f);

    char text[64];
    renderBeat(17.5f, text, true);
    EXPECT_STREQ(text, "1/1T");
    for (float v : {17.98f, 18.0f, 1e30f, -5.0f})
    {
        std::strcpy(text, "x");
        renderBeat(v, text, true);
        EXPECT_STREQ(text, "") << v;
    }
}

TEST(SyncTimes, PhaserAndFlangerScheme)
{
    // Plain lengths: 1/16 ... 32/1 of a 2000 ms whole note.
    const long samples[10] = {5512, 11025, 22050, 44100, 88200, 176400, 352800, 705600, 1411200, 2822400};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Pavo::getBeatTime_samples(120.0f, i, 44100.0f), samples[i]) << i;
    // Dotted and triplet indexes are not looked up here: a whole note.
    EXPECT_EQ(Pavo::getBeatTime_samples(120.0f, 12, 44100.0f), 88200);
    EXPECT_EQ(Pavo::getBeatTime_samples(120.0f, 29, 44100.0f), 88200);
    EXPECT_EQ(Pavo::getBeatTime_samples(0.0f, 2, 44100.0f), 1);

    struct
    {
        int index;
        float hz;
    } rates[] = {
        {2, 2.0f},                          // 1/4: 22050 samples
        {12, 44100.0f / 33075.0f},          // 1/4D: 750 ms
        {22, 3.0f},                         // 1/4T: 14700 samples
        {11, 44100.0f / 16537.0f},          // 1/8D: 16537.5 rounded down
        {0, 44100.0f / 5512.0f},            // 1/16
        {29, 44100.0f / 2822400.0f * 1.5f}, // 32/1T: 64000 ms x 2/3
    };
    for (const auto& r : rates)
        EXPECT_NEAR(Pavo::BeatTime2Hz(r.index, 120.0f, 44100.0f), r.hz, r.hz * 1e-5f) << r.index;
    // No tempo and notes shorter than a sample still give finite rates.
    EXPECT_EQ(Pavo::BeatTime2Hz(2, 0.0f, 44100.0f), 0.0f);
    EXPECT_FLOAT_EQ(Pavo::BeatTime2Hz(0, 1e9f, 44100.0f), 44100.0f);
}

TEST(SyncTimes, Texts)
{
    bAudio::String list[30];
    Pavo::initializeSyncTimeStrings(list);
    EXPECT_STREQ(list[0].c_str(), "1/16");
    EXPECT_STREQ(list[9].c_str(), "32/1");
    EXPECT_STREQ(list[12].c_str(), "1/4D");
    EXPECT_STREQ(list[29].c_str(), "32/1T");
    Pavo::initializeSyncTimeStrings(gPhaserSyncTimeStrings);
    char text[64];
    renderSyncTimes(35.0f, text, true);
    EXPECT_STREQ(text, "32/1T");
    renderSyncTimes(-3.0f, text, true);
    EXPECT_STREQ(text, "1/16");
    renderSyncTimes(11.995f, text, true);
    EXPECT_STREQ(text, "1/4D");
    renderSyncTimes(1.0f, nullptr, true);
    Pavo::renderDegrees(12.345f, text, true);
    EXPECT_STREQ(text, "12.3");
}
