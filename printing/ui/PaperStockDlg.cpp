/*
 * Lets the user pick a paper stock by category and name, plus a printer paper source, and shows
 * that stock's sizes, a size note and a picture. Every view is drawn from one working record,
 * m_work. Refresh rebuilds both lists from ThePaper() and selects m_work; OnCategory and OnStock
 * reload m_work from the list; UpdateButtons and UpdateTexts redraw from it. The m_filling flag
 * keeps list signals from replacing m_work while lists are rebuilt. New, Edit and Delete change
 * the stock store and then call Refresh, and accept records the chosen name and source text.
 */
#include "PaperStockDlg.h"

#include "AppContext.h"
#include "Helpers.h"
#include "MessageBox.h"
#include "Messages.h"
#include "PaperDesignDlg.h"
#include "Printer.h"
#include "ResourceIds.h"
#include "StockPicture.h"
#include "TypedAmount.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString IdName(int id)
{
    // Builds object names from resource numbers, e.g. 1019 gives "id1019".
    return QStringLiteral("id%1").arg(id);
}

// A length in tenths of a millimetre, in the display units.
QString FormatLength(int tmm)
{
    // Converts tenths of a millimetre to millimetres, e.g. 2100 gives 210.0. MmToInches converts
    // value in place, and inches get two decimals where millimetres get one.
    double value = tmm * 0.1;
    if (App().general.displayUnits == 1) {
        MmToInches(value);
        return UserNumberText(value, 2);
    }
    return UserNumberText(value, 1);
}

// Stock names in the order a reader expects: runs of digits by their value
// ("A4 2" before "A4 14"), the rest without regard to case.
bool NameBefore(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // i and j can drift apart, because a digit run is passed over as one unit and the two runs may
    // differ in length.
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            // Leading zeros do not count; then the longer run is the larger.
            qsizetype startA = i;
            qsizetype startB = j;
            // The startA + 1 < endA bound keeps at least one digit, so "000" compares as "0". For
            // example, "A4 007" against "A4 14" gives runs "7" and "14"; the lengths are 1 and 2,
            // so "A4 007" sorts first.
            while (startA + 1 < endA && a.at(startA) == u'0')
                ++startA;
            while (startB + 1 < endB && b.at(startB) == u'0')
                ++startB;
            const QStringView runA = QStringView(a).mid(startA, endA - startA);
            const QStringView runB = QStringView(b).mid(startB, endB - startB);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            // Equal-length runs without leading zeros compare by character the same way they
            // compare by value, e.g. "12" before "19".
            if (const int c = runA.compare(runB); c != 0)
                return c < 0;
            i = endA;
            j = endB;
            continue;
        }
        // Case folding makes "a4" and "A4" equal at this step, so only the final comparison
        // separates them.
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // When one name runs out, the one with fewer characters left comes first, so "A4" precedes "A4
    // Plus". Names equal up to leading zeros, such as "A4 07" and "A4 7", also reach the final
    // comparison.
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b; // names that differ only in case keep one order
}

QStringList StocksOf(const QString& category)
{
    QStringList names;
    ThePaper().FillStockList(names, category);
    // The stable sort keeps the store's order for names that compare equal under NameBefore.
    std::stable_sort(names.begin(), names.end(), NameBefore);
    return names;
}

} // namespace

// Returns TRUE only when the user accepts and SetStock takes the result. On cancel or a refused
// save, stock is left as the caller passed it.
BOOL DesignPaperStock(QWidget* parent, CPaperStock& stock, bool newStock)
{
    CPaperDesignDlg dlg(stock, newStock, parent);
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    if (!ThePaper().SetStock(dlg.Result()))
        return FALSE;
    stock = dlg.Result();
    return TRUE;
}

// Refresh runs before the signals are connected, so the initial fill calls none of the handlers.
CPaperStockDlg::CPaperStockDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(IdName(IDD));
    setWindowTitle(tr("Paper Stock"));
    const bool inches = App().general.displayUnits == 1;
    const QString unit = inches ? tr("inches") : tr("mm");

    auto* chooseBox = new QGroupBox(tr("Stock"), this);
    auto* choose = new QGridLayout(chooseBox);
    m_category = new QComboBox(chooseBox);
    m_category->setObjectName(IdName(IDC_CATEGORY));
    m_list = new QListWidget(chooseBox);
    m_list->setObjectName(IdName(IDC_STOCK_LIST));
    m_list->setMinimumWidth(220);
    m_source = new QComboBox(chooseBox);
    m_source->setObjectName(IdName(IDC_SOURCE));
    choose->addWidget(new QLabel(tr("Stock Category:"), chooseBox), 0, 0);
    choose->addWidget(m_category, 1, 0);
    choose->addWidget(new QLabel(tr("Stock Name:"), chooseBox), 2, 0);
    choose->addWidget(m_list, 3, 0);
    choose->addWidget(new QLabel(tr("Source:"), chooseBox), 4, 0);
    choose->addWidget(m_source, 5, 0);

    auto* newButton = new QPushButton(tr("New..."), this);
    newButton->setObjectName(IdName(IDC_NEW));
    m_edit = new QPushButton(tr("Edit..."), this);
    m_edit->setObjectName(IdName(IDC_EDIT));
    m_delete = new QPushButton(tr("Delete"), this);
    m_delete->setObjectName(IdName(IDC_DELETE));
    auto* printSetup = new QPushButton(tr("Print Setup..."), this);
    printSetup->setObjectName(IdName(IDC_PRINT_SETUP));
    // Print Setup is enabled only when a callback is set in CPaperDesignDlg::s_printSetup, and the
    // click handler checks it again before calling.
    printSetup->setEnabled(static_cast<bool>(CPaperDesignDlg::s_printSetup));

    auto* sizeBox = new QGroupBox(tr("Dimensions"), this);
    auto* sizes = new QGridLayout(sizeBox);
    // Adds a caption, a right-aligned value label and, when unitId is nonzero, a unit label. The
    // per-page count passes 0 because it has no unit.
    auto value = [&](int row, const QString& caption, int id, int unitId) {
        auto* label = new QLabel(sizeBox);
        label->setObjectName(IdName(id));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(60);
        sizes->addWidget(new QLabel(caption, sizeBox), row, 0);
        sizes->addWidget(label, row, 1);
        if (unitId) {
            auto* u = new QLabel(unit, sizeBox);
            u->setObjectName(IdName(unitId));
            sizes->addWidget(u, row, 2);
        }
        return label;
    };
    m_pageWidth = value(0, tr("Page Width:"), IDC_PAGE_WIDTH, 1019);
    m_pageHeight = value(1, tr("Page Height:"), IDC_PAGE_HEIGHT, 1020);
    m_signWidth = value(2, tr("Sign Width:"), IDC_SIGN_WIDTH, 1021);
    m_signHeight = value(3, tr("Sign Height:"), IDC_SIGN_HEIGHT, 1022);
    m_perPage = value(4, tr("Labels per Page:"), IDC_LABELS_PER_PAGE, 0);
    sizes->setColumnStretch(3, 1);

    m_picture = new CStockPicture(this);
    m_note = new QLabel(this);
    m_note->setObjectName(IdName(IDC_SIZE_NOTE));
    m_note->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("id1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("id2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPaperStockDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPaperStockDlg::reject);

    auto* stockButtons = new QHBoxLayout;
    stockButtons->addWidget(newButton);
    stockButtons->addWidget(m_edit);
    stockButtons->addWidget(m_delete);
    stockButtons->addStretch(1);
    stockButtons->addWidget(printSetup);
    auto* left = new QVBoxLayout;
    left->addWidget(chooseBox, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_picture, 1);
    right->addWidget(sizeBox);
    right->addWidget(m_note);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addLayout(stockButtons);
    outer->addWidget(buttons);
    resize(700, 560);

    // The printer's bins; the working record is the current stock.
    QStringList sources;
    // The returned index is applied only when it is in range; otherwise the combo keeps its
    // default selection.
    const int currentSource = ThePrinter().FillPaperSourceCombo(sources);
    m_source->addItems(sources);
    if (currentSource >= 0 && currentSource < sources.size())
        m_source->setCurrentIndex(currentSource);
    ThePaper().GetStock(QString(), m_work);
    Refresh();

    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { OnCategory(); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnStock(); });
    // A double-click goes through the overridden accept, so the selection is recorded there too.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(newButton, &QPushButton::clicked, this, [this] { OnNewOrEdit(true); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OnNewOrEdit(false); });
    connect(m_delete, &QPushButton::clicked, this, &CPaperStockDlg::OnDelete);
    connect(printSetup, &QPushButton::clicked, this, [this] {
        if (CPaperDesignDlg::s_printSetup)
            CPaperDesignDlg::s_printSetup(this);
    });
}

CPaperStockDlg::~CPaperStockDlg() = default;

void CPaperStockDlg::Refresh()
{
    // While m_filling is set, the signals from clear, addItems and setCurrent* return early in
    // OnCategory and OnStock, so m_work is not replaced by a row chosen only by the rebuild.
    m_filling = true;
    QStringList categories;
    ThePaper().FillCategoryCombo(categories);
    m_category->clear();
    m_category->addItems(categories);
    // indexOf gives -1 when m_work's category is missing, and the max clamps that to the first
    // category. With no categories at all, -1 selects nothing and currentText below is empty.
    const int category = std::max(0, static_cast<int>(categories.indexOf(m_work.category)));
    m_category->setCurrentIndex(categories.isEmpty() ? -1 : category);
    const QStringList names = StocksOf(m_category->currentText());
    m_list->clear();
    m_list->addItems(names);
    const int row = static_cast<int>(names.indexOf(m_work.name));
    // Selects m_work's row, falls back to the first row when the name is not in this category, and
    // selects none when the list is empty.
    m_list->setCurrentRow(row >= 0 ? row : (names.isEmpty() ? -1 : 0));
    // The fallback row's signal was ignored during the fill, so its stock is loaded here;
    // otherwise the texts would describe a stock that is not selected.
    if (row < 0 && !names.isEmpty())
        ThePaper().GetStock(names.first(), m_work);
    m_filling = false;
    UpdateButtons();
    UpdateTexts();
}

void CPaperStockDlg::OnCategory()
{
    if (m_filling)
        return;
    m_filling = true;
    const QStringList names = StocksOf(m_category->currentText());
    m_list->clear();
    m_list->addItems(names);
    // m_filling is cleared before setCurrentRow(0) so the row change reaches OnStock. When the
    // category is empty, m_work keeps the previous stock and Edit and Delete turn off because no
    // row is current.
    m_filling = false;
    if (!names.isEmpty()) {
        m_list->setCurrentRow(0); // loads it
    }
    UpdateButtons();
    UpdateTexts();
}

void CPaperStockDlg::OnStock()
{
    if (m_filling)
        return;
    if (QListWidgetItem* item = m_list->currentItem())
        ThePaper().GetStock(item->text(), m_work);
    UpdateButtons();
    UpdateTexts();
}

void CPaperStockDlg::UpdateButtons()
{
    // Edit and Delete are allowed only for a selected stock whose builtIn is 0.
    const bool userStock = m_list->currentItem() && m_work.builtIn == 0;
    m_edit->setEnabled(userStock);
    m_delete->setEnabled(userStock);
}

void CPaperStockDlg::UpdateTexts()
{
    m_pageWidth->setText(FormatLength(m_work.pageWidth));
    m_pageHeight->setText(FormatLength(m_work.pageHeight));
    m_signWidth->setText(FormatLength(m_work.labelWidth));
    m_signHeight->setText(FormatLength(m_work.labelHeight));
    m_perPage->setText(QString::number(m_work.LabelsPerSheet()));
    // Continuous stock excludes the left margin on both sides. For example, pageWidth 2159 and
    // leftMargin 50 give (2159 - 100) * 0.1 = 205.9 mm.
    const double noteWidth =
        (m_work.continuous ? m_work.pageWidth - 2 * m_work.leftMargin : m_work.pageWidth) * 0.1;
    m_note->setText(CPaperDesignDlg::SizeNote(noteWidth, m_work.pageHeight * 0.1));
    CStockPictureModel model = CStockPictureModel::FromStock(m_work);
    model.background =
        CStockPicture::LoadBackground(m_work.backgroundImage, m_work.backgroundOrientation);
    m_picture->SetModel(model);
}

void CPaperStockDlg::OnNewOrEdit(bool newStock)
{
    // The design dialog works on a copy, so m_work is unchanged if the user cancels or the save
    // fails.
    CPaperStock stock = m_work;
    if (!DesignPaperStock(this, stock, newStock))
        return;
    m_work = stock;
    // Refresh selects the saved stock's category and name in the rebuilt lists.
    Refresh();
}

void CPaperStockDlg::OnDelete()
{
    QListWidgetItem* item = m_list->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    const CPaperStock* current = ThePaper().Current();
    // The stock that ThePaper() reports as current cannot be deleted.
    if (current && current->name == name) {
        AppMessageBox(FormatStringId(IDS_PAPER_TYPE_IN_USE, {name}), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (AppMessageBox(FormatStringId(IDS_DELETE_PAPER_TYPE, {name}), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    ThePaper().DeleteStock(name);
    // m_work still describes the deleted stock, so it is reloaded before Refresh chooses a
    // selection from it.
    ThePaper().GetStock(QString(), m_work);
    Refresh();
}

void CPaperStockDlg::accept()
{
    QListWidgetItem* item = m_list->currentItem();
    // With no stock selected, OK does nothing and the dialog stays open.
    if (!item)
        return;
    m_selectedName = item->text();
    m_selectedSource = m_source->currentText();
    QDialog::accept();
}
