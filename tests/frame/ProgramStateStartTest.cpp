// The program-wide state and a drawing element as they start: every number 0, every text and
// list empty, so that nothing of a run before is taken for a choice of this one.
#include "frame/State.h"

#include <gtest/gtest.h>

using namespace velpo;

TEST(ProgramStateStartTest, EveryNumberOfTheStateStartsAtZero) {
    S.OperatingMode = 4;
    S.ErrorSection = 2400;
    S.ActiveFolderName = "x";
    S.ListButtonFlags = {1, 1, 1, 1};
    resetProgramState();
#define F(name) std::pair<const char*, double>(#name, double(S.name))
    const std::pair<const char*, double> fields[] = {
        F(OperatingMode), F(SelectKey), F(ScanKey), F(ScanInversionMode), F(ScanLatencyMs), F(SettingsFilling),
        F(MessageKind), F(MessageDefaultButton), F(MessageAnswer), F(ListKind), F(ListSubMode), F(ListRowCount),
        F(ObjectCount), F(TextLineCount), F(TextMaxLength), F(TextLineSpacing), F(SplitLineCount), F(ActionCount),
        F(ActiveObjectActionCount), F(ReplayFrom), F(ReplayTo), F(ModifyButton), F(ElementButton), F(ReEditFlag),
        F(ActiveAction), F(ChosenDirection), F(ChosenFlip), F(ObjectMode), F(ObjectCopyOrMove), F(BoundsIncludeArcAxes),
        F(ObjectHalfWidth), F(ObjectHalfHeight), F(ObjectMinX), F(ObjectMinY), F(ObjectMaxX), F(ObjectMaxY),
        F(SavedBoundsMinX), F(SavedBoundsMinY), F(SavedBoundsMaxX), F(SavedBoundsMaxY), F(EllipseBoxLeft), F(EllipseBoxTop),
        F(EllipseBoxRight), F(EllipseBoxBottom), F(ActiveDrawingCode), F(DrawingState), F(SaveAsNewFlag), F(PaperFormat),
        F(DrawingCodeToLoad), F(LoadedActionCount), F(SaveDrawingCode), F(SaveActionCount), F(ObjectCodeToLoad), F(LoadedObjectActionCount),
        F(ObjectSaveActionCount), F(UndoCode), F(UndoStep), F(ObjectFolderCode), F(FontSize), F(FontItalic),
        F(FontBold), F(BackgroundColour), F(LineColour), F(ZoneColour), F(ChosenColour), F(MoveStep),
        F(MoveStepLevel), F(LineWidth), F(LineWidthLevel), F(ResizeFactorStep), F(AngleStep), F(ActiveFolderCode),
        F(MinScreenWidthPx), F(MinScreenHeightPx), F(ErrorSection), F(ErrorOutcome), F(StartingUp), F(RecordMissing),
        F(StartupFailureCode), F(ProgressTextOnly), F(ProgressStep), F(SearchSubfolders), F(FoundFileCount),
    };
#undef F
    for (const auto& [name, value] : fields) EXPECT_EQ(value, 0.0) << name;
    for (std::int16_t f : S.ListButtonFlags) EXPECT_EQ(f, 0);
    EXPECT_TRUE(S.ActiveFolderName.isEmpty());
    EXPECT_TRUE(S.MessageText.isEmpty());
    EXPECT_TRUE(S.MessageTable.empty());
    EXPECT_TRUE(S.ActionList.empty());
    EXPECT_FALSE(S.ConfigDatabase);
    EXPECT_EQ(UndoCodeBase, 1000000);
    EXPECT_EQ(SystemFolderCode, 1);
}

TEST(ProgramStateStartTest, ADrawingElementStartsEmpty) {
    const DrawingAction a;
#define A(name) std::pair<const char*, double>(#name, double(a.name))
    const std::pair<const char*, double> fields[] = {
        A(TipoAzione), A(XInizio), A(YInizio), A(XFine), A(YFine), A(ColLinea),
        A(ColZona), A(FlagPienoVuoto), A(SpessLinea), A(XCentro), A(YCentro), A(RadIniz),
        A(RadFine), A(RaggioVert), A(RaggioOriz), A(InterlineaTesto), A(SizeFont), A(Corsivo),
        A(Grassetto),
    };
#undef A
    for (const auto& [name, value] : fields) EXPECT_EQ(value, 0.0) << name;
    EXPECT_TRUE(a.Testo.isEmpty());
    EXPECT_TRUE(a.NomeFont.isEmpty());
    EXPECT_TRUE(a.NomeFileImmagine.isEmpty());
    const int kinds[] = {KindLine, KindArc, KindRectangle, KindEllipse, KindFill, KindText, KindImage, KindSelectionRectangle};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kinds[i], i + 1);
    // A 1-based list of n holds n + 1 elements; a new one holds fresh elements, a kept one its own.
    OneBased<int> l;
    redim(l, 3);
    EXPECT_EQ(l, (std::vector<int>{0, 0, 0, 0}));
    l[1] = 7;
    redimPreserve(l, 4);
    EXPECT_EQ(l, (std::vector<int>{0, 7, 0, 0, 0}));
    redim(l, 1);
    EXPECT_EQ(l, (std::vector<int>{0, 0}));
}
