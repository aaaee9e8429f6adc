// The phaser per stereo sample at 44.1 kHz in 512-sample blocks: at its defaults (8 stages), with 24
// stages, and with 24 stages and full feedback on silence after ten minutes of silence.
#include "bench/fxcommon/EffectBench.h"
#include "core/params/ParameterProperty.h"
#include "effects/phaser/FXPhaser.h"

namespace
{
void Phaser(benchmark::State& state)
{
    CFXPhaser fx;
    fx.setSampleRate(44100.0f);
    if (state.range(0) > 0) fx.getParameterProperty(CFXPhaser::kStages)->setValue(12.0f);
    if (state.range(0) == 2) fx.getParameterProperty(CFXPhaser::kFeedback)->setValue(1.0f);
    ZhBench::runEffect(state, fx, state.range(0) == 2);
}
BENCHMARK(Phaser)->Arg(0)->Arg(1)->Arg(2)->ArgName("defaults_24stages_aftersilence");
} // namespace

BENCHMARK_MAIN();
