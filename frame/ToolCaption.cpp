#include "frame/ToolCaption.h"

namespace velpo {

namespace {
std::function<void(const QString&)>& handler() {
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

void showToolCommandDescription(const QString& description) {
    if (handler()) handler()(description);
}

void setToolCommandDescriptionHandler(std::function<void(const QString&)> h) { handler() = std::move(h); }

}  // namespace velpo
