#pragma once
// A tool dialog shown over the drawing environment writes its highlighted button's
// description into the environment's caption and information label. The environment
// registers how; with none registered the call does nothing.
#include <QString>
#include <functional>

namespace velpo {

class Form;

void showToolCommandDescription(const QString& description);
// The environment registers how a tool dialog writes into its caption and, with ownCommand, the
// description of its own highlighted button, which the caption names again when the last tool
// dialog over it has closed.
void setToolCommandDescriptionHandler(std::function<void(const QString&)> handler,
                                      std::function<QString()> ownCommand = {});

// Shows a tool dialog that writes the caption as a modal dialog; highlighted gives the
// description of its highlighted button for as long as it is open. When it has closed, the
// window now in front names its own highlighted command again: the tool dialog beneath that
// writes the caption, else the environment. The caption is the one text that names the command
// that the select switch acts on, so it never keeps naming a button of a window that is gone.
void showCaptionToolModal(Form& dialog, std::function<QString()> highlighted);

}  // namespace velpo
