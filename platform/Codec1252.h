// Windows-1252, the single-byte encoding of every text stored in files.
#pragma once

#include <QByteArray>
#include <QString>

// Encodes a text; a character that Windows-1252 lacks becomes '?'.
QByteArray ToWindows1252(const QString& text);

// Decodes Windows-1252 bytes. The five unassigned bytes (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same number, so that
// every byte survives a round trip.
QString FromWindows1252(const char* data, qsizetype size);
inline QString FromWindows1252(const QByteArray& bytes)
{
    return FromWindows1252(bytes.constData(), bytes.size());
}

// The byte for one character, or '?' when the encoding lacks it.
char ToWindows1252Char(QChar c);

// The characters of a text that Windows-1252 lacks, each once, in the order
// met (a surrogate pair kept whole); empty when the text is kept whole.
QString CharactersWindows1252Lacks(const QString& text);

// Whether a text comes before another as their Windows-1252 bytes are
// ordered (case counting); a character the encoding lacks comes after every
// byte, in the order of its code.
bool Windows1252Less(const QString& a, const QString& b);
