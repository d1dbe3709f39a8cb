/*
 * Shared pieces the property panes build on: conversion between COLORREF and QColor, a swatch
 * object that paints a bound colour field through an event filter and edits it through a
 * replaceable chooser, the bookkeeping that decides when a pane edit opens a new undo step, a tab
 * strip that keeps only the current page enabled and reloads it on entry, and one application-wide
 * filter that stops the wheel from stepping boxes the user has not focused. CEditSteps expects
 * Opened when a pane loads, then Starts before and Made after each edit, each given the history's
 * current mark.
 */
#include "PaneControls.h"

#include "AppContext.h"

#include "Strings.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>

// --- colours ----------------------------------------------------------------

QColor ColourFromRef(COLORREF colour)
{
    // Only the three colour bytes are read; the QColor built from them is opaque.
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF RefFromColour(const QColor& colour)
{
    // The QColor's alpha is dropped.
    return MakeRGB(colour.red(), colour.green(), colour.blue());
}

// --- colour swatch ------------------------------------------------------------

CColourSwatch::Chooser& CColourSwatch::ColourChooser()
{
    // Built once on the first call and returned by reference, so a replacement stays in force for
    // every later swatch. A cancelled dialog gives an invalid QColor, so the function returns
    // false and leaves the colour untouched.
    static Chooser chooser = [](QWidget* owner, COLORREF& colour) {
        const QColor chosen = QColorDialog::getColor(ColourFromRef(colour), owner);
        if (!chosen.isValid())
            return false;
        colour = RefFromColour(chosen);
        return true;
    };
    return chooser;
}

// The filter moves from the old swatch to the new one, so a swatch that is no longer attached
// stops being painted here. The QPointer members read as null once their widget is destroyed.
void CColourSwatch::Attach(QWidget* swatch, QWidget* owner, COLORREF* colour)
{
    if (m_swatch)
        m_swatch->removeEventFilter(this);
    m_swatch = swatch;
    m_owner = owner;
    m_colour = colour;
    if (m_swatch) {
        m_swatch->installEventFilter(this);
        m_swatch->update();
    }
}

// m_colour is a raw pointer, so the field must outlive the binding.
void CColourSwatch::SetColourField(COLORREF* colour)
{
    m_colour = colour;
    if (m_swatch)
        m_swatch->update();
}

void CColourSwatch::PaintTo(QWidget* widget) const
{
    if (!widget || !m_colour)
        return;
    QPainter painter(widget);
    const QColor colour = ColourFromRef(*m_colour);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(colour);
    // The one-pixel pen draws one pixel past the rectangle's right and bottom, so the rectangle is
    // shrunk by one. For a 20×10 widget the rectangle spans 0–18 by 0–8, and the outline covers
    // pixels 0–19 by 0–9.
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}

bool CColourSwatch::ChooseColour()
{
    if (!m_owner || !m_colour)
        return false;
    // The chooser works on a copy, so a chooser that writes and then returns false leaves the
    // field unchanged.
    COLORREF colour = *m_colour;
    // An empty std::function counts as no choice.
    if (!ColourChooser() || !ColourChooser()(m_owner, colour))
        return false;
    *m_colour = colour;
    m_owner->update();
    if (m_swatch)
        m_swatch->update();
    return true;
}

bool CColourSwatch::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the swatch's own paint handler from running, so only the fill shows.
    // Every other event passes on.
    if (watched == m_swatch && event->type() == QEvent::Paint) {
        PaintTo(m_swatch);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- tab strip ----------------------------------------------------------------

void CEditSteps::Opened(quint64 mark)
{
    // Clearing m_last stops the first typed edit after a load from counting as a continuation of
    // an earlier run.
    m_opening = true;
    m_marked = true;
    m_mark = mark;
    m_last = nullptr;
}

// Trace: after Opened(5), the first edit at mark 5 returns false because the opening already kept
// the state. Made(field, 5) follows. A further keystroke in that line edit at mark 5 is the same
// typed control, so the result is false. A click on a check box, or any edit once Undo has moved
// the mark to 6, returns true.
bool CEditSteps::Starts(const QObject* control, quint64 mark, bool sameChange) const
{
    if (!m_marked || mark != m_mark)
        return true;
    if (m_opening)
        return false;
    if (!control || control != m_last)
        return true;
    // When the last control is not typed into, a second click on it starts a new step, unless
    // sameChange marks it as part of the same action.
    return !sameChange && !IsTypedInto(control);
}

bool CEditSteps::IsTypedInto(const QObject* control)
{
    // qobject_cast of a null pointer yields null, so a null control is not typed into.
    if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
        qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QTextEdit*>(control))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(control);
    return combo && combo->isEditable();
}

void CEditSteps::Made(const QObject* control, quint64 mark)
{
    m_last = control;
    m_opening = false;
    m_marked = true;
    m_mark = mark;
    // m_edits counts begun edits and is reported by Count.
    ++m_edits;
}

CTab::CTab(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("id1092"));
    QFont captions = font();
    captions.setBold(true);
    tabBar()->setFont(captions);
    connect(this, &QTabWidget::currentChanged, this, &CTab::OnCurrentChanged);
}

int CTab::AddPage(CPanePage* page, const QString& caption)
{
    // Pages start disabled, so only the page that OnCurrentChanged makes current is ever enabled.
    page->setEnabled(false);
    // The first page is entered as soon as it is added.
    return addTab(page, caption);
}

CPanePage* CTab::Page(int index) const
{
    // Gives null for an index with no tab (such as the initial -1) or for a tab that is not a
    // CPanePage.
    return qobject_cast<CPanePage*>(widget(index));
}

void CTab::ShowFirstPage()
{
    // If tab 0 is already current, QTabWidget emits no change, so the page is not reloaded.
    setCurrentIndex(0);
}

void CTab::OnCurrentChanged(int index)
{
    // The index check keeps a repeated signal for the same tab from disabling the page it is about
    // to enable.
    if (CPanePage* leaving = Page(m_current); leaving && m_current != index)
        leaving->setEnabled(false);
    m_current = index;
    if (CPanePage* entering = Page(index)) {
        entering->setEnabled(true);
        entering->Refresh(true);
    }
}

CViewSeam* PaneBuild::View()
{
    return App().currentView;
}

QGridLayout* PaneBuild::AddGroup(QVBoxLayout* form, QWidget* parent, const QString& title)
{
    // The box is parented to parent and owns the grid; callers fill the grid's rows.
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    form->addWidget(box);
    return grid;
}

// --- the wheel over a pane ---------------------------------------------------------

namespace {

// Set on a box while the wheel is its own.
constexpr char kTakesWheel[] = "takesWheel";

class CWheelGuard : public QObject
{
public:
    static CWheelGuard* Instance()
    {
        // One guard is shared by every box, and its lifetime follows the application object.
        static auto* guard = new CWheelGuard(qApp);
        return guard;
    }

protected:
    explicit CWheelGuard(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QWidget*>(watched);
        if (box && event->type() == QEvent::FocusIn) {
            // The user's own click or Tab gives the box the wheel; the
            // keyboard coming back to it when a box or wizard closes does
            // not. A closing list of its own leaves it as it was.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason)
                box->setProperty(kTakesWheel, reason == Qt::MouseFocusReason ||
                                                  reason == Qt::TabFocusReason ||
                                                  reason == Qt::BacktabFocusReason ||
                                                  reason == Qt::ShortcutFocusReason);
            // Focus events still reach the box.
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        // A box whose property was never set reads as false, so it refuses the wheel until the
        // user has focused it.
        if (!box || (box->hasFocus() && box->property(kTakesWheel).toBool()))
            return false;
        // Not for this box: the wheel goes on to the pane's scroll area.
        event->ignore();
        // Ignoring the event and returning true keeps it from the box while leaving it unaccepted,
        // so Qt offers it to the parent widgets.
        return true;
    }
};

bool StepsWithWheel(QWidget* widget)
{
    if (qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget))
        return true;
    // Scroll bars are sliders but are left alone so they keep scrolling.
    return qobject_cast<QAbstractSlider*>(widget) && !qobject_cast<QScrollBar*>(widget);
}

} // namespace

void KeepWheelForFocusedBoxes(QWidget* root)
{
    if (!root || !qApp)
        return;
    CWheelGuard* guard = CWheelGuard::Instance();
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        // findChildren searches all descendants. The "wheelGuarded" property makes repeat calls
        // skip boxes already handled.
        if (!StepsWithWheel(widget) || widget->property("wheelGuarded").toBool())
            continue;
        widget->setProperty("wheelGuarded", true);
        // The wheel alone does not give these boxes the focus.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(guard);
    }
}
