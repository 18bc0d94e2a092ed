#!/usr/bin/env bash
# vat-rate on overlayfs, as in a container whose image holds the settings file under two
# names (hard links): the first write copies the file up to the upper layer under the name
# written only, so the other name keeps the old rate. The write is right for the name given
# and succeeds, but says so: a warning in the message, in the JSON and in the Ansible
# module's result. Hard links made in the upper layer stay linked, and warn of nothing.
# Runs in a mount namespace of its own, on a tmpfs in a temporary folder; needs root, and
# skips (77) where overlayfs cannot be mounted.
# Usage: overlay_link_test.sh VAT-RATE MODULE
set -euo pipefail
if [[ "${VRU_OVERLAY_NAMESPACE:-}" != 1 ]]; then
    [[ $(id -u) -eq 0 ]] || { echo "SKIP: needs root to mount"; exit 77; }
    VRU_OVERLAY_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
program="$1"
module="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-overlay-XXXXXX")"
trap 'umount -R "$work" 2>/dev/null; rm -rf "$work"' EXIT
mount -t tmpfs tmpfs "$work"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

readonly old=$'[Veltrane]\r\nVATRate=17.5\r\n'
readonly new=$'[Veltrane]\r\nVATRate=20\r\n'

# overlay NAME: a lower layer (filled by the caller) under an overlay mounted at
# $work/NAME/merged.
overlay() {
    mkdir -p "$work/$1"/{lower,upper,work,merged}
}
mount_overlay() {
    local d="$work/$1"
    mount -t overlay overlay -o "lowerdir=$d/lower,upperdir=$d/upper,workdir=$d/work" \
        "$d/merged" 2>/dev/null || { echo "SKIP: overlayfs cannot be mounted here"; exit 77; }
}
holds() { printf '%s' "$2" | cmp -s - "$1"; }

# The image's file with a second name: the write succeeds, warns, and the other name is old.
overlay image
printf '%s' "$old" >"$work/image/lower/veltrane.vlt"
ln "$work/image/lower/veltrane.vlt" "$work/image/lower/other.vlt"
cp -a "$work/image" "$work/text"
mount_overlay image
mount_overlay text
status=0
"$program" set --json 20 "$work/image/merged" >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 0 ]] || fail "copied up: exit status $status; $(cat "$work/err")"
holds "$work/image/merged/veltrane.vlt" "$new" || fail "copied up: the name given was not written"
holds "$work/image/merged/other.vlt" "$old" || fail "copied up: the other name changed"
[[ "$(jq -r '.warnings | length' "$work/out")" == 1 &&
    "$(jq -r '.warnings[0]' "$work/out")" == *"overlayfs"*"other names (hard links) keep the old rate"* ]] ||
    fail "copied up: no warning in the JSON: $(cat "$work/out")"
status=0
"$program" set 20 "$work/text/merged" >"$work/out" 2>"$work/err" || status=$?
[[ $status -eq 0 && "$(cat "$work/err")" == $'VAT Rate updated successfully.\nWarning: '*"overlayfs"* ]] ||
    fail "copied up: no warning after the message (status $status): $(cat "$work/err")"

# The same through the Ansible module, where Ansible's Python is at hand.
if playbook="$(command -v ansible-playbook)"; then
    python="$(sed -n '1s/^#! *//p' "$playbook")"
    overlay module
    printf '%s' "$old" >"$work/module/lower/veltrane.vlt"
    ln "$work/module/lower/veltrane.vlt" "$work/module/lower/other.vlt"
    mount_overlay module
    printf '{"ANSIBLE_MODULE_ARGS": {"rate": "20", "path": "%s", "program": "%s"}}' \
        "$work/module/merged" "$program" >"$work/args.json"
    $python "$module" "$work/args.json" >"$work/out" 2>"$work/err" || true
    [[ "$(jq -r '.changed' "$work/out")" == true &&
        "$(jq -r '.warnings[0]' "$work/out")" == *"overlayfs"* ]] ||
        fail "module: no warning in its result: $(cat "$work/out") $(cat "$work/err")"
fi

# Hard links made in the container (the upper layer) and a file with one name: no warning.
overlay upper
printf '%s' "$old" >"$work/upper/lower/veltrane.vlt"
mount_overlay upper
ln "$work/upper/merged/veltrane.vlt" "$work/upper/merged/other.vlt"
overlay single
printf '%s' "$old" >"$work/single/lower/veltrane.vlt"
mount_overlay single
for name in upper single; do
    status=0
    "$program" set --json 20 "$work/$name/merged" >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 0 && "$(jq -r 'has("warnings")' "$work/out")" == false ]] ||
        fail "$name: status $status, report $(cat "$work/out")"
    holds "$work/$name/merged/veltrane.vlt" "$new" || fail "$name: not written"
done
holds "$work/upper/merged/other.vlt" "$new" || fail "upper: the link made in the container broke"

[[ $failures -eq 0 ]] || exit 1
echo "overlayfs: the broken link reported, links of the upper layer kept"
