# Runs the vat_rate module after one check only the controller can make: whether the rate
# was text where the play wrote it. Ansible renders "{{ new_rate }}" as text whatever
# new_rate holds, so the module alone cannot tell "17.50" from 17.50, which YAML (or an INI
# inventory, or JSON extra vars) has already made 17.5: the digits that were dropped are
# gone, and the module would store a rate nobody wrote.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

from ansible.module_utils.common.text.converters import to_text
from ansible.module_utils.six import string_types
from ansible.plugins.action import ActionBase
from jinja2 import Environment, TemplateSyntaxError, nodes

# Filters that hand on their input's text as it stands (or a fallback), so that a number
# behind them has lost its digits all the same: "{{ new_rate | string }}" is "17.5".
PASSING_FILTERS = frozenset(("string", "trim", "default", "d"))
# Far more than any play needs; it ends a chain of variables that names itself.
LONGEST_CHAIN = 20


def passed_on(template):
    """What a template only passes on: the variable of "{{ name }}" or "{{ name | string }}",
    and the fallback of a "default" filter (a variable or a constant), as nodes; or nothing,
    for a template that computes its result or for plain text.
    """
    try:
        body = Environment().parse(template.strip()).body
    except TemplateSyntaxError:
        return None, None
    if len(body) != 1 or not isinstance(body[0], nodes.Output) or len(body[0].nodes) != 1:
        return None, None
    node, fallback = body[0].nodes[0], None
    while isinstance(node, nodes.Filter) and node.name in PASSING_FILTERS:
        if node.name in ("default", "d") and node.args:
            fallback = node.args[0]
        node = node.node
    return (node if isinstance(node, nodes.Name) else None), fallback


def written_value(value, variables):
    """Follows what a template only passes on back to the value the play wrote.

    Returns that value and the names passed on the way. A template that computes the rate,
    or names a variable that is not defined (and has no fallback), stops the chain and is
    returned as it stands: Ansible renders it, and the result is taken as written.
    """
    names = []
    while isinstance(value, string_types) and len(names) < LONGEST_CHAIN:
        name, fallback = passed_on(value)
        if name is None:
            break
        if name.name in variables:
            names.append(name.name)
            value = variables[name.name]
        elif isinstance(fallback, nodes.Const):
            return fallback.value, names
        elif isinstance(fallback, nodes.Name) and fallback.name in variables:
            names.append(fallback.name)
            value = variables[fallback.name]
        else:
            break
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
