#pragma once
// One element of a drawing: the fixed 22-field record that every kind of element uses, and
// that the action tables store column for column under the same names.
#include <QString>
#include <cstdint>
#include <vector>

namespace velpo {

enum ActionKind : std::int32_t {
    KindLine = 1,
    KindArc = 2,
    KindRectangle = 3,
    KindEllipse = 4,
    KindFill = 5,
    KindText = 6,
    KindImage = 7,
    KindSelectionRectangle = 8,  // drawn while a selection is made, never stored
};

struct DrawingAction {
    std::int32_t TipoAzione = 0;
    std::int32_t XInizio = 0;
    std::int32_t YInizio = 0;
    std::int32_t XFine = 0;
    std::int32_t YFine = 0;
    std::int32_t ColLinea = 0;
    std::int32_t ColZona = 0;
    std::int32_t FlagPienoVuoto = 0;
    std::int32_t SpessLinea = 0;
    float XCentro = 0;
    float YCentro = 0;
    float RadIniz = 0;
    float RadFine = 0;
    float RaggioVert = 0;
    float RaggioOriz = 0;
    std::int16_t InterlineaTesto = 0;
    QString Testo;
    QString NomeFont;
    std::int32_t SizeFont = 0;
    std::int32_t Corsivo = 0;
    std::int32_t Grassetto = 0;
    QString NomeFileImmagine;

    bool operator==(const DrawingAction&) const = default;
};

// A 1-based list: element 0 is never used. An empty vector is an unallocated array; a list
// with count n has n + 1 elements.
template <class T>
using OneBased = std::vector<T>;

using ActionArray = OneBased<DrawingAction>;

// Resizes a list to 0 To count, keeping the contents that fit.
template <class T>
void redimPreserve(OneBased<T>& list, std::size_t count) {
    list.resize(count + 1);
}
// Resizes a list to 0 To count with fresh elements.
template <class T>
void redim(OneBased<T>& list, std::size_t count) {
    list.assign(count + 1, T{});
}

}  // namespace velpo
