#pragma once
/// Reports the window that hosts a view: an invisible child widget (the probe) that calls `found`
/// with its window each time it is moved into one, and at once when it is given a new `found`
/// while already in one. Being taken out of a window reports nothing.
///
/// Qt mapping: the platform view is a zero-size QWidget that lets mouse events through; its window
/// is QWidget::window(). "Moved into a window" is a parent change that leaves the probe with a
/// parent, or, since Qt tells a widget nothing when an ancestor moves, being shown in a window
/// other than the one last reported. The probe alone, without a parent, counts as in no window.
///
/// Example: new WindowReader([](QWidget *window) { CloseGuard::shared().install(window); }, content);

#include <QPointer>
#include <QWidget>

#include <functional>

class WindowReader final : public QWidget
{
    Q_OBJECT
public:
    using Found = std::function<void(QWidget *window)>;

    /// A probe carrying `found`; made with a parent, it reports that parent's window at once.
    explicit WindowReader(Found found, QWidget *parent = nullptr);

    /// Replaces `found` and, when the probe is in a window, calls it with that window at once.
    void setFound(Found found);

protected:
    bool event(QEvent *event) override;

private:
    void report();

    Found m_found;
    QPointer<QWidget> m_reported;
};
