#pragma once
/// The values that pass between the software-update framework and the user-interface driver that
/// shows its screens (UpdateUserDriver.h): the found item, its update state, the three replies and
/// the question whether the framework may check on its own. The framework's updater
/// (SoftwareUpdater.h) and its Linux stand-in (FeedUpdater.h) produce them.
///
/// Example:
///     driver.updateFound(item, UpdateState{false, UpdateStage::NotDownloaded},
///                        [](UpdateReply reply) { if (reply == UpdateReply::Install) install(); });

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

/// How far a found update has got.
enum class UpdateStage { NotDownloaded, Downloaded, Installing };

/// What the user answers to a found update.
enum class UpdateReply { Skip, Install, Dismiss };

/// An update the framework found.
struct UpdateItem {
    QString version;                          ///< the release's build version, as the framework compares it
    QString displayVersion;                   ///< the version shown to people ("1.4")
    std::optional<QString> itemDescription;   ///< release notes as the feed has them
    std::optional<QString> descriptionFormat; ///< the description's format ("html", "plain text")
    std::optional<QUrl> releaseNotesURL;
    std::optional<QUrl> fullReleaseNotesURL;
    std::optional<QUrl> infoURL;              ///< the release's web page
    bool isCritical = false;
    bool isInformationOnly = false;           ///< only a web page to read, nothing to install
    bool operator==(const UpdateItem &) const = default;
};

/// The state of a found update.
struct UpdateState {
    bool userInitiated = false; ///< the user asked for the check
    UpdateStage stage = UpdateStage::NotDownloaded;
    bool operator==(const UpdateState &) const = default;
};

/// The framework asks whether it may check for updates on its own.
struct UpdatePermissionRequest {
    QString appName; ///< the application asking
    bool operator==(const UpdatePermissionRequest &) const = default;
};

/// Answers a found update or a ready installation; the framework waits for exactly one call.
using UpdateReplyCallback = std::function<void(UpdateReply)>;
/// Answers the permission request: true lets the framework check on its own.
using UpdatePermissionCallback = std::function<void(bool checkAutomatically)>;
/// An acknowledgement, a cancellation or a retry the framework waits for.
using UpdateCallback = std::function<void()>;
