#pragma once
// QString values in GoogleTest's failure messages, as the text in quotes.
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
