/*
 * Registers with the main frame one factory per element type that builds the element's property
 * pane. Each factory checks the element's dynamic type and returns null when it does not match. It
 * also installs frame hooks: red framing of a table's current cell, a settings pane for elements
 * without a pane of their own, reuse of a shown pane for another element, and rereading the shown
 * pane after canvas edits.
 */
#include "PaneParts.h"

#include "ArcText.h"
#include "ArcTextView.h"
#include "Barcode.h"
#include "BarcodeView.h"
#include "Box.h"
#include "DataMatrix.h"
#include "DesignView.h"
#include "GS1DataBar.h"
#include "ImageView.h"
#include "Line.h"
#include "MainFrame.h"
#include "MatrixSymbolViews.h"
#include "PriceField.h"
#include "PriceView.h"
#include "SettingsView.h"
#include "ShapeViews.h"
#include "Symbol.h"
#include "SymbolView.h"
#include "Table.h"
#include "TableView.h"
#include "Text.h"
#include "TextView.h"

void RegisterPanes()
{
    CMainFrame::RegisterPaneCreator(TYPE_LINE, [](CElement* element) -> QWidget* {
        auto* line = dynamic_cast<CLine*>(element);
        return line ? new CLineView(line) : nullptr;
    });
    // One creator serves both boxes and ellipses. An element of either type that is not a CBox
    // gets no pane.
    const PaneCreator box = [](CElement* element) -> QWidget* {
        auto* shape = dynamic_cast<CBox*>(element);
        return shape ? new CBoxView(shape) : nullptr;
    };
    CMainFrame::RegisterPaneCreator(TYPE_BOX, box);
    // The linear and postal barcodes share one pane; the two-dimensional
    // and GS1 symbols have panes of their own.
    CMainFrame::RegisterPaneCreator(TYPE_BARCODE, [](CElement* element) -> QWidget* {
        auto* barcode = dynamic_cast<CBarcode*>(element);
        if (!barcode)
            return nullptr;
        // Order matters: symbologies that CBarcodeView edits are taken first, then the
        // two-dimensional kinds by dynamic type. Within CDataMatrix the GS1 variant is told apart
        // by its symbology id, because it shares the class.
        if (CBarcodeView::EditsSymbology(barcode->GetSymbologyId()))
            return new CBarcodeView(barcode);
        if (auto* pdf = dynamic_cast<CPDF417*>(barcode))
            return new CPDF417View(pdf);
        if (auto* qr = dynamic_cast<CQRCode*>(barcode))
            return new CQRCodeView(qr);
        if (auto* matrix = dynamic_cast<CDataMatrix*>(barcode)) {
            if (barcode->GetSymbologyId() == SYM_GS1_DATAMATRIX)
                return new CGS1DMatrixView(matrix);
            return new CDataMatrixView(matrix);
        }
        if (auto* dataBar = dynamic_cast<CGS1DataBar*>(barcode))
            return new CGS1DataBarView(dataBar);
        // GS1-128 is matched by id alone, because it is a plain CBarcode.
        if (barcode->GetSymbologyId() == SYM_GS1_128)
            return new CUccEanView(barcode);
        // Any other barcode gets a generic element pane on the barcode form, captioned with its
        // symbology's name read as Latin-1.
        auto* pane = new CElementView(barcode, CBarcodeView::kFormId,
                                      QString::fromLatin1(barcode->Symbology().name));
        return pane;
    });
    CMainFrame::RegisterPaneCreator(TYPE_ELLIPSE, box);
    CMainFrame::RegisterPaneCreator(TYPE_PICTURE, [](CElement* element) -> QWidget* {
        auto* image = dynamic_cast<CImage*>(element);
        return image ? new CImageView(image) : nullptr;
    });
    CMainFrame::RegisterPaneCreator(TYPE_ARC_TEXT, [](CElement* element) -> QWidget* {
        auto* arc = dynamic_cast<CArcText*>(element);
        return arc ? new CArcTextView(arc) : nullptr;
    });
    CMainFrame::RegisterPaneCreator(TYPE_SYMBOL, [](CElement* element) -> QWidget* {
        auto* symbol = dynamic_cast<CSymbol*>(element);
        return symbol ? new CSymbolView(symbol) : nullptr;
    });
    CMainFrame::RegisterPaneCreator(TYPE_TEXT, [](CElement* element) -> QWidget* {
        auto* text = dynamic_cast<CText*>(element);
        return text ? new CTextView(text) : nullptr;
    });
    CMainFrame::RegisterPaneCreator(TYPE_PRICE, [](CElement* element) -> QWidget* {
        auto* price = dynamic_cast<CPriceField*>(element);
        return price ? new CPriceView(price) : nullptr;
    });
    CMainFrame::RegisterPaneCreator(TYPE_TABLE, [](CElement* element) -> QWidget* {
        auto* table = dynamic_cast<CTable*>(element);
        return table ? new CTableView(table) : nullptr;
    });
    // The cell whose pane is shown is framed in red in its table.
    FrameHooks().markTableCell = [](CElement* cell, bool current) {
        // A null cell, or a cell whose owner is not a table, is skipped. current is true when the
        // cell's pane appears and false when it leaves, and is passed on as a BOOL.
        if (auto* table = dynamic_cast<CTable*>(cell ? cell->m_ownerTable : nullptr))
            table->SetCellHighlight(CDesignView::Current(), cell, current ? TRUE : FALSE);
    };
    // An element without a pane of its own (an OLE object) and the pane the
    // frame starts with show the sign settings under the "Sign" captions.
    CMainFrame::SetSettingsPaneCreator(
        [](CElement*, bool signCaptions) -> QWidget* { return new CSettingsView(signCaptions); });
    // A pane shows another element of its kind when it can.
    CMainFrame::SetPaneReuser([](QWidget* pane, CElement* element, bool load) {
        auto* view = qobject_cast<CElementView*>(pane);
        // False when the pane is not a CElementView or when ShowOther declines the element.
        return view && view->ShowOther(element, load);
    });
    // After an edit on the canvas the shown pane reads its element again.
    CMainFrame::SetPaneRefresher([](QWidget* pane) {
        // Panes that are not CElementViews are not reread.
        if (auto* view = qobject_cast<CElementView*>(pane))
            view->UpdateFromElement();
    });
}
