#include "frame/ToolCaption.h"

#include "platform/Form.h"

#include <vector>

namespace velpo {

namespace {
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}

std::function<QString()>& environmentCommand() {
    static std::function<QString()> c;
    return c;
}

// The tool dialogs that write the caption and are open, the one in front last.
std::vector<std::function<QString()>>& openWriters() {
    static std::vector<std::function<QString()>> w;
    return w;
}

// The window in front names its own highlighted command again.
void showFrontCommand() {
    if (!openWriters().empty()) return showToolCommandDescription(openWriters().back()());
    if (environmentCommand()) showToolCommandDescription(environmentCommand()());
}
}  // namespace

void showToolCommandDescription(const QString& description) {
    if (handler()) handler()(description);
}

void setToolCommandDescriptionHandler(std::function<void(const QString&)> h, std::function<QString()> ownCommand) {
    handler() = std::move(h);
    environmentCommand() = std::move(ownCommand);
}

void showCaptionToolModal(Form& dialog, std::function<QString()> highlighted) {
    openWriters().push_back(std::move(highlighted));
    try {
        dialog.showModal();
    } catch (...) {
        // The program's end passing through: nothing is named any more.
        openWriters().pop_back();
        throw;
    }
    openWriters().pop_back();
    showFrontCommand();
}

}  // namespace velpo
