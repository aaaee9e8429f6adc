#pragma once
// A small effect that copies its input to its output (times a trim that defaults to 1.0): the one a
// new effect starts from, and the stand-in for a bundle's effect in the core's and the adapters' tests
// and in the Testpass bundle. It records what the shell does to it so tests can look.

#include "core/plugin/InsertFX.h"

#include <atomic>
#include <string>

namespace Arvo
{
struct ParameterPropertySetup;
}

// The effect's parameter table: trim (automatable), mode (not automatable), time (automatable, ms).
extern const Arvo::ParameterPropertySetup gPassThroughParams[3];

class CPassThroughFX : public CInsertFX
{
public:
    enum Param
    {
        kTrim = 0,
        kMode,
        kTime,
        kNumParams
    };

    CPassThroughFX();
    ~CPassThroughFX() override = default;

    void process(float** in, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    void process(float** in, float** sideChain, float** out, Arvo::CHostTimeInfo& time, long frames) override;
    void reset() override;
    int getParameterCount() const override { return kNumParams; }
    const char* getEffectName() override { return "PassThrough"; }
    float* getModValuePRT(int numericId) override;
    const Arvo::ParameterPropertySetup* getPPSetup(int numericId) override;
    long getLatencySamples() const override { return latency; }

    // What tests read and set.
    long latency = 0;
    std::atomic<int> processCalls{0};
    std::atomic<int> sideChainCalls{0};
    std::atomic<int> resetCalls{0};
    long lastFrames = 0;
    long largestFrames = 0;
    unsigned lastControlWord = 0;
    float lastSideChainSample = 0.0f;
    double lastSamplePosition = 0.0;

    // The bundle's side-chain hook answers this, so the tests can make it a side-chain effect.
    // Any thread.
    static std::atomic<bool> sHasSidechain;
    static bool hasSidechain() { return sHasSidechain.load(std::memory_order_relaxed); }

private:
    float modValues_[kNumParams] = {};
};
