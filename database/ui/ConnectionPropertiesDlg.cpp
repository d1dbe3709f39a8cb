/*
 * Builds the Database Connection Properties dialog over the sign's link, the database error
 * report, and the hook that sends the link's errors to that report. The constructor fills
 * read-only labels, the key list and the character-set list from the link. Only the character set,
 * the key and the copy-quantity flag can change. accept() tries the new character set first, so a
 * file that cannot be read in it keeps the dialog open with nothing stored. ShowComError puts a
 * quoted, shortened description through AppMessageBox under the report's id, and
 * InstallDatabaseErrorReport points CDatabaseLink::s_showError at it.
 */
#include "ConnectionPropertiesDlg.h"


#include "FileName.h"
#include "FileSources.h"
#include "MessageBox.h"
#include "ReadableWindows.h"
#include "SqlFormatDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// By default Advanced... runs RunSqlFormat. The button's enabled state is read from this function
// when each dialog is built, so an empty function set beforehand disables it.
std::function<void(QWidget* parent, CDatabaseLink& link)> CConnectionPropertiesDlg::s_sqlFormat =
    [](QWidget* parent, CDatabaseLink& link) { RunSqlFormat(parent, link); };

namespace {

// Each value label gets the object name "id<id>", as the other widgets do. Plain text format shows
// a path or name holding markup characters exactly as stored.
QLabel* ValueLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("id%1").arg(id));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CConnectionPropertiesDlg::CConnectionPropertiesDlg(CDatabaseLink& link, QWidget* parent)
    : QDialog(parent), m_link(link)
{
    setObjectName(QStringLiteral("id%1").arg(IDD));
    setWindowTitle(tr("Database Connection Properties"));
    auto* layout = new QVBoxLayout(this);

    // What the sign is linked to.
    auto* database = new QGroupBox(tr("Database"), this);
    auto* grid = new QGridLayout(database);
    const CDatabaseTypeRow& type = DatabaseTypeRow(m_link.m_typeId);
    // A custom view query shows its name from the view list. Otherwise only a type that is not
    // folder based shows its current table, so a folder-based type without a custom view shows an
    // empty view.
    QString view;
    if (!m_link.m_customViewQuery.isEmpty())
        view = TheCustomViewList().NameOfQuery(m_link.m_customViewQuery);
    else if (!type.folderBased)
        view = m_link.CurrentTable();
    grid->addWidget(new QLabel(tr("File :"), database), 0, 0);
    grid->addWidget(ValueLabel(database, IDC_FILE, m_link.m_dataSource), 0, 1);
    grid->addWidget(new QLabel(tr("Type :"), database), 1, 0);
    grid->addWidget(ValueLabel(database, IDC_TYPE, QString::fromLatin1(type.name)), 1, 1);
    grid->addWidget(new QLabel(tr("View :"), database), 2, 0);
    grid->addWidget(ValueLabel(database, IDC_VIEW, view), 2, 1);
    auto* keyLabel = new QLabel(tr("&Key :"), database);
    m_key = new QComboBox(database);
    m_key->setObjectName(QStringLiteral("id%1").arg(IDC_KEY));
    keyLabel->setBuddy(m_key);
    // The list is filled only while connected. findText gives -1 for a key not among the field
    // names, which leaves nothing selected, and accept() then keeps the stored key.
    if (m_link.IsConnected()) {
        m_key->addItems(m_link.FieldNames());
        m_key->setCurrentIndex(m_key->findText(m_link.GetKeyField(), Qt::MatchFixedString));
    }
    grid->addWidget(keyLabel, 3, 0);
    grid->addWidget(m_key, 3, 1);
    m_copyQuantity = new QCheckBox(tr("First Field Contains &Copy Quantity"), database);
    m_copyQuantity->setObjectName(QStringLiteral("id%1").arg(IDC_COPY_QUANTITY));
    // Any nonzero BOOL counts as checked.
    m_copyQuantity->setChecked(m_link.m_firstFieldIsCopyQuantity != FALSE);
    grid->addWidget(m_copyQuantity, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    layout->addWidget(database);

    // The text schema, shown only but for the character set: the rest is
    // changed through the connection wizard.
    auto* schema = new QGroupBox(tr("Text Schema"), this);
    auto* schemaLayout = new QVBoxLayout(schema);
    auto* delimiters = new QGroupBox(tr("&Delimiter"), schema);
    auto* delimiterRow = new QHBoxLayout(delimiters);
    // Other carries delimiter 0, so the match below never picks it. A text link whose delimiter is
    // none of the four, for example '|', gets Other checked with "|" in the box.
    const struct
    {
        int id;
        QString text;
        char delimiter;
    } radios[] = {{IDC_TAB, tr("Tab"), '\t'},
                  {IDC_SEMICOLON, tr("Semicolon"), ';'},
                  {IDC_COMMA, tr("Comma"), ','},
                  {IDC_SPACE, tr("Space"), ' '},
                  {IDC_OTHER, tr("Other :"), 0}};
    const bool text = m_link.m_typeId == kDatabaseTypeText;
    bool known = false;
    QRadioButton* other = nullptr;
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(radio.text, delimiters);
        button->setObjectName(QStringLiteral("id%1").arg(radio.id));
        delimiterRow->addWidget(button);
        if (text && radio.delimiter != 0 && radio.delimiter == m_link.m_textDelimiter) {
            button->setChecked(true);
            known = true;
        }
        if (radio.id == IDC_OTHER)
            other = button;
    }
    auto* otherChar = new QLineEdit(delimiters);
    otherChar->setObjectName(QStringLiteral("id%1").arg(IDC_OTHER_CHAR));
    otherChar->setMaxLength(1);
    // The box holds one character, so its width only needs room for two 'M's plus 12 pixels of
    // frame.
    otherChar->setMaximumWidth(otherChar->fontMetrics().horizontalAdvance(QStringLiteral("MM")) +
                               12);
    delimiterRow->addWidget(otherChar);
    if (text && !known) {
        other->setChecked(true);
        otherChar->setText(QString(QChar::fromLatin1(m_link.m_textDelimiter)));
    }
    schemaLayout->addWidget(delimiters);
    auto* fileTypeRow = new QHBoxLayout;
    auto* fileTypeLabel = new QLabel(tr("File &Type :"), schema);
    auto* fileType = new QComboBox(schema);
    m_fileType = fileType;
    fileType->setObjectName(QStringLiteral("id%1").arg(IDC_FILE_TYPE));
    for (const CTextCharacterSetChoice& choice : TextCharacterSetChoices())
        fileType->addItem(choice.name);
    // A link that is not a text file gets index -1, an empty and disabled list, so accept() never
    // sees a choice for it.
    fileType->setCurrentIndex(
        text ? TextCharacterSetChoiceOf(m_link.m_textFileType, m_link.m_textCodePage) : -1);
    fileType->setEnabled(text);
    fileTypeLabel->setBuddy(fileType);
    fileTypeRow->addWidget(fileTypeLabel);
    fileTypeRow->addWidget(fileType, 1);
    schemaLayout->addLayout(fileTypeRow);
    auto* header = new QCheckBox(tr("First Row Contains Field Names"), schema);
    header->setObjectName(QStringLiteral("id%1").arg(IDC_HEADER));
    header->setChecked(text && m_link.m_textHeader);
    schemaLayout->addWidget(header);
    // The delimiter and header are always shown only; they are changed through the connection
    // wizard.
    delimiters->setEnabled(false);
    header->setEnabled(false);
    layout->addWidget(schema);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    auto* advanced = box->addButton(tr("Advanced..."), QDialogButtonBox::ActionRole);
    advanced->setObjectName(QStringLiteral("id%1").arg(IDC_ADVANCED));
    advanced->setEnabled(bool(s_sqlFormat));
    // The function is checked again at click time because it may have been cleared after the
    // button was enabled.
    connect(advanced, &QPushButton::clicked, this, [this] {
        if (s_sqlFormat)
            s_sqlFormat(this, m_link);
    });
    connect(box, &QDialogButtonBox::accepted, this, &CConnectionPropertiesDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CConnectionPropertiesDlg::reject);
    layout->addWidget(box);
}

void CConnectionPropertiesDlg::accept()
{
    // Another character set: the file is read in it from now on, as its
    // section of the schema file keeps it.
    const QVector<CTextCharacterSetChoice> choices = TextCharacterSetChoices();
    const int chosen = m_fileType->currentIndex();
    // The conditions are ordered so that ReadTextFileAs runs only for a text link with a valid
    // choice that differs from the current one. Its failure returns before QDialog::accept, so the
    // key and flag below are not written either.
    if (m_link.m_typeId == kDatabaseTypeText && chosen >= 0 && chosen < choices.size() &&
        chosen != TextCharacterSetChoiceOf(m_link.m_textFileType, m_link.m_textCodePage) &&
        !m_link.ReadTextFileAs(choices[chosen].fileType, choices[chosen].codePage)) {
        AppMessageBox(tr("%1 could not be read in %2.")
                          .arg(QFileInfo(m_link.m_dataSource).fileName(), choices[chosen].name),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A key the source does not have is never stored.
    if (m_key->currentIndex() >= 0)
        m_link.m_keyField = m_key->currentText();
    m_link.m_firstFieldIsCopyQuantity = m_copyQuantity->isChecked() ? TRUE : FALSE;
    QDialog::accept();
}

BOOL ShowConnectionProperties(QWidget* parent, CDatabaseLink& link)
{
    // The dialog is modal on the stack; on OK, accept() has already written into the link.
    CConnectionPropertiesDlg dialog(link, parent);
    return dialog.exec() == QDialog::Accepted ? TRUE : FALSE;
}

// --- the error report -----------------------------------------------------------------------

CMdacErrorDlg::CMdacErrorDlg(const QString& description, QWidget* parent, bool linking)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("id%1").arg(IDD));
    setWindowTitle(tr("Database Error"));
    auto* layout = new QVBoxLayout(this);
    // Each call appends a word-wrapped label in order and returns it, so the description label can
    // be configured further.
    const auto paragraph = [this, layout](const QString& text) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        layout->addWidget(label);
        return label;
    };
    paragraph(linking ? tr("The database could not be read. It said:")
                      : tr("The sign's data could not be read. The database said:"));
    // The description is selectable plain text, so database text with markup characters is shown
    // and copied as given.
    m_description = paragraph(description);
    m_description->setObjectName(QStringLiteral("id%1").arg(IDC_DESCRIPTION));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // What may have changed since the sign was linked applies only to a
    // sign that is.
    if (!linking)
        paragraph(tr("When the database's tables or columns have changed since the sign was "
                     "linked (a column renamed, one more or fewer), link the sign again with "
                     "Database > Connect. When the database cannot be reached, check that it is "
                     "running and that this computer can reach it, then try again."));
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(box);
    // With word wrap on, the width cap makes long descriptions grow downward instead of sideways.
    setMaximumWidth(640);
    KeepTitleWhole(*this);
}

QString CMdacErrorDlg::Description() const
{
    return m_description->text();
}

// The parent is not used. The linking flag picks kLinkingReport or IDD as the id the box presenter
// shows, and ElideMiddle keeps the description to 400 characters before it is quoted.
void ShowComError(const QString& description, QWidget* parent, bool linking)
{
    (void)parent;
    // The report goes through the program's message boxes (a test answers
    // it there); the box presenter shows it as the error report.
    AppMessageBox(QStringLiteral("\"%1\"").arg(ElideMiddle(description, 400)),
                  MB_OK | MB_ICONEXCLAMATION,
                  linking ? CMdacErrorDlg::kLinkingReport : CMdacErrorDlg::IDD);
}

void InstallDatabaseErrorReport()
{
    // Errors reported through this hook are never linking errors. The connection wizard swaps in
    // its own hook while it exists and restores this one when it is destroyed.
    CDatabaseLink::s_showError = [](const QString& error) { ShowComError(error); };
}
