#pragma once
/// The strict validator that every copy of the cross-promotion feed passes before anything of it
/// is shown (a downloaded body, the cached copy and the resource copy alike). A feed that breaks
/// any rule is rejected as a whole; the first broken rule decides the error. Pure and stateless:
/// callable from any thread.
///
/// Lengths count characters (extended grapheme clusters); character-set tests look at every
/// Unicode scalar of the text, a lone surrogate counting as a scalar of its own.
///
/// Example:
///     const auto result = MoreAppsValidator::decode(bytes, 200, hosts);
///     if (const auto *feed = std::get_if<MoreAppsFeed>(&result)) show(*feed);
///     // a second entry with the id "quillnest" gives
///     // MoreAppsError::invalid(u"duplicate id quillnest"_s)

#include "MoreAppsError.h"
#include "MoreAppsFeed.h"
#include "MoreAppsHosts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace MoreAppsValidator {

inline constexpr qint64 sizeLimit = 262144;   ///< bytes of a feed document
inline constexpr qsizetype idLimit = 60;      ///< characters of an id (the slug rule)
inline constexpr qsizetype urlLimit = 200;    ///< characters of an address
inline constexpr qsizetype nameLimit = 40;    ///< characters of a name
inline constexpr qsizetype detailLimit = 120; ///< characters of a detail line
inline constexpr qsizetype symbolLimit = 60;  ///< characters of a symbol name
inline constexpr qsizetype bundleIdLimit = 100;

/// The thirteen tint names in their order: "red", "orange", "yellow", "green", "mint", "teal",
/// "cyan", "blue", "indigo", "purple", "pink", "brown", "gray"; compared exactly.
const QStringList &tintNames();

/// Reads and validates a feed document. More than sizeLimit bytes give TooLarge without parsing;
/// bytes that MoreAppsFeed::fromJson cannot read give NotJSON; then validate()'s error, if any.
[[nodiscard]] std::variant<MoreAppsFeed, MoreAppsError> decode(const QByteArray &data, qint64 maxApps,
                                                               const MoreAppsHosts &hosts);

/// The first broken rule of the feed, or nothing when it is valid: "schema" must be 1; the number
/// of entries must be 1 to `maxApps` (`maxApps` below 1 counts as 1); then each entry in order:
/// id, duplicate id, bundleId, name, detail, symbol, tint, url, and each override's language
/// code, name and detail.
[[nodiscard]] std::optional<MoreAppsError> validate(const MoreAppsFeed &feed, qint64 maxApps, const MoreAppsHosts &hosts);

/// The address rule: at most 200 characters, no "?" or "#", no control or white-space scalar,
/// an RFC 3986 URL with the scheme exactly "https", a host and no user, password, port, query or
/// fragment, whose host (lower-cased) is the site, "www." and the site, the App Store, the store,
/// or a sub-domain of the store.
bool isAllowedURL(const QString &text, const MoreAppsHosts &hosts);

/// The slug rule of ids and tracking sources: 1 to 60 characters, each a-z, 0-9 or "-", not
/// starting with "-". "a", "0", "a-" and "a--b" pass; "", "-a", "A", "a_b" and "a.b" fail.
bool isSlug(const QString &text);

/// The text rule: at most `limit` characters, not empty once spaces and tabs are trimmed from
/// both ends, and no scalar of the categories Cc, Cf, Cs, Co, Cn, Zl or Zp.
bool passesTextRule(const QString &text, qsizetype limit);

/// Whether the text parses as RFC 3986 URL components (a URI or a relative reference).
bool parsesAsURL(const QString &text);

/// The host of the text read as URL components, lower-cased and as written (percent escapes are
/// not decoded); nothing when the text does not parse or has no host (an empty host is none).
std::optional<QString> hostOf(const QString &text);

} // namespace MoreAppsValidator
