#include "updates/Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QCoreApplication>

namespace {

// The element an announcement comes from: an alert message whose name is the text, a child of the
// application, so a screen reader that follows alerts reads the text.
class AnnouncementElement final : public QAccessibleObject {
public:
    explicit AnnouncementElement(QObject *source)
        : QAccessibleObject(source)
    {
    }
    void setAnnouncement(const QString &text) { m_text = text; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(qApp); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override { return kind == QAccessible::Name ? m_text : QString(); }
    QAccessible::Role role() const override { return QAccessible::AlertMessage; }
    QAccessible::State state() const override { return {}; }

private:
    QString m_text;
};

class AccessibleAnnouncer final : public Announcer {
public:
    explicit AccessibleAnnouncer(Sender send)
        : m_send(std::move(send))
    {
    }

    void announce(const QString &text) override
    {
        if (!m_element) {
            // The accessibility cache owns the element and drops it with its source object.
            m_element = new AnnouncementElement(&m_source);
            QAccessible::registerAccessibleInterface(m_element);
        }
        m_element->setAnnouncement(text);
        QAccessibleEvent alert(m_element, QAccessible::Alert);
        m_send(&alert);
    }

private:
    Sender m_send;
    QObject m_source;
    AnnouncementElement *m_element = nullptr;
};

} // namespace

Announcer &Announcer::accessible()
{
    static Announcer *const announcer = makeAccessible(&QAccessible::updateAccessibility).release();
    return *announcer;
}

std::unique_ptr<Announcer> Announcer::makeAccessible(Sender send)
{
    return std::make_unique<AccessibleAnnouncer>(std::move(send));
}
