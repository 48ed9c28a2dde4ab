#include "Zentrova/shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <list>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The program in a session of its own: a temporary home and runtime folder, offscreen, telling
// on standard error what it serves and receives.
struct InstanceSession : testing::Test {
    QTemporaryDir home;
    QTemporaryDir runtime;
    std::list<QProcess> processes;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(runtime.isValid());
    }

    void TearDown() override
    {
        for (QProcess &process : processes) {
            if (process.state() != QProcess::NotRunning) {
                process.kill();
                process.waitForFinished(30000);
            }
        }
    }

    QString address() const
    {
        return runtime.filePath(u"com.orbex42.Zentrova-"_s + QString::number(::getuid()));
    }

    QProcess &launch(const QStringList &arguments, const QString &workingFolder = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home.path());
        environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
        for (const QString &name : {u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_STATE_HOME"_s, u"XDG_CACHE_HOME"_s})
            environment.remove(name);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        environment.insert(u"QT_LOGGING_RULES"_s, u"pellimore.instance.info=true"_s);
        QProcess &process = processes.emplace_back();
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(workingFolder.isEmpty() ? home.path() : workingFolder);
        process.start(QStringLiteral(ZENTROVA_PROGRAM), arguments);
        return process;
    }

    // Waits for `line` in what the process has written so far and still writes; all of it is
    // kept in `output`.
    static bool waitForLine(QProcess &process, QByteArray &output, const QString &line)
    {
        const QByteArray wanted = line.toUtf8() + '\n';
        QDeadlineTimer deadline(30000);
        while (!output.contains(wanted)) {
            if (!process.waitForReadyRead(int(deadline.remainingTime())) && process.bytesAvailable() == 0)
                return false;
            output += process.readAll();
        }
        return true;
    }
};

const QString serving = u"pellimore.instance: serving other launches at "_s;
const QString asked = u"pellimore.instance: another launch asked, with files: "_s;

} // namespace

// A second launch with files hands them, made absolute where it was started, to the running
// application and ends at once; a launch without files only asks the running one to show itself.
TEST_F(InstanceSession, aSecondLaunchHandsItsFilesToTheFirstAndEnds)
{
    QProcess &first = launch({});
    QByteArray firstOutput;
    ASSERT_TRUE(waitForLine(first, firstOutput, serving + address())) << firstOutput.toStdString();

    const QString downloads = home.filePath(u"Downloads"_s);
    ASSERT_TRUE(QDir().mkpath(downloads));
    QProcess &second = launch({u"B.pellimore"_s, u"/elsewhere/A.pellimore"_s}, downloads);
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked + downloads + u"/B.pellimore|/elsewhere/A.pellimore"_s))
        << firstOutput.toStdString();

    QProcess &third = launch({});
    ASSERT_TRUE(third.waitForFinished(30000));
    EXPECT_EQ(third.exitCode(), 0) << third.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked)) << firstOutput.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The socket of an application that crashed is still there but answers no one: the next launch
// serves in its place, and later launches reach that one.
TEST_F(InstanceSession, aCrashedApplicationsSocketIsServedAfresh)
{
    QProcess &crashed = launch({});
    QByteArray crashedOutput;
    ASSERT_TRUE(waitForLine(crashed, crashedOutput, serving + address())) << crashedOutput.toStdString();
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(address()));

    QProcess &first = launch({});
    QByteArray firstOutput;
    ASSERT_TRUE(waitForLine(first, firstOutput, serving + address())) << firstOutput.toStdString();
    QProcess &second = launch({home.filePath(u"C.pellimore"_s)});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    EXPECT_TRUE(waitForLine(first, firstOutput, asked + home.filePath(u"C.pellimore"_s))) << firstOutput.toStdString();
}
