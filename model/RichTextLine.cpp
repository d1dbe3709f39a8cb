/*
 * Holds one line of text cut into segments, one for each font run that starts inside it, each
 * segment a CTextBase built on that run's font record. The constructor fills in any missing runs
 * and fonts and then cuts the text. SetText, InsertChar and Truncate keep m_segments in step with
 * m_text, either by patching the last segment or by cutting again. GetWidth and LayOut add up
 * segment widths given in hundredths and round them to tenths. Segment origins are set only by
 * LayOut, so it is called again after the text or runs change, and Draw relies on those origins.
 */
#include "RichTextLine.h"

#include "DC.h"
#include "Helpers.h"

#include <algorithm>
#include <climits>

namespace {

// Saturates a 64-bit sum to the int range, so a very long line's width or x position stops at
// INT_MAX instead of wrapping.
int ClampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

} // namespace

CTextLines::CTextLines(std::vector<CFontRun> runs, const QString& text)
    : m_text(text), m_runs(std::move(runs))
{
    // Every segment needs a font to borrow.
    const CTextDefaults& defaults = CTextDefaults::Current();
    // With no runs, one run in the default colour is added, so MakeSegment's m_runs[run] and
    // GetAngle's m_runs.front() always have an element.
    if (m_runs.empty()) {
        CFontRun run;
        run.colour = defaults.colour;
        m_runs.push_back(std::move(run));
    }
    // Runs without a font record get a fresh copy of the default font and its drawing font; runs
    // that have a record keep sharing it.
    for (CFontRun& run : m_runs) {
        if (!run.font) {
            run.font = std::make_shared<const CLogFont>(defaults.font);
            run.gdiFont = run.font->GetDrawingFont();
        }
    }
    BuildSegments();
}

CTextLines::~CTextLines() = default;

// Checks the runs index by index: the line's record must be the very pointer in sourceRuns, the
// starts must agree, and the replacement must have a record and the same colour and
// super/subscript flags. Any mismatch or size difference gives null. The copy keeps the measured
// segments and only points each one at the new record.
std::unique_ptr<CTextLines> CTextLines::CopyWithRuns(const CTextLines& line,
                                                     const std::vector<CFontRun>& sourceRuns,
                                                     std::vector<CFontRun> runs)
{
    const size_t count = line.m_runs.size();
    if (sourceRuns.size() != count || runs.size() != count)
        return nullptr;
    for (size_t i = 0; i < count; ++i) {
        const CFontRun& held = line.m_runs[i];
        const CFontRun& source = sourceRuns[i];
        const CFontRun& copy = runs[i];
        if (!held.font || held.font != source.font || !copy.font || held.start != source.start ||
            copy.start != source.start || held.colour != copy.colour ||
            held.superscript != copy.superscript || held.subscript != copy.subscript)
            return nullptr;
    }
    auto lines = std::make_unique<CTextLines>(line);
    lines->m_runs = std::move(runs);
    for (Segment& segment : lines->m_segments)
        segment.text.BorrowEqualFont(lines->m_runs[segment.run].font.get());
    return lines;
}

CTextLines::Segment CTextLines::MakeSegment(const QString& text, size_t run, int start) const
{
    return Segment{CTextBase(m_runs[run].font.get(), text), start, run};
}

// Linear search for a run whose start equals the position exactly; when two runs share a start,
// the first one wins. Returns -1 when none matches.
int CTextLines::FindRunIndex(int position) const
{
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].start == position)
            return static_cast<int>(i);
    }
    return -1;
}

BOOL CTextLines::FindRunAt(int position, const CFontRun** run) const
{
    const int index = FindRunIndex(position);
    if (run)
        *run = index >= 0 ? &m_runs[size_t(index)] : nullptr;
    return index >= 0 ? TRUE : FALSE;
}

void CTextLines::BuildSegments()
{
    m_segments.clear();
    // Segment 0 always uses run 0. Only positions 1 to length-1 are scanned, so a run at or past
    // the end opens no segment. Example: "abcd" with runs at 0 and 2 gives "ab" (run 0, start 0)
    // and "cd" (run 1, start 2).
    size_t run = 0;
    int cut = 0;
    for (int p = 1; p < GetLength(); ++p) {
        const int next = FindRunIndex(p);
        if (next < 0)
            continue;
        m_segments.push_back(MakeSegment(m_text.mid(cut, p - cut), run, cut));
        cut = p;
        run = size_t(next);
    }
    m_segments.push_back(MakeSegment(m_text.mid(cut), run, cut));
}

int CTextLines::SetText(const QString& text)
{
    m_text = text;
    // The quick path is used only with one run and one segment; in every other case the boundaries
    // may have moved, so the text is cut again.
    if (m_runs.size() == 1 && m_segments.size() == 1)
        m_segments.front().text.SetText(m_text);
    else
        BuildSegments();
    return GetLength();
}

void CTextLines::InsertChar(QChar c, int position)
{
    // A position inside the range, including the end, rebuilds through SetText; only -1 or a
    // position past the end takes the append path below.
    if (position >= 0 && position <= GetLength()) {
        QString text = m_text;
        text.insert(position, c);
        SetText(text);
        return;
    }
    const QString ch(c);
    m_text += ch;
    const int last = GetLength() - 1;
    // When a run starts exactly at the new last character and the last segment began before it,
    // the character opens its own segment; otherwise it joins the last segment. Example: "ab" with
    // a run at 2, appending 'c', gives last = 2 and a new segment "c" at 2.
    const int run = last > 0 ? FindRunIndex(last) : -1;
    if (run >= 0 && m_segments.back().start < last)
        m_segments.push_back(MakeSegment(ch, size_t(run), last));
    else
        m_segments.back().text.InsertChar(ch.front());
}

void CTextLines::Truncate(int last)
{
    // Nothing to cut when last is the final index or beyond it.
    if (last >= GetLength() - 1)
        return;
    if (last < 0) {
        m_text.clear();
        BuildSegments();
        return;
    }
    m_text.truncate(last + 1);
    // Segment 0 starts at 0, so keep is always valid. It ends as the last segment that starts at
    // or before last, and that segment takes the rest of the text. Example: segments at 0 and 5
    // with last = 3 keep segment 0 as "abcd".
    size_t keep = 0;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].start <= last)
            keep = i;
    }
    m_segments.erase(m_segments.begin() + qsizetype(keep) + 1, m_segments.end());
    m_segments[keep].text.SetText(m_text.mid(m_segments[keep].start));
}

int CTextLines::GetWidth(int count) const
{
    // A negative count or one past the length means the whole line.
    if (count < 0 || count > GetLength())
        count = GetLength();
    qint64 sum = 0;
    for (const Segment& segment : m_segments) {
        const int length = segment.text.GetLength();
        // This is how many of the first count characters fall in this segment. Example: a segment
        // at 4 of length 3 with count 6 gives 2. A full segment is asked for with -1.
        const int inSegment = std::clamp(count - segment.start, 0, length);
        if (inSegment > 0)
            sum += segment.text.GetTextWidth(inSegment == length ? -1 : inSegment);
    }
    // Rounds the hundredths to tenths, half up: 1234 becomes 123 and 1235 becomes 124.
    return ClampToInt((sum + 5) / 10);
}

int CTextLines::GetHeight() const
{
    int height = 0;
    for (const Segment& segment : m_segments) {
        const CTextMetrics& tm = segment.text.GetFont().GetTextMetrics();
        height = std::max(height, tm.tmHeight + tm.tmExternalLeading);
    }
    return height;
}

int CTextLines::GetAngle() const
{
    const LONG orientation = m_runs.front().font->GetLogFont().lfOrientation;
    // lfOrientation counts tenths of a degree: 900 gives 360 - 90 = 270, and zero or a negative
    // value gives 0.
    return orientation > 0 ? 360 - orientation / 10 : 0;
}

void CTextLines::LayOut(CPoint origin)
{
    // Picks the segment with the largest font height (the first one on ties); its ascent sets the
    // shared baseline.
    size_t tallest = 0;
    for (size_t i = 1; i < m_segments.size(); ++i) {
        if (m_segments[i].text.GetFont().GetHeight() >
            m_segments[tallest].text.GetFont().GetHeight())
            tallest = i;
    }
    const int tallestAscent = m_segments[tallest].text.GetFont().GetTextMetrics().tmAscent;
    const int angle = GetAngle();

    qint64 x = origin.x;
    int previousY = origin.y;
    int previousHeight = 0;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        Segment& segment = m_segments[i];
        const CFontRun& run = m_runs[segment.run];
        const CLogFont& font = segment.text.GetFont();
        int y;
        // Super- and subscripts are placed from the previous segment and fall back to the origin
        // when they come first. A subscript's bottom meets the previous segment's bottom: previous
        // y 10, previous height 40 and own height 25 give y 25. Normal segments drop by the
        // difference in ascent from the tallest segment.
        if (run.superscript)
            y = i == 0 ? origin.y : previousY;
        else if (run.subscript)
            y = i == 0 ? origin.y : previousY + (previousHeight - font.GetHeight());
        else
            y = origin.y + (tallestAscent - font.GetTextMetrics().tmAscent);

        // x stays an unclamped 64-bit sum and only the placed point is clamped. Each point turns
        // about the line's origin, so the line turns as one piece.
        CPoint place(ClampToInt(x), y);
        if (angle > 0)
            RotatePoint(place, origin.x, origin.y, angle);
        segment.text.SetOrigin(place.x, place.y);

        // Each segment's width is rounded on its own, so x positions can differ by a little from
        // GetWidth, which rounds the sum once.
        x += (segment.text.GetTextWidth() + 5) / 10;
        previousY = y;
        previousHeight = font.GetHeight();
    }
    m_origin = origin;
}

void CTextLines::Draw(CDC* dc) const
{
    if (!dc)
        return;
    // Each segment selects its run's drawing font and colour and restores the previous ones at
    // once, so the context is left as it was found.
    for (const Segment& segment : m_segments) {
        const CFontRun& run = m_runs[segment.run];
        const LogFontFields oldFont = dc->SelectFont(run.gdiFont);
        const COLORREF oldColour = dc->SetTextColor(run.colour);
        segment.text.Draw(dc);
        dc->SetTextColor(oldColour);
        dc->SelectFont(oldFont);
    }
}
