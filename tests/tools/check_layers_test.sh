#!/usr/bin/env bash
# The layer check on small made-up trees: it reports each upward include and each upward type name with
# its file and line, passes a tree that keeps its layers apart, and ignores names in comments and texts.
set -euo pipefail
CHECK="$(cd "$(dirname "$0")/../.." && pwd)/tools/check_layers.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
expect() {
    if ! grep -qF -- "$2" <<<"$3"; then
        echo "FAIL: $1: the output lacks: $2"
        failed=1
    fi
}
refuse() {
    if grep -qF -- "$2" <<<"$3"; then
        echo "FAIL: $1: the output holds: $2"
        failed=1
    fi
}

# A tree that keeps its layers apart.
tree=$WORK/clean
mkdir -p "$tree"/src/{engine/core,engine/media,engine/net,foundation,rules,battlefield,battle} "$tree"/tests/rules
cat >"$tree"/src/engine/core/value.hpp <<'CPP'
class Value {};
CPP
cat >"$tree"/src/rules/unit_view.hpp <<'CPP'
#include "engine/core/value.hpp"
// The battle unit Mech implements it; the server's records too.
class UnitView {
  public:
    const char* what() const { return "Mech blocking line of sight"; }
    char mark() const { return 'M'; }
};
CPP
cat >"$tree"/src/battlefield/mech.hpp <<'CPP'
#include "rules/unit_view.hpp"
class Mech : public UnitView {};
CPP
cat >"$tree"/tests/rules/unit_view_test.cpp <<'CPP'
/* Mech is not
   named here either */
TEST(Mech, RulesSeeOnlyTheInterface) {}
CPP
if ! out=$("$CHECK" "$tree" 2>&1); then
    echo "FAIL: a clean tree is refused:"
    echo "$out"
    failed=1
fi

# The same tree with each kind of upward use.
tree=$WORK/faulty
cp -r "$WORK/clean" "$tree"
cat >"$tree"/src/rules/board.hpp <<'CPP'
class Mech;
struct Cell {
    Mech* unit = nullptr;
};
CPP
cat >"$tree"/src/engine/net/peer.cpp <<'CPP'
#include "foundation/log.hpp"
#include "engine/media/window.hpp"
CPP
cat >"$tree"/src/engine/core/tree.cpp <<'CPP'
#include "rules/unit_view.hpp"
CPP
cat >"$tree"/tests/rules/board_test.cpp <<'CPP'
#include "battlefield/mech.hpp"
auto* forged = reinterpret_cast<Mech*>(&token);
CPP
if out=$("$CHECK" "$tree" 2>&1); then
    echo "FAIL: upward use passes"
    failed=1
fi
expect "rules names a battlefield type" "src/rules/board.hpp:3:    Mech* unit = nullptr;" "$out"
expect "forward declarations count" "src/rules/board.hpp:1:class Mech;" "$out"
expect "net includes the foundation" "src/engine/net/peer.cpp:1:#include \"foundation/log.hpp\"" "$out"
expect "net includes its sibling media" "src/engine/net/peer.cpp:2:#include \"engine/media/window.hpp\"" "$out"
expect "the core includes the rules" "src/engine/core/tree.cpp:1:#include \"rules/unit_view.hpp\"" "$out"
expect "a rules test includes the battlefield" "tests/rules/board_test.cpp:1:" "$out"
expect "a rules test forges a unit" "tests/rules/board_test.cpp:2:" "$out"
expect "the verdict" "Layer check failed" "$out"
refuse "comments and texts" "src/rules/unit_view.hpp:" "$out"
refuse "test suite names" "unit_view_test.cpp" "$out"

if [ "$failed" -ne 0 ]; then
    echo "The check said:"
    echo "$out"
fi
exit $failed
