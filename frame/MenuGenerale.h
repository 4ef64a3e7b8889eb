#pragma once
// The full-screen main menu: Disegno, Cartelle, Informazioni, Configurazioni, Esci, the active
// drawing folder, and the active-folder file that remembers it between runs.
#include "frame/ScanningWindow.h"

#include <optional>

namespace velpo {

class MenuGenerale : public ScanningWindow {
    Q_OBJECT
public:
    MenuGenerale();
    void AttivaMenùGenerale();
    void TastoMenùVelpo_Click(int index);
    void Click(int index) override { TastoMenùVelpo_Click(index); }

    Label* activeFolderCaption() const { return activeFolder_; }

protected:
    bool acceptsQuickKeys() const override { return true; }
    void afterSelect(int index) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    void showActiveFolderCaption();
    void restartAfterFailure();
    Label* activeFolder_;
};

// The active folder's caption: name, three blanks, "[ ", the code in at least four digits, " ] ".
QString activeFolderCaption(const QString& name, int code);
// Path of CartellaVelpo.Crt.
QString activeFolderFilePath();
// The first number of the file's text, blanks around it skipped; nullopt when it holds none.
std::optional<int> parseActiveFolderFile(const QByteArray& content);
// The first number of the file at path, read however long the file is; nullopt when the file
// holds none. A file that cannot be opened raises its error.
std::optional<int> readActiveFolderFile(const QString& path);

}  // namespace velpo
