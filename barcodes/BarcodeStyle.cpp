/*
 * Builds and keeps the list of barcode styles: the constructor fills it from the built-in preset
 * table, LoadFrom appends the user's styles from a side file, and SaveTo writes back only the
 * styles flagged userDefined. One pair of record helpers reads and writes every style, so the side
 * file and the style record inside a sign share one field order: name, description, family, X
 * dimension, ratio, print gain, user flag. A style file that cannot be read whole is remembered in
 * m_keptFile, and from then on Save, SaveTo and HasUnsavedChanges leave that path untouched. The
 * file also loads, saves and resolves the font of the last-used barcode settings kept in the
 * profile.
 */
#include "BarcodeStyle.h"

#include "AppContext.h"
#include "Archive.h"
#include "DC.h"
#include "MessageBox.h"
#include "Messages.h"
#include "RegularFile.h"
#include "SignApp.h"
#include "TextExport.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// One row of the built-in table; the constructor copies it into a CBarcodeStyle whose userDefined
// stays FALSE, so presets are never written to the side file.
struct Preset
{
    const char* name;
    const char* description;
    // A style of family 0 has no geometry of its own (HasOwnGeometry), which is why its row
    // carries zeros.
    int family;
    // Inches: 0.015 is 15 mil.
    float xDimension;
    // Hundredths of the wide-to-narrow ratio: 300 is 3:1, 250 is 2.5:1.
    int ratio;
    // Inches, like the X dimension.
    float printGain;
};

// The built-in styles, in the order the list holds them.
constexpr Preset kPresets[] = {
    {"Standard", "15 mil X Dimension, Nominal 3:1 ratio (ideal for use on laser printers)", 1,
     0.015f, 300, 0.0017f},
    {"High density", "7.5 mil X Dimension, Nominal 3:1 ratio", 1, 0.0075f, 300, 0.0017f},
    {"Low density", "20 mil X Dimension, Nominal 3:1 ratio", 1, 0.02f, 300, 0.0017f},
    {"2:1 Low density", "15 mil X Dimension, Nominal 2:1 ratio", 1, 0.015f, 200, 0.0017f},
    {"AIAG / Odette", "13.3 mil X Dimension, Nominal 3:1 ratio", 1, 0.0133333f, 300, 0.0017f},
    {"ITF-14 62.5%", "0.64mm nominal element width, 2.5:1 ratio", 1, 0.0250984f, 250, 0.0017f},
    {"ITF-14 70%", "0.71mm nominal element width, 2.5:1 ratio", 1, 0.0281102f, 250, 0.0017f},
    {"ITF-14 80%", "0.81mm nominal element width, 2.5:1 ratio", 1, 0.0321259f, 250, 0.0017f},
    {"ITF-14 90%", "0.91mm nominal element width, 2.5:1 ratio", 1, 0.0361417f, 250, 0.0f},
    {"ITF-14 100%", "1.02mm nominal element width, 2.5:1 ratio", 1, 0.0401574f, 250, 0.0017f},
    {"ITF-14 110%", "1.12mm nominal element width, 2.5:1 ratio", 1, 0.0441732f, 250, 0.0017f},
    {"ITF-14 120%", "1.22mm nominal element width, 2.5:1 ratio", 1, 0.0481889f, 250, 0.0017f},
    {"EAN 100%", "Nominal 100%", 3, 0.01299f, 300, 0.0f},
    {"EAN 80%", "Nominal 80%", 3, 0.01039f, 300, 0.0f},
    {"EAN 120%", "Nominal 120%", 3, 0.01559f, 300, 0.0f},
    {"EAN 150%", "Nominal 150%", 3, 0.01949f, 300, 0.0f},
    {"EAN 175%", "Nominal 175%", 3, 0.02274f, 300, 0.0f},
    {"EAN 200%", "Nominal 200%", 3, 0.02598f, 300, 0.0f},
    {"Standard", "13 mil X Dimension (standard for Code128)", 2, 0.0133333f, 300, 0.0f},
    {"High density", "7.5 mil X Dimension", 2, 0.0075f, 300, 0.0f},
    {"Low density", "20 mil X Dimension", 2, 0.02f, 300, 0.0f},
    {"EAN-128 25%", "0.25mm nominal bar width", 2, 0.00635f, 300, 0.0f},
    {"EAN-128 40%", "0.4mm nominal bar width", 2, 0.01016f, 300, 0.0f},
    {"EAN-128 50%", "0.5mm nominal bar width", 2, 0.0127f, 300, 0.0f},
    {"EAN-128 60%", "0.6mm nominal bar width", 2, 0.01524f, 300, 0.0f},
    {"EAN-128 80%", "0.8mm nominal bar width", 2, 0.02032f, 300, 0.0f},
    {"EAN-128 100%", "1mm nominal bar width", 2, 0.0254f, 300, 0.0f},
    {"EAN-128 120%", "1.2mm nominal bar width", 2, 0.03048f, 300, 0.0f},
    {"Standard", "Dimensions are set by symbology specification", 0, 0.0f, 0, 0.0f},
};

// Inches to mils with two decimals: 0.015f gives "15.00" and 0.0017f gives "1.70".
QString Mils(float inches)
{
    return QString::number(double(inches * 1000.0f), 'f', 2);
}

void WriteStyleRecord(CArchive& ar, const CBarcodeStyle& style)
{
    // This field order is the record layout, and ReadStyleRecord must read the same fields in the
    // same order; the integer fields are widened to DWORD here and read back with ReadInt.
    ar << style.name << style.description << DWORD(style.family) << style.xDimension
       << DWORD(style.ratio) << style.printGain << DWORD(style.userDefined);
}

// Reads one record in WriteStyleRecord's order; any nonzero user flag becomes TRUE. LoadFrom wraps
// these reads in a catch of CArchiveException.
CBarcodeStyle ReadStyleRecord(CArchive& ar)
{
    CBarcodeStyle style;
    ar >> style.name >> style.description;
    style.family = ar.ReadInt();
    ar >> style.xDimension;
    style.ratio = ar.ReadInt();
    ar >> style.printGain;
    style.userDefined = ar.ReadInt() != 0 ? TRUE : FALSE;
    return style;
}

// Whether a style read from a file has a name the style dialog would take:
// one of blanks only is none.
bool HasName(const CBarcodeStyle& style)
{
    return !style.name.trimmed().isEmpty();
}

} // namespace

// --- one style ---------------------------------------------------------------

void CBarcodeStyle::WriteXml(CTextExportFile& file) const
{
    // Writes only the geometry, never the name, description or family; the ratio goes out as a
    // decimal, so 250 gives "2.50:1".
    file.WriteString(
        QStringLiteral("    <x-dimension units=\"mil\" value=\"%1\"/>\n").arg(Mils(xDimension)));
    file.WriteString(
        QStringLiteral("    <ratio=\"%1:1\"/>\n").arg(QString::number(ratio * 0.01, 'f', 2)));
    file.WriteString(
        QStringLiteral("    <print-gain=\"mil\" value=\"%1\"/>\n").arg(Mils(printGain)));
}

// Returns the first complaint only, in a fixed order: the name, then, for a family with its own
// geometry, the X dimension, the ratio and the print gain. A family-0 style passes on its name
// alone.
QString CBarcodeStyle::Validate() const
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Please give the style a name.");
    if (!HasOwnGeometry())
        return QString();
    // Written as a negated comparison so a NaN X dimension, for which every comparison is false,
    // is refused too; isfinite also refuses infinity.
    if (!(xDimension > 0.0f) || !std::isfinite(xDimension))
        return QStringLiteral("The X dimension must be greater than 0.");
    // The message divides by 100 as integers: kMinRatio 100 and kMaxRatio 10000 give "from 1:1 to
    // 100:1".
    if (ratio < kMinRatio || ratio > kMaxRatio)
        return QStringLiteral("The ratio must be from %1:1 to %2:1.")
            .arg(kMinRatio / 100)
            .arg(kMaxRatio / 100);
    // The gain may equal the X dimension; NaN fails both comparisons and is refused.
    if (!(printGain >= 0.0f && printGain <= xDimension))
        return QStringLiteral("The print gain must be from 0 to the X dimension (%1 mil).")
            .arg(Mils(xDimension));
    return QString();
}

// Repairs rather than refuses, except for the X dimension, which has nothing to clamp to. The name
// is not looked at; LoadFrom and SerializeStyle call HasName before this.
bool CBarcodeStyle::ClampToLimits()
{
    if (!HasOwnGeometry())
        return true;
    if (!(xDimension > 0.0f) || !std::isfinite(xDimension))
        return false;
    // A ratio of 50 read from a file becomes 100, that is 1:1.
    ratio = std::clamp(ratio, kMinRatio, kMaxRatio);
    if (!(printGain >= 0.0f)) // also NaN
        printGain = 0.0f;
    // Runs after the NaN step so std::min never compares against NaN: a gain of 0.03 with an X
    // dimension of 0.02 becomes 0.02.
    printGain = std::min(printGain, xDimension);
    return true;
}

// --- the list ----------------------------------------------------------------

CBarcodeStyleList& TheBarcodeStyleList()
{
    return App().Get<CBarcodeStyleList>();
}

// Copies the table in order, so the presets of a family keep the order StyleNames and Find see.
// Names repeat across families (several rows are "Standard"), which Find allows because it matches
// on family first.
CBarcodeStyleList::CBarcodeStyleList()
{
    for (const Preset& p : kPresets) {
        CBarcodeStyle style;
        style.name = QString::fromLatin1(p.name);
        style.description = QString::fromLatin1(p.description);
        style.family = p.family;
        style.xDimension = p.xDimension;
        style.ratio = p.ratio;
        style.printGain = p.printGain;
        m_styles.push_back(std::make_unique<CBarcodeStyle>(style));
    }
}

CBarcodeStyleList::~CBarcodeStyleList() = default;

// Only an exactly empty name is refused; a name of blanks passes, which is why the file readers
// check HasName first. Duplicates are not checked: a second style of the same name and family is
// appended, and Find keeps returning the earlier one.
CBarcodeStyle* CBarcodeStyleList::Add(const CBarcodeStyle& style)
{
    if (style.name.isEmpty())
        return nullptr;
    try {
        // Held through unique_ptr so the pointer returned below stays valid when the vector grows.
        m_styles.push_back(std::make_unique<CBarcodeStyle>(style));
    } catch (const std::bad_alloc&) {
        AppMessageBoxId(IDS_INSUFFICIENT_MEMORY);
        return nullptr;
    }
    return m_styles.back().get();
}

CBarcodeStyle* CBarcodeStyleList::AddTyped(const CBarcodeStyle& style, QString& reason)
{
    // reason is overwritten on every call; when Add then fails for lack of memory the result is
    // null with an empty reason.
    reason = style.Validate();
    if (!reason.isEmpty())
        return nullptr;
    return Add(style);
}

// One pass: an exact, case-sensitive name match within the family returns at once, otherwise the
// family's first style, noted on the way, is returned, so an unknown name still yields a usable
// style. Null only when the family has no styles.
CBarcodeStyle* CBarcodeStyleList::Find(const QString& name, int family) const
{
    CBarcodeStyle* first = nullptr;
    for (const auto& style : m_styles) {
        if (style->family != family)
            continue;
        if (style->name == name)
            return style.get();
        if (!first)
            first = style.get();
    }
    return first;
}

QStringList CBarcodeStyleList::StyleNames(int family) const
{
    QStringList names;
    for (const auto& style : m_styles) {
        if (style->family == family)
            names.append(style->name);
    }
    return names;
}

QString CBarcodeStyleList::FilePath()
{
    return CSignApp::GetProgramFileName(QStringLiteral(".cbs"));
}

void CBarcodeStyleList::Load()
{
    LoadFrom(FilePath());
}

BOOL CBarcodeStyleList::Save() const
{
    const QString path = FilePath();
    // Paths are compared through QFileInfo, so two spellings of the same file count as one.
    const bool kept = !m_keptFile.isEmpty() && QFileInfo(path) == QFileInfo(m_keptFile);
    // A kept file skips the byte comparison, which would answer false for it, and goes on to
    // SaveTo, which returns FALSE for it without a message.
    if (!kept && !HasUnsavedChanges())
        return TRUE; // the file holds the styles already
    return SaveTo(path);
}

// Appends to what the list already holds and removes nothing, so loading the same file twice adds
// its styles twice.
void CBarcodeStyleList::LoadFrom(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    // The user has a style file: whatever keeps it from being read whole is
    // said once, and the file is kept as it is.
    const auto keep = [this, &path](const QString& reason) {
        // Setting m_keptFile is what makes later Save, SaveTo and HasUnsavedChanges leave this
        // path alone.
        m_keptFile = path;
        AppMessageBox(QStringLiteral("Your barcode style file \"%1\" cannot be read whole: %2. "
                                     "It is left as it is, and changes to your barcode styles "
                                     "are not saved into it in this session.")
                          .arg(path, reason),
                      MB_ICONEXCLAMATION);
    };
    CRegularFile file;
    // OpenRegularFile's failure text becomes the reason shown.
    if (QString why; !OpenRegularFile(path, file, kSideFileBound, &why)) {
        keep(why);
        return;
    }
    CArchive ar(&file, CArchive::load);
    ar.SetFilePath(path);
    // Checked before any read, so an error already on the device is reported as itself and not as
    // a damaged file.
    if (file.error() != QFileDevice::NoError) {
        keep(file.errorString());
        return;
    }
    QString reason;
    try {
        ar.ReadDWord(); // the format version says nothing yet
        // The count is taken from the file; records are checked one by one, so a bad record drops
        // only itself.
        const DWORD count = ar.ReadDWord();
        for (DWORD i = 0; i < count; ++i) {
            CBarcodeStyle style = ReadStyleRecord(ar);
            // Only the first problem is kept as the reason, so the single message names one style
            // however many are left out.
            if (!HasName(style)) {
                // left out, as the style dialog would refuse it; the rest is
                // read on
                if (reason.isEmpty())
                    reason = QStringLiteral("style %1 has no name").arg(i + 1);
                continue;
            }
            if (!style.ClampToLimits()) {
                // left out; the rest is read on
                if (reason.isEmpty())
                    reason = QStringLiteral("the style \"%1\" has no X dimension")
                                 .arg(ElideMiddle(style.name));
                continue;
            }
            // Running out of memory stops the loop; Add has already shown its message, and this
            // reason replaces any earlier one.
            if (!Add(style)) {
                reason = QStringLiteral("not enough memory");
                break;
            }
        }
    } catch (const CArchiveException&) {
        // The styles read so far stay.
        reason = QStringLiteral("the file is damaged");
    }
    // At most one message per load, and only when a style was left out or the read stopped; the
    // file is then kept.
    if (!reason.isEmpty())
        keep(reason);
}

// Builds in memory the exact bytes SaveTo would write and asks FileHolds whether the file at the
// path already holds them, so an edit counts only while it changes those bytes.
bool CBarcodeStyleList::HasUnsavedChanges() const
{
    const QString path = FilePath();
    if (!m_keptFile.isEmpty() && QFileInfo(path) == QFileInfo(m_keptFile))
        return false;
    std::vector<const CBarcodeStyle*> user;
    for (const auto& style : m_styles) {
        if (style->userDefined)
            user.push_back(style.get());
    }
    // With no user styles SaveTo writes nothing, so this reports no change.
    if (user.empty())
        return false;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        CArchive ar(&buffer, CArchive::store);
        ar << kFileVersion << DWORD(user.size());
        for (const CBarcodeStyle* style : user)
            WriteStyleRecord(ar, *style);
        ar.Flush();
    } catch (const CArchiveException&) {
        // A failing in-memory write counts as a change, so the caller goes on to SaveTo and sees
        // its error.
        return true;
    }
    return !FileHolds(path, buffer.data());
}

// Writes the version, the number of user styles, then each user style's record; presets are left
// out because the constructor recreates them.
BOOL CBarcodeStyleList::SaveTo(const QString& path) const
{
    if (!m_keptFile.isEmpty() && QFileInfo(path) == QFileInfo(m_keptFile))
        return FALSE;
    std::vector<const CBarcodeStyle*> user;
    for (const auto& style : m_styles) {
        if (style->userDefined)
            user.push_back(style.get());
    }
    // TRUE with no file created or touched.
    if (user.empty())
        return TRUE;

    // Written beside the old file and put in its place only when every byte
    // reached the disk.
    QSaveFile file(path);
    QString error;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        try {
            CArchive ar(&file, CArchive::store);
            ar << kFileVersion << DWORD(user.size());
            for (const CBarcodeStyle* style : user)
                WriteStyleRecord(ar, *style);
            ar.Flush();
        } catch (const CArchiveException&) {
            error = file.errorString();
        }
        // commit puts the new file in place of the old one only here; when it fails, errorString
        // names why.
        if (error.isEmpty() && file.commit())
            return TRUE;
        if (error.isEmpty())
            error = file.errorString();
        // Discards the temporary file so the old one stays as it was.
        file.cancelWriting();
    } else {
        error = file.errorString();
    }
    AppMessageBox(QStringLiteral("The file %1 could not be saved.\n%2").arg(path, error));
    return FALSE;
}

void CBarcodeStyleList::SerializeStyle(CArchive& ar, const CBarcodeStyle* style, int family)
{
    // Storing a null style writes an empty style of the given family, so a record is present for
    // the loader to read.
    if (ar.IsStoring()) {
        CBarcodeStyle none;
        none.family = family;
        WriteStyleRecord(ar, style ? *style : none);
        return;
    }
    CBarcodeStyle loaded = ReadStyleRecord(ar);
    const CBarcodeStyle* known = Find(loaded.name, loaded.family);
    // Find falls back to the family's first style, so the name is compared again: only an exact
    // match counts as already known.
    if (known && known->name == loaded.name)
        return;
    // Unlike LoadFrom, a style left out here gives no message. The user flag stays as read, and it
    // decides whether Save later writes this style to the side file.
    if (HasName(loaded) && loaded.ClampToLimits())
        Add(loaded);
}

// --- last-used settings ------------------------------------------------------

CBarcodePreferences::CBarcodePreferences()
{
    font.lfHeight = 36;
    font.lfWeight = 400;
    font.lfOutPrecision = 4;
    font.lfPitchAndFamily = 2;
    font.lfFaceName = QString::fromLatin1(kDesignFace);
}

CBarcodePreferences& CBarcodePreferences::Current()
{
    return App().Get<CBarcodePreferences>();
}

void CBarcodePreferences::Load()
{
    const QString section = QStringLiteral("BarcodePreferences");
    // A fresh default object supplies each fallback, so a key missing from the profile takes the
    // constructor's value and not whatever this object held before.
    const CBarcodePreferences defaults;
    font = defaults.font;
    CSignApp::GetProfileFont(section, font);
    type = CSignApp::GetProfileInt(section, QStringLiteral("Type"), defaults.type);
    style = CSignApp::GetProfileString(section, QStringLiteral("Style"), defaults.style);
    height = CSignApp::GetProfileInt(section, QStringLiteral("Height"), defaults.height);
    calcChecksum =
        CSignApp::GetProfileInt(section, QStringLiteral("CalcChecksum"), defaults.calcChecksum);
    showHuman = CSignApp::GetProfileInt(section, QStringLiteral("ShowHuman"), defaults.showHuman);
    showChecksum =
        CSignApp::GetProfileInt(section, QStringLiteral("ShowChecksum"), defaults.showChecksum);
    horzJustify =
        CSignApp::GetProfileInt(section, QStringLiteral("HorzJustify"), defaults.horzJustify);
    vertJustify =
        CSignApp::GetProfileInt(section, QStringLiteral("VertJustify"), defaults.vertJustify);
}

void CBarcodePreferences::Save() const
{
    const QString section = QStringLiteral("BarcodePreferences");
    CSignApp::WriteProfileFont(section, font);
    CSignApp::WriteProfileInt(section, QStringLiteral("Type"), type);
    CSignApp::WriteProfileString(section, QStringLiteral("Style"), style);
    CSignApp::WriteProfileInt(section, QStringLiteral("Height"), height);
    CSignApp::WriteProfileInt(section, QStringLiteral("CalcChecksum"), calcChecksum);
    CSignApp::WriteProfileInt(section, QStringLiteral("ShowHuman"), showHuman);
    CSignApp::WriteProfileInt(section, QStringLiteral("ShowChecksum"), showChecksum);
    CSignApp::WriteProfileInt(section, QStringLiteral("HorzJustify"), horzJustify);
    CSignApp::WriteProfileInt(section, QStringLiteral("VertJustify"), vertJustify);
}

LogFontFields CBarcodePreferences::DefaultFont() const
{
    // Only the face name changes; the stored preference keeps the design face, so it is used again
    // once that font is installed.
    LogFontFields lf = font;
    lf.lfFaceName = UsableFace(lf.lfFaceName);
    return lf;
}

QString CBarcodePreferences::UsableFace(const QString& face)
{
    const QString design = QString::fromLatin1(kDesignFace);
    // Compared without case, so any capitalization of the design face is replaced; other names are
    // returned as stored.
    if (face.compare(design, Qt::CaseInsensitive) != 0)
        return face;
    // Asked for every barcode text read; the font database is asked once.
    static const bool designInstalled = QFontDatabase::hasFamily(CDC::SubstituteFaceName(design));
    if (designInstalled)
        return face;
    // Chosen once: the first name when it is installed or when the second is missing too,
    // otherwise the second.
    static const QString standIn =
        QFontDatabase::hasFamily(QStringLiteral("Liberation Mono")) ||
                !QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono"))
            ? QStringLiteral("Liberation Mono")
            : QStringLiteral("DejaVu Sans Mono");
    // A function-local static flag, so the warning is printed at most once per run.
    static bool warned = false;
    if (!warned) {
        warned = true;
        qWarning("Barcode font \"%s\" is not installed; the monospace \"%s\" stands in for it",
                 qPrintable(design), qPrintable(standIn));
    }
    return standIn;
}
