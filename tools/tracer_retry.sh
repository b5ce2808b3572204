# Runs CTest and, when tests fail only because LeakSanitizer's own tracer crashed at their exit, runs
# exactly those tests once more. Sourced by tools/sanitizer_build.sh; tests/tools/tracer_retry_test.sh
# feeds it made-up tests.
#
# LeakSanitizer's leak check at exit stops every thread with a tracer of its own, and that tracer now and
# then crashes on the GL driver's worker threads ("LeakSanitizer has encountered a fatal error") after
# the test itself has passed. Only a test whose own output shows that crash may run again; any other
# failure fails at once, and a real leak or fault fails the second run as well.
#
#   ctest_with_tracer_retry TEST_DIR JOBS [CTEST OPTIONS...]
TRACER_CRASH="LeakSanitizer has encountered a fatal error"

ctest_with_tracer_retry() {
  local dir="$1" jobs="$2"
  shift 2
  if ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"; then
    return 0
  fi
  local temp="$dir/Testing/Temporary"
  local failed="$temp/LastTestsFailed.log" output="$temp/LastTest.log"
  if [ ! -s "$failed" ] || [ ! -f "$output" ]; then
    echo "tracer retry: CTest failed without a list of failed tests" >&2
    return 1
  fi
  # The names of the tests whose own output block shows the tracer crash.
  local crashed
  crashed=$(awk -v msg="$TRACER_CRASH" '
    /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, " Test: ") + 7); next }
    name != "" && index($0, msg) { print name }' "$output" | sort -u)
  local numbers=() line number name
  while IFS= read -r line; do
    number=${line%%:*}
    name=${line#*:}
    if ! grep -qxF -- "$name" <<<"$crashed"; then
      echo "tracer retry: $name failed for another reason; no second run" >&2
      return 1
    fi
    numbers+=("$number")
  done <"$failed"
  local list
  list=$(IFS=,; echo "${numbers[*]}")
  echo "LeakSanitizer's tracer crashed in ${#numbers[@]} test(s); running only those once more"
  ctest --test-dir "$dir" --output-on-failure -I "0,0,0,$list"
}
