#!/usr/bin/env bash
# The real vat-rate on temporary folders: every exit status, the JSON it prints, and the
# bytes of every file it was given.
# Usage: run_cli_test.sh VAT-RATE VERSION
set -euo pipefail
version="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-cli-XXXXXX")"
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
# A copy that an unprivileged user can run, wherever the build directory is.
program="$work/vat-rate"
install -m 755 "$1" "$program"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# run EXPECTED-STATUS ARGUMENTS...: runs the program with its output in $work/out and
# $work/err, and checks its exit status. RUN_AS may hold a command prefix (setpriv).
run() {
    local expected="$1" status=0
    shift
    ${RUN_AS:-} "$program" "$@" >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq $expected ]] ||
        fail "vat-rate $*: exit status $status, expected $expected; stderr: $(cat "$work/err")"
}
expect_stdout() { printf '%s' "$1" | cmp -s - "$work/out" || fail "$2: stdout $(cat "$work/out")"; }
expect_stderr() { printf '%s' "$1" | cmp -s - "$work/err" || fail "$2: stderr $(cat "$work/err")"; }
# json_field FIELD: the field of the JSON object on stdout, parsed by jq.
json_field() { jq -r ".$1 | tostring" "$work/out"; }
expect_json() {
    local field
    for field in "${@:2}"; do
        [[ "$(json_field "${field%%=*}")" == "${field#*=}" ]] ||
            fail "$1: JSON $field, got $(cat "$work/out")"
    done
}

# A new folder under the work folder; prints its path.
folder() {
    mkdir -p "$work/$1"
    echo "$work/$1"
}
# The file's bytes, inode and modification time, to show that nothing touched it.
fingerprint() { printf '%s %s\n' "$(sha256sum <"$1")" "$(stat -c '%i %y' "$1")"; }

readonly sample=$'; Veltrane settings\r\n[Display]\r\nVATRate=99\r\n\r\n[Veltrane]\r\nName=Shop\r\nVATRate=15\r\nCurrency=GBP\r\n'
readonly sample_20=$'; Veltrane settings\r\n[Display]\r\nVATRate=99\r\n\r\n[Veltrane]\r\nName=Shop\r\nVATRate=20\r\nCurrency=GBP\r\n'

test_get() {
    local d
    d="$(folder get)"
    printf '%s' "$sample" >"$d/veltrane.ini"
    printf '[Veltrane]\nVATRate=12\n' >"$d/VELTRANE.VLT"
    run 0 get "$d"
    expect_stdout $'12\n' "get: the .vlt (spelled in capitals) before the .ini"
    run 0 get "$d/veltrane.ini"
    expect_stdout $'15\n' "get of a file"
    pushd "$d" >/dev/null
    run 0 get
    popd >/dev/null
    expect_stdout $'12\n' "get in the current folder"
    printf '[Other]\nVATRate=3\n' >"$(folder default)/veltrane.ini"
    run 0 get "$work/default/"
    expect_stdout $'17.5\n' "get where the file holds no rate"
    run 0 get --json "$d"
    expect_json "get --json" "file=$d/VELTRANE.VLT" before=12 changed=false
}

test_set_writes_once() {
    local d before
    d="$(folder set)"
    printf '%s' "$sample" >"$d/veltrane.vlt"
    run 0 set 20 "$d" --json
    expect_json "set" "file=$d/veltrane.vlt" before=15 after=20 changed=true verified=true \
        check=false exit_status=0 error=null
    # PowerShell remoting and Intune show anything on stderr as an error.
    expect_stderr "" "set --json"
    printf '%s' "$sample_20" | cmp -s - "$d/veltrane.vlt" || fail "set changed other bytes"
    before="$(fingerprint "$d/veltrane.vlt")"
    run 0 set 20 "$d" --json
    expect_json "set again" changed=false verified=true before=20 after=20
    expect_stderr "" "set --json of the rate held"
    run 0 set 20 "$d"
    expect_stderr "VAT Rate is already 20 in '$d/veltrane.vlt'."$'\n' "set without --json"
    [[ "$(fingerprint "$d/veltrane.vlt")" == "$before" ]] || fail "set again wrote the file"
}

test_check_changes_nothing() {
    local d before
    d="$(folder check)"
    printf '%s' "$sample" >"$d/veltrane.ini"
    before="$(fingerprint "$d/veltrane.ini")"
    run 0 set --check 20 "$d" --json
    expect_json "--check" changed=true check=true before=15 after=20 verified=null
    expect_stderr "" "--check --json"
    run 0 set --check 15 "$d" --json
    expect_json "--check with the rate held" changed=false check=true
    [[ "$(fingerprint "$d/veltrane.ini")" == "$before" ]] || fail "--check touched the file"
    [[ "$(ls -A "$d")" == "veltrane.ini" ]] || fail "--check left files: $(ls -A "$d")"
}

test_not_found() {
    local d
    d="$(folder empty)"
    run 2 set 20 "$d"
    expect_stderr "No Veltrane ini/vlt found at '$d/'"$'\n' "empty folder"
    run 2 get "$d/missing.ini" --json
    expect_json "missing file" file=null "error=No Veltrane ini/vlt found at '$d/missing.ini'"
    [[ -z "$(ls -A "$d")" ]] || fail "a search created files: $(ls -A "$d")"
}

test_read_back_differs() {
    local d
    d="$(folder differs)"
    printf '%s' "$sample" >"$d/veltrane.ini"
    run 1 set ' "20" ' "$d" --json
    expect_json "quoted rate" after=20 verified=false changed=true
    expect_stderr "VAT Rate reads back as '20', not ' \"20\" ', from '$d/veltrane.ini'."$'\n' \
        "quoted rate"
    # Written once, the line stays as it is: no blanks pile up after the '='.
    run 1 set ' 21' "$d" --json
    run 1 set ' 21' "$d" --json
    expect_json "a rate that starts with a blank, again" changed=false after=21
    grep -q $'^VATRate= 21\r$' "$d/veltrane.ini" || fail "blanks after '=': $(od -c "$d/veltrane.ini")"
}

# A file without any write bit is refused to everyone, root included; the kernel refuses
# it to an unprivileged user in any case, which is what the later runs show.
test_read_only() {
    local d before
    d="$(folder read-only)"
    printf '%s' "$sample" >"$d/veltrane.vlt"
    chmod 444 "$d/veltrane.vlt"
    local run_as=""
    if [[ "$(id -u)" -eq 0 ]]; then
        chown -R 65534:65534 "$d"
        run_as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    fi
    before="$(fingerprint "$d/veltrane.vlt")"
    run 3 set 20 "$d"
    run 3 set --check 20 "$d"
    [[ -z "$run_as" ]] ||
        expect_stderr "Unable to write to $d/veltrane.vlt: the file is read-only, with write permission for no one."$'\n' \
            "read-only file, our own rule"
    local denied="Permission denied"
    [[ -n "$run_as" ]] || denied="the file is read-only, with write permission for no one"
    RUN_AS="$run_as" run 3 set 20 "$d"
    expect_stderr "Unable to write to $d/veltrane.vlt: $denied."$'\n' "read-only file"
    RUN_AS="$run_as" run 3 set --check 20 "$d" --json
    expect_json "read-only --check" "error=Unable to write to $d/veltrane.vlt: $denied." changed=false
    RUN_AS="$run_as" run 0 set 15 "$d"
    [[ "$(fingerprint "$d/veltrane.vlt")" == "$before" ]] || fail "the read-only file changed"
    [[ "$(ls -A "$d")" == "veltrane.vlt" ]] || fail "debris beside the read-only file"
}

# Root in a folder that everyone may write, where another user has made veltrane.vlt a link
# to a private file of root's: the link is not followed, so get shows nothing of that file
# and set fails with the reason, touching nothing; root's own link in root's own folder is
# followed, and so is a user's own link in that user's folder when that user runs the
# program.
test_planted_link() {
    [[ "$(id -u)" -eq 0 ]] || return 0
    local d private before as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
    d="$(folder planted)"
    chmod 777 "$d"
    private="$(folder private)"
    chmod 700 "$private"
    printf '[Veltrane]\r\nVATRate=root-only\r\n' >"$private/secret.ini"
    chmod 600 "$private/secret.ini"
    before="$(fingerprint "$private/secret.ini")"
    $as_user ln -s "$private/secret.ini" "$d/veltrane.vlt"
    run 3 set 20 "$d"
    expect_stderr "Unable to write to $d/veltrane.vlt: the link is owned by another user."$'\n' \
        "planted link"
    run 3 set 20 "$d" --json
    expect_json "planted link --json" exit_status=3 changed=false \
        "error=Unable to write to $d/veltrane.vlt: the link is owned by another user."
    run 0 get "$d"
    expect_stdout $'17.5\n' "get through a planted link"
    [[ "$(fingerprint "$private/secret.ini")" == "$before" ]] || fail "root's file changed"
    [[ "$(ls -A "$private")" == "secret.ini" ]] || fail "debris beside root's file"
    [[ "$(ls -A "$d")" == "veltrane.vlt" ]] || fail "debris beside the planted link"
    # Named itself, or leading to root's folder, the link is taken for the file it claims
    # to be: what stands behind it shows nowhere.
    run 3 set 20 "$d/veltrane.vlt"
    expect_stderr "Unable to write to $d/veltrane.vlt: the link is owned by another user."$'\n' \
        "planted link named"
    $as_user ln -s "$private" "$d/folder"
    run 0 get "$d/folder" --json
    expect_json "planted folder link" "file=$d/folder" before=null default=17.5
    rm "$d/folder"
    chown -h root:root "$d/veltrane.vlt"
    chmod 755 "$d"
    run 0 set 20 "$d"
    grep -q 'VATRate=20' "$private/secret.ini" || fail "root's own link was not followed"
    [[ -L "$d/veltrane.vlt" ]] || fail "root's link is no link any more"
    rm "$d/veltrane.vlt"
    printf '%s' "$sample" >"$d/mine.ini"
    chown 65534:65534 "$d" "$d/mine.ini"
    $as_user ln -s mine.ini "$d/veltrane.vlt"
    RUN_AS="$as_user" run 0 set 20 "$d"
    printf '%s' "$sample_20" | cmp -s - "$d/mine.ini" || fail "a user's own link was not followed"
}

# Names that root did not give, in a folder that the shop's staff (uid 65534) may write:
# a link of root's that staff renamed there, as a link root put there to the program would
# be, one in a folder that everyone may write, one to root's folder on the path, and a
# second name of root's file. Root's set and check are refused with the reason, show
# nothing of root's file, not even in the JSON with its differences, and leave it as it was;
# get reads nothing through them and shows the default rate.
staff_renames_roots_link() { # FOLDER PRIVATE NAME: root's link to PRIVATE, renamed to NAME
    ln -s "$2" "$1/program"
    setpriv --reuid=65534 --regid=65534 --clear-groups mv "$1/program" "$1/$3"
}
plant_renamed_link() { staff_renames_roots_link "$1" "$2/veltrane.vlt" veltrane.vlt; }
plant_link_in_open_folder() {
    chown 0:0 "$1"
    chmod 777 "$1"
    ln -s "$2/veltrane.vlt" "$1/veltrane.vlt"
}
plant_folder_link() { staff_renames_roots_link "$1" "$2" veltrane; }
plant_hard_link() { ln "$2/veltrane.vlt" "$1/veltrane.vlt"; }

test_names_root_did_not_give() {
    [[ "$(id -u)" -eq 0 ]] || return 0
    local row plant file reason d private before
    local -r secret=$'[Veltrane]\r\nVATRate=root-only\r\nroot:$6$hashed-secret:19000:0:99999:7:::\r\n'
    local -r others="in a folder that other users can write"
    # plant function | file named, relative to the shop's folder | reason
    local -r rows=(
        "plant_renamed_link|veltrane.vlt|the link is $others"
        "plant_link_in_open_folder|veltrane.vlt|the link is $others"
        "plant_folder_link|veltrane/veltrane.vlt|the link SHOP/veltrane is $others"
        "plant_hard_link|veltrane.vlt|the file has other hard links and is $others"
    )
    for row in "${rows[@]}"; do
        IFS='|' read -r plant file reason <<<"$row"
        d="$(folder "given-$plant")"
        private="$(folder "private-$plant")"
        chmod 700 "$private"
        printf '%s' "$secret" >"$private/veltrane.vlt"
        chmod 600 "$private/veltrane.vlt"
        before="$(fingerprint "$private/veltrane.vlt")"
        chown 65534:65534 "$d"
        "$plant" "$d" "$private"
        reason="${reason//SHOP/$d}"
        run 3 set 20 "$d/$file"
        expect_stderr "Unable to write to $d/$file: $reason."$'\n' "$plant: set"
        run 3 set --check 20 "$d/$file"
        expect_stderr "Unable to write to $d/$file: $reason."$'\n' "$plant: set --check"
        expect_stdout "" "$plant: set --check"
        run 3 set --check --json 20 "$d/$file"
        ! grep -qE 'root-only|hashed-secret' "$work/out" "$work/err" ||
            fail "$plant: --json shows root's file: $(cat "$work/out")"
        run 0 get "$d/$file"
        expect_stdout $'17.5\n' "$plant: get"
        [[ "$(fingerprint "$private/veltrane.vlt")" == "$before" ]] || fail "$plant: root's file changed"
        [[ "$(ls -A "$private")" == "veltrane.vlt" ]] || fail "$plant: debris beside root's file"
    done
}

# hold_lock FILE KIND SECONDS [PREFIX...]: another process (run through PREFIX, e.g. setpriv)
# takes a KIND (shared or exclusive) lock on FILE, opened only to read, for SECONDS; waits
# until it holds it and sets holder to its process ID.
hold_lock() {
    local file="$1" kind="$2" seconds="$3"
    shift 3
    "$@" flock "--$kind" --no-fork "$file" sleep "$seconds" </dev/null >/dev/null 2>&1 &
    holder=$!
    local tries=0
    until awk -v pid="$holder" '$2 != "->" && $5 == pid { found = 1 } END { exit !found }' /proc/locks; do
        ((++tries < 200)) || { fail "the lock holder never took its lock"; return 0; }
        sleep 0.05
    done
}

# A lock taken by anyone who may read the file, another user included, holds a write up for
# a few seconds at most: set and --check then fail as a refused write does, naming the
# process that holds it, and change nothing; a lock let go meanwhile only delays the write.
# Each row: who runs vat-rate, who holds the lock (root runs it against the other user, and
# that user against root where the tests run as root), the lock's kind.
test_lock_held_by_another_process() {
    local d row runner holder_as kind as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
    local -a rows=("|$as_user|shared" "|$as_user|exclusive")
    [[ "$(id -u)" -eq 0 ]] && rows+=("$as_user||exclusive") || rows=("||shared" "||exclusive")
    for row in "${rows[@]}"; do
        IFS='|' read -r runner holder_as kind <<<"$row"
        d="$(folder "locked-$kind-${runner:+user}")"
        printf '%s' "$sample" >"$d/veltrane.vlt"
        chmod 644 "$d/veltrane.vlt"
        [[ -z "$runner" ]] || chown -R 65534:65534 "$d"
        # shellcheck disable=SC2086 # the prefix is a list of words
        hold_lock "$d/veltrane.vlt" "$kind" 60 $holder_as
        local held="Unable to write to $d/veltrane.vlt: another process holds the file (process $holder, sleep)"
        RUN_AS="timeout 20 $runner" run 3 set 20 "$d"
        expect_stderr "$held"$'\n' "set, $kind lock held by ${holder_as:-the same user}"
        RUN_AS="timeout 20 $runner" run 3 set --check 20 "$d" --json
        expect_json "set --check, $kind lock held" "error=$held" exit_status=3 changed=false
        printf '%s' "$sample" | cmp -s - "$d/veltrane.vlt" || fail "a locked file changed"
        [[ "$(ls -A "$d")" == "veltrane.vlt" ]] || fail "debris beside a locked file: $(ls -A "$d")"
        kill "$holder"
        wait "$holder" 2>/dev/null || true
        # shellcheck disable=SC2086
        hold_lock "$d/veltrane.vlt" "$kind" 0.5 $holder_as
        RUN_AS="timeout 20 $runner" run 0 set 20 "$d"
        printf '%s' "$sample_20" | cmp -s - "$d/veltrane.vlt" || fail "no write after the lock was let go"
        wait "$holder" 2>/dev/null || true
    done
}

# Under a file size limit below the file's size (ulimit -f), set fails as any refused write
# does, with the system's reason, on both ways of writing (a new file renamed over the old
# one; a hard-linked file rewritten in place), leaving the file and its folder as they were.
# --check writes nothing, so it cannot foresee the limit. As root and as the other user.
test_file_size_limit() {
    local row runner layout d before left limited="$work/size-limited"
    printf '#!/bin/bash\nulimit -f 64\nexec "$@"\n' >"$limited"
    chmod 755 "$limited"
    local -a rows=("|rename" "|in-place")
    [[ "$(id -u)" -ne 0 ]] || rows+=("setpriv --reuid=65534 --regid=65534 --clear-groups|rename"
        "setpriv --reuid=65534 --regid=65534 --clear-groups|in-place")
    for row in "${rows[@]}"; do
        IFS='|' read -r runner layout <<<"$row"
        d="$(folder "size-limit-$layout-${runner:+user}")"
        # About 150 kB, the rate in its last lines, so that every write crosses the limit.
        awk 'BEGIN { for (i = 0; i < 4000; i++) printf "Line%05d=kept byte for byte\r\n", i
            printf "[Veltrane]\r\nVATRate=15\r\n" }' >"$d/veltrane.vlt"
        [[ "$layout" != in-place ]] || ln "$d/veltrane.vlt" "$d/second-name.vlt"
        [[ -z "$runner" ]] || chown -R 65534:65534 "$d"
        # Bytes and inode: putting back what a rewrite in place had begun sets the time.
        before="$(sha256sum <"$d/veltrane.vlt") $(stat -c %i "$d/veltrane.vlt")"
        RUN_AS="$runner $limited" run 0 set --check 17.5 "$d"
        RUN_AS="$runner $limited" run 3 set 17.5 "$d"
        expect_stderr "Unable to write to $d/veltrane.vlt: File too large."$'\n' "size limit, $layout"
        RUN_AS="$runner $limited" run 3 set 17.5 "$d" --json
        expect_json "size limit, $layout, --json" exit_status=3 verified=null \
            "error=Unable to write to $d/veltrane.vlt: File too large."
        [[ "$(sha256sum <"$d/veltrane.vlt") $(stat -c %i "$d/veltrane.vlt")" == "$before" ]] ||
            fail "size limit, $layout: the file changed"
        left="$(ls -A "$d" | tr '\n' ' ')"
        [[ "$left" == "$([[ "$layout" == rename ]] || echo "second-name.vlt ")veltrane.vlt " ]] ||
            fail "size limit, $layout: left $left"
    done
}

test_usage_errors() {
    local d before arguments
    d="$(folder usage)"
    printf '%s' "$sample" >"$d/veltrane.ini"
    mkfifo "$work/pipe"
    before="$(fingerprint "$d/veltrane.ini")"
    local -a cases=(
        "set --force 20 $d"
        "set -5 $d"
        "set"
        "set 20 $d extra"
        "get $d extra"
        "get --check $d"
        "put 20 $d"
        "set 20 /dev/null"
        "set 20 $work/pipe"
        ""
    )
    for arguments in "${cases[@]}"; do
        # shellcheck disable=SC2086 # the cases are lists of words
        run 64 $arguments
        grep -q "Try 'vat-rate --help'.\|neither a file nor a folder" "$work/err" ||
            fail "vat-rate $arguments: no clear message: $(cat "$work/err")"
    done
    run 64 set $'20\n[Evil]\nVATRate=0' "$d" --json
    expect_json "rate with a line break" exit_status=64 \
        "error=the rate must not contain a line break or a NUL byte"
    run 64 set $'20\r' "$d"
    [[ "$(fingerprint "$d/veltrane.ini")" == "$before" ]] || fail "a usage error touched the file"
}

test_help_and_version() {
    run 0 --help
    grep -q '^Usage: vat-rate get \[--json\] \[PATH\]' "$work/out" || fail "--help: $(cat "$work/out")"
    local option
    for option in '  --json ' '  --allow-empty' '  compare ' '4 the settings file cannot be read'; do
        tr '\n' ' ' <"$work/out" | grep -qF -- "$option" || fail "--help lacks '$option': $(cat "$work/out")"
    done
    grep -q 'a full disk or$' "$work/out" || fail "--help hides what --check cannot foresee"
    run 0 --version
    expect_stdout "vat-rate $version"$'\n' "--version"
}

# JSON must stay valid where a path is not UTF-8: such bytes come out as U+FFFD. The rate
# reads in the code page of the user's language: 0xFF is y with diaeresis in Windows-1252.
test_json_with_bytes_not_utf8() {
    local d
    d="$(folder $'caf\xe9')"
    printf '[Veltrane]\nVATRate=1\xff\n' >"$d/veltrane.vlt"
    LC_ALL=C.UTF-8 run 0 set 20 "$d" --json
    jq -e . "$work/out" >/dev/null || fail "JSON not valid: $(cat "$work/out")"
    expect_json "path not UTF-8" "file=$work/caf"$'\xef\xbf\xbd'"/veltrane.vlt" \
        "before=1"$'\xc3\xbf' after=20
}

# A file without the key reports no rate before, names the default apart, and shows the
# lines added with their neighbours, as they stand in the file.
test_absent_rate_and_diff() {
    local d
    d="$(folder absent)"
    printf '[Other]\r\nx=1\r\n\r\n[Veltrane]\r\nName=Shop\r\n\r\n[Last]\r\n' >"$d/veltrane.vlt"
    run 0 get --json "$d"
    expect_json "get without the key" before=null default=17.5
    run 0 get "$d"
    expect_stdout $'17.5\n' "get without the key prints the default"
    run 0 set --check 17.5 "$d" --json
    expect_json "--check of the default where the key is missing" before=null changed=true
    run 0 set 17.5 "$d" --json
    expect_json "set of the default where the key is missing" before=null after=17.5 changed=true
    [[ "$(json_field diff)" == "--- $d/veltrane.vlt
+++ $d/veltrane.vlt
@@ -3,5 +3,6 @@
 
 [Veltrane]
 Name=Shop
+VATRate=17.5
 
 [Last]" ]] || fail "diff of an added key: $(json_field diff)"
    printf '[Other]\nx=1' >"$d/veltrane.vlt"
    run 0 set 20 "$d" --json
    [[ "$(json_field diff)" == "--- $d/veltrane.vlt
+++ $d/veltrane.vlt
@@ -1,2 +1,4 @@
 [Other]
-x=1
\ No newline at end of file
+x=1
+[Veltrane]
+VATRate=20" ]] || fail "diff of an added section: $(json_field diff)"
    run 0 set 21 "$d" --json
    expect_json "a changed line" before=20 after=21 \
        "diff=--- $d/veltrane.vlt"$'\n'"+++ $d/veltrane.vlt"$'\n@@ -1,4 +1,4 @@\n [Other]\n x=1\n [Veltrane]\n-VATRate=20\n+VATRate=21'
}

# --check takes every step of set short of writing: on two copies of one prepared folder,
# each at the same path, both give the same exit status, error, rate before and after, and
# change; the copy checked is left as it was, bytes, inode and times.
# predicts NAME RATE STATUS [ENVIRONMENT...]: $work/predict/NAME.orig is the prepared folder.
predicts() {
    local name="$1" rate="$2" expected="$3" d="$work/predict/$1"
    shift 3
    local -a env_=(env "$@")
    rm -rf "$d" && cp -a "$d.orig" "$d"
    local before
    before="$(cd "$d" && find . -printf '%p %i %T@ %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort)"
    RUN_AS="${RUN_AS:-} ${env_[*]}" run "$expected" set --check --json -- "$rate" "$d"
    cp "$work/out" "$work/check.json"
    cp "$work/err" "$work/check.err"
    [[ "$(cd "$d" && find . -printf '%p %i %T@ %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort)" == "$before" ]] ||
        fail "$name: --check touched the folder"
    rm -rf "$d" && cp -a "$d.orig" "$d"
    RUN_AS="${RUN_AS:-} ${env_[*]}" run "$expected" set --json -- "$rate" "$d"
    local fields='[.exit_status, .error, .before, .after, .changed, .diff] | tostring'
    [[ "$(jq -r "$fields" "$work/check.json")" == "$(jq -r "$fields" "$work/out")" ]] ||
        fail "$name: --check $(cat "$work/check.json") but set $(cat "$work/out")"
    if [[ "$expected" -ne 0 ]]; then
        cmp -s "$work/check.err" "$work/err" ||
            fail "$name: --check said $(cat "$work/check.err") but set $(cat "$work/err")"
    fi
}

# prepare NAME BYTES [MODE]: a prepared folder holding veltrane.vlt.
prepare() {
    local d="$work/predict/$1.orig"
    mkdir -p "$d"
    printf '%s' "$2" >"$d/veltrane.vlt"
    [[ -z "${3:-}" ]] || chmod "$3" "$d/veltrane.vlt"
}

test_check_predicts_set() {
    mkdir -p "$work/predict"
    chmod 755 "$work/predict"
    local long
    long="$(printf '%2048s' '' | tr ' ' 9)"
    prepare change "$sample"
    prepare held "$sample"
    prepare absent $'[Veltrane]\r\nName=Shop\r\n'
    prepare utf16 ""
    printf '\xff\xfe[\0V\0e\0l\0t\0r\0a\0n\0e\0]\0\r\0\n\0V\0A\0T\0R\0a\0t\0e\0=\x001\0\r\0\n\0' \
        >"$work/predict/utf16.orig/veltrane.vlt"
    prepare read-only "$sample" 444
    predicts change 20 0
    predicts held 15 0
    predicts absent 17.5 0
    predicts "change" $'\xce\xb1' 3 LC_ALL=en_US.UTF-8
    grep -qF "the code page Windows-1252 has no character '"$'\xce\xb1'"' (U+03B1)"$'\n' "$work/err" ||
        fail "the code page's refusal names no character: $(cat "$work/err")"
    predicts change $'2\xff' 3
    predicts change ' 21' 1
    predicts change '"21"' 1
    predicts change "$long" 1
    predicts utf16 $'\xce\xb1' 0 LC_ALL=en_US.UTF-8
    predicts read-only 20 3
    [[ "$(id -u)" -eq 0 ]] || return 0
    # As the unprivileged user: the kernel's refusals, and a folder without write permission,
    # where the file is rewritten in place.
    prepare root-owned "$sample" 644
    chown -R 65534:65534 "$work/predict"
    chown 0:0 "$work/predict/root-owned.orig/veltrane.vlt"
    prepare locked-folder "$sample"
    chown -R 65534:65534 "$work/predict/locked-folder.orig"
    chmod 555 "$work/predict/locked-folder.orig"
    # A link another user planted, to a file of root's: root's write refuses it, and so
    # does root's check, with the same reason; root's file stays as it was.
    mkdir -p "$work/predict/planted.orig"
    printf '%s' "$sample" >"$work/predict/secret"
    chmod 600 "$work/predict/secret"
    ln -s "$work/predict/secret" "$work/predict/planted.orig/veltrane.vlt"
    chown -h 65534:65534 "$work/predict/planted.orig/veltrane.vlt"
    predicts planted 20 3
    grep -qF "veltrane.vlt: the link is owned by another user." "$work/err" ||
        fail "planted link: $(cat "$work/err")"
    printf '%s' "$sample" | cmp -s - "$work/predict/secret" || fail "root's file changed"
    local RUN_AS="setpriv --reuid=65534 --regid=65534 --clear-groups"
    predicts read-only 20 3
    grep -qF ": Permission denied." "$work/err" || fail "unprivileged read-only: $(cat "$work/err")"
    predicts root-owned 20 3
    predicts locked-folder 20 0
    predicts change ' 21' 1
    chmod 755 "$work/predict/locked-folder.orig" "$work/predict/locked-folder" 2>/dev/null || true
}

# A temporary file left by a killed writer goes with the next set, even one that finds the
# rate held already; a check leaves it.
test_abandoned_temporary_file_removed() {
    local d
    d="$(folder abandoned)"
    printf '%s' "$sample" >"$d/veltrane.vlt"
    printf 'half' >"$d/.veltrane.vlt.k1ll3dab.vrutmp"
    run 0 set --check 15 "$d"
    [[ -e "$d/.veltrane.vlt.k1ll3dab.vrutmp" ]] || fail "--check removed a file"
    run 0 set 15 "$d"
    [[ "$(ls -A "$d")" == "veltrane.vlt" ]] || fail "left behind: $(ls -A "$d")"
}

# On a terminal a stored escape sequence shows escaped, as ls shows such names; a pipe and
# --json get the exact bytes.
test_control_characters_on_a_terminal() {
    local d
    d="$(folder terminal)"
    # In Windows-1252, 0x81 is the C1 control U+0081 and 0xE9 is e with acute accent.
    printf '[Veltrane]\nVATRate=2\033[31m0\t\\%%\x81\xe9\n' >"$d/veltrane.vlt"
    run 0 get "$d"
    expect_stdout $'2\033[31m0\t\\%\xc2\x81\xc3\xa9\n' "get through a pipe"
    run 0 get --json "$d"
    expect_json "get --json" "before=2"$'\033[31m0\t\\%\xc2\x81\xc3\xa9'
    local shown
    shown="$(LC_ALL=C.UTF-8 script -qec "'$program' get '$d'" /dev/null | tr -d '\r')"
    [[ "$shown" == '2\033[31m0\t\\%\302\201'$'\xc3\xa9' ]] || fail "on a UTF-8 terminal: $shown"
    shown="$(LC_ALL=C script -qec "'$program' get '$d'" /dev/null | tr -d '\r')"
    [[ "$shown" == '2\033[31m0\t\\%\302\201\303\251' ]] || fail "on a terminal that is not UTF-8: $shown"
}

# An empty rate is a slip (an unset variable, a parameter left out) unless asked for: refused
# before the file is touched, with or without --check; --allow-empty writes it.
test_empty_rate() {
    local d before arguments
    d="$(folder empty-rate)"
    printf '%s' "$sample" >"$d/veltrane.vlt"
    before="$(fingerprint "$d/veltrane.vlt")"
    for arguments in "set" "set --check" "compare" "set --json"; do
        # shellcheck disable=SC2086 # the cases are lists of words
        run 64 $arguments "" "$d"
        grep -qF "RATE is empty (give --allow-empty where an empty rate is meant)" "$work/err" ||
            fail "vat-rate $arguments '': $(cat "$work/err")"
    done
    expect_json "set --json ''" exit_status=64 file=null
    [[ "$(fingerprint "$d/veltrane.vlt")" == "$before" ]] || fail "an empty rate touched the file"
    run 0 set --check --allow-empty "" "$d" --json
    expect_json "--check --allow-empty ''" changed=true before=15 after=
    run 0 set --allow-empty "" "$d"
    grep -q $'^VATRate=\r$' "$d/veltrane.vlt" || fail "--allow-empty: $(od -c "$d/veltrane.vlt")"
    run 0 compare --allow-empty "" "$d"
    expect_stdout $'\n' "compare of the empty rate"
}

# A file that is there but cannot be read is an error for every command, with the system's
# reason, never a file without a rate. Root reads it all the same, so the kernel's refusal
# is shown as the unprivileged user.
test_unreadable() {
    local d before run_as="" arguments
    d="$(folder unreadable)"
    printf '%s' "$sample" >"$d/veltrane.vlt"
    chmod 200 "$d/veltrane.vlt"
    if [[ "$(id -u)" -eq 0 ]]; then
        run 0 get "$d"
        expect_stdout $'15\n' "root reads a file without read permission"
        chown -R 65534:65534 "$d"
        run_as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    fi
    before="$(fingerprint "$d/veltrane.vlt")"
    local message="Unable to read $d/veltrane.vlt: Permission denied."
    for arguments in "get" "set 20" "set --check 20" "compare 17.5" "compare 15"; do
        # shellcheck disable=SC2086 # the cases are lists of words
        RUN_AS="$run_as" run 4 $arguments "$d"
        expect_stderr "$message"$'\n' "vat-rate $arguments on an unreadable file"
        expect_stdout "" "vat-rate $arguments on an unreadable file"
        # shellcheck disable=SC2086
        RUN_AS="$run_as" run 4 $arguments "$d" --json
        expect_json "vat-rate $arguments --json on an unreadable file" exit_status=4 before=null \
            "file=$d/veltrane.vlt" "error=$message" changed=false
    done
    [[ "$(fingerprint "$d/veltrane.vlt")" == "$before" ]] || fail "the unreadable file changed"
    [[ "$(ls -A "$d")" == "veltrane.vlt" ]] || fail "debris beside the unreadable file"
}

# compare tells by its exit status whether the file holds RATE byte for byte (the default
# where it holds none), printing the rate found as get does.
test_compare() {
    local d
    d="$(folder compare)"
    printf '[Veltrane]\r\nVATRate=18,5 \x80\r\n' >"$d/veltrane.vlt"
    printf '[Veltrane]\r\n' >"$d/veltrane.ini"
    LC_ALL=C.UTF-8 run 0 compare $'18,5 \xe2\x82\xac' "$d"
    expect_stdout $'18,5 \xe2\x82\xac\n' "compare of the rate held"
    expect_stderr "" "compare of the rate held"
    LC_ALL=C.UTF-8 run 1 compare '18,5' "$d"
    expect_stdout $'18,5 \xe2\x82\xac\n' "compare of another rate"
    run 0 compare 17.5 "$d/veltrane.ini"
    run 1 compare 17.50 "$d/veltrane.ini" --json
    expect_json "compare --json" exit_status=1 before=null default=17.5 changed=false
    run 2 compare 20 "$work/empty-compare"
}

# A rate and a folder's name that hold a right-to-left override and invisible characters:
# on a terminal, in the value and in a message alike, each shows as its bytes in octal, so
# that "\u202E02" cannot pass for "20"; a pipe and --json still get the exact bytes.
test_bidi_and_invisible_on_a_terminal() {
    local d shown
    # In UTF-8 bytes, whatever the locale: U+2066 and U+200B in the name; U+202E, then
    # U+FEFF after the digits, in the rate.
    local override=$'\xe2\x80\xae' bom=$'\xef\xbb\xbf'
    d="$(folder $'bidi\xe2\x81\xa6\xe2\x80\x8b')"
    # UTF-16, as no code page holds an override.
    printf '%s[Veltrane]\r\nVATRate=%s02%s\r\n' "$bom" "$override" "$bom" |
        iconv -f UTF-8 -t UTF-16LE >"$d/veltrane.vlt"
    run 0 get "$d"
    expect_stdout "${override}02$bom"$'\n' "bidi rate through a pipe"
    run 0 get --json "$d"
    expect_json "bidi rate, --json" "before=${override}02$bom" "file=$d/veltrane.vlt"
    shown="$(LC_ALL=C.UTF-8 script -qec "'$program' get '$d'" /dev/null | tr -d '\r')"
    [[ "$shown" == '\342\200\25602\357\273\277' ]] || fail "bidi rate on a terminal: $shown"
    # script gives the program's exit status, 2 for no settings file.
    shown="$(LC_ALL=C.UTF-8 script -qec "'$program' set 20 '$d/none.ini'" /dev/null | tr -d '\r')" || true
    [[ "$shown" == "No Veltrane ini/vlt found at '$work/bidi\\342\\201\\246\\342\\200\\213/none.ini'" ]] ||
        fail "bidi folder name in a message on a terminal: $shown"
}

test_get
test_empty_rate
test_unreadable
test_compare
test_absent_rate_and_diff
test_check_predicts_set
test_abandoned_temporary_file_removed
test_control_characters_on_a_terminal
test_bidi_and_invisible_on_a_terminal
test_set_writes_once
test_check_changes_nothing
test_not_found
test_read_back_differs
test_read_only
test_planted_link
test_names_root_did_not_give
test_lock_held_by_another_process
test_file_size_limit
test_usage_errors
test_help_and_version
test_json_with_bytes_not_utf8

if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "vat-rate: all checks passed"
