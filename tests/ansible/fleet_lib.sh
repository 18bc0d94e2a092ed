# shellcheck shell=bash
# A fleet of hosts on this machine for the collection veltrane.vat_rate, shared by the fleet
# test and the rollout benchmark: each host is a folder, reached through Ansible's local
# connection, and the collection is built by scripts/package-collection.sh and installed
# from its tarball as an administrator installs it. The caller sets $work (a scratch folder
# it owns) and $repo (the source tree) first.
# shellcheck disable=SC2154,SC2034 # $work and $repo are the caller's; so are the results

# fleet_setup VAT-RATE: the program, the installed collection and an empty inventory.
fleet_setup() {
    chmod 755 "$work"
    mkdir -p "$work"/{bin,home,tmp,hosts,expected,collections}
    install -m 755 "$1" "$work/bin/vat-rate"
    local tarball
    tarball="$("$repo/scripts/package-collection.sh" "$work/build" 2>"$work/build.log")" ||
        { cat "$work/build.log" >&2; return 1; }
    HOME="$work/home" ansible-galaxy collection install --offline -p "$work/collections" \
        "$tarball" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; return 1; }
    echo "[veltrane]" >"$work/inventory.ini"
    fleet_write_config
}

# fleet_host NAME FOLDER: adds a host whose Veltrane folder (or file) is FOLDER.
fleet_host() {
    echo "$1 vat_rate_folder=$2" >>"$work/inventory.ini"
}

# fleet_finish_inventory: the group's variables, after the last host.
fleet_finish_inventory() {
    printf '[veltrane:vars]\nansible_connection=local\nansible_python_interpreter=/usr/bin/python3\nvat_rate_program=%s\n' \
        "$work/bin/vat-rate" >>"$work/inventory.ini"
}

# Offline and quick: no facts, no colour, no retry files, every temporary file in $work.
fleet_write_config() {
    cat >"$work/ansible.cfg" <<CONFIG
[defaults]
inventory = $work/inventory.ini
collections_path = $work/collections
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
# itself then keeps a read-only file out of reach, whatever the program's own rules.
fleet_run_as=()
if [[ "$(id -u)" -eq 0 ]]; then
    fleet_run_as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# fleet_playbook NAME PLAYBOOK OPTIONS...: runs PLAYBOOK (a file in $work or one of the
# collection's), its JSON report in $work/NAME.json; sets $fleet_seconds and
# $fleet_status (2 where some host failed).
fleet_playbook() {
    local name="$1" playbook="$2" start
    shift 2
    fleet_status=0
    start="$EPOCHREALTIME"
    (cd "$work" && "${fleet_run_as[@]}" env HOME="$work/home" ANSIBLE_CONFIG="$work/ansible.cfg" \
        ANSIBLE_LOCAL_TEMP="$work/tmp" ANSIBLE_NOCOLOR=1 ANSIBLE_STDOUT_CALLBACK=json \
        ansible-playbook "$playbook" "$@") >"$work/$name.json" 2>"$work/$name.err" ||
        fleet_status=$?
    fleet_seconds="$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')"
}

# fleet_hosts_with NAME STATISTIC: the hosts whose STATISTIC (changed, failures, ...) is not 0.
fleet_hosts_with() {
    jq -r --arg stat "$2" '.stats | to_entries[] | select(.value[$stat] > 0) | .key' \
        "$work/$1.json" | sort | xargs
}
