/*
 * Converts between the text element's tag mark-up and a QTextDocument, and provides a rich-text
 * editing control with a toolbar over that document. MarkupToDocument runs the model's parser,
 * replays its tags into a running state, and inserts the plain text in stretches carrying that
 * state's format. The raw tag values travel as custom format properties. DocumentToMarkup walks
 * the fragments back and opens or closes the fewest tags each stretch needs. The control loads its
 * mark-up through Reload whenever the text or the defaults change, and merges each toolbar choice
 * into the current character format. It mirrors the cursor's format into the toolbar under
 * m_showing, so that showing the format applies no edit.
 */
#include "Mivant.h"

#include "LogFont.h"
#include "RichText.h"
#include "TypedAmount.h"
#include "ValueBox.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Inside the editor document this character stands for the &nbsp; tag: DocumentToMarkup writes it
// back as that tag, and the Fixed Space button inserts it.
constexpr QChar kNbsp(0x00A0);

QColor ToQColor(COLORREF c)
{
    // COLORREF keeps red in the low byte, then green, then blue: 0x00FF8000 gives red 0, green
    // 128, blue 255.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

COLORREF FromQColor(const QColor& c)
{
    // The inverse of ToQColor; any alpha in the QColor is dropped.
    return COLORREF(c.red()) | (COLORREF(c.green()) << 8) | (COLORREF(c.blue()) << 16);
}

bool IsWhite(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// "#RRGGBB", white space allowed after the "#", as the text element reads it.
bool ParseColourValue(const QString& value, COLORREF& colour)
{
    if (!value.startsWith(u'#'))
        return false;
    qsizetype i = 1;
    // White space between the "#" and the digits is skipped, so "# FF8000" reads like "#FF8000".
    while (i < value.size() && IsWhite(value[i]))
        ++i;
    int rgb[3] = {0, 0, 0};
    // Each component takes exactly two hex digits, high digit first: "#FF8000" gives 255, 128 and
    // 0. Running out of text yields -1 and fails the parse, and on failure colour is left as it
    // was. Characters after the sixth digit are ignored.
    for (int& component : rgb) {
        for (int digit = 0; digit < 2; ++digit, ++i) {
            const int v = i < value.size() ? QChar(value[i]).digitValue() : -1;
            const char16_t u = i < value.size() ? value[i].unicode() : 0;
            int hex = -1;
            if (u >= u'0' && u <= u'9')
                hex = v;
            else if (u >= u'a' && u <= u'f')
                hex = u - u'a' + 10;
            else if (u >= u'A' && u <= u'F')
                hex = u - u'A' + 10;
            if (hex < 0)
                return false;
            component = component * 16 + hex;
        }
    }
    // The three components are handed to MakeRGB in red, green, blue order.
    colour = MakeRGB(rgb[0], rgb[1], rgb[2]);
    return true;
}

// The leading number of a size value, as the C library reads it; 0 when
// there is none.
double LeadingNumber(const QString& value)
{
    qsizetype i = 0;
    while (i < value.size() && IsWhite(value[i]))
        ++i;
    qsizetype end = i;
    if (end < value.size() && (value[end] == u'+' || value[end] == u'-'))
        ++end;
    bool dot = false;
    while (end < value.size() && (value[end].isDigit() || (!dot && value[end] == u'.'))) {
        dot = dot || value[end] == u'.';
        ++end;
    }
    bool ok = false;
    const double v = QStringView(value).mid(i, end - i).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// The points a size value gives: absolute, or a percentage of the default
// size when it begins with a sign.
double SizePoints(const QString& value, double defaultPoints)
{
    const QString trimmed = value.trimmed();
    const double v = LeadingNumber(trimmed);
    double points = v;
    // A signed value is relative to the default. With a 12 pt default, "+50" gives 12 + 6 = 18,
    // "-25" gives 12 - 3 = 9, and "14" stays 14. The result is then clamped, so "-200" gives -12
    // and becomes 1.
    if (trimmed.startsWith(u'+') || trimmed.startsWith(u'-')) {
        const double share = std::abs(v) * defaultPoints / 100.0;
        points = v >= 0 ? defaultPoints + share : defaultPoints - share;
    }
    return std::clamp(points, 1.0, 1600.0);
}

// What the tags in effect at a place say.
struct MarkupState
{
    // face, size and colour hold the tag's raw value text, with empty meaning no tag; colourValue
    // is the parsed colour used for display.
    QString face;
    QString size;
    QString colour;
    COLORREF colourValue = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool super = false;
    bool sub = false;
};

QTextCharFormat FormatOf(const MarkupState& s, const CMarkupDefaults& d)
{
    // The shown font comes from the state, falling back to the defaults. The raw tag values are
    // also stored as MARKUP_* properties, so DocumentToMarkup writes them back as they were read
    // rather than from the shown font.
    QTextCharFormat f;
    f.setFontFamilies({s.face.isEmpty() ? d.face : s.face});
    f.setFontPointSize(s.size.isEmpty() ? d.points : SizePoints(s.size, d.points));
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setForeground(ToQColor(s.colourValue));
    f.setProperty(MARKUP_FACE, s.face);
    f.setProperty(MARKUP_SIZE, s.size);
    f.setProperty(MARKUP_COLOUR, s.colour);
    f.setProperty(MARKUP_SUPER, s.super);
    f.setProperty(MARKUP_SUB, s.sub);
    f.setVerticalAlignment(s.super ? QTextCharFormat::AlignSuperScript
                           : s.sub ? QTextCharFormat::AlignSubScript
                                   : QTextCharFormat::AlignNormal);
    return f;
}

MarkupState DefaultState(const CMarkupDefaults& d)
{
    // The strings stay empty (no tag), while the switches take the defaults, so text that is bold
    // by default shows bold without a <b>.
    MarkupState s;
    s.colourValue = d.colour;
    s.bold = d.bold;
    s.italic = d.italic;
    s.underline = d.underline;
    return s;
}

QFont DefaultFont(const CMarkupDefaults& d)
{
    QFont font(d.face);
    font.setPointSizeF(d.points);
    font.setWeight(d.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(d.italic);
    font.setUnderline(d.underline);
    return font;
}

// --- writing the mark-up ----------------------------------------------------------

// The attributes a stretch's tags set, in the order tags are opened.
enum Attribute : int
{
    // The order matters: TagText treats values up to ATTR_COLOUR as font tags and indexes kSwitch
    // from ATTR_BOLD. DocumentToMarkup also opens missing tags in this order.
    ATTR_FACE,
    ATTR_SIZE,
    ATTR_COLOUR,
    ATTR_BOLD,
    ATTR_ITALIC,
    ATTR_UNDERLINE,
    ATTR_SUPER,
    ATTR_SUB,
    ATTR_COUNT
};

struct OpenTag
{
    int attribute = 0;
    QString value; // the font tags' value; "1" or "0" for the switches
};

// What a stretch needs open: for each attribute, the value, or an empty
// string when no tag is needed.
std::array<QString, ATTR_COUNT> Needs(const QTextCharFormat& f, const CMarkupDefaults& d)
{
    // A switch differing from the default gives "1" or "0". With bold on by default, a plain
    // fragment needs "0", which opens with </b>. Any weight above Medium counts as bold, the same
    // test ShowCursorFormat uses.
    std::array<QString, ATTR_COUNT> needs;
    needs[ATTR_FACE] = f.property(MARKUP_FACE).toString();
    needs[ATTR_SIZE] = f.property(MARKUP_SIZE).toString();
    needs[ATTR_COLOUR] = f.property(MARKUP_COLOUR).toString();
    const auto flag = [](bool on, bool byDefault) {
        return on == byDefault ? QString() : QString(on ? u'1' : u'0');
    };
    needs[ATTR_BOLD] = flag(f.fontWeight() > QFont::Medium, d.bold);
    needs[ATTR_ITALIC] = flag(f.fontItalic(), d.italic);
    needs[ATTR_UNDERLINE] = flag(f.fontUnderline(), d.underline);
    const auto va = f.verticalAlignment();
    needs[ATTR_SUPER] =
        flag(f.property(MARKUP_SUPER).toBool() || va == QTextCharFormat::AlignSuperScript, false);
    needs[ATTR_SUB] =
        flag(f.property(MARKUP_SUB).toBool() || va == QTextCharFormat::AlignSubScript, false);
    return needs;
}

QString TagText(const OpenTag& tag, bool opening)
{
    // {ATTR_SIZE, "+2"} opens as <font size="+2"> and closes as </font>. {ATTR_BOLD, "0"} opens as
    // </b> and closes as <b>.
    static constexpr const char* kFontAttribute[] = {"face", "size", "colour"};
    static constexpr const char* kSwitch[] = {"b", "i", "u", "sup", "sub"};
    if (tag.attribute <= ATTR_COLOUR) {
        if (!opening)
            return QStringLiteral("</font>");
        return QStringLiteral("<font %1=\"%2\">")
            .arg(QLatin1StringView(kFontAttribute[tag.attribute]), tag.value);
    }
    // A switch turned on opens with its tag; one turned off (the default
    // has it on) opens with its closing tag.
    const bool on = tag.value == u'1';
    const QLatin1StringView name(kSwitch[tag.attribute - ATTR_BOLD]);
    return (on == opening ? QStringLiteral("<%1>") : QStringLiteral("</%1>")).arg(name);
}

} // namespace

void MarkupToDocument(const QString& markup, QTextDocument& document,
                      const CMarkupDefaults& defaults)
{
    document.clear();
    document.setDefaultFont(DefaultFont(defaults));

    // The model's own parser finds the tags and the plain text.
    CLogFont font;
    // plain starts as a copy of the mark-up and is passed to Parse by reference. The loop below
    // reads it as the text whose characters the tag positions count.
    QString plain = markup;
    CRichText rich;
    rich.Parse(plain, 0, font, defaults.colour);
    const std::vector<CRichTag>& tags = rich.GetTags();

    // The counted positions of &nbsp; tags; a space found at such a position is inserted as
    // U+00A0.
    QSet<int> nbsp;
    for (const CRichTag& tag : tags) {
        if (tag.BaseKind() == CRichTag::Nbsp)
            nbsp.insert(tag.position);
    }

    const MarkupState initial = DefaultState(defaults);
    MarkupState state = initial;
    // before[i] holds the state just before opening tag i, so its matching close (tag.match) can
    // put that state back and nested font tags unwind in order. A close with no earlier match
    // falls back to the initial state.
    std::vector<MarkupState> before(tags.size());
    const auto apply = [&](size_t index) {
        const CRichTag& tag = tags[index];
        const bool opening = tag.IsOpening();
        const BYTE kind = tag.BaseKind();
        const MarkupState* saved = nullptr;
        if (!opening && kind <= CRichTag::Colour && tag.match >= 0 && size_t(tag.match) < index)
            saved = &before[size_t(tag.match)];
        switch (kind) {
        case CRichTag::Face:
        case CRichTag::Size:
            if (opening) {
                before[index] = state;
                (kind == CRichTag::Face ? state.face : state.size) = tag.value;
            } else {
                // A closing font tag puts back the whole font of before.
                const MarkupState& b = saved ? *saved : initial;
                state.face = b.face;
                state.size = b.size;
                state.bold = b.bold;
                state.italic = b.italic;
                state.underline = b.underline;
            }
            break;
        case CRichTag::Colour:
            if (opening) {
                before[index] = state;
                state.colour = tag.value;
                // When the value does not parse, colourValue keeps its earlier value while the
                // colour string takes the new text.
                ParseColourValue(tag.value, state.colourValue);
            } else {
                const MarkupState& b = saved ? *saved : initial;
                state.colour = b.colour;
                state.colourValue = b.colourValue;
            }
            break;
        case CRichTag::Bold:
            // Switches do not nest: any closing tag turns the switch off, however many were
            // opened.
            state.bold = opening;
            break;
        case CRichTag::Italic:
            state.italic = opening;
            break;
        case CRichTag::Underline:
            state.underline = opening;
            break;
        case CRichTag::Superscript:
            state.super = opening;
            break;
        case CRichTag::Subscript:
            state.sub = opening;
            break;
        default:
            break;
        }
    };

    QTextCursor cursor(&document);
    QTextCharFormat format = FormatOf(state, defaults);
    // The first block gets the starting format too, so an empty first line already carries it.
    cursor.setBlockCharFormat(format);
    QString chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty())
            cursor.insertText(chunk, format);
        chunk.clear();
    };
    size_t next = 0;
    // Counts consumed characters, with a CR LF pair counting once, because tag positions use that
    // measure. In "a\r\nb", a is 0, the pair is 1 and b is 2.
    qint64 count = 0;
    // Applies every tag at or before the position before the character there is inserted. Pending
    // text is flushed before the first change so it keeps the old format. &nbsp; tags are skipped
    // because they change no format.
    const auto tagsUpTo = [&](qint64 position) {
        bool changed = false;
        while (next < tags.size() && tags[next].position <= position) {
            if (tags[next].BaseKind() != CRichTag::Nbsp) {
                if (!changed)
                    flush();
                changed = true;
                apply(next);
            }
            ++next;
        }
        if (changed)
            format = FormatOf(state, defaults);
    };
    for (qsizetype i = 0; i < plain.size(); ++i) {
        tagsUpTo(count);
        const QChar c = plain[i];
        if (CRichText::IsLineBreak(c)) {
            // Two different break characters in a row (CR LF or LF CR) make one block; two equal
            // ones make two blocks.
            if (i + 1 < plain.size() && CRichText::IsLineBreak(plain[i + 1]) && plain[i + 1] != c)
                ++i;
            flush();
            cursor.insertBlock(QTextBlockFormat(), format);
        } else {
            chunk += c == u' ' && nbsp.contains(int(count)) ? kNbsp : c;
        }
        ++count;
    }
    flush();
    // Marked unmodified so that Reload can tell whether the user has edited since the load.
    document.setModified(false);
}

QString DocumentToMarkup(const QTextDocument& document, const CMarkupDefaults& defaults)
{
    QString out;
    // The open tags as a stack, outermost first; closeFrom closes the innermost first, down to the
    // given depth.
    std::vector<OpenTag> open;
    const auto closeFrom = [&](size_t depth) {
        while (open.size() > depth) {
            out += TagText(open.back(), false);
            open.pop_back();
        }
    };
    // U+00A0 goes back to &nbsp;, and Qt's line and paragraph separators go back to newlines.
    const auto text = [&](const QString& s) {
        for (QChar c : s) {
            if (c == kNbsp)
                out += QStringLiteral("&nbsp;");
            else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                out += u'\n';
            else
                out += c;
        }
    };

    // A line break is written once the tags that end before it are closed
    // and before those that start after it open.
    int breaks = 0;
    // Each block after the first adds one pending break. Breaks are written only at the next
    // non-empty fragment, after the tags it no longer needs are closed.
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!firstBlock)
            ++breaks;
        firstBlock = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            const auto needs = Needs(fragment.charFormat(), defaults);
            // Keep the open tags from the bottom up while they still hold.
            size_t keep = 0;
            // Keeps the longest bottom run of open tags that still match, since tags must nest.
            // With [face Arial, bold 1] open, a fragment needing Arial without bold keeps 1 and
            // closes </b>; one needing Times and bold keeps 0, closes both, and reopens both.
            while (keep < open.size() && needs[size_t(open[keep].attribute)] == open[keep].value)
                ++keep;
            closeFrom(keep);
            out += QString(breaks, u'\n');
            breaks = 0;
            // Missing attributes open in enum order; one still open from the kept run is skipped.
            for (int a = 0; a < ATTR_COUNT; ++a) {
                if (needs[size_t(a)].isEmpty())
                    continue;
                const bool isOpen = std::any_of(open.begin(), open.end(),
                                                [a](const OpenTag& t) { return t.attribute == a; });
                if (isOpen)
                    continue;
                open.push_back({a, needs[size_t(a)]});
                out += TagText(open.back(), true);
            }
            text(fragment.text());
        }
    }
    // Everything is closed at the end, then any trailing breaks are written, so empty final lines
    // survive.
    closeFrom(0);
    out += QString(breaks, u'\n');
    return out;
}

namespace {

// The size a box shows: to the nearest half point, as the panes show a
// font's size (a 12 pt face is held as 11.93 pt once snapped to a height).
double ShownPoints(double points)
{
    // Adds a quarter, then truncates to whole halves. 11.93 becomes 121.8 tenths, truncated to
    // 120, showing 12. 12.3 becomes 125.5, truncated to 125, showing 12.5.
    const int tenths = static_cast<int>((points + 0.25) * 10) / 5 * 5;
    return tenths / 10.0;
}

} // namespace

// --- the control -------------------------------------------------------------------

CMivant::CMivant(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    m_face = new QComboBox(this);
    m_face->setObjectName(QStringLiteral("face"));
    m_face->addItems(QFontDatabase::families());
    m_face->setEditable(true);
    // Typed face names are applied but are not added to the list.
    m_face->setInsertPolicy(QComboBox::NoInsert);
    // The longest face name of the system would take the whole bar and
    // squeeze the size box until it showed part of its number.
    m_face->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_face->setMinimumContentsLength(16);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("size"));
    MakeValueBox(m_size);
    m_size->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_size->setMinimumContentsLength(6);
    for (int points : {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72})
        m_size->addItem(QString::number(points));
    bar->addWidget(m_face, 2);
    bar->addWidget(m_size, 1);

    const auto button = [this, bar](const char* name, const QString& caption, bool checkable) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1StringView(name));
        b->setText(caption);
        b->setCheckable(checkable);
        // Clicking a button leaves keyboard focus in the editor, so its cursor and selection stay
        // put.
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
        return b;
    };
    m_bold = button("bold", tr("B"), true);
    m_italic = button("italic", tr("I"), true);
    m_underline = button("underline", tr("U"), true);
    m_super = button("superscript", tr("x²"), true);
    m_sub = button("subscript", tr("x₂"), true);
    m_colour = button("colour", tr("Colour..."), false);
    m_nbsp = button("nbsp", tr("Fixed Space"), false);
    m_bold->setShortcut(QKeySequence::Bold);
    m_italic->setShortcut(QKeySequence::Italic);
    m_underline->setShortcut(QKeySequence::Underline);
    m_nbsp->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space));
    bar->addStretch(1);

    m_edit = new QTextEdit(this);
    m_edit->setObjectName(QStringLiteral("editor"));
    m_edit->setAcceptRichText(false); // pasted text comes as plain characters
    layout->addWidget(m_edit, 1);

    connect(m_bold, &QToolButton::clicked, this, [this](bool on) { ApplyBold(on); });
    connect(m_italic, &QToolButton::clicked, this, [this](bool on) { ApplyItalic(on); });
    connect(m_underline, &QToolButton::clicked, this, [this](bool on) { ApplyUnderline(on); });
    connect(m_super, &QToolButton::clicked, this, [this](bool on) { ApplySuperscript(on); });
    connect(m_sub, &QToolButton::clicked, this, [this](bool on) { ApplySubscript(on); });
    connect(m_nbsp, &QToolButton::clicked, this, [this] { InsertNbsp(); });
    connect(m_colour, &QToolButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(
            m_edit->currentCharFormat().foreground().color(), this, tr("Colour"));
        if (chosen.isValid())
            ApplyColour(FromQColor(chosen));
    });
    // textActivated fires only on a user's choice; m_showing also blocks it while ShowCursorFormat
    // fills the box.
    connect(m_face, &QComboBox::textActivated, this, [this](const QString& face) {
        if (!m_showing)
            ApplyFace(face);
    });
    // The same 1 to 1600 range as SizePoints' clamp; unreadable text gives 0 and is ignored.
    const auto sizeChosen = [this](const QString& text) {
        const double points = ReadUserNumber(text).value_or(0.0);
        if (!m_showing && points >= 1 && points <= 1600)
            ApplyPoints(points);
    };
    connect(m_size, &QComboBox::textActivated, this, sizeChosen);
    // A typed size is also applied when Enter is pressed, not only when a listed size is picked.
    connect(m_size->lineEdit(), &QLineEdit::returnPressed, this,
            [this, sizeChosen] { sizeChosen(m_size->currentText()); });
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, [this] { ShowCursorFormat(); });
}

BOOL CMivant::SetPrinter(const QString& deviceName)
{
    // Only keeps the device name and reports success.
    m_printer = deviceName;
    return TRUE;
}

void CMivant::SetDefaultFont(const QString& face, int twentieths, int charSet, BOOL bold,
                             BOOL italic, BOOL underline)
{
    m_defaults.face = face;
    // Twentieths of a point: 240 gives 12 pt, and anything below 20 is taken as 1 pt.
    m_defaults.points = std::max(twentieths, 20) / 20.0;
    m_charSet = charSet;
    m_defaults.bold = bold != 0;
    m_defaults.italic = italic != 0;
    m_defaults.underline = underline != 0;
    Reload();
}

void CMivant::SetTextColour(COLORREF colour)
{
    m_defaults.colour = colour;
    Reload();
}

void CMivant::SetText(const QString& markup)
{
    m_markup = markup;
    Reload();
}

QString CMivant::GetText() const
{
    return DocumentToMarkup(*m_edit->document(), m_defaults);
}

BOOL CMivant::SetSize(int width, int height)
{
    m_edit->setMinimumSize(std::max(width, 0), std::max(height, 0));
    return TRUE;
}

void CMivant::Reload()
{
    // The defaults change how the text shows, not what it says: what the
    // user typed so far is kept.
    if (m_edit->document()->isModified())
        m_markup = DocumentToMarkup(*m_edit->document(), m_defaults);
    MarkupToDocument(m_markup, *m_edit->document(), m_defaults);
    QTextCursor cursor(m_edit->document());
    cursor.movePosition(QTextCursor::Start);
    // The cursor goes to the start, and the toolbar is then refreshed to show its format.
    m_edit->setTextCursor(cursor);
    ShowCursorFormat();
}

void CMivant::Merge(const QTextCharFormat& format)
{
    // Merges into the selection, or into the format of text typed next. The document is marked
    // modified so that Reload keeps the edit.
    m_edit->mergeCurrentCharFormat(format);
    m_edit->document()->setModified(true);
    ShowCursorFormat();
}

void CMivant::ApplyFace(const QString& face)
{
    QTextCharFormat f;
    // A face matching the default, ignoring case, needs no tag; any other face is stored in the
    // form CLogFont::FitFaceName returns.
    const bool plain = face.compare(m_defaults.face, Qt::CaseInsensitive) == 0;
    f.setFontFamilies({face});
    f.setProperty(MARKUP_FACE, plain ? QString() : CLogFont::FitFaceName(face));
    Merge(f);
}

void CMivant::ApplyPoints(double points)
{
    // The size the box shows for unmarked text is that text's size: it
    // needs no tag.
    const bool plain = points == ShownPoints(m_defaults.points);
    QTextCharFormat f;
    f.setFontPointSize(plain ? m_defaults.points : points);
    f.setProperty(MARKUP_SIZE, plain ? QString() : QString::number(points));
    Merge(f);
}

void CMivant::ApplyColour(COLORREF colour)
{
    QTextCharFormat f;
    f.setForeground(ToQColor(colour));
    // The default colour needs no tag; any other is stored as upper-case "#RRGGBB" (for example
    // "#FF8000"), which ParseColourValue reads back.
    f.setProperty(MARKUP_COLOUR, colour == m_defaults.colour
                                     ? QString()
                                     : ToQColor(colour).name(QColor::HexRgb).toUpper());
    Merge(f);
}

void CMivant::ApplyBold(bool on)
{
    QTextCharFormat f;
    // The switches carry no property: Needs compares the font's own bold, italic and underline
    // with the defaults.
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    Merge(f);
}

void CMivant::ApplyItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    Merge(f);
}

void CMivant::ApplyUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    Merge(f);
}

void CMivant::ApplySuperscript(bool on)
{
    QTextCharFormat f;
    // Superscript and subscript exclude each other: setting one clears the other's property, and
    // the alignment holds only one value.
    f.setProperty(MARKUP_SUPER, on);
    f.setProperty(MARKUP_SUB, false);
    f.setVerticalAlignment(on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal);
    Merge(f);
}

void CMivant::ApplySubscript(bool on)
{
    QTextCharFormat f;
    f.setProperty(MARKUP_SUB, on);
    f.setProperty(MARKUP_SUPER, false);
    f.setVerticalAlignment(on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal);
    Merge(f);
}

void CMivant::InsertNbsp()
{
    m_edit->textCursor().insertText(QString(kNbsp));
    m_edit->document()->setModified(true);
}

void CMivant::ShowCursorFormat()
{
    // Set while the toolbar is filled so that the combo boxes' signals apply no edit.
    m_showing = true;
    const QTextCharFormat f = m_edit->currentCharFormat();
    const QStringList families = f.fontFamilies().toStringList();
    m_face->setEditText(families.isEmpty() ? m_defaults.face : families.first());
    // An unset point size reads as 0, so the default size is shown instead.
    const double points = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaults.points;
    m_size->setEditText(QString::number(ShownPoints(points)));
    // The cursor goes to 0 so a narrow box shows the start of the number.
    m_size->lineEdit()->setCursorPosition(0);
    m_bold->setChecked(f.fontWeight() > QFont::Medium);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    m_super->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSuperScript);
    m_sub->setChecked(f.verticalAlignment() == QTextCharFormat::AlignSubScript);
    m_showing = false;
}
