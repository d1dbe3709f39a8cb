/*
 * Reads the branding file into the struct's fields. Read gets the bytes through a size-bounded
 * regular-file read and hands them to Parse, which decodes Windows-1252, splits the text into
 * lines and copies each keyed value into its field, cut to its bound. ReadAtStartUp wraps Read,
 * staying silent for a missing file and showing a message box when reading fails. Current returns
 * the instance held by the application context.
 */
#include "Branding.h"

#include "AppContext.h"
#include "Codec1252.h"
#include "Messages.h"
#include "RegularFile.h"
#include "SignApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <climits>

namespace {

// Leading blanks, a sign and decimal digits as far as they go; 0 when no
// digit follows. Values beyond 32 bits are clamped.
int LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(value * 10 + (text[i].unicode() - u'0'), 1LL << 31);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The file's lines without their line ends; a final line end makes no
// empty line of its own.
QList<QString> SplitLines(const QString& text)
{
    QList<QString> lines = text.split(u'\n');
    // Example: "a\r\nb\r\n" splits into "a\r", "b\r", ""; the empty last piece is dropped and the
    // CRs chopped, giving "a", "b". Empty text gives one empty piece, which is removed, so no
    // lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace

const char* const CBranding::kCannotRead =
    "The branding file %1 could not be read: %2.\n\nThe program starts without it.";

bool CBranding::Read(const QString& path, QString* why)
{
    // A few settings and an About text: a file far beyond that is not one.
    QByteArray bytes;
    if (!ReadRegularFile(path, kBrandingFileBound, &bytes, why))
        return false;
    Parse(bytes);
    return true;
}

bool CBranding::ReadAtStartUp(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    QString why;
    if (Read(path, &why))
        return true;
    AppMessageBox(
        FormatPlaceholders(QString::fromLatin1(kCannotRead), {QDir::toNativeSeparators(path), why}),
        MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CBranding::Parse(const QByteArray& bytes)
{
    const QList<QString> lines = SplitLines(FromWindows1252(bytes));
    const QString webMenuKey = QStringLiteral("[WebMenuText]=");
    const QString webUrlKey = QStringLiteral("[WebURL]=");
    const QString paperKey = QStringLiteral("[DefaultPaper]=");
    const QString explorerKey = QStringLiteral("[ShowExplorer]=");
    const QString aboutKey = QStringLiteral("[HelpAboutText]=");

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(webMenuKey))
            webMenuText = line.mid(webMenuKey.size(), kMaxLineText);
        if (line.startsWith(webUrlKey))
            webURL = line.mid(webUrlKey.size(), kMaxAddress);
        if (line.startsWith(paperKey))
            defaultPaper = line.mid(paperKey.size(), kMaxLineText);
        if (line.startsWith(explorerKey))
            showExplorer = LeadingNumber(line.mid(explorerKey.size())) != 0 ? 1 : 0;
        if (line.startsWith(aboutKey)) {
            QString text = line.mid(aboutKey.size());
            // The inner loop consumes every remaining line, leaving i at lines.size(), so the
            // outer loop ends and keys written after the About key are kept as text.
            for (++i; i < lines.size(); ++i)
                text += QStringLiteral("\r\n") + lines[i];
            aboutText = text;
        }
    }
}

QString CBranding::FilePath()
{
    // The file name is appended with no separator, so this relies on the folder string already
    // ending in one.
    return CSignApp::GetProgramFolder(true) + QString::fromLatin1(kFileName);
}

QString CBranding::StartPaper() const
{
    return defaultPaper.isEmpty() ? QStringLiteral("A4") : defaultPaper;
}

CBranding& CBranding::Current()
{
    return App().Get<CBranding>();
}
