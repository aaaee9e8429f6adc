#!/usr/bin/env bash
# Renders every built bundle through our VST 3 test host over a fixed set of signals and settings, so
# that two builds can be compared sample for sample (a speed change must not move a single bit).
#   render_all.sh BUILD_DIR OUT_DIR            writes OUT_DIR/<bundle>-<case>.f32
#   render_all.sh --compare DIR_A DIR_B        exits 1 unless both hold the same files, bit for bit
# The bundles may be taken from another build with ZH_RENDER_BUNDLES=DIR (a saved copy of bundles/).
set -euo pipefail

if [ "${1:-}" = "--compare" ]; then
  a=$2 b=$3 bad=0 count=0
  for f in "$a"/*.f32; do
    count=$((count + 1))
    if ! cmp -s "$f" "$b/$(basename "$f")"; then
      echo "differs: $(basename "$f")"
      bad=1
    fi
  done
  [ "$(ls "$a" | wc -l)" = "$(ls "$b" | wc -l)" ] || { echo "the two sets differ in size"; bad=1; }
  [ $bad = 0 ] && echo "$count renders identical"
  exit $bad
fi

BUILD=$(cd "$1" && pwd)
OUT=$2
BUNDLES=${ZH_RENDER_BUNDLES:-$BUILD/bundles}
RENDER="$BUILD/tests/hosts/vst3_render"
mkdir -p "$OUT"
S=$(mktemp -d /tmp/zh-render.XXXXXX)
trap 'rm -rf "$S"' EXIT

# Seeded noise: a quiet one the output limiter leaves alone, a loud one it must work on, and a burst
# of silence between, so the limiter's idle, working and silent paths all run.
python3 - "$S" <<'EOF'
import array, random, sys
rng = random.Random(21)
n = 3 * 44100
quiet = array.array("f", (rng.uniform(-0.5, 0.5) for _ in range(n)))
loud = array.array("f", (rng.uniform(-1.0, 1.0) * (0.2 + 2.8 * i / n) for i in range(n)))
loud[n // 3: n // 3 + 5000] = array.array("f", bytes(4 * 5000))
quiet.tofile(open(sys.argv[1] + "/quiet.f32", "wb"))
loud.tofile(open(sys.argv[1] + "/loud.f32", "wb"))
EOF

# case-name signal rate block [parameter-title plain-value]
cases=(
  "quiet-512 quiet 44100 512"
  "quiet-100 quiet 44100 100"
  "loud-512 loud 44100 512"
  "loud-37 loud 96000 37"
  "loud-autorelease loud 44100 256 Output_Limiter_Release 0.9"
  "loud-limiteroff loud 44100 512 Output_Limiter 0"
  "loud-gain loud 48000 128 Input_Gain 2"
  "loud-bypass loud 44100 512 Bypass 1"
)
# Settings only one bundle has: bundle case-name signal rate block title value ('_' stands for ' ').
own_cases=(
  "Bandgrit glide-low loud 44100 512 Split_Freq._B1-B2 300"
  "Bandgrit glide-high quiet 48000 64 Split_Freq._B2-B3 16000"
  "Echora modulated loud 44100 512 Modulation 0.6"
  "Echora ghostq loud 48000 256 Ghost_Q 0.7"
  "Echora lofi loud 44100 100 Lofi 0.5"
)
while read -r name id; do
  [ -n "$name" ] || continue
  for c in "${own_cases[@]}"; do
    read -r bundle label signal rate block title value <<<"$c"
    [ "$bundle" = "$name" ] || continue
    "$RENDER" "$BUNDLES/$name.vst3" "$id" "$rate" "$block" "$S/$signal.f32" "$OUT/$name-$label.f32" \
      "${title//_/ }" "$value" >/dev/null || { echo "render failed: $name $label"; exit 1; }
  done
  for c in "${cases[@]}"; do
    read -r label signal rate block title value <<<"$c"
    args=("$BUNDLES/$name.vst3" "$id" "$rate" "$block" "$S/$signal.f32" "$OUT/$name-$label.f32")
    [ -n "${title:-}" ] && args+=("${title//_/ }" "$value")
    "$RENDER" "${args[@]}" >/dev/null || { echo "render failed: $name $label"; exit 1; }
  done
done < "$BUILD/bundles/bundles.txt"
echo "rendered $(ls "$OUT" | wc -l) files into $OUT"
