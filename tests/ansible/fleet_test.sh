#!/usr/bin/env bash
# The Ansible role on a fleet of ten hosts on this machine, each with its own Veltrane
# folder, through ansible-playbook and the real vat-rate: check mode, a first run and a
# second run. Prints the figures and fails where any host or byte is not as expected.
# Usage: fleet_test.sh VAT-RATE
set -euo pipefail
if ! command -v ansible-playbook >/dev/null; then
    echo "SKIPPED: ansible-playbook is missing (Debian package ansible-core)"
    exit 77
fi
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-fleet-XXXXXX")"
trap '[[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work"/{bin,home,tmp,hosts,expected}
install -m 755 "$1" "$work/bin/vat-rate"
# The role and playbook are copied so that the unprivileged user can read them, wherever
# the checkout is.
cp -r "$repo/deploy/ansible/roles" "$repo/deploy/ansible/vat_rate.yml" "$work/"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# host NAME FILE BYTES-BEFORE BYTES-EXPECTED-AFTER: a host whose folder holds FILE.
host() {
    mkdir -p "$work/hosts/$1" "$work/expected/$1"
    printf '%s' "$3" >"$work/hosts/$1/$2"
    printf '%s' "$4" >"$work/expected/$1/$2"
    echo "$1 vat_rate_folder=$work/hosts/$1" >>"$work/inventory.ini"
}
# utf16 TEXT: TEXT as a UTF-16LE file with its byte-order mark, on standard output.
utf16() {
    printf '\xff\xfe'
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE
}

make_fleet() {
    echo "[veltrane]" >"$work/inventory.ini"
    local crlf=$'[Veltrane]\r\nName=Shop\r\nVATRate=15\r\nCurrency=GBP\r\n'
    host shop-vlt veltrane.vlt "$crlf" "${crlf/VATRate=15/VATRate=20}"
    host shop-ini veltrane.ini $'; till 2\n[veltrane]\nvatrate = 17.5\n' \
        $'; till 2\n[veltrane]\nvatrate = 20\n'
    host office-current veltrane.vlt $'[Veltrane]\r\nVATRate=20\r\n' $'[Veltrane]\r\nVATRate=20\r\n'
    host quoted-current veltrane.ini $'[Veltrane]\r\nVATRate="20"\r\n' $'[Veltrane]\r\nVATRate="20"\r\n'
    host both-files veltrane.vlt "$crlf" "${crlf/VATRate=15/VATRate=20}"
    printf '[Veltrane]\r\nVATRate=16\r\n' | tee "$work/hosts/both-files/veltrane.ini" \
        >"$work/expected/both-files/veltrane.ini"
    host no-key veltrane.ini $'[Veltrane]\r\nName=Shop\r\n\r\n[Till]\r\nVATRate=5\r\n' \
        $'[Veltrane]\r\nName=Shop\r\nVATRate=20\r\n\r\n[Till]\r\nVATRate=5\r\n'
    host capitals VELTRANE.VLT "$crlf" "${crlf/VATRate=15/VATRate=20}"
    # Its bytes hold NULs, which no shell variable can: written straight to the files.
    host utf16 veltrane.vlt "" ""
    utf16 $'[Veltrane]\r\nName=Café\r\nVATRate=15\r\n' >"$work/hosts/utf16/veltrane.vlt"
    utf16 $'[Veltrane]\r\nName=Café\r\nVATRate=20\r\n' >"$work/expected/utf16/veltrane.vlt"
    host read-only veltrane.vlt "$crlf" "$crlf"
    chmod 444 "$work/hosts/read-only/veltrane.vlt"
    mkdir -p "$work/hosts/no-settings" "$work/expected/no-settings"
    echo "no-settings vat_rate_folder=$work/hosts/no-settings" >>"$work/inventory.ini"
    printf '[veltrane:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\nvat_rate_program=%s\n' \
        "$work/bin/vat-rate" >>"$work/inventory.ini"
}

# Offline and quick: no facts, no colour, no retry files, every temporary file in $work.
write_config() {
    cat >"$work/ansible.cfg" <<CONFIG
[defaults]
inventory = $work/inventory.ini
roles_path = $work/roles
gathering = explicit
forks = 10
nocolor = true
retry_files_enabled = false
deprecation_warnings = false
interpreter_python = /usr/bin/python3
local_tmp = $work/tmp
remote_tmp = $work/tmp
stdout_callback = json
[connection]
pipelining = true
CONFIG
}

# As root, the fleet runs as an unprivileged user, who owns every host's folder: the kernel
# itself then keeps the read-only file out of reach, whatever the program's own rules.
run_as=()
if [[ "$(id -u)" -eq 0 ]]; then
    run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# playbook NAME OPTIONS...: runs the playbook, its JSON report in $work/NAME.json; sets
# $seconds. Hosts that fail make ansible-playbook exit with 2, which is expected here.
playbook() {
    local name="$1" status=0 start
    shift
    start="$EPOCHREALTIME"
    (cd "$work" && "${run_as[@]}" env HOME="$work/home" ANSIBLE_CONFIG="$work/ansible.cfg" \
        ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_NOCOLOR=1 ANSIBLE_STDOUT_CALLBACK=json \
        ansible-playbook vat_rate.yml "$@") >"$work/$name.json" 2>"$work/$name.err" || status=$?
    seconds="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')"
    [[ $status -eq 2 ]] || fail "$name: ansible-playbook exit status $status: $(cat "$work/$name.err")"
}

# hosts_with NAME STATISTIC: the hosts whose STATISTIC (changed, failures, ...) is not 0.
hosts_with() {
    jq -r --arg stat "$2" '.stats | to_entries[] | select(.value[$stat] > 0) | .key' \
        "$work/$1.json" | sort | xargs
}
count() { wc -w <<<"$1" | tr -d ' '; }
# result NAME HOST FIELD: a field of the host's result of the role's task.
result() {
    jq -r --arg host "$2" '.plays[0].tasks[] | select(.task.name | endswith("Set the VAT rate"))
        | .hosts[$host] | '"$3"' | tostring' "$work/$1.json"
}
expect() { [[ "$1" == "$2" ]] || fail "$3: got '$1', expected '$2'"; }
# Every byte, inode and time stamp of every host's files.
snapshot() { (cd "$work/hosts" && find . -printf '%p %i %T@ %s %m\n' | sort && find . -type f -exec sha256sum {} + | sort); }

readonly want_changed="both-files capitals no-key shop-ini shop-vlt utf16"
readonly want_failed="no-settings read-only"

make_fleet
write_config
[[ ${#run_as[@]} -eq 0 ]] || chown -R 65534:65534 "$work"
hosts="$(grep -c vat_rate_folder= "$work/inventory.ini")"

snapshot >"$work/before.txt"
playbook check --check --diff
check_seconds="$seconds"
snapshot >"$work/after-check.txt"
cmp -s "$work/before.txt" "$work/after-check.txt" || fail "check mode touched a file"
expect "$(hosts_with check changed)" "$want_changed" "check mode: hosts that would change"
expect "$(hosts_with check failures)" "$want_failed" "check mode: failed hosts"

playbook first --diff
first_seconds="$seconds"
changed="$(hosts_with first changed)"
failed="$(hosts_with first failures)"
expect "$changed" "$want_changed" "first run: changed hosts"
expect "$failed" "$want_failed" "first run: failed hosts"
# (Each line break is kept by the | after it; $(...) would drop a final one.)
expect "$(result first shop-vlt '.diff | .before + "|" + .after + "|"')" \
    $'VATRate=15\n|VATRate=20\n|' "first run: diff of shop-vlt"
expect "$(result first capitals .file)" "$work/hosts/capitals/VELTRANE.VLT" "the name on disk"
expect "$(result first read-only .msg)" "Unable to write to $work/hosts/read-only/veltrane.vlt." \
    "read-only host"
expect "$(result first no-settings .msg)" "No Veltrane ini/vlt found at '$work/hosts/no-settings/'" \
    "host without settings"
# Each written file holds the new rate and every other byte as before; the rest are untouched.
diff -r "$work/expected" "$work/hosts" >/dev/null || fail "files differ: $(diff -rq "$work/expected" "$work/hosts")"

snapshot >"$work/after-first.txt"
playbook second
second_seconds="$seconds"
second_changed="$(hosts_with second changed)"
expect "$second_changed" "" "second run: changed hosts"
expect "$(hosts_with second failures)" "$want_failed" "second run: failed hosts"
snapshot >"$work/after-second.txt"
cmp -s "$work/after-first.txt" "$work/after-second.txt" || fail "the second run touched a file"

# A rate YAML reads as a number (17.50 becomes 17.5) is refused before any file is touched.
playbook number --limit shop-vlt --extra-vars '{"vat_rate_value": 17.50}'
expect "$(hosts_with number failures)" "shop-vlt" "a rate given as a number"
snapshot >"$work/after-number.txt"
cmp -s "$work/after-first.txt" "$work/after-number.txt" || fail "a rate given as a number touched a file"

printf 'Fleet of %d hosts (rate 20):\n' "$hosts"
printf '  check mode:  would change %d, failed %d, files touched 0 (%.1f s)\n' \
    "$(count "$(hosts_with check changed)")" "$(count "$(hosts_with check failures)")" "$check_seconds"
printf '  first run:   changed %d (%s), failed %d (%s) (%.1f s)\n' \
    "$(count "$changed")" "$changed" "$(count "$failed")" "$failed" "$first_seconds"
printf '  second run:  changed %d, failed %d (%.1f s)\n' \
    "$(count "$second_changed")" "$(count "$(hosts_with second failures)")" "$second_seconds"
if [[ $failures -ne 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "Every written file kept every other byte; all checks passed."
