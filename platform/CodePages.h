// The single-byte character sets of Windows and of DOS in which text files
// still come: "Windows (ANSI)" is the Windows code page of the user's
// language and "DOS (ASCII)" its DOS (OEM) code page, as on the system the
// files were written on. Read through tables of our own (Qt's converters
// hold none of them).
#pragma once

#include <QList>
#include <QLocale>
#include <QString>

// The Windows code page of a language: 1250 (Central European), 1251
// (Cyrillic), 1253 (Greek), 1254 (Turkish), 1257 (Baltic), else 1252
// (Western).
int WindowsCodePageOf(const QLocale& locale);
// Its DOS code page: 852, 866, 737, 857, 775; 437 for English (and the C
// locale), else 850.
int DosCodePageOf(const QLocale& locale);

// Whether a code page is one of those above.
bool IsKnownCodePage(int codePage);
// Every one of them: the Windows code pages, then the DOS ones, each in the
// order of their numbers.
QList<int> KnownCodePages();
// The code page a dBASE table's language driver byte (at offset 29 of its
// header) names, when it is one of those above; 0 for any other byte.
int CodePageOfDbaseLanguageDriver(unsigned char driver);
// Its number and name, as "code page 1250 (Central European)"; a code page that is not
// known is taken as 1252 here and below.
QString CodePageName(int codePage);

// Decodes bytes of a code page. A byte that the code page leaves undefined
// becomes the control character of the same number, so that no byte is
// lost.
QString FromCodePage(int codePage, const char* data, qsizetype size);
inline QString FromCodePage(int codePage, const QByteArray& bytes)
{
    return FromCodePage(codePage, bytes.constData(), bytes.size());
}
// The first byte the code page leaves undefined, -1 when it defines every
// one.
qsizetype CodePageUndefinedAt(int codePage, const char* data, qsizetype size);
