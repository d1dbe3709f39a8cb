/*
 * Builds one angle row on the host block's grid and turns the typed text into a write to the bound
 * element. Text is read as a whole number in the user's locale, then in the C locale. Text that is
 * not yet a number clears any waiting angle, and an out-of-range number also shows the range
 * message. Without a pause timer a valid angle is applied at once. With one, the angle waits
 * together with the element it was typed for, and ApplyPending applies it only if that same
 * element is still bound.
 */
#include "RotationBlock.h"

#include "PositionSizeBlock.h"

#include "MessageBox.h"
#include "TypedAmount.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>

CRotationBlock::CRotationBlock(CPositionSizeBlock* host, const QString& label, int maxDegrees,
                               Reader read, Writer write)
    : QObject(host), m_host(host), m_max(maxDegrees), m_read(std::move(read)),
      m_write(std::move(write))
{
    QGridLayout* grid = host->Grid();
    // NextRow hands out the host grid's next free row, so the order in which blocks are built sets
    // the order of the rows.
    const int row = host->NextRow();
    m_angle = PaneBuild::Named(new QLineEdit(host), 1029);
    PaneBuild::AddRow(grid, row, label, m_angle);
    grid->addWidget(new QLabel(tr("degrees"), host), row, 2);
    connect(m_angle, &QLineEdit::textEdited, this, &CRotationBlock::OnTyped);
}

void CRotationBlock::ApplyWhenTypingPauses(int milliseconds)
{
    // The timer and the editingFinished hookup are made only on the first call; later calls only
    // change the interval.
    if (!m_pause) {
        m_pause = new QTimer(this);
        m_pause->setSingleShot(true);
        connect(m_pause, &QTimer::timeout, this, &CRotationBlock::ApplyPending);
        connect(m_angle, &QLineEdit::editingFinished, this, &CRotationBlock::ApplyPending);
    }
    m_pause->setInterval(milliseconds);
}

void CRotationBlock::Refresh(bool keepTyped)
{
    const CElement* e = m_host->Bound();
    // With keepTyped, a field the user is typing in keeps its text, so a refresh caused by another
    // edit does not overwrite half-typed digits.
    if (e && !(keepTyped && m_angle->hasFocus()))
        m_angle->setText(UserNumberText(m_read(e), 0));
}

void CRotationBlock::OnTyped()
{
    if (m_host->IsBinding() || !m_host->Bound())
        return;
    const QString text = m_angle->text().trimmed();
    bool ok = false;
    int degrees = QLocale().toInt(text, &ok);
    if (!ok)
        degrees = QLocale::c().toInt(text, &ok);
    if (!ok) {
        // "" or "-" while typing: nothing to apply yet.
        m_pending = -1;
        return;
    }
    // A refused number also clears m_pending, so an earlier valid angle that is still waiting is
    // not applied later.
    if (degrees < 0 || degrees > m_max) {
        m_pending = -1;
        AppMessageBox(tr("Please enter a number between %1 and %2.")
                          .arg(UserNumberText(0), UserNumberText(m_max)),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Each keystroke restarts the timer: typing "4" then "45" applies only 45, once the pause
    // ends.
    if (m_pause) {
        m_pending = degrees;
        m_pendingFor = m_host->Bound();
        m_pause->start();
        return;
    }
    Apply(degrees);
}

void CRotationBlock::ApplyPending()
{
    // Called both on timeout and on editingFinished; stopping the timer and clearing m_pending
    // first means a second trigger finds -1 and applies nothing.
    if (m_pause)
        m_pause->stop();
    const int degrees = m_pending;
    const bool same = m_pendingFor == m_host->Bound();
    m_pending = -1;
    m_pendingFor = nullptr;
    // An angle typed for an element no longer shown is dropped.
    if (degrees >= 0 && same && !m_host->IsBinding())
        Apply(degrees);
}

void CRotationBlock::Apply(int degrees)
{
    // edited is emitted only when EditIf reports that the writer changed the element.
    if (m_host->EditIf(m_angle, [this, degrees](CElement* e) { return m_write(e, degrees); }))
        emit edited();
}
