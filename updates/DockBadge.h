#pragma once
/// The application's dock badge. Linux has no dock, so the badge is only a value with a change
/// signal: the update bar sets and clears it, and nothing else shows it. Main thread only.
///
/// Example: DockBadge::shared().setLabel(u"1"_s); DockBadge::shared().label() gives "1".

#include <QObject>
#include <QString>
#include <optional>

class DockBadge final : public QObject {
    Q_OBJECT
public:
    explicit DockBadge(QObject *parent = nullptr);
    DockBadge(const DockBadge &) = delete;
    DockBadge &operator=(const DockBadge &) = delete;

    /// The application's one badge, created on first use.
    static DockBadge &shared();

    /// The badge label; absent when no badge shows.
    std::optional<QString> label() const;
    /// Stores silently when equal to the current label, else stores and emits labelChanged.
    void setLabel(const std::optional<QString> &label);

signals:
    void labelChanged(const std::optional<QString> &label);

private:
    std::optional<QString> m_label;
};
