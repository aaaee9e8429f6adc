// The multi-modulation effect per stereo sample at 44.1 kHz in 512-sample blocks, in each of its four
// modes with the modulation oscillator moving rate and strength, and in "FreqMod" on silence after
// ten minutes of silence.
#include "bench/fxcommon/EffectBench.h"
#include "core/params/ParameterProperty.h"
#include "effects/modulation/FXModMaster.h"

namespace
{
void ModMaster(benchmark::State& state)
{
    CFXModMaster fx;
    fx.setSampleRate(44100.0f);
    const int mode = static_cast<int>(state.range(0));
    fx.getParameterProperty(CFXModMaster::kMode)->setValue(float(mode == 4 ? 2 : mode));
    fx.getParameterProperty(CFXModMaster::kLfoToRate)->setValue(0.3f);
    fx.getParameterProperty(CFXModMaster::kLfoToStrength)->setValue(0.3f);
    ZhBench::runEffect(state, fx, mode == 4);
}
BENCHMARK(ModMaster)->DenseRange(0, 4)->ArgName("ring_pan_fm_nasty_fmaftersilence");
} // namespace

BENCHMARK_MAIN();
