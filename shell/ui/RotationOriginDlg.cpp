/*
 * Builds a dialog with a three-by-three grid of square buttons, one for each rotation origin, and
 * marks the chosen one with an X. A click on a button calls OnOrigin with that button's grid
 * index. OnOrigin moves the mark from the previous choice to the new one and records the index in
 * m_origin. Each new dialog starts at index 0, the top-left button. OriginButton hands out a
 * button by index.
 */
#include "RotationOriginDlg.h"

#include "ReadableWindows.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CRotationOriginDlg::CRotationOriginDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("id%1").arg(IDD));
    setWindowTitle(tr("Rotation Origin"));

    m_bold = font();
    m_bold.setBold(true);
    m_bold.setStyleHint(QFont::SansSerif);

    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("id%1").arg(kButtonIds[i]));
        button->setFont(m_bold);
        button->setFixedSize(36, 36);
        // Auto-default is turned off so that a grid button that takes focus does not become the
        // button Enter presses.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { OnOrigin(i); });
        // Index i goes to row i / 3 and column i % 3. So index 4 is the centre button and index 8
        // the bottom-right one.
        grid->addWidget(button, i / 3, i % 3);
        m_buttons[i] = button;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Select required rotation origin"), this));
    auto* centred = new QHBoxLayout;
    centred->addStretch();
    centred->addLayout(grid);
    centred->addStretch();
    layout->addLayout(centred);
    layout->addWidget(buttons);
    KeepTitleWhole(*this);

    // The top-left corner, whatever was chosen the last time.
    m_buttons[0]->setText(QStringLiteral("X"));
    m_buttons[0]->setDefault(true);
    m_origin = 0;
}

QPushButton* CRotationOriginDlg::OriginButton(int index) const
{
    // Any index outside 0..8 gives null instead of reading past the nine-entry array.
    return index >= 0 && index < 9 ? m_buttons[index] : nullptr;
}

void CRotationOriginDlg::OnOrigin(int index)
{
    if (index < 0 || index > 8)
        return;
    // The old mark is cleared before the new one is set, so exactly one button shows the X. When
    // index equals m_origin, the same button is cleared and then marked again.
    m_buttons[m_origin]->setText(QString());
    m_buttons[index]->setText(QStringLiteral("X"));
    m_origin = index;
}
