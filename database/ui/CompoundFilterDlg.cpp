/*
 * A dialog that narrows the sign's records by up to three field and data pairs, and shows how many
 * records the result yields. The constructor opens a working copy of the link on the sign's
 * current statement, or on the default statement when there is none, and builds three field
 * choosers and three data boxes. Apply asks CRecordFilter for a condition, adds it to the base
 * statement and reopens the records. A count above zero keeps that statement in m_result and the
 * condition in m_condition. Reset clears the data boxes and goes back to the base. OK and Reset
 * are enabled only while the last count is above zero.
 */
#include "CompoundFilterDlg.h"

#include "MessageBox.h"
#include "Messages.h"
#include "RecordFilter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CCompoundFilterDlg::CCompoundFilterDlg(const CDatabaseLink& link, QWidget* parent)
    : QDialog(parent), m_own(link), m_sign(link)
{
    setWindowTitle(tr("Filter"));
    setObjectName(QStringLiteral("CompoundFilterDlg"));
    // The dialog's own records: the sign's, restriction included.
    m_base = link.GetCurrentSql(true, true);
    // When the link has no current statement, the default statement becomes the base.
    if (m_base.isEmpty())
        m_base = link.GetDefaultSql();
    m_own.OpenRecordset(m_base);
    // Until a filter succeeds, the result is the unfiltered base.
    m_result = m_base;
    const QStringList names = m_own.FieldNames();
    const QString key = m_own.GetKeyField();

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < 3; ++i) {
        auto* fieldLabel = new QLabel(tr("&%1. Field :").arg(i + 1), this);
        m_fields[i] = new QComboBox(this);
        m_fields[i]->setObjectName(QStringLiteral("id%1").arg(IDC_FIELD1 + i));
        m_fields[i]->addItems(names);
        // Each chooser starts on the key field. If several names match it ignoring case, the last
        // one wins; if none match, the first field is shown.
        int shown = 0;
        for (int n = 0; n < names.size(); ++n) {
            if (names[n].compare(key, Qt::CaseInsensitive) == 0)
                shown = n;
        }
        // An index of -1 leaves a chooser with no fields and no selection.
        m_fields[i]->setCurrentIndex(names.isEmpty() ? -1 : shown);
        fieldLabel->setBuddy(m_fields[i]);
        auto* dataLabel = new QLabel(tr("Data :"), this);
        m_data[i] = new QLineEdit(this);
        m_data[i]->setObjectName(QStringLiteral("id%1").arg(IDC_DATA1 + i));
        dataLabel->setBuddy(m_data[i]);
        grid->addWidget(fieldLabel, i, 0);
        grid->addWidget(m_fields[i], i, 1);
        grid->addWidget(dataLabel, i, 2);
        grid->addWidget(m_data[i], i, 3);
        connect(m_data[i], &QLineEdit::textChanged, this, [this] { OnDataEdited(); });
    }
    layout->addLayout(grid);

    auto* row = new QHBoxLayout;
    m_apply = new QPushButton(tr("Apply"), this);
    m_apply->setObjectName(QStringLiteral("id%1").arg(IDC_APPLY));
    m_reset = new QPushButton(tr("Reset"), this);
    m_reset->setObjectName(QStringLiteral("id%1").arg(IDC_RESET));
    row->addWidget(m_apply);
    row->addWidget(m_reset);
    row->addStretch(1);
    row->addWidget(new QLabel(tr("Records Generated :"), this));
    m_countText = new QLabel(this);
    m_countText->setObjectName(QStringLiteral("id%1").arg(IDC_COUNT));
    row->addWidget(m_countText);
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("idOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("idCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK closes the dialog only when there are records, matching the enabling done in
        // ShowCount.
        if (m_count > 0)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_reset, &QPushButton::clicked, this, [this] { OnReset(); });
    // Apply starts disabled because every data box starts empty; OnDataEdited turns it on once any
    // box has text.
    m_apply->setEnabled(false);
    ShowCount();
}

void CCompoundFilterDlg::OnDataEdited()
{
    bool any = false;
    // Only empty text counts as nothing typed, so a box holding just spaces still enables Apply.
    for (QLineEdit* edit : m_data)
        any = any || !edit->text().isEmpty();
    m_apply->setEnabled(any);
}

void CCompoundFilterDlg::OnApply()
{
    QVector<std::pair<QString, QString>> texts;
    for (int i = 0; i < 3; ++i)
        texts.push_back({m_fields[i]->currentText(), m_data[i]->text()});
    // The sign's link is passed alongside the working copy. An empty condition means there is
    // nothing to filter on, and it leaves the count and the result untouched.
    const QString condition = CRecordFilter::StartsWithAll(m_own, texts, &m_sign);
    if (condition.isEmpty())
        return;
    const QString statement = CRecordFilter::AddCondition(m_base, condition, m_own.SqlDialect());
    // The value returned by OpenRecordset is used as the number of records.
    m_count = m_own.OpenRecordset(statement);
    if (m_count > 0) {
        m_condition = condition;
        m_result = statement;
    } else {
        // Any count of 0 or less is stored as 0, which disables OK and Reset. The last successful
        // m_result is kept.
        m_count = 0;
        // A filter refused was told as such.
        if (!m_own.m_refused)
            AppMessageBoxId(IDS_NO_RECORDS_FOR_THIS_FILTER, MB_OK | MB_ICONEXCLAMATION);
    }
    ShowCount();
}

void CCompoundFilterDlg::OnReset()
{
    for (QLineEdit* edit : m_data)
        edit->clear();
    // Reopening the base brings the working link back in line with m_result. The count of 0 keeps
    // OK and Reset disabled until the next successful Apply.
    m_own.OpenRecordset(m_base);
    m_condition.clear();
    m_result = m_base;
    m_count = 0;
    ShowCount();
}

void CCompoundFilterDlg::ShowCount()
{
    m_countText->setText(QString::number(m_count));
    m_ok->setEnabled(m_count > 0);
    m_reset->setEnabled(m_count > 0);
}
