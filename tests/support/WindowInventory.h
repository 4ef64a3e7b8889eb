#pragma once
// A window written out as text, control by control: what each shows (class, place in the
// window, shown or hidden, text, font, colours, picture, mark) in the order the controls were
// made. A test holds a window's whole look and layout by comparing its inventory with the one
// kept under tests/golden (one file for each area and kind of window, a section for each state);
// on a difference it names the lines that differ. With
// VELPO_WRITE_GOLDEN=1 in the environment the kept inventory is written anew instead (for a
// deliberate change of a window, to be read over before it is committed).
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace velpo::test {

// The inventory of a window (or of any widget and what it holds).
QString windowInventory(const QWidget* window);

// The inventory matches tests/golden/<name>.txt.
::testing::AssertionResult matchesGolden(const QWidget* window, const QString& name);

}  // namespace velpo::test
