// Qt reports a style sheet property it does not know only as a warning ("Unknown property
// importItemCardPadding") and then ignores it: every test of this binary that builds, shows or
// grabs a view fails when one of our style sheets makes Qt say so.
#include <QString>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler earlierHandler = nullptr;

void failOnStyleSheetWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(u"Unknown property"_s))
        ADD_FAILURE() << "Qt: " << message.toStdString();
    if (earlierHandler)
        earlierHandler(type, context, message);
}

class StyleSheetWarnings final : public testing::Environment
{
public:
    void SetUp() override { earlierHandler = qInstallMessageHandler(failOnStyleSheetWarnings); }
    void TearDown() override { qInstallMessageHandler(earlierHandler); }
};

[[maybe_unused]] testing::Environment *const styleSheetWarnings
    = testing::AddGlobalTestEnvironment(new StyleSheetWarnings);

} // namespace

// The guard itself: a style sheet with a property Qt does not know fails the test that shows it.
TEST(QtWarnings, anUnknownStyleSheetPropertyFailsTheTest)
{
    QWidget widget;
    widget.setStyleSheet(u"QWidget { paddingg: 0; }"_s);
    testing::TestPartResultArray failures;
    {
        const testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        widget.ensurePolished();
        widget.grab();
    }
    ASSERT_GE(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), testing::HasSubstr("Unknown property paddingg"));
}
