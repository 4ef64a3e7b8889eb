#pragma once
// The settings panel: a narrow modal scanning window with thirteen picture buttons (134..146)
// that the drawing environment's command 124 opens over the right end of the canvas. From it a
// switch user sets the movement step and the line width (four levels each), opens the font
// panel, chooses the line and background colours, shows every fill as a flood fill or as a
// disc, manages the object folders, reads an object from the object library into the active
// object and saves the active object there. Every command but "Chiudi" and a completed
// "Leggi Oggetto" leaves the panel open and, in modes 1 and 2, scans again.
#include "frame/ScanningWindow.h"

#include <QPoint>
#include <QString>

namespace velpo {

class QuadroSettaggi : public ScanningWindow {
    Q_OBJECT
public:
    static constexpr int First = 134, Last = 146;
    static constexpr int FoldersButton = 134, StepButton = 135, WidthButton = 136, FontButton = 137,
                         LineColourButton = 138, BackgroundButton = 139, CloseButton = 140, RealFillsButton = 141,
                         DiscFillsButton = 142, ReadObjectButton = 143, SaveObjectButton = 144,
                         ImportButton = 145, ExportButton = 146;

    QuadroSettaggi();

    // Prepares and places the panel for one opening: pointer picture, frames, the cursor on
    // "Selezione Cartelle", the level pictures of 135 and 136. Errors are reported under 1900.
    void AttivaQuadroSettaggi();

    void TastoDisegno_Click(int index);
    void Click(int index) override { TastoDisegno_Click(index); }
    void HighlightCurrentButton() override { PaintCommandHighlight(); }
    // Enter presses the highlighted button in mode 4 and wherever Enter is the select switch;
    // in mode 3 with Enter as the scan switch it moves the cursor, as the scan switch does.

    // Where the panel stands, in twips from the screen's top-left corner (the drawing
    // environment covers the screen from there): the canvas's right end beside buttons 120
    // and 121.
    QPoint placedAtTwips() const { return placedAt_; }

    static QString description(int index);
    // The pictures of the level buttons for a level 1..4; empty for any other level.
    static QString stepPicture(int level);
    static QString widthPicture(int level);

private:
    void PaintCommandHighlight();
    void restart();
    void refuse();

    void chooseFolders();
    void nextStepLevel();
    void nextWidthLevel();
    void openFontPanel();
    void chooseLineColour();
    void chooseBackgroundColour();
    void showFillsAs(int flag);
    void readObject();
    void saveObject();
    void notOperative();

    QPoint placedAt_;
};

// The title of the drawing environment after the panel: "Programma «VELPO»  -  AMBIENTE  DI
// DISEGNO  #  Cartella Attiva: « name   [ 0007 ] » ".
QString settingsPanelEnvironmentTitle();

// Opens the panel (load, AttivaQuadroSettaggi, modal) and, once it has closed, rebuilds the
// environment's title, caption and information label.
void ShowSettingsPanel();

// Fills the handler of command 124, "Accesso ad Utilità e Settaggi", in the command table
// (drawing/DrawingCommands.h).
void registerSettingsPanelCommand();

}  // namespace velpo
