#pragma once
// The full-screen windows replace one another: the new one is prepared and shown, then the old
// one is hidden and unloaded. Windows of later layers (the drawing environment, the list
// chooser) register themselves here, so that the frame can open them without depending on them.
#include <functional>

namespace velpo {

class Form;
class ScanningWindow;

enum class ScreenKind { MainMenu, DrawingEnvironment, Information, Settings };

// Loads a fresh instance of a screen, runs its opening method and returns it (not yet shown).
using ScreenFactory = std::function<Form*()>;
void registerScreen(ScreenKind kind, ScreenFactory factory);
bool screenAvailable(ScreenKind kind);

// The screen switch: hourglass, open the new screen, show it, unload the old one, pointer back.
// A screen that is not available beeps, and the old one scans on.
void switchScreen(ScanningWindow* from, ScreenKind to);

// Opens a fresh main menu (prepared by AttivaMenùGenerale) and returns it, not yet shown.
Form* openMainMenu();
// Draws a main menu once off the screen, without its highlight, and lets it go: its pictures
// and the faces of its texts are then ready for the first one painted on the screen. Start-up
// does it while the databases' keys are derived, when it has nothing else to do.
void prepareMainMenuPaint();

// The list chooser, through ShowChoiceList. Returns false (after a beep) while none is
// available.
using ListChooser = std::function<void()>;
void registerListChooser(ListChooser chooser);
bool chooseFromList();

}  // namespace velpo
