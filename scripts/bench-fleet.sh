#!/usr/bin/env bash
# Rollout benchmark: the collection veltrane.vat_rate setting the rate on HOSTS local hosts
# (40 by default), each a folder with a CRLF settings file, through ansible-playbook with 10
# forks (the fleet test's configuration). Times check mode, the rollout and a second run,
# and the processor time of each.
#
# Usage: scripts/bench-fleet.sh [HOSTS]
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
count="${1:-40}"
build="$repo/build/bench-fleet"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVRU_BUILD_GUI=OFF \
      -DVRU_BUILD_TESTS=OFF -DVRU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target vat-rate >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-bench-fleet-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# shellcheck source=tests/ansible/fleet_lib.sh
source "$repo/tests/ansible/fleet_lib.sh"

fleet_setup "$build/cli/vat-rate"
for ((host = 1; host <= count; host++)); do
    mkdir -p "$work/hosts/till-$host"
    printf '[Veltrane]\r\nName=Till %d\r\nVATRate=17.5\r\nCurrency=GBP\r\n' "$host" \
        >"$work/hosts/till-$host/veltrane.vlt"
    fleet_host "till-$host" "$work/hosts/till-$host"
done
fleet_finish_inventory
[[ ${#fleet_run_as[@]} -eq 0 ]] || chown -R 65534:65534 "$work"

# run NAME OPTIONS...: one playbook run, its wall time and the processor time of all it started.
run() {
    local name="$1" before after
    shift
    before="$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)"
    fleet_playbook "$name" veltrane.vat_rate.set_rate -e vat_rate_value=20 "$@"
    after="$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)"
    [[ "$fleet_status" -eq 0 ]] || { cat "$work/$name.err" >&2; exit 1; }
    printf '  %-12s %5.1f s wall, %5.1f s processor, changed %d of %d hosts\n' "$name" \
        "$fleet_seconds" "$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" 'BEGIN { print t / hz }')" \
        "$(wc -w <<<"$(fleet_hosts_with "$name" changed)")" "$count"
}
printf 'Rollout to %d local hosts on %d cores (load average %s):\n' "$count" "$(nproc)" \
    "$(cut -d' ' -f1 /proc/loadavg)"
run check --check
run rollout
run second
