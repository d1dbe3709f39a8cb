/*
 * Wraps one hunspell dictionary and a user word list, and walks a text to stop at each word that
 * neither knows. User words live in m_userWords and are also added to the open hunspell object, so
 * reopening the main dictionary re-adds them. A check shares the text, a scan position and the
 * current unknown word. CheckText starts the scan; each step moves past or rewrites that word and
 * calls Continue; FindNextUnknown scans on to the next stop. Steps taken before CheckText or after
 * the scan ends return kNoText.
 */
#include "Speller.h"

#include "Codec1252.h"
#include "RegularFile.h"
#include "TextLosses.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

#include <hunspell.hxx>

namespace {

// Hunspell knows no longer words, and its suggestions for long nonsense take
// long; such words get none.
constexpr qsizetype kMaxWordLength = 100;
// A word of 41 to 100 characters is still checked but is offered no suggestions.
constexpr qsizetype kMaxSuggestedLength = 40;
// How far a tag or an entity of the mark-up may reach.
constexpr qsizetype kMaxTagLength = 256;
// The limit counts from the ampersand, so the semicolon may sit at most ten characters after it.
constexpr qsizetype kMaxEntityLength = 10;

bool IsApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

// OpenMainDictionary builds a Hunspell only when both files are regular and readable.
bool CanRead(const QString& path)
{
    QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

// The end of a mark-up tag or entity starting at i, or -1 when none starts there.
qsizetype MarkupEnd(const QString& text, qsizetype i)
{
    const qsizetype n = text.size();
    // The caller passes an index holding '<' or '&'. A tag ends after its '>' within 256
    // characters; a second '<' or a line break first means no tag. For example, "<b>x" at 0
    // returns 3.
    if (text[i] == u'<') {
        // A tag opens with its name or a slash: "a < b" is no tag.
        if (i + 1 >= n || !(text[i + 1].isLetter() || text[i + 1] == u'/'))
            return -1;
        for (qsizetype k = i + 1; k < n && k - i <= kMaxTagLength; ++k) {
            if (text[k] == u'>')
                return k + 1;
            if (text[k] == u'<' || text[k] == u'\n' || text[k] == u'\r')
                return -1;
        }
        return -1;
    }
    if (text[i] == u'&') {
        for (qsizetype k = i + 1; k < n && k - i <= kMaxEntityLength; ++k) {
            if (text[k] == u';')
                return k > i + 1 ? k + 1 : -1;
            if (!text[k].isLetterOrNumber() && text[k] != u'#')
                return -1;
        }
    }
    return -1;
}

} // namespace

CSpeller::CSpeller() = default;

CSpeller::~CSpeller() = default;

// --- dictionaries ------------------------------------------------------------

BOOL CSpeller::OpenMainDictionary(const QString& affixPath, const QString& wordsPath)
{
    // The old dictionary is dropped before the new pair is checked, so a failed open leaves none.
    CloseMainDictionary();
    if (!CanRead(affixPath) || !CanRead(wordsPath))
        return FALSE;
    auto dictionary = std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                                 QFile::encodeName(wordsPath).constData());
    // The encoding decides how Encode and Decode convert words. It is set before the user words
    // are re-added below.
    m_utf8Dictionary = dictionary->get_dict_encoding() == "UTF-8";
    m_main = std::move(dictionary);
    m_mainPath = wordsPath;
    // A new Hunspell object knows only its files, so the session's user words are added again.
    for (const QString& word : m_userWords)
        m_main->add(Encode(word).toStdString());
    return TRUE;
}

void CSpeller::CloseMainDictionary()
{
    m_main.reset();
    m_mainPath.clear();
}

BOOL CSpeller::OpenUserDictionary(const QString& path, QString* why)
{
    // The state is reset before reading. After a failed read m_userReadable stays false, and
    // AddWord then refuses to write over the file.
    m_userPath = path;
    m_userWords.clear();
    m_userReadable = true;
    m_userUtf8 = true;
    QFileInfo info(path);
    // For a missing file m_userUtf8 stays true, so the first added word creates a UTF-8 list.
    if (!info.exists())
        return TRUE;
    // A file larger than any user dictionary is no word list; it is left
    // alone.
    QByteArray bytes;
    if (!ReadRegularFile(path, kUserDictionaryBound, &bytes, why)) {
        m_userReadable = false;
        return FALSE;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole file Windows-1252. Later additions are then
    // written in that encoding too.
    if (utf8.hasError()) {
        text = FromWindows1252(bytes);
        m_userUtf8 = false;
    }
    QSet<QString> seen;
    // Trimming removes the carriage return of CRLF lines. Skipped lines, such as duplicates,
    // overlong words or "New York" with its inner space, stay in the file untouched.
    for (QStringView line : QStringView(text).split(u'\n')) {
        const QString word = line.trimmed().toString();
        if (word.isEmpty() || word.size() > kMaxWordLength || seen.contains(word))
            continue;
        if (std::any_of(word.begin(), word.end(), [](QChar c) {
                return c.isSpace() || c.category() == QChar::Other_Control;
            }))
            continue;
        seen.insert(word);
        m_userWords << word;
        if (m_main)
            m_main->add(Encode(word).toStdString());
    }
    return TRUE;
}

BOOL CSpeller::AddWord(const QString& rawWord)
{
    const QString word = rawWord.trimmed();
    if (word.isEmpty() || word.size() > kMaxWordLength)
        return FALSE;
    // The word is added to hunspell before any writing, so it is known for the session even when
    // the write below fails.
    if (m_main)
        m_main->add(Encode(word).toStdString());
    if (m_userWords.contains(word))
        return TRUE;
    if (m_userPath.isEmpty() || !m_userReadable)
        return FALSE;

    // The list as it stands on the disk, with the word after it.
    QByteArray bytes;
    // The list is re-read from disk, so lines written since opening are kept. QSaveFile replaces
    // the file only when commit succeeds.
    if (QFileInfo::exists(m_userPath) &&
        !ReadRegularFile(m_userPath, kUserDictionaryBound, &bytes))
        return FALSE;
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    if (m_userUtf8) {
        bytes += word.toUtf8();
    } else {
        // A list kept in Windows-1252 holds only its letters.
        CTextLosses losses;
        losses.SetSubject(word);
        bytes += losses.Convert(word);
        if (!AgreeToTextLosses(losses, kSideFileTextLost, m_userPath))
            return FALSE;
    }
    bytes += '\n';
    QSaveFile file(m_userPath);
    // Unbuffered, so that a write the disk does not take fails here and
    // the commit with it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(bytes) != bytes.size() || !file.commit())
        return FALSE;
    // The word joins m_userWords only after the commit, so a failed write lets a later add try
    // again.
    m_userWords << word;
    return TRUE;
}

QByteArray CSpeller::Encode(const QString& word) const
{
    return m_utf8Dictionary ? word.toUtf8() : word.toLatin1();
}

QString CSpeller::Decode(const std::string& word) const
{
    const QByteArray bytes = QByteArray::fromStdString(word);
    return m_utf8Dictionary ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

bool CSpeller::IsKnown(const QString& word) const
{
    if (!m_main)
        return false;
    // Words over 100 characters count as unknown without asking hunspell.
    if (word.size() > kMaxWordLength)
        return false;
    return m_main->spell(Encode(word).toStdString());
}

QStringList CSpeller::Suggest(const QString& word) const
{
    QStringList out;
    if (!m_main || word.size() > kMaxSuggestedLength)
        return out;
    for (const std::string& s : m_main->suggest(Encode(word).toStdString())) {
        // A limit of zero or less means no limit; a limit of 10 stops after ten suggestions.
        if (m_displayLimit > 0 && out.size() >= m_displayLimit)
            break;
        out << Decode(s);
    }
    return out;
}

// --- one text ------------------------------------------------------------------

int CSpeller::CheckText(const QString& text)
{
    m_text = text;
    // Only the change count is reset. Ignore All and Change All entries carry over to the next
    // text until Close.
    m_changes = 0;
    m_checking = true;
    return Continue(0);
}

QString CSpeller::UnknownWord() const
{
    if (m_wordStart < 0)
        return QString();
    return m_text.mid(m_wordStart, m_wordLength);
}

bool CSpeller::Ignored(const QString& word) const
{
    if (m_ignoreAll.contains(word))
        return true;
    // The rules are checked in order. "A4" holds both digits and letters, so only
    // IgnorePartialNumbers applies; "1234" falls under IgnorePureNumbers. The capitals rule needs
    // no lower-case letter and at least two characters, so "NATO" can be ignored but "A" cannot.
    bool digits = false;
    bool letters = false;
    bool lower = false;
    for (QChar c : word) {
        if (c.isDigit())
            digits = true;
        else if (c.isLetter())
            letters = true;
        if (c.isLower())
            lower = true;
    }
    if (digits && !letters)
        return (m_options & IgnorePureNumbers) != 0;
    if (digits)
        return (m_options & IgnorePartialNumbers) != 0;
    return (m_options & IgnoreUpperCase) != 0 && !lower && word.size() > 1;
}

int CSpeller::Continue(qsizetype from)
{
    m_pos = from;
    // The current word is cleared, and FindNextUnknown sets it again only when it stops at a new
    // word.
    m_wordStart = -1;
    m_wordLength = 0;
    m_suggestions.clear();
    return FindNextUnknown();
}

int CSpeller::FindNextUnknown()
{
    const bool split = (m_options & SplitHyphenated) != 0;
    while (m_pos < m_text.size()) {
        const qsizetype i = m_pos;
        const QChar c = m_text[i];
        if (c == u'<' || c == u'&') {
            const qsizetype end = MarkupEnd(m_text, i);
            // Mark-up is skipped whole. A lone '<' or '&' advances the scan by one character.
            m_pos = end > 0 ? end : i + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            ++m_pos;
            continue;
        }
        // A word: letters and digits, joined by apostrophes (and hyphens
        // unless they split words) that stand between two of them.
        qsizetype k = i + 1;
        while (k < m_text.size()) {
            const QChar d = m_text[k];
            if (d.isLetterOrNumber()) {
                ++k;
                continue;
            }
            // A joiner counts only when a letter or digit follows it, and k += 2 takes both.
            // "don't" is one word, and "well-known" is one word unless SplitHyphenated is set. A
            // trailing "rock-" stops before the hyphen.
            const bool joins = IsApostrophe(d) || (!split && d == u'-');
            if (joins && k + 1 < m_text.size() && m_text[k + 1].isLetterOrNumber()) {
                k += 2;
                continue;
            }
            break;
        }
        const QString word = m_text.mid(i, k - i);
        m_pos = k;
        if (Ignored(word))
            continue;
        const auto change = m_changeAll.find(word);
        if (change != m_changeAll.end()) {
            m_text.replace(i, k - i, change->second);
            // The scan resumes after the replacement, so the replacement itself is not checked
            // again. For example, "teh" at 4 replaced by "the" sets m_pos to 7.
            m_pos = i + change->second.size();
            ++m_changes;
            continue;
        }
        if (IsKnown(word))
            continue;
        m_wordStart = i;
        m_wordLength = k - i;
        m_suggestions = Suggest(word);
        return kUnknownWord;
    }
    // Once the scan has ended, every later step returns kNoText until CheckText runs again.
    m_checking = false;
    return kFinished;
}

int CSpeller::Ignore()
{
    if (!m_checking || m_wordStart < 0)
        return kNoText;
    return Continue(m_wordStart + m_wordLength);
}

int CSpeller::IgnoreAll()
{
    if (!m_checking || m_wordStart < 0)
        return kNoText;
    m_ignoreAll.insert(UnknownWord());
    return Continue(m_wordStart + m_wordLength);
}

int CSpeller::Change(const QString& replacement)
{
    if (!m_checking || m_wordStart < 0)
        return kNoText;
    const qsizetype start = m_wordStart;
    // A replacement equal to the word is not counted, and scanning resumes after the replacement's
    // length.
    if (replacement != UnknownWord()) {
        m_text.replace(start, m_wordLength, replacement);
        ++m_changes;
    }
    return Continue(start + replacement.size());
}

int CSpeller::ChangeAll(const QString& replacement)
{
    if (!m_checking || m_wordStart < 0)
        return kNoText;
    // The entry is stored before the Change, so later occurrences of exactly this word
    // (case-sensitive) are replaced during the scan.
    m_changeAll[UnknownWord()] = replacement;
    return Change(replacement);
}

int CSpeller::AddToDictionary()
{
    if (!m_checking || m_wordStart < 0)
        return kNoText;
    // The outcome is kept for LastAddFailed, and the scan goes on whether or not the list was
    // written.
    m_lastAddFailed = !AddWord(UnknownWord());
    return Continue(m_wordStart + m_wordLength);
}

void CSpeller::Close()
{
    // Dictionaries, user words and options are kept, while all per-check state and both "all"
    // lists are cleared.
    m_checking = false;
    m_text.clear();
    m_pos = 0;
    m_wordStart = -1;
    m_wordLength = 0;
    m_suggestions.clear();
    m_changes = 0;
    m_ignoreAll.clear();
    m_changeAll.clear();
}
