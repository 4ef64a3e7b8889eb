#pragma once
// The program-wide state: every variable that windows and modules share for the whole run.
// A caller fills the input variables of an operation, runs it (or opens its dialog) and reads
// the result variables afterwards. There is exactly one instance, `S`.
#include "frame/DrawingAction.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace velpo {

class Database;
class Paint;

using i16 = std::int16_t;
using i32 = std::int32_t;

constexpr i32 UndoCodeBase = 1000000;
constexpr i32 SystemFolderCode = 1;

struct MainVLP {
    // 1. Scanning configuration
    i16 OperatingMode = 0;
    i16 SelectKey = 0;
    i16 ScanKey = 0;
    i16 ScanInversionMode = 0;
    i32 ScanLatencyMs = 0;
    i16 SettingsFilling = 0;

    // 2. Message box call
    QString MessageText;
    i16 MessageKind = 0;
    i16 MessageDefaultButton = 0;
    i16 MessageAnswer = 0;
    OneBased<QString> MessageTable;  // 0 To 12 once start-up has filled it

    // 3. List chooser call
    i16 ListKind = 0;
    i16 ListSubMode = 0;
    QString ChosenListItem;
    QString ListTitle;
    OneBased<QString> ListRows;
    i16 ListRowCount = 0;
    std::array<i16, 4> ListButtonFlags{};
    QString NewFolderName;
    i16 ObjectCount = 0;

    // 4. Text writer call and line splitting
    OneBased<QString> TextLines;
    i16 TextLineCount = 0;
    i16 TextMaxLength = 0;
    i16 TextLineSpacing = 0;
    QString TextToSplit;
    OneBased<QString> SplitLines;
    i16 SplitLineCount = 0;

    // 5. Drawing state and action lists
    ActionArray ActionList;
    i32 ActionCount = 0;
    ActionArray ActiveObjectActions;
    i16 ActiveObjectActionCount = 0;
    ActionArray ActiveObjectBackup;
    i16 ReplayFrom = 0;
    i16 ReplayTo = 0;
    i16 ModifyButton = 0;
    i16 ElementButton = 0;
    i16 ReEditFlag = 0;
    QString ImageFilePath;
    i16 ActiveAction = 0;
    i16 ChosenDirection = 0;
    i16 ChosenFlip = 0;
    i16 ObjectMode = 0;
    i16 ObjectCopyOrMove = 0;
    i16 BoundsIncludeArcAxes = 0;
    i32 ObjectHalfWidth = 0, ObjectHalfHeight = 0;
    i32 ObjectMinX = 0, ObjectMinY = 0, ObjectMaxX = 0, ObjectMaxY = 0;
    i32 SavedBoundsMinX = 0, SavedBoundsMinY = 0, SavedBoundsMaxX = 0, SavedBoundsMaxY = 0;
    float EllipseBoxLeft = 0, EllipseBoxTop = 0, EllipseBoxRight = 0, EllipseBoxBottom = 0;
    QString EnvironmentTitle;
    std::shared_ptr<Paint> PaintTool;
    QString ActiveDrawingName;
    i32 ActiveDrawingCode = 0;
    i16 DrawingState = 0;
    i16 SaveAsNewFlag = 0;
    i16 PaperFormat = 0;

    // 6. Action transfer to and from the archive
    i32 DrawingCodeToLoad = 0;
    ActionArray LoadedActions;
    i32 LoadedActionCount = 0;
    i32 SaveDrawingCode = 0;
    ActionArray SaveActions;
    i32 SaveActionCount = 0;
    i32 ObjectCodeToLoad = 0;
    ActionArray LoadedObjectActions;
    i32 LoadedObjectActionCount = 0;
    ActionArray ObjectSaveActions;
    i32 ObjectSaveActionCount = 0;

    // 7. Undo
    i32 UndoCode = 0;
    i16 UndoStep = 0;

    // 8. Objects
    i32 ObjectFolderCode = 0;
    QString ObjectFolderName;
    QString ObjectName;

    // 9. Fonts, colours and steps
    QString FontName;
    i32 FontSize = 0;
    i32 FontItalic = 0;
    i32 FontBold = 0;
    i32 BackgroundColour = 0;
    i32 LineColour = 0;
    i32 ZoneColour = 0;
    i32 ChosenColour = 0;
    i32 MoveStep = 0;
    i16 MoveStepLevel = 0;
    i16 LineWidth = 0;
    i16 LineWidthLevel = 0;
    float ResizeFactorStep = 0;
    float AngleStep = 0;

    // 10. Folders, paths and database connections. On this system the "drive" is the
    // installation root; folder settings begin with "/" and are appended to it.
    QString WindowsDir;
    QString SystemDrive;
    QString DataDrive;
    QString SystemFolder;
    QString StateFolder;
    QString BitmapsFolder;
    QString MediaFolder;
    QString DataFolder;
    QString ConfigDatabaseFile, DrawingsDatabaseFile, ObjectsDatabaseFile;
    QString DatabasePassword;
    QString InformationDocument;  // file name of the information document in SystemFolder
    QString DrawingFoldersTable, DrawingsTable, DrawingActionsTable;
    QString ObjectFoldersTable, ObjectsTable, ObjectActionsTable;
    std::shared_ptr<Database> ConfigDatabase;
    std::shared_ptr<Database> DrawingsDatabase;
    std::shared_ptr<Database> ObjectsDatabase;
    i32 ActiveFolderCode = 0;
    QString ActiveFolderName;
    i32 MinScreenWidthPx = 0, MinScreenHeightPx = 0;

    // 11. Error state
    i16 ErrorSection = 0;
    i16 ErrorOutcome = 0;
    i16 StartingUp = 0;
    i16 RecordMissing = 0;
    i16 StartupFailureCode = 0;

    // 12. Progress window
    i16 ProgressTextOnly = 0;
    QString ProgressText;
    i16 ProgressStep = 0;

    // 13. File search
    QString SearchFolder;
    OneBased<QString> SearchExtensions;
    i16 SearchSubfolders = 0;
    OneBased<QString> FoundFiles;
    i16 FoundFileCount = 0;
};

extern MainVLP S;

// Back to the start values, as when the program starts (tests use it between cases).
void resetProgramState();

}  // namespace velpo
