#pragma once
// Note values of the tempo-synced effects: index 1 = 4/1 ... 11 = 1/256. Any thread.

namespace DSP
{
namespace Math
{
// 60 / tempo x 4000 x the note's share of a whole note; indexes outside 1 .. 11 count as 1/1;
// a tempo of 0 (or below, or not a number) gives 0.
float getBeatTime_ms(float tempo, int index);
long getBeatTime_samples(float tempo, int index, float sampleRate);
// "4/1" ... "1/256"; the empty text for any other index.
const char* getBeatTimeString(int index);
} // namespace Math
} // namespace DSP
