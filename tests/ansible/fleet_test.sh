#!/usr/bin/env bash
# The collection veltrane.vat_rate, built and installed from its tarball, on a fleet of
# hosts on this machine, each with the settings file Veltrane meets in the field, through
# ansible-playbook and the real vat-rate: check mode, a first run and a second run, each
# host's bytes compared with the file Windows' own writing gives. Then the rate given as
# a number, directly and behind variables. Prints a table of the cases and the figures, and
# fails where any host or byte is not as expected.
# Usage: fleet_test.sh VAT-RATE
set -euo pipefail
for tool in ansible-playbook ansible-galaxy jq iconv; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (Debian packages ansible-core, jq, libc-bin)"
        exit 77
    fi
done
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-fleet-XXXXXX")"
mount_point=""
lock_holder=""
cleanup() {
    if [[ -n "$lock_holder" ]]; then kill "$lock_holder" 2>/dev/null || true; fi
    if [[ -n "$mount_point" ]]; then umount "$mount_point" || true; fi
    [[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"
}
trap cleanup EXIT
# shellcheck source=tests/ansible/fleet_lib.sh
source "$repo/tests/ansible/fleet_lib.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
expect() { [[ "$1" == "$2" ]] || fail "$3: got '$1', expected '$2'"; }
# expect_prefix TEXT PREFIX WHAT: the reason may follow the message.
expect_prefix() { [[ "$1" == "$2"* ]] || fail "$3: got '$1', expected it to start with '$2'"; }

declare -A outcome=() # host: changed, ok or failed, as the first run must give
hosts=()              # in the order of the table

# field NAME FILE OUTCOME BYTES-BEFORE BYTES-EXPECTED-AFTER: a host whose folder holds FILE.
field() {
    mkdir -p "$work/hosts/$1" "$work/expected/$1"
    printf '%s' "$4" >"$work/hosts/$1/$2"
    printf '%s' "$5" >"$work/expected/$1/$2"
    fleet_host "$1" "$work/hosts/$1"
    outcome[$1]="$3"
    hosts+=("$1")
}
# utf16 TEXT: TEXT as a UTF-16LE file with its byte-order mark, on standard output.
utf16() {
    printf '\xff\xfe'
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE
}
# big RATE: a settings file of about 5 MB, its Veltrane section last, on standard output.
big() {
    awk -v rate="$1" 'BEGIN {
        printf "[Items]\r\n"
        for (i = 1; i <= 96200; i++) printf "Item%06d=a line of stock text, kept byte for byte\r\n", i
        printf "[Veltrane]\r\nVATRate=%s\r\n", rate
    }'
}

readonly crlf=$'[Veltrane]\r\nName=Shop\r\nVATRate=15\r\nCurrency=GBP\r\n'
# Each line: the file in the field, and what Windows' own writing of VATRate=20 leaves.
make_fleet() {
    field crlf veltrane.vlt changed "$crlf" "${crlf/VATRate=15/VATRate=20}"
    field lf veltrane.ini changed $'[Veltrane]\nName=Shop\nVATRate=15\n' \
        $'[Veltrane]\nName=Shop\nVATRate=20\n'
    field blanks veltrane.ini changed $'[Veltrane]\r\nVATRate \t=  15 \r\n' \
        $'[Veltrane]\r\nVATRate \t=  20\r\n'
    field letter-case veltrane.ini changed $'; till 2\n[VELTRANE]\nvatrate=17.5\n' \
        $'; till 2\n[VELTRANE]\nvatrate=20\n'
    field capitals VELTRANE.VLT changed "$crlf" "${crlf/VATRate=15/VATRate=20}"
    field spaced-section veltrane.ini changed $'[ Veltrane ]\r\nVATRate=15\r\n' \
        $'[ Veltrane ]\r\nVATRate=20\r\n'
    field missing-key veltrane.ini changed $'[Veltrane]\r\nName=Shop\r\n\r\n[Till]\r\nVATRate=5\r\n' \
        $'[Veltrane]\r\nName=Shop\r\nVATRate=20\r\n\r\n[Till]\r\nVATRate=5\r\n'
    field missing-section veltrane.ini changed $'[Till]\r\nVATRate=5\r\n' \
        $'[Till]\r\nVATRate=5\r\n[Veltrane]\r\nVATRate=20\r\n'
    # Only the first copy of a section is read, and in it the first key.
    field duplicate-sections veltrane.ini changed \
        $'[Veltrane]\r\nName=A\r\n[Till]\r\nX=1\r\n[veltrane]\r\nVATRate=15\r\n' \
        $'[Veltrane]\r\nName=A\r\nVATRate=20\r\n[Till]\r\nX=1\r\n[veltrane]\r\nVATRate=15\r\n'
    field duplicate-keys veltrane.ini changed $'[Veltrane]\r\nVATRate=15\r\nVATRate=16\r\n' \
        $'[Veltrane]\r\nVATRate=20\r\nVATRate=16\r\n'
    field quotes veltrane.ini changed $'[Veltrane]\r\nVATRate="15"\r\n' $'[Veltrane]\r\nVATRate=20\r\n'
    field quoted-current veltrane.ini ok $'[Veltrane]\r\nVATRate="20"\r\n' $'[Veltrane]\r\nVATRate="20"\r\n'
    field current veltrane.vlt ok $'[Veltrane]\r\nVATRate=20\r\n' $'[Veltrane]\r\nVATRate=20\r\n'
    # ';' starts a comment line, '#' does not (it is part of a key's name), and there are
    # no comments after a value.
    field comments veltrane.ini changed \
        $'; VATRate=10\r\n[Veltrane]\r\n;VATRate=11\r\n#VATRate=12\r\nVATRate=15 ; was 14\r\n' \
        $'; VATRate=10\r\n[Veltrane]\r\n;VATRate=11\r\n#VATRate=12\r\nVATRate=20\r\n'
    # Windows reads a UTF-8 byte-order mark as bytes of line 1: no header there.
    field utf8-bom veltrane.ini changed $'\xef\xbb\xbf[Veltrane]\r\nVATRate=15\r\n' \
        $'\xef\xbb\xbf[Veltrane]\r\nVATRate=15\r\n[Veltrane]\r\nVATRate=20\r\n'
    # Its bytes hold NULs, which no shell variable can: written straight to the files.
    field utf16le veltrane.vlt changed "" ""
    utf16 $'[Veltrane]\r\nName=Café\r\nVATRate=15\r\n' >"$work/hosts/utf16le/veltrane.vlt"
    utf16 $'[Veltrane]\r\nName=Café\r\nVATRate=20\r\n' >"$work/expected/utf16le/veltrane.vlt"
    field windows-1252 veltrane.ini changed $'[Veltrane]\r\nName=Caf\xe9 \x80\r\nVATRate=15\r\n' \
        $'[Veltrane]\r\nName=Caf\xe9 \x80\r\nVATRate=20\r\n'
    field no-final-line-end veltrane.ini changed $'[Veltrane]\r\nVATRate=15' $'[Veltrane]\r\nVATRate=20'
    field 5-mb veltrane.ini changed "" ""
    big 15 >"$work/hosts/5-mb/veltrane.ini"
    big 20 >"$work/expected/5-mb/veltrane.ini"
    field both-files veltrane.vlt changed "$crlf" "${crlf/VATRate=15/VATRate=20}"
    printf '[Veltrane]\r\nVATRate=16\r\n' | tee "$work/hosts/both-files/veltrane.ini" \
        >"$work/expected/both-files/veltrane.ini"
    field read-only-file veltrane.vlt failed "$crlf" "$crlf"
    chmod 444 "$work/hosts/read-only-file/veltrane.vlt"
    # Windows writes a file in a folder it may not add to, in place; so does vat-rate.
    field read-only-folder veltrane.ini changed "$crlf" "${crlf/VATRate=15/VATRate=20}"
    # Another process, one that may only read the file, holds a lock on it during each run.
    field locked veltrane.vlt failed "$crlf" "$crlf"
    field no-file veltrane.ini failed "" ""
    rm "$work/hosts/no-file/veltrane.ini" "$work/expected/no-file/veltrane.ini"
    if [[ "$(id -u)" -eq 0 ]]; then
        field read-only-mount veltrane.ini failed "$crlf" "$crlf"
    fi
    # A folder that is not there is told apart from a folder without a settings file.
    field no-folder veltrane.ini failed "" ""
    rm -r "$work/hosts/no-folder" "$work/expected/no-folder"
    # The fleet's user may not read this file: its rate is not known, which is not "no rate".
    # (Only as root, who hands the fleet to a user that cannot read it and can still read it
    # back here to compare.)
    if [[ ${#fleet_run_as[@]} -ne 0 ]]; then
        field unreadable veltrane.vlt failed "$crlf" "$crlf"
        chmod 000 "$work/hosts/unreadable/veltrane.vlt"
    fi
    field no-program veltrane.vlt failed "$crlf" "$crlf"
    # A host whose folder was never named fails in Ansible's words, naming the variable.
    echo "no-folder-variable" >>"$work/inventory.ini"
    outcome[no-folder-variable]=failed
    hosts+=(no-folder-variable)
    # Ansible starts the module with the Python the host names, as it does its own modules.
    field own-python veltrane.vlt changed "$crlf" "${crlf/VATRate=15/VATRate=20}"
    printf '#!/bin/sh\ntouch "%s/own-python-used"\nexec /usr/bin/python3 "$@"\n' "$work" >"$work/bin/python"
    chmod 755 "$work/bin/python"
    # Two hosts with the rate in an inventory variable, for the playbook that passes it on:
    # on a host's line, the outer quotes go to the line's split, the inner ones keep it text.
    sed -i -e "s|^lf .*|& new_rate='\"17.50\"'|" -e "s|^crlf .*|& new_rate=17.50|" \
        -e "s|^no-program .*|& vat_rate_program=$work/bin/no-vat-rate|" \
        -e "s|^own-python .*|& ansible_python_interpreter=$work/bin/python|" "$work/inventory.ini"
    fleet_finish_inventory
}

# The read-only folder and mount are made read-only after the fleet's user owns them.
seal_fleet() {
    [[ ${#fleet_run_as[@]} -eq 0 ]] || chown -R 65534:65534 "$work"
    chmod 555 "$work/hosts/read-only-folder"
    [[ -n "${outcome[read-only-mount]:-}" ]] || return 0
    local folder="$work/hosts/read-only-mount"
    mv "$folder/veltrane.ini" "$work/read-only-mount.ini"
    if ! mount -t tmpfs -o size=1m,mode=755 vat-rate-fleet "$folder"; then
        fail "could not mount a file system on $folder"
        return 0
    fi
    mount_point="$folder"
    mv "$work/read-only-mount.ini" "$folder/veltrane.ini"
    chown -R 65534:65534 "$folder"
    mount -o remount,ro "$folder"
}

# run_locked NAME PLAYBOOK OPTIONS...: fleet_playbook while a reader holds the lock on host
# locked's file (long enough that a run which waited for it would write it after all); sets
# lock_message to what the host must then say.
run_locked() {
    local file="$work/hosts/locked/veltrane.vlt" tries=0
    "${fleet_run_as[@]}" flock --shared --no-fork "$file" sleep 200 </dev/null >/dev/null 2>&1 &
    lock_holder=$!
    until grep -q " $lock_holder " /proc/locks; do
        ((++tries < 200)) || { fail "the lock holder never took its lock"; break; }
        sleep 0.05
    done
    fleet_playbook "$@"
    lock_message="Unable to write to $file: another process holds the file (process $lock_holder, sleep)"
    kill "$lock_holder" 2>/dev/null ||
        fail "$1: the lock holder had let go before the run ended, so the run waited for it"
    wait "$lock_holder" 2>/dev/null || true
    lock_holder=""
}

# Every byte, inode and time stamp of every host's files.
snapshot() { (cd "$work/hosts" && find . -printf '%p %i %T@ %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# state_of RUN HOST: changed, ok or failed, as RUN's statistics give it.
state_of() {
    jq -r --arg host "$2" '.stats[$host] | if .failures > 0 or .unreachable > 0 then "failed"
        elif .changed > 0 then "changed" else "ok" end' "$work/$1.json"
}
# result RUN HOST FIELD: a field of the host's result of the role's task.
result() {
    jq -r --arg host "$2" '.plays[0].tasks[] | select(.task.name | endswith("Set the VAT rate"))
        | .hosts[$host] | '"$3"' | tostring' "$work/$1.json"
}
# bytes_of HOST: whether the host's folder holds exactly the expected files.
bytes_of() {
    if [[ ! -e "$work/expected/$1" && ! -e "$work/hosts/$1" ]]; then echo "as expected"; return; fi
    if diff -r "$work/expected/$1" "$work/hosts/$1" >/dev/null 2>&1; then echo "as expected"; else echo "DIFFER"; fi
}
# check_run RUN STATE-OF-A-CHANGED-HOST: every host as the table says, and the playbook's
# exit status 2 (some hosts failed).
check_run() {
    local host want
    [[ "$fleet_status" -eq 2 ]] ||
        fail "$1: ansible-playbook exit status $fleet_status: $(cat "$work/$1.err")"
    for host in "${hosts[@]}"; do
        want="${outcome[$host]}"
        [[ "$want" != changed ]] || want="$2"
        expect "$(state_of "$1" "$host")" "$want" "$1: host $host"
    done
}

readonly set_rate=(veltrane.vat_rate.set_rate -e vat_rate_value=20)
fleet_setup "$1"
make_fleet
seal_fleet

snapshot >"$work/before.txt"
run_locked check "${set_rate[@]}" --check --diff
check_seconds="$fleet_seconds"
check_run check changed
expect "$(result check locked .msg)" "$lock_message" "check mode: a lock held by a reader"
snapshot >"$work/after-check.txt"
cmp -s "$work/before.txt" "$work/after-check.txt" || fail "check mode touched a file"

run_locked first "${set_rate[@]}" --diff
first_seconds="$fleet_seconds"
check_run first changed
expect "$(result first locked .msg)" "$lock_message" "a lock held by a reader"
# (Each line break is kept by the | after it; $(...) would drop a final one.)
# The diff shows the file's own lines: the one changed, or those added, with neighbours.
diff_header() { printf -- '--- %s\n+++ %s\n' "$1" "$1"; }
expect "$(result first crlf '.diff.prepared + "|"')" \
    "$(diff_header "$work/hosts/crlf/veltrane.vlt")"$'\n@@ -1,4 +1,4 @@\n [Veltrane]\n Name=Shop\n-VATRate=15\n+VATRate=20\n Currency=GBP\n|' \
    "first run: diff of crlf"
expect "$(result first missing-key '[.before, .default] | tostring')" '[null,"17.5"]' \
    "first run: a missing key is no rate before"
expect "$(result first missing-key '.diff.prepared + "|"')" \
    "$(diff_header "$work/hosts/missing-key/veltrane.ini")"$'\n@@ -1,5 +1,6 @@\n [Veltrane]\n Name=Shop\n+VATRate=20\n \n [Till]\n VATRate=5\n|' \
    "first run: diff of a missing key"
expect "$(result first missing-section '.diff.prepared + "|"')" \
    "$(diff_header "$work/hosts/missing-section/veltrane.ini")"$'\n@@ -1,2 +1,4 @@\n [Till]\n VATRate=5\n+[Veltrane]\n+VATRate=20\n|' \
    "first run: diff of a missing section"
expect "$(result first capitals .file)" "$work/hosts/capitals/VELTRANE.VLT" "the name on disk"
# The reason follows the window's words: the kernel's for the unprivileged fleet user, the
# program's own rule for root, who may write anything the mode allows no one.
read_only_reason="the file is read-only, with write permission for no one"
[[ ${#fleet_run_as[@]} -eq 0 ]] || read_only_reason="Permission denied"
expect "$(result first read-only-file .msg)" \
    "Unable to write to $work/hosts/read-only-file/veltrane.vlt: $read_only_reason." "read-only file"
expect "$(result check read-only-file .msg)" \
    "Unable to write to $work/hosts/read-only-file/veltrane.vlt: $read_only_reason." \
    "check mode: read-only file"
if [[ -n "$mount_point" ]]; then
    expect "$(result first read-only-mount .msg)" \
        "Unable to write to $work/hosts/read-only-mount/veltrane.ini: Read-only file system." \
        "read-only mount"
    expect "$(result check read-only-mount .msg)" "$(result first read-only-mount .msg)" \
        "check mode: read-only mount"
fi
expect_prefix "$(result first no-file .msg)" "No Veltrane ini/vlt found at '$work/hosts/no-file/'" \
    "host without settings"
# ansible-core 2.14 names the collection of a playbook run by its collection name on every
# run (the documentation says so); nothing else may be warned.
expect "$(cat "$work/first.err")" "[WARNING]: running playbook inside collection veltrane.vat_rate" \
    "what the collection's playbook prints on standard error"
expect "$(result first no-folder-variable '.msg | test("'"'vat_rate_folder' is undefined"'")')" true \
    "a host without vat_rate_folder"
expect_prefix "$(result first no-folder .msg)" \
    "There is no folder or file $work/hosts/no-folder on this host" "a folder that is not there"
expect_prefix "$(result first no-program .msg)" \
    "vat-rate is not installed at $work/bin/no-vat-rate on this host" "a host without vat-rate"
if [[ -n "${outcome[unreadable]:-}" ]]; then
    for run in check first; do
        expect "$(result "$run" unreadable '[.msg, .exit_status, has("before")]')" \
            "[\"Unable to read $work/hosts/unreadable/veltrane.vlt: Permission denied.\",4,false]" \
            "$run: an unreadable file is an error with the system's reason, its rate not known"
    done
fi
[[ -e "$work/own-python-used" ]] || fail "the module did not run with the host's ansible_python_interpreter"
declare -A bytes_after_first=()
for host in "${hosts[@]}"; do
    bytes_after_first[$host]="$(bytes_of "$host")"
    expect "${bytes_after_first[$host]}" "as expected" "first run: bytes of $host"
done

snapshot >"$work/after-first.txt"
run_locked second "${set_rate[@]}"
second_seconds="$fleet_seconds"
check_run second ok
snapshot >"$work/after-second.txt"
cmp -s "$work/after-first.txt" "$work/after-second.txt" || fail "the second run touched a file"

# A rate read as a number (17.50 is then 17.5) is refused before any file is touched: given
# so on the command line, and behind a variable and "| string" in the play, where Ansible
# would have handed the module the text "17.5".
cat >"$work/rate_variable.yml" <<'PLAY'
- name: Set the VAT rate from a variable
  hosts: veltrane
  gather_facts: false
  roles:
    - role: veltrane.vat_rate.vat_rate
      vars:
        vat_rate_value: "{{ new_rate | string }}"
PLAY
fleet_playbook number veltrane.vat_rate.set_rate --limit crlf -e '{"vat_rate_value": 17.50}'
expect "$(state_of number crlf)" failed "a rate given as a number"
expect_prefix "$(result number crlf .msg)" \
    "The rate must be text: variable vat_rate_value holds the number 17.5" \
    "a rate given as a number"
fleet_playbook variable-number rate_variable.yml --limit crlf,lf -e '{"new_rate": 17.50}'
expect "$(fleet_hosts_with variable-number failures)" "crlf lf" "a number behind a variable"
expect_prefix "$(result variable-number lf .msg)" \
    "The rate must be text: the expression {{ new_rate | string }} (in variable vat_rate_value) makes text of variable new_rate, which holds the number 17.5" \
    "a number behind a variable"
snapshot >"$work/after-number.txt"
cmp -s "$work/after-second.txt" "$work/after-number.txt" || fail "a rate given as a number touched a file"
# From the inventory: new_rate=17.50 is a number there, new_rate='"17.50"' is text.
fleet_playbook inventory-variable rate_variable.yml --limit crlf,lf
expect "$(state_of inventory-variable crlf)" failed "a number in the inventory"
expect "$(state_of inventory-variable lf)" changed "text in the inventory"
expect "$(cat "$work/hosts/lf/veltrane.ini")" $'[Veltrane]\nName=Shop\nVATRate=17.50' \
    "17.50 written as written"

# An empty rate is refused unless asked for; so is one longer than Veltrane reads back.
snapshot >"$work/before-refusals.txt"
fleet_playbook empty veltrane.vat_rate.set_rate --limit crlf -e vat_rate_value=
expect_prefix "$(result empty crlf .msg)" "The rate is empty" "-e vat_rate_value="
long_rate="$(printf 'x%.0s' {1..2048})"
fleet_playbook too-long veltrane.vat_rate.set_rate --limit crlf -e "vat_rate_value=$long_rate"
expect_prefix "$(result too-long crlf .msg)" "The rate is 2048 bytes long" "a rate of 2048 bytes"
snapshot >"$work/after-refusals.txt"
cmp -s "$work/before-refusals.txt" "$work/after-refusals.txt" || fail "a refused rate touched a file"
fleet_playbook longest veltrane.vat_rate.set_rate --limit crlf -e "vat_rate_value=${long_rate:1}"
expect "$(state_of longest crlf)" changed "a rate of 2047 bytes"
fleet_playbook allow-empty veltrane.vat_rate.set_rate --limit lf -e vat_rate_value= \
    -e vat_rate_allow_empty=true
expect "$(state_of allow-empty lf)" changed "an empty rate asked for"
expect "$(cat "$work/hosts/lf/veltrane.ini")" $'[Veltrane]\nName=Shop\nVATRate=' "an empty rate written"
# With jinja2_native on, Ansible itself makes the quoted text "18.50" the number 18.5.
cat >"$work/native.yml" <<'PLAY'
- name: Set the VAT rate with jinja2_native on
  hosts: veltrane
  gather_facts: false
  roles:
    - role: veltrane.vat_rate.vat_rate
      vars:
        vat_rate_value: "18.50"
PLAY
ANSIBLE_JINJA2_NATIVE=true fleet_playbook native native.yml --limit lf
expect "$(result native lf .msg)" null "jinja2_native"
expect "$(cat "$work/hosts/lf/veltrane.ini")" $'[Veltrane]\nName=Shop\nVATRate=18.50' \
    "18.50 written as written with jinja2_native"

# A rate that passed through an expression: each host of the group "expressions" takes its
# vat_rate_value from its own host_vars file, as a shop's administrator would write it.
declare -A expression_expected=()
expression_hosts=()
# expression NAME VALUE EXPECTED: VALUE as YAML; EXPECTED the start of the refusal, or
# VATRate=... where the rate is written.
expression() {
    mkdir -p "$work/hosts/$1" "$work/host_vars"
    printf '%s' "$crlf" >"$work/hosts/$1/veltrane.vlt"
    printf 'vat_rate_value: %s\n' "$2" >"$work/host_vars/$1.yml"
    fleet_host "$1" "$work/hosts/$1"
    expression_expected[$1]="$3"
    expression_hosts+=("$1")
}
readonly gives="The rate must be text: the expression"
echo "[expressions]" >>"$work/inventory.ini"
expression dict-attribute '"{{ rates.uk }}"' "$gives {{ rates.uk }} (in variable vat_rate_value) gives the number 17.5,"
expression dict-item "\"{{ rates['uk'] }}\"" "$gives {{ rates['uk'] }} (in variable vat_rate_value) gives the number 17.5,"
expression hostvars "\"{{ hostvars['crlf'].new_rate }}\"" "$gives {{ hostvars['crlf'].new_rate }} (in variable vat_rate_value) gives the number 17.5,"
expression literal '"{{ 17.50 }}"' "$gives {{ 17.50 }} (in variable vat_rate_value) gives the number 17.5,"
expression sum '"{{ 17.5 + 0 }}"' "$gives {{ 17.5 + 0 }} (in variable vat_rate_value) gives the number 17.5,"
expression selectattr "\"{{ (shops | selectattr('name', 'eq', 'uk') | first).rate }}\"" \
    "$gives {{ (shops | selectattr('name', 'eq', 'uk') | first).rate }} (in variable vat_rate_value) gives the number 17.5,"
expression concatenated "\"{{ rates.uk ~ '' }}\"" "$gives {{ rates.uk ~ '' }} (in variable vat_rate_value) makes text of the number 17.5,"
expression set-fact '"{{ fact_rate }}"' "The rate must be text: fact fact_rate holds '17.5', made by a template"
expression default '"{{ missing | default(17.50) }}"' "$gives {{ missing | default(17.50) }} (in variable vat_rate_value) gives the number 17.5,"
expression null '~' "The rate is null: variable vat_rate_value has no value"
expression unset-environment "\"{{ lookup('env', 'VRU_FLEET_UNSET') }}\"" "The rate is empty"
expression dict-text '"{{ rates.ie }}"' "VATRate=23.00"
expression selectattr-text "\"{{ (shops | selectattr('name', 'eq', 'ie') | first).rate }}\"" "VATRate=23.00"
expression fact-text '"{{ fact_text }}"' "VATRate=17.50"
expression formatted "\"{{ '%.2f' | format(rates.uk) }}\"" "VATRate=17.50"
printf '[expressions:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\nvat_rate_program=%s\n' \
    "$work/bin/vat-rate" >>"$work/inventory.ini"
cat >"$work/expressions.yml" <<'PLAY'
- name: Set the VAT rate from expressions
  hosts: expressions
  gather_facts: false
  vars:
    rates: {uk: 17.50, ie: "23.00"}
    shops: [{name: uk, rate: 17.50}, {name: ie, rate: "23.00"}]
  pre_tasks:
    - name: Facts set from a template and from text
      ansible.builtin.set_fact:
        fact_rate: "{{ 17.50 }}"
        fact_text: "17.50"
  roles:
    - role: veltrane.vat_rate.vat_rate
PLAY
[[ ${#fleet_run_as[@]} -eq 0 ]] ||
    (cd "$work/hosts" && chown -R 65534:65534 "${expression_hosts[@]}" "$work/host_vars")
fleet_playbook expressions expressions.yml
for host in "${expression_hosts[@]}"; do
    want="${expression_expected[$host]}"
    if [[ "$want" == VATRate=* ]]; then
        expect "$(state_of expressions "$host")" changed "expression $host"
        cmp -s <(printf '%s' "${crlf/VATRate=15/$want}") "$work/hosts/$host/veltrane.vlt" ||
            fail "expression $host: not written as $want"
    else
        expect_prefix "$(result expressions "$host" .msg)" "$want" "expression $host"
        cmp -s <(printf '%s' "$crlf") "$work/hosts/$host/veltrane.vlt" ||
            fail "expression $host: the file was touched"
    fi
done

# The table: each case, its state in each run, and its bytes after the first.
printf '\n%-20s %-9s %-9s %-9s %s\n' "Case" "Check" "First" "Second" "Bytes after first run"
for host in "${hosts[@]}"; do
    printf '%-20s %-9s %-9s %-9s %s\n' "$host" "$(state_of check "$host")" \
        "$(state_of first "$host")" "$(state_of second "$host")" "${bytes_after_first[$host]}"
done
[[ -n "${outcome[read-only-mount]:-}" ]] || echo "read-only-mount, unreadable: not tried (they need root)"
printf '\n%-20s %s\n' "Expression" "Outcome"
for host in "${expression_hosts[@]}"; do
    printf '%-20s %s\n' "$host" "$(state_of expressions "$host")"
done
printf '\nFleet of %d hosts (rate 20): check mode %.1f s, first run %.1f s, second run %.1f s\n' \
    "${#hosts[@]}" "$check_seconds" "$first_seconds" "$second_seconds"
if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Every written file kept every other byte; all checks passed."
