/*
 * An application-wide event filter that swallows Alt+character key presses sent to any widget
 * inside a dialog, so they never reach a field as typed text; every other event passes on.
 */
#include "AltLetters.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

CAltLetters::CAltLetters(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

CAltLetters::~CAltLetters()
{
    qApp->removeEventFilter(this);
}

bool CAltLetters::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !qobject_cast<QDialog*>(widget->window()))
        return false;
    // Alt with Control is AltGr on some keyboards: its characters are typed.
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers();
    // True consumes the press; Alt alone, or Alt with a key that yields no printable text, is let
    // through.
    return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty() &&
           key->text().front().isPrint();
}
