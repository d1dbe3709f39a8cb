/*
 * Builds and runs a data-entry panel with one row per element fed by keyboard or database, and one
 * per keyboard-fed part of a variable that some element depends on. BuildRows gathers the rows,
 * sorts them by entry index and lets CreateControls lay out each one. Every control is named "id"
 * plus a base plus its row, and eventFilter decodes that name back into a row for focus handling.
 * Typed text goes straight to the data source map without a refresh; the row's timer, the focus
 * leaving the row, or FlushPending refreshes the dependents later. LoadValues, LoadRecord and
 * ResetFields fill the rows with signals blocked, so that filling is never taken for typing.
 */
#include "DataCtrl.h"

#include "AppContext.h"
#include "Barcode.h"
#include "DataSourceMap.h"
#include "DateTime.h"
#include "EditTextDlg.h"
#include "Element.h"
#include "ElementList.h"
#include "Helpers.h"
#include "Image.h"
#include "ImageSelect.h"
#include "IncNumber.h"
#include "Messages.h"
#include "OptionList.h"
#include "PriceCalculation.h"
#include "Seams.h"
#include "SpellCommands.h"
#include "SpellOCX.h"
#include "Text.h"
#include "TypedAmount.h"
#include "UnreadNumbers.h"
#include "Variable.h"
#include "VariableList.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Object names are "id" plus base plus row, so id % 1000 gives the row back and id minus the row
// gives the base; this only works while there are fewer than 1000 rows. For example, the edit of
// row 7 is "id2007", which eventFilter reads as row 7 with base 2000.
enum ControlBase : int
{
    kLabelBase = 1000,
    kEditBase = 2000,
    kSelectBase = 3000,
    kClearBase = 4000,
    kComboBase = 5000,
    kMoreBase = 6000,
};

// The symbol combo offers the one-character texts of these codes.
constexpr int kFirstSymbolCode = 33;
// The codes 33 to 107 inclusive give the combo 75 items.
constexpr int kLastSymbolCode = 107;

// Halves round upward for negative values too: 2.5 gives 3 and -2.5 gives -2.
int RoundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// Rows that answer true get a QPlainTextEdit with a ">" button instead of a line edit. Such a row
// is a CText whose type code is TYPE_TEXT and whose m_maxLines is not 1, or a barcode of one of
// the three listed symbologies.
bool TakesManyLines(const CElement* element)
{
    if (const auto* text = dynamic_cast<const CText*>(element))
        return element->GetTypeCode() == TYPE_TEXT && text->m_maxLines != 1;
    if (const auto* code = dynamic_cast<const CBarcode*>(element)) {
        const int id = code->GetSymbologyId();
        return id == SYM_PDF417 || id == SYM_DATAMATRIX || id == SYM_QRCODE;
    }
    return false;
}

// The element's value as the row shows it: the text typed or read, without
// the prefix and suffix the element adds.
QString ElementValue(CElement* element)
{
    // A picture row shows the element's text rather than its entered data.
    if (element->GetTypeCode() == TYPE_PICTURE)
        return element->GetText();
    return element->GetEnteredData();
}

// An incrementing number uses its start prompt only for part "start" and its limit prompt for any
// other part. A price calculation uses input 0 for "source0" and input 1 otherwise. Element kinds
// not listed give an empty prompt, and CreateControls then falls back to NameOf.
QString PromptOf(const CDataEntryField& f)
{
    if (f.IsElement())
        return f.Element()->m_prompt;
    CVariable* variable = f.Variable();
    switch (f.kind) {
    case VARIABLE_OPTION_LIST:
    case VARIABLE_DATE_TIME:
        return variable->m_prompt;
    case VARIABLE_INCREMENTING: {
        auto* number = static_cast<CIncNumber*>(variable);
        return f.partName == QLatin1String("start") ? number->m_startPrompt : number->m_limitPrompt;
    }
    case VARIABLE_PRICE_CALC: {
        auto* calc = static_cast<CPriceCalculation*>(variable);
        return calc->m_inputs[f.partName == QLatin1String("source0") ? 0 : 1].prompt;
    }
    default:
        return QString();
    }
}

// The name of the element or variable a row feeds, for a row of one of
// its own (an element, an option list, a date/time stamp); empty for the
// parts of a variable, which their prompts alone tell apart.
QString NameOf(const CDataEntryField& f)
{
    if (f.IsElement())
        return f.Element()->m_name;
    if (f.kind == VARIABLE_OPTION_LIST || f.kind == VARIABLE_DATE_TIME)
        return f.Variable()->GetName();
    return QString();
}

} // namespace

// Only element rows hold a CElement in owner; variable rows get null here.
CElement* CDataEntryField::Element() const
{
    return IsElement() ? static_cast<CElement*>(owner) : nullptr;
}

// The mirror of Element: null for element rows.
CVariable* CDataEntryField::Variable() const
{
    return IsElement() ? nullptr : static_cast<CVariable*>(owner);
}

// The symbol font's pixel size is twice the control font's line height, with a floor of 24. A line
// height of 15 gives 30 pixels, and one of 10 gives 24. setFamilies lists a fallback family for
// when the first is not installed.
CDataCtrl::CDataCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("id%1").arg(IDD));
    m_labelFont = font();
    m_labelFont.setBold(true);
    m_controlFont = font();
    m_symbolFont = QFont(QStringLiteral("Tabrel Symbol 1"));
    m_symbolFont.setPixelSize(std::max(QFontMetrics(m_controlFont).height(), 12) * 2);
    m_symbolFont.setFamilies({QStringLiteral("Tabrel Symbol 1"), QStringLiteral("Symbola")});
}

CDataCtrl::~CDataCtrl() = default;

// Deleting null is a no-op, so controls a row never made need no check. Each row's signal lambdas
// capture its index, so the rows must be cleared before they are built again.
void CDataCtrl::Clear()
{
    for (CDataEntryField& f : m_fields) {
        for (QWidget* w : std::initializer_list<QWidget*>{f.label, f.edit, f.textEdit, f.button1,
                                                          f.button2, f.more, f.combo})
            delete w;
        delete f.timer;
    }
    m_fields.clear();
}

// A variable gets rows only when at least one element depends on it. An incrementing number or a
// price calculation can give two rows, a date/time stamp only one when m_allowAdditional is set,
// and other variable kinds none. The same f is pushed again, with partName overwritten before each
// push.
void CDataCtrl::BuildRows()
{
    Clear();
    CDataSourceMap& map = TheDataSourceMap();
    CElementList& elements = TheElementList();
    for (int i = 0; i < elements.GetCount(); ++i) {
        CElement* element = elements.GetAt(i);
        if (element->m_dataSource != SOURCE_KEYBOARD && element->m_dataSource != SOURCE_DATABASE)
            continue;
        CDataEntryField f;
        f.kind = element->GetTypeCode();
        f.owner = element;
        f.entryIndex = element->m_dataEntryIndex;
        m_fields.push_back(f);
    }
    CVariableList& variables = TheVariableList();
    for (int i = 0; i < variables.GetCount(); ++i) {
        CVariable* variable = variables.GetAt(i);
        if (map.GetDependentCount(variable) < 1)
            continue;
        CDataEntryField f;
        f.kind = variable->GetTypeCode();
        f.owner = variable;
        f.entryIndex = variable->m_dataEntryIndex;
        switch (f.kind) {
        case VARIABLE_OPTION_LIST:
            m_fields.push_back(f);
            break;
        case VARIABLE_INCREMENTING: {
            auto* number = static_cast<CIncNumber*>(variable);
            if (number->m_startSource == SOURCE_KEYBOARD) {
                f.partName = QStringLiteral("start");
                m_fields.push_back(f);
            }
            if (number->m_limitSource == SOURCE_KEYBOARD) {
                f.partName = QStringLiteral("limit");
                m_fields.push_back(f);
            }
            break;
        }
        case VARIABLE_DATE_TIME:
            if (static_cast<CDateTime*>(variable)->m_allowAdditional)
                m_fields.push_back(f);
            break;
        case VARIABLE_PRICE_CALC: {
            auto* calc = static_cast<CPriceCalculation*>(variable);
            for (int input = 0; input < 2; ++input) {
                if (calc->m_inputs[size_t(input)].sourceKind == SOURCE_KEYBOARD) {
                    f.partName = QStringLiteral("source%1").arg(input);
                    m_fields.push_back(f);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // A stable sort keeps list order among equal entry indexes, so an element stays ahead of a
    // variable with the same index.
    std::stable_sort(m_fields.begin(), m_fields.end(),
                     [](const CDataEntryField& a, const CDataEntryField& b) {
                         return a.entryIndex < b.entryIndex;
                     });

    // The gap g is half a line, rounded up: h = 15 gives g = 8. Rows start at 8, each one 8 below
    // the previous bottom, and the extent ends 16 below the last row. With no rows the extent is 0
    // wide and 2g high.
    const int h = std::max(QFontMetrics(m_controlFont).height(), 1);
    const int g = (h + 1) / 2;
    int top = g;
    int width = 0;
    for (int i = 0; i < RowCount(); ++i) {
        // The row starts as a zero-height rect at its top; the grow calls in CreateControls widen
        // it to cover its controls.
        m_fields[size_t(i)].rect = CRect(0, top, 0, top);
        CreateControls(i);
        const CRect& r = m_fields[size_t(i)].rect;
        width = std::max(width, r.right);
        top = r.bottom + g;
    }
    const int bottom = m_fields.empty() ? 0 : m_fields.back().rect.bottom;
    m_extent = QSize(width, bottom + 2 * g);
    setMinimumSize(m_extent);
    resize(m_extent);
    updateGeometry();
}

// Sizes are measured in space widths w and line heights h. Labels span 2w to 52w and controls 53w
// to 118w. With h = 16, q = 4, e1 = 24 (a line edit or combo) and e2 = 40 (a multi-line edit).
void CDataCtrl::CreateControls(int row)
{
    CDataEntryField& f = m_fields[size_t(row)];
    const QFontMetrics metrics(m_controlFont);
    const int w = std::max(metrics.horizontalAdvance(QLatin1Char(' ')), 1);
    const int h = std::max(metrics.height(), 1);
    const int q = RoundHalfUp(h / 4.0);
    const int e1 = RoundHalfUp(1.5 * h);
    const int e2 = RoundHalfUp(2.5 * h);
    const int top = f.rect.top;
    // Extends the row's rect to the control's right and bottom edges, so BuildRows can place the
    // next row below it.
    const auto grow = [&f](QWidget* c) {
        const QRect g = c->geometry();
        f.rect.right = std::max(f.rect.right, g.x() + g.width());
        f.rect.bottom = std::max(f.rect.bottom, g.y() + g.height());
    };
    // y is relative to the row's top. Each control is named for eventFilter, and this widget
    // watches its focus events.
    const auto place = [this, top](QWidget* c, int id, int left, int y, int right, int bottom) {
        c->setObjectName(QStringLiteral("id%1").arg(id));
        c->setGeometry(left, top + y, right - left, bottom - y);
        c->installEventFilter(this);
        c->show();
    };

    QString prompt = PromptOf(f);
    // A row whose prompt is empty is still told apart: by its owner's name.
    if (prompt.trimmed().isEmpty())
        prompt = NameOf(f);
    f.label = new QLabel(prompt, this);
    f.label->setFont(m_labelFont);
    f.label->setWordWrap(false);
    // The label is as many lines tall as the prompt has: a prompt with one line break gets 2h.
    const int lines = int(prompt.count(QLatin1Char('\n'))) + 1;
    place(f.label, kLabelBase + row, 2 * w, q, 52 * w, q + lines * h);
    // Labels take no part in focus handling, and their base 1000 also lies outside the range
    // eventFilter accepts.
    f.label->removeEventFilter(this);
    grow(f.label);

    CElement* element = f.Element();
    const int type = element ? element->GetTypeCode() : -1;
    // Symbol rows list single characters in the symbol font. Option lists show their options.
    // Either way the combo is at least e1 tall, or taller if its size hint asks for more.
    if (f.kind == TYPE_SYMBOL || f.kind == VARIABLE_OPTION_LIST) {
        f.combo = new QComboBox(this);
        f.combo->setFont(m_controlFont);
        if (f.kind == TYPE_SYMBOL) {
            f.combo->setFont(m_symbolFont);
            for (int code = kFirstSymbolCode; code <= kLastSymbolCode; ++code)
                f.combo->addItem(QString(QChar(code)));
        } else {
            f.combo->addItems(static_cast<COptionList*>(f.Variable())->FillOptionCombo());
        }
        f.combo->setMaxVisibleItems(8);
        place(f.combo, kComboBase + row, 53 * w, 0, 118 * w,
              std::max(e1, f.combo->sizeHint().height()));
        grow(f.combo);
        // ShowText and LoadValues block this signal while filling, and OnComboChosen also ignores
        // it during loading.
        connect(f.combo, &QComboBox::currentIndexChanged, this,
                [this, row] { OnComboChosen(row); });
    } else if (element && TakesManyLines(element)) {
        f.textEdit = new QPlainTextEdit(this);
        f.textEdit->setFont(m_controlFont);
        // Tab moves on to the next control instead of inserting a tab character into the text.
        f.textEdit->setTabChangesFocus(true);
        place(f.textEdit, kEditBase + row, 53 * w, 0, 113 * w, e2);
        grow(f.textEdit);
        connect(f.textEdit, &QPlainTextEdit::textChanged, this, [this, row] { OnEdited(row); });
        f.more = new QPushButton(QStringLiteral(">"), this);
        place(f.more, kMoreBase + row, 113 * w + 1, 0, 118 * w + 1, 5 * w);
        grow(f.more);
        connect(f.more, &QPushButton::clicked, this, [this, row] { OnMore(row); });
    } else {
        f.edit = new QLineEdit(this);
        f.edit->setFont(m_controlFont);
        place(f.edit, kEditBase + row, 53 * w, 0, 118 * w, e1);
        grow(f.edit);
        // textEdited fires only for typing, not for setText, so values shown by ShowText are not
        // delivered back.
        connect(f.edit, &QLineEdit::textEdited, this, [this, row] { OnEdited(row); });
    }
    // Pictures not read from a database get Select and Clear buttons e1 below the field. Each
    // button is half of 65w wide: with w = 5 that is 162, so Select spans 265 to 427 and Clear 428
    // to 590.
    if (type == TYPE_PICTURE && element->m_dataSource != SOURCE_DATABASE) {
        const int half = 65 * w / 2;
        f.button1 = new QPushButton(tr("Select..."), this);
        place(f.button1, kSelectBase + row, 53 * w, e1, 53 * w + half, 2 * e1);
        grow(f.button1);
        connect(f.button1, &QPushButton::clicked, this, [this, row] { OnSelectPicture(row); });
        f.button2 = new QPushButton(tr("Clear"), this);
        place(f.button2, kClearBase + row, 118 * w - half, e1, 118 * w, 2 * e1);
        grow(f.button2);
        connect(f.button2, &QPushButton::clicked, this, [this, row] { OnClearPicture(row); });
    }
    // Picture names change only through the buttons, and read-only database values not at all, so
    // their editors start disabled.
    if (element && (type == TYPE_PICTURE ||
                    (element->m_dataSource == SOURCE_DATABASE && element->m_dbReadOnly))) {
        if (f.edit) {
            f.edit->setReadOnly(true);
            f.edit->setEnabled(false);
        }
        if (f.textEdit) {
            f.textEdit->setReadOnly(true);
            f.textEdit->setEnabled(false);
        }
    }
    // Each edit restarts this single-shot timer, so dependents refresh only once typing pauses for
    // kRefreshMs. Its name starts with "timer", not "id", so eventFilter never decodes it as a
    // control.
    f.timer = new QTimer(this);
    f.timer->setSingleShot(true);
    f.timer->setInterval(kRefreshMs);
    f.timer->setObjectName(QStringLiteral("timer%1").arg(kEditBase + row));
    connect(f.timer, &QTimer::timeout, this, [this, row] { OnRowTimer(row); });
}

// An empty partName matches any part. For a variable with two rows it returns whichever comes
// first in entry order; it returns -1 when no row matches.
int CDataCtrl::FindRow(const CObject* owner, const QString& partName) const
{
    for (int i = 0; i < RowCount(); ++i) {
        const CDataEntryField& f = m_fields[size_t(i)];
        if (f.owner == owner && (partName.isEmpty() || f.partName == partName))
            return i;
    }
    return -1;
}

QSize CDataCtrl::sizeHint() const
{
    return m_extent;
}

// --- values --------------------------------------------------------------------

void CDataCtrl::ShowText(int row, const QString& text)
{
    CDataEntryField& f = m_fields[size_t(row)];
    if (f.edit) {
        const QSignalBlocker blocker(f.edit);
        f.edit->setText(text);
        f.edit->setCursorPosition(0);
    } else if (f.textEdit) {
        const QSignalBlocker blocker(f.textEdit);
        f.textEdit->setPlainText(NormalizeLineBreaks(text));
    } else if (f.combo) {
        const QSignalBlocker blocker(f.combo);
        f.combo->setCurrentIndex(text.isEmpty() ? -1 : f.combo->findText(text));
    }
}

QString CDataCtrl::RowText(int row) const
{
    const CDataEntryField& f = m_fields[size_t(row)];
    if (f.edit)
        return f.edit->text();
    // Line breaks are normalized the same way ShowText stores them.
    if (f.textEdit)
        return NormalizeLineBreaks(f.textEdit->toPlainText());
    if (f.combo)
        return f.combo->currentText();
    return QString();
}

// Buttons and combos simply follow enabled. The editors of picture rows and read-only database
// rows stay disabled even when the row is enabled.
void CDataCtrl::EnableRow(int row, bool enabled)
{
    CDataEntryField& f = m_fields[size_t(row)];
    CElement* element = f.Element();
    const bool readOnly =
        element && (element->GetTypeCode() == TYPE_PICTURE ||
                    (element->m_dataSource == SOURCE_DATABASE && element->m_dbReadOnly));
    for (QWidget* w : std::initializer_list<QWidget*>{f.button1, f.button2, f.more, f.combo}) {
        if (w)
            w->setEnabled(enabled);
    }
    if (f.edit)
        f.edit->setEnabled(enabled && !readOnly);
    if (f.textEdit)
        f.textEdit->setEnabled(enabled && !readOnly);
    if (f.more && readOnly)
        f.more->setEnabled(enabled); // shows the text, read-only
}

// m_loading stops OnEdited and OnComboChosen from delivering what is filled in. Every row ends
// enabled, and the focus then goes to the first usable field.
void CDataCtrl::LoadValues()
{
    m_loading = true;
    CDataLinkSeam* link = App().dataLink;
    for (int i = 0; i < RowCount(); ++i) {
        CDataEntryField& f = m_fields[size_t(i)];
        if (CElement* element = f.Element()) {
            ShowText(i, ElementValue(element));
        } else if (f.kind == VARIABLE_OPTION_LIST) {
            CVariable* variable = f.Variable();
            // With a data store linked that holds records, an option list takes the field named
            // after the variable and passes it to the map as a database value. Otherwise the first
            // option is only shown, not delivered.
            if (link && link->GetLinkKind() == 1 && link->GetStoreRecordCount() > 0) {
                const QString value = link->GetFieldValue(variable->m_name);
                TheDataSourceMap().SetSourceValue(variable, value, SOURCE_DATABASE, QString(),
                                                  TRUE);
                ShowText(i, value);
            } else if (f.combo) {
                const QSignalBlocker blocker(f.combo);
                f.combo->setCurrentIndex(f.combo->count() > 0 ? 0 : -1);
            }
        } else if (f.kind == VARIABLE_DATE_TIME) {
            ShowText(i, f.Variable()->GetStoredData(FALSE));
        } else {
            // Incrementing and price-calculation parts start empty.
            ShowText(i, QString());
        }
        EnableRow(i, true);
    }
    m_loading = false;
    SetFocusToFirstField();
}

// Does nothing with no link, or with link kind -1. An external database refreshes only
// database-fed element rows. ShowText blocks signals, so m_loading is not needed here.
void CDataCtrl::LoadRecord()
{
    CDataLinkSeam* link = App().dataLink;
    if (!link || link->GetLinkKind() == -1)
        return;
    // A data store keeps the typed values too: its record fills the
    // keyboard rows as well.
    const bool store = link->GetLinkKind() == 1;
    for (int i = 0; i < RowCount(); ++i) {
        CDataEntryField& f = m_fields[size_t(i)];
        if (CElement* element = f.Element()) {
            if (element->m_dataSource == SOURCE_DATABASE || store)
                ShowText(i, ElementValue(element));
        } else if (store && f.kind == VARIABLE_OPTION_LIST) {
            ShowText(i, link->GetFieldValue(f.Variable()->m_name));
        } else if (f.kind == VARIABLE_DATE_TIME && f.Variable()->IsDatabaseSourced()) {
            ShowText(i, link->GetFieldValue(f.Variable()->GetSourceFieldName()));
        }
    }
}

// Only keyboard elements marked must-enter are emptied. Dropping their pending edit keeps the
// timer from refreshing with the old text. Afterwards every row is enabled or disabled as the map
// says.
void CDataCtrl::ResetFields()
{
    m_loading = true;
    CDataSourceMap& map = TheDataSourceMap();
    for (int i = 0; i < RowCount(); ++i) {
        CDataEntryField& f = m_fields[size_t(i)];
        CElement* element = f.Element();
        if (element && element->m_dataSource == SOURCE_KEYBOARD && element->m_mustEnterData) {
            f.timer->stop();
            f.pending = false;
            ShowText(i, QString());
            element->SetDataText(QString(), -1, QString(), TRUE);
            // What the emptied field feeds is emptied with it.
            map.PropagateElement(element);
        }
    }
    for (int i = 0; i < RowCount(); ++i)
        EnableRow(i, map.IsEntryEnabled(m_fields[size_t(i)].owner) != FALSE);
    m_loading = false;
    emit valuesChanged();
}

void CDataCtrl::SetFocusToFirstField()
{
    for (int i = 0; i < RowCount(); ++i) {
        CDataEntryField& f = m_fields[size_t(i)];
        // A picture row's Select button is preferred to its disabled edit. Rows whose chosen
        // control is disabled, such as read-only database text, are skipped.
        QWidget* target = f.button1 ? static_cast<QWidget*>(f.button1)
                          : f.combo ? static_cast<QWidget*>(f.combo)
                          : f.edit  ? static_cast<QWidget*>(f.edit)
                                    : static_cast<QWidget*>(f.textEdit);
        if (!target || !target->isEnabled())
            continue;
        target->setFocus(Qt::OtherFocusReason);
        // The text is selected so that typing replaces it.
        if (f.edit)
            f.edit->selectAll();
        else if (f.textEdit)
            f.textEdit->selectAll();
        EnsureVisible(i);
        return;
    }
}

// Refreshes without the pause, so a picture name that finds no file is reported now, as needed
// before printing.
void CDataCtrl::FlushPending()
{
    for (int i = 0; i < RowCount(); ++i) {
        if (m_fields[size_t(i)].pending)
            RefreshRow(i, false);
    }
}

// Only keyboard-fed text and arc text count. all takes every such row; otherwise only rows whose
// element forces a check.
bool CDataCtrl::IsSpellChecked(int row, bool all) const
{
    const CDataEntryField& f = m_fields[size_t(row)];
    const CElement* element = f.Element();
    if (!element || element->m_dataSource != SOURCE_KEYBOARD ||
        (f.kind != TYPE_TEXT && f.kind != TYPE_ARC_TEXT))
        return false;
    return all || element->IsSpellCheckForced();
}

BOOL CDataCtrl::CheckSpelling(bool all)
{
    // The checker is made ready only when a text is to be checked: a sign
    // that asks for no check prints without opening a dictionary.
    bool any = false;
    for (int i = 0; i < RowCount() && !any; ++i)
        any = IsSpellChecked(i, all);
    // If the checker cannot be prepared, this returns TRUE, as when nothing needs checking.
    if (!any || !PrepareSpellChecker(false))
        return TRUE;
    CSpellOCX& speller = CSpellOCX::Current();
    for (int i = 0; i < RowCount(); ++i) {
        if (!IsSpellChecked(i, all))
            continue;
        QString corrected;
        // Result 1 shows the corrected text and delivers it with a refresh. Result 2 returns FALSE
        // at once, leaving later rows unchecked. Any other result moves on to the next row.
        switch (speller.CheckText(RowText(i), corrected)) {
        case 1:
            ShowText(i, corrected);
            Deliver(i, corrected, TRUE);
            break;
        case 2:
            return FALSE;
        default:
            break;
        }
    }
    return TRUE;
}

// Uses the nearest QScrollArea ancestor. It asks for the row's middle with a vertical margin of
// half the row plus 2: a row from 8 to 32 centres on 20 with margin 14.
void CDataCtrl::EnsureVisible(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            const CRect& r = m_fields[size_t(row)].rect;
            area->ensureVisible(0, (r.top + r.bottom) / 2, 0, (r.bottom - r.top) / 2 + 2);
            return;
        }
    }
}

// --- handlers ----------------------------------------------------------------------

void CDataCtrl::Deliver(int row, const QString& value, BOOL refresh)
{
    CDataEntryField& f = m_fields[size_t(row)];
    TheDataSourceMap().SetSourceValue(f.owner, value, SOURCE_KEYBOARD, f.partName, refresh);
    emit valuesChanged();
}

// Three characters typed within the interval give three deliveries but only one refresh, when the
// timer fires.
void CDataCtrl::OnEdited(int row)
{
    if (m_loading)
        return;
    // Only what the user typed arrives here: the rows fill their edits with
    // their signals blocked.
    CDataEntryField& f = m_fields[size_t(row)];
    Deliver(row, RowText(row), FALSE);
    f.pending = true;
    f.timer->start();
}

void CDataCtrl::OnRowTimer(int row)
{
    RefreshRow(row, true);
}

// The timer is stopped first so a refresh already forced here is not repeated. After the timed
// refresh, the row stays pending if the pause held something back, so focus-out or FlushPending
// refreshes it again and the message appears then.
void CDataCtrl::RefreshRow(int row, bool paused)
{
    CDataEntryField& f = m_fields[size_t(row)];
    f.timer->stop();
    if (!f.pending)
        return;
    f.pending = false;
    if (paused) {
        // A picture name that finds no file is said once the field is left
        // (or the sign prints), never in the middle of the typing.
        CTypedNamePause pause;
        TheDataSourceMap().RefreshDependents(f.owner);
        f.pending = pause.HeldBack();
    } else {
        TheDataSourceMap().RefreshDependents(f.owner);
    }
    emit valuesChanged();
}

// A cleared combo (index -1) delivers nothing. A choice refreshes its dependents at once.
void CDataCtrl::OnComboChosen(int row)
{
    if (m_loading)
        return;
    CDataEntryField& f = m_fields[size_t(row)];
    if (f.combo->currentIndex() < 0)
        return;
    Deliver(row, f.combo->currentText(), TRUE);
}

void CDataCtrl::OnSelectPicture(int row)
{
    // An empty path means the choice was cancelled, and nothing changes.
    const QString path = CImageSelect::Choose(this);
    if (path.isEmpty())
        return;
    Deliver(row, path, TRUE);
    ShowText(row, path);
}

void CDataCtrl::OnClearPicture(int row)
{
    Deliver(row, QString(), TRUE);
    ShowText(row, QString());
}

// Read-only database rows open the dialog read-only and take nothing back. An accepted text
// replaces any pending typing and refreshes at once, so the stopped timer has nothing left to do.
void CDataCtrl::OnMore(int row)
{
    CDataEntryField& f = m_fields[size_t(row)];
    CElement* element = f.Element();
    CEditTextDlg dialog(this);
    dialog.m_text = ExpandLineBreaks(RowText(row));
    dialog.m_readOnly =
        element && element->m_dataSource == SOURCE_DATABASE && element->m_dbReadOnly;
    if (dialog.exec() != QDialog::Accepted || dialog.m_readOnly)
        return;
    const QString text = NormalizeLineBreaks(dialog.m_text);
    f.timer->stop();
    f.pending = false;
    ShowText(row, text);
    Deliver(row, text, TRUE);
}

// Highlights what this row feeds and scrolls the row into view.
void CDataCtrl::OnFocusIn(int row)
{
    TheDataSourceMap().HighlightDependents(m_fields[size_t(row)].owner, TRUE);
    EnsureVisible(row);
    emit valuesChanged();
}

// Removes the highlight and refreshes any pending typing at once, without the pause, so a missing
// picture name is reported now.
void CDataCtrl::OnFocusOut(int row, Qt::FocusReason reason)
{
    CDataEntryField& f = m_fields[size_t(row)];
    CDataSourceMap& map = TheDataSourceMap();
    map.HighlightDependents(f.owner, FALSE);
    if (f.pending) {
        f.timer->stop();
        f.pending = false;
        map.RefreshDependents(f.owner);
    }
    emit valuesChanged();
    // Left for another row or control (not for another window or a menu):
    // a value a calculation reads as a number must be one.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        RefuseNoNumber(row);
}

// Only single-line edits are checked. Element rows count only when keyboard-fed and read by a
// calculation as a number; variable rows count when their part is a number.
bool CDataCtrl::ReadAsNumber(int row) const
{
    const CDataEntryField& f = m_fields[size_t(row)];
    if (!f.edit)
        return false;
    if (const CElement* element = f.Element())
        return element->m_dataSource == SOURCE_KEYBOARD && CalculationReadsAsNumber(*element);
    const CVariable* variable = f.Variable();
    return variable && VariablePartIsNumber(*variable, f.partName);
}

// m_refusing blocks re-entry, since the message box takes the focus and causes another focus-out.
// Empty text passes. Text equal to the last refused text is not refused twice, so leaving again
// unchanged brings no second message.
void CDataCtrl::RefuseNoNumber(int row)
{
    if (m_refusing || m_loading || !ReadAsNumber(row))
        return;
    CDataEntryField& f = m_fields[size_t(row)];
    const QString typed = f.edit->text();
    if (typed.trimmed().isEmpty() || typed == f.refused)
        return;
    // The text passes when ReadTypedAmount finds an amount with whole set.
    if (const CTypedAmount amount = ReadTypedAmount(typed, CAmountReading::UserNumbers());
        amount.found && amount.whole)
        return;
    f.refused = typed;
    m_refusing = true;
    // The row is named by its label without a trailing colon, or by the element's name when the
    // label is empty. The example number is formatted in the user's locale.
    QString name = f.label ? f.label->text().trimmed() : QString();
    if (name.endsWith(u':'))
        name.chop(1);
    if (name.isEmpty())
        if (const CElement* element = f.Element())
            name = element->m_name;
    AppMessageBox(QObject::tr("\"%1\" is not a number. Type a number for %2, as %3.")
                      .arg(typed.simplified().left(40), name, QLocale().toString(0.742, 'f', 3)),
                  MB_OK | MB_ICONEXCLAMATION);
    m_refusing = false;
    // Back to the row, its text chosen to be typed again, once the focus
    // has settled where it was going.
    QTimer::singleShot(0, f.edit, [edit = f.edit] {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    });
}

// Only bases 2000 to 5000 count: edits, Select and Clear buttons, and combos. Labels and ">"
// buttons are excluded. "id4003" gives row 3, base 4000, the Clear button of row 3. The event is
// always passed on, never consumed.
bool CDataCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const QString name = watched->objectName();
        if (name.startsWith(QLatin1String("id"))) {
            const int id = name.mid(2).toInt();
            const int row = id % 1000;
            const int base = id - row;
            if (row < RowCount() && base >= kEditBase && base <= kComboBase) {
                if (event->type() == QEvent::FocusIn)
                    OnFocusIn(row);
                else
                    OnFocusOut(row, static_cast<QFocusEvent*>(event)->reason());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
