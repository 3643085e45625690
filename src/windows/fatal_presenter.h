// Shows the fatal report in a message box where the display is interactive.
#pragma once

namespace dustmire {

// Installs the message-box presenter for reportFatal, unless the platform is headless
// ("offscreen" or "minimal"), where the report goes to stderr only. Needs a QApplication.
void installFatalPresenter();

} // namespace dustmire
