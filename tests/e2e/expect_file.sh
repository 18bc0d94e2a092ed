# Sourced by the end-to-end tests of both programs.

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
