#!/usr/bin/env bash
# Rollout benchmark: the collection veltrane.vat_rate setting the rate on HOSTS local hosts
# (40 by default), each a folder with a CRLF settings file, through ansible-playbook with 10
# forks (the fleet test's configuration). Times check mode, the rollout and a second run,
# and the processor time of each. Then the yardstick, side by side in the same run: ROUNDS
# rounds (3 by default), each a rollout with community.general.ini_file (the module most
# administrators would reach for) and one with the collection's role, on fresh copies of the
# same files, in alternating order; it prints each one's processor time per host, the median
# of the rounds and the role's cost as a multiple of ini_file's.
#
# Usage: scripts/bench-fleet.sh [HOSTS [ROUNDS]]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-40}"
rounds="${2:-3}"
build="$repo/build/bench-fleet"
if ! ansible-doc community.general.ini_file >/dev/null 2>&1; then
    echo "bench-fleet: community.general.ini_file is missing (Debian package ansible)" >&2
    exit 1
fi
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRU_BUILD_GUI=OFF \
      -DVRU_BUILD_TESTS=OFF -DVRU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target vat-rate >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-bench-fleet-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/ansible/fleet_lib.sh
source "$repo/tests/ansible/fleet_lib.sh"

fleet_setup "$build/cli/vat-rate"
for ((host = 1; host <= count; host++)); do
    fleet_host "till-$host" "$work/hosts/till-$host"
done
fleet_finish_inventory
# ini_file writes the file it is given; the role finds it in the folder.
cat >"$work/ini_file.yml" <<'PLAY'
- name: Set the VAT rate with ini_file
  hosts: veltrane
  gather_facts: false
  tasks:
    - name: Set the VAT rate
      community.general.ini_file:
        path: "{{ vat_rate_folder }}/veltrane.vlt"
        section: Veltrane
        option: VATRate
        value: "20"
        no_extra_spaces: true
PLAY

# fresh_files: every host's settings file as the field has it, the rate not yet 20.
fresh_files() {
    local host
    for ((host = 1; host <= count; host++)); do
        mkdir -p "$work/hosts/till-$host"
        printf '[Veltrane]\r\nName=Till %d\r\nVATRate=17.5\r\nCurrency=GBP\r\n' "$host" \
            >"$work/hosts/till-$host/veltrane.vlt"
    done
    [[ ${#fleet_run_as[@]} -eq 0 ]] || chown -R 65534:65534 "$work"
}

# run NAME PLAYBOOK OPTIONS...: one playbook run; sets $processor_seconds (the processor
# time of all it started, the hosts' Python included) and prints a line.
run() {
    local name="$1" before after
    shift
    before="$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)"
    fleet_playbook "$name" "$@"
    after="$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)"
    [[ "$fleet_status" -eq 0 ]] || { cat "$work/$name.err" >&2; exit 1; }
    processor_seconds="$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { print t / hz }')"
    printf '  %-16s %5.1f s wall, %5.1f s processor (%3.0f ms a host), changed %d of %d hosts\n' \
        "$name" "$fleet_seconds" "$processor_seconds" \
        "$(awk -v s="$processor_seconds" -v n="$count" 'BEGIN { print 1000 * s / n }')" \
        "$(wc -w <<<"$(fleet_hosts_with "$name" changed)")" "$count"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

readonly set_rate=(veltrane.vat_rate.set_rate -e vat_rate_value=20)
printf 'Rollout to %d local hosts on %d cores (load average %s):\n' "$count" "$(nproc)" \
    "$(cut -d' ' -f1 /proc/loadavg)"
fresh_files
run check "${set_rate[@]}" --check
run rollout "${set_rate[@]}"
run second "${set_rate[@]}"

printf '\nSide by side, %d rounds of a rollout each (load average %s):\n' "$rounds" \
    "$(cut -d' ' -f1 /proc/loadavg)"
: >"$work/ini_file.times"
: >"$work/role.times"
for ((round = 1; round <= rounds; round++)); do
    order=(ini_file role)
    ((round % 2)) || order=(role ini_file)
    for tool in "${order[@]}"; do
        fresh_files
        if [[ "$tool" == ini_file ]]; then
            run "ini_file-$round" ini_file.yml
        else
            run "role-$round" "${set_rate[@]}"
        fi
        echo "$processor_seconds" >>"$work/$tool.times"
    done
done
ini_median="$(median <"$work/ini_file.times")"
role_median="$(median <"$work/role.times")"
awk -v i="$ini_median" -v r="$role_median" -v n="$count" 'BEGIN {
    printf "Median processor time a host: ini_file %.0f ms, role %.0f ms; the role costs %.2fx ini_file\n",
        1000 * i / n, 1000 * r / n, r / i
}'
