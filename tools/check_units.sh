#!/usr/bin/env bash
# Checks the service units in deploy/ with systemd's own verifier (Debian's systemd package ships
# systemd-analyze; where it is missing the check is skipped with a message). The template is verified as
# an instance (vordane-server@7777.service) from a scratch folder; the verifier insists that the program
# exists, so the scratch copy points at the program built in build/ (or /bin/true before a build).
# Any message from the verifier fails the check.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "check_units: systemd-analyze is not installed; skipping the unit check"
  exit 0
fi
program=/bin/true
[ -x build/vordane ] && program="$(pwd)/build/vordane"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sed "s|^ExecStart=/opt/vordane/vordane |ExecStart=$program |" deploy/vordane-server@.service \
  >"$scratch/vordane-server@.service"
grep -q "^ExecStart=$program --headless --port %i$" "$scratch/vordane-server@.service" || {
  echo "check_units: the template's ExecStart line is not the expected one" >&2
  exit 1
}
cd "$scratch"
if ! out=$(systemd-analyze verify ./vordane-server@7777.service 2>&1) || [ -n "$out" ]; then
  echo "check_units: systemd-analyze verify vordane-server@7777.service:" >&2
  echo "$out" >&2
  exit 1
fi
echo "check_units: vordane-server@.service verified (as vordane-server@7777.service)"
