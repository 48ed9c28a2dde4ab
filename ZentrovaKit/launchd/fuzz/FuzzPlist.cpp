// Feeds arbitrary bytes to each property-list reader, to the format dispatch and to
// LaunchJob::parse. What the XML reader accepts must also survive the writer: written and read
// again it gives the same value. What the quick XML reader or binary decoder reads, the full
// reader (libplist for binary) must read the same, unless it refuses text holding a zero
// character, which libplist would cut short. Reading while skipping the values of some top-level
// keys must give the same result or error as reading everything, and the same kept values.
#include "launchd/LaunchJob.h"
#include "launchd/Plist.h"
#include "launchd/PlistBinary.h"
#include "launchd/PlistXml.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto quick = PlistBinary::readQuickly(bytes)) {
        const auto full = PlistBinary::readFully(bytes);
        const PlistValue *fully = std::get_if<PlistValue>(&full);
        const PlistError *error = std::get_if<PlistError>(&full);
        const bool zeroRefused = error && error->message.endsWith(QLatin1String("a string holds a zero character."));
        // The written form compares order too, and NaN with NaN.
        if (!zeroRefused && (!fully || Plist::toXml(*fully) != Plist::toXml(*quick)))
            abort();
    }

    {
        const auto keepsLabel = [](const QString &key) { return key == QLatin1String("Label"); };
        const auto all = Plist::read(bytes);
        const auto kept = Plist::readKeeping(bytes, keepsLabel);
        if (all.index() != kept.index())
            abort();
        if (const PlistError *error = std::get_if<PlistError>(&all); error && !(*error == std::get<PlistError>(kept)))
            abort();
        const PlistDictionary *whole = std::get_if<PlistValue>(&all) ? std::get<PlistValue>(all).asDictionary() : nullptr;
        const PlistDictionary *part = std::get_if<PlistValue>(&kept) ? std::get<PlistValue>(kept).asDictionary() : nullptr;
        if (bool(whole) != bool(part) || (whole && whole->keys() != part->keys()))
            abort();
        if (whole && whole->value(QStringLiteral("Label"))
            && Plist::toXml(*whole->value(QStringLiteral("Label"))) != Plist::toXml(*part->value(QStringLiteral("Label"))))
            abort();
    }
    (void)Plist::readOpenStep(bytes);
    const auto xml = Plist::readXml(bytes);
    if (const PlistValue *value = std::get_if<PlistValue>(&xml)) {
        const QByteArray written = Plist::toXml(*value);
        const auto again = Plist::readXml(written);
        const PlistValue *reread = std::get_if<PlistValue>(&again);
        if (!reread)
            abort();
        // A NaN real is never equal to itself; everything else must come back the same.
        if (!written.contains("<real>nan</real>") && !(*reread == *value))
            abort();
    }

    if (const auto quick = PlistXml::readQuickly(bytes)) {
        const auto full = PlistXml::readFully(bytes);
        const PlistValue *fully = std::get_if<PlistValue>(&full);
        // The written form compares order too, and NaN with NaN.
        if (!fully || Plist::toXml(*fully) != Plist::toXml(*quick))
            abort();
    }

    const auto job = LaunchJob::parse(bytes);
    if (const auto *parsed = std::get_if<LaunchJob>(&job)) {
        if (parsed->label.isEmpty())
            abort();
        (void)parsed->startsByItself();
        (void)parsed->executable();
    } else if (std::get<LaunchJob::ParseError>(job).text().isEmpty()) {
        abort();
    }
    return 0;
}
