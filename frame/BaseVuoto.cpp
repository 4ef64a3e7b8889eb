/*
 * Builds the loading screen: a caption-less teal form of fixed size with a wait cursor. It holds
 * two title pictures, an hourglass, the yellow waiting label and a centred block of four credit
 * lines. Every control is placed in twips and given a name, with an index where a name is shared.
 * The waiting label is kept in wait_ so that waitLabel can return it.
 */
#include "frame/BaseVuoto.h"

namespace velpo {

BaseVuoto::BaseVuoto() {
    setWindowTitle(QStringLiteral("VELPO"));
    setCaptionBar(false);
    setClientSizeTwips(15330, 11490);
    setBackColour(colours::Teal);
    setCursor(Qt::WaitCursor);
    // Both title pictures share the name "ImmagineScrittaVELPO" and are told apart by their
    // indexes, 0 and 1.
    auto* name0 = named(new PictureBox(this, colours::Teal), "ImmagineScrittaVELPO", 0);
    placeTwips(name0, 4110, 390, 6840, 1680);
    name0->setPicture(QStringLiteral(":/pictures/title-velpo.svg"));
    auto* name1 = named(new PictureBox(this, colours::Teal), "ImmagineScrittaVELPO", 1);
    placeTwips(name1, 4080, 2100, 7155, 1650);
    name1->setPicture(QStringLiteral(":/pictures/title-velpo-2.svg"));
    auto* waiting = named(new PictureBox(this, colours::Teal), "AttendereImgBV");
    placeTwips(waiting, 6638, 4455, 1875, 1860);
    waiting->setPicture(QStringLiteral(":/pictures/hourglass.svg"));
    wait_ = named(new Label(this, QStringLiteral("  ATTENDERE: Programma «VELPO» in caricamento!  ")), "AttendereStrBV");
    placeTwips(wait_, 3398, 6615, 8535, 420);
    wait_->setAlignment(Qt::AlignCenter);
    wait_->setColours(colours::Yellow, colours::Teal, true);
    wait_->setFont(classicFont(QStringLiteral("Arial"), 15.75, true));
    // Credits block.
    const char* credits[] = {"VELPO", "Programma di disegno a scansione", "per chi usa uno o due sensori",
                             "oppure cinque tasti."};
    // The credit lines start at 7905 twips and step down by 450, so the four lines sit at 7905,
    // 8355, 8805 and 9255, with indexes 0 to 3.
    double top = 7905;
    int credit = 0;
    for (const char* line : credits) {
        auto* l = named(new Label(this, QString::fromUtf8(line)), "ScrittaCrediti", credit++);
        placeTwips(l, 3908, top, 7500, 400);
        l->setAlignment(Qt::AlignCenter);
        l->setColours(colours::White, colours::Teal, true);
        // Only the first line, where top is still 7905, is bold.
        l->setFont(classicFont(QStringLiteral("Arial"), 12, top == 7905));
        top += 450;
    }
}

}  // namespace velpo
