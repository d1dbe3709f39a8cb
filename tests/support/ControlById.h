// The controls of the program's dialogs and panes as a test finds them: by
// the id each one is named after ("id1089").
#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// The control of that id below parent; a control that is not there fails the
// test (and gives null).
template <class W> W* Control(QWidget* parent, int id)
{
    W* w = parent ? parent->findChild<W*>(QStringLiteral("id%1").arg(id)) : nullptr;
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Chooses an entry of a list by its text as the user does: the list shows
// it, and says it was activated.
inline void Choose(QComboBox* combo, const QString& text)
{
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}
