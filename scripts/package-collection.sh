#!/usr/bin/env bash
# Builds the Ansible collection veltrane.vat_rate (the role vat_rate, its module and the
# playbook set_rate) from deploy/ansible/collection with ansible-galaxy, with the project's
# licence added, into OUTPUT (build/package-collection by default).
# Prints the path of the tarball it made.
#
# Usage: scripts/package-collection.sh [OUTPUT]
set -euo pipefail
if [[ $# -gt 1 || "${1:-}" == -* ]]; then
    sed -n '2,7s/^# \{0,1\}//p' "$0" >&2
    exit 2
fi
out="$(realpath -m "${1:-$(dirname "$0")/../build/package-collection}")"
cd "$(dirname "$0")/.."
die() {
    echo "package-collection: $*" >&2
    exit 1
}
command -v ansible-galaxy >/dev/null || die "ansible-galaxy is missing (Debian package ansible-core)"

source="deploy/ansible/collection"
# Laid out as Ansible finds collections, so that ansible-lint can check it where it stands.
stage="$out/ansible_collections/veltrane/vat_rate"
# One version for everything the project ships.
version="$(sed -n 's/^version: *//p' "$source/galaxy.yml")"
project_version="$(sed -n 's/^project(VatRateUpdater VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
[[ "$version" == "$project_version" ]] ||
    die "$source/galaxy.yml says $version, CMakeLists.txt says $project_version"

umask 022
rm -rf "$out/ansible_collections" "$out/veltrane-vat_rate-$version.tar.gz"
mkdir -p "$stage"
# Only what git tracks (no editor or Python caches), where the tree is a checkout.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- "$source" | while IFS= read -r -d '' file; do
        install -D -m 644 "$file" "$stage/${file#"$source"/}"
    done
else
    cp -r "$source/." "$stage/"
fi
install -m 644 LICENSE "$stage/LICENSE"
ansible-galaxy collection build --force --output-path "$out" "$stage" >&2
tarball="$out/veltrane-vat_rate-$version.tar.gz"
[[ -s "$tarball" ]] || die "ansible-galaxy made no $tarball"
echo "$tarball"
