// Feeds arbitrary bytes to the release feed reader and checks what the updater relies on: every
// address it keeps is an http or https address with a host, also once written out and read back
// (the page the updater opens); the order of the version texts it read is consistent (each equal to
// itself, antisymmetric, transitive), and the newest release is newer than the running version
// and not older than any other such release. When the bytes are no feed, their lines are taken
// as version texts, so that the order sees any text.
#include "platform/release_feed/ReleaseFeed.h"

#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

static void checkAddress(const std::optional<QUrl> &address)
{
    if (!address)
        return;
    const auto isWeb = [](const QUrl &url) {
        return url.isValid() && !url.host().isEmpty() && (url.scheme() == u"http" || url.scheme() == u"https");
    };
    const QUrl again(address->toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!isWeb(*address) || !isWeb(again) || again.scheme() != address->scheme() || again.host() != address->host())
        std::abort();
}

static int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Antisymmetry and transitivity over every pair and triple of the texts (a few at most).
static void checkOrder(const QStringList &versions)
{
    const qsizetype n = std::min<qsizetype>(versions.size(), 10);
    QList<QList<int>> order(n, QList<int>(n));
    for (qsizetype i = 0; i < n; ++i) {
        for (qsizetype j = 0; j < n; ++j)
            order[i][j] = sign(ReleaseFeed::compareVersions(versions[i], versions[j]));
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (order[i][i] != 0)
            std::abort();
        for (qsizetype j = 0; j < n; ++j) {
            if (order[i][j] != -order[j][i])
                std::abort();
            for (qsizetype k = 0; k < n; ++k) {
                // a <= b and b <= c give a <= c, strictly when either step is strict.
                if (order[i][j] <= 0 && order[j][k] <= 0 && order[i][k] != std::min(order[i][j], order[j][k]))
                    std::abort();
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto parsed = ReleaseFeed::parse(bytes);
    const auto *releases = std::get_if<QList<ReleaseFeed::Release>>(&parsed);
    if (!releases) {
        if (std::get<ReleaseFeed::ParseError>(parsed).message.isEmpty())
            std::abort();
        checkOrder(QString::fromUtf8(bytes).split(u'\n'));
        return 0;
    }

    QStringList versions;
    for (const ReleaseFeed::Release &release : *releases) {
        if (release.version.isEmpty() || release.shortVersion.isEmpty())
            std::abort();
        checkAddress(release.link);
        checkAddress(release.releaseNotes);
        versions.append(release.version);
    }
    checkOrder(versions);

    const QString current = versions.isEmpty() ? u"1"_s : versions.first();
    if (const std::optional<ReleaseFeed::Release> newest = ReleaseFeed::newest(*releases, current)) {
        if (ReleaseFeed::compareVersions(newest->version, current) <= 0)
            std::abort();
        for (const ReleaseFeed::Release &release : *releases) {
            if (ReleaseFeed::compareVersions(release.version, newest->version) > 0)
                std::abort();
        }
    }
    return 0;
}
