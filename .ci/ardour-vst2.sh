#!/bin/bash
# Real-host checks of the bundles' VST 2.4 side with Debian's Ardour 7 (installed by CI, never here): for
# every built bundle the Linux VST 2 scanner must find the plug-in with our id, name, vendor and channel
# counts; then the session recipe of .ci/ardour-lib.sh runs the bundle's object as an LXVST plug-in.
# The test bundle's export must equal what our own VST 3 test host computes for the same input, so both
# formats of one object give the same sound.
# Usage: .ci/ardour-vst2.sh [BUILD_DIR]   (default: build). Exits non-zero on the first failed check.
# ZH_ARDOUR_BUNDLES="Name ..." limits the checks to those bundles.
set -euo pipefail

TAG=ardour-vst2.sh
SCANNER=/usr/lib/ardour7/ardour-vst-scanner
# LXVST_PATH replaces the default search path, so only our objects are seen. The reloaded plug-in names
# its type "VST2".
PLUGIN_VAR=LXVST_PATH PTYPE=LXVST PTYPE_NAME=VST2

id_of() { printf '%d' "'${1:0:1}" | { read -r a; printf '%d' $(( (a << 24) | ($(printf '%d' "'${1:1:1}") << 16) | ($(printf '%d' "'${1:2:1}") << 8) | $(printf '%d' "'${1:3:1}") )); }; }

scan_bundle() {
  local NAME=$1 ID=$2 SRC=$3 OUT INFO WANT_IN=2
  # The object itself, as the install links it into ~/.vst/; the VST 3 folder stays beside it.
  cp -a "$SRC/Contents/x86_64-linux/$NAME.so" "$PLUGINS/$NAME.so"
  # A cache entry from the same second as the object is ignored by the session tool: backdate first.
  touch -d '1 minute ago' "$PLUGINS/$NAME.so"

  # The scanner's exit code means nothing; its report does.
  OUT=$(LD_LIBRARY_PATH=/usr/lib/ardour7 "$SCANNER" -f -v "$PLUGINS/$NAME.so" 2>&1 || true)
  grep -q "Found Plugin:" <<<"$OUT" || { echo "$OUT" >&2; fail "$NAME: scanner found no plug-in"; }
  INFO=$(grep '<VST2Info' <<<"$OUT" | head -1)
  KEY=$(id_of "$ID")
  [ "$NAME" = Squeezel ] && WANT_IN=4
  [ "$(attr id "$INFO")" = "$KEY" ] || fail "$NAME: id $(attr id "$INFO"), want $KEY ($ID)"
  [ "$(attr creator "$INFO")" = "Tollan" ] || fail "$NAME: vendor $(attr creator "$INFO")"
  [ -n "$(attr name "$INFO")" ] || fail "$NAME: no name"
  [ "$(attr n_inputs "$INFO")" = "$WANT_IN" ] && [ "$(attr n_outputs "$INFO")" = "2" ] ||
    fail "$NAME: channels in $(attr n_inputs "$INFO") out $(attr n_outputs "$INFO")"
  [ "$(attr can_process_replace "$INFO")" = "1" ] || fail "$NAME: no replacing process"
  echo "$TAG: scan ok: $NAME id=$KEY name=$(attr name "$INFO") in=$WANT_IN out=2"
}

# LXVST parameters are set normalized, 0..1. Every bundle has the shell's output gain; the test bundle's
# trim is exact, and only its export is compared with our VST 3 test host (at the same value, plain).
session_param() {
  if [ "$1" = Testpass ]; then PNAME="Trim 0"; PVAL=0.25; PLAIN=0.5; else PNAME="Output Gain"; PVAL=0.4; PLAIN=""; fi
}

# Programs are chunks: the session keeps our state as one base64 chunk of the instance.
check_state() {
  "$PY" - "$2" "$3" <<'EOF' || fail "$1: saved state"
import base64, re, sys
text = open(sys.argv[1]).read()
m = re.search(r'<Processor[^>]*type="lxvst"[^>]*unique-id="%s".*?<chunk[^>]*>([^<]*)</chunk>' % sys.argv[2], text, re.S)
assert m, "no chunk of the plug-in in the session"
raw = base64.b64decode(m.group(1))
assert len(raw) > 0
print(f"ardour-vst2.sh: saved state: {len(raw)} bytes")
EOF
}

# shellcheck source-path=SCRIPTDIR source=ardour-lib.sh
. "$(dirname "$0")/ardour-lib.sh"
ardour_checks "${1:-build}"
