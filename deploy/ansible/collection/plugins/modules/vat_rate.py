#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: VAT Rate Updater maintainers
# MIT License (see the collection's galaxy.yml)
#
# Sets the VAT rate of one Veltrane machine through vat-rate, which finds, writes and
# verifies the settings file exactly as the window does; this module checks what only it
# can see on the host beforehand, and translates vat-rate's JSON report into Ansible's terms.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
module: vat_rate
short_description: Set the VAT rate in a Veltrane settings file through vat-rate
author: VAT Rate Updater maintainers
description:
  - Runs C(vat-rate set RATE PATH --json) (with C(--check) in check mode) and reports
    changed only where the file changed. In diff mode the file's own lines that change are
    shown, with their neighbours; a key or section that was missing shows as lines added.
  - Fails the host where no settings file is found, the file cannot be written (the message
    gives the reason, such as C(Permission denied) or C(Read-only file system)) or the rate
    does not read back the same (the message says what a read gives instead).
  - Warns where the write succeeded but another name of the file (a hard link) keeps the old
    rate, as on overlayfs in a container whose image holds the file under two names.
  - C(vat-rate) must be installed on the managed host (Debian package C(vat-rate)).
options:
  rate:
    description:
      - The rate, as text; it is stored exactly as given.
      - >-
        Quote it where it is written (C(rate: "17.50"), C(new_rate: "17.50")). A rate that
        is a number anywhere on its way here is refused, since reading it so has already
        changed it (17.50 became 17.5): written unquoted in YAML, an INI inventory or JSON
        extra vars, given by an expression (C({{ rates.uk }}) where C(rates.uk) is a number,
        C({{ 17.5 + 0 }}), C(| default(17.50))) or made into text on the way
        (C(| string), C(~ '')). The controller renders the task's template once more for
        this, keeping each expression's type.
      - C(-e new_rate=17.50) on the command line (key=value form) is text.
      - An empty rate is refused unless C(allow_empty) is set; so is a rate longer than
        2047 bytes, which Veltrane could not read back whole.
    type: raw
    required: true
  path:
    description:
      - The folder that holds veltrane.vlt or veltrane.ini, or the settings file.
      - A path that does not exist fails the host with a message that says so, apart from
        a folder without a settings file.
    type: path
    required: true
  program:
    description:
      - The vat-rate program on the managed host, a path or a name looked up on the
        C(PATH). A host without it fails with a message that says so.
    type: path
    default: vat-rate
  allow_empty:
    description:
      - Write an empty rate (C(VATRate=)) where C(rate) is empty. Without it an empty rate,
        as an unset variable gives, fails the host before anything is written.
    type: bool
    default: false
attributes:
  check_mode:
    support: full
    description: Runs C(vat-rate set --check), which takes every step of the write short
      of writing; no file is touched, and a host fails with the message the real run would
      give. Writing no byte, it cannot foresee a full disk, a quota or a file size limit,
      which only the real run meets.
  diff_mode:
    support: full
    description: Shows the file's lines that change, with up to three neighbours either side,
      for each host that changes.
notes:
  - The rate's checks on the controller are made by the collection's action plugin of the
    same name, which runs whenever the module is named in a task.
"""

EXAMPLES = r"""
- name: Set the VAT rate to 17.50 (quoted, so that it stays 17.50)
  veltrane.vat_rate.vat_rate:
    rate: "17.50"
    path: /opt/veltrane

- name: Set it from a variable, which is quoted where it is defined
  veltrane.vat_rate.vat_rate:
    rate: "{{ new_rate }}"
    path: /opt/veltrane/veltrane.ini
    program: /usr/local/bin/vat-rate

- name: Per shop, from a dict whose rates are quoted where they are written
  veltrane.vat_rate.vat_rate:
    rate: "{{ rates[shop] }}"   # rates: {uk: "17.50", ie: "23"}
    path: /opt/veltrane
"""

RETURN = r"""
file:
  description: The settings file that was found, as named on disk.
  returned: where a settings file was found
  type: str
  sample: /opt/veltrane/veltrane.vlt
before:
  description:
    - The rate the file held before; null where the file held none (no VATRate key).
    - Not returned where the file could not be read, since its rate is then not known.
  returned: where the file was read
  type: str
  sample: "17.5"
default:
  description: The rate Veltrane uses where the file holds none.
  returned: where the file was read
  type: str
  sample: "17.5"
after:
  description: The rate read back after the write (in check mode, the rate that would be).
  returned: where the write was made or planned
  type: str
  sample: "17.50"
verified:
  description: Whether the rate read back was byte for byte the rate given.
  returned: where the write was made
  type: bool
  sample: true
exit_status:
  description:
    - vat-rate's exit status. 0 the file holds the rate; 1 it read back different;
      2 no settings file; 3 the write failed; 4 the settings file could not be read;
      64 vat-rate refused its arguments.
  returned: where vat-rate ran
  type: int
  sample: 0
diff:
  description: In diff mode, the file's lines that change, as C(diff -u) shows them.
  returned: in diff mode, where the file changed (or would)
  type: dict
  sample: {"prepared": "--- /opt/veltrane/veltrane.vlt\n+++ ..."}
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule

# "before" is None where the file held no rate; "default" is the rate Veltrane then uses.
REPORTED = ("file", "before", "default", "after", "verified", "exit_status")
# Veltrane reads a value through a buffer of 2048 bytes, its final NUL included.
LONGEST_RATE = 2047
# vat-rate's exit status where the settings file exists but could not be read: its rate is
# then unknown, not absent.
UNREADABLE = 4


def text_refusal(rate, allow_empty):
    """Why the rate cannot be written as given, or None."""
    if rate is None:
        return ("The rate is null (no value): give it as text, as in rate: \"17.50\".")
    if not isinstance(rate, str):
        return ("The rate must be text, not %r, which has already lost the digits it was "
                "written with (17.50 is 17.5): quote it where it is written, as in "
                "rate: \"17.50\"." % (rate,))
    if rate == "" and not allow_empty:
        return ("The rate is empty, and an empty rate would blank VATRate: give the rate, or "
                "set allow_empty to write an empty value.")
    size = len(rate.encode("utf-8", "surrogateescape"))
    if size > LONGEST_RATE:
        return ("The rate is %d bytes long; Veltrane reads at most %d bytes of it, so it would "
                "not read back as written. Nothing was written." % (size, LONGEST_RATE))
    return None


def find_program(module):
    """vat-rate's path on this host; fails the host, in words, where there is none."""
    program = module.params["program"]
    if os.sep in program:
        if os.path.isfile(program) and os.access(program, os.X_OK):
            return program
        module.fail_json(msg="vat-rate is not installed at %s on this host (no such program): "
                         "install the Debian package vat-rate, or correct program (the role's "
                         "vat_rate_program)." % program)
    found = module.get_bin_path(program)
    if found is None:
        module.fail_json(msg="vat-rate is not installed on this host: there is no program %s "
                         "on its PATH. Install the Debian package vat-rate, or name the program "
                         "in program (the role's vat_rate_program)." % program)
    return found


def run_vat_rate(module, program):
    """Runs vat-rate and returns its exit status, its report and its standard error."""
    params = module.params
    command = [program, "set", "--json"]
    if module.check_mode:
        command.append("--check")
    if params["rate"] == "":
        command.append("--allow-empty")
    # "--" lets a rate that starts with "-" through as a rate.
    command += ["--", params["rate"], params["path"]]
    status, stdout, stderr = module.run_command(command)
    try:
        report = json.loads(stdout)
    except ValueError:
        module.fail_json(msg="vat-rate gave no report: %s" % (stderr.strip() or stdout.strip()),
                         rc=status, stderr=stderr)
    return status, report, stderr


def failure_message(status, report, stderr, path):
    """vat-rate's message, and where nothing is at the path at all, that in words: vat-rate
    reports it as it reports a folder without a settings file."""
    message = report.get("error") or stderr.strip()
    if status == 2 and not os.path.lexists(path):
        return ("There is no folder or file %s on this host: path (the role's vat_rate_folder) "
                "must name the folder that holds veltrane.vlt or veltrane.ini, or the file. "
                "(%s)" % (path, message))
    return message


def main():
    module = AnsibleModule(
        argument_spec=dict(
            # Not "str": that would turn a number back into text silently, and the number
            # has already lost what YAML dropped (17.50 is 17.5).
            rate=dict(type="raw", required=True),
            path=dict(type="path", required=True),
            program=dict(type="path", default="vat-rate"),
            allow_empty=dict(type="bool", default=False),
        ),
        supports_check_mode=True,
    )
    refusal = text_refusal(module.params["rate"], module.params["allow_empty"])
    if refusal:
        module.fail_json(msg=refusal)
    status, report, stderr = run_vat_rate(module, find_program(module))
    # Such as a hard link that overlayfs broke when it copied the file up: shown, not failed.
    for warning in report.get("warnings") or []:
        module.warn(warning)
    result = {key: report.get(key) for key in REPORTED}
    if status >= UNREADABLE:
        for unknown in ("before", "default", "after", "verified"):
            result.pop(unknown, None)
    result["changed"] = bool(report.get("changed"))
    if result["changed"] and module._diff:
        result["diff"] = {"prepared": report.get("diff") or ""}
    if status != 0:
        module.fail_json(msg=failure_message(status, report, stderr, module.params["path"]),
                         rc=status, **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
