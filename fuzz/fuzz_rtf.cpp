// libFuzzer target for the rich-text reader. Whatever the bytes, the reader must return
// without a crash, a hang or a leak, report an error exactly when it did not read everything,
// and give the same text whether it fills a document or builds plain text.
#include "platform/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The document's text in the plain-text convention: paragraphs and line breaks as CR.
QString documentText(const QTextDocument& doc) {
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b != doc.begin()) text += QChar(u'\r');
        text += b.text();
    }
    text.replace(QChar(0x2028), QChar(u'\r'));
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    velpo::RtfReadResult plain;
    const QString text = velpo::rtfToPlainText(bytes, &plain);
    check(plain.complete == plain.error.isEmpty());
    for (const QChar c : text) check(c.unicode() >= 0x20 || c == u'\r' || c == u'\t');

    QTextDocument doc;
    const velpo::RtfReadResult rich = velpo::readRtf(bytes, doc);
    check(rich.complete == plain.complete && rich.error == plain.error);
    check(documentText(doc) == text);
    return 0;
}
