// Keeps a key held with Alt from typing its letter into a box's fields.
// Alt+<letter> names a button of the box (its underlined letter); when that
// button is disabled or hidden (Next on a wizard's last page), no button
// takes the key and it would reach the field with the keyboard as a plain
// letter: "0.01" became "0.01n".
#pragma once

#include <QObject>

class CAltLetters : public QObject
{
    Q_OBJECT

public:
    // Watches the keys of every box of the application while it lives.
    explicit CAltLetters(QObject* parent);
    ~CAltLetters() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
