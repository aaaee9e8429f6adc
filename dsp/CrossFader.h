#pragma once
// Smoothed dry/wet mixer: 0 dry only, 0.5 both at unity, 1 wet only.

namespace DSP
{

class CCrossFader
{
public:
    // Any thread; the audio thread moves towards the target smoothly.
    void setCrossFade(float position) { targetPosition = position; }
    // Audio thread: wet = wet x clamp(2c, 0, 1) + dry x clamp(2(1 - c), 0, 1), in place in the wet pair.
    void processReplace_FXMix(float** wet, float** dry, long n);

    float getCrossFade() const { return targetPosition; }
    float getCurrentPosition() const { return currentPosition; }

private:
    float targetPosition = 1.0f;
    float currentPosition = 1.0f;
};

} // namespace DSP
