"""The collection's check, on the controller, that the rate is text from where it was written:
the rate's template rendered with Ansible's own templating, keeping each expression's type,
and the message for each way a number can arrive. Ansible's own Python (the Debian package
ansible-core) runs it: python3 rate_written_test.py, or ctest -R ansible.rate_written."""

import importlib.machinery
import pathlib
import types
import unittest

from ansible.parsing.dataloader import DataLoader
from ansible.template import Templar

ACTION = (pathlib.Path(__file__).resolve().parents[2]
          / "deploy/ansible/collection/plugins/action/vat_rate.py")
loader = importlib.machinery.SourceFileLoader("vat_rate_action", str(ACTION))
action = types.ModuleType(loader.name)
loader.exec_module(action)

# As a play's variables reach the action: untemplated, numbers as YAML or JSON read them.
VARIABLES = {
    "new_rate": 17.5,  # new_rate: 17.50
    "quoted_rate": "17.50",  # quoted_rate: "17.50"
    "vat_rate_value": "{{ new_rate }}",
    "via_default": "{{ missing | default(17.50) }}",
    "rates": {"uk": 17.5, "ie": "23.00"},
    "yes_rate": True,  # yes_rate: yes
    "no_rate": None,  # no_rate:
    "fact_rate": "17.5",  # set_fact: fact_rate: "{{ 17.50 }}"
    "fact_text": "17.50",  # set_fact: fact_text=17.50
}
FACTS = {"fact_rate": "17.5", "fact_text": "17.50"}
MUST_BE_TEXT = "The rate must be text: "


def check(template):
    templar = Templar(loader=DataLoader(), variables=VARIABLES)
    rendered = action.render_typed(templar, template, VARIABLES)
    return rendered.value, action.number_refusal(template, rendered, FACTS)


class RateWritten(unittest.TestCase):
    def test_a_number_is_refused_however_it_arrives(self):
        cases = [
            # (the rate as the task has it, the start of the refusal)
            ("{{ new_rate }}", "variable new_rate holds the number 17.5,"),
            ("{{ vat_rate_value }}", "variable new_rate holds the number 17.5,"),
            ("{{ rates.uk }}", "the expression {{ rates.uk }} gives the number 17.5,"),
            ("{{ rates['uk'] }}", "the expression {{ rates['uk'] }} gives the number 17.5,"),
            ("{{ 17.50 }}", "the expression {{ 17.50 }} gives the number 17.5,"),
            ("{{ 17.5 + 0 }}", "the expression {{ 17.5 + 0 }} gives the number 17.5,"),
            ("{{ [rates] | selectattr('uk') | map(attribute='uk') | first }}",
             "the expression {{ [rates] | selectattr('uk') | map(attribute='uk') | first }} "
             "gives the number 17.5,"),
            ("{{ via_default }}", "the expression {{ missing | default(17.50) }} (in variable "
             "via_default) gives the number 17.5,"),
            ("{{ new_rate ~ '' }}", "the expression {{ new_rate ~ '' }} makes text of variable "
             "new_rate, which holds the number 17.5,"),
            ("{{ rates.uk | string }}", "the expression {{ rates.uk | string }} makes text of the "
             "number 17.5,"),
            ("{{ new_rate | trim }}", "the expression {{ new_rate | trim }} makes text of "
             "variable new_rate, which holds the number 17.5,"),
            ("rate {{ rates.uk }}", "the expression rate {{ rates.uk }} makes text of the number"),
            ("{{ yes_rate }}", "variable yes_rate holds the truth value True,"),
            ("{{ fact_rate }}", "fact fact_rate holds '17.5', made by a template"),
            (17.5, "the task's rate gives the number 17.5,"),
        ]
        for template, refusal in cases:
            with self.subTest(template=template):
                self.assertEqual(check(template)[1][:len(MUST_BE_TEXT + refusal)],
                                 MUST_BE_TEXT + refusal)

    def test_text_passes_as_written(self):
        cases = [
            ("{{ quoted_rate }}", "17.50"),
            ("{{ rates.ie }}", "23.00"),
            ("{{ '%.2f' | format(new_rate) }}", "17.50"),
            ("{{ missing | default('17.50') }}", "17.50"),
            ("{{ fact_text }}", "17.50"),
            ("17.50", "17.50"),
            ("", ""),
        ]
        for template, value in cases:
            with self.subTest(template=template):
                self.assertEqual(check(template), (value, None))

    def test_null_is_told_as_null(self):
        self.assertEqual(check("{{ no_rate }}")[1][:45], "The rate is null: variable no_rate has no val")

    def test_an_empty_rate_needs_allow_empty(self):
        self.assertTrue(action.empty_refusal("", None).startswith("The rate is empty"))
        self.assertTrue(action.empty_refusal("", "false").startswith("The rate is empty"))
        self.assertIsNone(action.empty_refusal("", "true"))
        self.assertIsNone(action.empty_refusal(" ", None))

    def test_text_that_reads_as_a_fraction_printed(self):
        for text, made in (("17.5", True), ("20", False), ("1e-05", True), ("-3.0", True),
                           ("17.50", False), ("020", False), ("20.", False), ("1E5", False),
                           ("", False), ("x", False)):
            with self.subTest(text=text):
                self.assertEqual(action.looks_made_from_number(text), made)


if __name__ == "__main__":
    unittest.main()
