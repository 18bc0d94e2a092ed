# Runs the vat_rate module after one check only the controller can make: whether the rate
# was text where the play wrote it. Ansible renders "{{ new_rate }}" as text whatever
# new_rate holds, so the module alone cannot tell "17.50" from 17.50, which YAML (or an INI
# inventory, or JSON extra vars) has already made 17.5: the digits that were dropped are
# gone, and the module would store a rate nobody wrote.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import re

from ansible.module_utils.common.text.converters import to_text
from ansible.module_utils.six import string_types
from ansible.plugins.action import ActionBase

# A template that is nothing but one variable: "{{ name }}". Only such a chain can be followed
# back to the value written; a template that computes the rate gives text, taken as it is.
PLAIN_REFERENCE = re.compile(r"^\s*\{\{\s*([A-Za-z_][A-Za-z0-9_]*)\s*\}\}\s*$")
# Far more than any play needs; it ends a chain of variables that names itself.
LONGEST_CHAIN = 20


def written_value(value, variables):
    """Follows a chain of plain variable references back to the value the play wrote.

    Returns that value and the names passed on the way, or the first template that is more
    than a plain reference (or names an undefined variable), as it stands.
    """
    names = []
    while isinstance(value, string_types) and len(names) < LONGEST_CHAIN:
        match = PLAIN_REFERENCE.match(value)
        if not match or match.group(1) not in variables:
            break
        names.append(match.group(1))
        value = variables[match.group(1)]
    return value, names


def refusal(value, names):
    """The message for a rate that was a number (or true/false) where it was written."""
    name = names[-1] if names else "rate"
    holder = "variable %s" % name if names else "the rate"
    kind = "the truth value" if isinstance(value, bool) else "the number"
    return ("The rate must be text: %s holds %s %s, and reading it as one may already have "
            "changed it (17.50 becomes 17.5). Quote it where it is written, as in "
            "%s: \"17.50\"." % (holder, kind, to_text(repr(value)), name))


class ActionModule(ActionBase):
    """The vat_rate module, with the rate's written form checked on the controller."""

    TRANSFERS_FILES = False

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        self._supports_check_mode = True
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp

        untemplated = getattr(self._task, "untemplated_args", None) or {}
        value, names = written_value(untemplated.get("rate"), task_vars)
        # bool first: it is an int to Python, and "yes" is true to YAML.
        if isinstance(value, (bool, int, float)):
            result.update(failed=True, changed=False, msg=refusal(value, names))
            return result

        result.update(self._execute_module(module_name="veltrane.vat_rate.vat_rate",
                                           module_args=self._task.args, task_vars=task_vars))
        return result
