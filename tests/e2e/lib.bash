# What every end-to-end script starts with: strict mode, an empty scratch
# folder of its own, and checks that count failures instead of stopping, so
# one run reports every broken promise.
set -euo pipefail
: "${QEL_BIN:?}" "${QEL_SCRATCH:?}"
rm -rf "$QEL_SCRATCH"
mkdir -p "$QEL_SCRATCH"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: got [$1], want [$2]"; }
