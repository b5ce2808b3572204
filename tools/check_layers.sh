#!/usr/bin/env bash
# Keeps the layers apart (docs/architecture.md): a layer uses only the layers below it, in the headers it
# includes and in the type names its code uses. Checks src/<layer> and the tests of each layer
# (tests/<layer>, and the GL test folders of the battlefield, the battle, the HUD, the accounts, the front
# end and the tutorial). Comments and string literals do not count, so a comment may still name the class
# that implements an interface.
#
# Usage: tools/check_layers.sh [repository root]. Prints every offending line and fails when there is one.
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$ROOT"

# Bottom up. The engine's media and net layers share a rank: neither may use the other.
LAYERS=(engine/core engine/media engine/net foundation rules battlefield battle hud account frontend tutorial
        online server)
declare -A RANK=([engine/core]=0 [engine/media]=1 [engine/net]=1 [foundation]=2 [rules]=3 [battlefield]=4
                 [battle]=5 [hud]=6 [account]=7 [frontend]=8 [tutorial]=9 [online]=10 [server]=11)
# Test folders checked as the layer they test; tests/app (the assembled program) and tests/support are not.
declare -A TEST_LAYER=([battlefield_gl]=battlefield [units_gl]=hud [account_gl]=account [battle_gl]=battle
                       [battle_gl_portrait]=battle [hud_gl]=hud [frontend_gl]=frontend [tutorial_gl]=tutorial)
for layer in "${LAYERS[@]}"; do TEST_LAYER[$layer]=$layer; done

# Source lines without comments, string and character literals, as "file:line:code".
strip_code() {
    [ $# -eq 0 ] && return 0
    awk '
        FNR == 1 { in_comment = 0; in_raw = 0 }
        {
            line = $0
            if (in_raw) {
                end = index(line, ")\"")
                if (end == 0) { print FILENAME ":" FNR ":"; next }
                line = substr(line, end + 2); in_raw = 0
            }
            if (in_comment) {
                end = index(line, "*/")
                if (end == 0) { print FILENAME ":" FNR ":"; next }
                line = substr(line, end + 2); in_comment = 0
            }
            gsub(/R"\([^)]*\)"/, "\"\"", line)
            gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
            gsub(/'\''([^'\''\\]|\\.)'\''/, "'\'''\''", line)
            gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
            sub(/\/\/.*/, "", line)
            # The name of a test suite is no type, whatever it shares a name with.
            sub(/^TEST\([A-Za-z0-9_]+,/, "TEST(,", line)
            if ((start = index(line, "R\"(")) > 0) { line = substr(line, 1, start - 1); in_raw = 1 }
            else if ((start = index(line, "/*")) > 0) { line = substr(line, 1, start - 1); in_comment = 1 }
            print FILENAME ":" FNR ":" line
        }' "$@"
}

# Types a layer's headers define at namespace level (forward declarations do not count).
defined_types() {
    local dir=src/$1
    [ -d "$dir" ] || return 0
    grep -rhoE --include='*.hpp' \
        '^((class|struct|union|enum( class| struct)?) +[A-Z][A-Za-z0-9_]*( +final)? *(:[^:]|\{|$)|using +[A-Z][A-Za-z0-9_]* *=)' \
        "$dir" | sed -E 's/^(class|struct|union|enum( class| struct)?|using) +([A-Za-z0-9_]+).*/\3/' || true
}

# The files of a folder, in a fixed order.
sources_of() {
    [ -d "$1" ] || return 0
    find "$1" -type f \( -name '*.hpp' -o -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort
}

failures=0
report() {
    echo "$1"
    while IFS= read -r line; do echo "  $line"; done
    failures=$((failures + 1))
}

check_folder() {
    local folder=$1 layer=$2 rank=${RANK[$2]}
    local files
    mapfile -t files < <(sources_of "$folder")
    [ ${#files[@]} -eq 0 ] && return 0

    local above=() own_and_below=() other
    for other in "${LAYERS[@]}"; do
        if [ "$other" = "$layer" ] || [ "${RANK[$other]}" -lt "$rank" ]; then
            own_and_below+=("$other")
        else
            above+=("$other")
        fi
    done
    [ ${#above[@]} -eq 0 ] && return 0

    local include_pattern
    include_pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(IFS='|'; echo "${above[*]}"))/"
    local includes
    includes=$(grep -nE "$include_pattern" "${files[@]}" /dev/null || true)
    [ -n "$includes" ] && report "$folder includes headers of a layer above $layer:" <<<"$includes"

    local names
    names=$(comm -23 <(for other in "${above[@]}"; do defined_types "$other"; done | LC_ALL=C sort -u) \
                     <(for other in "${own_and_below[@]}"; do defined_types "$other"; done | LC_ALL=C sort -u) |
            paste -sd '|' -)
    [ -z "$names" ] && return 0
    local uses
    uses=$(strip_code "${files[@]}" | grep -E "^[^:]+:[0-9]+:.*(^|[^A-Za-z0-9_])($names)([^A-Za-z0-9_]|$)" || true)
    [ -n "$uses" ] && report "$folder names types of a layer above $layer:" <<<"$uses"
    return 0
}

for layer in "${LAYERS[@]}"; do
    check_folder "src/$layer" "$layer"
done
for folder in $(printf "%s\n" "${!TEST_LAYER[@]}" | LC_ALL=C sort); do
    check_folder "tests/$folder" "${TEST_LAYER[$folder]}"
done

if [ "$failures" -gt 0 ]; then
    echo "Layer check failed: a layer may use only the layers below it (docs/architecture.md)."
    exit 1
fi
echo "Layer check passed."
