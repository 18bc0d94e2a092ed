# shellcheck shell=bash
# Checks and the test runner shared by the end-to-end tests of both programs.

# Waits up to SECONDS (10 by default; 0 checks once) for the file at PATH to hold exactly
# EXPECTED, byte for byte, and shows what it holds instead.
expect_file() {
    local path="$1" expected="$2" seconds="${3:-10}"
    local deadline=$((SECONDS + seconds))
    until [[ "$(cat "$path"; echo x)" == "${expected}x" ]]; do
        if ((SECONDS > deadline)); then
            echo "$path holds:" >&2
            od -c "$path" | head -n 8 >&2
            return 1
        fi
        sleep 0.1
    done
}

# Runs each named test function in a subshell with errexit on, calls the caller's
# end_program after it whatever happens, and reports PASS or FAIL, with the program's output
# (collected by the caller in $work/program.log) under a failure. VRU_E2E_TESTS="test_a
# test_b" runs only those, while one is being worked on. Fails unless every test passed.
run_e2e_tests() {
    local -a tests=("$@")
    if [[ -n "${VRU_E2E_TESTS:-}" ]]; then read -ra tests <<<"$VRU_E2E_TESTS"; fi
    local test status started passed=0 failed=0
    for test in "${tests[@]}"; do
        started=$SECONDS
        : >"${work:?the caller keeps its scratch folder in work}/program.log"
        # Not in a condition: there, bash would ignore errexit inside the test.
        set +e
        (
            set -e
            trap end_program EXIT
            "$test"
        )
        status=$?
        set -e
        if [[ "$status" -eq 0 ]]; then
            echo "PASS: $test ($((SECONDS - started)) s)"
            passed=$((passed + 1))
        else
            echo "FAIL: $test"
            failed=$((failed + 1))
            if [[ -s "$work/program.log" ]]; then sed 's/^/    program: /' "$work/program.log"; fi
        fi
    done
    echo "$passed passed, $failed failed"
    [[ "$failed" -eq 0 ]]
}
