/*
 * Builds the property panes for three two-dimensional symbols (PDF417, Data Matrix and QR Code) on
 * the shared base CMatrixSymbolView. Each constructor calls BuildHead for the position block and,
 * outside GS1, the data row. It then adds its own "Format" group and wires its controls, calls
 * BuildTail, and calls Load when given an element. Format controls lead to ApplyParameters, which
 * uses BeginFormatEdit to check the typed X dimension and open an edit, copies the widgets into
 * the element, and closes the edit with EndEdit. While widgets are filled by code, the loading
 * flag is set, so that their change signals write nothing back.
 */
#include "MatrixSymbolViews.h"

#include "PaneControls.h"

#include "AppContext.h"
#include "DataMatrix.h"
#include "DataRulesBlock.h"
#include "EditTextDlg.h"
#include "ElementList.h"
#include "GS1DataBar.h"
#include "MessageBox.h"
#include "Printer.h"
#include "SymbolMatrix.h"
#include "TypedAmount.h"
#include "UccEanData.h"
#include "ValueBox.h"
#include "Variable.h"
#include "VariableList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <cmath>

using namespace PaneBuild;

QComboBox* CMatrixSymbolView::XDimensionBox(QWidget* parent)
{
    // Each constructor fills this list itself, either inline or in Load from the printer's
    // resolution.
    auto* combo = Named(new QComboBox(parent), 1126);
    MakeValueBox(combo);
    return combo;
}

QString CMatrixSymbolView::TwoDecimals(double value)
{
    return UserNumberText(value, 2);
}

namespace {

// Mils to stored hundredths of a mil (add a half and truncate).
DWORD Hundredths(double mils)
{
    // Worked examples: 12.99 mils gives 1299.5, which is stored as 1299, and 7.5 mils gives 750.5,
    // stored as 750; Load divides by 100 to show them again.
    return static_cast<DWORD>(mils * 100.0 + 0.5);
}

// The ECC codes of the Data Matrix types, in the list's order.
constexpr DWORD kEccCodes[] = {0, 3, 6, 8, 12, 26};
// Index of "ECC-200" in the type list and in kEccCodes, whose last entry is code 26.
constexpr int kEcc200 = 5;

int TypeIndexOf(DWORD eccCode)
{
    // Searches all six codes; a code that is not in the table falls back to the ECC 200 entry.
    for (int i = 0; i < 6; ++i) {
        if (kEccCodes[i] == eccCode)
            return i;
    }
    return kEcc200;
}

const QStringList& DataMatrixFormats()
{
    // The order fixes the stored m_format, which ApplyParameters writes as list index plus one;
    // while "Auto" sits at the top for ECC 200, Auto is stored as 1 and each name moves down by
    // one.
    static const QStringList formats = {QObject::tr("Numeric"),
                                        QObject::tr("Uppercase alphabetic"),
                                        QObject::tr("Uppercase alphabetic and punctuation"),
                                        QObject::tr("Uppercase alphanumeric"),
                                        QObject::tr("Full ASCII"),
                                        QObject::tr("Binary")};
    return formats;
}

} // namespace

// --- shared groups ----------------------------------------------------------------

CMatrixSymbolView::CMatrixSymbolView(CBarcode* barcode, int formId, const QString& title, bool gs1,
                                     QWidget* parent)
    : CBarcodePaneBase(barcode, formId, title, parent), m_gs1(gs1)
{
    // A change of data source reaches the rules' enabling.
    connect(this, &CElementView::elementEdited, this, [this] { ApplyEnabling(); });
}

QGridLayout* CMatrixSymbolView::AddGroup(const QString& title)
{
    // The grid is installed on the new group box, so callers reach the box through
    // grid->parentWidget() and use it as the parent of their controls.
    auto* box = new QGroupBox(title, Form()->parentWidget());
    auto* grid = new QGridLayout(box);
    Form()->addWidget(box);
    return grid;
}

void CMatrixSymbolView::BuildHead()
{
    // Every variant starts with the position block, so it sits above the data row and the format
    // group.
    m_position = new CSymbolPositionBlock(*this, Form()->parentWidget());
    Form()->addWidget(m_position);

    // GS1 variants get no data row; BuildTail gives them the GS1 source instead, so m_data and
    // m_editText stay null for them.
    if (m_gs1)
        return;
    QGridLayout* data = AddGroup(tr("Data"));
    m_data = Named(new QLineEdit(data->parentWidget()), 1049);
    m_editText = Named(new QPushButton(QStringLiteral(">"), data->parentWidget()), 1551);
    m_editText->setToolTip(tr("Edit Text"));
    // Wide enough for four ">" glyphs in the button's own font.
    m_editText->setFixedWidth(m_editText->fontMetrics().horizontalAdvance(u'>') * 4);
    data->addWidget(m_data, 0, 0);
    data->addWidget(m_editText, 0, 1);
    AddDataNote(data, 1, 2);
    connect(m_data, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Each keystroke becomes its own begin/end edit pair; when BeginEdit yields null, nothing
        // is written.
        if (CBarcode* b = BeginEdit(m_data)) {
            b->m_sampleData = text;
            EndEdit(b);
        }
    });
    connect(m_editText, &QPushButton::clicked, this, [this] { OnEditText(); });
}

void CMatrixSymbolView::BuildTail()
{
    // GS1 panes skip the data rules block and replace the source block with BuildGS1Source;
    // m_rules therefore stays null, which ApplyEnabling checks.
    if (m_gs1) {
        AddNameBlock();
        AddPrintOptions(false);
        BuildGS1Source();
        Form()->addStretch(1);
        return;
    }
    m_rules = new CDataRulesBlock(false, CDataRulesBlock::LENGTH_KEYBOARD, Edits(),
                                  Form()->parentWidget());
    Form()->addWidget(m_rules);

    AddNameBlock();
    AddPrintOptions(false);
    // The qualified call runs CElementView's own AddSourceBlock, bypassing any override in the
    // classes between.
    CElementView::AddSourceBlock(true);
    Form()->addStretch(1);
}

void CMatrixSymbolView::LoadShared(CBarcode* b)
{
    LoadCommonBlocks(b, NativeFor(b));
    m_position->Bind(b);
    // m_human is set only by BuildHumanReadable, so it may be null here.
    if (m_human)
        m_human->Bind(b);
    // Returns before m_data and m_rules are touched, because GS1 panes never create them.
    if (m_gs1) {
        m_gs1Name->setText(b->m_sourceName);
        return;
    }
    m_data->setText(b->m_sampleData);
    m_rules->Bind(b);
    ShowDataNote();
}

// Re-reads what can change outside the pane: the position block and the data note.
void CMatrixSymbolView::UpdateFromElement()
{
    m_position->Refresh();
    ShowDataNote();
}

void CMatrixSymbolView::ApplyEnabling()
{
    auto* b = ElementAs<CBarcode>();
    if (!b)
        return;
    // Saves and restores the caller's loading flag, so enabling done inside Load leaves Load's
    // flag set, while enabling done after an edit still suppresses the signals that setEnabled may
    // trigger.
    const bool loading = IsLoading();
    SetLoading(true);
    if (m_rules)
        m_rules->ApplyEnabling();
    if (m_human)
        m_human->ApplyEnabling();
    ApplyFormatEnabling();
    SetLoading(loading);
}

// On return, mils holds the typed width only when it parses as a finite number above 0 and lies in
// range; otherwise it is empty and callers keep the stored width.
CBarcode* CMatrixSymbolView::BeginFormatEdit(const QComboBox* xDimension, QObject* control,
                                             std::optional<double>& mils)
{
    if (IsLoading())
        return nullptr;
    double value = 0;
    const QString text = xDimension->currentText().trimmed();
    // For example, "0" or text that is not a number skips this block, and the edit still opens
    // with mils left empty.
    if (PaneUnits::Parse(text, value) && std::isfinite(value) && value > 0) {
        // A number that parses but is out of range shows a message and returns null, so none of
        // the format controls are written either.
        if (value < CBarcodeStyle::kMinTypedMils || value > CBarcodeStyle::kMaxTypedMils) {
            AppMessageBox(tr("Please enter a number between %1 and %2.")
                              .arg(UserNumberText(CBarcodeStyle::kMinTypedMils),
                                   UserNumberText(CBarcodeStyle::kMaxTypedMils)),
                          MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        mils = value;
    }
    // Keys the edit on the control that actually emitted the signal; the given control is used
    // when there is no sender, as on a direct call.
    return BeginEdit(sender() ? sender() : control);
}

void CMatrixSymbolView::OnListedWidth(QComboBox* xDimension, int index,
                                      const std::function<void(CBarcode*, double)>& set)
{
    double mils = 0;
    // Parses the picked entry's text rather than the edit text; entries that do not parse, or that
    // are 0 or less, are ignored.
    if (!PaneUnits::Parse(xDimension->itemText(index), mils) || mils <= 0)
        return;
    if (CBarcode* b = BeginEdit(xDimension)) {
        set(b, mils);
        EndEdit(b);
    }
}

int CMatrixSymbolView::PrinterDpi()
{
    // A positive resolution override takes precedence over the printer.
    if (const int dpi = CBarcode::GetResolutionOverride(); dpi > 0)
        return dpi;
    CPrinter& printer = ThePrinter();
    printer.EnsurePrinter();
    const int dpi = printer.GetPixelsPerInchX();
    // Falls back to 600 when the printer reports no horizontal resolution.
    return dpi > 0 ? dpi : 600;
}

void CMatrixSymbolView::BuildHumanReadable()
{
    m_human = new CHumanReadableBlock(Edits(), Form()->parentWidget());
    Form()->addWidget(m_human);
}

void CMatrixSymbolView::OnEditText()
{
    // With no barcode element, no dialog is opened.
    if (!ElementAs<CBarcode>())
        return;
    CEditTextDlg dialog(this);
    dialog.m_text = m_data->text();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog runs before BeginEdit, so cancelling it leaves no edit behind.
    CBarcode* b = BeginEdit(m_editText);
    if (!b)
        return;
    // setText does not emit textEdited, so the per-keystroke handler is not triggered a second
    // time.
    m_data->setText(dialog.m_text);
    m_data->setFocus();
    b->m_sampleData = dialog.m_text;
    EndEdit(b);
}

// --- PDF417 -----------------------------------------------------------------------

CPDF417View::CPDF417View(CPDF417* pdf, QWidget* parent)
    : CMatrixSymbolView(pdf, kFormId, tr("PDF417"), false, parent)
{
    BuildHead();
    QGridLayout* format = AddGroup(tr("Format"));
    QWidget* box = format->parentWidget();

    m_percentMode = Named(new QRadioButton(tr("Percentage"), box), 1394);
    m_levelMode = Named(new QRadioButton(tr("Level"), box), 1397);
    // Two separate button groups in one box keep the error-correction pair and the size pair
    // exclusive independently of each other.
    auto* ecc = new QButtonGroup(box);
    ecc->addButton(m_percentMode);
    ecc->addButton(m_levelMode);
    // These spinner ranges match the clamps that Load applies to stored values.
    m_percent = Spin(box, 1395, 0, 100);
    m_level = Spin(box, 1398, 0, 8);
    format->addWidget(new QLabel(tr("Error Correction"), box), 0, 0, 1, 3);
    format->addWidget(m_percentMode, 1, 0);
    format->addWidget(m_percent, 1, 1);
    format->addWidget(m_levelMode, 2, 0);
    format->addWidget(m_level, 2, 1);

    m_xDimension = XDimensionBox(box);
    m_xDimension->addItems(
        {QStringLiteral("7.50"), QStringLiteral("12.99"), QStringLiteral("20.00")});
    AddRow(format, 3, tr("X Dimension"), m_xDimension);
    format->addWidget(new QLabel(tr("mil"), box), 3, 2);
    m_moduleAspect = Spin(box, 1400, 1, 20);
    AddRow(format, 4, tr("Module Aspect"), m_moduleAspect);
    format->addWidget(new QLabel(QStringLiteral(": 1"), box), 4, 2);

    m_aspectMode = Named(new QRadioButton(tr("Aspect Ratio (H:W)"), box), 1404);
    m_rowsMode = Named(new QRadioButton(tr("Rows x Columns"), box), 1407);
    auto* size = new QButtonGroup(box);
    size->addButton(m_aspectMode);
    size->addButton(m_rowsMode);
    m_aspectHeight = Spin(box, 1405, 1, 10);
    m_aspectWidth = Spin(box, 1406, 1, 10);
    auto* aspect = new QHBoxLayout;
    aspect->addWidget(m_aspectHeight);
    aspect->addWidget(new QLabel(QStringLiteral(":"), box));
    aspect->addWidget(m_aspectWidth);
    format->addWidget(m_aspectMode, 5, 0);
    format->addLayout(aspect, 5, 1, 1, 2);
    m_rows = Spin(box, 1408, 1, 90);
    m_columns = Spin(box, 1410, 1, 30);
    auto* grid = new QHBoxLayout;
    grid->addWidget(m_rows);
    grid->addWidget(new QLabel(QStringLiteral("x"), box));
    grid->addWidget(m_columns);
    format->addWidget(m_rowsMode, 6, 0);
    format->addLayout(grid, 6, 1, 1, 2);
    m_limits = Named(new QCheckBox(tr("Use As Limits"), box), 1412);
    format->addWidget(m_limits, 7, 1, 1, 2);
    m_truncated = Named(new QCheckBox(tr("Truncated"), box), 1402);
    m_binary = Named(new QCheckBox(tr("Binary/ASCII Plus"), box), 1403);
    format->addWidget(m_truncated, 8, 0);
    format->addWidget(m_binary, 8, 1, 1, 2);
    m_defaults = Named(new QPushButton(tr("Defaults"), box), 1413);
    format->addWidget(m_defaults, 9, 0);

    auto apply = [this] { ApplyParameters(); };
    for (QRadioButton* r : {m_percentMode, m_levelMode, m_aspectMode})
        connect(r, &QRadioButton::clicked, this, apply);
    connect(m_rowsMode, &QRadioButton::clicked, this, [this] {
        // Choosing rows x columns checks "Use As Limits" before applying, so the stored symbol
        // type becomes 2.
        m_limits->setChecked(true);
        ApplyParameters();
    });
    // valueChanged also fires on setValue from code; Load and OnDefaults set the loading flag
    // first, so BeginFormatEdit returns null then.
    for (QSpinBox* s :
         {m_percent, m_level, m_moduleAspect, m_aspectHeight, m_aspectWidth, m_rows, m_columns})
        connect(s, &QSpinBox::valueChanged, this, apply);
    for (QCheckBox* c : {m_limits, m_truncated, m_binary})
        connect(c, &QCheckBox::clicked, this, apply);
    // Only typed text applies; setEditText from code does not emit textEdited.
    connect(m_xDimension->lineEdit(), &QLineEdit::textEdited, this, apply);
    connect(m_xDimension, &QComboBox::activated, this, [this](int index) {
        OnListedWidth(m_xDimension, index, [](CBarcode* b, double mils) {
            static_cast<CPDF417*>(b)->m_xDimension = Hundredths(mils);
        });
    });
    connect(m_defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });

    BuildTail();
    if (pdf)
        Load(pdf);
    // Clears the loading state even when no element was given and Load was skipped.
    SetLoading(false);
}

void CPDF417View::Load(CPDF417* p)
{
    SetLoading(true);
    LoadShared(p);
    (p->m_symbolType == 0 ? m_aspectMode : m_rowsMode)->setChecked(true);
    m_limits->setChecked(p->m_symbolType == 2);
    (p->m_eccType != 0 ? m_levelMode : m_percentMode)->setChecked(true);
    // Stored values outside the spinners' ranges are clamped rather than rejected.
    m_percent->setValue(int(std::min<DWORD>(p->m_eccPercent, 100)));
    m_level->setValue(int(std::min<DWORD>(p->m_eccLevel, 8)));
    // For example, a stored 1299 is shown as "12.99" mils.
    m_xDimension->setEditText(TwoDecimals(p->m_xDimension / 100.0));
    m_moduleAspect->setValue(int(std::clamp<DWORD>(p->m_rowAspect, 1, 20)));
    // The ratio is packed as height*100+width, so 102 is shown as 1:2; a width of at most 10 keeps
    // the two parts apart.
    m_aspectHeight->setValue(int(std::clamp<DWORD>(p->m_aspectRatio / 100, 1, 10)));
    m_aspectWidth->setValue(int(std::clamp<DWORD>(p->m_aspectRatio % 100, 1, 10)));
    m_rows->setValue(int(std::clamp<DWORD>(p->m_rowCount, 1, 90)));
    m_columns->setValue(int(std::clamp<DWORD>(p->m_columnCount, 1, 30)));
    m_truncated->setChecked(p->m_truncate != 0);
    m_binary->setChecked(p->m_forceBinary != 0);
    UpdateFromElement();
    ApplyEnabling();
    SetLoading(false);
}

void CPDF417View::ApplyParameters()
{
    std::optional<double> mils;
    auto* p = dynamic_cast<CPDF417*>(BeginFormatEdit(m_xDimension, m_xDimension, mils));
    if (!p)
        return;
    // Inverse of Load's mapping: aspect mode gives 0, rows x columns with limits gives 2, and
    // without limits gives 1.
    p->m_symbolType = m_aspectMode->isChecked() ? 0 : m_limits->isChecked() ? 2 : 1;
    // For example, height 1 and width 2 give 102.
    p->m_aspectRatio = DWORD(m_aspectHeight->value() * 100 + m_aspectWidth->value());
    p->m_rowCount = DWORD(m_rows->value());
    p->m_columnCount = DWORD(m_columns->value());
    p->m_eccType = m_percentMode->isChecked() ? 0 : 1;
    p->m_eccPercent = DWORD(m_percent->value());
    p->m_eccLevel = DWORD(m_level->value());
    // A width that is no number, or none above 0, keeps the old one.
    if (mils)
        p->m_xDimension = Hundredths(*mils);
    p->m_rowAspect = DWORD(m_moduleAspect->value());
    p->m_truncate = m_truncated->isChecked() ? 1 : 0;
    p->m_forceBinary = m_binary->isChecked() ? 1 : 0;
    EndEdit(p);
    // Re-runs the enabling, since a mode radio may have been the control that changed.
    ApplyEnabling();
}

void CPDF417View::OnDefaults()
{
    if (!ElementAs<CPDF417>())
        return;
    // Under the loading flag, each setValue below writes nothing; the single ApplyParameters at
    // the end then stores every default in one edit.
    SetLoading(true);
    // ApplyParameters reads this text back through BeginFormatEdit, so the default width is stored
    // as 1299.
    m_xDimension->setEditText(QStringLiteral("12.99"));
    m_percent->setValue(10);
    m_level->setValue(3);
    m_moduleAspect->setValue(3);
    m_aspectHeight->setValue(1);
    m_aspectWidth->setValue(2);
    m_rows->setValue(90);
    m_columns->setValue(30);
    m_truncated->setChecked(false);
    m_binary->setChecked(false);
    m_aspectMode->setChecked(true);
    m_percentMode->setChecked(true);
    m_limits->setChecked(false);
    SetLoading(false);
    ApplyParameters();
}

void CPDF417View::ApplyFormatEnabling()
{
    const bool aspect = m_aspectMode->isChecked();
    // Aspect spinners are live only in aspect mode; rows, columns and limits only in rows x
    // columns mode.
    for (QWidget* w : std::initializer_list<QWidget*>{m_aspectHeight, m_aspectWidth})
        w->setEnabled(aspect);
    for (QWidget* w : std::initializer_list<QWidget*>{m_rows, m_columns, m_limits})
        w->setEnabled(!aspect);
    const bool percent = m_percentMode->isChecked();
    m_percent->setEnabled(percent);
    m_level->setEnabled(!percent);
}

// --- Data Matrix -------------------------------------------------------------------

CDataMatrixView::CDataMatrixView(CDataMatrix* matrix, QWidget* parent)
    : CDataMatrixView(matrix, kFormId, tr("Data Matrix"), false, parent)
{
}

// Shared by the plain pane and GS1 panes, which pass their own form id, title and gs1 flag.
CDataMatrixView::CDataMatrixView(CDataMatrix* matrix, int formId, const QString& title, bool gs1,
                                 QWidget* parent)
    : CMatrixSymbolView(matrix, formId, title, gs1, parent)
{
    BuildHead();
    QGridLayout* format = AddGroup(tr("Format"));
    QWidget* box = format->parentWidget();
    // The entries follow kEccCodes, so a list index maps straight to an ECC code.
    m_type =
        Combo(box, 1465,
              {QStringLiteral("ECC-000"), QStringLiteral("ECC-050"), QStringLiteral("ECC-080"),
               QStringLiteral("ECC-100"), QStringLiteral("ECC-140"), QStringLiteral("ECC-200")});
    AddRow(format, 0, tr("Type"), m_type);
    m_format = Combo(box, 1162, DataMatrixFormats());
    AddRow(format, 1, tr("Format"), m_format);
    // Stays empty until Load fills it through FillSizeList.
    m_size = Named(new QComboBox(box), 1466);
    AddRow(format, 2, tr("Size"), m_size);
    m_xDimension = XDimensionBox(box);
    AddRow(format, 3, tr("X Dimension"), m_xDimension);
    format->addWidget(new QLabel(tr("mil"), box), 3, 2);

    connect(m_type, &QComboBox::activated, this, [this](int index) { OnTypeChanged(index); });
    connect(m_format, &QComboBox::activated, this, [this] { ApplyParameters(); });
    connect(m_size, &QComboBox::activated, this, [this] { ApplyParameters(); });
    connect(m_xDimension->lineEdit(), &QLineEdit::textEdited, this, [this] { ApplyParameters(); });
    connect(m_xDimension, &QComboBox::activated, this, [this](int index) {
        OnListedWidth(m_xDimension, index, [](CBarcode* b, double mils) {
            static_cast<CDataMatrix*>(b)->m_xDimension = Hundredths(mils);
        });
    });

    BuildTail();
    if (matrix)
        Load(matrix);
    SetLoading(false);
}

void CDataMatrixView::FillSizeList(int)
{
    // Every type is made as ECC 200, so each offers the ECC 200 sizes.
    const bool loading = IsLoading();
    SetLoading(true);
    m_size->clear();
    // Each entry carries QPoint(rows, columns); "Auto" carries (0,0), which ApplyParameters stores
    // as 0 rows and 0 columns.
    m_size->addItem(tr("Auto (smallest)"), QVariant::fromValue(QPoint(0, 0)));
    for (const auto& [rows, columns] : CSymbolMatrix::DataMatrixSizes())
        m_size->addItem(QStringLiteral("%1 x %2").arg(rows).arg(columns),
                        QVariant::fromValue(QPoint(rows, columns)));
    SetLoading(loading);
}

void CDataMatrixView::Load(CDataMatrix* m)
{
    SetLoading(true);
    LoadShared(m);
    m_xDimension->setEditText(TwoDecimals(m->m_xDimension / 100.0));
    // A stored code missing from the table is shown as ECC-200.
    m_typeIndex = TypeIndexOf(m->m_eccType);
    m_type->setCurrentIndex(m_typeIndex);
    m_format->clear();
    m_format->addItems(DataMatrixFormats());
    // The format list is rebuilt on each load; for ECC 200 it gets "Auto" at the top and is
    // disabled.
    if (m_typeIndex == kEcc200) {
        m_format->insertItem(0, tr("Auto"));
        m_format->setCurrentIndex(0);
        m_format->setEnabled(false);
    } else {
        // Stored formats count from 1: 5 selects index 4, "Full ASCII", and values outside the
        // list are clamped to its ends.
        m_format->setCurrentIndex(std::clamp(int(m->m_format) - 1, 0, m_format->count() - 1));
        m_format->setEnabled(true);
    }
    FillSizeList(m_typeIndex);
    const int sized =
        m_size->findData(QVariant::fromValue(QPoint(int(m->m_rows), int(m->m_columns))));
    // findData returns -1 when the stored size is not listed, and max turns that into "Auto".
    m_size->setCurrentIndex(std::max(0, sized));

    // The nominal widths, each a whole number of the printer's dots.
    const int dpi = PrinterDpi();
    m_xDimension->clear();
    for (double nominal : {7.5, 12.99, 20.0, 30.0}) {
        // Worked example at 600 dpi: 12.99 mils is 7.794 dots, rounded to 8, which lists as 13.33
        // mils; 7.5 mils is 4.5 dots, rounded to 5, which lists as 8.33.
        const int dots = static_cast<int>(nominal / 1000.0 * dpi + 0.5);
        m_xDimension->addItem(TwoDecimals(double(dots) / dpi * 1000.0));
    }
    // clear() also empties the edit text, so the stored width is set again after the list is
    // rebuilt.
    m_xDimension->setEditText(TwoDecimals(m->m_xDimension / 100.0));
    UpdateFromElement();
    ApplyEnabling();
    SetLoading(false);
}

void CDataMatrixView::OnTypeChanged(int index)
{
    // Ignores a pick of the current type and any index outside the table.
    if (IsLoading() || index == m_typeIndex || index < 0 || index > kEcc200)
        return;
    const bool toEcc200 = index == kEcc200;
    const bool fromEcc200 = m_typeIndex == kEcc200;
    SetLoading(true);
    if (toEcc200) {
        m_format->insertItem(0, tr("Auto"));
        m_format->setCurrentIndex(0);
    } else if (fromEcc200) {
        m_format->removeItem(0);
        m_format->setCurrentIndex(4); // "Full ASCII"
    }
    // The format and size lists change only when the pick crosses to or from ECC 200; the size
    // then goes back to "Auto".
    if (toEcc200 || fromEcc200) {
        m_format->setEnabled(!toEcc200);
        FillSizeList(index);
        m_size->setCurrentIndex(0);
    }
    SetLoading(false);
    // The type is stored here, because ApplyParameters writes only format, size and width.
    m_typeIndex = index;
    if (auto* m = ElementAs<CDataMatrix>())
        m->m_eccType = kEccCodes[index];
    ApplyParameters();
}

void CDataMatrixView::ApplyParameters()
{
    std::optional<double> mils;
    auto* m = dynamic_cast<CDataMatrix*>(BeginFormatEdit(m_xDimension, m_type, mils));
    if (!m)
        return;
    // A list index of -1 is treated as 0, so the stored format is at least 1.
    m->m_format = DWORD(std::max(0, m_format->currentIndex()) + 1);
    const QPoint size = m_size->currentData().toPoint();
    m->m_rows = DWORD(std::max(0, size.x()));
    m->m_columns = DWORD(std::max(0, size.y()));
    if (mils)
        m->m_xDimension = Hundredths(*mils);
    EndEdit(m);
}

// --- QR Code -----------------------------------------------------------------------

CQRCodeView::CQRCodeView(CQRCode* qr, QWidget* parent)
    : CMatrixSymbolView(qr, kFormId, tr("QR Code"), false, parent)
{
    BuildHead();
    QGridLayout* format = AddGroup(tr("Format"));
    QWidget* box = format->parentWidget();
    // The list index is stored directly as the error-correction level.
    m_level = Combo(box, 1465, {tr("Low"), tr("Medium"), tr("Quartil"), tr("High")});
    AddRow(format, 0, tr("Error Correction :"), m_level);
    // "Default" takes index 0, so mask n sits at index n+1 and "Default" stands for a stored -1.
    QStringList masks{tr("Default")};
    for (int i = 0; i < 8; ++i)
        masks << QString::number(i);
    m_mask = Combo(box, 1162, masks);
    AddRow(format, 1, tr("Mask Pattern :"), m_mask);
    m_xDimension = XDimensionBox(box);
    AddRow(format, 2, tr("X Dimension :"), m_xDimension);
    format->addWidget(new QLabel(tr("mil"), box), 2, 2);

    connect(m_level, &QComboBox::activated, this, [this] { ApplyParameters(); });
    connect(m_mask, &QComboBox::activated, this, [this] { ApplyParameters(); });
    connect(m_xDimension->lineEdit(), &QLineEdit::textEdited, this, [this] { ApplyParameters(); });
    connect(m_xDimension, &QComboBox::activated, this, [this](int index) {
        OnListedWidth(m_xDimension, index, [](CBarcode* b, double mils) {
            // QR keeps the width in mils as a float, not in hundredths.
            static_cast<CQRCode*>(b)->m_moduleWidth = float(mils);
        });
    });

    BuildTail();
    if (qr)
        Load(qr);
    SetLoading(false);
}

void CQRCodeView::Load(CQRCode* q)
{
    SetLoading(true);
    LoadShared(q);
    m_level->setCurrentIndex(std::clamp(q->m_level, 0, 3));
    // A stored -1 selects "Default"; larger values are clamped to mask 7.
    m_mask->setCurrentIndex(std::clamp(q->m_mask + 1, 0, 8));
    const int dpi = PrinterDpi();
    m_xDimension->clear();
    // Seven nominal widths from 5 to 35 mils, each snapped to the printer's resolution, so a
    // picked entry is stored without snapping again.
    for (int nominal = 5; nominal <= 35; nominal += 5)
        m_xDimension->addItem(TwoDecimals(CQRCode::SnappedWidth(float(nominal), dpi)));
    m_xDimension->setEditText(TwoDecimals(q->m_moduleWidth));
    UpdateFromElement();
    ApplyEnabling();
    SetLoading(false);
}

void CQRCodeView::ApplyParameters()
{
    std::optional<double> mils;
    auto* q = dynamic_cast<CQRCode*>(BeginFormatEdit(m_xDimension, m_level, mils));
    if (!q)
        return;
    q->m_level = std::max(0, m_level->currentIndex());
    // Inverse of Load: "Default" at index 0 is stored as -1.
    q->m_mask = m_mask->currentIndex() - 1;
    if (mils) {
        q->m_moduleWidth = float(*mils);
        // Only a typed width is snapped here.
        q->SnapModuleWidth();
    }
    EndEdit(q);
}
