// The flanger per stereo sample at 44.1 kHz in 512-sample blocks: at its defaults, with feedback and
// full spread, and with both on silence after ten minutes of silence.
#include "bench/fxcommon/EffectBench.h"
#include "core/params/ParameterProperty.h"
#include "effects/flanger/FXFlanger.h"

namespace
{
void Flanger(benchmark::State& state)
{
    CFXFlanger fx;
    fx.setSampleRate(44100.0f);
    if (state.range(0) > 0)
    {
        fx.getParameterProperty(CFXFlanger::kFeedback)->setValue(0.9f);
        fx.getParameterProperty(CFXFlanger::kSpread)->setValue(1.0f);
    }
    ZhBench::runEffect(state, fx, state.range(0) == 2);
}
BENCHMARK(Flanger)->Arg(0)->Arg(1)->Arg(2)->ArgName("defaults_feedback_aftersilence");
} // namespace

BENCHMARK_MAIN();
