#pragma once
// A tool dialog shown over the drawing environment writes its highlighted button's
// description into the environment's caption and information label. The environment
// registers how; with none registered the call does nothing.
#include <QString>
#include <functional>

namespace velpo {

void showToolCommandDescription(const QString& description);
void setToolCommandDescriptionHandler(std::function<void(const QString&)> handler);

}  // namespace velpo
