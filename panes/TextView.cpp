/*
 * Builds the text element's pane as a tab strip of three pages, each handed the element while the
 * pane counts as loading, then sized and enabled once. Edits from the base's source block refresh
 * the rules' enabling and the first page's size and sample. The pages wrap their own edits in
 * BeginEdit and EndEdit.
 */
#include "TextView.h"

#include "TextViewPage1.h"
#include "TextViewPage2.h"
#include "TextViewPage3.h"

#include "Text.h"
#include "UndoHistory.h"

CTextView::CTextView(CText* text, QWidget* parent) : CElementView(text, kFormId, tr("Text"), parent)
{
    m_tabs = new CTab(Form()->parentWidget());
    Form()->addWidget(m_tabs);
    m_page1 = new CTextViewPage1(this, m_tabs);
    m_page2 = new CTextViewPage2(this, m_tabs);
    m_page3 = new CTextViewPage3(this, m_tabs);
    m_tabs->AddPage(m_page1, tr("Text"));
    m_tabs->AddPage(m_page2, tr("Formatting"));
    m_tabs->AddPage(m_page3, tr("Effects"));
    // The source block (of the base) changes the kind of data: the rules
    // follow.
    connect(this, &CElementView::elementEdited, this, [this] {
        // Skipped while loading, since the constructor runs the same refreshes itself once the
        // pages are filled.
        if (!IsLoading()) {
            m_page2->ApplyRulesEnabling();
            m_page1->RefreshSize();
            m_page1->ShowStampSample();
        }
    });
    if (text) {
        SetLoading(true);
        m_page1->SetElement(text);
        m_page2->SetElement(text);
        m_page3->SetElement(text);
        UpdateFromElement();
        m_page2->ApplyRulesEnabling();
        m_page1->RefreshSize();
    }
    // Cleared on both paths, so from here on a control's change counts as the user's edit.
    SetLoading(false);
}

CTextView::~CTextView() = default;

void CTextView::UpdateFromElement()
{
    m_page1->RefreshGeometry();
    m_page2->RefreshGeometry();
}

CText* CTextView::BeginEdit(QObject* control)
{
    if (!ElementAs<CText>())
        return nullptr;
    // A null from the base passes through, so every caller tests the result before writing.
    return static_cast<CText*>(BeginUndoStep(control));
}

void CTextView::EndEdit(CText* t)
{
    ElementEdited(t);
    // Its rectangle keeps the handles round it: the next edit repaints
    // them where they were.
    t->UpdateRects(PaneBuild::View());
}
