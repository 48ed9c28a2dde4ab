/*
 * Looks names up in one constant table, by linear search. Unknown names are replaced before the
 * glyph is read, so glyph() has an answer for any text.
 */
#include "MoreAppsSymbols.h"

using namespace Qt::StringLiterals;

namespace {

// The name is a plain literal, which lets the whole table be constexpr.
struct Row {
    const char *symbol;
    char32_t glyph;
};

// The row's own symbols, then what an application's tile commonly shows.
constexpr Row rows[] = {
    {"app.fill", U'\u25A3'},              // ▣
    {"arrow.up.forward.app", U'\u2197'},  // ↗
    {"square.grid.2x2.fill", U'\u229E'},  // ⊞
    {"bolt.fill", U'\u26A1'},             // ⚡
    {"calendar", U'\u25A6'},              // ▦
    {"checkmark.circle.fill", U'\u2714'}, // ✔
    {"clock.badge.checkmark", U'\u25F7'}, // ◷
    {"cloud.fill", U'\u2601'},            // ☁
    {"command", U'\u2318'},               // ⌘
    {"doc.fill", U'\u25A4'},              // ▤
    {"doc.on.clipboard.fill", U'\u274F'}, // ❏
    {"doc.on.doc.fill", U'\u2750'},       // ❐
    {"envelope.fill", U'\u2709'},         // ✉
    {"externaldrive.fill", U'\u26C3'},    // ⛃
    {"eyedropper", U'\u2711'},            // ✑
    {"flag.fill", U'\u2691'},             // ⚑
    {"gearshape.fill", U'\u2699'},        // ⚙
    {"globe", U'\u25CD'},                 // ◍
    {"heart.fill", U'\u2665'},            // ♥
    {"house.fill", U'\u2302'},            // ⌂
    {"keyboard", U'\u2328'},              // ⌨
    {"list.bullet", U'\u2630'},           // ☰
    {"moon.fill", U'\u263E'},             // ☾
    {"music.note", U'\u266B'},            // ♫
    {"note.text", U'\u270E'},             // ✎
    {"number.circle.fill", U'#'},
    {"star.fill", U'\u2605'},             // ★
    {"sun.max.fill", U'\u2600'},          // ☀
    {"terminal.fill", U'\u276F'},         // ❯
    {"timer", U'\u25D4'},                 // ◔
};

// Returns a pointer into the static table, or null for an unknown name. The match is exact and
// case-sensitive, so "Globe" is not "globe".
const Row *find(const QString &name)
{
    for (const Row &row : rows) {
        // The names are read as Latin-1, so they must stay within that range.
        if (name == QLatin1StringView(row.symbol))
            return &row;
    }
    return nullptr;
}

} // namespace

bool MoreAppsSymbols::isKnown(const QString &name)
{
    return find(name) != nullptr;
}

QString MoreAppsSymbols::shown(const QString &name)
{
    return isKnown(name) ? name : u"app.fill"_s;
}

QString MoreAppsSymbols::glyph(const QString &name)
{
    // The pointer needs no null test because shown() returns either a name the table has or
    // "app.fill". That row must therefore stay in the table. For "rocket", shown() gives
    // "app.fill" and the result is ▣.
    const char32_t scalar = find(shown(name))->glyph;
    return QString::fromUcs4(&scalar, 1);
}
