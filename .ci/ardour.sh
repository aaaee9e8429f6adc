#!/bin/bash
# Real-host checks of the bundles' VST 3 side with Debian's Ardour 7 (installed by CI, never here): for
# every built bundle the VST 3 scanner must find the class with our uid, name, vendor, category and
# buses; then the session recipe of .ci/ardour-lib.sh runs it as a VST 3 plug-in, and every bundle's
# exports are compared with what our own test host computes.
# Usage: .ci/ardour.sh [BUILD_DIR]   (default: build). Exits non-zero on the first failed check.
# ZH_ARDOUR_BUNDLES="Name ..." limits the checks to those bundles.
set -euo pipefail

TAG=ardour.sh
SCANNER=/usr/lib/ardour7/ardour-vst3-scanner
# Ardour searches VST3_PATH as well as its default folders.
PLUGIN_VAR=VST3_PATH PTYPE=VST3 PTYPE_NAME=VST3

uid_of() { printf 'bAudTLLNWRPR%s' "$1" | od -An -tx1 | tr -d ' \n' | tr 'a-f' 'A-F'; }

scan_bundle() {
  local NAME=$1 ID=$2 SRC=$3 OUT INFO
  cp -a "$SRC" "$PLUGINS/"
  # A cache entry from the same second as the binary is ignored by the session tool: backdate first.
  touch -d '1 minute ago' "$PLUGINS/$NAME.vst3" "$PLUGINS/$NAME.vst3/Contents/x86_64-linux/$NAME.so"

  # The scanner's exit code means nothing; its report does.
  OUT=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$SCANNER" -f -v "$PLUGINS/$NAME.vst3" 2>&1 || true)
  grep -q "Found Plugin:" <<<"$OUT" || { echo "$OUT" >&2; fail "$NAME: scanner found no plug-in"; }
  INFO=$(grep '<VST3Info' <<<"$OUT" | head -1)
  KEY=$(uid_of "$ID")
  [ "$(attr uid "$INFO")" = "$KEY" ] || fail "$NAME: uid $(attr uid "$INFO"), want $KEY"
  [ "$(attr vendor "$INFO")" = "Tollan" ] || fail "$NAME: vendor $(attr vendor "$INFO")"
  [ "$(attr category "$INFO")" = "Fx|Tollan" ] || fail "$NAME: category $(attr category "$INFO")"
  [ "$(attr n_inputs "$INFO")" = "2" ] && [ "$(attr n_outputs "$INFO")" = "2" ] ||
    fail "$NAME: buses in $(attr n_inputs "$INFO") out $(attr n_outputs "$INFO")"
  echo "$TAG: scan ok: $NAME uid=$KEY name=$(attr name "$INFO") aux_in=$(attr n_aux_inputs "$INFO")"
}

# VST 3 parameters are set in plain units. Every bundle has the shell's output gain; the test bundle's
# trim is exact.
session_param() {
  if [ "$1" = Testpass ]; then PNAME="Trim 0"; PVAL=0.5; else PNAME="Output Gain"; PVAL=0.5; fi
  PLAIN=$PVAL
}

check_state() {
  grep -q "type=\"vst3\" unique-id=\"$3\"" "$2" || fail "$1: saved session lacks the plug-in"
  # The session keeps our state inside the host's preset layout: a "Comp" entry of size, program, chunk.
  "$PY" - "$2" "$3" <<'EOF' || fail "$1: saved state"
import base64, re, struct, sys
text = open(sys.argv[1]).read()
m = re.search(r'unique-id="%s".*?<chunk>([^<]*)</chunk>' % sys.argv[2], text, re.S)
assert m, "no chunk"
raw = base64.b64decode(m.group(1))
assert raw[:4] == b"VST3" and raw[8:40].decode() == sys.argv[2], "not a state of this class"
at = struct.unpack("<q", raw[40:48])[0]
assert raw[at:at + 4] == b"List"
entries = {raw[at + 8 + 20 * i:at + 12 + 20 * i]: struct.unpack("<qq", raw[at + 12 + 20 * i:at + 28 + 20 * i])
           for i in range(struct.unpack("<i", raw[at + 4:at + 8])[0])}
offset, size = entries[b"Comp"]
n, program = struct.unpack("<ii", raw[offset:offset + 8])
assert n + 8 == size and n > 0, (n, size)
print(f"ardour.sh: saved state: {size} bytes, program {program}")
EOF
}

# shellcheck source-path=SCRIPTDIR source=ardour-lib.sh
. "$(dirname "$0")/ardour-lib.sh"
ardour_checks "${1:-build}"
