/*
 * Records the characters Windows-1252 lacks, grouped by subject, and turns the record into a
 * question for the user. Convert scans a converted text for '?' and only then calls Note, which
 * keeps one entry per subject in the order first met and each character once within it. Describe
 * and AgreeToTextLosses read the record back.
 */
#include "TextLosses.h"

#include "Codec1252.h"
#include "Messages.h"
#include "MessageBox.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

const char* const kSideFileTextLost =
    "The file \"%1\" keeps only Windows-1252 text. Writing it writes these characters as "
    "\"?\":\n\n%2\n\nWrite it anyway?";

namespace {

// The characters of a list, a surrogate pair as one.
QStringList Characters(const QString& list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A high surrogate at the end of the list has no partner and is taken alone.
        const bool pair = list.at(i).isHighSurrogate() && i + 1 < list.size();
        out << list.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return out;
}

} // namespace

QByteArray CTextLosses::Convert(const QString& text)
{
    const QByteArray bytes = ToWindows1252(text);
    // A '?' may be the text's own; Note records only what CharactersWindows1252Lacks reports.
    if (bytes.contains('?'))
        Note(text);
    return bytes;
}

void CTextLosses::Note(const QString& text)
{
    const QString lacking = CharactersWindows1252Lacks(text);
    if (lacking.isEmpty())
        return;
    auto it = std::find_if(m_losses.begin(), m_losses.end(),
                           [this](const Loss& l) { return l.subject == m_subject; });
    // A subject's first loss adds its entry at the end, which keeps subjects in the order first
    // met.
    if (it == m_losses.end())
        it = m_losses.insert(m_losses.end(), Loss{m_subject, {}});
    for (const QString& lost : Characters(lacking)) {
        if (!it->characters.contains(lost))
            it->characters += lost;
    }
}

QString CTextLosses::Describe() const
{
    QStringList parts;
    for (const Loss& loss : m_losses) {
        const QString list = Characters(loss.characters).join(QStringLiteral(", "));
        // A loss without a subject shows its characters alone; entries are joined by "; ".
        parts << (loss.subject.isEmpty() ? list : loss.subject + QStringLiteral(": ") + list);
    }
    return parts.join(QStringLiteral("; "));
}

bool AgreeToTextLosses(const CTextLosses& losses, const char* question, const QString& path)
{
    if (losses.IsEmpty())
        return true;
    // Only the file name, not its folder, fills %1.
    return AppMessageBox(FormatPlaceholders(question, {QFileInfo(path).fileName(),
                                                       losses.Describe()}),
                         MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}
