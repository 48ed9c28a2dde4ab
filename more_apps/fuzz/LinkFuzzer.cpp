// Feeds arbitrary text to the address rule of the cross-promotion feed and checks that an address
// it accepts is the address the row opens: Qt reads it as an https address whose host is the host
// the rule checked, with no user, port, query or fragment, and writes it back as it was written, up
// to what RFC 3986 counts as the same address (the host in lower case, an empty port left out,
// escapes of unreserved characters decoded, the others in upper-case hex), with the tracking query added to a maker-site
// link and nothing else. An accepted address that Qt cannot read at all gives no link, and the
// list shows no row for it.
#include "more_apps/MoreAppsEntry.h"
#include "more_apps/MoreAppsValidator.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

// The path with its percent escapes in normal form: unreserved characters decoded, the rest in
// upper-case hex.
static QString normalEscapes(QStringView path)
{
    QString out;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] != u'%' || i + 2 >= path.size()) {
            out += path[i];
            continue;
        }
        const char16_t c = char16_t(path.sliced(i + 1, 2).toUShort(nullptr, 16));
        const bool unreserved = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'-' || c == u'.' || c == u'_' || c == u'~';
        out += unreserved ? QString(QChar(c)) : u'%' + path.sliced(i + 1, 2).toString().toUpper();
        i += 2;
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const MoreAppsHosts hosts{u"orbex42.com"_s, u"apps.apple.com"_s, u"store.orbex42.com"_s};
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!MoreAppsValidator::isAllowedURL(text, hosts))
        return 0;

    const std::optional<QString> host = MoreAppsValidator::hostOf(text);
    if (!host || !text.startsWith(u"https://"_s))
        std::abort();
    MoreAppsEntry entry;
    entry.url = text;
    const std::optional<QUrl> link = entry.linkURL(u"pellimore"_s, hosts);
    if (!link)
        return 0;
    if (!link->isValid() || link->scheme() != u"https" || link->host(QUrl::FullyEncoded) != *host)
        std::abort();
    if (!link->userInfo().isEmpty() || link->port() != -1 || link->hasFragment())
        std::abort();

    // What the rule read: "https://", the host as written, an empty port perhaps, then the path.
    QStringView path = QStringView(text).sliced(8 + host->size());
    if (path.startsWith(u':'))
        path = path.sliced(1);
    QString expected = u"https://"_s + *host + normalEscapes(path);
    if (entry.isMakerSite(hosts))
        expected += u"?utm_source=pellimore&utm_medium=mac-app&utm_campaign=more-apps"_s;
    else if (link->hasQuery())
        std::abort();
    if (link->toString(QUrl::FullyEncoded) != expected)
        std::abort();
    return 0;
}
