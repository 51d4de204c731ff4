#!/usr/bin/env bash
# Installs what is missing, builds the program, the benchmarks and every test
# optimised in one tree and the test suites again under the sanitizers (not
# the program, nor the whole-program tests), makes the default data folder,
# then runs the whole suite in the optimised build and all but the checks
# of the source tree (label "house_rules") under the sanitizers: the
# whole-program tests (label "system") and those checks run once.
# Options pass to both ctest runs, e.g. ./test.sh -R Headless
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/scripts/setup.sh"
qv_install_packages
qv_make_locales
qv_build "$here/build" Release OFF all
qv_make_data "$here/build" "$here/game"
qv_build "$here/build-test" RelWithDebInfo ON -DQV_BENCH=OFF -DQV_SYSTEM_TESTS=OFF test_suites
# The headless race test compares the race of both builds.
failed=()
QV_OTHER_HEADLESS_RACE="$here/build-test/bin/headless_race" qv_run_tests "$here/build" "$@" || failed+=("$here/build")
qv_run_tests "$here/build-test" -LE 'system|house_rules' "$@" || failed+=("$here/build-test")
# The failures of both runs again at the end, where a log's tail shows them.
for dir in "${failed[@]}"; do
  echo "qv: failed in $(basename "$dir"):"
  sed 's/^/  /' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || true
done
[ ${#failed[@]} -eq 0 ]
