#!/bin/bash
# Real-host checks of the bundles' VST 2.4 side with Debian's Ardour 7 (installed by CI, never here): for
# every built bundle the Linux VST 2 scanner must find the plug-in with our id, name, vendor and channel
# counts; then a headless LXVST session inserts the bundle, sets a parameter, exports float audio, saves,
# reloads and exports again. The two exports must agree (bit for bit for the pass-through test bundle),
# and the test bundle's export must equal what our own VST 3 test host computes for the same input, so
# both formats of one object give the same sound. The recipe is the one of .ci/ardour.sh.
# Usage: .ci/ardour-vst2.sh [BUILD_DIR]   (default: build). Exits non-zero on the first failed check.
# ZH_ARDOUR_BUNDLES="Name ..." limits the checks to those bundles.
set -euo pipefail

BUILD=$(cd "${1:-build}" && pwd)
SCANNER=/usr/lib/ardour7/ardour-vst-scanner
PY=/usr/bin/python3
RENDER="$BUILD/tests/hosts/vst3_render"
LIST="$BUILD/bundles/bundles.txt"

fail() { echo "ardour-vst2.sh: FAIL: $*" >&2; exit 1; }
[ -x "$SCANNER" ] && command -v ardour7-lua >/dev/null || fail "Debian's ardour is not installed"
[ -s "$LIST" ] || fail "no bundles listed in $LIST"
[ -x "$RENDER" ] || fail "test host $RENDER not built"

S=$(mktemp -d /tmp/zh-ardour-vst2.XXXXXX)
trap 'rm -rf "$S"' EXIT
# Ardour and its scanners honour these; nothing touches the real home folder. LXVST_PATH replaces the
# default search path, so only our objects are seen.
export HOME="$S/home" XDG_CONFIG_HOME="$S/config" XDG_CACHE_HOME="$S/cache" LXVST_PATH="$S/vst"
# Keeps Ardour 7.3 off its AVX-512 buffer-mixing routine, which writes past unaligned buffers (see
# .ci/ardour.sh).
export ARDOUR_FPU_FLAGS=15
mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$LXVST_PATH"
PRESET=0b5f1c2e-7c1a-4d7e-9a53-1d2f3c4b5a60

# A generator that computes its sine from the transport position, so exports repeat exactly.
cat > "$XDG_CONFIG_HOME/ardour7/scripts/t_possine.lua" <<'EOF'
ardour { ["type"] = "dsp", name = "PosSine", category = "Utility", license = "MIT", author = "test", description = [[sine from transport position]] }
function dsp_ioconfig () return { [1] = { audio_in = -1, audio_out = -1}, } end
local sr = 48000
function dsp_init (rate) sr = rate end
function dsp_run (ins, outs, n_samples)
  local pos = Session:transport_sample ()
  local a = {}
  for s = 1, n_samples do a[s] = 0.25 * math.sin (2 * math.pi * 1000 * (pos + s - 1) / sr) end
  for c = 1, #outs do outs[c]:set_table (a, n_samples) end
end
EOF
cat > "$XDG_CONFIG_HOME/ardour7/export/float32.preset" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$PRESET" name="WAV float32 test">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename><Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/><Field name="session" enabled="0"/><Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/><Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/><Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
EOF
# LXVST parameters are set normalized, 0..1, and found by their label; the reloaded plug-in names its
# type "VST2".
cat > "$S/host.lua" <<EOF
local sessdir, uid, outdir, pname, pval = arg[1], arg[2], arg[3], arg[4], tonumber(arg[5] or "0")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(sessdir, "t", 48000), "create_session failed")
local t = Session:new_audio_track(1, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local gen = ARDOUR.LuaAPI.new_luaproc(Session, "PosSine"); assert(not gen:isnil())
t:add_processor_by_index(gen, 0, nil, true)
local p = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.LXVST, "")
assert(not p:isnil(), "plugin not found: " .. uid)
assert(t:add_processor_by_index(p, 1, nil, true) == 0)
local pl = p:to_insert():plugin(0)
print("plugin:", p:name(), "params:", pl:parameter_count(), "signal_latency:", p:signal_latency())
local found = -1
for j = 0, pl:parameter_count() - 1 do
  if pl:parameter_is_control(j) and pl:parameter_is_input(j) and pl:parameter_label(j) == pname then found = j end
end
assert(found >= 0, "no parameter " .. pname)
assert(ARDOUR.LuaAPI.set_processor_param(p, found, pval), "set_processor_param failed")
print("set", pname, ARDOUR.LuaAPI.get_processor_param(p, found, true))
local e = Session:simple_export()
e:set_name("out"); e:set_folder(outdir); e:set_range(0, 48000)
assert(e:set_preset("$PRESET"))
assert(e:run_export(), "export failed")
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
close_session()
EOF
cat > "$S/reload.lua" <<EOF
local sessdir, outdir, pname = arg[1], arg[2], arg[3]
AudioEngine:set_backend("None (Dummy)", "", "")
assert(load_session(sessdir, "t"), "load_session failed")
local seen = 0
for r in Session:get_routes():iter() do
  local i = 0
  while true do
    local proc = r:nth_plugin(i)
    if proc:isnil() then break end
    local ins = proc:to_insert()
    if ARDOUR.PluginType.name(ins:type()) == "VST2" then
      seen = seen + 1
      local pl = ins:plugin(0)
      for j = 0, pl:parameter_count() - 1 do
        if pl:parameter_is_control(j) and pl:parameter_is_input(j) and pl:parameter_label(j) == pname then
          print("reloaded", pname, ARDOUR.LuaAPI.get_processor_param(proc, j, true))
        end
      end
    end
    i = i + 1
  end
end
assert(seen == 1, "the plug-in did not come back")
local e = Session:simple_export()
e:set_name("reloaded"); e:set_folder(outdir); e:set_range(0, 48000)
assert(e:set_preset("$PRESET"))
assert(e:run_export(), "export failed")
close_session()
EOF

id_of() { printf '%d' "'${1:0:1}" | { read -r a; printf '%d' $(( (a << 24) | ($(printf '%d' "'${1:1:1}") << 16) | ($(printf '%d' "'${1:2:1}") << 8) | $(printf '%d' "'${1:3:1}") )); }; }
attr() { sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<<"$2" | head -1; }

while read -r NAME ID; do
  [ -n "$NAME" ] || continue
  if [ -n "${ZH_ARDOUR_BUNDLES:-}" ] && ! grep -qw "$NAME" <<<"$ZH_ARDOUR_BUNDLES"; then continue; fi
  SRC="$BUILD/bundles/$NAME.vst3"
  OBJ="$SRC/Contents/x86_64-linux/$NAME.so"
  [ -f "$OBJ" ] || fail "$NAME: bundle not built"
  # The object itself, as the install links it into ~/.vst/; the VST 3 folder stays beside it.
  cp -a "$OBJ" "$LXVST_PATH/$NAME.so"
  # A cache entry from the same second as the object is ignored by the session tool: backdate first.
  touch -d '1 minute ago' "$LXVST_PATH/$NAME.so"

  # The scanner's exit code means nothing; its report does.
  OUT=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$SCANNER" -f -v "$LXVST_PATH/$NAME.so" 2>&1 || true)
  grep -q "Found Plugin:" <<<"$OUT" || { echo "$OUT" >&2; fail "$NAME: scanner found no plug-in"; }
  INFO=$(grep '<VST2Info' <<<"$OUT" | head -1)
  ID_WANT=$(id_of "$ID")
  WANT_IN=2; [ "$NAME" = Squeezel ] && WANT_IN=4
  [ "$(attr id "$INFO")" = "$ID_WANT" ] || fail "$NAME: id $(attr id "$INFO"), want $ID_WANT ($ID)"
  [ "$(attr creator "$INFO")" = "Tollan" ] || fail "$NAME: vendor $(attr creator "$INFO")"
  [ -n "$(attr name "$INFO")" ] || fail "$NAME: no name"
  [ "$(attr n_inputs "$INFO")" = "$WANT_IN" ] && [ "$(attr n_outputs "$INFO")" = "2" ] ||
    fail "$NAME: channels in $(attr n_inputs "$INFO") out $(attr n_outputs "$INFO")"
  [ "$(attr can_process_replace "$INFO")" = "1" ] || fail "$NAME: no replacing process"
  echo "ardour-vst2.sh: scan ok: $NAME id=$ID_WANT name=$(attr name "$INFO") in=$WANT_IN out=2"

  # Session round trip. Every bundle has the shell's output gain; the test bundle's trim is exact.
  if [ "$NAME" = Testpass ]; then PNAME="Trim 0"; PVAL=0.25; PLAIN=0.5; else PNAME="Output Gain"; PVAL=0.4; PLAIN=""; fi
  SESS="$S/sess_$NAME"; EXP="$S/out_$NAME"
  RC=0; LOG=$(ardour7-lua -- "$S/host.lua" "$SESS" "$ID_WANT" "$EXP" "$PNAME" "$PVAL" 2>&1) || RC=$?
  [ "$RC" = 0 ] || { echo "$LOG" >&2; fail "$NAME: session run failed (exit $RC)"; }
  grep -q "^set" <<<"$LOG" || { echo "$LOG" >&2; fail "$NAME: parameter not set"; }
  LATENCY=$(sed -n 's/.*signal_latency:[[:space:]]*\([0-9]*\).*/\1/p' <<<"$LOG" | head -1)
  # Programs are chunks: the session keeps our state as one base64 chunk of the instance.
  "$PY" - "$SESS/t.ardour" "$ID_WANT" <<'EOF' || fail "$NAME: saved state"
import base64, re, sys
text = open(sys.argv[1]).read()
m = re.search(r'<Processor[^>]*type="lxvst"[^>]*unique-id="%s".*?<chunk[^>]*>([^<]*)</chunk>' % sys.argv[2], text, re.S)
assert m, "no chunk of the plug-in in the session"
raw = base64.b64decode(m.group(1))
assert len(raw) > 0
print(f"ardour-vst2.sh: saved state: {len(raw)} bytes")
EOF
  RC=0; LOG=$(ardour7-lua -- "$S/reload.lua" "$SESS" "$EXP" "$PNAME" 2>&1) || RC=$?
  [ "$RC" = 0 ] || { echo "$LOG" >&2; fail "$NAME: reload failed (exit $RC)"; }
  echo "$LOG" | grep "^reloaded" || true

  STRICT=0
  if [ "$NAME" = Testpass ]; then
    STRICT=1
    # Our VST 3 test host over the input Ardour gave (see .ci/ardour.sh for the latency pre-roll).
    "$PY" - "$S/in_$NAME.f32" "${LATENCY:-0}" <<'EOF'
import sys, numpy as np
lat = int(sys.argv[2])
s = (0.25 * np.sin(2 * np.pi * 1000 * np.arange(48000 + lat) / 48000)).astype(np.float32)
np.concatenate([s[:lat], s]).tofile(sys.argv[1])
EOF
    "$RENDER" "$SRC" "$ID" 48000 1024 "$S/in_$NAME.f32" "$S/ours_$NAME.f32" "$PNAME" "$PLAIN" >/dev/null ||
      fail "$NAME: our test host failed"
  fi
  "$PY" - "$EXP/out.wav" "$EXP/reloaded.wav" "$S/ours_$NAME.f32" "${LATENCY:-0}" "$STRICT" "$NAME" <<'EOF' || fail "$NAME: audio check"
import sys, warnings, numpy as np
warnings.simplefilter("ignore")
import scipy.io.wavfile as w
_, a = w.read(sys.argv[1]); _, b = w.read(sys.argv[2])
lat, strict, name = int(sys.argv[4]), sys.argv[5] == "1", sys.argv[6]
assert a.dtype == np.float32 and a.shape == b.shape, (a.dtype, a.shape, b.shape)
if strict:
    # The pass-through bundle keeps no memory beyond its latency: everything must match exactly, and
    # the VST 2.4 export must be what the VST 3 side of the same object computes.
    ours = np.fromfile(sys.argv[3], dtype=np.float32)
    n = min(len(a), len(ours) - lat)
    diff = np.abs(a[:n, 0] - ours[lat:lat + n]).max()
    if not np.array_equal(a, b):
        print(f"{name}: exports differ by {np.abs(a - b).max()}"); sys.exit(1)
    print(f"ardour-vst2.sh: {name}: reload export identical; max |ardour LXVST - VST 3 test host| = {diff:.3g} (latency {lat})")
    sys.exit(0 if diff <= 1e-6 else 1)
# Effects with long memory carry what the idle engine fed them before each export: the two exports
# agree in sound, not to the bit.
def corr(x, y):
    return float(np.dot(x, y) / np.sqrt(np.dot(x, x) * np.dot(y, y) + 1e-30))
c = corr(a[:, 0].astype(np.float64), b[:, 0].astype(np.float64))
print(f"ardour-vst2.sh: {name}: reload max diff {np.abs(a - b).max():.3g}, correlation {c:.4f} (latency {lat})")
if np.abs(a).max() < 1e-4 or c < 0.95:
    sys.exit(1)
EOF
done < "$LIST"
echo "ardour-vst2.sh: all checks passed"
