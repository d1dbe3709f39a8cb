// Editable boxes with a list of values to pick from (font sizes, minimum and
// maximum sizes, X dimensions, filter names): what is typed is what the box
// holds. Qt's completion would finish a "7" typed as "72" from the list, and
// Enter would take that.
#pragma once

class QComboBox;

// Makes the box editable with the list as a choice only: nothing typed is
// finished from the list, nothing typed is added to it.
void MakeValueBox(QComboBox* box);
