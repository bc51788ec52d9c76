// The window system on Qt: the application object, the message pump and the
// thread's pause.
#include <QApplication>
#include <QStyleFactory>
#include <QThread>
#include <memory>

#include "ui/message_pump.h"
#include "ui/window_system.h"

namespace kanafix::ui {

void PumpMessages() {
    // Everything that is pending now: window-system input, posted events,
    // timers that are due. Returns at once when nothing is pending.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

namespace detail {
void SleepThread(int milliseconds) {
    if (milliseconds > 0) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    }
}
}  // namespace detail

struct WindowSystemSession::State {
    std::unique_ptr<QApplication> application;  // only when this session started it
};

WindowSystemSession::WindowSystemSession() : state_(std::make_unique<State>()) {
    if (QCoreApplication::instance()) {
        return;
    }
    // The program takes no arguments: Qt sees only a program name.
    static int argc = 1;
    static char name[] = "Kanafix";
    static char* argv[] = {name, nullptr};
    state_->application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(style);  // the application takes ownership
    }
}

WindowSystemSession::~WindowSystemSession() = default;

bool WindowSystemSession::IsRunning() const {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace kanafix::ui
