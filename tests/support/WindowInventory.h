#pragma once
// A window written out as text, control by control: what each shows (class, place in the
// window, shown or hidden, text, font, colours, picture, mark) in the order the controls were
// made. Each line begins with the control's identity: the name and index by which the window's
// code knows it ("TastoDisegno(103)", "ScrittaNomeDisegno"), or, for a control the code gives no
// name (a form's inner widgets), its path: the parent's identity, its class and its place among
// the unnamed controls of that class ("QuadroUndo/QWidget[0]"). A drawing surface's line holds
// a digest of what it shows; the picture itself is kept as tests/golden/pictures/<digest>.png.
//
// A test holds a window's whole look and layout by comparing its inventory with the one kept
// in tests/golden/<area>/<window class>.txt, one file for each area and kind of window:
//   # a comment line
//   == <base state>
//   <every line of the base state>
//   == <another state>
//   <the lines of the controls whose line differs from the base>
//   + <the line of a control the base does not have>
//   - <the identity of a base control this state does not have>
//   order <identity> ...   (only where the controls stand in another order than the base's)
// The base is the first state of the file and stays first while it is kept; the others follow
// in the order of their names. So a control added shows as its one line, and a state added as
// its own section. With VELPO_WRITE_GOLDEN=1 the state is written anew instead (for a
// deliberate change of a window, to be read over before it is committed); several test
// processes may write states of the same file at once.
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace velpo::test {

// The inventory of a window (or of any widget and what it holds).
QString windowInventory(const QWidget* window);

// The inventory matches the state `name` = "<area>/<state>" kept in
// tests/golden/<area>/<window class>.txt. On a difference it lists the differing controls by
// identity, kept and now, and for a drawing surface writes the kept picture, the one now and
// their difference to the test output folder.
::testing::AssertionResult matchesGolden(const QWidget* window, const QString& name);

// For the test binaries' command line: `--golden-state=<area>/<window class>/<state>` prints
// one kept state whole; `--golden-state=<area>/<window class>` lists the kept states;
// `--golden-base=<area>/<window class>/<state>` rewrites the file with that state as its base;
// `--golden-prune` removes the kept pictures that no inventory names any more.
// Returns the process's exit code, or -1 when the arguments ask for none of these.
int goldenCommand(int argc, char** argv);

}  // namespace velpo::test
