// Shows the fatal report in a message box where the display is interactive.
#include "windows/fatal_presenter.h"

#include "runtime/fatal.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace dustmire {

namespace {

bool platformIsInteractive() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

} // namespace

void installFatalPresenter() {
    if (!platformIsInteractive())
        return;
    setFatalPresenter([](const QString& report) {
        QMessageBox::critical(nullptr, QStringLiteral("Dustmire - ВОП!"), report);
    });
}

} // namespace dustmire
