// What keeps the texts of dialogs whole on screen: Qt's file boxes with
// their columns as wide as what they hold, and dialogs wide enough for
// their titles.
#pragma once

class QFileDialog;
class QMessageBox;
class QWidget;

// Qt's own file box, with its detail columns (name, size, type, date) each
// as wide as the texts it shows, and sized to show them side by side on
// the screen it opens on.
void ShowFileBoxColumnsWhole(QFileDialog& box);

// The width a window's title needs in the window manager's title bar: the
// title in a bold face, the window's picture and three title-bar buttons.
int TitleBarWidth(const QWidget& window);

// The same for a message box, which sets its own size from its layout each
// time it shows: its layout gets an empty row as wide as the title needs.
void KeepTitleWhole(QMessageBox& box);

// Keeps a message box within the screen it opens on: a text taller than
// the screen has room for is shown in a scrolling pane, so that the box's
// buttons stay in sight. Called once the box has its text, picture and
// buttons.
void KeepWithinScreen(QMessageBox& box);

// Keeps the window at least as wide as its title needs (and its layout):
// called once the window has its title and its controls.
void KeepTitleWhole(QWidget& window);
