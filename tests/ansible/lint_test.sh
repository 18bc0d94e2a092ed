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

# The documentation an administrator reads on the controller, what the module returns included.
ansible-doc veltrane.vat_rate.vat_rate >"$work/module.txt"
for text in "check_mode" "diff_mode" "= rate" "= path" "- allow_empty" "RETURN VALUES" \
    "- exit_status" "- before" "- verified"; do
    grep -qF -- "$text" "$work/module.txt" || { echo "FAIL: ansible-doc of the module lacks '$text'"; exit 1; }
done

# ansible-test's sanity tests that need nothing from the network (the others install their
# tools from PyPI into a virtual environment first), on the Python that runs Ansible.
if command -v ansible-test >/dev/null; then
    python="$(sed -n '1s/^#! *//p' "$(command -v ansible-playbook)")"
    version="$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')"
    offline=(action-plugin-docs changelog compile empty-init future-import-boilerplate ignores
             line-endings metaclass-boilerplate no-assert no-basestring no-dict-iteritems
             no-dict-iterkeys no-dict-itervalues no-get-exception no-illegal-filenames
             no-main-display no-smart-quotes no-unicode-literals replace-urlopen shebang
             symlinks use-argspec-type-path use-compat-six)
    (cd "$collection" && ansible-test sanity --color no --python "$version" \
        "${offline[@]/#/--test=}") >"$work/sanity.log" 2>&1 || status=$?
    cat "$work/sanity.log"
    [[ $status -eq 0 ]] || { echo "FAIL: ansible-test sanity exit status $status"; exit 1; }
else
    echo "ansible-test sanity: not run (ansible-test is missing)"
fi
echo "ansible-lint, ansible-doc and ansible-test sanity: the collection is clean."
