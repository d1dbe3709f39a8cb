/*
 * Asks for one of six GS1 DataBar kinds as radio buttons whose group ids are their indices 0 to 5;
 * the caller reads SelectedIndex after exec.
 */
#include "GS1DataBarTypeDlg.h"

#include "ReadableWindows.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

CGS1DataBarTypeDlg::CGS1DataBarTypeDlg(QWidget* parent, int index) : QDialog(parent)
{
    setWindowTitle(tr("Select GS1 DataBar Type"));
    auto* layout = new QVBoxLayout(this);
    m_group = new QButtonGroup(this);
    const struct
    {
        const char* text;
        int id;
    } kinds[] = {{"Omnidirectional", 1505}, {"Truncated", 1506},          {"Stacked", 1507},
                 {"Stacked Omnidirectional", 1508}, {"Limited", 1557}, {"Expanded", 1558}};
    int i = 0;
    for (const auto& kind : kinds) {
        auto* radio = new QRadioButton(tr(kind.text), this);
        radio->setObjectName(QStringLiteral("id%1").arg(kind.id));
        // The id given to the group is the button's position in the list above, so indices follow
        // that order.
        m_group->addButton(radio, i++);
        layout->addWidget(radio);
    }
    SelectIndex(index);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    KeepTitleWhole(*this);
}

int CGS1DataBarTypeDlg::SelectedIndex() const
{
    // With no button checked, checkedId gives -1, which reads as index 0.
    return std::max(0, m_group->checkedId());
}

void CGS1DataBarTypeDlg::SelectIndex(int index)
{
    // An index out of range picks the nearest end, so 9 selects the last kind and -2 the first.
    if (QAbstractButton* button = m_group->button(std::clamp(index, 0, 5)))
        button->setChecked(true);
}
