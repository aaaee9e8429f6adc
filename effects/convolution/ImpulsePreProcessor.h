#pragma once

#include <cstdint>

// Reads a stored response at the pitch factor's speed and shapes it with the start/attack/release
// envelope. Built by the engine for each rebuild on the main thread; allocates nothing.
class CImpulsePreProcessor
{
public:
    struct PARAMETER_SET
    {
        float pitchFactor = 1.0f;
        float startLevel = 0.0f;
        float attackTime = 0.0f;
        float attackLevel = 0.0f;
        float attackCurve = 0.0f;
        float releaseTime = 0.0f;
        float releaseLevel = 0.0f;
        float releaseCurve = 0.0f;
    };

    CImpulsePreProcessor(float** data, int length, const PARAMETER_SET& set);
    ~CImpulsePreProcessor() = default;

    // Output samples the response yields: N / pitch factor, truncated. The name is established,
    // misspelling included: keep it.
    int64_t getApproxImpulseLenth() const;
    void process(float* outL, float* outR, long n);

    // s(x, k): the framework's parameter curve; s(0) = 0, s(1) = 1 for every k.
    static float curve(float x, float k);

private:
    float attackIncrement = 1.0f;
    float releaseIncrement = 1.0f;
    float startLevel;
    float attackCurve;
    float attackLevel;
    float attackRise;
    float releaseRise;
    float releaseCurve;
    float releaseLevel;
    float phase = 0.0f;
    const float* left;
    const float* right;
    int length;
    double step;
    double readPosition = 0.0;
};
