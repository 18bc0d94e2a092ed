#!/usr/bin/env bash
# The collection veltrane.vat_rate as scripts/package-collection.sh builds it, checked by
# ansible-lint on its default profile (which loads the module to check the role's use of
# it), and its documentation read by ansible-doc, both as they run where the collection is
# installed. Fails on any finding or warning.
# Usage: lint_test.sh
set -euo pipefail
for tool in ansible-lint ansible-doc; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (Debian packages ansible-lint, ansible-core)"
        exit 77
    fi
done
repo="$(cd "$(dirname "$0")/../.." && pwd)"
# Outside any git checkout: ansible-lint checks only the files git would list.
work="$(mktemp -d "${TMPDIR:-/tmp}/vat-rate-lint-XXXXXX")"
trap '[[ -n "${KEEP_WORK:-}" ]] || rm -rf "$work"' EXIT
"$repo/scripts/package-collection.sh" "$work" >/dev/null 2>"$work/build.log" ||
    { cat "$work/build.log"; exit 1; }
collection="$work/ansible_collections/veltrane/vat_rate"
# ansible-lint finds modules in the parent of the one folder this names.
export HOME="$work/home" ANSIBLE_COLLECTIONS_PATH="$work/ansible_collections" NO_COLOR=1

status=0
(cd "$collection" && ansible-lint --nocolor) >"$work/lint.log" 2>&1 || status=$?
cat "$work/lint.log"
[[ $status -eq 0 ]] || { echo "FAIL: ansible-lint exit status $status"; exit 1; }
# A module it could not load would go unchecked with only a warning.
if grep -q WARNING "$work/lint.log"; then echo "FAIL: ansible-lint warned"; exit 1; fi

# The documentation an administrator reads on the controller.
ansible-doc veltrane.vat_rate.vat_rate >"$work/module.txt"
ansible-doc -t role veltrane.vat_rate.vat_rate >"$work/role.txt"
for text in "check_mode" "diff_mode" "= rate" "= path"; do
    grep -qF -- "$text" "$work/module.txt" || { echo "FAIL: ansible-doc of the module lacks '$text'"; exit 1; }
done
for text in "= vat_rate_value" "= vat_rate_folder" "- vat_rate_program"; do
    grep -qF -- "$text" "$work/role.txt" || { echo "FAIL: ansible-doc of the role lacks '$text'"; exit 1; }
done
echo "ansible-lint and ansible-doc: the collection is clean."
