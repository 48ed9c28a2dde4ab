#pragma once
/// What starts a task: a tagged value whose alternatives follow `Trigger::Kind`, plus the kinds'
/// stored names, titles and which of them only the background agent can start.
///
/// Example:
///     const Trigger trigger = Trigger::weekly({1, 3}, 9, 0);
///     trigger.kind();     // Trigger::Kind::Weekly
///     trigger.summary();  // "Every Monday and Wednesday at 9:00 AM"
///     Trigger::kindFromName(u"onWake");  // Trigger::Kind::OnWake
///     if (const auto *weekly = std::get_if<Trigger::Weekly>(&trigger.value)) use(weekly->weekdays);

#include "tasks/AgentEvent.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>
#include <variant>

struct Trigger {
    /// The eleven alternatives, in their fixed order (the task editor offers them in this order).
    enum class Kind {
        Daily,
        Weekly,
        Monthly,
        Once,
        EveryMinutes,
        AtLogin,
        FolderChanges,
        OnWake,
        OnNetworkChange,
        WhenIdle,
        Manual,
    };

    // Hours 0-23 and minutes 0-59 on the 24-hour clock; days 1-31; months 1-12. Values are kept as
    // given: `TaskDefinition::problems` says which are out of range.
    struct Daily {
        qint64 hour = 0;
        qint64 minute = 0;
        bool operator==(const Daily &) const = default;
    };
    struct Weekly {
        QList<qint64> weekdays; ///< launchd numbering: 0 Sunday, 1 Monday ... 6 Saturday
        qint64 hour = 0;
        qint64 minute = 0;
        bool operator==(const Weekly &) const = default;
    };
    struct Monthly {
        qint64 day = 1;
        qint64 hour = 0;
        qint64 minute = 0;
        bool operator==(const Monthly &) const = default;
    };
    struct Once {
        qint64 month = 1;
        qint64 day = 1;
        qint64 hour = 0;
        qint64 minute = 0;
        bool operator==(const Once &) const = default;
    };
    struct EveryMinutes {
        qint64 minutes = 1;
        bool operator==(const EveryMinutes &) const = default;
    };
    struct AtLogin {
        bool operator==(const AtLogin &) const = default;
    };
    struct FolderChanges {
        QString path;
        bool operator==(const FolderChanges &) const = default;
    };
    struct OnWake {
        bool operator==(const OnWake &) const = default;
    };
    struct OnNetworkChange {
        bool operator==(const OnNetworkChange &) const = default;
    };
    struct WhenIdle {
        qint64 minutes = 10;
        bool operator==(const WhenIdle &) const = default;
    };
    struct Manual {
        bool operator==(const Manual &) const = default;
    };

    /// The alternatives in the order of `Kind`, so value.index() is the kind's position.
    using Value = std::variant<Daily, Weekly, Monthly, Once, EveryMinutes, AtLogin, FolderChanges, OnWake,
                               OnNetworkChange, WhenIdle, Manual>;

    /// An event that the agent watches, with the idle minutes for `WhenIdle`.
    struct AgentStart {
        AgentEvent event = AgentEvent::Wake;
        std::optional<qint64> idleMinutes;
        bool operator==(const AgentStart &) const = default;
    };

    Value value = Manual{};

    static Trigger daily(qint64 hour, qint64 minute);
    static Trigger weekly(QList<qint64> weekdays, qint64 hour, qint64 minute);
    static Trigger monthly(qint64 day, qint64 hour, qint64 minute);
    static Trigger once(qint64 month, qint64 day, qint64 hour, qint64 minute);
    static Trigger everyMinutes(qint64 minutes);
    static Trigger atLogin();
    static Trigger folderChanges(QString path);
    static Trigger onWake();
    static Trigger onNetworkChange();
    static Trigger whenIdle(qint64 minutes);
    static Trigger manual();

    Kind kind() const;

    /// (idle, n) for WhenIdle(n), (wake, none) for OnWake, (network, none) for OnNetworkChange;
    /// nothing for every trigger that launchd starts itself.
    std::optional<AgentStart> agentEvent() const;

    /// One phrase saying when the task starts ("Every day at 7:05 AM", "When ~/Downloads changes").
    /// Paths under `home` are shown with "~"; the overload without it uses the user's home folder.
    QString summary(const QString &home) const;
    QString summary() const;

    /// All kinds, in their fixed order.
    static QList<Kind> allKinds();
    /// The stored name of a kind: "daily", "weekly", ..., "manual".
    static QString kindName(Kind kind);
    /// The kind whose stored name equals the text exactly (case-sensitive), else nothing.
    static std::optional<Kind> kindFromName(QStringView name);
    /// True for OnWake, OnNetworkChange and WhenIdle: launchd cannot start these, the agent does.
    static bool needsAgent(Kind kind);
    /// The title the task editor shows for a kind ("Every day", ..., "Only when I start it").
    static QString title(Kind kind);

    bool operator==(const Trigger &) const = default;
};
