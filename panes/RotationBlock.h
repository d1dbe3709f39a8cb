// The angle of an element in whole degrees (1029), with its "degrees"
// label, on a row of the position block's grid. A typed angle outside
// 0 to the block's maximum is refused with the range message and nothing
// changes; "" or "-" while typing apply nothing yet. Where turning costs
// much (a large picture), the typed angle is applied once typing pauses or
// the field is left, never at every digit.
#pragma once

#include <QObject>
#include <functional>

class CElement;
class CPositionSizeBlock;
class QLineEdit;
class QTimer;

class CRotationBlock : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<int(const CElement*)>;
    // Turns the element to the typed angle, between the pane's edit
    // bracket; false when the element was already turned so.
    using Writer = std::function<bool(CElement*, int degrees)>;

    CRotationBlock(CPositionSizeBlock* host, const QString& label, int maxDegrees, Reader read,
                   Writer write);

    QLineEdit* Field() const { return m_angle; }
    // Typed angles wait until typing pauses for that long, or the field is
    // left or Enter pressed.
    void ApplyWhenTypingPauses(int milliseconds);
    // An angle was typed that waits to be applied.
    bool IsPending() const { return m_pending >= 0; }
    // Shows the element's angle.
    void Refresh(bool keepTyped);

signals:
    // The element was turned.
    void edited();

private:
    void OnTyped();
    void Apply(int degrees);
    void ApplyPending();

    CPositionSizeBlock* m_host;
    int m_max;
    Reader m_read;
    Writer m_write;
    QLineEdit* m_angle = nullptr;
    QTimer* m_pause = nullptr;
    int m_pending = -1;
    // The element the waiting angle was typed for.
    const CElement* m_pendingFor = nullptr;
};
