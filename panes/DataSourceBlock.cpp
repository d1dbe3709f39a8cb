/*
 * Builds and runs the "Source" block, which sets where an element's print data comes from: the
 * kind, the name of the variable, field, script or element it reads, the prompt, and the entry
 * flags. Bind loads the element's settings with binding on, and each handler then gets the element
 * through Editable. OnType checks and applies a new kind; if a check fails or the user cancels, it
 * puts the combo back to the last applied kind. While OnType or OnNew runs, m_changing makes
 * nested handlers such as OnName join the same edit. Changes to the source update the data path
 * map when the application has one, and a macro variable that no element or script still uses is
 * removed from the list.
 */
#include "DataSourceBlock.h"

#include "AppContext.h"
#include "DataSourceMap.h"
#include "DatabaseLink.h"
#include "ElementList.h"
#include "MacroScript.h"
#include "MessageBox.h"
#include "Messages.h"
#include "ResourceIds.h"
#include "ScriptPage.h"
#include "ScriptStore.h"
#include "Strings.h"
#include "Variable.h"
#include "VariableList.h"
#include "WindowInUse.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <optional>

using namespace PaneBuild;

CDataSourceBlock::CDataSourceBlock(bool withCombination, Edits edits,
                                   std::function<bool()> linkDatabase, QWidget* parent)
    : CPaneBlock(tr("Source"), std::move(edits), parent), m_linkDatabase(std::move(linkDatabase))
{
    auto* grid = new QGridLayout(this);
    m_type = Named(new QComboBox(this), 1000);
    struct Kind
    {
        int stringId;
        int kind;
    };
    // Each combo item carries its source kind as item data. Because the combination entry can be
    // left out, rows do not line up with kinds, so the block looks up items by data, never by row.
    const Kind kinds[] = {{IDS_SOURCE_FIXED, SOURCE_FIXED},
                          {IDS_SOURCE_KEYBOARD, SOURCE_KEYBOARD},
                          {IDS_SOURCE_DATABASE, SOURCE_DATABASE},
                          {IDS_SOURCE_OPTION_LIST, SOURCE_OPTION_LIST},
                          {IDS_SOURCE_INCREMENTING_NUMBER, SOURCE_INCREMENTING},
                          {IDS_SOURCE_DATE_TIME_STAMP, SOURCE_DATE_TIME},
                          {IDS_SOURCE_PRICE_CALCULATION, SOURCE_PRICE_CALC},
                          {IDS_SOURCE_COMBINATION, SOURCE_COMBINATION},
                          {IDS_SOURCE_MACRO_SCRIPT, SOURCE_MACRO},
                          {IDS_SOURCE_ANOTHER_ELEMENT, SOURCE_ELEMENT}};
    for (const Kind& k : kinds) {
        if (k.kind == SOURCE_COMBINATION && !withCombination)
            continue;
        m_type->addItem(LoadStringId(k.stringId), k.kind);
    }
    AddRow(grid, 0, tr("Type"), m_type);
    m_name = Named(new QComboBox(this), 1001);
    m_nameLabel = AddRow(grid, 1, LoadStringId(IDS_LABEL_NAME), m_name, 1132);
    auto* buttons = new QHBoxLayout;
    m_readOnly = Named(new QCheckBox(tr("Read Only"), this), 1091);
    m_edit = Named(new QPushButton(tr("Edit..."), this), 1004);
    m_create = Named(new QPushButton(tr("New..."), this), 1137);
    buttons->addWidget(m_readOnly);
    buttons->addStretch(1);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_create);
    grid->addLayout(buttons, 2, 1);
    m_prompt = Named(new QLineEdit(this), 1072);
    m_promptLabel = AddRow(grid, 3, tr("Prompt"), m_prompt, 1254);
    m_startOnly = Named(new QCheckBox(tr("Data required only at start of batch"), this), 1259);
    m_mustEnter = Named(new QCheckBox(tr("Data must be entered when required"), this), 1263);
    m_useSample = Named(new QCheckBox(tr("Use the sample as the initial print data"), this), 1265);
    grid->addWidget(m_startOnly, 4, 0, 1, 3);
    grid->addWidget(m_mustEnter, 5, 0, 1, 3);
    grid->addWidget(m_useSample, 6, 0, 1, 3);

    connect(m_type, &QComboBox::activated, this, &CDataSourceBlock::OnType);
    connect(m_name, &QComboBox::activated, this, &CDataSourceBlock::OnName);
    // The prompt is typed straight into the element; the sign is only marked modified, and no
    // edited signal is sent.
    connect(m_prompt, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (CElement* element = Editable(m_prompt)) {
            element->m_prompt = text;
            MarkModified();
        }
    });
    for (QCheckBox* check : {m_startOnly, m_mustEnter, m_useSample, m_readOnly})
        connect(check, &QCheckBox::clicked, this, [this, check] { OnChecks(check); });
    connect(m_edit, &QPushButton::clicked, this, &CDataSourceBlock::OnEdit);
    connect(m_create, &QPushButton::clicked, this, &CDataSourceBlock::OnNew);
}

void CDataSourceBlock::Bind(CElement* element)
{
    SetBound(element);
    // With no element bound, the controls keep what they last showed.
    if (!element)
        return;
    // While Load fills the controls, Editable returns null, so nothing it sets writes back to the
    // element.
    SetBinding(true);
    Load(element);
    SetBinding(false);
}

CElement* CDataSourceBlock::Editable(QObject* control) const
{
    // Null while binding or with nothing bound, and every handler returns on null.
    if (IsBinding() || !Bound())
        return nullptr;
    const Edits& edits = PaneEdits();
    // What a change runs besides is part of that change: its step has begun.
    if (m_changing)
        return Bound();
    // Outside a change, edits.begin (when set) opens the edit for the control; without it, the
    // bound element is edited directly.
    return edits.begin ? edits.begin(control) : Bound();
}

void CDataSourceBlock::SelectKind(int kind)
{
    const int index = m_type->findData(kind);
    // A kind with no item gives index −1, which leaves the combo showing nothing.
    m_type->setCurrentIndex(index);
}

void CDataSourceBlock::FillNames(int kind, CElement* element, bool keepUnknownField)
{
    m_name->clear();
    if (kind == SOURCE_MACRO) {
        // A macro source names a script of the store.
        FillScriptCombo(TheScriptStore(), m_name, element->m_sourceName);
        const int exact = m_name->findText(element->m_sourceName);
        if (exact >= 0)
            m_name->setCurrentIndex(exact);
        return;
    }
    if (kind == SOURCE_DATABASE) {
        // The fields of the linked table or view in their own order, the
        // element's field selected, else the first. A field the source no
        // longer has stays in the list as it is, so the pane never shows
        // another field than the one the element reads.
        CDatabaseLink& link = TheDatabaseLink();
        const QStringList fields =
            link.GetLinkKind() == 0 && link.IsConnected() ? link.FieldNames() : QStringList();
        m_name->addItems(fields);
        int at = -1;
        // Example: fields {"Code", "Price"} with the element reading "price" selects row 1, since
        // the match ignores case.
        for (int i = 0; i < fields.size() && at < 0; ++i) {
            if (fields[i].compare(element->m_sourceName, Qt::CaseInsensitive) == 0)
                at = i;
        }
        // Continuing the example: an element reading "Weight" has "Weight" appended at row 2 and
        // selected when keepUnknownField is set; otherwise "Code" is selected, and an empty field
        // list selects nothing.
        if (at < 0 && keepUnknownField && !element->m_sourceName.isEmpty()) {
            m_name->addItem(element->m_sourceName);
            at = m_name->count() - 1;
        }
        m_name->setCurrentIndex(at >= 0 ? at : (fields.isEmpty() ? -1 : 0));
        return;
    }
    QStringList items;
    int selected = -1;
    if (kind >= SOURCE_OPTION_LIST && kind <= SOURCE_COMBINATION) {
        // The variable kind passed to the list is the source kind plus eight, the same offset that
        // NewVariable, OnEdit and OnName use.
        TheVariableList().FillComboBox(items, selected, kind + 8, element->m_sourceName);
    } else if (kind == SOURCE_ELEMENT) {
        selected = TheElementList().FillComboWithLinked(items, element->m_sourceName);
    }
    items.sort(Qt::CaseInsensitive);
    m_name->addItems(items);
    // After the case-insensitive sort, the element's own name is looked up with an exact,
    // case-sensitive match; if it is missing, the first item is selected, or none when the list is
    // empty.
    const int exact = m_name->findText(element->m_sourceName);
    m_name->setCurrentIndex(exact >= 0 ? exact : (items.isEmpty() ? -1 : 0));
}

void CDataSourceBlock::Load(CElement* element)
{
    const int kind = element->m_dataSource;
    SelectKind(kind);
    m_nameLabel->setText(LoadStringId(kind == SOURCE_DATABASE ? IDS_LABEL_FIELD : IDS_LABEL_NAME));
    FillNames(kind, element);
    if (kind == SOURCE_DATABASE) {
        // An element that names no field yet shows none chosen.
        if (element->m_sourceName.isEmpty())
            m_name->setCurrentIndex(-1);
        // The read-only box is set only for a database source, the only kind that shows it.
        m_readOnly->setChecked(element->m_dbReadOnly);
    }
    if (kind != SOURCE_FIXED) {
        m_prompt->setText(element->m_prompt);
        m_startOnly->setChecked(element->m_startDataOnly);
        m_mustEnter->setChecked(element->m_mustEnterData);
        m_useSample->setChecked(element->m_useSampleData);
    }
    Enable(kind);
    // Recorded so that OnType can put the combo back to this kind when a change is refused.
    m_appliedKind = kind;
}

void CDataSourceBlock::Enable(int kind)
{
    CElement* element = Bound();
    const bool fixed = kind == SOURCE_FIXED;
    const bool keyboard = kind == SOURCE_KEYBOARD;
    // The variable kinds are the range from option list to combination, leaving out macro and GS1;
    // they alone get the Edit and New buttons by this test.
    const bool variable = kind >= SOURCE_OPTION_LIST && kind <= SOURCE_COMBINATION &&
                          kind != SOURCE_MACRO && kind != SOURCE_GS1;
    m_nameLabel->setEnabled(!fixed && !keyboard);
    m_name->setEnabled(!fixed && !keyboard);
    m_readOnly->setVisible(kind == SOURCE_DATABASE);
    m_edit->setVisible(variable || kind == SOURCE_MACRO);
    bool offerNew = kind == SOURCE_MACRO;
    // For a variable kind, New is offered when nothing is bound or no listed name equals the
    // element's own name.
    if (variable)
        offerNew = !element || m_name->findText(element->m_name) < 0;
    m_create->setVisible(offerNew);
    m_promptLabel->setEnabled(!fixed);
    m_prompt->setEnabled(!fixed);
    // The prompt can be typed only for keyboard and database sources; for other non-fixed kinds it
    // shows the prompt taken from what the source names.
    if (!fixed)
        m_prompt->setReadOnly(!keyboard && kind != SOURCE_DATABASE);
    m_startOnly->setEnabled(!fixed);
    m_mustEnter->setEnabled(keyboard);
    // Using the sample is offered only to keyboard data that is not required to be entered.
    m_useSample->setEnabled(keyboard && !m_mustEnter->isChecked());
}

void CDataSourceBlock::RefreshDataPath(CElement* element)
{
    if (CDataPathSeam* paths = App().dataPaths) {
        // The element's link is always removed first, then added back unless the source is fixed,
        // so the map holds one link that matches the current source. Without a map, nothing
        // happens.
        paths->RemoveElement(element);
        if (element->m_dataSource != SOURCE_FIXED)
            paths->AddElement(element);
    }
}

void CDataSourceBlock::ReleaseMacroVariable(CElement* element, const QString& name)
{
    CVariableList& variables = TheVariableList();
    CVariable* variable = variables.FindVariable(VARIABLE_MACRO, name);
    if (!variable)
        return;
    bool used = false;
    if (CDataPathSeam* paths = App().dataPaths) {
        // Take this element's own link out first, so the count is of the others.
        paths->RemoveElement(element);
        used = paths->GetDependentCount(variable) != 0;
    } else {
        // Without a map, the variable counts as used if any other element takes its data from the
        // same macro name, or any other macro script lists that name among its sources.
        for (CElement* other : TheElementList()) {
            if (other != element && other->m_dataSource == SOURCE_MACRO &&
                other->m_sourceName == name)
                used = true;
        }
        for (int i = 0; i < variables.GetCount() && !used; ++i) {
            auto* macro = dynamic_cast<CMacroScript*>(variables.GetAt(i));
            if (macro && macro != variable && macro->m_sourceNames.contains(name))
                used = true;
        }
    }
    // A variable still in use stays; otherwise it is taken out of the map first and then out of
    // the list.
    if (used)
        return;
    if (CDataPathSeam* paths = App().dataPaths)
        paths->RemoveVariable(variable);
    variables.RemoveVariable(variable);
}

CVariable* CDataSourceBlock::NewVariable(int kind, CElement* element)
{
    CVariableList& variables = TheVariableList();
    // The new variable takes the element's name.
    CVariable* variable = variables.CreateVariable(kind + 8, element->m_name);
    if (!variable)
        return nullptr;
    bool made = false;
    {
        // The pages that choose its inputs refuse the element it is made for.
        std::optional<CDataSourceMap::CMakingFor> making;
        if (auto* map = dynamic_cast<CDataSourceMap*>(App().dataPaths))
            making.emplace(*map, element);
        made = variable->DoNewDialog(this) != FALSE;
    }
    // A cancelled dialog removes the variable it made, so nothing is left half made.
    if (!made) {
        variables.RemoveVariable(variable);
        return nullptr;
    }
    if (CDataPathSeam* paths = App().dataPaths)
        paths->AddVariable(variable);
    return variable;
}

void CDataSourceBlock::OnNew()
{
    // The variable's pages change the sign's variables (and may link it to
    // a database): the pane stays until this returns.
    CWindowInUse inUse(this);
    CElement* element = Editable(m_create);
    if (!element)
        return;
    // Marks this call as the change under way unless an outer one already is, and restores the
    // previous value on return. Nested calls of Editable then return the bound element instead of
    // opening a second edit.
    const QScopedValueRollback<QObject*> changing(m_changing, m_changing ? m_changing : m_create);
    const int kind = element->m_dataSource;
    CVariable* variable = NewVariable(kind, element);
    if (!variable)
        return;
    const QString name = variable->GetName();
    // The name is added to the combo if it is missing, then selected, and OnName applies it to the
    // element.
    int at = m_name->findText(name);
    if (at < 0) {
        m_name->addItem(name);
        at = m_name->count() - 1;
    }
    m_name->setCurrentIndex(at);
    OnName(at);
    // New stays visible only for a macro source, matching Enable.
    if (kind != SOURCE_MACRO)
        m_create->setVisible(false);
    emit edited();
}

void CDataSourceBlock::OnEdit()
{
    CWindowInUse inUse(this);
    CElement* element = Editable(m_edit);
    if (!element)
        return;
    const int kind = element->m_dataSource;
    const QString name = m_name->currentText();
    CVariableList& variables = TheVariableList();
    CVariable* variable = variables.FindVariable(kind + 8, name);
    // A script that has no variable yet gets one here, compiled from the store and added to the
    // map, so its settings can be edited.
    if (!variable && kind == SOURCE_MACRO && !name.isEmpty()) {
        if (auto* macro =
                dynamic_cast<CMacroScript*>(variables.CreateVariable(VARIABLE_MACRO, name))) {
            macro->m_scriptName = name;
            macro->CompileFromStore();
            if (CDataPathSeam* paths = App().dataPaths)
                paths->AddVariable(macro);
            variable = macro;
        }
    }
    // Returns if no variable is found or the dialog is cancelled.
    if (!variable || !variable->DoEditDialog(this))
        return;
    // An accepted edit copies the variable's prompt to both the field and the element, then
    // updates the element's link.
    m_prompt->setText(variable->m_prompt);
    element->m_prompt = variable->m_prompt;
    RefreshDataPath(element);
    MarkModified();
    emit edited();
}

void CDataSourceBlock::OnType(int index)
{
    // A database or a variable may be made on the way.
    CWindowInUse inUse(this);
    CElement* element = Editable(m_type);
    if (!element)
        return;
    const QScopedValueRollback<QObject*> changing(m_changing, m_changing ? m_changing : m_type);
    const int kind = m_type->itemData(index).toInt();
    // Refusing only selects the last applied kind again; the element's source is not changed until
    // the end of the function.
    auto refuse = [&] { SelectKind(m_appliedKind); };

    switch (kind) {
    case SOURCE_FIXED:
        m_name->clear();
        m_prompt->clear();
        // A fixed source clears all three entry flags, both on the element and in the boxes.
        element->m_startDataOnly = element->m_mustEnterData = element->m_useSampleData = 0;
        m_startOnly->setChecked(false);
        m_mustEnter->setChecked(false);
        m_useSample->setChecked(false);
        break;
    case SOURCE_KEYBOARD:
        m_name->clear();
        m_prompt->setText(element->m_prompt);
        m_startOnly->setChecked(element->m_startDataOnly);
        m_mustEnter->setChecked(element->m_mustEnterData);
        m_useSample->setChecked(element->m_useSampleData);
        break;
    case SOURCE_DATABASE: {
        // Without the SQL drivers no database can be linked at all.
        if (!TheDatabaseLink().m_jetPresent) {
            AppMessageBoxId(IDS_DATABASE_SUPPORT_NOT_INSTALLED);
            // Example: an element using the keyboard switched to Database with no drivers
            // installed gets the message and shows Keyboard again; its source stays keyboard.
            return refuse();
        }
        CDataLinkSeam* link = App().dataLink;
        const int linkKind = link ? link->GetLinkKind() : -1;
        if (linkKind == 1) {
            AppMessageBoxId(IDS_LINK_USED_FOR_DATA_STORAGE);
            return refuse();
        }
        // With no link of kind 0, the user first links a database through the callback; if there
        // is no callback, or it fails, the change is refused.
        if (linkKind != 0) {
            // No database yet: the user links the sign to one first.
            if (!m_linkDatabase || !m_linkDatabase())
                return refuse();
        }
        // A field the element already reads is kept in the list only when it was already a
        // database source.
        FillNames(kind, element, element->m_dataSource == SOURCE_DATABASE);
        element->m_dbReadOnly = 1;
        m_readOnly->setChecked(true);
        break;
    }
    case SOURCE_ELEMENT:
        if (!TheElementList().HasLinkedElements()) {
            AppMessageBoxId(IDS_NO_VARIABLE_ELEMENTS);
            return refuse();
        }
        FillNames(kind, element);
        break;
    default:
        if (kind >= SOURCE_OPTION_LIST && kind <= SOURCE_COMBINATION && kind != SOURCE_GS1) {
            FillNames(kind, element);
            // If there is no variable or script of this kind, the user makes one. Cancelling
            // refuses the change; success lists the new one and selects it.
            if (m_name->count() == 0) {
                // No variable (or script) of this kind yet: the user makes one.
                CVariable* made = NewVariable(kind, element);
                if (!made)
                    return refuse();
                m_name->addItem(made->GetName());
                m_name->setCurrentIndex(0);
            }
            // A variable named after the element is selected in preference to others, except for
            // macro scripts.
            const int own = m_name->findText(element->m_name);
            if (own >= 0 && kind != SOURCE_MACRO)
                m_name->setCurrentIndex(own);
            if (kind == SOURCE_INCREMENTING)
                element->m_startDataOnly = 1;
        }
        break;
    }
    // From the database kind upwards in the enumeration, data is never required to be entered and
    // the sample is never used; only the start-of-batch flag carries over.
    if (kind >= SOURCE_DATABASE) {
        m_startOnly->setChecked(element->m_startDataOnly);
        element->m_mustEnterData = element->m_useSampleData = 0;
        m_mustEnter->setChecked(false);
        m_useSample->setChecked(false);
    }
    m_nameLabel->setText(LoadStringId(kind == SOURCE_DATABASE ? IDS_LABEL_FIELD : IDS_LABEL_NAME));
    // This runs before the new kind is stored, because the test reads the element's previous
    // source. A macro variable that only this element used is released.
    if (element->m_dataSource == SOURCE_MACRO && kind != SOURCE_MACRO)
        ReleaseMacroVariable(element, element->m_sourceName);
    element->m_dataSource = kind;
    // Kinds after keyboard apply their selected name through OnName, which sets the source name
    // and prompt as part of this same change.
    if (kind > SOURCE_KEYBOARD && m_name->currentIndex() >= 0)
        OnName(m_name->currentIndex());
    Enable(kind);
    RefreshDataPath(element);
    m_appliedKind = kind;
    MarkModified();
    emit edited();
}

void CDataSourceBlock::OnName(int index)
{
    CElement* element = Editable(m_name);
    // A cleared combo (index −1) changes nothing.
    if (!element || index < 0)
        return;
    const QString name = m_name->itemText(index);
    const int kind = element->m_dataSource;
    QString prompt;
    if (kind == SOURCE_DATABASE) {
        // For a database source, the field name becomes the prompt.
        element->m_prompt = name;
        m_prompt->setText(name);
    } else if (kind >= SOURCE_OPTION_LIST && kind <= SOURCE_COMBINATION && kind != SOURCE_MACRO) {
        if (CVariable* variable = TheVariableList().FindVariable(kind + 8, name)) {
            m_prompt->setText(variable->m_prompt);
            // A variable with an empty prompt leaves the element's prompt as it was, though the
            // field shows it empty.
            if (!variable->m_prompt.isEmpty())
                element->m_prompt = variable->m_prompt;
        }
    } else if (kind == SOURCE_MACRO) {
        // Picking a different script releases the old script's variable if nothing else uses it.
        if (name != element->m_sourceName)
            ReleaseMacroVariable(element, element->m_sourceName);
        // The sign runs the chosen script through a variable of its name.
        if (!TheVariableList().FindVariable(VARIABLE_MACRO, name)) {
            if (auto* macro = dynamic_cast<CMacroScript*>(
                    TheVariableList().CreateVariable(VARIABLE_MACRO, name))) {
                macro->m_scriptName = name;
                macro->CompileFromStore();
                if (CDataPathSeam* paths = App().dataPaths)
                    paths->AddVariable(macro);
            }
        }
        // A macro source has no prompt, so it is cleared on the element and in the field.
        element->m_prompt.clear();
        m_prompt->clear();
    } else if (kind == SOURCE_ELEMENT) {
        if (CElement* other = TheElementList().FindByName(name)) {
            m_prompt->setText(other->m_prompt);
            // As with variables, only a non-empty prompt from the other element replaces this
            // element's prompt.
            if (!other->m_prompt.isEmpty())
                element->m_prompt = other->m_prompt;
        }
    }
    element->m_sourceName = name;
    // The map gets the link for the new name.
    RefreshDataPath(element);
    MarkModified();
}

void CDataSourceBlock::OnChecks(QObject* check)
{
    CElement* element = Editable(check);
    if (!element)
        return;
    if (check == m_mustEnter) {
        // Checking "must be entered" unchecks "use the sample" and disables it, because both
        // cannot apply at once.
        if (m_mustEnter->isChecked())
            m_useSample->setChecked(false);
        m_useSample->setEnabled(!m_mustEnter->isChecked());
    }
    // All four boxes are copied into the element on every click, whichever box was clicked.
    element->m_startDataOnly = m_startOnly->isChecked();
    element->m_mustEnterData = m_mustEnter->isChecked();
    element->m_useSampleData = m_useSample->isChecked();
    element->m_dbReadOnly = m_readOnly->isChecked();
    MarkModified();
}
