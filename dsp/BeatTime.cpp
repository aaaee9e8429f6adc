/*
 * Turns a tempo and a note index into a length in milliseconds or samples, or the index into its
 * label, all from one table.
 */
#include "dsp/BeatTime.h"

namespace DSP
{
namespace Math
{
namespace
{
struct NoteValue
{
    float factor;
    const char* text;
};

constexpr NoteValue kNotes[11] = {{4.0f, "4/1"},         {2.0f, "2/1"},         {1.0f, "1/1"},
                                  {0.5f, "1/2"},         {0.25f, "1/4"},        {0.125f, "1/8"},
                                  {0.0625f, "1/16"},     {0.03125f, "1/32"},    {0.015625f, "1/64"},
                                  {0.0078125f, "1/128"}, {0.00390625f, "1/256"}};
} // namespace

float getBeatTime_ms(float tempo, int index)
{
    // Negative tempi would give negative delay lengths downstream.
    if (!(tempo > 0.0f)) return 0.0f;
    const float factor = index >= 1 && index <= 11 ? kNotes[index - 1].factor : 1.0f;
    // A quarter note (index 5) at tempo 120 gives 0.5 * 4000 * 0.25 = 500 ms.
    return 60.0f / tempo * 4000.0f * factor;
}

long getBeatTime_samples(float tempo, int index, float sampleRate)
{
    if (!(tempo > 0.0f)) return 0;
    // The cast drops the fraction: index 7 at tempo 120 is 125 ms, which at 44100 is 5512.5 and
    // becomes 5512.
    return static_cast<long>(getBeatTime_ms(tempo, index) * sampleRate * 0.001);
}

const char* getBeatTimeString(int index)
{
    return index >= 1 && index <= 11 ? kNotes[index - 1].text : "";
}
} // namespace Math
} // namespace DSP
