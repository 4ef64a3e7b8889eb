#pragma once
// The list chooser: a modal scanning window that shows a choice list 20 rows at a time, with
// an up and a down arrow, OK, new folder, delete and exit. Its buttons are scanned from 100 to
// 125 and their colour is the only highlight (grey idle, yellow selected row, light cyan under
// the cursor). The input is the list of the choice-list protocol (ListKind, ListTitle,
// ListButtonFlags, ListRows, ListRowCount); OK leaves the selected row in ChosenListItem, exit
// leaves it empty.
#include "frame/ScanningWindow.h"

namespace velpo {

class QuadroMostraLista : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 100, Last = 125;
    static constexpr int UpButton = 100, FirstRow = 101, LastRow = 120, DownButton = 121;
    static constexpr int OkButton = 122, NewFolderButton = 123, DeleteButton = 124, ExitButton = 125;
    static constexpr int RowsShown = 20;

    QuadroMostraLista();

    // Prepares the window from the list of the protocol: no selection, cursor on the first
    // row, first entry on top. Called before showing and after every change of the list.
    void AttivaQuadroMostraLista();
    void TastoLista_Click(int index);
    void Click(int index) override { TastoLista_Click(index); }
    void HighlightCurrentButton() override { PaintListHighlight(); }

    int selectedRowButton() const { return selected_; }
    int firstShownRow() const { return firstShown_; }
    // The list call the window was opened for (ListKind and ListSubMode at its creation).
    int listKind() const { return kind_; }
    int listSubMode() const { return subMode_; }

protected:
    void afterSelect(int index) override;

private:
    void FillListLines();
    void PaintListHighlight();
    void resumeScanning();
    void clickRow(int index);
    void newFolder();
    void deleteSelected();
    QFont rowFont(const QString& row) const;

    int selected_ = 0;
    int firstShown_ = 1;
    int kind_ = 0;
    int subMode_ = 0;
};

// Makes the list chooser available to the windows of the frame (Cartelle of the main menu).
void registerListChooserWindow();
// Every window of the archive that lower layers open.
void registerArchiveWindows();

}  // namespace velpo
