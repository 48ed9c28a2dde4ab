// Measures, in one run over one generated set of folders: reading every plist's bytes on one
// thread with nothing but the system calls it takes (the floor), the whole catalog scan (listing,
// reading, parsing, ownership, sorting) warm, limited to one thread, and as the first scan of a
// fresh process, and the next run of typical calendar schedules. Parsing the bytes alone, by
// format, shows how much of the scan is the plist reader's. A summary at the end sets the scan's
// times against the floor and against the warm scan.
//
// The folders hold 1,000 plists shaped like the ones on a Mac (Apple's daemons with Mach services
// and launch events, other apps' helpers, the user's own agents and tasks), four in five of them
// binary, as on a Mac, the rest XML, 1 to 3 KB each, ten of them broken.
//
// The first scan of a fresh process is timed by running this program again, once per sample, as
//   catalog_bench --first-scan <folder>
// which scans the folders below <folder> once and prints the nanoseconds it took.

#include "launchd/Catalog.h"
#include "launchd/LaunchJob.h"
#include "launchd/NextRun.h"
#include "launchd/Plist.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtEndian>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The benchmarks and the child process compare their results with this number, so a scan or read
// that loses a file is reported as a failure and not as a fast time.
constexpr int plistCount = 1000;
// Used only as a divisor: 1000 / 10 gives one broken file in each run of 100 indexes, so
// plistCount should stay a multiple of it.
constexpr int brokenCount = 10;

// --- A small binary ("bplist00") writer, only for making test files: the library reads binary
// plists but never writes them.

class BinaryWriter
{
public:
    // Each value becomes one encoded object in m_objects, and its index there is the number by
    // which dictionaries and arrays refer to it. finish() then joins the objects and appends the
    // table that turns those numbers into file offsets.
    static QByteArray write(const PlistValue &root)
    {
        BinaryWriter writer;
        // The width of a reference must be known before the first container is encoded, as add()
        // writes references straight into the bytes. One byte covers the indexes 0 to 254 of 255
        // objects; from 256 objects on, two bytes are used.
        writer.m_referenceSize = countObjects(root) > 255 ? 2 : 1;
        writer.add(root);
        return writer.finish();
    }

private:
    // Must count exactly as add() stores: one object for the value itself and one for each key,
    // with equal strings not shared. For example, {A: {B: true}} gives 5: two dictionaries, two
    // keys and the boolean.
    static int countObjects(const PlistValue &value)
    {
        int count = 1;
        if (const PlistDictionary *dictionary = value.asDictionary()) {
            for (const auto &[key, child] : dictionary->entries())
                count += 1 + countObjects(child);
        } else if (const PlistArray *array = value.asArray()) {
            for (const PlistValue &child : *array)
                count += countObjects(child);
        }
        return count;
    }

    // Writes the lowest `size` bytes, highest first: 0x0102 with size 2 gives 01 02. Higher bytes
    // are dropped without notice, so the caller picks a size that fits.
    static void appendBigEndian(QByteArray &bytes, quint64 number, int size)
    {
        for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
            bytes.append(char((number >> shift) & 0xff));
    }

    // The type goes in the high four bits and the count in the low four. A low half of 15 means
    // that the count follows, so only 0 to 14 fit inline: three ASCII characters give 0x53, while
    // a dictionary of 20 pairs gives df 11 00 14.
    static void appendMarker(QByteArray &bytes, int type, qsizetype count)
    {
        if (count < 15) {
            bytes.append(char(type << 4 | count));
            return;
        }
        bytes.append(char(type << 4 | 0xf));
        bytes.append(char(0x11)); // a two-byte integer holds the count
        appendBigEndian(bytes, quint64(count), 2);
    }

    int addString(const QString &text)
    {
        QByteArray bytes;
        bool ascii = true;
        // A single character outside ASCII switches the whole string to two-byte units. An empty
        // string stays ASCII and becomes the lone byte 0x50.
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            appendMarker(bytes, 0x5, text.size());
            bytes.append(text.toLatin1());
        } else {
            // The count is in UTF-16 units, not bytes, so a character stored as a surrogate pair
            // counts as two.
            appendMarker(bytes, 0x6, text.size());
            for (const QChar c : text)
                appendBigEndian(bytes, c.unicode(), 2);
        }
        m_objects.append(bytes);
        return int(m_objects.size() - 1);
    }

    int add(const PlistValue &value)
    {
        if (const QString *text = value.asString())
            return addString(*text);
        // The slot is taken before the children are added, so a parent's index is lower than
        // theirs and the root gets 0, the number finish() writes as the top object.
        const int index = int(m_objects.size());
        m_objects.append(QByteArray());
        // Encoded in a local array and stored by index at the end: the recursive calls append to
        // m_objects, which may move its elements and would leave a reference to the slot dangling.
        QByteArray bytes;
        if (const PlistDictionary *dictionary = value.asDictionary()) {
            // The format wants all key references first and then all value references, so the two
            // are gathered apart. {A: 1} as the root has its key at 1 and its value at 2, and is
            // written as d1 01 02.
            QList<int> keys;
            QList<int> values;
            for (const auto &[key, child] : dictionary->entries()) {
                keys.append(addString(key));
                values.append(add(child));
            }
            appendMarker(bytes, 0xd, keys.size());
            for (const int reference : keys + values)
                appendBigEndian(bytes, quint64(reference), m_referenceSize);
        } else if (const PlistArray *array = value.asArray()) {
            QList<int> children;
            for (const PlistValue &child : *array)
                children.append(add(child));
            appendMarker(bytes, 0xa, children.size());
            for (const int reference : children)
                appendBigEndian(bytes, quint64(reference), m_referenceSize);
        } else if (const std::optional<bool> flag = value.asBoolean()) {
            bytes.append(char(*flag ? 0x09 : 0x08));
        } else if (const std::optional<qint64> number = value.asInteger()) {
            // The low half of the marker is a power of two: 3 means 8 bytes. The cast to unsigned
            // keeps the two's complement bits, so negative numbers survive.
            bytes.append(char(0x13));
            appendBigEndian(bytes, quint64(*number), 8);
        } else if (const std::optional<double> real = value.asReal()) {
            quint64 bits;
            // Copies the bit pattern of the double; a cast to an integer would convert the value
            // and lose its fraction.
            std::memcpy(&bits, &*real, sizeof bits);
            bytes.append(char(0x23));
            appendBigEndian(bytes, bits, 8);
        }
        m_objects[index] = bytes;
        return index;
    }

    QByteArray finish() const
    {
        QByteArray file("bplist00");
        QList<quint64> offsets;
        for (const QByteArray &object : m_objects) {
            // Offsets count from the start of the file, so the first object, right after the
            // eight-byte header, is at 8.
            offsets.append(quint64(file.size()));
            file.append(object);
        }
        const quint64 tableOffset = quint64(file.size());
        // Each object starts before the table, so if the table's own offset fits in two bytes, all
        // the others do too.
        const int offsetSize = tableOffset > 0xffff ? 4 : 2;
        for (const quint64 offset : offsets)
            appendBigEndian(file, offset, offsetSize);
        // From here on come the 32 bytes of the trailer: 6 of padding, 2 sizes and 3 numbers of 8
        // bytes. Readers find it by its distance from the end of the file, so nothing may be
        // appended after it.
        file.append(QByteArray(6, '\0'));
        file.append(char(offsetSize));
        file.append(char(m_referenceSize));
        appendBigEndian(file, quint64(m_objects.size()), 8);
        appendBigEndian(file, 0, 8); // the root is the first object
        appendBigEndian(file, tableOffset, 8);
        return file;
    }

    // Set by write() before the first add(); changing it later would mix two widths in one file.
    int m_referenceSize = 1;
    QList<QByteArray> m_objects;
};

// --- Realistic job plists.

const char *const kWords[] = {"assistant", "backup", "cloud", "sync", "spotlight", "media", "photos", "update",
                              "metadata", "security", "network", "bluetooth", "location", "keychain", "print",
                              "calendar", "contacts", "diagnostics", "power", "storage", "audio", "display"};

// Each call advances the shared generator, so adding or removing a call anywhere changes all the
// plists generated after it.
QString word(std::mt19937 &random)
{
    return QString::fromLatin1(kWords[random() % std::size(kWords)]);
}

PlistValue text(const QString &value)
{
    return PlistValue(value);
}

// The folder number decides the label: 0 gives the user's own jobs, 1 and 2 those of other
// vendors, 3 and 4 Apple's. These numbers follow the order of sourcesIn().
PlistDictionary jobPlist(int index, int folder, std::mt19937 &random)
{
    PlistDictionary job;
    // The words may repeat, but the index at the end keeps names, and so labels, distinct across
    // the whole set.
    const QString name = word(random) + word(random) + QString::number(index);
    QString label;
    if (folder >= 3)
        label = QStringLiteral("com.apple.") + word(random) + QLatin1Char('.') + name;
    else if (folder >= 1)
        label = QStringLiteral("com.vendor") + QString::number(index % 37) + QLatin1Char('.') + name;
    else
        label = QStringLiteral("local.") + name;
    job.insert(QStringLiteral("Label"), text(label));

    PlistArray arguments;
    // The intact files in folder 0 have indexes 0, 5, 10 and so on, so this picks 0, 15, 30 up to
    // 990, which makes 67 tasks.
    if (folder == 0 && index % 3 == 0) {
        // One of the program's own tasks.
        for (const char *argument : {"/bin/zsh", "/Users/me/Library/Application Support/Pellimore/bin/pellimore-run",
                                     "--label"})
            arguments.append(text(QString::fromLatin1(argument)));
        arguments << text(label) << text(QStringLiteral("--name")) << text(name) << text(QStringLiteral("--require-ac"))
                  << text(QStringLiteral("--")) << text(QStringLiteral("/bin/zsh")) << text(QStringLiteral("-lc"))
                  << text(QStringLiteral("rsync -a ~/Documents /Volumes/Backup"));
    } else {
        arguments.append(text(QStringLiteral("/usr/libexec/") + name));
        // The random number is drawn once, before the loop, so a job gets 0 to 3 options.
        for (int i = int(random() % 4); i > 0; --i)
            arguments.append(text(QStringLiteral("--") + word(random)));
    }
    job.insert(QStringLiteral("ProgramArguments"), PlistValue(arguments));

    // Gives each job exactly one way of being started, with roughly a quarter of the jobs on each.
    switch (random() % 4) {
    case 0: {
        PlistDictionary keepAlive;
        keepAlive.insert(QStringLiteral("SuccessfulExit"), PlistValue::boolean(false));
        job.insert(QStringLiteral("KeepAlive"), PlistValue(keepAlive));
        break;
    }
    case 1: {
        PlistDictionary entry;
        entry.insert(QStringLiteral("Hour"), PlistValue::integer(qint64(random() % 24)));
        entry.insert(QStringLiteral("Minute"), PlistValue::integer(qint64(random() % 60)));
        job.insert(QStringLiteral("StartCalendarInterval"), PlistValue(entry));
        break;
    }
    case 2:
        // Between 300 and 3,899 seconds, so from five minutes to just under 65.
        job.insert(QStringLiteral("StartInterval"), PlistValue::integer(qint64(300 + random() % 3600)));
        break;
    default:
        job.insert(QStringLiteral("RunAtLoad"), PlistValue::boolean(true));
    }
    job.insert(QStringLiteral("POSIXSpawnType"), text(QStringLiteral("Adaptive")));
    job.insert(QStringLiteral("EnableTransactions"), PlistValue::boolean(true));
    job.insert(QStringLiteral("ThrottleInterval"), PlistValue::integer(10));
    PlistDictionary environment;
    environment.insert(QStringLiteral("PATH"), text(QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin")));
    environment.insert(QStringLiteral("LANG"), text(QStringLiteral("en_US.UTF-8")));
    job.insert(QStringLiteral("EnvironmentVariables"), PlistValue(environment));
    // Three dictionaries, one inside the other, make the reader go deeper here than in the rest of
    // the plist.
    PlistDictionary matching;
    PlistDictionary notification;
    notification.insert(QStringLiteral("Notification"), text(QStringLiteral("com.apple.") + word(random) + QStringLiteral(".changed")));
    matching.insert(word(random) + QStringLiteral("-event"), PlistValue(notification));
    PlistDictionary events;
    events.insert(QStringLiteral("com.apple.notifyd.matching"), PlistValue(matching));
    job.insert(QStringLiteral("LaunchEvents"), PlistValue(events));
    return job;
}

// Mach services are what make Apple's plists long: add them until the file reaches its size.
QByteArray encodedJob(int index, int folder, bool binary, std::mt19937 &random)
{
    // The job is drawn once and stays the same through the loop below; only the services grow from
    // one round to the next.
    PlistDictionary job = jobPlist(index, folder, random);
    // Between 1,024 and 3,071 bytes. The result is at least this long and may run over by part of
    // the last service added.
    const qsizetype target = 1024 + qsizetype(random() % 2048);
    PlistDictionary services;
    QByteArray bytes;
    // The size is known only after encoding, so each round encodes the whole plist again. The
    // first round has no services, and a job already long enough is returned with that empty
    // dictionary. The number ending each service name keeps the keys distinct, so the file grows
    // until the loop ends.
    for (int service = 0;; ++service) {
        PlistDictionary withServices = job;
        withServices.insert(QStringLiteral("MachServices"), PlistValue(services));
        bytes = binary ? BinaryWriter::write(PlistValue(withServices)) : Plist::toXml(PlistValue(withServices));
        if (bytes.size() >= target)
            return bytes;
        services.insert(QStringLiteral("com.apple.") + word(random) + QLatin1Char('.') + word(random)
                            + QString::number(service),
                        PlistValue::boolean(true));
    }
}

QByteArray brokenJob(int which, std::mt19937 &random)
{
    switch (which % 5) {
    case 0: { // cut off half-way
        const QByteArray whole = encodedJob(which, 0, false, random);
        return whole.left(whole.size() / 2);
    }
    case 1: { // binary with its trailer gone
        const QByteArray whole = encodedJob(which, 0, true, random);
        // Removes 20 of the trailer's 32 bytes, so the last 32 bytes of what remains begin before
        // the trailer and make no sense as one.
        return whole.left(whole.size() - 20);
    }
    case 2: { // no label
        // The result is still well-formed XML, so it gets through the plist reader and fails only
        // for want of a label.
        PlistDictionary job = jobPlist(which, 0, random);
        job.remove(QStringLiteral("Label"));
        return Plist::toXml(PlistValue(job));
    }
    case 3: // an array, not a dictionary
        return Plist::toXml(PlistValue(PlistArray{text(QStringLiteral("x"))}));
    default: { // any bytes
        QByteArray noise(1500, '\0');
        for (char &byte : noise)
            byte = char(random());
        return noise;
    }
    }
}

// The five launchd folders below `root`, in the standard order.
QList<JobSource> sourcesIn(const QString &root)
{
    const JobSource::Place places[] = {JobSource::Place::User, JobSource::Place::Shared, JobSource::Place::Shared,
                                       JobSource::Place::Apple, JobSource::Place::Apple};
    QList<JobSource> sources;
    for (int folder = 0; folder < 5; ++folder) {
        const QString path = root + QStringLiteral("/folder%1").arg(folder);
        sources.append({QUrl::fromLocalFile(path), places[folder], folder == 2 || folder == 4});
    }
    return sources;
}

// The same prefix that jobPlist() gives to labels in folder 0, so those are the user's own jobs to
// the scan.
const QStringList &prefixes()
{
    static const QStringList list{QStringLiteral("local.")};
    return list;
}

struct Corpus
{
    // Owns the files on disk: the paths in `sources` lead nowhere once this is destroyed.
    QTemporaryDir root;
    QList<JobSource> sources;
};

// The files are made on the first call, so benchmarks call this before their timing loop. The
// child process must not call it, or it would generate a set of its own.
const Corpus &corpus()
{
    // Destroyed at exit, which removes the folder.
    static const std::unique_ptr<Corpus> made = [] {
        auto corpus = std::make_unique<Corpus>();
        corpus->sources = sourcesIn(corpus->root.path());
        for (const JobSource &source : corpus->sources)
            QDir().mkpath(source.url.toLocalFile());
        // The fixed seed gives repeated runs of the same build the same files, so their times can
        // be compared.
        std::mt19937 random(20240601);
        for (int index = 0; index < plistCount; ++index) {
            // Deals the files out in turn, 200 to each folder.
            const int folder = index % 5;
            // True for 7, 107, 207 and so on up to 907: ten files.
            const bool broken = index % (plistCount / brokenCount) == 7;
            // The same remainder picks the folder, so the intact XML files all land in folder 3
            // and the other four folders hold binary ones.
            const bool binary = index % 5 != 3;
            const QByteArray bytes = broken ? brokenJob(index, random) : encodedJob(index, folder, binary, random);
            QFile file(corpus->sources[folder].url.toLocalFile() + QStringLiteral("/job%1.plist").arg(index));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                qFatal("cannot write the benchmark's plists");
        }
        return corpus;
    }();
    return *made;
}

// The floor: every file's bytes, on one thread, with one open, fstat, read and close each.
void BM_ReadBytesOnly(benchmark::State &state)
{
    const Corpus &files = corpus();
    QList<QByteArray> folders;
    for (const JobSource &source : files.sources)
        folders.append(QFile::encodeName(source.url.toLocalFile()) + '/');
    qint64 total = 0;
    // Kept across files and passes, so that the floor pays for an allocation only when a file is
    // larger than the buffer has room for.
    QByteArray buffer;
    for (auto _ : state) {
        int count = 0;
        for (const QByteArray &folder : folders) {
            DIR *directory = ::opendir(folder.constData());
            if (!directory)
                continue;
            while (const dirent *item = ::readdir(directory)) {
                // Passes over "." and ".."; the generated names all start with "job".
                if (item->d_name[0] == '.')
                    continue;
                const QByteArray path = folder + item->d_name;
                const int descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
                if (descriptor < 0)
                    continue;
                struct stat info {};
                if (::fstat(descriptor, &info) == 0) {
                    // One byte more than the file holds: for 2,000 bytes the call asks for 2,001
                    // and comes back short, having reached the end in a single read.
                    buffer.resize(qsizetype(info.st_size) + 1);
                    const ssize_t read = ::read(descriptor, buffer.data(), size_t(buffer.size()));
                    if (read >= 0) {
                        total += read;
                        benchmark::DoNotOptimize(buffer.constData());
                        ++count;
                    }
                }
                ::close(descriptor);
            }
            ::closedir(directory);
        }
        // Files passed over above show up here as a low count. The run is then marked as an error,
        // and the summary leaves its time out.
        if (count != plistCount)
            state.SkipWithError("not every file was read");
    }
    state.counters["bytes per pass"] = double(total) / double(state.iterations());
}
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);

// The scan as the job browser runs it; with an argument of 1, limited to one thread.
void BM_CatalogScan(benchmark::State &state)
{
    const Corpus &files = corpus();
    // A fixed locale keeps the machine's language settings from affecting the work measured.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QThreadPool one;
    one.setMaxThreadCount(1);
    // With a null pointer the choice of threads is left to the scan.
    QThreadPool *pool = state.range(0) == 1 ? &one : nullptr;
    qsizetype broken = 0;
    for (auto _ : state) {
        const QList<JobEntry> entries = Catalog::scan(files.sources, prefixes(), english, pool);
        broken = std::count_if(entries.cbegin(), entries.cend(), [](const JobEntry &entry) { return !entry.job; });
        // Broken files count too: the scan has to return an entry without a job for them, not drop
        // them.
        if (entries.size() != plistCount)
            state.SkipWithError("the scan missed files");
    }
    state.counters["broken"] = double(broken);
}
// The argument's name becomes part of the run's name, as in "BM_CatalogScan/oneThread:0", which
// printSummary() looks up letter for letter.
BENCHMARK(BM_CatalogScan)->ArgName("oneThread")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Arguments: 0 for the XML files, 1 for the binary ones; the bytes are in memory beforehand.
void BM_ParseOnly(benchmark::State &state)
{
    const Corpus &files = corpus();
    const bool binary = state.range(0) == 1;
    QList<QByteArray> contents;
    for (const JobSource &source : files.sources) {
        const QDir folder(source.url.toLocalFile());
        for (const QString &name : folder.entryList(QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            // Sorted by their first bytes, not by how they were made, so whatever lacks the binary
            // header is counted with the XML.
            if (bytes.startsWith("bplist") == binary)
                contents.append(bytes);
        }
    }
    for (auto _ : state) {
        for (const QByteArray &bytes : contents)
            benchmark::DoNotOptimize(LaunchJob::parse(bytes));
    }
    // The two groups differ in size, so their times can be compared only after dividing by this
    // count.
    state.counters["files"] = double(contents.size());
}
BENCHMARK(BM_ParseOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// An empty field matches any value: minute 0 with no hour means the start of every hour.
CalendarEntry calendarEntry(std::optional<qint64> minute, std::optional<qint64> hour, std::optional<qint64> day = {},
                            std::optional<qint64> weekday = {})
{
    CalendarEntry entry;
    entry.minute = minute;
    entry.hour = hour;
    entry.day = day;
    entry.weekday = weekday;
    return entry;
}

void BM_NextRun(benchmark::State &state)
{
    const QTimeZone newYork("America/New_York");
    // A fixed Wednesday afternoon, so the distance to the next run does not depend on when the
    // benchmark is run: 15:00 the same day for the hourly schedule, but 1 January for the monthly
    // one.
    const QDateTime now(QDate(2026, 12, 16), QTime(14, 37, 12), newYork);
    QList<QList<CalendarEntry>> schedules{
        {calendarEntry(30, 9)},                                    // every day at 9:30
        {calendarEntry(0, {})},                                    // every hour
        {calendarEntry(0, 3, 1)},                                  // the 1st of the month at 3:00
    };
    // An entry holds a single weekday, so Monday to Friday takes five entries, and the next run is
    // the earliest among them.
    QList<CalendarEntry> weekdays;
    for (qint64 day = 1; day <= 5; ++day)
        weekdays.append(calendarEntry(30, 7, {}, day));
    schedules.append(weekdays);                                    // weekdays at 7:30
    const QList<CalendarEntry> &schedule = schedules[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(NextRun::next(schedule, now, newYork));
}
// The range must match the indexes of `schedules`. As these runs are timed in microseconds,
// SummaryReporter does not keep them.
BENCHMARK(BM_NextRun)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The child's side of the fresh-process measurement: one scan, its nanoseconds on standard output.
int firstScan(const QString &root)
{
    const QList<JobSource> sources = sourcesIn(root);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Started inside the process, after the sources and the locale are ready, so launching the
    // program is not part of the time.
    QElapsedTimer timer;
    timer.start();
    const QList<JobEntry> entries = Catalog::scan(sources, prefixes(), english);
    const qint64 nanoseconds = timer.nsecsElapsed();
    // Prints nothing and fails, which the parent notices by the exit code.
    if (entries.size() != plistCount)
        return 1;
    // The parent converts the whole output to one number, so nothing else may be printed on this
    // path.
    std::printf("%lld\n", static_cast<long long>(nanoseconds));
    return 0;
}

// The first scan of fresh processes over the same folders, in milliseconds, one per sample.
QList<double> firstScansInFreshProcesses(const QString &program, int samples)
{
    QList<double> times;
    for (int sample = 0; sample < samples; ++sample) {
        QProcess child;
        child.start(program, {QStringLiteral("--first-scan"), corpus().root.path()});
        // One sample that fails, or takes longer than a minute, discards them all; the empty list
        // makes printSummary() leave the line out.
        if (!child.waitForFinished(60000) || child.exitCode() != 0)
            return {};
        // Nanoseconds to milliseconds: 4500000 becomes 4.5.
        times.append(child.readAllStandardOutput().trimmed().toDouble() / 1e6);
    }
    return times;
}

// Takes the list by value, as it sorts it. Of 15 samples it returns the eighth; with an even
// number, the higher of the two in the middle.
double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Shows every result as the console does and keeps each benchmark's time per iteration in
// milliseconds (its median when repetitions are asked for) for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            // Times come in each run's own unit, so keeping only millisecond runs lets the summary
            // divide one by another without converting.
            if (run.error_occurred || run.time_unit != benchmark::kMillisecond)
                continue;
            const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // Repetitions share one run name, and each overwrites the one before it until a median
            // arrives; after that, single runs no longer replace it.
            if (run.run_type == Run::RT_Iteration && m_fromMedian.count(run.run_name.str()) == 0)
                m_milliseconds[run.run_name.str()] = run.GetAdjustedRealTime();
            if (isMedian) {
                m_milliseconds[run.run_name.str()] = run.GetAdjustedRealTime();
                m_fromMedian[run.run_name.str()] = true;
            }
        }
    }

    // Empty when the benchmark was filtered out on the command line or ended in an error.
    std::optional<double> milliseconds(const std::string &name) const
    {
        const auto found = m_milliseconds.find(name);
        if (found == m_milliseconds.end())
            return std::nullopt;
        return found->second;
    }

private:
    std::map<std::string, double> m_milliseconds;
    // Only the presence of a name matters here, not the value stored with it.
    std::map<std::string, bool> m_fromMedian;
};

void printSummary(const SummaryReporter &results, const QList<double> &firstScans)
{
    // These names must equal the registered ones, arguments included; a name that is not found
    // drops its line from the summary without an error.
    const auto floor = results.milliseconds("BM_ReadBytesOnly");
    const auto warm = results.milliseconds("BM_CatalogScan/oneThread:0");
    const auto single = results.milliseconds("BM_CatalogScan/oneThread:1");
    std::printf("\nSummary (%d threads in the global pool)\n", QThreadPool::globalInstance()->maxThreadCount());
    const auto line = [](const char *what, std::optional<double> ms, std::optional<double> base, const char *against,
                         double goal) {
        if (!ms)
            return;
        std::printf("  %-40s %8.2f ms", what, *ms);
        // Without a base the time is printed alone. With 6 ms against 4 ms it shows 1.50x; the
        // goal is printed for comparison and does not affect the exit code.
        if (base && *base > 0)
            std::printf("   %5.2fx %-10s (goal %.1fx)", *ms / *base, against, goal);
        std::printf("\n");
    };
    line("bare read, one thread (the floor)", floor, std::nullopt, "", 0);
    line("scan, warm", warm, floor, "the floor", 1.5);
    line("scan, one thread", single, floor, "the floor", 2.5);
    if (!firstScans.isEmpty())
        line("scan, first in a fresh process (median)", median(firstScans), warm, "warm", 2.0);
}

} // namespace

int main(int argc, char **argv)
{
    // Handled before the benchmark library sees the arguments, as it would reject this option as
    // unknown.
    if (argc == 3 && std::strcmp(argv[1], "--first-scan") == 0)
        return firstScan(QFile::decodeName(argv[2]));

    // Removes the library's own flags from argv, so whatever the next check still finds is a
    // mistake.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Starts this same program by the path it was called with. The children run one after another
    // once the benchmarks are done, so they do not compete with them for the processor.
    const QList<double> firstScans = firstScansInFreshProcesses(QFile::decodeName(argv[0]), 15);
    printSummary(reporter, firstScans);
    benchmark::Shutdown();
    return 0;
}
