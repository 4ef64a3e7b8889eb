#pragma once
// The drawing environment: the full-screen window with the canvas, the 33 scanned command
// buttons, the status row, the element in progress and the active object.
#include "drawing/DrawingCommands.h"
#include "drawing/Selection.h"
#include "frame/DrawingAction.h"
#include "frame/ScanningWindow.h"

#include <QCursor>
#include <QPointer>
#include <functional>

namespace velpo {

class PictureSurface;

// The window's own fields (all zero when the window is loaded).
struct EnvironmentFields {
    std::int16_t DirectionStepping = 0;
    double DegreeToRadian = 0;
    ObjectSelection Selection;  // the last rectangle selection: numbers taken, object steps
    std::int16_t CanvasCentreX = 0, CanvasCentreY = 0;
    float FillPointX = 0, FillPointY = 0;
    std::int16_t RefusedKeyCode = 0;
    std::int16_t ShapeFillFlag = 0;
    std::int16_t SelectionLeft = 0, SelectionTop = 0, SelectionRight = 0, SelectionBottom = 0;
    DrawingAction WorkRecord;  // only its first fifteen fields are used
    std::int16_t DefaultBoxLeft = 0, DefaultBoxTop = 0, DefaultBoxRight = 0, DefaultBoxBottom = 0;
    std::int16_t DefaultRadius = 0;
    std::int16_t DefaultArcStart = 0, DefaultArcEnd = 0;
    std::int16_t ReEditedAction = 0;
    DrawingAction NewElement;
    std::int16_t EditKeyCode = 0;
};

class AmbienteDisegno : public ScanningWindow {
    Q_OBJECT
public:
    AmbienteDisegno();
    ~AmbienteDisegno() override;

    // The environment on show, if any.
    static AmbienteDisegno* instance();

    void AttivaAmbienteDisegno();
    void TastoDisegno_Click(int index);
    void Click(int index) override { TastoDisegno_Click(index); }
    void HighlightCurrentButton() override;
    void KeyDown(int& keyCode, int shift) override;

    // Replays ReplayFrom..ReplayTo of ActionList onto the canvas's persistent layer.
    void TracciaAzioni();
    // Shows the element in progress and the active object on the temporary layer.
    void TracciaElementoAttivo();

    PictureSurface* canvas() const { return canvas_; }
    EnvironmentFields& fields() { return f_; }
    QString description(int index) const;
    // Where the fill crosshair stands, in canvas units (its top-left corner), and whether shown.
    QPointF crosshairPlace() const { return crosshair_; }
    bool crosshairVisible() const;
    Label* infoLabel() const { return info_; }
    Label* drawingNameLabel() const { return drawingName_; }
    Label* lineColourSwatch() const { return lineSwatch_; }
    Label* zoneColourSwatch() const { return zoneSwatch_; }

    static constexpr int CrosshairOffset = 230;
    // The pointer picture of the environment, its canvas and every dialog shown over it.
    static QCursor pointer();

protected:
    void mousePressEvent(QMouseEvent*) override;

public:
    // What the command blocks share.
    void restartScan();                 // step R: the scan starts again in modes 1 and 2
    void refuse();                      // beep, then step R
    void endEditInProgress();           // frames and ModifyButton back to idle
    void paintFrame(int index, VbColour colour);
    void placeCrosshair(float x, float y);
    void showCrosshair(bool on);
    // The canvas emptied and the whole drawing replayed onto it.
    void redrawWholeDrawing();
    // An empty, unnamed, never saved drawing on an empty canvas (the snapshots are not touched).
    void startEmptyDrawing();
    // Starts the direction-scanning edit of ModifyButton.
    void RunDirectionScanCommand();
    // The caption from EnvironmentTitle and the description of a button.
    void setCaptionFor(int index);
    // EnvironmentTitle for the active folder: the opening's, and with "Programma " in front the
    // one after the settings panel.
    static QString folderTitle(bool withProgramma);

    // Puts a stand-in in the place of a command's handler (see replaceCommandHandler).
    using CommandBlock = CommandHandler;
    static void registerCommandBlock(int index, CommandBlock block) { replaceCommandHandler(index, std::move(block)); }

private:
    // The command table names the blocks below as the environment's own handlers.
    friend struct DrawingCommandTable;

    void buildLayout();
    void showToolDescription(const QString& description);

    // The blocks of the dispatcher.
    void newShape(int index);
    void newFill();
    void newSelectionRectangle();
    void closeEnvironment();
    void editCommand(int index);
    void commit();
    void cancelOrUndo();

    // Direction scanning.
    void startDirectionRepeat();
    void stopDirectionRepeat();
    void directionRepeatDue();
    void askDirectionAgain();
    void endDirectionCommand();
    void endObjectEdit();
    static int arrowOf(int direction);

    // One edit step on the element in progress and the active object (key handler, 5-7).
    void applyEditKey(int keyCode);
    void applyEditStepTo(DrawingAction& work, bool objectRule);
    static void copyEditFields(const DrawingAction& from, DrawingAction& to);

    EnvironmentFields f_;
    PictureSurface* canvas_ = nullptr;
    PictureBox* crosshairPicture_ = nullptr;
    QPointF crosshair_;
    Label* lineSwatch_ = nullptr;
    Label* zoneSwatch_ = nullptr;
    Label* drawingName_ = nullptr;
    Label* info_ = nullptr;
    Clock::TimerId repeatTimer_ = 0;
    std::uint32_t repeatShownAt_ = 0;
};

// Registers the drawing environment as the screen that Disegno opens.
void registerDrawingEnvironment();

}  // namespace velpo
