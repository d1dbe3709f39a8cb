/*
 * Stacks a sheet preview and an optional single-sign widget over the whole area of its parent,
 * showing one at a time. The parent's resizes are followed through an event filter. ShowChanges
 * throttles repaints of both views to at most one per 250 ms burst.
 */
#include "PrintStationWnd.h"

#include "AppContext.h"
#include "Paper.h"
#include "SheetPreviewWnd.h"
#include "SignData.h"

#include <QEvent>

CPrintStationWnd::CPrintStationWnd(QWidget* parent, QWidget* singleSign)
    : QWidget(parent), m_single(singleSign)
{
    setObjectName(QStringLiteral("id%1").arg(IDD));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    setPalette(p);
    m_sheet = new CSheetPreviewWnd(this);
    if (m_single)
        m_single->setParent(this);
    if (parent)
        parent->installEventFilter(this);
    // The first ShowChanges repaints at once. Calls while the timer runs only set the pending
    // flag, and each timeout repaints once and restarts the timer while changes keep coming.
    m_changesTimer.setSingleShot(true);
    m_changesTimer.setInterval(250);
    connect(&m_changesTimer, &QTimer::timeout, this, [this] {
        if (!m_changesPending)
            return;
        m_changesPending = false;
        RepaintPreviews();
        m_changesTimer.start();
    });

    const int viewMode = App().general.viewMode;
    const CPaperStock* stock = ThePaper().Current();
    const bool several = stock && stock->LabelsPerSheet() > 1;
    FitToParent();
    // A stored view mode of -1 shows the whole sheet only for stocks with more than one label; 1
    // shows the sheet, and any other value shows the single sign.
    SetSheetView(viewMode != -1 ? viewMode == 1 : several);
    show();
}

CPrintStationWnd::~CPrintStationWnd() = default;

void CPrintStationWnd::SetSheetView(bool wholeSheet)
{
    m_wholeSheet = wholeSheet;
    TheSignSettings().sheetPreview = wholeSheet ? 1 : 0; // kept with the sign
    m_sheet->setVisible(wholeSheet);
    if (m_single)
        m_single->setVisible(!wholeSheet);
}

void CPrintStationWnd::ShowChanges()
{
    if (m_changesTimer.isActive()) {
        m_changesPending = true;
        return;
    }
    RepaintPreviews();
    m_changesPending = false;
    m_changesTimer.start();
}

void CPrintStationWnd::RepaintPreviews()
{
    // Each preview is repainted itself: both cover the whole station, and
    // a window covered by its children repaints none of them.
    update();
    m_sheet->update();
    if (m_single)
        m_single->update();
}

void CPrintStationWnd::FitToParent()
{
    if (QWidget* parent = parentWidget())
        setGeometry(parent->rect());
    const QRect area = rect();
    m_sheet->setGeometry(area);
    if (m_single)
        m_single->setGeometry(area);
    // Reapplied so that visibility matches the current view after the geometry change.
    SetSheetView(m_wholeSheet);
}

void CPrintStationWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_sheet->setGeometry(rect());
    if (m_single)
        m_single->setGeometry(rect());
}

bool CPrintStationWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The base filter's result is returned, so the parent still gets its resize event.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
