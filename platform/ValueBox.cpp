#include "ValueBox.h"

#include <QComboBox>

void MakeValueBox(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The completer setEditable gives finishes the typing inline from the
    // list; the list itself stays a click away.
    box->setCompleter(nullptr);
}
