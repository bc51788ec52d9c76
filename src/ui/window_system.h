// The window system for the life of a program (or a test run): starts it when
// it is not running yet and shuts down what it started.
#pragma once

#include <memory>

namespace kanafix::ui {

class WindowSystemSession {
public:
    WindowSystemSession();
    ~WindowSystemSession();
    WindowSystemSession(const WindowSystemSession&) = delete;
    WindowSystemSession& operator=(const WindowSystemSession&) = delete;

    // False when no window system could be reached.
    bool IsRunning() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace kanafix::ui
