/*
 * Connects the program to the spelling engine held in m_speller. It finds a hunspell pair and the
 * user word list, opens them with the stored settings, and runs one text check at a time. Create
 * opens both dictionaries once, and ApplySettings later reopens only the main one. CheckText hands
 * each unknown word to the dialog set through SetUnknownWordDialog, which works the steps against
 * this object, and then reports whether the text came back changed. Failures are shown to the user
 * with AppMessageBox rather than returned from Create.
 */
#include "SpellOCX.h"

#include "Messages.h"
#include "SignApp.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The dialog is a function-local static shared by every CSpellOCX, and it stays empty until
// SetUnknownWordDialog fills it.
CSpellOCX::UnknownWordDialog& DialogRunner()
{
    static CSpellOCX::UnknownWordDialog runner;
    return runner;
}

// This is the base name tried in each folder when the chosen setting does not name a complete
// pair, giving for example /usr/share/hunspell/en_US.dic with en_US.aff.
const char* const kLanguage = "en_US";

// The words file of the hunspell pair at base (a path without extension),
// with its affix file; empty when either is missing.
QString PairAt(const QString& base, QString* affix)
{
    const QString words = base + QStringLiteral(".dic");
    const QString affixes = base + QStringLiteral(".aff");
    if (!QFileInfo(words).isFile() || !QFileInfo(affixes).isFile())
        return QString();
    if (affix)
        *affix = affixes;
    return words;
}

} // namespace

void CSpellOCX::SetUnknownWordDialog(UnknownWordDialog dialog)
{
    DialogRunner() = std::move(dialog);
}

QString CSpellOCX::UserDictionaryPath()
{
    return CSignApp::GetProgramFileName(QStringLiteral(".dic"));
}

QStringList CSpellOCX::DictionaryFolders()
{
    const QByteArray dicPath = qgetenv("DICPATH");
    // When DICPATH is set it replaces the standard folders, and its colon-separated entries are
    // searched in order. If DICPATH is set but empty, the search covers only the program folder.
    if (!dicPath.isNull())
        return QString::fromLocal8Bit(dicPath).split(u':', Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell"),
            QStringLiteral("/usr/share/myspell"), QStringLiteral("/usr/share/myspell/dicts")};
}

QString CSpellOCX::FindMainDictionary(const QString& setting, QString* affix)
{
    // The dictionary the user chose: either file of a hunspell pair.
    const QString chosen = QString(setting).replace(u'\\', u'/');
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix == QLatin1String("dic") || suffix == QLatin1String("aff")) {
        // Both suffixes are four characters with the dot. A setting of C:\dicts\en_GB.aff becomes
        // the base C:/dicts/en_GB, which also needs en_GB.dic beside it. An incomplete chosen pair
        // falls through to the folder search.
        const QString found = PairAt(chosen.left(chosen.size() - 4), affix);
        if (!found.isEmpty())
            return found;
    }
    QStringList folders{CSignApp::GetProgramFolder()};
    folders += DictionaryFolders();
    for (const QString& folder : folders) {
        const QString found = PairAt(QDir(folder).filePath(QString::fromLatin1(kLanguage)), affix);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

BOOL CSpellOCX::Create(const CSpellSettings& settings)
{
    if (m_created)
        return TRUE;
    // The flag is set before the opens, because their own guard returns FALSE until the object is
    // created. Create returns TRUE even when neither dictionary opens.
    m_created = TRUE;
    m_settings = settings;
    OpenUserDictionary();
    OpenMainDictionary();
    m_speller.SetOptions(m_settings.options);
    m_speller.SetDisplayLimit(m_settings.displayLimit);
    return TRUE;
}

void CSpellOCX::ApplySettings(const CSpellSettings& settings)
{
    // Before Create, only the settings are stored, and Create then replaces them with its own
    // argument. The user dictionary is not reopened here.
    m_settings = settings;
    if (!m_created)
        return;
    OpenMainDictionary();
    m_speller.SetOptions(m_settings.options);
    m_speller.SetDisplayLimit(m_settings.displayLimit);
}

BOOL CSpellOCX::OpenMainDictionary()
{
    if (!m_created)
        return FALSE;
    QString affix;
    const QString words = FindMainDictionary(m_settings.dictionary, &affix);
    // When no pair is found, any previous main dictionary is closed without a message.
    if (words.isEmpty()) {
        m_speller.CloseMainDictionary();
        return FALSE;
    }
    if (!m_speller.OpenMainDictionary(affix, words)) {
        AppMessageBox(QStringLiteral("Unable to open dictionary %1").arg(ElideMiddle(words)),
                      MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CSpellOCX::OpenUserDictionary()
{
    if (!m_created)
        return FALSE;
    const QString path = UserDictionaryPath();
    if (QString why; !m_speller.OpenUserDictionary(path, &why)) {
        AppMessageBox(QStringLiteral("Unable to read the user dictionary %1 (%2); it is left as "
                                     "it is and words cannot be added to it.")
                          .arg(ElideMiddle(path), why),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    // A user list that cannot be read is only reported, and the result stays TRUE.
    return TRUE;
}

void CSpellOCX::Close()
{
    m_speller.Close();
}

int CSpellOCX::CheckText(const QString& text, QString& corrected)
{
    if (!IsAvailable())
        return 0;
    // The method returns 0 for no change, 1 with corrected filled, and 2 after an engine error or
    // when the dialog is missing or ends without IDOK.
    const int result = m_speller.CheckText(text);
    if (result > 0) {
        ReportError(result);
        return 2;
    }
    if (result < 0) {
        // Nobody to ask about the word: nothing is changed.
        if (!DialogRunner() || DialogRunner()(*this) != IDOK)
            return 2;
    }
    // The result is 0 when changes restored the original text or when a Change kept the same word,
    // and corrected is then left untouched.
    if (m_speller.ChangeCount() < 1 || m_speller.CheckedText() == text)
        return 0;
    corrected = m_speller.CheckedText();
    return 1;
}

int CSpellOCX::AddWordToUserDictionary()
{
    // The word is read before the step, because AddToDictionary moves on to the next unknown word.
    const QString word = m_speller.UnknownWord();
    const int next = m_speller.AddToDictionary();
    if (m_speller.LastAddFailed()) {
        AppMessageBox(QStringLiteral("Unable to add \"%1\" to the user dictionary %2")
                          .arg(ElideMiddle(word), ElideMiddle(m_speller.UserDictionaryPath())),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    return next;
}

void CSpellOCX::ReportError(int code)
{
    if (code > 0)
        AppMessageBox(QStringLiteral("Spell checking error %1").arg(code),
                      MB_OK | MB_ICONEXCLAMATION);
}
