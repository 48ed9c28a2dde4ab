#pragma once
/// The release feed that the software-update stand-in reads: an RSS 2.0 document with one item per
/// release, and the order of version texts. Pure; safe on any thread.
///
/// The feed's items use RSS's own `title`, `link` (the release page) and `description` (release
/// notes, HTML unless its `format` attribute names another format, "plain text" for example), and
/// four elements in the namespace `ReleaseFeed::namespaceUri`:
///
/// | Element          | Meaning                                                                    |
/// |------------------|----------------------------------------------------------------------------|
/// | `version`        | the release's build version, compared with the running application's build |
/// | `shortVersion`   | the version shown to people ("1.4"); the build version when absent         |
/// | `releaseNotes`   | the address of the full release notes                                      |
/// | `critical`       | present (empty, or any text but "false") when the release is important     |
///
///     <rss version="2.0" xmlns:pm="https://orbex42.com/xmlns/release-feed">
///       <channel>
///         <title>Pellimore</title>
///         <item>
///           <title>Pellimore 1.4</title>
///           <link>https://orbex42.com/pellimore/1.4/</link>
///           <pm:version>7</pm:version>
///           <pm:shortVersion>1.4</pm:shortVersion>
///           <description><![CDATA[<p>Faster job list</p>]]></description>
///           <pm:releaseNotes>https://orbex42.com/pellimore/1.4/notes.html</pm:releaseNotes>
///         </item>
///       </channel>
///     </rss>
///
/// Example: ReleaseFeed::newest(std::get<QList<ReleaseFeed::Release>>(ReleaseFeed::parse(xml)), u"6"_s)
///          gives the release above.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>
#include <variant>

namespace ReleaseFeed {

/// The namespace of the feed's own elements.
inline constexpr char16_t namespaceUri[] = u"https://orbex42.com/xmlns/release-feed";

struct Release {
    QString title;
    QString version;                          ///< the build version that is compared
    QString shortVersion;                     ///< the version shown; `version` when the feed has none
    std::optional<QString> description;       ///< release notes, as written in the feed
    std::optional<QString> descriptionFormat; ///< the description's `format` attribute
    std::optional<QUrl> releaseNotes;         ///< the full release notes (http or https only)
    std::optional<QUrl> link;                 ///< the release page (http or https only)
    bool isCritical = false;
    bool operator==(const Release &) const = default;
};

/// Why a feed could not be read, as a sentence.
struct ParseError {
    QString message;
    bool operator==(const ParseError &) const = default;
};

/// The releases of an RSS 2.0 document, in document order. Items without a version are left out;
/// unknown elements are skipped; addresses other than http and https are dropped (an empty
/// element counts as absent). Broken XML, or a document whose root is not `rss`, gives a
/// ParseError naming the place ("line 3, column 7: ..."); one without a `channel` gives
/// "The feed has no channel.".
[[nodiscard]] std::variant<QList<Release>, ParseError> parse(const QByteArray &xml);

/// Compares two version texts: negative when `a` is older than `b`, 0 when they are the same,
/// positive when `a` is newer. The texts are read as runs of digits and of letters; other
/// characters ('.', '-', '_', '+', blanks) only separate them. Numbers compare by value (any
/// length), words without letter case, and a number is newer than a word in the same place.
/// When one text ends first, a following word makes the longer text older ("1.4" is newer than
/// "1.4b2") and a following number other than 0 makes it newer ("1.4.1" is newer than "1.4");
/// zeros count for nothing ("1.4" and "1.4.0" are the same).
int compareVersions(QStringView a, QStringView b);

/// The newest release that is newer than `current` and, when a version was skipped, newer than
/// `skipped` too; the first of equal versions; nothing when there is none.
std::optional<Release> newest(const QList<Release> &releases, const QString &current,
                              const std::optional<QString> &skipped = std::nullopt);

} // namespace ReleaseFeed
