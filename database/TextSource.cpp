// Delimited and fixed-width text files, described by their section of the
// schema file "SCHEMA.INI" in the same folder.

#include "FileSources.h"
#include "SourceReaders.h"

#include "CodePages.h"
#include "Codec1252.h"
#include "SignApp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QByteArrayView>

namespace {

const QString kSchemaFileName = QStringLiteral("SCHEMA.INI");

} // namespace

QString TextSchemaPath(const QString& dataFile)
{
    const QDir folder = QFileInfo(dataFile).absoluteDir();
    const QString exact = folder.filePath(kSchemaFileName);
    if (QFileInfo::exists(exact))
        return exact;
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(kSchemaFileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return exact;
}

namespace {

QStringList SplitLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

// The section's name when the line opens one, else a null text.
QString SectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(u'[') && t.endsWith(u']'))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// Whether a section of the schema file is a data file's: named as the file
// is, or as the file's name comes back from the schema file, which holds
// Windows-1252 only (the section of "Łódź.csv" reads "[?ód?.csv]").
bool SectionIsFile(const QString& section, const QString& fileName)
{
    return section.compare(fileName, Qt::CaseInsensitive) == 0 ||
           section.compare(AsSchemaFileHolds(fileName), Qt::CaseInsensitive) == 0;
}

struct SchemaKeys
{
    QString path;
    bool sectionFound = false;
    // Keys in lower case; the first of a repeated key counts.
    QHash<QString, QString> values;
};

bool ReadSchemaKeys(const QString& dataFile, SchemaKeys* keys, QString* error)
{
    const QString path = TextSchemaPath(dataFile);
    keys->path = path;
    if (!QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes, error))
        return false;
    const QString section = QFileInfo(dataFile).fileName();
    const QStringList lines = SplitLines(FromWindows1252(bytes));
    // A section under the file's own name comes before one under the name
    // as the schema file holds it.
    bool exactName = false;
    for (const QString& line : lines) {
        const QString name = SectionName(line);
        if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0) {
            exactName = true;
            break;
        }
    }
    bool inSection = false;
    for (const QString& line : lines) {
        const QString name = SectionName(line);
        if (!name.isNull()) {
            inSection = exactName ? name.compare(section, Qt::CaseInsensitive) == 0
                                  : SectionIsFile(name, section);
            keys->sectionFound = keys->sectionFound || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(u';'))
            continue;
        const qsizetype eq = t.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = t.left(eq).trimmed().toLower();
        if (!keys->values.contains(key))
            keys->values.insert(key, t.mid(eq + 1).trimmed());
    }
    return true;
}

bool ParseFormat(const QString& value, CTextSchema* schema)
{
    if (value.compare(u"TabDelimited", Qt::CaseInsensitive) == 0) {
        schema->delimiter = '\t';
        schema->fixedWidth = false;
        return true;
    }
    if (value.compare(u"CSVDelimited", Qt::CaseInsensitive) == 0) {
        schema->delimiter = ',';
        schema->fixedWidth = false;
        return true;
    }
    if (value.compare(u"FixedLength", Qt::CaseInsensitive) == 0) {
        schema->fixedWidth = true;
        return true;
    }
    // Delimited(c): one character of the Windows-1252 set other than a quote
    // or a line break.
    if (value.size() == 12 && value.startsWith(u"Delimited(", Qt::CaseInsensitive) &&
        value.endsWith(u')')) {
        const QChar c = value.at(10);
        const char byte = ToWindows1252Char(c);
        if (c == u'"' || c == u'\r' || c == u'\n' || (byte == '?' && c != u'?'))
            return false;
        schema->delimiter = byte;
        schema->fixedWidth = false;
        return true;
    }
    return false;
}

// "ANSI", "OEM" (or "ASCII"), UTF-8 by name or number, or the number of a
// Windows or DOS code page the program reads.
bool ParseCharacterSet(const QString& value, CTextSchema* schema)
{
    schema->codePage = 0;
    bool number = false;
    const int codePage = value.toInt(&number);
    if (value.compare(u"ANSI", Qt::CaseInsensitive) == 0)
        schema->fileType = 0;
    else if (value.compare(u"OEM", Qt::CaseInsensitive) == 0 ||
             value.compare(u"ASCII", Qt::CaseInsensitive) == 0)
        schema->fileType = 1;
    else if ((number && codePage == kUtf8CodePage) ||
             value.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
             value.compare(u"UTF8", Qt::CaseInsensitive) == 0)
        schema->fileType = 2;
    else if (number && IsKnownCodePage(codePage)) {
        // Windows code pages are numbered from 874 up, DOS ones below.
        schema->fileType = codePage >= 874 ? 0 : 1;
        schema->codePage = codePage;
    } else
        return false;
    return true;
}

// The column type names and the older names that mean the same.
QString ColumnTypeName(const QString& word)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("bit"), QStringLiteral("Bit")},
        {QStringLiteral("byte"), QStringLiteral("Byte")},
        {QStringLiteral("short"), QStringLiteral("Short")},
        {QStringLiteral("integer"), QStringLiteral("Short")},
        {QStringLiteral("long"), QStringLiteral("Long")},
        {QStringLiteral("currency"), QStringLiteral("Currency")},
        {QStringLiteral("single"), QStringLiteral("Single")},
        {QStringLiteral("double"), QStringLiteral("Double")},
        {QStringLiteral("float"), QStringLiteral("Double")},
        {QStringLiteral("datetime"), QStringLiteral("DateTime")},
        {QStringLiteral("date"), QStringLiteral("DateTime")},
        {QStringLiteral("text"), QStringLiteral("Text")},
        {QStringLiteral("char"), QStringLiteral("Text")},
        {QStringLiteral("memo"), QStringLiteral("Memo")},
        {QStringLiteral("longchar"), QStringLiteral("Memo")},
    };
    return names.value(word.toLower());
}

// "Name" Type [Width n], or Name Type [Width n].
bool ParseColumn(const QString& value, CTextColumn* column)
{
    QString rest;
    if (value.startsWith(u'"')) {
        const qsizetype close = value.indexOf(u'"', 1);
        if (close < 0)
            return false;
        column->name = value.mid(1, close - 1);
        rest = value.mid(close + 1);
    } else {
        const qsizetype gap = value.indexOf(u' ');
        column->name = gap < 0 ? value : value.left(gap);
        rest = gap < 0 ? QString() : value.mid(gap + 1);
    }
    const QStringList words = rest.simplified().split(u' ', Qt::SkipEmptyParts);
    if (column->name.isEmpty() || words.isEmpty())
        return false;
    column->type = ColumnTypeName(words[0]);
    if (column->type.isEmpty())
        return false;
    column->width = 0;
    for (int i = 1; i < words.size(); ++i) {
        if (words[i].compare(u"Width", Qt::CaseInsensitive) == 0 && i + 1 < words.size()) {
            bool ok = false;
            const int width = words[i + 1].toInt(&ok);
            if (!ok || width < 1 || width > 32767)
                return false;
            column->width = width;
            ++i;
        }
    }
    return true;
}

// The schema of a data file as the reader uses it; charsetGiven tells
// whether the section names the character set.
bool SchemaFromKeys(const SchemaKeys& keys, CTextSchema* schema, bool* charsetGiven, QString* error)
{
    auto bad = [&](const QString& key, const QString& value) {
        if (error)
            *error = QStringLiteral("The schema file %1 has a value it does not understand: "
                                    "%2=%3")
                         .arg(QDir::toNativeSeparators(keys.path), key, value.left(100));
        return false;
    };
    CTextSchema result;
    if (auto it = keys.values.find(QStringLiteral("colnameheader")); it != keys.values.end()) {
        if (it->compare(u"True", Qt::CaseInsensitive) == 0)
            result.header = true;
        else if (it->compare(u"False", Qt::CaseInsensitive) == 0)
            result.header = false;
        else
            return bad(QStringLiteral("ColNameHeader"), *it);
    }
    if (auto it = keys.values.find(QStringLiteral("format")); it != keys.values.end())
        if (!ParseFormat(*it, &result))
            return bad(QStringLiteral("Format"), *it);
    *charsetGiven = false;
    if (auto it = keys.values.find(QStringLiteral("characterset")); it != keys.values.end()) {
        if (!ParseCharacterSet(*it, &result))
            return bad(QStringLiteral("CharacterSet"), *it);
        *charsetGiven = true;
        result.characterSetNamed = true;
    }
    if (auto it = keys.values.find(QStringLiteral("decimalsymbol")); it != keys.values.end()) {
        // One mark that cannot be part of the digits, an exponent or the
        // sign: no digit and no letter ("e" would read "1e3" as 1.3).
        const QChar c = it->size() == 1 ? it->at(0) : QChar();
        if (c.isNull() || c.isLetterOrNumber() || c.isMark() || c.isSpace() || c == u'-' ||
            c == u'+' || c == u'"' || c.unicode() < 0x20)
            return bad(QStringLiteral("DecimalSymbol"), *it);
        result.decimalSymbol = c;
    }
    for (int n = 1; n <= CSourceTable::kMaxColumns; ++n) {
        const auto it = keys.values.find(QStringLiteral("col%1").arg(n));
        if (it == keys.values.end())
            break;
        CTextColumn column;
        if (!ParseColumn(*it, &column))
            return bad(QStringLiteral("Col%1").arg(n), *it);
        if (result.fixedWidth && column.width == 0)
            return bad(QStringLiteral("Col%1").arg(n), *it);
        result.columns.append(column);
    }
    if (result.fixedWidth && result.columns.isEmpty()) {
        if (error)
            *error = QStringLiteral("The schema file gives a fixed-length file no columns.");
        return false;
    }
    *schema = result;
    return true;
}

ColumnKind KindForTypeName(const QString& type)
{
    if (type == u"Bit")
        return ColumnKind::Boolean;
    if (type == u"Byte" || type == u"Short" || type == u"Long")
        return ColumnKind::Integer;
    if (type == u"Currency" || type == u"Single" || type == u"Double")
        return ColumnKind::Real;
    if (type == u"DateTime")
        return ColumnKind::DateTime;
    return ColumnKind::Text;
}

// The bytes of a file that names no character set are read as UTF-8 when
// they are UTF-8 with characters beyond ASCII (as today's tools write them).
// Checked where the bytes lie, before any text is made of them.
bool ReadsAsUtf8(const QByteArray& bytes, const CTextSchema& schema, bool charsetGiven)
{
    return bytes.startsWith("\xEF\xBB\xBF") || TextCodePage(schema) == kUtf8CodePage ||
           (!charsetGiven && QByteArrayView(bytes).isValidUtf8());
}

QString DecodeText(const QByteArray& bytes, const CTextSchema& schema, bool charsetGiven)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (ReadsAsUtf8(bytes, schema, charsetGiven))
        return QString::fromUtf8(bytes);
    return FromCodePage(TextCodePage(schema), bytes);
}

// A decoded text read span by span.
class CTextSpans
{
public:
    explicit CTextSpans(const QString& text) : m_text(text) {}
    qsizetype Size() const { return m_text.size(); }
    char16_t At(qsizetype i) const { return m_text.constData()[i].unicode(); }
    qsizetype IndexOfQuote(qsizetype from) const { return QStringView(m_text).indexOf(u'"', from); }
    QString Text(qsizetype start, qsizetype count) const
    {
        return QString(m_text.constData() + start, count);
    }

private:
    const QString& m_text;
};

// The file's bytes read span by span, each span decoded as it is taken.
// Only for files whose delimiter is ASCII: then a delimiter, a quote or a
// line break is the same byte in every character set read, and never part
// of a longer UTF-8 sequence, so decoding span by span gives the text that
// decoding the whole file would.
class CByteSpans
{
public:
    // The character set: UTF-8, or a single-byte code page.
    CByteSpans(const char* data, qsizetype size, int codePage)
        : m_data(data), m_size(size), m_codePage(codePage)
    {
    }
    qsizetype Size() const { return m_size; }
    char16_t At(qsizetype i) const { return static_cast<unsigned char>(m_data[i]); }
    qsizetype IndexOfQuote(qsizetype from) const
    {
        const void* at = std::memchr(m_data + from, '"', size_t(m_size - from));
        return at ? static_cast<const char*>(at) - m_data : -1;
    }
    QString Text(qsizetype start, qsizetype count) const
    {
        if (m_codePage != kUtf8CodePage)
            return FromCodePage(m_codePage, m_data + start, count);
        // A byte-order mark inside the file is a character of its field
        // (fromUtf8 would drop it at the start of a span).
        if (count >= 3 && std::memcmp(m_data + start, "\xEF\xBB\xBF", 3) == 0)
            return QChar(0xFEFF) + QString::fromUtf8(m_data + start + 3, count - 3);
        return QString::fromUtf8(m_data + start, count);
    }

protected:
    const char* m_data;
    qsizetype m_size;
    int m_codePage;
};

// The text of a field as it is read: spans of the file, joined only when a
// field is made of more than one (a doubled quote, text after a closing
// quote), so that a plain field costs one copy of its characters.
template <typename Spans>
class CFieldText
{
public:
    explicit CFieldText(const Spans& spans) : m_spans(spans) {}

    void Add(qsizetype pos, qsizetype count)
    {
        if (count <= 0)
            return;
        if (!m_joined && m_length == 0) {
            m_start = pos;
            m_length = count;
        } else if (!m_joined && m_start + m_length == pos) {
            m_length += count;
        } else {
            if (!m_joined) {
                m_text = m_spans.Text(m_start, m_length);
                m_joined = true;
            }
            m_text.append(m_spans.Text(pos, count));
        }
    }
    bool IsEmpty() const { return m_joined ? m_text.isEmpty() : m_length == 0; }
    // The field's text (a null text when nothing was added); the builder is
    // empty afterwards.
    QString Take()
    {
        QString out = m_joined         ? std::move(m_text)
                      : m_length > 0 ? m_spans.Text(m_start, m_length)
                                     : QString();
        Clear();
        return out;
    }
    void Clear()
    {
        m_text = QString();
        m_joined = false;
        m_start = 0;
        m_length = 0;
    }

private:
    const Spans& m_spans;
    QString m_text;
    bool m_joined = false;
    qsizetype m_start = 0;
    qsizetype m_length = 0;
};

// What a pass over a text file gives each record to as the record ends;
// false ends the pass.
using CTakeRecord = std::function<bool(const QVector<QVariant>&)>;

// Splits delimited text into records: fields may be quoted with '"' (a
// doubled quote inside stands for one) and then hold delimiters and line
// breaks; a quote met inside a field that did not open with one is part of
// it. Empty lines are skipped. An empty field is null. One pass over the
// text, copying each wanted field's characters once; each record is given
// to take as it ends, until take returns false.
template <typename Spans>
void ParseDelimited(const Spans& text, char16_t delimiter, const QVector<bool>& wanted,
                    const CTakeRecord& take)
{
    QVector<QVariant> record;
    CFieldText<Spans> field(text);
    bool fieldQuoted = false, inQuotes = false, fieldStarted = false;
    const bool quotes = delimiter != u'"';
    bool more = true;
    auto endField = [&]() {
        // Fields past the last column read are dropped as they end.
        if (const qsizetype c = record.size(); c < CSourceTable::kMaxColumns) {
            if (c < wanted.size() && wanted[c]) {
                const bool null = field.IsEmpty() && !fieldQuoted;
                QString value = field.Take();
                record.append(null ? QVariant() : QVariant(std::move(value)));
            } else {
                record.append(QVariant());
            }
        }
        field.Clear();
        fieldQuoted = false;
        fieldStarted = false;
    };
    auto endRecord = [&]() {
        const bool blank = record.isEmpty() && field.IsEmpty() && !fieldQuoted;
        if (!blank) {
            endField();
            more = take(record);
            // The next record is made in the same place.
            record.resize(0);
        }
        field.Clear();
        fieldQuoted = false;
        fieldStarted = false;
    };
    const qsizetype n = text.Size();
    qsizetype i = 0;
    while (i < n && more) {
        if (inQuotes) {
            // Up to the next quote: a doubled one stands for itself, a
            // single one closes the quotes.
            qsizetype q = text.IndexOfQuote(i);
            if (q < 0)
                q = n;
            field.Add(i, q - i);
            if (q >= n) {
                i = n;
                break;
            }
            if (q + 1 < n && text.At(q + 1) == u'"') {
                field.Add(q, 1);
                i = q + 2;
            } else {
                inQuotes = false;
                i = q + 1;
            }
            continue;
        }
        qsizetype j = i;
        while (j < n) {
            const char16_t c = text.At(j);
            if (c == delimiter || c == u'\n' || c == u'\r' || c == u'"')
                break;
            ++j;
        }
        if (j > i) {
            field.Add(i, j - i);
            fieldStarted = true;
        }
        if (j >= n) {
            i = n;
            break;
        }
        const char16_t c = text.At(j);
        i = j + 1;
        if (c == delimiter) {
            endField();
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i < n && text.At(i) == u'\n')
                ++i;
            endRecord();
        } else if (quotes && !fieldStarted) {
            inQuotes = true;
            fieldQuoted = true;
            fieldStarted = true;
        } else {
            field.Add(j, 1);
            fieldStarted = true;
        }
    }
    if (more)
        endRecord();
}

// Splits the lines of a fixed-width text into the schema's columns, each
// value trimmed; a blank line is skipped, an empty value is null. Each
// record is given to take as it is made, until take returns false.
void ParseFixed(const QString& text, const QVector<CTextColumn>& columns,
                const QVector<bool>& wanted, const CTakeRecord& take)
{
    QVector<QVariant> record;
    const QStringView all(text);
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        QStringView line = all.sliced(start, end - start);
        start = end + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        record.resize(0);
        qsizetype pos = 0;
        for (const CTextColumn& col : columns) {
            const qsizetype c = record.size();
            const QStringView value = c < wanted.size() && wanted[c] && pos < line.size()
                                          ? line.mid(pos, col.width).trimmed()
                                          : QStringView();
            record.append(value.isEmpty() ? QVariant() : QVariant(value.toString()));
            pos += col.width;
        }
        if (!take(record))
            return;
    }
}

// The records of a text file, read again from what was read of it at each
// pass, so that they are never all held as values at once. A file with an
// ASCII delimiter is split where its bytes lie, and only its fields are
// decoded; another is decoded whole once.
class CTextRecords
{
public:
    CTextRecords(QByteArray bytes, const CTextSchema& schema, bool charsetGiven) : m_schema(schema)
    {
        const auto delimiter = static_cast<unsigned char>(schema.delimiter);
        if (schema.fixedWidth || delimiter >= 0x80) {
            m_text = DecodeText(bytes, schema, charsetGiven);
            return;
        }
        m_offset = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        m_codePage =
            ReadsAsUtf8(bytes, schema, charsetGiven) ? kUtf8CodePage : TextCodePage(schema);
        m_bytes = std::move(bytes);
    }

    // Gives take every record from the first, the first itself left out
    // when skipFirst.
    void Pass(const QVector<bool>& wanted, const CTakeRecord& take, bool skipFirst = false) const
    {
        bool first = skipFirst;
        const CTakeRecord give = [&](const QVector<QVariant>& record) {
            if (first) {
                first = false;
                return true;
            }
            return take(record);
        };
        if (m_schema.fixedWidth) {
            ParseFixed(m_text, m_schema.columns, wanted, give);
            return;
        }
        const auto delimiter = char16_t(static_cast<unsigned char>(m_schema.delimiter));
        if (delimiter >= 0x80) {
            ParseDelimited(CTextSpans(m_text), delimiter, wanted, give);
            return;
        }
        ParseDelimited(
            CByteSpans(m_bytes.constData() + m_offset, m_bytes.size() - m_offset, m_codePage),
            delimiter, wanted, give);
    }

private:
    CTextSchema m_schema;
    // The file's bytes, or its text when it is decoded whole.
    QByteArray m_bytes;
    qsizetype m_offset = 0;
    int m_codePage = kUtf8CodePage;
    QString m_text;
};

QString SchemaFormatValue(const CTextSchema& schema)
{
    if (schema.fixedWidth)
        return QStringLiteral("FixedLength");
    if (schema.delimiter == '\t')
        return QStringLiteral("TabDelimited");
    if (schema.delimiter == ',')
        return QStringLiteral("CSVDelimited");
    return QStringLiteral("Delimited(%1)").arg(FromWindows1252(&schema.delimiter, 1));
}

} // namespace

bool ReadTextSchema(const QString& dataFile, CTextSchema* schema, QString* error,
                    bool* sectionFound)
{
    SchemaKeys keys;
    const bool read = ReadSchemaKeys(dataFile, &keys, error);
    if (sectionFound)
        *sectionFound = keys.sectionFound;
    if (!read)
        return false;
    if (!keys.sectionFound) {
        if (error)
            *error = QStringLiteral("The schema file has no section for %1.")
                         .arg(QFileInfo(dataFile).fileName());
        return false;
    }
    bool charsetGiven = false;
    return SchemaFromKeys(keys, schema, &charsetGiven, error);
}

QString TextColumnDeclaredType(const QString& typeName)
{
    return DeclaredType(KindForTypeName(typeName));
}

bool TextFileIsUtf8(const QString& dataFile)
{
    QByteArray bytes;
    QString error;
    if (!ReadWholeFile(dataFile, &bytes, &error))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return true;
    const bool beyondAscii =
        std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) != 0; });
    // Checked where the bytes lie: no text is made of a large file here.
    return beyondAscii && QByteArrayView(bytes).isValidUtf8();
}

namespace {

// Whether the first record of a text file names its columns: its fields are
// all words (none empty, none a number, date or time) and a column of them
// holds numbers, dates or times below. A file of words only says nothing
// either way: then otherwise.
bool FirstRowLooksLikeNames(const QByteArray& bytes, CTextSchema schema, bool otherwise)
{
    schema.header = false;
    const CTextRecords records(bytes, schema, false);
    const QChar point = TextDecimalSymbol(schema);
    const bool pointToo = schema.decimalSymbol.isNull();
    const auto typed = [&](const QVariant& v) {
        return !v.isNull() &&
               (ConvertText(v.toString(), ColumnKind::Real, false, point, pointToo).typeId() ==
                    QMetaType::Double ||
                ReadsAsDateOrTime(v.toString()));
    };
    qsizetype width = -1; // of the first record; -1 before it
    bool words = false;
    bool typedBelow = false;
    int looked = 0;
    records.Pass(QVector<bool>(CSourceTable::kMaxColumns, true),
                 [&](const QVector<QVariant>& record) {
                     if (width < 0) {
                         width = record.size();
                         words =
                             std::all_of(record.cbegin(), record.cend(), [&](const QVariant& v) {
                                 return !v.isNull() && !v.toString().trimmed().isEmpty() &&
                                        !typed(v);
                             });
                         return words;
                     }
                     for (qsizetype c = 0; c < record.size() && c < width; ++c)
                         typedBelow = typedBelow || typed(record[c]);
                     // The first fifty records below tell.
                     return !typedBelow && ++looked < 50;
                 });
    if (width < 1)
        return otherwise;
    if (!words)
        return false;
    return typedBelow || otherwise;
}

} // namespace

int TextFileColumnCount(const QString& dataFile, CTextSchema schema)
{
    QByteArray bytes;
    QString error;
    if (schema.fixedWidth || !ReadWholeFile(dataFile, &bytes, &error))
        return -1;
    schema.header = false;
    schema.columns.clear();
    const CTextRecords records(bytes, schema, false);
    int width = -1;
    records.Pass(QVector<bool>(CSourceTable::kMaxColumns, true),
                 [&width](const QVector<QVariant>& record) {
                     width = int(record.size());
                     return false;
                 });
    return width;
}

namespace {

// The separator of a field's fraction where the field is a number written
// with one: "0,500" and "1.234,56" a comma, "2.49" a point; null for any
// other field and for one that may be a grouping ("1.234", "12,500").
QChar FractionSeparator(QStringView field)
{
    field = field.trimmed();
    if (field.startsWith(u'-') || field.startsWith(u'+'))
        field = field.mid(1);
    if (field.isEmpty() || field.size() > 64)
        return QChar();
    const qsizetype last = std::max(field.lastIndexOf(u'.'), field.lastIndexOf(u','));
    if (last <= 0 || last == field.size() - 1)
        return QChar();
    const QChar separator = field.at(last);
    const QStringView fraction = field.mid(last + 1);
    QStringView whole = field.left(last);
    const auto digits = [](QStringView v) {
        return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) {
            return c >= u'0' && c <= u'9';
        });
    };
    if (!digits(fraction))
        return QChar();
    // Groups of three before it, with the other mark.
    const QChar other = separator == u',' ? u'.' : u',';
    if (whole.contains(other)) {
        const QList<QStringView> groups = whole.split(other);
        for (qsizetype i = 0; i < groups.size(); ++i)
            if (!digits(groups[i]) || (i > 0 && groups[i].size() != 3) || groups[i].size() > 3)
                return QChar();
        return separator;
    }
    if (!digits(whole))
        return QChar();
    // A whole number of thousands written with a grouping reads so too.
    if (fraction.size() == 3 && whole.size() <= 3 && whole.front() != u'0')
        return QChar();
    return separator;
}

// The separator of a fraction that more of the records' numbers are
// written with (see ProposedDecimalSymbol); null when none shows one.
QChar DecimalSymbolOfRecords(const CTextRecords& records, bool header)
{
    qsizetype commas = 0;
    qsizetype points = 0;
    qsizetype looked = 0;
    records.Pass(
        QVector<bool>(CSourceTable::kMaxColumns, true),
        [&](const QVector<QVariant>& record) {
            for (const QVariant& v : record) {
                if (v.isNull())
                    continue;
                const QChar separator = FractionSeparator(v.toString());
                commas += separator == u',' ? 1 : 0;
                points += separator == u'.' ? 1 : 0;
            }
            // The first ten thousand records tell.
            return ++looked < 10000;
        },
        header);
    if (commas == 0 && points == 0)
        return QChar();
    if (commas != points)
        return commas > points ? u',' : u'.';
    const QString user = QLocale().decimalPoint();
    return user == QLatin1String(",") ? u',' : u'.';
}

} // namespace

QChar ProposedDecimalSymbol(const QString& dataFile, const CTextSchema& schema)
{
    CTextSchema section;
    QString error;
    if (ReadTextSchema(dataFile, &section, &error) && !section.decimalSymbol.isNull())
        return section.decimalSymbol;
    QByteArray bytes;
    if (!ReadWholeFile(dataFile, &bytes, &error))
        return QChar();
    return DecimalSymbolOfRecords(CTextRecords(std::move(bytes), schema, true), schema.header);
}

CTextSchema ProposedTextSchema(const QString& dataFile, const CTextSchema& defaults)
{
    CTextSchema proposed = defaults;
    proposed.characterSetNamed = false;
    QString error;
    const bool sectionRead = ReadTextSchema(dataFile, &proposed, &error);
    QByteArray bytes;
    if (!ReadWholeFile(dataFile, &bytes, &error))
        return proposed;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool validUtf8 = QByteArrayView(bytes).isValidUtf8();
    if (!sectionRead) {
        // The first line: the candidate that splits it most often, outside
        // quoted values; a line none of them splits keeps the default.
        const std::pair<char, int> none{defaults.delimiter, 0};
        std::pair<char, int> best = none;
        for (const char candidate : {'\t', ';', ','}) {
            int count = 0;
            bool quoted = false;
            for (qsizetype i = bom ? 3 : 0; i < bytes.size(); ++i) {
                const char c = bytes[i];
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && (c == '\n' || c == '\r'))
                    break;
                else if (!quoted && c == candidate)
                    ++count;
            }
            if (count > best.second)
                best = {candidate, count};
        }
        proposed.delimiter = best.first;
        proposed.fixedWidth = false;
        proposed.columns.clear();
        proposed.header = FirstRowLooksLikeNames(bytes, proposed, defaults.header);
    }
    // A character set the section names holds, unless it cannot read the
    // bytes as UTF-8; else the bytes and the user's language say.
    if (!proposed.characterSetNamed || (proposed.fileType == 2 && !validUtf8)) {
        const int byBytes = ProposedTextFileType(bytes);
        if (byBytes >= 0) {
            proposed.fileType = byBytes;
            proposed.codePage = 0;
        }
    }
    return proposed;
}

int TextCodePage(const CTextSchema& schema)
{
    if (schema.fileType == 2)
        return kUtf8CodePage;
    if (schema.codePage != 0 && IsKnownCodePage(schema.codePage))
        return schema.codePage;
    return schema.fileType == 1 ? DosCodePageOf(QLocale()) : WindowsCodePageOf(QLocale());
}

QString TextFileTypeName(int fileType)
{
    return fileType == 1   ? QStringLiteral("DOS (ASCII)")
           : fileType == 2 ? QStringLiteral("Unicode (UTF-8)")
                           : QStringLiteral("Windows (ANSI)");
}

QVector<CTextCharacterSetChoice> TextCharacterSetChoices()
{
    QVector<CTextCharacterSetChoice> choices;
    for (int fileType = 0; fileType < 3; ++fileType)
        choices.push_back({TextFileTypeName(fileType), fileType, 0});
    for (const int codePage : KnownCodePages())
        choices.push_back({CodePageName(codePage), codePage >= 874 ? 0 : 1, codePage});
    return choices;
}

int TextCharacterSetChoiceOf(int fileType, int codePage)
{
    fileType = qBound(0, fileType, 2);
    const QVector<CTextCharacterSetChoice> choices = TextCharacterSetChoices();
    for (qsizetype i = 3; fileType != 2 && codePage != 0 && i < choices.size(); ++i) {
        if (choices[i].codePage == codePage && choices[i].fileType == fileType)
            return int(i);
    }
    return fileType;
}

QString TextCharacterSetName(int codePage)
{
    if (codePage == kUtf8CodePage)
        return TextFileTypeName(2);
    const QLocale language;
    if (codePage == WindowsCodePageOf(language))
        return TextFileTypeName(0) + QStringLiteral(", ") + CodePageName(codePage);
    if (codePage == DosCodePageOf(language))
        return TextFileTypeName(1) + QStringLiteral(", ") + CodePageName(codePage);
    return CodePageName(codePage);
}

QString TextCharacterSetFindings(const CTextCharacterSetCheck& check, const QString& fileName)
{
    if (check.unreadable == 0)
        return QString();
    const QString records =
        fileName.isEmpty()
            ? QStringLiteral("%1 of the %2 records").arg(check.unreadable).arg(check.records)
            : QStringLiteral("%1 of the %2 records of %3")
                  .arg(check.unreadable)
                  .arg(check.records)
                  .arg(fileName);
    const QString readWith = TextCharacterSetName(check.codePage);
    const bool singleBytes = check.codePage != kUtf8CodePage && !check.utf8;
    const bool otherSingleBytes =
        check.proposedFileType >= 0 && check.proposedCodePage != kUtf8CodePage;
    QString text;
    if (check.utf8 && check.codePage != kUtf8CodePage)
        text = QStringLiteral("%1 are written in UTF-8, but the file is read in %2: they would "
                              "print other letters in place of theirs.")
                   .arg(records, readWith);
    else if (singleBytes && otherSingleBytes)
        text = QStringLiteral("%1 read in %2, the character set the file is read in, otherwise "
                              "than in %3: they would print replacement marks or other letters "
                              "in place of theirs.")
                   .arg(records, readWith, TextCharacterSetName(check.proposedCodePage));
    else
        text = QStringLiteral("%1 hold bytes that do not read in %2, the character set the file "
                              "is read in: they would print replacement marks in place of "
                              "letters.")
                   .arg(records, readWith);
    if (check.proposedFileType < 0)
        return text;
    // Bytes that are UTF-8 are known to read right as UTF-8; which code page
    // single bytes were written in, only the letters they make can tell.
    const QString proposed = TextCharacterSetName(check.proposedCodePage);
    if (!otherSingleBytes)
        text += check.sample.isEmpty()
                    ? QStringLiteral(" They read right in %1.").arg(proposed)
                    : QStringLiteral(" They read right in %1: \"%2\".").arg(proposed, check.sample);
    else if (!check.sample.isEmpty())
        text += QStringLiteral(" In %1, they read: \"%2\".").arg(proposed, check.sample);
    if (otherSingleBytes && QLocale().language() == QLocale::C)
        text += QStringLiteral(" No language is set for this computer, so which code page the "
                               "file was written in is not known.");
    if (otherSingleBytes && !fileName.isEmpty()) {
        // The print front end ("Tabrel Print", the title its settings are
        // kept under) has no Database menu: the designer has.
        const bool frontEnd = CSignApp::GetProgramTitle() == QLatin1String("Tabrel Print");
        text += frontEnd
                    ? QStringLiteral(" The designer's Database > Properties reads it in another "
                                     "code page.")
                    : QStringLiteral(" Database > Properties reads it in another code page.");
    }
    return text;
}

int ProposedTextFileType(const QByteArray& bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom ? 3 : 0);
    // How often each byte beyond ASCII comes, in one pass.
    std::array<qsizetype, 128> counts{};
    bool beyondAscii = false;
    for (const char c : body) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) {
            ++counts[b - 0x80];
            beyondAscii = true;
        }
    }
    if (bom || (beyondAscii && body.isValidUtf8()))
        return 2;
    if (!beyondAscii)
        return -1;
    // A byte read as a letter counts for the character set, one it leaves
    // undefined counts hard against it; signs and box lines are neutral.
    const auto score = [&counts](int codePage) {
        qsizetype total = 0;
        for (int b = 0x80; b <= 0xFF; ++b) {
            if (counts[b - 0x80] == 0)
                continue;
            const char byte = char(b);
            if (CodePageUndefinedAt(codePage, &byte, 1) == 0)
                total -= 4 * counts[b - 0x80];
            else if (FromCodePage(codePage, &byte, 1).at(0).isLetter())
                total += counts[b - 0x80];
        }
        return total;
    };
    const QLocale language;
    return score(WindowsCodePageOf(language)) >= score(DosCodePageOf(language)) ? 0 : 1;
}

namespace {

// The file's bytes span by span as the reader takes them, each span held
// against a test of its bytes: whether a record holds one that fails it,
// and where the first such span lies.
class CCheckedSpans : public CByteSpans
{
public:
    CCheckedSpans(const char* data, qsizetype size, int codePage,
                  std::function<bool(const char*, qsizetype)> fails)
        : CByteSpans(data, size, codePage), m_fails(std::move(fails))
    {
    }
    QString Text(qsizetype start, qsizetype count) const
    {
        if (m_fails(m_data + start, count)) {
            m_failed = true;
            if (m_firstStart < 0) {
                m_firstStart = start;
                m_firstCount = count;
            }
        }
        // Only the bytes count here: no text is made.
        return QString();
    }
    // Whether a span failed since the last call.
    bool TakeFailed() const { return std::exchange(m_failed, false); }
    // The header's fields are no records: the first span that fails is
    // looked for after them.
    void ForgetFirst() const { m_firstStart = -1; }
    qsizetype FirstStart() const { return m_firstStart; }
    qsizetype FirstCount() const { return m_firstCount; }

private:
    std::function<bool(const char*, qsizetype)> m_fails;
    mutable bool m_failed = false;
    mutable qsizetype m_firstStart = -1;
    mutable qsizetype m_firstCount = 0;
};

} // namespace

bool CheckTextCharacterSet(const QString& dataFile, const CTextSchema& schema, bool charsetGiven,
                           CTextCharacterSetCheck* check, QString* error)
{
    QByteArray bytes;
    if (!ReadWholeFile(dataFile, &bytes, error))
        return false;
    *check = CTextCharacterSetCheck();
    const qsizetype offset = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const char* body = bytes.constData() + offset;
    const qsizetype size = bytes.size() - offset;
    const bool beyondAscii = std::any_of(body, body + size, [](char c) { return (c & 0x80) != 0; });
    check->utf8 = offset > 0 || (beyondAscii && QByteArrayView(body, size).isValidUtf8());
    check->codePage =
        ReadsAsUtf8(bytes, schema, charsetGiven) ? kUtf8CodePage : TextCodePage(schema);
    const bool asUtf8 = check->codePage == kUtf8CodePage;
    const bool utf8 = check->utf8;
    const int codePage = check->codePage;
    const auto unread = [asUtf8, utf8, codePage](const char* data, qsizetype count) {
        if (asUtf8)
            return !QByteArrayView(data, count).isValidUtf8();
        if (utf8)
            return std::any_of(data, data + count, [](char c) { return (c & 0x80) != 0; });
        return CodePageUndefinedAt(codePage, data, count) >= 0;
    };
    // Most files are read as they were written: one look at the bytes.
    if (!unread(body, size))
        return true;

    const int proposed = ProposedTextFileType(bytes);
    const int proposedCodePage = proposed == 2   ? kUtf8CodePage
                                 : proposed == 1 ? DosCodePageOf(QLocale())
                                                 : WindowsCodePageOf(QLocale());
    if (proposed >= 0 && proposedCodePage != codePage) {
        check->proposedFileType = proposed;
        check->proposedCodePage = proposedCodePage;
    }
    // A record counts when the character set it is read in does not read
    // it, and when the one proposed reads it otherwise: a byte beyond ASCII
    // that the two read as different characters.
    std::array<bool, 128> otherwise{};
    if (check->proposedFileType >= 0) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = char(b);
            otherwise[b - 0x80] = asUtf8 || check->proposedCodePage == kUtf8CodePage ||
                                  FromCodePage(codePage, &byte, 1) !=
                                      FromCodePage(check->proposedCodePage, &byte, 1);
        }
    }
    const auto fails = [unread, otherwise](const char* data, qsizetype count) {
        return unread(data, count) || std::any_of(data, data + count, [&otherwise](char c) {
                   return (c & 0x80) != 0 && otherwise[static_cast<unsigned char>(c) - 0x80];
               });
    };

    qsizetype firstStart = -1;
    qsizetype firstCount = 0;
    const auto delimiter = static_cast<unsigned char>(schema.delimiter);
    if (!schema.fixedWidth && delimiter < 0x80) {
        const CCheckedSpans spans(body, size, codePage, fails);
        bool header = schema.header;
        ParseDelimited(spans, char16_t(delimiter), QVector<bool>(CSourceTable::kMaxColumns, true),
                       [&](const QVector<QVariant>&) {
                           const bool failed = spans.TakeFailed();
                           if (std::exchange(header, false)) {
                               spans.ForgetFirst();
                               return true;
                           }
                           ++check->records;
                           check->unreadable += failed ? 1 : 0;
                           return true;
                       });
        firstStart = spans.FirstStart();
        firstCount = spans.FirstCount();
    } else {
        // A record a line.
        bool header = schema.header;
        for (qsizetype start = 0; start < size;) {
            const char* end =
                static_cast<const char*>(std::memchr(body + start, '\n', size_t(size - start)));
            qsizetype length = end ? end - (body + start) : size - start;
            const qsizetype next = start + length + 1;
            if (length > 0 && body[start + length - 1] == '\r')
                --length;
            const bool blank = std::all_of(body + start, body + start + length,
                                           [](char c) { return c == ' ' || c == '\t'; });
            if (!blank && !std::exchange(header, false)) {
                ++check->records;
                if (fails(body + start, length)) {
                    ++check->unreadable;
                    if (firstStart < 0) {
                        firstStart = start;
                        firstCount = length;
                    }
                }
            }
            start = next;
        }
    }
    if (firstStart >= 0) {
        const int readWith = check->proposedFileType >= 0 ? proposedCodePage : codePage;
        // A long field is shown by its start.
        const qsizetype shown = std::min<qsizetype>(firstCount, 60);
        check->sample = CByteSpans(body, size, readWith).Text(firstStart, shown).trimmed();
    }
    return true;
}

bool CheckTextCharacterSet(const QString& dataFile, CTextCharacterSetCheck* check, QString* error)
{
    SchemaKeys keys;
    if (!ReadSchemaKeys(dataFile, &keys, error))
        return false;
    CTextSchema schema;
    bool charsetGiven = false;
    if (keys.sectionFound && !SchemaFromKeys(keys, &schema, &charsetGiven, error))
        return false;
    return CheckTextCharacterSet(dataFile, schema, charsetGiven, check, error);
}

QString AsSchemaFileHolds(const QString& text)
{
    return FromWindows1252(ToWindows1252(text));
}

bool WriteTextSchema(const QString& dataFile, const CTextSchema& schema, QString* error)
{
    const QString path = TextSchemaPath(dataFile);
    const QString section = QFileInfo(dataFile).fileName();
    const char d = schema.delimiter;
    if (!schema.fixedWidth && (d == '"' || d == '\r' || d == '\n' || d == '\0')) {
        if (error)
            *error = QStringLiteral(
                "A quote or a line break cannot separate the fields of a text file.");
        return false;
    }
    QStringList kept;
    if (QFileInfo::exists(path)) {
        QByteArray bytes;
        if (!ReadWholeFile(path, &bytes, error))
            return false;
        QStringList lines = SplitLines(FromWindows1252(bytes));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        bool skipping = false;
        for (const QString& line : lines) {
            const QString name = SectionName(line);
            if (!name.isNull())
                skipping = SectionIsFile(name, section);
            if (!skipping)
                kept << line;
        }
    }
    QStringList ours;
    ours << u'[' + section + u']';
    ours << QStringLiteral("ColNameHeader=") +
                (schema.header ? QStringLiteral("True") : QStringLiteral("False"));
    ours << QStringLiteral("Format=") + SchemaFormatValue(schema);
    ours << QStringLiteral("MaxScanRows=25");
    // A code page the section named stays named by its number.
    const bool named = schema.codePage != 0 && schema.fileType != 2 &&
                       IsKnownCodePage(schema.codePage) &&
                       (schema.codePage >= 874) == (schema.fileType == 0);
    ours << QStringLiteral("CharacterSet=") + (named ? QString::number(schema.codePage)
                                               : schema.fileType == 0 ? QStringLiteral("ANSI")
                                               : schema.fileType == 2
                                                   ? QString::number(kUtf8CodePage)
                                                   : QStringLiteral("OEM"));
    if (!schema.decimalSymbol.isNull() && schema.decimalSymbol.unicode() >= 0x20 &&
        !schema.decimalSymbol.isDigit())
        ours << QStringLiteral("DecimalSymbol=") + schema.decimalSymbol;
    int n = 0;
    for (const CTextColumn& col : schema.columns) {
        QString name = col.name;
        name.replace(u'"', u'\'');
        name.remove(u'\r');
        name.remove(u'\n');
        const QString type =
            ColumnTypeName(col.type).isEmpty() ? QStringLiteral("Text") : ColumnTypeName(col.type);
        QString line = QStringLiteral("Col%1=\"%2\" %3").arg(++n).arg(name, type);
        if (schema.fixedWidth || col.width > 0)
            line += QStringLiteral(" Width %1").arg(qBound(1, col.width, 32767));
        ours << line;
    }
    QStringList all = kept;
    all << ours;
    QSaveFile file(path);
    // Unbuffered, so that a write the disk does not take fails here and
    // the commit with it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = QStringLiteral("The schema file %1 cannot be written: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    QByteArray out;
    for (const QString& line : all)
        out += ToWindows1252(line) + "\r\n";
    if (file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The schema file %1 cannot be written: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

bool ReadTextSource(const QString& path, CSourceTable* table, QString* error)
{
    SchemaKeys keys;
    if (!ReadSchemaKeys(path, &keys, error))
        return false;
    CTextSchema schema;
    bool charsetGiven = false;
    if (keys.sectionFound && !SchemaFromKeys(keys, &schema, &charsetGiven, error))
        return false;
    QByteArray bytes;
    if (!ReadWholeFile(path, &bytes, error))
        return false;
    const auto records =
        std::make_shared<const CTextRecords>(std::move(bytes), schema, charsetGiven);
    QStringList headerNames;
    if (schema.header) {
        records->Pass(QVector<bool>(CSourceTable::kMaxColumns, true),
                      [&](const QVector<QVariant>& first) {
                          for (const QVariant& v : first)
                              headerNames << v.toString().trimmed();
                          return false;
                      });
    }
    table->columns.clear();
    if (!schema.columns.isEmpty()) {
        for (qsizetype c = 0; c < schema.columns.size(); ++c) {
            const CTextColumn& col = schema.columns[c];
            // The schema file holds a name in Windows-1252: where it is the
            // header's name as the file could hold it ("??????" for
            // "Жёлтый"), the header's own name is the column's.
            QString name = col.name;
            if (c < headerNames.size() && name != headerNames[c] &&
                AsSchemaFileHolds(headerNames[c]) == name)
                name = headerNames[c];
            table->columns.append({name, KindForTypeName(col.type)});
        }
    } else {
        // As many columns as the widest record has fields: a pass that
        // makes none of their texts.
        qsizetype count = headerNames.size();
        records->Pass(
            {},
            [&](const QVector<QVariant>& record) {
                count = std::max(count, record.size());
                return true;
            },
            schema.header);
        count = std::min<qsizetype>(count, CSourceTable::kMaxColumns);
        for (qsizetype c = 0; c < count; ++c)
            table->columns.append(
                {c < headerNames.size() ? headerNames[c] : QString(), ColumnKind::Guess});
    }
    // The records stay in the file's bytes: each pass over them reads
    // them again, one at a time.
    table->rows.clear();
    table->sparseRows.clear();
    table->recordPass = [records, header = schema.header](const QVector<bool>& wanted,
                                                          const CTakeRecord& take) {
        records->Pass(wanted, take, header);
    };
    // Where the schema names no separator, a number may be written either
    // way: with the user's, or with a point (a comma-separated file cannot
    // hold a decimal comma unquoted); and a file whose own numbers show
    // decimal commas, as the wizard works it out, reads them so on a
    // computer whose separator is another.
    table->decimalPoint = TextDecimalSymbol(schema);
    table->pointToo = schema.decimalSymbol.isNull();
    if (table->pointToo && table->decimalPoint != u',' &&
        DecimalSymbolOfRecords(*records, schema.header) == u',')
        table->decimalPoint = u',';
    table->declaredKindsHold = !schema.columns.isEmpty();
    table->Settle();
    return true;
}

bool TextValueFitsType(const QString& value, const QString& typeName, const CTextSchema& schema)
{
    const ColumnKind kind = KindForTypeName(typeName);
    if (value.isEmpty() || (kind != ColumnKind::Integer && kind != ColumnKind::Real &&
                            kind != ColumnKind::Boolean))
        return true;
    // As the loading reads it (see ReadTextSource).
    return ConvertText(value, kind, false, TextDecimalSymbol(schema),
                       schema.decimalSymbol.isNull())
               .typeId() != QMetaType::QString;
}

QChar TextDecimalSymbol(const CTextSchema& schema)
{
    if (!schema.decimalSymbol.isNull())
        return schema.decimalSymbol;
    const QString locale = QLocale().decimalPoint();
    return locale.size() == 1 ? locale.at(0) : QChar(u'.');
}
