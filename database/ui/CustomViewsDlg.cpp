/*
 * Edits a copy of the custom view list, where each view pairs a name with a query, and lets one
 * view be picked for the link. Selecting an entry loads its name and query into the fields. Every
 * selection or edit reruns SetButtons, so only actions that would do something stay enabled. Add,
 * Update and Delete change the copy and the list widget together. RunCustomViews writes the copy
 * back even after Cancel, but returns a chosen name only after Use.
 */
#include "CustomViewsDlg.h"

#include "Messages.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

// The object name is "id" plus the control number, matching the other controls. With autoDefault
// off, Enter goes to the dialog's default button and not to whichever of these buttons has focus.
QPushButton* NumberedButton(const QString& text, int id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("id%1").arg(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The views are moved in before the list is filled. With nothing selected and both fields empty,
// the final SetButtons starts every button disabled.
CCustomViewsDlg::CCustomViewsDlg(CCustomViewList views, CDatabaseLink& link, QWidget* parent)
    : QDialog(parent), m_views(std::move(views)), m_link(link)
{
    setWindowTitle(tr("Custom Views"));
    setObjectName(QStringLiteral("CustomViewsDlg"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Views :"), this), 0, 0);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("id%1").arg(IDC_VIEWS));
    layout->addWidget(m_list, 1, 0, 4, 1);
    auto* nameLabel = new QLabel(tr("Name :"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("id%1").arg(IDC_NAME));
    nameLabel->setBuddy(m_name);
    layout->addWidget(nameLabel, 0, 1);
    layout->addWidget(m_name, 1, 1);
    m_query = new QPlainTextEdit(this);
    m_query->setObjectName(QStringLiteral("id%1").arg(IDC_QUERY));
    layout->addWidget(m_query, 2, 1);
    auto* row = new QHBoxLayout;
    m_add = NumberedButton(tr("Add"), IDC_ADD, this);
    m_update = NumberedButton(tr("Update"), IDC_UPDATE, this);
    m_delete = NumberedButton(tr("Delete"), IDC_DELETE, this);
    m_test = NumberedButton(tr("Test"), IDC_TEST, this);
    for (QPushButton* button : {m_add, m_update, m_delete, m_test})
        row->addWidget(button);
    layout->addLayout(row, 3, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_use = buttons->addButton(tr("Use"), QDialogButtonBox::AcceptRole);
    m_use->setObjectName(QStringLiteral("idOK"));
    buttons->addButton(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("idCancel"));
    layout->addWidget(buttons, 5, 0, 1, 2);

    FillViewList(*m_list, m_views);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { ShowSelection(); });
    connect(m_name, &QLineEdit::textChanged, this, [this] { SetButtons(); });
    connect(m_query, &QPlainTextEdit::textChanged, this, [this] { SetButtons(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_update, &QPushButton::clicked, this, [this] { OnUpdate(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_test, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnUse(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    SetButtons();
}

// Returns a null string when nothing is selected, and only the first item when several are.
QString CCustomViewsDlg::SelectedName() const
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->text();
}

// An empty selection clears both fields.
void CCustomViewsDlg::ShowSelection()
{
    const QString name = SelectedName();
    m_name->setText(name);
    m_query->setPlainText(name.isEmpty() ? QString() : m_views.Find(name));
    SetButtons();
}

// A view counts as listed when Find returns a non-null query. Update needs the typed name to match
// the selection and the query to differ from the stored one, both ignoring case. For example, with
// "Sales" stored as "select *", typing "SELECT *" leaves Update disabled.
void CCustomViewsDlg::SetButtons()
{
    const QString name = m_name->text();
    const QString query = m_query->toPlainText();
    const QString selected = SelectedName();
    const bool listed = !m_views.Find(name).isNull();
    m_add->setEnabled(!name.trimmed().isEmpty() && !listed && !query.trimmed().isEmpty());
    m_update->setEnabled(!selected.isEmpty() && name.compare(selected, Qt::CaseInsensitive) == 0 &&
                         query.compare(m_views.Find(selected), Qt::CaseInsensitive) != 0 &&
                         !query.trimmed().isEmpty());
    m_delete->setEnabled(!selected.isEmpty());
    m_use->setEnabled(!selected.isEmpty());
    m_test->setEnabled(!query.trimmed().isEmpty());
}

// The conditions are checked again on the trimmed text. Selecting the new last row then reloads
// the fields from the stored, trimmed values.
void CCustomViewsDlg::OnAdd()
{
    const QString name = m_name->text().trimmed();
    const QString query = m_query->toPlainText().trimmed();
    if (name.isEmpty() || query.isEmpty() || !m_views.Find(name).isNull())
        return;
    m_views.Set(name, query);
    m_list->addItem(name);
    m_list->setCurrentRow(m_list->count() - 1);
    ShowSelection();
}

// The view keeps its selected name, so the list item needs no change. SetButtons then recomputes
// Update against the new stored query.
void CCustomViewsDlg::OnUpdate()
{
    const QString selected = SelectedName();
    const QString query = m_query->toPlainText().trimmed();
    if (selected.isEmpty() || query.isEmpty())
        return;
    m_views.Set(selected, query);
    SetButtons();
}

// The item at the current row is the one removed. Afterwards the first row is selected, or the
// fields are cleared when the list is empty.
void CCustomViewsDlg::OnDelete()
{
    const QString selected = SelectedName();
    if (selected.isEmpty())
        return;
    m_views.Remove(selected);
    delete m_list->takeItem(m_list->currentRow());
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    else
        m_list->clearSelection();
    ShowSelection();
}

// The rollbacks are destroyed at the end of the function, after CloseRecordset. The link's view
// name and query therefore stay set while the recordset is open, and are restored afterwards.
void CCustomViewsDlg::OnTest()
{
    const QString query = m_query->toPlainText().trimmed();
    if (query.isEmpty())
        return;
    // The query is opened as the view it would be, under the name typed.
    const QScopedValueRollback used(m_link.m_customViewQuery, query);
    const QScopedValueRollback named(m_link.m_customViewName, m_name->text().trimmed());
    // The count returned here is what the message reports.
    const int count = m_link.OpenRecordset();
    // A view refused was not run: the refusal said so, and no count follows.
    if (!m_link.m_refused)
        AppMessageBoxIdArgs(IDS_RECORDS_CREATED, {QString::number(count)},
                            MB_OK | MB_ICONINFORMATION);
    m_link.CloseRecordset();
}

// The name is stored before accept, so ChosenName is ready once exec returns.
void CCustomViewsDlg::OnUse()
{
    const QString selected = SelectedName();
    if (selected.isEmpty())
        return;
    m_chosen = selected;
    accept();
}

// Items are added in the order Views yields them; the return value is the new item count.
int FillViewList(QListWidget& list, const CCustomViewList& views)
{
    list.clear();
    for (const auto& [name, query] : views.Views())
        list.addItem(name);
    return list.count();
}

// The edited list replaces the global one whether the dialog is accepted or cancelled.
QString RunCustomViews(QWidget* parent, CDatabaseLink& link)
{
    CCustomViewsDlg dialog(TheCustomViewList(), link, parent);
    const bool used = dialog.exec() == QDialog::Accepted;
    TheCustomViewList() = dialog.Views();
    return used ? dialog.ChosenName() : QString();
}
