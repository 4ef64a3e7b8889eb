#pragma once
namespace velpo {
// Registers every window that a lower layer opens without knowing it: the screens the main
// menu switches to and the tool dialogs of the drawing environment.
void registerWindows();
}  // namespace velpo
