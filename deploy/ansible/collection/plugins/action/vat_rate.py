# -*- coding: utf-8 -*-
# Copyright: VAT Rate Updater maintainers
# MIT License (see the collection's galaxy.yml)
#
# Runs the vat_rate module after the checks only the controller can make. Ansible renders
# "{{ rates.uk }}" as the text "17.5" whatever rates.uk holds, so the module alone cannot
# tell "17.50" from 17.50, which YAML (or an INI inventory, JSON extra vars, an expression)
# has already made 17.5: the digits that were dropped are gone, and the module would store a
# rate nobody wrote. So the rate's template is rendered once more here, keeping the type of
# what each expression yields, and a number anywhere on its way to the rate is refused.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import re
from collections.abc import Mapping, MutableMapping

from ansible.errors import AnsibleError
from ansible.module_utils.common.text.converters import to_text
from ansible.module_utils.parsing.convert_bool import boolean
from ansible.module_utils.six import string_types
from ansible.parsing.yaml.objects import AnsibleVaultEncryptedUnicode
from ansible.plugins.action import ActionBase
from ansible.template import AnsibleNativeEnvironment
from jinja2 import nodes
from jinja2.nativetypes import NativeCodeGenerator

# Filters that make text of their input: "{{ rate | string }}" is "17.5" for 17.50.
TEXT_FILTERS = frozenset(("string", "trim", "lower", "upper"))
# What the module takes from the task as it is; the rate is handed on as rendered here.
MODULE = "veltrane.vat_rate.vat_rate"


def is_number(value):
    """A value whose digits a reader may already have dropped (bool is an int to Python)."""
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def looks_made_from_number(text):
    """Whether text reads exactly as Python prints a number with a fraction ("17.5", "1e-05"):
    what a template makes of 17.50. A whole number prints as it is written ("20")."""
    if not re.match(r"^-?[0-9][0-9.e+-]*$", text):
        return False
    try:
        return repr(float(text)) == text
    except ValueError:
        return False


class _TypedCodeGenerator(NativeCodeGenerator):
    """Native rendering, without folding an output into text at compile time ("{{ 17.50 }}"
    would be the text "17.5") and with each "~" reported before it makes text."""

    def _output_child_to_const(self, node, frame, finalize):
        if not isinstance(node, nodes.TemplateData):
            raise nodes.Impossible()
        return super(_TypedCodeGenerator, self)._output_child_to_const(node, frame, finalize)

    def visit_Concat(self, node, frame):
        self.write("environment.join_as_text((")
        for part in node.nodes:
            self.visit(part, frame)
            self.write(", ")
        self.write("))")


def typed_environment(made_text):
    """An environment class whose renderings keep types and note, in made_text, each number
    that "~" or several parts of a template made into text."""

    def join_as_text(cls, parts):
        made_text.extend(part for part in parts if is_number(part))
        return u"".join(to_text(part) for part in parts)

    def concat(cls, parts):
        parts = list(parts)
        if not parts:
            return ""
        if len(parts) > 1:
            return cls.join_as_text(parts)
        value = parts[0]
        return value.data if isinstance(value, AnsibleVaultEncryptedUnicode) else value

    # Ansible resets an environment's concat from its class before each rendering.
    return type("TypedEnvironment", (AnsibleNativeEnvironment,), {
        "code_generator_class": _TypedCodeGenerator,
        "concat": classmethod(concat),
        "join_as_text": classmethod(join_as_text),
    })


class _TextFilters(MutableMapping):
    """Ansible's filters, with those that make text of a number reporting it first."""

    def __init__(self, filters, made_text):
        self._filters, self._made_text = filters, made_text

    def __getitem__(self, name):
        function = self._filters[name]
        if name not in TEXT_FILTERS:
            return function
        made_text = self._made_text

        def checked(value, *args, **kwargs):
            if is_number(value):
                made_text.append(value)
            return function(value, *args, **kwargs)
        return checked

    def __setitem__(self, name, function):
        self._filters[name] = function

    def __delitem__(self, name):
        del self._filters[name]

    def __iter__(self):
        return iter(self._filters)

    def __len__(self):
        return len(self._filters)


class _ReadVariables(Mapping):
    """The task's variables, remembering which were read and what each held as written."""

    def __init__(self, variables):
        self._variables, self.read = variables, []

    def __getitem__(self, name):
        value = self._variables[name]
        self.read.append((name, value))
        return value

    def __contains__(self, name):
        return name in self._variables

    def __iter__(self):
        return iter(self._variables)

    def __len__(self):
        return len(self._variables)


class Rendered:
    """The rate's template rendered with the types its expressions yield."""

    def __init__(self, value, read, made_text):
        self.value, self.read, self.made_text = value, read, made_text


def render_typed(templar, template, variables):
    """Renders template as Ansible does, but keeping the type of each expression's value
    instead of making it text, and noting every number that was made into text on the way
    (by "~", "| string" and the like) and every variable read."""
    made_text = []
    read = _ReadVariables(variables)
    typed = templar.copy_with_new_env(environment_class=typed_environment(made_text),
                                      available_variables=read)
    typed.environment.finalize = lambda value: value
    typed.environment.filters = _TextFilters(templar.environment.filters, made_text)
    typed.jinja2_native = True
    value = typed.template(template, fail_on_undefined=True)
    return Rendered(value, read.read, made_text)


def kind_of(value):
    if isinstance(value, bool):
        return "the truth value %s" % value
    return "the number %s" % to_text(repr(value))


def number_refusal(template, rendered, facts):
    """Why a rate that was (or was made from) a number is refused, naming where it was
    written where that can be told; None where the rate is text from start to end."""
    value = rendered.value
    if value is None:
        return ("The rate is null: %s has no value (a key with nothing after its colon, or ~, "
                "is null in YAML). Give the rate as text, as in vat_rate_value: \"17.50\"."
                % null_source(template, rendered))
    is_rate = not isinstance(value, string_types)
    number = value if is_rate else (rendered.made_text or [None])[0]
    if number is not None:
        return ("The rate must be text: %s, and reading it as one may already have changed it "
                "(17.50 becomes 17.5). %s" % (number_source(template, rendered, number, is_rate),
                                              advice(template, rendered, number)))
    for name, held in rendered.read:
        if type(facts.get(name)) is str and looks_made_from_number(facts[name]):
            return ("The rate must be text: fact %s holds '%s', made by a template, which writes "
                    "a number as Python does (17.50 as 17.5), so what was written cannot be "
                    "told. Set it as text (set_fact: %s: \"17.50\"), or use the variable it "
                    "came from." % (name, facts[name], name))
    return None


def null_source(template, rendered):
    names = [name for name, held in rendered.read if held is None]
    return "variable %s" % names[-1] if names else expression_of(template, rendered)


def holder_of(rendered, value):
    """The last variable read that holds value itself: where the number was written."""
    holders = [name for name, held in rendered.read
               if held is value or (type(held) is type(value) and held == value)]
    return holders[-1] if holders else None


def number_source(template, rendered, number, is_rate):
    """Where the number came from: a variable written so, or the expression that gave it or
    made text of it."""
    name = holder_of(rendered, number)
    expression = expression_of(template, rendered)
    if is_rate:
        if name is not None:
            return "variable %s holds %s" % (name, kind_of(number))
        return "%s gives %s" % (expression, kind_of(number))
    if name is not None:
        return "%s makes text of variable %s, which holds %s" % (expression, name,
                                                                  kind_of(number))
    return "%s makes text of %s" % (expression, kind_of(number))


def expression_of(template, rendered):
    """The template the rate came from, and the variable holding it where there is one."""
    if not isinstance(template, string_types):
        return "the task's rate"
    templates = [(name, held) for name, held in rendered.read
                 if isinstance(held, string_types) and "{{" in held]
    if templates:
        name, held = templates[-1]
        return "the expression %s (in variable %s)" % (to_text(held).strip(), name)
    return "the expression %s" % to_text(template).strip()


def advice(template, rendered, number):
    name = holder_of(rendered, number)
    if name is not None:
        return "Quote it where it is written, as in %s: \"17.50\"." % name
    if not isinstance(template, string_types):
        return "Quote it, as in rate: \"17.50\"."
    return ("Quote the values it draws on where they are written (rates: {uk: \"17.50\"}), "
            "or write a fallback as text (default('17.50'), not default(17.50)).")


def facts_of(task, host):
    """The facts set_fact gave this host, where Ansible keeps them apart from the rest."""
    manager = getattr(task, "_variable_manager", None)
    cache = getattr(manager, "_nonpersistent_fact_cache", None) or {}
    return cache.get(host) or {}


class ActionModule(ActionBase):
    """The vat_rate module, with the rate's type and presence checked on the controller."""

    TRANSFERS_FILES = False

    def run(self, tmp=None, task_vars=None):
        task_vars = task_vars or {}
        self._supports_check_mode = True
        result = super(ActionModule, self).run(tmp, task_vars)
        del tmp

        module_args = dict(self._task.args)
        refusal, rate = self._checked_rate(task_vars)
        if refusal is None:
            module_args["rate"] = rate
            refusal = empty_refusal(rate, module_args.get("allow_empty"))
        if refusal:
            result.update(failed=True, changed=False, msg=refusal)
            return result
        result.update(self._execute_module(module_name=MODULE, module_args=module_args,
                                           task_vars=task_vars))
        return result

    def _checked_rate(self, task_vars):
        """The rate as text, or why it is refused."""
        untemplated = getattr(self._task, "untemplated_args", None)
        template = untemplated.get("rate") if isinstance(untemplated, Mapping) else None
        if template is None:
            template = self._task.args.get("rate")
        try:
            rendered = render_typed(self._templar, template, task_vars)
        except AnsibleError as error:
            return ("The rate could not be told to be text: %s" % to_text(error)), None
        facts = facts_of(self._task, task_vars.get("inventory_hostname"))
        return number_refusal(template, rendered, facts), rendered.value


def empty_refusal(rate, allow_empty):
    if isinstance(rate, string_types) and rate == "" and not boolean(allow_empty or False,
                                                                    strict=False):
        return ("The rate is empty, and an empty rate would blank VATRate on every host "
                "(-e vat_rate_value= or an unset variable gives one). Give the rate, or set "
                "allow_empty: true (the role's vat_rate_allow_empty) to write an empty value.")
    return None
