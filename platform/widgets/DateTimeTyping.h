#pragma once

class QDateTimeEdit;

namespace rovenzia {

// Lets the user type into a date or time box: a click on a part of it (day,
// month, year, hours, minutes) selects that part, so the digits typed next
// replace it. Qt's box ignores digits typed with the cursor inside a part
// that is already full ("15" clicked, "16" typed: it stays 15). Every date
// and time box of the program is made with it. Tab leaves the box at once;
// the parts are reached with the arrow keys and typed separators.
void typeIntoSections(QDateTimeEdit *edit);

} // namespace rovenzia
