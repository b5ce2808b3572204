#!/usr/bin/env bash
# The real program's command line: --help and -h print the options and exit 0 without starting anything;
# an unknown option prints the error and the options on standard error and exits 2.
set -uo pipefail
program=$1
failed=0
for flag in --help -h; do
  out=$(timeout 20 "$program" "$flag" 2>/dev/null)
  status=$?
  [ $status -eq 0 ] || { echo "FAIL: $flag exited $status"; failed=1; }
  grep -q -- "--resolution WxH" <<<"$out" || { echo "FAIL: $flag printed no options"; failed=1; }
done
err=$(timeout 20 "$program" --no-such-option 2>&1 >/dev/null)
status=$?
[ $status -eq 2 ] || { echo "FAIL: an unknown option exited $status"; failed=1; }
grep -q -- "unknown option '--no-such-option'" <<<"$err" || { echo "FAIL: no error for the unknown option"; failed=1; }
grep -q -- "--port N" <<<"$err" || { echo "FAIL: the refusal lists no options"; failed=1; }
[ $failed -eq 0 ] && echo "command line: all cases passed"
exit $failed
