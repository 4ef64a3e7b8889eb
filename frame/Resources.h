#pragma once
namespace velpo {
// Registers the pictures compiled into the program (call once, before any window is made).
void initResources();
}  // namespace velpo
