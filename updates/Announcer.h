#pragma once
/// Spoken announcements for screen-reader users. The application's announcer sends an accessibility
/// event of type Alert whose source is an alert-message element named by the text (Qt 6.4 has no
/// announcement request, and an alert carries no priority); tests use a fake that records texts.
///
/// Example: Announcer::accessible().announce(u"Pellimore 1.4 is available."_s);

#include <QString>
#include <functional>
#include <memory>

class QAccessibleEvent;

class Announcer {
public:
    virtual ~Announcer() = default;
    /// Asks assistive technologies to read `text` out. Nothing happens while none is listening.
    virtual void announce(const QString &text) = 0;

    /// The application's announcer, created on first use (main thread): it sends its alerts with
    /// QAccessible::updateAccessibility, which drops them while no assistive technology is active.
    static Announcer &accessible();

    /// An announcer that hands each alert event to `send`.
    using Sender = std::function<void(QAccessibleEvent *)>;
    static std::unique_ptr<Announcer> makeAccessible(Sender send);
};
