#include "MainWindow.h"

#include "Zentrova/BundleInfo.h"

#include <QLabel>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppModel &model, QWidget *parent)
    : QMainWindow(parent), m_model(model)
{
    setObjectName(u"main"_s);
    setWindowTitle(BundleInfo::displayName());
    setMinimumSize(980, 640);
    resize(1180, 780);
    auto *placeholder = new QLabel(BundleInfo::displayName(), this);
    placeholder->setObjectName(u"mainPlaceholder"_s);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setEnabled(false);
    setCentralWidget(placeholder);
}
