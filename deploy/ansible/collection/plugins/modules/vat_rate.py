#!/usr/bin/python3
# Sets the VAT rate of one Veltrane machine through vat-rate, which finds, writes and
# verifies the settings file exactly as the window does; this module only translates
# vat-rate's JSON report into Ansible's terms.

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
  - C(vat-rate) must be installed on the managed host (Debian package C(vat-rate)).
options:
  rate:
    description:
      - The rate, as text; it is stored exactly as given.
      - >-
        Quote it where it is written (C(rate: "17.50"), C(new_rate: "17.50")). A rate that
        YAML, an INI inventory or JSON extra vars read as a number is refused, since reading
        it so has already changed it (17.50 became 17.5); the refusal follows what a template
        only passes on (C({{ variable }}), C({{ variable | string }}), C(| trim),
        C(| default(...))) back to where the value was written.
      - C(-e new_rate=17.50) on the command line (key=value form) is text.
    type: raw
    required: true
  path:
    description: The folder that holds veltrane.vlt or veltrane.ini, or the settings file.
    type: path
    required: true
  program:
    description: The vat-rate program on the managed host.
    type: path
    default: vat-rate
attributes:
  check_mode:
    support: full
    description: Runs C(vat-rate set --check), which takes every step of the write short
      of writing; no file is touched, and a host fails with the message the real run would
      give.
  diff_mode:
    support: full
    description: Shows the file's lines that change, with up to three neighbours either side,
      for each host that changes.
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
"""

import json

from ansible.module_utils.basic import AnsibleModule

# "before" is None where the file held no rate; "default" is the rate Veltrane then uses.
REPORTED = ("file", "before", "default", "after", "verified", "exit_status")


def run_vat_rate(module):
    """Runs vat-rate and returns its exit status, its report and its standard error."""
    params = module.params
    command = [params["program"], "set", "--json"]
    if module.check_mode:
        command.append("--check")
    # "--" lets a rate that starts with "-" through as a rate.
    command += ["--", params["rate"], params["path"]]
    status, stdout, stderr = module.run_command(command)
    try:
        report = json.loads(stdout)
    except ValueError:
        module.fail_json(msg="vat-rate gave no report: %s" % (stderr.strip() or stdout.strip()),
                         rc=status, stderr=stderr)
    return status, report, stderr


def diff_of(report):
    """The file's lines that change, as vat-rate gives them in the form of diff -u."""
    return {"prepared": report.get("diff") or ""}


def main():
    module = AnsibleModule(
        argument_spec=dict(
            # Not "str": that would turn a number back into text silently, and the number
            # has already lost what YAML dropped (17.50 is 17.5).
            rate=dict(type="raw", required=True),
            path=dict(type="path", required=True),
            program=dict(type="path", default="vat-rate"),
        ),
        supports_check_mode=True,
    )
    if not isinstance(module.params["rate"], str):
        module.fail_json(msg="The rate must be text: quote it, as in vat_rate_value: \"17.50\" "
                         "(YAML read %r as a number)." % (module.params["rate"],))
    status, report, stderr = run_vat_rate(module)
    result = {key: report.get(key) for key in REPORTED}
    result["changed"] = bool(report.get("changed"))
    if result["changed"] and module._diff:
        result["diff"] = diff_of(report)
    if status != 0:
        module.fail_json(msg=report.get("error") or stderr.strip(), rc=status, **result)
    module.exit_json(**result)


if __name__ == "__main__":
    main()
