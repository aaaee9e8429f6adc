# shellcheck shell=bash disable=SC2153  # KEY, PNAME, PVAL and PLAIN are set by the sourcing script's hooks
# The session recipe of the real-host checks with Debian's Ardour 7, sourced by .ci/ardour.sh (VST 3)
# and .ci/ardour-vst2.sh (Linux VST 2.4). For every built bundle the format's scanner must find the
# plug-in; then a headless session inserts it, sets a parameter, exports float audio, saves, reloads and
# exports again. From the plug-in's reported latency on, the two exports must agree (bit for bit for the
# pass-through test bundle, whose export must also equal what our own test host, tests/hosts/vst3_render,
# computes for the same input). A session that crashes fails the check, unless its core's backtrace shows
# Ardour crashing outside our code after the session's work was done; the backtrace is printed either way.
#
# The sourcing script sets:
#   TAG         its name, the prefix of its messages
#   SCANNER     the format's scanner
#   PLUGIN_VAR  the environment variable that holds Ardour's search path for the format
#   PTYPE       the ARDOUR.PluginType the session inserts; PTYPE_NAME, the type name the reloaded one gives
# and defines:
#   scan_bundle NAME ID SRC   puts the bundle's plug-in into $PLUGINS, checks the scanner's report of it
#                             and sets KEY, the id the session asks Ardour for
#   session_param NAME        sets PNAME, PVAL (the value the session sets) and PLAIN (the same for our
#                             test host; empty when the bundle's export is not compared with it)
#   check_state NAME FILE KEY checks the plug-in's state in the saved session FILE
# then calls ardour_checks [BUILD_DIR].

fail() { echo "$TAG: FAIL: $*" >&2; exit 1; }
attr() { sed -n "s/.* $1=\"\([^\"]*\)\".*/\1/p" <<<"$2" | head -1; }

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PY=/usr/bin/python3
PRESET=0b5f1c2e-7c1a-4d7e-9a53-1d2f3c4b5a60

# Writes the generator, the export preset and the session scripts into $S.
ardour_setup() {
  # Ardour and its scanners honour these; nothing touches the real home folder.
  export HOME="$S/home" XDG_CONFIG_HOME="$S/config" XDG_CACHE_HOME="$S/cache"
  PLUGINS="$S/plugins"
  export "$PLUGIN_VAR=$PLUGINS"
  # On a machine with AVX-512, Debian's Ardour 7.3 mixes and copies buffers with its AVX-512 routines
  # (seen under gdb in these sessions). Called on their own, those routines wrote up to 7 floats past the
  # end of a destination that was 16- but not 64-byte aligned. In 40 sessions of the pass-through bundle
  # without this setting no export was damaged; 15 keeps Ardour on its SSE routines all the same.
  export ARDOUR_FPU_FLAGS=15
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export" "$XDG_CACHE_HOME" "$PLUGINS"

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
  # Ardour takes a new plug-in's latency into its export pre-roll some engine cycles after the insert
  # (measured: 5 to 15 ms), and in 9 of 368 sessions not at all, although the route reported it. An
  # export then runs no pre-roll, and its first `latency` frames are what the plug-in still held from the
  # idle engine. So wait until the session's pre-roll covers the latency; when it stays short, connecting
  # the track's outputs to the master bus again made Ardour recompute it (6 of 6 such sessions). Then
  # let the engine run the plug-in with the parameter set.
  cat > "$S/settle.lua" <<'EOF'
function settle (latency, track)
  assert(ARDOUR.LuaAPI.wait_for_process_callback(8, 5000), "the engine does not run")
  local t0, pokes = ARDOUR.LuaAPI.monotonic_time(), 0
  while Session:worst_latency_preroll() < latency do
    local waited = ARDOUR.LuaAPI.monotonic_time() - t0
    assert(waited < 10000000, "no pre-roll for the latency " .. latency)
    if waited > (pokes + 1) * 500000 then
      pokes = pokes + 1
      local master = Session:master_out():input()
      for i = 0, track:n_outputs():n_audio() - 1 do
        local port = track:output():nth(i)
        port:disconnect_all()
        port:connect(master:nth(i % master:n_ports():n_audio()):name())
      end
    end
    ARDOUR.LuaAPI.usleep(10000)
  end
  assert(ARDOUR.LuaAPI.wait_for_process_callback(8, 5000), "the engine does not run")
  print("pre-roll:", Session:worst_latency_preroll(), "reconnections:", pokes)
end
EOF
  # The parameter is found by its label.
  cat > "$S/host.lua" <<EOF
dofile("$S/settle.lua")
local sessdir, uid, outdir, pname, pval = arg[1], arg[2], arg[3], arg[4], tonumber(arg[5] or "0")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session(sessdir, "t", 48000), "create_session failed")
local t = Session:new_audio_track(1, 2, nil, 1, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local gen = ARDOUR.LuaAPI.new_luaproc(Session, "PosSine"); assert(not gen:isnil())
t:add_processor_by_index(gen, 0, nil, true)
local p = ARDOUR.LuaAPI.new_plugin(Session, uid, ARDOUR.PluginType.$PTYPE, "")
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
settle(p:signal_latency(), t)
local e = Session:simple_export()
e:set_name("out"); e:set_folder(outdir); e:set_range(0, 48000)
assert(e:set_preset("$PRESET"))
assert(e:run_export(), "export failed")
assert(Session:save_state("", false, false, false, false, false) == 0, "save failed")
print("$TAG: session done")
close_session()
EOF
  cat > "$S/reload.lua" <<EOF
dofile("$S/settle.lua")
local sessdir, outdir, pname = arg[1], arg[2], arg[3]
AudioEngine:set_backend("None (Dummy)", "", "")
assert(load_session(sessdir, "t"), "load_session failed")
local seen, latency, track = 0, 0, nil
for r in Session:get_routes():iter() do
  local i = 0
  while true do
    local proc = r:nth_plugin(i)
    if proc:isnil() then break end
    local ins = proc:to_insert()
    if ARDOUR.PluginType.name(ins:type()) == "$PTYPE_NAME" then
      seen = seen + 1
      latency, track = proc:signal_latency(), r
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
settle(latency, track)
local e = Session:simple_export()
e:set_name("reloaded"); e:set_folder(outdir); e:set_range(0, 48000)
assert(e:set_preset("$PRESET"))
assert(e:run_export(), "export failed")
print("$TAG: session done")
close_session()
EOF
}

# Runs one session script; its core file, if it crashes, lands in its own folder. Sets LOG. Succeeds on a
# clean exit, and on a crash after the script's work was done ("session done") whose crashing thread
# holds none of our code. A host crash before that, or one without a core, is retried once; a Lua error,
# a hang or a crash in our code fails. CLEAN names what a retry must remove first.
run_session() {
  local dir=$1 clean=$2; shift 2
  local attempt rc core bt
  for attempt in 1 2; do
    # shellcheck disable=SC2086
    rm -rf "$dir" $clean; mkdir -p "$dir"
    rc=0; LOG=$(cd "$dir" && { ulimit -c unlimited 2>/dev/null || true; } && timeout 300 ardour7-lua -- "$@" 2>&1) || rc=$?
    [ "$rc" = 0 ] && return 0
    echo "$LOG" >&2
    echo "$TAG: $(basename "$1") exited with $rc (attempt $attempt)" >&2
    [ "$rc" -gt 128 ] && [ "$rc" -lt 160 ] || return 1
    core=$(find "$dir" -maxdepth 1 -name 'core*' -type f | head -1)
    if [ -z "$core" ]; then
      echo "$TAG: no core file (core_pattern: $(cat /proc/sys/kernel/core_pattern))" >&2
      continue
    fi
    bt=$(gdb -nx -batch -iex 'set debuginfod enabled off' -ex bt /usr/lib/ardour7/luasession "$core" 2>&1 |
         grep -E '^#[0-9]' | awk '!seen[$0]++' || true)
    echo "$TAG: backtrace of the crashing thread:" >&2
    echo "$bt" >&2
    echo "$TAG: all threads:" >&2
    gdb -nx -batch -iex 'set debuginfod enabled off' -ex 'thread apply all bt 12' /usr/lib/ardour7/luasession \
      "$core" 2>&1 | grep -E '^(#[0-9]|Thread )' >&2 || true
    rm -f "$core"
    if [ -z "$bt" ] || grep -qE "$PLUGINS|\.vst3/Contents/|$HERE/" <<<"$bt"; then
      echo "$TAG: the crash is in our code (or its stack is unreadable)" >&2
      return 1
    fi
    if grep -q "^$TAG: session done" <<<"$LOG"; then
      echo "$TAG: Ardour crashed outside our code after the session's work; its results stand" >&2
      return 0
    fi
    echo "$TAG: Ardour crashed outside our code before the session's work was done" >&2
  done
  return 1
}

# One bundle: scan, session, saved state, reload, and the comparison of the exports.
check_bundle() {
  local NAME=$1 ID=$2 SRC="$BUILD/bundles/$1.vst3"
  [ -f "$SRC/Contents/x86_64-linux/$NAME.so" ] || fail "$NAME: bundle not built"
  scan_bundle "$NAME" "$ID" "$SRC"

  session_param "$NAME"
  local SESS="$S/sess_$NAME" EXP="$S/out_$NAME" LATENCY STRICT OURS=""
  run_session "$S/run_$NAME" "$SESS $EXP" "$S/host.lua" "$SESS" "$KEY" "$EXP" "$PNAME" "$PVAL" ||
    fail "$NAME: session run failed"
  grep -q "^set" <<<"$LOG" || { echo "$LOG" >&2; fail "$NAME: parameter not set"; }
  grep "^pre-roll" <<<"$LOG" || true
  LATENCY=$(sed -n 's/.*signal_latency:[[:space:]]*\([0-9]*\).*/\1/p' <<<"$LOG" | head -1)
  check_state "$NAME" "$SESS/t.ardour" "$KEY"
  run_session "$S/rerun_$NAME" "$EXP/reloaded.wav" "$S/reload.lua" "$SESS" "$EXP" "$PNAME" ||
    fail "$NAME: reload failed"
  echo "$LOG" | grep -E "^(reloaded|pre-roll)" || true

  if [ -n "$PLAIN" ]; then
    # Our own test host over the input Ardour gave: its latency pre-roll runs the generator with the
    # transport still at 0, so the plug-in sees the first `latency` samples twice; the export starts
    # `latency` samples into the plug-in's output.
    "$PY" - "$S/in_$NAME.f32" "${LATENCY:-0}" <<'EOF'
import sys, numpy as np
lat = int(sys.argv[2])
s = (0.25 * np.sin(2 * np.pi * 1000 * np.arange(48000 + lat) / 48000)).astype(np.float32)
np.concatenate([s[:lat], s]).tofile(sys.argv[1])
EOF
    OURS="$S/ours_$NAME.f32"
    "$RENDER" "$SRC" "$ID" 48000 1024 "$S/in_$NAME.f32" "$OURS" "$PNAME" "$PLAIN" >/dev/null ||
      fail "$NAME: our test host failed"
  fi
  STRICT=0; [ "$NAME" = Testpass ] && STRICT=1
  "$PY" - "$EXP/out.wav" "$EXP/reloaded.wav" "$OURS" "${LATENCY:-0}" "$STRICT" "$NAME" "$TAG" <<'EOF' || fail "$NAME: audio check"
import sys, warnings, numpy as np
warnings.simplefilter("ignore")
import scipy.io.wavfile as w
_, a = w.read(sys.argv[1]); _, b = w.read(sys.argv[2])
ours = np.fromfile(sys.argv[3], dtype=np.float32) if sys.argv[3] else None
lat, strict, name, tag = int(sys.argv[4]), sys.argv[5] == "1", sys.argv[6], sys.argv[7]
assert a.dtype == np.float32 and a.shape == b.shape, (a.dtype, a.shape, b.shape)
assert ours is not None or not strict, "the pass-through bundle is compared with our test host"
n = len(a) if ours is None else min(len(a), len(ours) - lat)
assert n > 2 * lat, (n, lat)
# The first `lat` frames are the plug-in's answer to the host's pre-roll, whose input the host chooses;
# they must be sound, and everything after them must agree.
for label, x in (("first", a), ("reloaded", b)):
    peak = np.abs(x[lat:]).max()
    if peak < 1e-4:
        print(f"{name}: the {label} export is silent"); sys.exit(1)
    if not np.isfinite(x).all() or np.abs(x[:lat]).max() > 2 * peak:
        print(f"{name}: the {label} export starts with {np.abs(x[:lat]).max()} against a peak of {peak}")
        sys.exit(1)
head = "identical" if np.array_equal(a[:lat], b[:lat]) else "different"
a, b = a[lat:], b[lat:]
if ours is not None:
    mine = ours[2 * lat:lat + n]
    diff = np.abs(a[:n - lat, 0] - mine).max()
if strict:
    # The pass-through bundle keeps no memory beyond its latency: everything must match exactly.
    if not np.array_equal(a, b):
        print(f"{name}: exports differ by {np.abs(a - b).max()}"); sys.exit(1)
    print(f"{tag}: {name}: reload export identical ({head} in the pre-roll); "
          f"max |ardour - test host| = {diff:.3g} (latency {lat})")
    sys.exit(0 if diff <= 1e-6 else 1)
# Effects with long memory (reverbs, convolution) carry what the idle engine fed them before each
# export, so the two exports and our host agree in sound, not to the bit.
def corr(x, y):
    return float(np.dot(x, y) / np.sqrt(np.dot(x, x) * np.dot(y, y) + 1e-30))
c_reload = corr(a[:, 0].astype(np.float64), b[:, 0].astype(np.float64))
c_ours = 1.0
ours_text = "no test host comparison"
if ours is not None:
    x, y = a[:n - lat, 0].astype(np.float64), mine.astype(np.float64)
    c_ours = corr(x, y)
    ours_text = f"test host max diff {diff:.3g}, correlation {c_ours:.4f}"
    if c_ours < 0.9:
        # A sample-and-hold or a long modulated room starts its pattern where the host's pre-roll left
        # it, which the host chooses: then the waveforms part, but the sound (its spectrum and level)
        # must still be the same.
        from scipy.signal import welch
        px, py = welch(x, nperseg=4096)[1], welch(y, nperseg=4096)[1]
        c_spec = corr(10 * np.log10(px + 1e-20), 10 * np.log10(py + 1e-20))
        level = float(np.sqrt(np.dot(x, x) / max(np.dot(y, y), 1e-30)))
        ours_text += f"; spectrum correlation {c_spec:.4f}, level ratio {level:.3f}"
        if c_spec >= 0.98 and 0.5 <= level <= 2.0:
            c_ours = 1.0
print(f"{tag}: {name}: reload max diff {np.abs(a - b).max():.3g}, correlation {c_reload:.4f}; "
      f"{ours_text} (latency {lat}; pre-roll {head})")
if c_reload < 0.95 or c_ours < 0.9:
    sys.exit(1)
EOF
}

# ardour_checks [BUILD_DIR]: every bundle listed by the build, or those named in ZH_ARDOUR_BUNDLES.
ardour_checks() {
  BUILD=$(cd "${1:-build}" && pwd)
  RENDER="$BUILD/tests/hosts/vst3_render"
  local list="$BUILD/bundles/bundles.txt" name id
  [ -x "$SCANNER" ] && command -v ardour7-lua >/dev/null || fail "Debian's ardour is not installed"
  [ -s "$list" ] || fail "no bundles listed in $list"
  [ -x "$RENDER" ] || fail "test host $RENDER not built"
  command -v gdb >/dev/null || fail "gdb is not installed (it reads the cores of crashed sessions)"

  S=$(mktemp -d "/tmp/zh-${TAG%.sh}.XXXXXX")
  trap 'rm -rf "$S"' EXIT
  ardour_setup
  while read -r name id; do
    [ -n "$name" ] || continue
    if [ -n "${ZH_ARDOUR_BUNDLES:-}" ] && ! grep -qw "$name" <<<"$ZH_ARDOUR_BUNDLES"; then continue; fi
    check_bundle "$name" "$id"
  done < "$list"
  echo "$TAG: all checks passed"
}
