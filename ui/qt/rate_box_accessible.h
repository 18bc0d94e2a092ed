#pragma once

class QLineEdit;

// The rate box as assistive technology reads it. Qt's own line edit reports each character
// as a text run of no length, and Orca, which speaks a line run by run, then drops the last
// character: "17.5" would be heard as "17.". This one reports the whole text as one run and
// is otherwise what Qt offers for a line edit.
namespace rate_box_accessible {

// Makes `box` read so, from now on.
void Install(QLineEdit* box);

} // namespace rate_box_accessible
