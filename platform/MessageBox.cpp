/*
 * Every message box goes through one replaceable presenter kept in a function-local static.
 * AppMessageBox caps the text, holds the arrow cursor while asking, then calls the presenter or,
 * without one, writes to standard error and answers with the style's default button.
 * CMessageResponder installs itself as presenter when made and puts the previous one back when
 * destroyed, so nested responders must end in reverse order. ElideMiddle and CapMessageText bound
 * text by UTF-16 units without splitting surrogate pairs.
 */
#include "MessageBox.h"

#include <QCursor>
#include <QGuiApplication>
#include <cstdio>

namespace {

MessageBoxPresenter& Presenter()
{
    static MessageBoxPresenter presenter;
    return presenter;
}

} // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    MessageBoxPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

int DefaultMessageBoxAnswer(unsigned style)
{
    // Row is the style's type value, column the default button; for example type 3 with
    // MB_DEFBUTTON2 gives row 3, column 1: IDNO.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    const unsigned type = style & MB_TYPEMASK;
    if (type > MB_RETRYCANCEL)
        return IDOK;
    int which = 0;
    // The third default button is tested before the second.
    if (style & MB_DEFBUTTON3)
        which = 2;
    else if (style & MB_DEFBUTTON2)
        which = 1;
    return buttons[type][which];
}

namespace {

// A cut that does not split a surrogate pair: moves back by one when the
// character before it starts a pair.
qsizetype SafeCut(const QString& text, qsizetype at)
{
    if (at > 0 && at < text.size() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

} // namespace

QString ElideMiddle(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength)
        return text;
    const QChar ellipsis(0x2026);
    if (maxLength < 3)
        return QString(ellipsis);
    // One place goes to the ellipsis, and the head takes the odd unit: maxLength 7 keeps 3 at the
    // start and 3 at the end. Moving a cut off a surrogate pair can make the result one or two
    // shorter.
    const qsizetype kept = maxLength - 1;
    const qsizetype head = SafeCut(text, kept - kept / 2);
    qsizetype tailStart = text.size() - kept / 2;
    if (tailStart < text.size() && text[tailStart].isLowSurrogate())
        ++tailStart;
    return text.left(head) + ellipsis + text.mid(tailStart);
}

QString CapMessageText(const QString& text)
{
    // First the whole text, so that what follows works on a bounded one.
    const QString capped = ElideMiddle(text, kMaxMessageText);
    QString out;
    out.reserve(capped.size());
    qsizetype start = 0;
    // The "<=" lets a final newline keep its empty last line; at the end, start becomes size + 1
    // and the loop stops.
    while (start <= capped.size()) {
        qsizetype end = capped.indexOf(u'\n', start);
        if (end < 0)
            end = capped.size();
        const QString line = capped.mid(start, end - start);
        out += line.size() > kMaxMessageLine ? ElideMiddle(line, kMaxMessageLine) : line;
        if (end < capped.size())
            out += u'\n';
        start = end + 1;
    }
    return out;
}

CArrowWhileAsking::CArrowWhileAsking()
{
    // Only a cursor the program set is covered: without one the pointer is
    // the arrow over a box already.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_active = true;
    }
}

CArrowWhileAsking::~CArrowWhileAsking()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

int AppMessageBox(const QString& text, unsigned style, int helpId)
{
    // A text no longer than one line's cap can hold no line or text over a cap, so it is shown
    // unchanged.
    const QString shown = text.size() > kMaxMessageLine || text.size() > kMaxMessageText
                              ? CapMessageText(text)
                              : text;
    // Lives until the presenter returns, so the previous cursor comes back after the answer.
    const CArrowWhileAsking arrow;
    if (Presenter())
        return Presenter()(shown, style, helpId);
    std::fprintf(stderr, "%s\n", shown.toLocal8Bit().constData());
    return DefaultMessageBoxAnswer(style);
}

CMessageResponder::CMessageResponder()
{
    // The lambda keeps this, so the responder must live while it is installed; the destructor puts
    // back the previous presenter.
    m_previous = SetMessageBoxPresenter([this](const QString& text, unsigned style, int helpId) {
        int cursor = -1;
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            if (const QCursor* shown = QGuiApplication::overrideCursor())
                cursor = shown->shape();
        }
        m_messages.push_back({text, style, helpId, cursor});
        // Queued answers are used first, in order; after that the set default, else the style's
        // default button.
        if (!m_answers.empty()) {
            const int answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return m_defaultAnswer ? m_defaultAnswer : DefaultMessageBoxAnswer(style);
    });
}

CMessageResponder::~CMessageResponder()
{
    SetMessageBoxPresenter(std::move(m_previous));
}
