#pragma once
/// The pure rules behind the update bar: where a found update is shown, which windows may hold the
/// bar and which one gets it, which buttons a stage shows, when the dock badge may be set or
/// removed, and how release notes become plain text. No state; safe on any thread.
///
/// Example: UpdateBannerLogic::actions(UpdateBannerStage::Installing, false) gives {Later, Install};
///          UpdateBannerLogic::notesText(u"<p>Fixes</p><ul><li>A &amp; B</li></ul>"_s, std::nullopt)
///          gives "Fixes\n• A & B".

#include "updates/UpdateWindowCandidate.h"

#include <QList>
#include <QString>
#include <optional>

/// Where a found update is shown: as the bar, or by the update framework's standard windows.
enum class UpdateBannerRoute { Banner, Standard };
/// How far the offered update has got.
enum class UpdateBannerStage { NotDownloaded, Downloaded, Installing };
/// A button of the bar, in the bar's left-to-right order.
enum class UpdateBannerAction { WhatsNew, Skip, Later, Install };
/// What the bar reports to its handler.
enum class UpdateBannerChoice { Install, Later, Skip, ShowFullWindow };
/// How the bar sits in a window: below the title bar and toolbars, or over the top of the content.
enum class UpdateBannerPlacement { TitlebarAccessory, Overlay };

namespace UpdateBannerLogic {

/// Windows smaller than this never hold the bar.
inline constexpr double minWindowWidth = 360;
inline constexpr double minWindowHeight = 160;

/// Standard when the user started the check, the update is critical or information-only, the bar
/// is turned off, or there is no window for it; otherwise the bar.
UpdateBannerRoute route(bool userInitiated, bool critical, bool informationOnly, bool bannerEnabled, bool hasWindow);

/// A visible, not miniaturised window at the normal level that is or can become main, is neither a
/// sheet, a panel nor a window of the update framework, and is at least minWindowWidth by
/// minWindowHeight. Being key and having a title bar play no part.
bool isEligible(const UpdateWindowCandidate &candidate);

/// Among the eligible candidates (given front to back): the first key one, else the first main one,
/// else the frontmost; none eligible gives nothing.
std::optional<qint64> pickWindow(const QList<UpdateWindowCandidate> &frontToBack);

/// The bar's buttons, left to right: What's New only with notes, Skip only before installing.
QList<UpdateBannerAction> actions(UpdateBannerStage stage, bool hasNotes);

UpdateBannerPlacement placement(bool hasTitleBar);

/// `ours` when no badge shows (absent or empty) or ours already does; otherwise nothing, so that a
/// badge something else set stays.
std::optional<QString> badgeToSet(const std::optional<QString> &current, const QString &ours);

/// True only when the badge showing is `ours` and we set it.
bool mayClearBadge(const std::optional<QString> &current, const QString &ours, bool weSetIt);

/// Release notes as plain text. An absent or empty description gives "". A format other than
/// "html" (any letter case) keeps the description as it is, only trimmed. Otherwise (no format, or
/// html) the description is read as HTML: scripts and styles go with their content, list items
/// start a line with "• ", paragraphs, headings, divisions and line breaks end lines, other tags
/// go, references are decoded, blanks are collapsed, and empty lines dropped. Never fails.
QString notesText(const std::optional<QString> &description, const std::optional<QString> &format);

/// The named references "&quot;" "&apos;" "&#39;" "&lt;" "&gt;" "&nbsp;" (as a plain space)
/// "&ndash;" "&mdash;" "&hellip;" "&rsquo;" "&lsquo;" "&rdquo;" "&ldquo;", then decimal and
/// hexadecimal references to Unicode scalar values, then "&amp;" last, so "&amp;lt;" gives "&lt;".
/// Anything unrecognised or invalid (a surrogate, too large, letters in a decimal reference) stays
/// as written.
QString decodeEntities(const QString &text);

} // namespace UpdateBannerLogic
