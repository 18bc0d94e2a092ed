"""The collection's check of where the rate was written: which templates it follows back to
the value the play wrote, and which it leaves to Ansible. Ansible's own Python (the Debian
package ansible-core) runs it: python3 rate_written_test.py, or ctest -R ansible.rate_written."""

import importlib.machinery
import pathlib
import types
import unittest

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
    "as_string": "{{ new_rate | string }}",
    "itself": "{{ itself }}",
    "rates": {"shop": 17.5},
    "yes_rate": True,  # yes_rate: yes
}


class WrittenValue(unittest.TestCase):
    def test_follows_what_a_template_only_passes_on(self):
        cases = [
            # (the rate as the task has it, the value written, the variables passed)
            ("{{ vat_rate_value }}", 17.5, ["vat_rate_value", "new_rate"]),
            ("{{ quoted_rate }}", "17.50", ["quoted_rate"]),
            ("{{ as_string }}", 17.5, ["as_string", "new_rate"]),
            ("{{ new_rate | trim }}", 17.5, ["new_rate"]),
            (" {{new_rate}} ", 17.5, ["new_rate"]),
            ("{{ missing | default(17.50) }}", 17.5, []),
            ("{{ missing | default('17.50') }}", "17.50", []),
            ("{{ missing | d(new_rate) }}", 17.5, ["new_rate"]),
            ("{{ yes_rate }}", True, ["yes_rate"]),
            (17.5, 17.5, []),
            ("17.50", "17.50", []),
        ]
        for rate, value, names in cases:
            with self.subTest(rate=rate):
                self.assertEqual(action.written_value(rate, VARIABLES), (value, names))

    def test_leaves_a_computed_or_undefined_rate_to_ansible(self):
        for rate in ("{{ rates['shop'] }}", "{{ '%.2f' | format(new_rate) }}",
                     "{{ (new_rate + 1) | default(20) }}", "{{ missing }}",
                     "{% if new_rate %}20{% endif %}", "rate {{ new_rate }}", "{{ broken"):
            with self.subTest(rate=rate):
                self.assertEqual(action.written_value(rate, VARIABLES), (rate, []))

    def test_ends_a_chain_that_names_itself(self):
        value, names = action.written_value("{{ itself }}", VARIABLES)
        self.assertEqual(value, "{{ itself }}")
        self.assertEqual(len(names), action.LONGEST_CHAIN)

    def test_refusal_names_the_variable_and_how_to_quote_it(self):
        self.assertEqual(
            action.refusal(17.5, ["vat_rate_value", "new_rate"]),
            "The rate must be text: variable new_rate holds the number 17.5, and reading it "
            "as one may already have changed it (17.50 becomes 17.5). Quote it where it is "
            "written, as in new_rate: \"17.50\".")
        self.assertTrue(action.refusal(True, []).startswith(
            "The rate must be text: the rate holds the truth value True"))


if __name__ == "__main__":
    unittest.main()
