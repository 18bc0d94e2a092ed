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
    changed only where the rate changed. In diff mode the rate before and after is shown.
  - Fails the host where no settings file is found, the file cannot be written or the rate
    does not read back the same.
  - C(vat-rate) must be installed on the managed host (Debian package C(vat-rate)).
options:
  rate:
    description:
      - The rate, as text; it is stored exactly as given.
      - >-
        Quote it where it is written (C(rate: "17.50"), C(new_rate: "17.50")). A rate that
        YAML, an INI inventory or JSON extra vars read as a number is refused, since reading
        it so has already changed it (17.50 became 17.5); the refusal follows
        C({{ variable }}) references back to where the value was written.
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
    description: Runs C(vat-rate set --check); no file is touched, and a file the write
      would refuse fails the host as the real run would.
  diff_mode:
    support: full
    description: Shows the rate before and after for each host that changes.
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

REPORTED = ("file", "before", "after", "verified", "exit_status")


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
    """The rate before and after, as Ansible's diff display wants it."""
    header = report.get("file") or ""
    return {
        "before": "VATRate=%s\n" % report.get("before"),
        "after": "VATRate=%s\n" % report.get("after"),
        "before_header": header,
        "after_header": header,
    }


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
