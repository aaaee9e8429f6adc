// The chorus per stereo sample at 44.1 kHz in 512-sample blocks: at its defaults (two voice pairs),
// with all four pairs, and with four pairs on silence after ten minutes of silence.
#include "bench/fxcommon/EffectBench.h"
#include "core/params/ParameterProperty.h"
#include "effects/chorus/FXChorus.h"

namespace
{
void Chorus(benchmark::State& state)
{
    CFXChorus fx;
    fx.setSampleRate(44100.0f);
    if (state.range(0) > 0) fx.getParameterProperty(CFXChorus::kStages)->setValue(4.0f);
    ZhBench::runEffect(state, fx, state.range(0) == 2);
}
BENCHMARK(Chorus)->Arg(0)->Arg(1)->Arg(2)->ArgName("defaults_fourpairs_aftersilence");
} // namespace

BENCHMARK_MAIN();
