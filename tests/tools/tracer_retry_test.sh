#!/usr/bin/env bash
# The sanitizer run's second chance, on made-up CTest trees: a test whose own output shows LeakSanitizer's
# tracer crash runs once more and may pass then; any other failure fails the run at once, even when
# another test's output shows the crash, and a test that crashes again fails it too. Tests that passed
# never run again.
set -uo pipefail
source "$(cd "$(dirname "$0")/../.." && pwd)/tools/tracer_retry.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0

# make_tree DIR NAME:KIND ...: KIND is pass, tracer-once (the tracer crash on its first run only),
# tracer-always, or fault-once (an AddressSanitizer report on its first run only). Each test counts its
# runs in DIR/NAME.runs.
make_tree() {
  local dir=$1
  shift
  mkdir -p "$dir"
  : >"$dir/CTestTestfile.cmake"
  local entry name kind body
  for entry in "$@"; do
    name=${entry%%:*}
    kind=${entry#*:}
    case $kind in
      pass) body='exit 0' ;;
      tracer-once) body='[ "$n" -gt 1 ] && exit 0; echo "==1==LeakSanitizer has encountered a fatal error."; exit 1' ;;
      tracer-always) body='echo "==1==LeakSanitizer has encountered a fatal error."; exit 1' ;;
      fault-once) body='[ "$n" -gt 1 ] && exit 0; echo "ERROR: AddressSanitizer: heap-use-after-free"; exit 1' ;;
    esac
    cat >"$dir/$name.sh" <<SH
n=\$(( \$(cat "$dir/$name.runs" 2>/dev/null || echo 0) + 1 )); echo \$n >"$dir/$name.runs"
echo "output of $name"
$body
SH
    echo "add_test($name sh $dir/$name.sh)" >>"$dir/CTestTestfile.cmake"
  done
}
runs() { cat "$1/$2.runs" 2>/dev/null || echo 0; }
check() {
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected $3, got $2"
    failed=1
  fi
}

# Only the tracer crashed: that test runs again and the run passes; the passing test is left alone.
make_tree "$WORK/a" ok:pass flaky:tracer-once
ctest_with_tracer_retry "$WORK/a" 2 >"$WORK/a.out" 2>&1
check "tracer crash only: status" $? 0
check "tracer crash only: runs of the crashed test" "$(runs "$WORK/a" flaky)" 2
check "tracer crash only: runs of the passing test" "$(runs "$WORK/a" ok)" 1

# A real fault beside a tracer crash: no second run for anything, the run fails.
make_tree "$WORK/b" ok:pass flaky:tracer-once broken:fault-once
ctest_with_tracer_retry "$WORK/b" 3 >"$WORK/b.out" 2>&1
check "fault beside a tracer crash: status" $? 1
check "fault beside a tracer crash: runs of the faulty test" "$(runs "$WORK/b" broken)" 1
check "fault beside a tracer crash: runs of the crashed test" "$(runs "$WORK/b" flaky)" 1
grep -q "broken failed for another reason" "$WORK/b.out" || { echo "FAIL: the faulty test is not named"; failed=1; }

# A test that crashes the tracer every time fails on its second run.
make_tree "$WORK/c" ok:pass stuck:tracer-always
ctest_with_tracer_retry "$WORK/c" 2 >"$WORK/c.out" 2>&1
check "crash on both runs: status" $? 8
check "crash on both runs: runs" "$(runs "$WORK/c" stuck)" 2

# Nothing failed: one run each.
make_tree "$WORK/d" one:pass two:pass
ctest_with_tracer_retry "$WORK/d" 2 >"$WORK/d.out" 2>&1
check "all passing: status" $? 0
check "all passing: runs" "$(runs "$WORK/d" two)" 1

if [ $failed -ne 0 ]; then
  for f in "$WORK"/*.out; do echo "--- $f"; cat "$f"; done
  exit 1
fi
echo "tracer retry: all cases passed"
