// Speed of turning release notes into the update bar's plain lines, on 4 MB of notes (the largest
// body the update feed may have): notes as a feed carries them, the same size of unclosed tags,
// which a cleaner that looks for an end again from every opening takes minutes over, and texts
// made of one character or one reference over and over, where every character starts a tag or a
// reference.
// Run by hand:
//   build/bin/notes_bench
#include "updates/UpdateBannerLogic.h"

#include <QString>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype notesBytes = 4 * 1024 * 1024;

// One release's notes as a feed holds them, repeated up to the size asked for.
QString typicalNotes(qsizetype size)
{
    const QString release = uR"(<h2>Version 1.4 &ndash; &ldquo;Faster&rdquo;</h2>
<p>This release makes the job list <b>faster</b> and fixes what you reported&hellip;</p>
<ul>
  <li>Fixed: scheduled tasks &amp; their history after a restart</li>
  <li>New:&nbsp;the <a href="https://orbex42.com/pellimore/help">help</a> window opens at the right page</li>
  <li class="minor">Improved &#x2014; import of task bundles with &#8220;long&#8221; names</li>
</ul>
<div class="note"><p>Requires macOS 14<br/>or later.</p></div>
<style>.note { color: gray }</style><script>track("1.4")</script>
)"_s;
    return release.repeated(size / release.size() + 1); // ASCII but for a few: a byte a character
}

// `unit` over and over, up to `size` characters.
QString repeatedTo(const QString &unit, qsizetype size)
{
    return unit.repeated(size / unit.size() + 1).left(size);
}

void cleanNotes(benchmark::State &state, const QString &notes)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(UpdateBannerLogic::notesText(notes, std::nullopt));
    state.SetBytesProcessed(state.iterations() * notes.toUtf8().size());
}

void BM_NotesTypical(benchmark::State &state)
{
    cleanNotes(state, typicalNotes(notesBytes));
}
BENCHMARK(BM_NotesTypical)->Unit(benchmark::kMillisecond);

// `unit` over and over: every character of it starts a tag or a reference, and none ends.
void BM_NotesRepeated(benchmark::State &state, const QString &unit)
{
    cleanNotes(state, repeatedTo(unit, notesBytes));
}
BENCHMARK_CAPTURE(BM_NotesRepeated, UnclosedTags, u"<script><style><li<p <a<br "_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NotesRepeated, Ampersands, u"&"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NotesRepeated, LessThanSigns, u"<"_s)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_NotesRepeated, AmpEntities, u"&amp;"_s)->Unit(benchmark::kMillisecond);
// Openings of a list item, a paragraph and a heading, none ever closed.
BENCHMARK_CAPTURE(BM_NotesRepeated, NestedOpenings, u"<li><p><h1>"_s)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
