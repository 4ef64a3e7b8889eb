/*
 * Texts of the settings screen's four messages, joined with carriage returns: two refusals of a
 * scan latency outside 500 to 5000 ms, the saved confirmation and the question asked before
 * unsaved changes are dropped.
 */
#pragma once
// The messages of the settings screen, each whole, as its box shows them.
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace velpo::test {

// The parts as the lines of one message.
inline QString lines(std::initializer_list<const char*> parts) {
    QStringList l;
    for (const char* p : parts) l << QString::fromUtf8(p);
    // The separator is a carriage return with none after the last line, so {"a", "b"} gives "a\rb"
    // and an empty list gives an empty string.
    return l.join(QChar(13));
}
inline const QString BelowRefusal = lines({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON può",
                                           "essere inferiore a 500 millisecondi!", "Premere «OK» per continuare!"});
inline const QString AboveRefusal = lines({"ATTENZIONE!", "Il «Tempo Latenza Scansione» NON può",
                                           "essere maggiore di 5000 millisecondi!", "Premere «OK» per continuare!"});
inline const QString Confirmation = lines({"La registrazione delle Configurazioni Generali", "è avvenuta correttamente!",
                                           "Premere «OK» per continuare!"});
// Words split with a hyphen across lines stay split, because the text is compared whole, line
// breaks included.
inline const QString UnsavedQuestion =
    lines({"ATTENZIONE!", "Sono state modificate le Configurazioni Gene-",
           "rali ma NON è stata effettuata la loro registra-", "zione!",
           "Se si prosegue TUTTI i cambiamenti apportati", "verranno PERSI DEFINITIVAMENTE!",
           "Premere «OK» per proseguire ugualmente", "oppure «Annulla» per Abbandonare!"});

}  // namespace velpo::test
