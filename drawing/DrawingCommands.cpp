/*
 * Holds the 33 command rows in one static table and checks how their handlers get filled in. Rows
 * owned by the environment carry lambdas that call its private blocks from the start. Every other
 * provider hands in its handlers through provideCommandHandlers, which stops the program unless
 * the set matches its rows exactly. Every lookup goes through row, which finds a slot by offset
 * and confirms the stored index. requireEveryCommandHandler is the last check, and
 * replaceCommandHandler swaps a single row's handler. The two busy tests read the shared state S.
 */
#include "drawing/DrawingCommands.h"

#include "drawing/AmbienteDisegno.h"
#include "frame/State.h"

#include <QtGlobal>
#include <algorithm>
#include <array>

namespace velpo {

namespace {
// 101 to 133 gives 33 slots; a row left out of the list would leave a slot with index 0 and shift
// the later rows off their offsets, which row() then rejects.
constexpr std::size_t CommandCount = LastDrawingCommand - FirstDrawingCommand + 1;

// Joins indexes for the fatal messages: {101, 115} gives "101, 115", and an empty vector gives an
// empty list.
QByteArray indexList(const std::vector<int>& indexes) {
    QByteArray list;
    for (int i : indexes) list += (list.isEmpty() ? "" : ", ") + QByteArray::number(i);
    return list;
}

// Used only in fatal messages; "?" covers a value outside the enumerators.
const char* providerName(CommandProvider p) {
    switch (p) {
    case CommandProvider::Environment: return "Environment";
    case CommandProvider::FileCommands: return "FileCommands";
    case CommandProvider::LoadSaveCommands: return "LoadSaveCommands";
    case CommandProvider::ObjectCommands: return "ObjectCommands";
    case CommandProvider::ElementCommands: return "ElementCommands";
    case CommandProvider::SettingsPanel: return "SettingsPanel";
    }
    return "?";
}
}  // namespace

// The table itself; a friend of the environment, whose own handlers are its private blocks.
struct DrawingCommandTable {
    using Rows = std::array<DrawingCommand, CommandCount>;

    // Each lambda captures its command's own index, so the shared newShape and editCommand blocks
    // learn which button ran them.
    static CommandHandler shape(int i) { return [i](AmbienteDisegno& w) { w.newShape(i); }; }
    static CommandHandler edit(int i) { return [i](AmbienteDisegno& w) { w.editCommand(i); }; }

    static Rows& rows() {
        using enum CommandProvider;
        // Built on the first call and kept for the program's life; rows of other providers start
        // with an empty handler until they register, and any handler here can later be overwritten
        // through row().
        static Rows table = {{
            {101, "Primitiva Linea", "cmd-line", 1204, Environment, shape(101)},
            {102, "Primitiva Arco", "cmd-arc", 1206, Environment, shape(102)},
            {103, "Primitiva Rettangolo", "cmd-rectangle", 1208, Environment, shape(103)},
            {104, "Primitiva Ellisse", "cmd-ellipse", 1210, Environment, shape(104)},
            {105, "Modifica Inizio Linea", "cmd-line-start", 1212, Environment, edit(105)},
            {106, "Modifica Fine Linea", "cmd-line-end", 1214, Environment, edit(106)},
            {107, "Modifica Inizio Arco", "cmd-arc-start", 1216, Environment, edit(107)},
            {108, "Modifica Fine Arco", "cmd-arc-end", 1218, Environment, edit(108)},
            {109, "Ruota Intero Arco", "cmd-arc-rotate", 1220, Environment, edit(109)},
            {110, "Modifica Forma Ellisse o Arco", "cmd-ellipse-shape", 1222, Environment, edit(110)},
            {111, "Modifica Grandezza 1", "cmd-resize-1", 1224, Environment, edit(111)},
            {112, "Modifica Grandezza 2", "cmd-resize-2", 1226, Environment, edit(112)},
            {113, "Muove l'Elemento Attivo", "cmd-move", 1228, Environment, edit(113)},
            {114, "Colora Zona", "cmd-fill", 1230, Environment, [](AmbienteDisegno& w) { w.newFill(); }},
            {115, "Scelta Colore Zona", "cmd-fill-colour", 1232, ObjectCommands, {}},
            {116, "Scelta Forme Piene o Vuote", "cmd-shapes-empty", 1234, ObjectCommands, {}},
            {117, "Fissa le modifiche sul Disegno", "cmd-commit", 1202, Environment, [](AmbienteDisegno& w) { w.commit(); }},
            {118, "Annulla Operazioni", "cmd-undo", 1240, Environment, [](AmbienteDisegno& w) { w.cancelOrUndo(); }},
            {119, "Nuovo Disegno", "cmd-new", 1242, FileCommands, {}},
            {120, "Seleziona un Oggetto", "cmd-select", 1244, Environment,
             [](AmbienteDisegno& w) { w.newSelectionRectangle(); }},
            {121, "Sceglie/Cambia l'Elemento Attivo", "cmd-pick-element", 1246, ElementCommands, {}},
            {122, "Duplica l'Ultima Primitiva disegnata", "cmd-duplicate", 1248, ElementCommands, {}},
            {123, "Ribalta l'Oggetto Attivo", "cmd-flip", 1250, ObjectCommands, {}},
            {124, "Accesso ad Utilità e Settaggi", "cmd-tools", 1254, SettingsPanel, {}},
            {125, "Disegna l'Ultimo Oggetto Attivo", "cmd-redraw-object", 1258, ElementCommands, {}},
            {126, "Sceglie fra Copia o Sposta l'Oggetto Selezionato", "cmd-object-copy", 1260, ObjectCommands, {}},
            {127, "Elimina Oggetto Selezionato", "cmd-delete", 1262, ObjectCommands, {}},
            {128, "Scrittura Testi", "cmd-text", 1264, ElementCommands, {}},
            {129, "Importa Immagine Da File", "cmd-picture", 1266, ElementCommands, {}},
            {130, "Leggi Disegno", "cmd-open", 1268, LoadSaveCommands, {}},
            {131, "Salva Disegno", "cmd-save", 1270, LoadSaveCommands, {}},
            {132, "Stampa Disegno", "cmd-print", 1276, FileCommands, {}},
            {133, "Chiudi l'Ambiente di Disegno", "cmd-close", 1278, Environment,
             [](AmbienteDisegno& w) { w.closeEnvironment(); }},
        }};
        return table;
    }

    static DrawingCommand* row(int index) {
        if (index < FirstDrawingCommand || index > LastDrawingCommand) return nullptr;
        DrawingCommand& r = rows()[std::size_t(index - FirstDrawingCommand)];
        // The offset picks the slot, and comparing the stored index makes a misordered or short
        // table return nullptr instead of another command's row.
        return r.index == index ? &r : nullptr;
    }
};

// The span is read-only, but the handlers it shows change when providers register.
std::span<const DrawingCommand> drawingCommands() { return DrawingCommandTable::rows(); }

const DrawingCommand* drawingCommand(int index) { return DrawingCommandTable::row(index); }

void provideCommandHandlers(CommandProvider provider,
                            std::initializer_list<std::pair<int, CommandHandler>> handlers) {
    // owned lists this provider's rows in index order; given collects the indexes already
    // accepted, to catch duplicates.
    std::vector<int> owned, given;
    for (const DrawingCommand& r : drawingCommands())
        if (r.provider == provider) owned.push_back(r.index);
    for (const auto& [index, handler] : handlers) {
        const DrawingCommand* r = drawingCommand(index);
        // qFatal ends the program, and every check runs before any handler is written, so a
        // registration either installs its whole set or none.
        if (!r || r->provider != provider || !handler || std::count(given.begin(), given.end(), index))
            qFatal("%s provides a handler for command %d, which is not one of its rows (%s) or is given twice "
                   "or empty",
                   providerName(provider), index, indexList(owned).constData());
        given.push_back(index);
    }
    // Every accepted index is distinct and owned, so a size mismatch can only mean rows left out:
    // ObjectCommands giving all of 115, 116, 123 and 126 but not 127 reports 127.
    if (given.size() != owned.size()) {
        std::vector<int> missing;
        for (int i : owned)
            if (!std::count(given.begin(), given.end(), i)) missing.push_back(i);
        qFatal("%s provides no handler for command %s", providerName(provider), indexList(missing).constData());
    }
    for (const auto& [index, handler] : handlers) DrawingCommandTable::row(index)->handler = handler;
}

void replaceCommandHandler(int index, CommandHandler handler) {
    DrawingCommand* r = DrawingCommandTable::row(index);
    // Only the row's existence is checked here: a row of any provider can be replaced, and an
    // empty handler is accepted.
    if (!r) qFatal("No drawing command %d", index);
    r->handler = std::move(handler);
}

// The result is in index order because it walks the table; an empty result means every button has
// a handler.
std::vector<int> commandsWithoutHandler() {
    std::vector<int> missing;
    for (const DrawingCommand& r : drawingCommands())
        if (!r.handler) missing.push_back(r.index);
    return missing;
}

void requireEveryCommandHandler() {
    if (const std::vector<int> missing = commandsWithoutHandler(); !missing.empty())
        qFatal("No handler was registered for drawing command %s", indexList(missing).constData());
}

// A positive ModifyButton or ElementButton counts; zero or a negative value means idle.
bool editInProgress() { return S.ModifyButton > 0 || S.ElementButton > 0; }

// Only an ObjectMode of exactly 1 counts as an active object here.
bool busy() { return editInProgress() || S.ObjectMode == 1; }

}  // namespace velpo
