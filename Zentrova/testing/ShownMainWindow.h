#pragma once
// Test fixture: the main window over an application model of fakes, shown, with its first
// refresh (over the empty temporary home) ended, so a test's fixtures go in after it.

#include "Eventually.h"
#include "Zentrova/model/AppModel.h"
#include "Zentrova/shell/MainWindow.h"
#include "Zentrova/testing/FakeServices.h"

#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

class ShownMainWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_EVENTUALLY(!model.loading());
    }

    FakeServices fakes;
    AppModel model{fakes.services()};
    MainWindow window{model};
};
